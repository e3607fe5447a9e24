/*
 * Plays one sound file as a game object. LoadSound finds or loads a buffer through the game's
 * sound engine and resets the settings. Play creates a source when there is none, and
 * UpdateInternal places that source each frame and lets it go once the engine's play flag is off.
 * Volume and pitch are kept on the object and passed on to the source while one exists, so the
 * getters answer from the source when there is one. Every engine call goes through
 * GameSoundEngine, so without a game nothing loads or plays. Save and Load write and read the
 * settings in one fixed order.
 */
#include "framework/Brimwork_Sound.h"

#include "core/Core_File.h"
#include "engine/Engine_SpriteAnimation.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "pal/PAL_FileSystem.h"
#include "sound/Sound_Engine.h"

namespace Brimwork {

namespace {

const char* const SOUND_FOLDER = "\\Resources\\Sounds\\";

}  // namespace

::Core::Object* Sound::Create() { return CORE_NEW Sound(); }

// A clone is a new object of the same file and settings, not a copy of the
// game-object part: it takes only the name and the position.
::Core::Object* Sound::CreateInstance() {
    // The clone goes through LoadSound with the same file and split ratio, so FindBuffer hands it
    // the buffer already loaded instead of a second copy.
    Sound* clone = CORE_NEW Sound();
    clone->LoadSound(m_fileName, m_mode, m_intensity, m_looping, m_splitRatio, m_staticLoad);
    // Set after LoadSound, which resets volume and pitch to 1.
    clone->SetVolume(m_volume);
    clone->SetPitch(m_pitch);
    clone->SetName(GetName());
    clone->SetPosition(GetPosition());
    if (m_scriptEnabled) CallScriptHook("OnClone", this);
    return clone;
}

const char* Sound::GetClassName() const { return "Brimwork::Sound"; }

static ::Core::ClassRegistrar s_registrar_Sound("Brimwork::Sound", &Sound::Create);

Sound::Sound() = default;

Sound::Sound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
             bool staticLoad) {
    LoadSound(fileName, mode, intensity, looping, splitRatio, staticLoad);
}

Sound::~Sound() = default;

// Each caller checks for null, so with no game instance every playback call does nothing.
SoundEngine* Sound::GameSoundEngine() {
    Game* game = Game::GetInstance();
    return game ? game->GetSoundEngine() : nullptr;
}

void Sound::LoadSound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
                      bool staticLoad) {
    m_staticLoad = staticLoad;
    // Cleared first, so without an engine or with an empty name the object ends with no buffer.
    m_buffer = nullptr;
    SoundEngine* engine = GameSoundEngine();
    if (engine && !fileName.empty()) {
        const std::string name = fileName.ToStd();
        // A buffer already loaded for this name and split ratio is shared rather than loaded
        // again.
        m_buffer = engine->FindBuffer(name, splitRatio);
        if (!m_buffer) {
            // For example, a split ratio of 0.5 or the static flag loads the whole file into
            // memory; a ratio of 0 without the flag goes through Load, which decides by
            // STREAM_THRESHOLD.
            m_buffer = splitRatio != 0.0f || staticLoad ? engine->LoadStatic(name, splitRatio)
                                                        : engine->Load(name, STREAM_THRESHOLD);
        }
    }
    // The name is taken from the buffer, so m_fileName changes only when a buffer was found.
    if (m_buffer) m_fileName = Core::String(m_buffer->GetFileName());
    m_splitRatio = splitRatio;
    m_intensity = intensity;
    m_looping = looping;
    m_mode = mode;
    m_volume = 1.0f;
    m_pitch = 1.0f;
    m_source = nullptr;
}

// --------------------------------------------------------------- playback

void Sound::Play(bool restart) {
    SoundEngine* engine = GameSoundEngine();
    if (!engine) return;
    // Mode 0 asks for a listener-relative source; the other modes are positioned in
    // UpdateInternal.
    if (!m_source)
        m_source = engine->CreateSource(m_buffer, m_mode == MODE_LISTENER_RELATIVE, m_looping);
    else if (restart)
        engine->Stop(m_source);
    if (!m_source) return;
    // The stored settings are sent to every new source, because a source made here starts with
    // none of them.
    if (m_volume >= 0.0f) m_source->SetVolume(m_volume);
    if (m_pitch > 0.0f) m_source->SetPitch(m_pitch);
    m_source->SetLooping(m_looping);
    engine->Play(m_source);
}

void Sound::Stop() {
    SoundEngine* engine = GameSoundEngine();
    if (engine && m_source) engine->Stop(m_source);
}

void Sound::Pause() {
    SoundEngine* engine = GameSoundEngine();
    if (engine && m_source) engine->Pause(m_source);
}

void Sound::Rewind() {
    SoundEngine* engine = GameSoundEngine();
    if (engine && m_source) engine->Rewind(m_source);
}

