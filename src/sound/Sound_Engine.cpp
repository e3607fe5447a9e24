// The sound engine: device and context, listener, buffer and source lists,
// and the update thread that services the sources every interval.

#include "sound/Sound_Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/Sound_AL.h"

using SoundAL::Checked;

namespace {

// A whole block of a stream beyond this is no sound the game can mean.
constexpr double kMaxStreamBlockBytes = 16.0 * 1024 * 1024;

}  // namespace

// Both pointers stay null until Init opens the device and context. CloseDevice and Init's failure
// path set them back to null, so a later Init starts clean.
struct SoundEngine::OpenAL {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// m_defaultDevice keeps its starting value of 0 when the platform names no default, or names one
// not in the list. If several names match the default, the last one wins.
SoundEngine::SoundEngine() : m_al(std::make_unique<OpenAL>()) {
    // Device names come as one block, each ended by a zero byte, the list by an empty name.
    const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (names) {
        // Adding strlen + 1 steps over each name's terminating zero. The loop ends on the empty
        // name that closes the block.
        for (const ALCchar* p = names; *p; p += std::strlen(p) + 1) {
            if (defaultName && std::strcmp(p, defaultName) == 0)
                m_defaultDevice = static_cast<int32_t>(m_deviceNames.size());
            m_deviceNames.emplace_back(p);
        }
    }
    // The decoder table is shared by the whole process. InitVorbisFunctions returns false when the
    // table is already ready, so it is only filled when not yet ready.
    if (!IsVorbisReady()) InitVorbisFunctions();
}

SoundEngine::~SoundEngine() { Shutdown(); }

// The locks and the update thread come before the device, and the thread's passes can already run.
// That is why the default source is created under the engine mutex. Any failure undoes every step
// and returns false with m_open still false.
bool SoundEngine::Init(int32_t deviceIndex, int32_t updateInterval) {
    if (m_open) return false;
    m_updateInterval = updateInterval;

    m_engineMutex = m_threads.CreateMutex(0);
    m_stopMutex = m_threads.CreateMutex(0);
    m_stopCondition = m_threads.CreateCondition();
    m_updateThreadFinished = false;
    if (m_engineMutex && m_stopMutex && m_stopCondition)
        m_updateThread = m_threads.CreateThread(&SoundEngine::UpdateThread, nullptr, this,
                                                PAL::ThreadManager::GetPriority(PAL::ThreadManager::PRIORITY_NORMAL), false);
    // A missing mutex or condition also lands here, because then no thread was created.
    if (!m_updateThread) {
        DestroyLocks();
        return false;
    }

    bool ok = false;
    bool current = false;
    // Without any device name the platform's own default is opened, never a
    // name the platform did not give.
    size_t choice = static_cast<size_t>(m_defaultDevice);
    // Worked example with three devices and the default at index 1: a deviceIndex of 2 opens
    // device 2, while -1 or 5 opens device 1. With no names at all, choice is 0, which fails the
    // size test, so alcOpenDevice gets nullptr.
    if (deviceIndex >= 0 && static_cast<size_t>(deviceIndex) < m_deviceNames.size())
        choice = static_cast<size_t>(deviceIndex);
    m_al->device = alcOpenDevice(choice < m_deviceNames.size() ? m_deviceNames[choice].c_str() : nullptr);
    if (m_al->device) m_al->context = alcCreateContext(m_al->device, nullptr);
    if (m_al->context) current = alcMakeContextCurrent(m_al->context) == ALC_TRUE;
    if (current) {
        if (m_threads.LockMutex(m_engineMutex)) {
            // The default source is relative and does not loop. std::list keeps its address fixed
            // while other sources come and go, which m_defaultSource relies on.
            m_managedSources.emplace_back();
            m_defaultSource = &m_managedSources.back();
            // A source whose Create failed holds no OpenAL name, so its record is popped without
            // calling Destroy.
            if (!m_defaultSource->Create(true, false)) {
                m_managedSources.pop_back();
                m_defaultSource = nullptr;
                current = false;
            }
            m_threads.UnlockMutex(m_engineMutex);
        }
    }
    if (current) {
        float speed = 0;
        // m_distanceModel starts at 2, which selects AL_INVERSE_DISTANCE_CLAMPED. Init succeeds
        // only when both the speed query and the model call succeed.
        if (Checked([&] { alGetFloatv(AL_SPEED_OF_SOUND, &speed); }) && SetDistanceModel(m_distanceModel)) {
            m_speedOfSound = speed;
            ok = true;
        }
    }
    // The teardown runs in reverse order. The default source goes while its context is current.
    // The thread stops before the locks it uses are destroyed. The context is detached before it
    // is destroyed, and the device is closed last.
    if (!ok) {
        if (m_defaultSource && m_threads.LockMutex(m_engineMutex)) {
            for (auto it = m_managedSources.begin(); it != m_managedSources.end(); ++it) {
                if (&*it == m_defaultSource) {
                    it->Destroy();
                    m_managedSources.erase(it);
                    break;
                }
            }
            m_defaultSource = nullptr;
            m_threads.UnlockMutex(m_engineMutex);
        }
        StopUpdateThread();
        DestroyLocks();
        if (m_al->context) {
            if (alcGetCurrentContext() == m_al->context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_al->context);
            m_al->context = nullptr;
        }
        if (m_al->device) {
            alcCloseDevice(m_al->device);
            m_al->device = nullptr;
        }
        return false;
    }

    // alGetString may return null, and a null result is stored as an empty string.
    const ALchar* text = alGetString(AL_VENDOR);
    m_vendor = text ? text : "";
    text = alGetString(AL_VERSION);
    m_version = text ? text : "";
    text = alGetString(AL_RENDERER);
    m_renderer = text ? text : "";
    m_open = true;
    return true;
}

// The interval is read once when the thread starts, so a later change to m_updateInterval does not
// affect a running thread. A negative interval sleeps 0 ms. If a lock fails, that pass is skipped
// but the sleep still happens.
void SoundEngine::UpdateThread(PAL::Thread* thread) {
    auto* engine = static_cast<SoundEngine*>(thread->GetUserData());
    const int32_t interval = engine->m_updateInterval;
    while (thread->IsRunning()) {
        if (engine->m_threads.LockMutex(engine->m_engineMutex)) {
            engine->UpdatePass();
            engine->m_threads.UnlockMutex(engine->m_engineMutex);
        }
        engine->m_threads.Sleep(static_cast<uint32_t>(std::max(interval, 0)), thread);
    }
    // The end signal goes out under the stop mutex, after the flag that the
    // closing thread waits for, so it can be neither lost nor spurious.
    engine->m_threads.LockMutex(engine->m_stopMutex);
    engine->m_updateThreadFinished = true;
    engine->m_threads.SignalCondition(engine->m_stopCondition, false);
    engine->m_threads.UnlockMutex(engine->m_stopMutex);
}

// This runs only with the engine mutex held. erase returns the next element, so no source is
// skipped. Managed sources are serviced but never removed here.
void SoundEngine::UpdatePass() {
    for (auto it = m_fireAndForgetSources.begin(); it != m_fireAndForgetSources.end();) {
        if (it->ServiceFireAndForget()) {
            it->Destroy();
            it = m_fireAndForgetSources.erase(it);
        } else {
            ++it;
        }
    }
    for (SoundSource& source : m_managedSources) source.ServiceManaged();
}

// A null thread makes this return at once, so the second call from ReleaseSourcesAndBuffers does
// nothing. The loop around WaitCondition absorbs wakeups that come before the flag is set.
void SoundEngine::StopUpdateThread() {
    if (!m_updateThread) return;
    if (m_threads.LockMutex(m_stopMutex)) {
        m_threads.StopThread(m_updateThread, false);
        while (!m_updateThreadFinished)
            if (!m_threads.WaitCondition(m_stopCondition, m_stopMutex)) break;
        m_threads.UnlockMutex(m_stopMutex);
    } else {
        m_threads.StopThread(m_updateThread, false);
    }
    // Whatever the handshake gave, the locks must outlive the thread.
    while (!m_updateThreadFinished) m_threads.Sleep(1, nullptr);
    m_updateThread = nullptr;
}

void SoundEngine::DestroyLocks() {
    m_threads.DestroyMutex(m_engineMutex);
    m_threads.DestroyMutex(m_stopMutex);
    m_threads.DestroyCondition(m_stopCondition);
    m_engineMutex = nullptr;
    m_stopMutex = nullptr;
    m_stopCondition = nullptr;
}

// A closed engine returns at once. ReleaseSourcesAndBuffers has to run before
// alcMakeContextCurrent(nullptr), because deleting sources and buffers needs their context
// current.
void SoundEngine::CloseDevice() {
    if (!m_open) return;
    StopUpdateThread();
    // The OpenAL names of the sources and buffers die with the context and
    // device; records kept past them would later name another context's objects.
    ReleaseSourcesAndBuffers();
    DestroyLocks();
    m_vendor.clear();
    m_version.clear();
    m_renderer.clear();
    m_speedOfSound = 0;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_al->context);
    m_al->context = nullptr;
    alcCloseDevice(m_al->device);
    m_al->device = nullptr;
    m_open = false;
}

