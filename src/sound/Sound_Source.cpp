// Sound sources: one OpenAL source bound to one buffer, and what the update
// pass does to it (switch an intro to its loop, refill a stream, notice the end).

#include "sound/Sound_Source.h"

#include <vector>

#include "sound/Sound_AL.h"
#include "sound/Sound_Buffer.h"

using SoundAL::Checked;

// A second Create returns false. If setting AL_SOURCE_RELATIVE fails, the new source is deleted,
// so no OpenAL name is left behind. SetLooping only records the flag here unless the play state is
// already 1.
bool SoundSource::Create(bool relative, bool looping) {
    if (m_created) return false;
    ALuint source = 0;
    if (!Checked([&] { alGenSources(1, &source); })) return false;
    if (!Checked([&] { alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE); })) {
        Checked([&] { alDeleteSources(1, &source); });
        return false;
    }
    m_alSource = source;
    m_relative = relative;
    SetLooping(looping);
    m_created = true;
    return true;
}

// A null buffer unbinds. The source is stopped first, and a stream is rewound while its old buffer
// is still bound. The buffer count then selects the play state: 1 for a single buffer, 2 for two
// buffers with a nonzero split ratio, and 3 for any other queue. So a two-buffer stream, whose
// split ratio is 0, gets 3.
bool SoundSource::Bind(SoundBuffer* buffer) {
    if (!buffer) return Unbind();
    if (Checked([&] { alSourceStop(m_alSource); })) {
        m_playFlag = false;
        if (m_playState == 3) Rewind();
    }
    if (m_buffer && !Unbind()) return false;

    const uint32_t count = buffer->m_bufferCount;
    ALuint* names = buffer->m_alBuffers.get();
    if (count == 0 || !names) return false;
    if (count == 1) {
        if (!Checked([&] { alSourcei(m_alSource, AL_BUFFER, static_cast<ALint>(names[0])); })) return false;
        m_playState = 1;
        // With the play state now 1, SetLooping passes the stored flag on to OpenAL.
        SetLooping(m_looping);
        m_buffer = buffer;
        return true;
    }
    // Queued sounds loop through the update pass; a loop flag left on the
    // source from an earlier binding would make OpenAL repeat the whole queue.
    if (!Checked([&] { alSourcei(m_alSource, AL_LOOPING, AL_FALSE); })) return false;
    if (!Checked([&] { alSourceQueueBuffers(m_alSource, static_cast<ALsizei>(count), names); })) return false;
    m_playState = (count == 2 && buffer->m_splitRatio != 0) ? 2 : 3;
    m_buffer = buffer;
    return true;
}

bool SoundSource::Unbind() {
    if (Checked([&] { alSourceStop(m_alSource); })) {
        m_playFlag = false;
        if (m_playState == 3) Rewind();
    }
    // The play state drops to 0 even when the buffer detach below fails. Setting AL_BUFFER to 0
    // also empties a queue.
    m_playState = 0;
    if (!Checked([&] { alSourcei(m_alSource, AL_BUFFER, 0); })) return false;
    m_buffer = nullptr;
    return true;
}

// The state is read before anything stops the source, so a source that was playing is started
// again after the rewind. Only streams rebuild their queue. Blocks that read zero bytes are not
// queued: a three-buffer stream whose file holds one block comes back with one buffer queued.
bool SoundSource::Rewind() {
    ALint state = 0;
    const bool wasPlaying = SoundAL::GetState(m_alSource, state) && state == AL_PLAYING;
    if (m_playState == 3) {
        if (!Checked([&] { alSourceStop(m_alSource); })) return false;
        ALint processed = 0;
        if (m_buffer && SoundAL::GetSourceInt(m_alSource, AL_BUFFERS_PROCESSED, processed) && processed > 0) {
            // A stopped source has all its queue processed: rebuild the whole
            // queue from the first PCM byte.
            m_buffer->Rewind();
            std::vector<ALuint> done(static_cast<size_t>(processed));
            Checked([&] { alSourceUnqueueBuffers(m_alSource, processed, done.data()); });
            for (uint32_t i = 0; i < m_buffer->m_bufferCount; ++i) {
                ALuint name = m_buffer->m_alBuffers[i];
                uint32_t bytes = 0;
                m_buffer->ReadData(bytes);
                if (bytes > 0 &&
                    Checked([&] {
                        alBufferData(name, m_buffer->m_alFormat, m_buffer->m_data.get(), static_cast<ALsizei>(bytes),
                                     static_cast<ALsizei>(m_buffer->m_sampleRate));
                    }))
                    Checked([&] { alSourceQueueBuffers(m_alSource, 1, &name); });
            }
        }
    }
    if (!Checked([&] { alSourceRewind(m_alSource); })) return false;
    if (wasPlaying) {
        if (!Checked([&] { alSourcePlay(m_alSource); })) return false;
        m_playFlag = true;
    }
    return true;
}

