#pragma once
// One OpenAL source bound to one sound buffer, and the update pass's work on
// it (switching an intro to its loop, refilling a stream, noticing the end).

#include <atomic>
#include <cstdint>

class SoundBuffer;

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
    uint32_t GetALSource() const { return m_alSource; }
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
    uint32_t m_alSource = 0;  // the OpenAL source name (ALuint)
    SoundBuffer* m_buffer = nullptr;
};