// Each Destroy deletes the OpenAL source before clear frees the records. After this, no
// SoundSource pointer handed out earlier names a live record.
void SoundEngine::DestroySourceList(std::list<SoundSource>& list) {
    for (SoundSource& source : list) source.Destroy();
    list.clear();
}

void SoundEngine::ReleaseSourcesAndBuffers() {
    // Nothing may service the sources while they go, and their OpenAL names
    // are deleted while the context that made them is still current.
    StopUpdateThread();
    DestroySourceList(m_fireAndForgetSources);
    DestroySourceList(m_managedSources);
    m_defaultSource = nullptr;
    ClearBuffers();
}

// A repeated call finds m_open false and the lists empty, so only the decoder table and the device
// names are cleared again. An Init after this has no names and opens the platform default.
void SoundEngine::Shutdown() {
    CloseDevice();
    ReleaseSourcesAndBuffers();
    ClearVorbisFunctions();
    m_deviceNames.clear();
}

// The cached position changes only when OpenAL accepts it, so GetListenerPosition keeps showing
// the last value that took effect. SetListenerGain follows the same rule.
bool SoundEngine::SetListenerPosition(float x, float y, float z) {
    if (!Checked([&] { alListener3f(AL_POSITION, x, y, z); })) return false;
    m_listenerPosition[0] = x;
    m_listenerPosition[1] = y;
    m_listenerPosition[2] = z;
    return true;
}

