#include "framework/Brimwork_Sound.h"

#include "core/Core_File.h"

namespace Brimwork {

// filled in shortly
::Core::Object* Sound::Create() { return CORE_NEW Sound(); }
::Core::Object* Sound::CreateInstance() { return CORE_NEW Sound(); }
const char* Sound::GetClassName() const { return "Brimwork::Sound"; }
static ::Core::ClassRegistrar s_registrar_Sound("Brimwork::Sound", &Sound::Create);

Sound::Sound() = default;
Sound::Sound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
             bool staticLoad) {
    LoadSound(fileName, mode, intensity, looping, splitRatio, staticLoad);
}
Sound::~Sound() = default;
int32_t Sound::PushToLua(lua_State* state) { return GameObject::PushToLua(state); }
void Sound::Save(Core::File& file) { GameObject::Save(file); }
void Sound::Load(Core::File& file) { GameObject::Load(file); }
void Sound::Destroy() { GameObject::Destroy(); }
void Sound::UpdateInternal(float dt) { GameObject::UpdateInternal(dt); }
void Sound::Play(bool) {}
void Sound::Stop() {}
void Sound::Pause() {}
void Sound::Rewind() {}
bool Sound::IsPlaying() const { return false; }
void Sound::SetVolume(float volume) {
    if (volume >= 0.0f) m_volume = volume;
}
float Sound::GetVolume() const { return m_volume; }
void Sound::SetPitch(float pitch) {
    if (pitch > 0.0f) m_pitch = pitch;
}
float Sound::GetPitch() const { return m_pitch; }
void Sound::SetLooping(bool looping) { m_looping = looping; }
void Sound::LoadSound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
                      bool staticLoad) {
    m_fileName = fileName;
    m_mode = mode;
    m_intensity = intensity;
    m_looping = looping;
    m_splitRatio = splitRatio;
    m_staticLoad = staticLoad;
}
SoundEngine* Sound::GameSoundEngine() { return nullptr; }

int32_t Sound::GetFileName(lua_State*) { return 0; }
int32_t Sound::Play(lua_State*) { return 0; }
int32_t Sound::Stop(lua_State*) { return 0; }
int32_t Sound::Pause(lua_State*) { return 0; }
int32_t Sound::Rewind(lua_State*) { return 0; }
int32_t Sound::IsPlaying(lua_State*) { return 0; }
int32_t Sound::SetVolume(lua_State*) { return 0; }
int32_t Sound::GetVolume(lua_State*) { return 0; }
int32_t Sound::SetPitch(lua_State*) { return 0; }
int32_t Sound::GetPitch(lua_State*) { return 0; }
int32_t Sound::SetIntensity(lua_State*) { return 0; }
int32_t Sound::GetIntensity(lua_State*) { return 0; }
int32_t Sound::SetLooping(lua_State*) { return 0; }
int32_t Sound::GetLooping(lua_State*) { return 0; }

}  // namespace Brimwork
