// Script glue of the sound object: the "Sound" methods, the game object's
// rows first, then the sound object's own. A row whose argument is missing
// does nothing and returns nothing.

#include <lua.hpp>

#include <vector>

#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Sound.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// The list ends with a null row, which marks its end.
const Script::MethodRow<Sound> s_methods[] = {
    {"GetFileName", &Sound::GetFileName},
    {"Play", &Sound::Play},
    {"Stop", &Sound::Stop},
    {"Pause", &Sound::Pause},
    {"Rewind", &Sound::Rewind},
    {"IsPlaying", &Sound::IsPlaying},
    {"SetVolume", &Sound::SetVolume},
    {"GetVolume", &Sound::GetVolume},
    {"SetPitch", &Sound::SetPitch},
    {"GetPitch", &Sound::GetPitch},
    {"SetIntensity", &Sound::SetIntensity},
    {"GetIntensity", &Sound::GetIntensity},
    {"SetLooping", &Sound::SetLooping},
    {"GetLooping", &Sound::GetLooping},
    {"Clone", &Sound::Clone},
    {nullptr, nullptr},
};
// The full row list of the table. s_table keeps a pointer into this vector's data, so s_rows must
// be defined above it; within one file, namespace-scope objects are built in the order they are
// written.
const std::vector<Script::MethodRow<Sound>> s_rows = ComposeKindRows(SOUND_TABLE_LAYOUT, s_methods);
Script::ScriptTable<Sound> s_table("Sound", s_rows.data());

}  // namespace

// The type name "Sound" matches the name s_table is registered under.
int32_t Sound::PushToLua(lua_State* state) { return Script::PushObject<Sound>(state, this, "Sound"); }

int32_t Sound::GetFileName(lua_State* state) { return PushString(state, m_fileName); }

int32_t Sound::Play(lua_State* state) {
    // Restart holds only when argument 1 is present and is neither nil nor false. In Lua 0 counts
    // as true, so Play(0) restarts.
    Play(HasArguments(state, 1) && lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sound::Stop(lua_State*) {
    Stop();
    return 0;
}

int32_t Sound::Pause(lua_State*) {
    Pause();
    return 0;
}

int32_t Sound::Rewind(lua_State*) {
    Rewind();
    return 0;
}

int32_t Sound::IsPlaying(lua_State* state) { return PushBoolean(state, IsPlaying()); }

int32_t Sound::SetVolume(lua_State* state) {
    float volume = 0.0f;
    // Only a real number is accepted, and a numeric string is not. SetVolume then drops negative
    // values.
    if (ReadNumber(state, 1, volume)) SetVolume(volume);
    return 0;
}

int32_t Sound::GetVolume(lua_State* state) { return PushNumber(state, GetVolume()); }

int32_t Sound::SetPitch(lua_State* state) {
    float pitch = 0.0f;
    // As with volume; SetPitch then drops values at or below zero.
    if (ReadNumber(state, 1, pitch)) SetPitch(pitch);
    return 0;
}

int32_t Sound::GetPitch(lua_State* state) { return PushNumber(state, GetPitch()); }

int32_t Sound::SetIntensity(lua_State* state) {
    float intensity = 0.0f;
    // Any number is taken here, with no range check.
    if (ReadNumber(state, 1, intensity)) SetIntensity(intensity);
    return 0;
}

int32_t Sound::GetIntensity(lua_State* state) { return PushNumber(state, m_intensity); }

int32_t Sound::SetLooping(lua_State* state) {
    // lua_toboolean gives false for nil, so an explicit nil turns looping off, while no argument
    // at all changes nothing.
    if (HasArguments(state, 1)) SetLooping(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sound::GetLooping(lua_State* state) { return PushBoolean(state, m_looping); }

int32_t Sound::Clone(lua_State* state) { return PushScriptClone(state, *this); }

}  // namespace Brimwork