bool SoundEngine::SetListenerGain(float gain) {
    if (!Checked([&] { alListenerf(AL_GAIN, gain); })) return false;
    m_listenerGain = gain;
    return true;
}

// The model number is the index into this table. For example, 0 is AL_NONE and 5 is
// AL_EXPONENT_DISTANCE.
bool SoundEngine::SetDistanceModel(int32_t model) {
    static const ALenum models[] = {AL_NONE,
                                    AL_INVERSE_DISTANCE,
                                    AL_INVERSE_DISTANCE_CLAMPED,
                                    AL_LINEAR_DISTANCE,
                                    AL_LINEAR_DISTANCE_CLAMPED,
                                    AL_EXPONENT_DISTANCE,
                                    AL_EXPONENT_DISTANCE_CLAMPED};
    if (model >= 0 && model <= 6 && !Checked([&] { alDistanceModel(models[model]); })) return false;
    m_distanceModel = model;
    return true;
}

// This holds the engine mutex for the whole sweep so the update pass cannot touch a source
// mid-teardown. Streams are rewound while still bound. Then both lists, the default source and
// every buffer are freed. If the lock fails, nothing happens.
void SoundEngine::StopAll() {
    if (!m_threads.LockMutex(m_engineMutex)) return;
    for (std::list<SoundSource>* list : {&m_managedSources, &m_fireAndForgetSources}) {
        for (SoundSource& source : *list) {
            if (Checked([&] { alSourceStop(source.m_alSource); })) {
                source.m_playFlag = false;
                if (source.m_playState == 3) source.Rewind();
            }
        }
        DestroySourceList(*list);
    }
    m_defaultSource = nullptr;
    ClearBuffers();
    m_threads.UnlockMutex(m_engineMutex);
}