// After this, m_alSource is 0 and m_created is false, so Create may be called again.
void SoundSource::Destroy() {
    Unbind();
    if (m_alSource != 0) {
        ALuint source = m_alSource;
        Checked([&] { alDeleteSources(1, &source); });
    }
    m_alSource = 0;
    m_created = false;
}

bool SoundSource::SetPosition(float x, float y, float z) {
    if (!Checked([&] { alSource3f(m_alSource, AL_POSITION, x, y, z); })) return false;
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    return true;
}

// Only the single-buffer state hands the loop flag to OpenAL. For the other states the flag is
// stored and acted on by the update pass.
bool SoundSource::SetLooping(bool looping) {
    if (m_playState == 1 && !Checked([&] { alSourcei(m_alSource, AL_LOOPING, looping ? AL_TRUE : AL_FALSE); }))
        return false;
    m_looping = looping;
    return true;
}

bool SoundSource::SetVolume(float gain) {
    if (!Checked([&] { alSourcef(m_alSource, AL_GAIN, gain); })) return false;
    m_gain = gain;
    return true;
}

bool SoundSource::SetPitch(float pitch) {
    if (!Checked([&] { alSourcef(m_alSource, AL_PITCH, pitch); })) return false;
    m_pitch = pitch;
    return true;
}

bool SoundSource::SetReferenceDistance(float distance) {
    if (!Checked([&] { alSourcef(m_alSource, AL_REFERENCE_DISTANCE, distance); })) return false;
    m_referenceDistance = distance;
    return true;
}

// A paused source has not ended.
bool SoundSource::HasEnded() const { return !SoundAL::IsPlayingOrPaused(m_alSource); }

// The processed count shows how far the intro and loop pair got. With 1, the intro has finished
// and the loop buffer is still playing. With 2, the source stopped before this pass. With 0,
// nothing changes.
void SoundSource::SwitchToLoop() {
    ALint processed = 0;
    if (!SoundAL::GetSourceInt(m_alSource, AL_BUFFERS_PROCESSED, processed)) return;
    if (processed == 1) {
        // The intro has played: drop it and let the loop buffer repeat.
        ALuint intro = 0;
        Checked([&] { alSourceUnqueueBuffers(m_alSource, 1, &intro); });
        Checked([&] { alSourcei(m_alSource, AL_LOOPING, AL_TRUE); });
    } else if (processed == 2) {
        // Both ran out before this pass: start the loop again by itself.
        ALuint both[2] = {0, 0};
        Checked([&] { alSourceUnqueueBuffers(m_alSource, 2, both); });
        ALuint loop = m_buffer->m_alBuffers[1];
        Checked([&] { alSourceQueueBuffers(m_alSource, 1, &loop); });
        Checked([&] { alSourcei(m_alSource, AL_LOOPING, AL_TRUE); });
        if (Checked([&] { alSourcePlay(m_alSource); })) m_playFlag = true;
    }
}

// Each finished buffer is refilled with the next block. A looping stream that hits the end of the
// file rewinds and reads from the start within the same refill. A non-looping stream leaves its
// empty buffers unqueued, so the queue drains.
void SoundSource::RefillStream() {
    ALint processed = 0;
    if (!SoundAL::GetSourceInt(m_alSource, AL_BUFFERS_PROCESSED, processed)) return;
    for (ALint i = 0; i < processed; ++i) {
        ALuint name = 0;
        if (!Checked([&] { alSourceUnqueueBuffers(m_alSource, 1, &name); })) break;
        uint32_t bytes = 0;
        m_buffer->ReadData(bytes);
        if (bytes == 0 && m_looping) {
            m_buffer->Rewind();
            m_buffer->ReadData(bytes);
        }
        if (bytes > 0 && Checked([&] {
                alBufferData(name, m_buffer->m_alFormat, m_buffer->m_data.get(), static_cast<ALsizei>(bytes),
                             static_cast<ALsizei>(m_buffer->m_sampleRate));
            }))
            Checked([&] { alSourceQueueBuffers(m_alSource, 1, &name); });
    }
}

