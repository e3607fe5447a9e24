// Script glue of the sprite-animation description: the "SpriteAnimation"
// rows. Getters answer from the scene graph's animation and fall back on the
// description's own values when there is none.

#include <lua.hpp>

#include "engine/Engine_SpriteAnimation.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// "SetName" stands twice: both rows call the same binding.
const Script::MethodRow<SpriteAnimation> s_methods[] = {
    {"SetName", &SpriteAnimation::SetName},
    {"SetName", &SpriteAnimation::SetName},
    {"GetName", &SpriteAnimation::GetName},
    {"GetFrameWidth", &SpriteAnimation::GetFrameWidth},
    {"GetFrameHeight", &SpriteAnimation::GetFrameHeight},
    {"GetFramesCount", &SpriteAnimation::GetFramesCount},
    {"GetFrameDelay", &SpriteAnimation::GetFrameDelay},
    {"SetLoopStartingFrame", &SpriteAnimation::SetLoopStartingFrame},
    {"GetLoopStartingFrame", &SpriteAnimation::GetLoopStartingFrame},
    {"SetLoopEndingFrame", &SpriteAnimation::SetLoopEndingFrame},
    {"GetLoopEndingFrame", &SpriteAnimation::GetLoopEndingFrame},
    {nullptr, nullptr},
};
// The rows end with a null entry, and the table registers them under the name "SpriteAnimation".
Script::ScriptTable<SpriteAnimation> s_table("SpriteAnimation", s_methods);

}  // namespace

int32_t SpriteAnimation::PushToLua(lua_State* state) {
    return Script::PushObject<SpriteAnimation>(state, this, "SpriteAnimation");
}

int32_t SpriteAnimation::SetName(lua_State* state) {
    Core::String name;
    // A missing or non-string argument leaves the name as it is, and the call returns no results.
    if (ReadString(state, 1, name)) SetAnimationName(name);
    return 0;
}

int32_t SpriteAnimation::GetName(lua_State* state) {
    // SetAnimationName sets both names, so the two normally agree.
    return PushString(state, m_engineAnimation ? m_engineAnimation->GetName() : m_name);
}

int32_t SpriteAnimation::GetFrameWidth(lua_State* state) {
    // Unlike the loop getters, these fall back on 0 and not on the stored frame size.
    return PushNumber(state, m_engineAnimation ? m_engineAnimation->GetFrameWidth() : 0);
}

int32_t SpriteAnimation::GetFrameHeight(lua_State* state) {
    return PushNumber(state, m_engineAnimation ? m_engineAnimation->GetFrameHeight() : 0);
}

int32_t SpriteAnimation::GetFramesCount(lua_State* state) {
    return PushNumber(state, m_engineAnimation ? m_engineAnimation->GetFramesCount() : 0);
}

int32_t SpriteAnimation::GetFrameDelay(lua_State* state) {
    int32_t index = 0;
    // When there is no integer argument, the call returns no results and the script sees nil.
    if (!Script::ReadInt32Argument(state, 1, index)) return 0;
    // Without a scene graph animation the answer is 0 and not nil, so a script cannot tell this
    // case from a zero delay.
    if (!m_engineAnimation) return PushNumber(state, 0);
    // A frame the animation does not have answers nil.
    if (index < 0 || index >= m_engineAnimation->GetFramesCount()) {
        lua_pushnil(state);
        return 1;
    }
    return PushNumber(state, m_engineAnimation->GetFrame(index).delay);
}

int32_t SpriteAnimation::SetLoopStartingFrame(lua_State* state) {
    int32_t frame = 0;
    if (Script::ReadInt32Argument(state, 1, frame)) SetLoopStartingFrame(frame);
    return 0;
}

int32_t SpriteAnimation::GetLoopStartingFrame(lua_State* state) {
    // When there is no scene graph animation, the value stored by SetLoopStartingFrame answers
    // instead.
    return PushNumber(state, m_engineAnimation ? m_engineAnimation->GetLoopStartingFrame() : m_loopStartingFrame);
}

int32_t SpriteAnimation::SetLoopEndingFrame(lua_State* state) {
    int32_t frame = 0;
    if (Script::ReadInt32Argument(state, 1, frame)) SetLoopEndingFrame(frame);
    return 0;
}

int32_t SpriteAnimation::GetLoopEndingFrame(lua_State* state) {
    return PushNumber(state, m_engineAnimation ? m_engineAnimation->GetLoopEndingFrame() : m_loopEndingFrame);
}

}  // namespace Brimwork
