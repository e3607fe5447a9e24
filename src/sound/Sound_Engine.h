#pragma once
// The game's audio: one OpenAL device and context, the sounds loaded from WAV
// and Ogg Vorbis files (Sound_Buffer.h), and the sources that play them
// (Sound_Source.h), serviced by an update thread that refills streams,
// switches intro-and-loop sounds to their loop and notices sources that have
// finished. No OpenAL header reaches the users of these classes.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_Buffer.h"
#include "sound/Sound_Source.h"

// The one audio engine of the game: device, context, listener, every loaded
// buffer and every source, and the update thread that services the sources.
class SoundEngine {
public:
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Opens the device (an index outside the device list means the default)
    // and starts the update thread; false, with nothing left behind, when no
    // device opens, so that the game runs silent.
    bool Init(int32_t deviceIndex, int32_t updateInterval);
    // Stops the update thread, frees every source and buffer while their
    // context is still current, then releases the context and the device.
    void CloseDevice();
    // The engine's end; safe to call more than once (the destructor calls it).
    void Shutdown();

    bool SetListenerPosition(float x, float y, float z);
    bool SetListenerGain(float gain);
    float GetListenerGain() const { return m_listenerGain; }
    bool SetDistanceModel(int32_t model);
    int32_t GetDistanceModel() const { return m_distanceModel; }
    void StopAll();

    SoundBuffer* LoadStatic(const std::string& name, float splitRatio);
    SoundBuffer* Load(const std::string& name, uint32_t sizeLimit);
    SoundBuffer* LoadStream(const std::string& name, float secondsPerBuffer, uint32_t bufferCount);
    SoundBuffer* FindBuffer(const std::string& name, float splitRatio) const;
    void ClearBuffers();

    SoundSource* CreateSource(SoundBuffer* buffer, bool relative, bool looping);
    bool DestroySource(SoundSource* source);
    bool Play(SoundSource* source);
    bool Pause(SoundSource* source);
    bool Stop(SoundSource* source);
    bool Rewind(SoundSource* source);
    bool IsPlaying(SoundSource* source) const;
    bool GetPlayFlag(SoundSource* source) const;

    // Starts a sound that nobody holds: the update pass destroys its source
    // once it has finished.
    bool PlayFireAndForget(SoundBuffer* buffer, bool relative, bool looping);

    bool IsOpen() const { return m_open; }
    const std::vector<std::string>& GetDeviceNames() const { return m_deviceNames; }
    int32_t GetDefaultDevice() const { return m_defaultDevice; }
    const std::string& GetVendor() const { return m_vendor; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetRenderer() const { return m_renderer; }
    const float* GetListenerPosition() const { return m_listenerPosition; }
    float GetSpeedOfSound() const { return m_speedOfSound; }
    SoundSource* GetDefaultSource() const { return m_defaultSource; }
    int32_t GetUpdateInterval() const { return m_updateInterval; }
    // Counts for callers that watch the engine; the source counts take the mutex.
    size_t GetManagedSourceCount();
    size_t GetFireAndForgetSourceCount();
    size_t GetLoadedBufferCount() const { return m_buffers.size(); }
    size_t GetNamedBufferCount() const { return m_bufferNames.size(); }

private:
    struct BufferName {
        std::string fileName;
        float splitRatio;
        SoundBuffer* buffer;
    };

    static void UpdateThread(PAL::Thread* thread);
    void UpdatePass();
    void StopUpdateThread();
    void DestroyLocks();
    void DestroySourceList(std::list<SoundSource>& list);
    void ReleaseSourcesAndBuffers();
    bool TakeSource(std::list<SoundSource>& list, SoundSource* source);

    bool m_open = false;
    PAL::ThreadManager m_threads;
    PAL::Thread* m_updateThread = nullptr;
    PAL::Mutex* m_engineMutex = nullptr;
    PAL::Mutex* m_stopMutex = nullptr;
    PAL::Condition* m_stopCondition = nullptr;
    std::atomic<bool> m_updateThreadFinished{false};
    std::vector<std::string> m_deviceNames;
    int32_t m_defaultDevice = 0;
    // The OpenAL device and context, defined where OpenAL's header is included.
    struct OpenAL;
    std::unique_ptr<OpenAL> m_al;
    std::string m_vendor;
    std::string m_version;
    std::string m_renderer;
    std::vector<SoundBuffer*> m_buffers;
    std::vector<BufferName> m_bufferNames;
    float m_listenerPosition[3] = {0, 0, 0};
    float m_listenerGain = 1.0f;
    float m_speedOfSound = 0;
    int32_t m_distanceModel = 2;
    SoundSource* m_defaultSource = nullptr;
    std::list<SoundSource> m_managedSources;
    std::list<SoundSource> m_fireAndForgetSources;
    int32_t m_updateInterval = 1;
};
