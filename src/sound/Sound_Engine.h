#pragma once
// The game's audio: one OpenAL device and context, the sounds loaded from WAV
// and Ogg Vorbis files, and the sources that play them, serviced by an update
// thread that refills streams, switches intro-and-loop sounds to their loop
// and notices sources that have finished.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "pal/PAL_ThreadManager.h"

struct OggVorbis_File;
struct vorbis_info;

// Results of opening and reading sound files.
namespace SoundError {
constexpr int Ok = 0;
constexpr int NoFile = -1;        // name shorter than 3 characters, or the file cannot be opened
constexpr int BadFormat = -2;     // not a usable WAV or Ogg Vorbis file, or no OpenAL format
constexpr int NotOpen = -13;      // neither a file nor a decoder is open
constexpr int NoDecoder = -16;    // the Ogg Vorbis decoder table is not ready
}  // namespace SoundError

// Fills the process-wide Ogg Vorbis decoder table; false when it was already
// ready or an entry point is missing.
bool InitVorbisFunctions();
// Empties the decoder table and marks it not ready (the engine's shut-down does it).
void ClearVorbisFunctions();
bool IsVorbisReady();

// Decodes up to length bytes of 16-bit little-endian PCM into block and
// returns the bytes decoded; six-channel frames are put in OpenAL's order.
uint32_t DecodeVorbis(OggVorbis_File* decoder, uint8_t* block, uint32_t length, int channels);

// One sound file opened for playback: its PCM format, its data and the OpenAL
// buffers holding it, either whole (static, or intro and loop) or as a stream
// refilled from the still open file.
class SoundBuffer {
public:
    SoundBuffer();
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int SetKindFromExtension(const std::string& name);
    int Open(const std::string& name);
    int ReadAll(const std::string& name);
    int SelectALFormat();
    int ReadData(uint32_t& bytesRead);
    int Rewind();
    int Seek(int32_t offset);
    int Close();
    void ResetFormat();

    const std::string& GetFileName() const { return m_fileName; }
    double GetDuration() const { return m_duration; }

    int32_t GetFileKind() const { return m_fileKind; }
    int32_t GetFormatKind() const { return m_formatKind; }
    uint16_t GetFormatTag() const { return m_formatTag; }
    uint16_t GetChannels() const { return m_channels; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    uint32_t GetByteRate() const { return m_byteRate; }
    uint16_t GetBlockAlign() const { return m_blockAlign; }
    uint16_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint32_t GetChannelMask() const { return m_channelMask; }
    uint32_t GetDataSize() const { return m_dataSize; }
    uint32_t GetDataOffset() const { return m_dataOffset; }
    const uint8_t* GetData() const { return m_data.get(); }
    ALenum GetALFormat() const { return m_alFormat; }
    uint32_t GetBufferCount() const { return m_bufferCount; }
    ALuint GetALBuffer(uint32_t index) const { return index < m_bufferCount ? m_alBuffers[index] : 0; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    float GetSplitRatio() const { return m_splitRatio; }
    bool IsFileOpen() const { return m_file != nullptr; }
    bool IsDecoderOpen() const { return m_decoderInfo != nullptr; }

private:
    friend class SoundEngine;
    friend class SoundSource;

    int OpenOgg(const std::string& name);
    int OpenWav(const std::string& name);
    void ClearDecoder();
    bool AllocateData(uint32_t size);

    int32_t m_fileKind = 0;
    // The format record: ResetFormat frees and zeroes it in one step.
    int32_t m_formatKind = 1;
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint16_t m_extraSize = 0;
    uint16_t m_validBitsPerSample = 0;
    uint32_t m_channelMask = 0;
    uint8_t m_subFormat[16] = {};
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_dataSize = 0;
    double m_duration = 0;
    FILE* m_file = nullptr;
    uint32_t m_dataOffset = 0;
    // End of the format record.
    std::unique_ptr<OggVorbis_File> m_decoder;
    vorbis_info* m_decoderInfo = nullptr;  // set while the decoder is open
    std::string m_fileName;
    ALenum m_alFormat = 0;
    std::unique_ptr<ALuint[]> m_alBuffers;
    uint32_t m_bufferCount = 0;
    uint32_t m_blockSize = 0;
    float m_splitRatio = 0;
};

// One OpenAL source bound to one sound buffer. Sources live in the engine's
// lists; the engine's operations call the ones that change playback under its
// mutex, the setters and getters take no lock.
class SoundSource {
public:
    SoundSource() = default;
    ~SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    bool Create(bool relative, bool looping);
    bool Bind(SoundBuffer* buffer);
    bool Unbind();
    bool Rewind();
    void Destroy();

    bool SetPosition(float x, float y, float z);
    bool SetLooping(bool looping);
    bool SetVolume(float gain);
    float GetVolume() const { return m_gain; }
    bool SetPitch(float pitch);
    float GetPitch() const { return m_pitch; }
    bool SetReferenceDistance(float distance);
    SoundBuffer* GetBuffer() const { return m_buffer; }

    bool IsCreated() const { return m_created; }
    int32_t GetPlayState() const { return m_playState; }
    bool IsLooping() const { return m_looping; }
    bool IsRelative() const { return m_relative; }
    ALuint GetALSource() const { return m_alSource; }
    const float* GetPosition() const { return m_position; }
    float GetReferenceDistance() const { return m_referenceDistance; }

private:
    friend class SoundEngine;

    // The update pass's work on one source. ServiceFireAndForget answers true
    // when the source has ended and must leave its list.
    void ServiceManaged();
    bool ServiceFireAndForget();
    bool HasEnded() const;
    void SwitchToLoop();
    void RefillStream();
    bool RestartStreamFromStart();
    void StopStreamAtEnd();

    bool m_created = false;
    int32_t m_playState = 0;  // 0 unbound, 1 static, 2 intro and loop, 3 streamed
    float m_position[3] = {0, 0, 0};
    bool m_relative = false;
    bool m_looping = false;
    std::atomic<bool> m_playFlag{false};  // written by the update thread, read by the owner
    float m_gain = 1;
    float m_pitch = 1;
    float m_referenceDistance = 0;
    ALuint m_alSource = 0;
    SoundBuffer* m_buffer = nullptr;
};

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
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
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