// This is only reached once the queue is empty, so every buffer name is free to fill and queue
// again.
bool SoundSource::RestartStreamFromStart() {
    m_buffer->Rewind();
    for (uint32_t i = 0; i < m_buffer->m_bufferCount; ++i) {
        ALuint name = m_buffer->m_alBuffers[i];
        uint32_t bytes = 0;
        m_buffer->ReadData(bytes);
        Checked([&] {
            alBufferData(name, m_buffer->m_alFormat, m_buffer->m_data.get(), static_cast<ALsizei>(bytes),
                         static_cast<ALsizei>(m_buffer->m_sampleRate));
        });
        Checked([&] { alSourceQueueBuffers(m_alSource, 1, &name); });
    }
    if (!Checked([&] { alSourcePlay(m_alSource); })) return false;
    m_playFlag = true;
    return true;
}

void SoundSource::StopStreamAtEnd() {
    // The drained buffers are queued back first so the stopped source reports them as processed.
    // Rewind needs that count before it rebuilds the queue from the first byte.
    Checked([&] {
        alSourceQueueBuffers(m_alSource, static_cast<ALsizei>(m_buffer->m_bufferCount), m_buffer->m_alBuffers.get());
    });
    if (Checked([&] { alSourceStop(m_alSource); })) {
        // The owner may act on the cleared flag at once: rewind first.
        Rewind();
        m_playFlag = false;
    }
}

void SoundSource::ServiceManaged() {
    // A cleared play flag or an unbound source means there is nothing to service.
    if (!m_playFlag || m_playState == 0) return;
    switch (m_playState) {
    case 2:
        if (m_looping && m_buffer) {
            SwitchToLoop();
            break;
        }
        // An intro-and-loop sound that does not loop ends like a single buffer.
        [[fallthrough]];
    case 1:
        if (HasEnded() && Checked([&] { alSourceStop(m_alSource); })) m_playFlag = false;
        break;
    case 3: {
        if (!m_buffer) break;
        // The refill runs first, so an underrun is only judged after new blocks are queued. Queued
        // blocks on a stopped source mean it ran dry and is resumed. An empty queue is the end of
        // the file.
        RefillStream();
        if (SoundAL::IsPlayingOrPaused(m_alSource)) break;
        ALint queued = 0;
        if (SoundAL::GetSourceInt(m_alSource, AL_BUFFERS_QUEUED, queued) && queued > 0) {
            // The queue ran dry before this pass refilled it.
            if (Checked([&] { alSourcePlay(m_alSource); })) m_playFlag = true;
        } else if (m_looping) {
            RestartStreamFromStart();
        } else {
            StopStreamAtEnd();
        }
        break;
    }
    default:
        break;
    }
}

// A true result tells UpdatePass to destroy the source. A cleared play flag ends the
// intro-and-loop and stream sources.
bool SoundSource::ServiceFireAndForget() {
    switch (m_playState) {
    case 1:
        return !m_buffer || HasEnded();
    case 2:
        if (!m_buffer || !m_playFlag) return true;
        if (!m_looping) return HasEnded();
        SwitchToLoop();
        return false;
    case 3: {
        if (!m_buffer || !m_playFlag) return true;
        RefillStream();
        if (SoundAL::IsPlayingOrPaused(m_alSource)) return false;
        ALint queued = 0;
        if (SoundAL::GetSourceInt(m_alSource, AL_BUFFERS_QUEUED, queued) && queued > 0 && m_playFlag) {
            if (Checked([&] { alSourcePlay(m_alSource); })) m_playFlag = true;
            return false;
        }
        if (m_looping) {
            RestartStreamFromStart();
            return false;
        }
        // A non-looping stream at its end is not stopped here, because the Destroy that follows in
        // UpdatePass stops and releases it.
        return true;
    }
    default:
        return false;
    }
}