size_t SoundEngine::GetManagedSourceCount() {
    // If the lock fails, the size is read without it.
    if (!m_threads.LockMutex(m_engineMutex)) return m_managedSources.size();
    const size_t count = m_managedSources.size();
    m_threads.UnlockMutex(m_engineMutex);
    return count;
}

size_t SoundEngine::GetFireAndForgetSourceCount() {
    if (!m_threads.LockMutex(m_engineMutex)) return m_fireAndForgetSources.size();
    const size_t count = m_fireAndForgetSources.size();
    m_threads.UnlockMutex(m_engineMutex);
    return count;
}

// ---------------------------------------------------------------- buffers

SoundBuffer* SoundEngine::LoadStatic(const std::string& name, float splitRatio) {
    auto buffer = std::make_unique<SoundBuffer>();
    // ReadAll loads the whole PCM block into m_data before any OpenAL buffer is made.
    if (buffer->ReadAll(name) != SoundError::Ok) return nullptr;
    // A ratio that is not a number asks for no split.
    if (std::isnan(splitRatio)) splitRatio = 0;
    SoundBuffer* b = buffer.get();
    bool ok;
    if (splitRatio == 0) {
        b->m_alBuffers.reset(new ALuint[1]());
        ok = Checked([&] { alGenBuffers(1, b->m_alBuffers.get()); });
        if (ok) {
            b->m_bufferCount = 1;
            ok = Checked([&] {
                alBufferData(b->m_alBuffers[0], b->m_alFormat, b->m_data.get(), static_cast<ALsizei>(b->m_dataSize),
                             static_cast<ALsizei>(b->m_sampleRate));
            });
        }
    } else {
        // Values above 1 become 1, and negative values become 0. m_splitRatio keeps the clamped
        // value, which is the key FindBuffer later compares.
        splitRatio = std::clamp(splitRatio, 0.0f, 1.0f);
        b->m_splitRatio = splitRatio;
        b->m_alBuffers.reset(new ALuint[2]());
        ok = Checked([&] { alGenBuffers(2, b->m_alBuffers.get()); });
        if (ok) {
            b->m_bufferCount = 2;
            // The split is rounded down to a whole frame. With 10002 data bytes, a ratio of 0.5
            // and a block align of 4: floor gives 5001, minus 5001 % 4 leaves 5000. The intro then
            // gets 5000 bytes and the loop 5002.
            uint32_t split = static_cast<uint32_t>(std::floor(static_cast<double>(b->m_dataSize) * splitRatio));
            split -= split % b->m_blockAlign;
            ok = Checked([&] {
                     alBufferData(b->m_alBuffers[0], b->m_alFormat, b->m_data.get(), static_cast<ALsizei>(split),
                                  static_cast<ALsizei>(b->m_sampleRate));
                 }) &&
                 Checked([&] {
                     alBufferData(b->m_alBuffers[1], b->m_alFormat, b->m_data.get() + split,
                                  static_cast<ALsizei>(b->m_dataSize - split), static_cast<ALsizei>(b->m_sampleRate));
                 });
        }
    }
    if (!ok) return nullptr;
    // alBufferData copies the samples into OpenAL, so the PCM copy is no longer needed.
    b->m_data.reset();
    m_buffers.push_back(buffer.release());
    // Only buffers loaded by LoadStatic are named. FindBuffer never finds a stream.
    m_bufferNames.push_back({name, b->m_splitRatio, b});
    return b;
}