bool Sound::IsPlaying() const {
    SoundEngine* engine = GameSoundEngine();
    return engine && m_source && engine->IsPlaying(m_source);
}

void Sound::SetVolume(float volume) {
    if (!(volume >= 0.0f)) return;  // negative (or not a number)
    m_volume = volume;
    if (m_source) m_source->SetVolume(volume);
}

// While a source exists, its own value is read back, so a value the engine changed is the one
// reported and saved.
float Sound::GetVolume() const { return m_source ? m_source->GetVolume() : m_volume; }

void Sound::SetPitch(float pitch) {
    if (!(pitch > 0.0f)) return;  // zero, negative (or not a number)
    m_pitch = pitch;
    if (m_source) m_source->SetPitch(pitch);
}

float Sound::GetPitch() const { return m_source ? m_source->GetPitch() : m_pitch; }

void Sound::SetLooping(bool looping) {
    m_looping = looping;
    if (m_source) m_source->SetLooping(looping);
}

// ---------------------------------------------------------------- hooks

void Sound::UpdateInternal(float dt) {
    // The base update runs first, and it runs even when there is no source.
    GameObject::UpdateInternal(dt);
    SoundEngine* engine = GameSoundEngine();
    if (!m_source || !engine) return;
    // Sent every frame, which is why SetIntensity takes effect only at the next update.
    m_source->SetReferenceDistance(m_intensity);
    if (m_mode == MODE_LISTENER_PLANE) {
        const Camera* listener = Camera::GetActiveListener();
        const Layer* layer = listener ? listener->GetLayer() : nullptr;
        // With no active listener camera, or one without a layer, the source is placed at z = 0.
        m_source->SetPosition(m_position.x, m_position.y, layer ? layer->GetZOrder() : 0.0f);
    } else if (m_mode == MODE_OWN_LAYER_PLANE) {
        m_source->SetPosition(m_position.x, m_position.y, m_layer ? m_layer->GetZOrder() : 0.0f);
    }
    // The play flag goes off at a stop and when playback ends; a pause
    // keeps it. The next Play then starts a new source from the beginning.
    if (!engine->GetPlayFlag(m_source)) {
        engine->DestroySource(m_source);
        m_source = nullptr;
    }
}

void Sound::Destroy() {
    // Stop turns the play flag off, so the source is let go at the next update that still runs.
    GameObject::Destroy();
    Stop();
}

// ------------------------------------------------------------- streams

void Sound::Save(Core::File& file) {
    GameObject::Save(file);
    // Only the last component is written, and Load rebuilds the path under the sounds folder from
    // it.
    Core::WriteString(file, Engine::StoredFileNameComponent(m_fileName));
    Core::WriteInt32(file, m_mode);
    Core::WriteFloat(file, m_splitRatio);
    Core::WriteBool(file, m_staticLoad);
    // The getters are used so that a live source's current volume and pitch are the ones stored.
    Core::WriteFloat(file, GetVolume());
    Core::WriteFloat(file, GetPitch());
    Core::WriteFloat(file, m_intensity);
    Core::WriteBool(file, m_looping);
    Core::WriteBool(file, IsPlaying());
}

void Sound::Load(Core::File& file) {
    GameObject::Load(file);
    Core::String name;
    int32_t mode = MODE_LISTENER_RELATIVE;
    float splitRatio = 0.0f;
    bool staticLoad = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    float intensity = 0.0f;
    bool looping = false;
    bool playing = false;
    Core::ReadString(file, name);
    Core::ReadInt32(file, mode);
    Core::ReadFloat(file, splitRatio);
    Core::ReadBool(file, staticLoad);
    Core::ReadFloat(file, volume);
    Core::ReadFloat(file, pitch);
    Core::ReadFloat(file, intensity);
    Core::ReadBool(file, looping);
    Core::ReadBool(file, playing);
    // A stream that failed anywhere in this block leaves the object exactly as it was.
    if (file.HasFailed()) return;

    // Only the name's last component is used: a saved file must not steer
    // the path out of the sounds folder.
    const Core::String bare = Engine::StoredFileNameComponent(name);
    Core::String path;
    // An empty name gives an empty path, and LoadSound then loads no buffer.
    if (!bare.empty()) {
        Game* game = Game::GetInstance();
        // With no game the executable's directory is used. For example, directory D and name
        // "a.wav" give D, then the sounds folder, then "a.wav".
        path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
        path += SOUND_FOLDER;
        path += bare;
    }
    LoadSound(path, mode, intensity, looping, splitRatio, staticLoad);
    // Applied after LoadSound resets both to 1; a stored value the setters refuse leaves that 1 in
    // place.
    SetVolume(volume);
    SetPitch(pitch);
    // LoadSound has already cleared the source, so Play(false) creates a fresh one that starts
    // from the beginning.
    if (playing) Play(false);
}

}  // namespace Brimwork
