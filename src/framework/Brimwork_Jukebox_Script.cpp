// Script glue of the jukebox: the "JukeBox" methods, its own rows only.

#include <lua.hpp>

#include <iterator>

#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"
#include "sound/Sound_Engine.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Exposes the jukebox to Lua scripts: each row pairs a script method name with a JukeBox member
// that takes the Lua state, and s_table registers the rows under "JukeBox". Each script call reads
// its arguments from stack slot 1 (and 2), passes them to a native overload or sets a field, and
// returns how many values it pushed. The queries read the jukebox's shared state. When the sound
// engine or m_source is missing, the control calls do nothing, IsPlaying pushes false and
// GetMusicVolume pushes 0.
const Script::MethodRow<JukeBox> s_methods[] = {
    {"PlayMusic", &JukeBox::PlayMusic},
    {"SetCurrentPlaylist", &JukeBox::SetCurrentPlaylist},
    {"StopMusic", &JukeBox::StopMusic},
    {"PauseMusic", &JukeBox::PauseMusic},
    {"RewindMusic", &JukeBox::RewindMusic},
    {"IsPlaying", &JukeBox::IsPlaying},
    {"SetMusicVolume", &JukeBox::SetMusicVolume},
    {"GetMusicVolume", &JukeBox::GetMusicVolume},
    {"SetRepeat", &JukeBox::SetRepeat},
    {"GetRepeat", &JukeBox::GetRepeat},
    {"SetShuffle", &JukeBox::SetShuffle},
    {"GetShuffle", &JukeBox::GetShuffle},
    {"SetFadeTime", &JukeBox::SetFadeTime},
    {"GetFadeTime", &JukeBox::GetFadeTime},
    {"GetCurrentTrack", &JukeBox::GetCurrentTrack},
    {"NextTrack", &JukeBox::NextTrack},
    {"PreviousTrack", &JukeBox::PreviousTrack},
    {nullptr, nullptr},
};
// The nullptr pair ends the table, so 17 named rows plus the end make 18; this count must change
// whenever a row is added or removed.
static_assert(std::size(s_methods) == 18, "the JukeBox table has 17 rows and its end");
Script::ScriptTable<JukeBox> s_table("JukeBox", s_methods);

}  // namespace

int32_t JukeBox::PushToLua(lua_State* state) { return Script::PushObject<JukeBox>(state, this, "JukeBox"); }

int32_t JukeBox::PlayMusic(lua_State* state) {
    // Stays -1 unless ReadInt32Argument stores a value, and PlayTrack gets whatever is left here.
    int32_t index = -1;
    Script::ReadInt32Argument(state, 1, index);
    PlayTrack(index);
    return 0;
}

int32_t JukeBox::SetCurrentPlaylist(lua_State* state) {
    Core::String name;
    // Without a readable string nothing is pushed, so the script gets no result rather than false.
    if (!ReadString(state, 1, name)) return 0;
    return PushBoolean(state, SetCurrentPlaylist(name));
}

int32_t JukeBox::StopMusic(lua_State*) {
    StopMusic();
    return 0;
}

int32_t JukeBox::PauseMusic(lua_State*) {
    if (SoundEngine* sound = GameSound(); sound && m_source) sound->Pause(m_source);
    return 0;
}

int32_t JukeBox::RewindMusic(lua_State*) {
    SoundEngine* sound = GameSound();
    if (sound && m_source) {
        sound->Rewind(m_source);
        // The elapsed time is reset only when a rewind was actually sent, so it keeps matching the
        // source's position.
        m_elapsed = 0.0f;
    }
    return 0;
}

int32_t JukeBox::IsPlaying(lua_State* state) {
    SoundEngine* sound = GameSound();
    return PushBoolean(state, sound && m_source && sound->IsPlaying(m_source));
}

int32_t JukeBox::SetMusicVolume(lua_State* state) {
    float volume = 0.0f;
    float time = 0.0f;
    // The volume is required, but the fade time is optional and stays 0 when argument 2 is absent.
    if (!ReadNumber(state, 1, volume)) return 0;
    ReadNumber(state, 2, time);
    SetMusicVolume(volume, time);
    return 0;
}

int32_t JukeBox::GetMusicVolume(lua_State* state) { return PushNumber(state, m_source ? m_source->GetVolume() : 0.0f); }

int32_t JukeBox::SetRepeat(lua_State* state) {
    // Without an argument the flag is left unchanged; any value counts by Lua truthiness, so only
    // nil and false clear it.
    if (HasArguments(state, 1)) m_repeat = lua_toboolean(state, 1) != 0;
    return 0;
}

int32_t JukeBox::GetRepeat(lua_State* state) { return PushBoolean(state, m_repeat); }

int32_t JukeBox::SetShuffle(lua_State* state) {
    if (HasArguments(state, 1)) m_shuffle = lua_toboolean(state, 1) != 0;
    return 0;
}

int32_t JukeBox::GetShuffle(lua_State* state) { return PushBoolean(state, m_shuffle); }

int32_t JukeBox::SetFadeTime(lua_State* state) {
    float seconds = 0.0f;
    if (ReadNumber(state, 1, seconds)) SetFadeTime(seconds);
    return 0;
}

int32_t JukeBox::GetFadeTime(lua_State* state) { return PushNumber(state, m_fadeTime); }

int32_t JukeBox::GetCurrentTrack(lua_State* state) { return PushNumber(state, m_currentTrack); }

int32_t JukeBox::NextTrack(lua_State*) {
    // There is no wrap-around: with 5 tracks and track 4 current, 5 < 5 fails and nothing plays.
    if (m_currentPlaylist && m_currentTrack + 1 < m_currentPlaylist->GetTrackCount()) PlayTrack(m_currentTrack + 1);
    return 0;
}

int32_t JukeBox::PreviousTrack(lua_State*) {
    // On track 0, 0 - 1 is negative, so nothing plays.
    if (m_currentPlaylist && m_currentTrack - 1 >= 0) PlayTrack(m_currentTrack - 1);
    return 0;
}

}  // namespace Brimwork