// The probe opens the file only to learn its PCM size, then closes it. Worked example with a limit
// of 1 MiB: 400 KiB of PCM is loaded whole, and 3 MiB is streamed as two buffers of half a second
// each.
SoundBuffer* SoundEngine::Load(const std::string& name, uint32_t sizeLimit) {
    uint32_t size = 0;
    {
        SoundBuffer probe;
        if (probe.Open(name) != SoundError::Ok) return nullptr;
        size = probe.m_dataSize;
        probe.Close();
        probe.ResetFormat();
    }
    if (size < sizeLimit) return LoadStatic(name, 0);
    return LoadStream(name, 0.5f, 2);
}

SoundBuffer* SoundEngine::LoadStream(const std::string& name, float secondsPerBuffer, uint32_t bufferCount) {
    auto buffer = std::make_unique<SoundBuffer>();
    SoundBuffer* b = buffer.get();
    if (b->Open(name) != SoundError::Ok) return nullptr;
    // A count below 2 is raised to 2, and a count above 1024 is refused.
    const uint32_t count = std::max<uint32_t>(bufferCount, 2);
    if (count > 1024) return nullptr;
    b->m_alBuffers.reset(new ALuint[count]());
    if (!Checked([&] { alGenBuffers(static_cast<ALsizei>(count), b->m_alBuffers.get()); })) return nullptr;
    b->m_bufferCount = count;

    // Worked example: 44.1 kHz stereo 16-bit gives a byte rate of 176400. Times 0.5 s that is
    // 88200, which is already a multiple of the block align 4. A NaN or negative length gives 0.
    // Anything above 16 MiB fails the load.
    double block = std::trunc(static_cast<double>(b->m_byteRate) * secondsPerBuffer);
    if (!(block >= 0)) block = 0;
    if (block > kMaxStreamBlockBytes) return nullptr;
    uint32_t blockSize = static_cast<uint32_t>(block);
    blockSize -= blockSize % b->m_blockAlign;
    b->m_blockSize = blockSize;
    if (!b->AllocateData(blockSize)) return nullptr;

    // Every buffer is pre-filled in order. ReadData's result is not checked, so a file shorter
    // than the queue leaves the later buffers empty. The file stays open for the refills.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes = 0;
        b->ReadData(bytes);
        if (!Checked([&] {
                alBufferData(b->m_alBuffers[i], b->m_alFormat, b->m_data.get(), static_cast<ALsizei>(bytes),
                             static_cast<ALsizei>(b->m_sampleRate));
            }))
            return nullptr;
    }
    m_buffers.push_back(buffer.release());
    return b;
}

SoundBuffer* SoundEngine::FindBuffer(const std::string& name, float splitRatio) const {
    for (const BufferName& entry : m_bufferNames)
        if (entry.fileName == name && entry.splitRatio == splitRatio) return entry.buffer;
    return nullptr;
}

void SoundEngine::ClearBuffers() {
    // This does not touch any source. StopAll and ReleaseSourcesAndBuffers destroy every source
    // before they call it.
    for (SoundBuffer* buffer : m_buffers) delete buffer;
    m_buffers.clear();
    m_bufferNames.clear();
}

// ---------------------------------------------------------------- sources

SoundSource* SoundEngine::CreateSource(SoundBuffer* buffer, bool relative, bool looping) {
    // The engine mutex guards the list against the update pass that walks it. On failure, Destroy
    // releases whatever Create made before the record is popped.
    if (!buffer) return nullptr;
    if (!m_threads.LockMutex(m_engineMutex)) return nullptr;
    m_managedSources.emplace_back();
    SoundSource* source = &m_managedSources.back();
    if (!source->Create(relative, looping) || !source->Bind(buffer)) {
        source->Destroy();
        m_managedSources.pop_back();
        source = nullptr;
    }
    m_threads.UnlockMutex(m_engineMutex);
    return source;
}

bool SoundEngine::PlayFireAndForget(SoundBuffer* buffer, bool relative, bool looping) {
    if (!buffer) return false;
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    m_fireAndForgetSources.emplace_back();
    SoundSource* source = &m_fireAndForgetSources.back();
    bool ok = source->Create(relative, looping) && source->Bind(buffer) &&
              Checked([&] { alSourcePlay(source->m_alSource); });
    if (ok) {
        // Setting the flag at once keeps ServiceFireAndForget from treating the new intro-and-loop
        // or stream source as finished on the next pass.
        source->m_playFlag = true;
    } else {
        source->Destroy();
        m_fireAndForgetSources.pop_back();
    }
    m_threads.UnlockMutex(m_engineMutex);
    return ok;
}

// The source is matched by address. A pointer that is not in this list leaves the list untouched
// and returns false.
bool SoundEngine::TakeSource(std::list<SoundSource>& list, SoundSource* source) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (&*it != source) continue;
        if (Checked([&] { alSourceStop(source->m_alSource); })) {
            source->m_playFlag = false;
            if (source->m_playState == 3) source->Rewind();
        }
        source->Destroy();
        if (source == m_defaultSource) m_defaultSource = nullptr;
        list.erase(it);
        return true;
    }
    return false;
}

bool SoundEngine::DestroySource(SoundSource* source) {
    if (!source) return false;
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    // The fire-and-forget list is searched only when the managed list does not hold the source.
    const bool found = TakeSource(m_managedSources, source) || TakeSource(m_fireAndForgetSources, source);
    m_threads.UnlockMutex(m_engineMutex);
    return found;
}

bool SoundEngine::Play(SoundSource* source) {
    if (!source) return false;
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    bool result = false;
    ALint state = 0;
    // alSourcePlay on a source that is already playing would restart it from the beginning. So a
    // playing source is left alone, and the call returns false. If the state query fails, play is
    // attempted anyway.
    if (!(SoundAL::GetState(source->m_alSource, state) && state == AL_PLAYING) &&
        Checked([&] { alSourcePlay(source->m_alSource); })) {
        source->m_playFlag = true;
        result = true;
    }
    m_threads.UnlockMutex(m_engineMutex);
    return result;
}

bool SoundEngine::Pause(SoundSource* source) {
    if (!source) return false;
    // Under the mutex, so the update pass cannot restart a dry stream between
    // its state query and this pause.
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    const bool result = Checked([&] { alSourcePause(source->m_alSource); });
    m_threads.UnlockMutex(m_engineMutex);
    return result;
}

bool SoundEngine::Stop(SoundSource* source) {
    if (!source) return false;
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    bool result = Checked([&] { alSourceStop(source->m_alSource); });
    if (result) {
        source->m_playFlag = false;
        // For a stream, the result is the rewind's. The rewind refills the queue so the next Play
        // starts at the first PCM byte.
        if (source->m_playState == 3) result = source->Rewind();
    }
    m_threads.UnlockMutex(m_engineMutex);
    return result;
}

bool SoundEngine::Rewind(SoundSource* source) {
    if (!source) return false;
    if (!m_threads.LockMutex(m_engineMutex)) return false;
    const bool result = source->Rewind();
    m_threads.UnlockMutex(m_engineMutex);
    return result;
}

// This call takes no lock. A paused source counts as not playing.
bool SoundEngine::IsPlaying(SoundSource* source) const {
    if (!source) return false;
    ALint state = 0;
    return SoundAL::GetState(source->m_alSource, state) && state == AL_PLAYING;
}

// This is the engine's own flag. It can stay true after OpenAL has finished until an update pass
// notices the end.
bool SoundEngine::GetPlayFlag(SoundSource* source) const { return source && source->m_playFlag; }
