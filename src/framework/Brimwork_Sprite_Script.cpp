// Script glue of the sprite: its own rows of the "Sprite" methods and the
// shared "Clone" row. The game object's rows that the table begins with
// arrive with the game object's table.

#include <lua.hpp>

#include <vector>

#include "engine/Engine_Sprite.h"
#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Viewport.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// An optional flag argument: its truth value when given, else the default.
bool OptionalFlag(lua_State* state, int index, bool otherwise) {
    // The count of arguments decides: Play() takes the default true, while Play(nil) or
    // Play(false) read false.
    return lua_gettop(state) >= index ? lua_toboolean(state, index) != 0 : otherwise;
}

// An index argument as the node takes it; false when there is none.
bool ReadIndex(lua_State* state, int index, uint32_t& value) {
    int32_t number = 0;
    if (!Script::ReadInt32Argument(state, index, number)) return false;
    // A negative number wraps to a large unsigned value, so -1 becomes 4294967295. Callers that
    // turn it back into int32 pass -1 on.
    value = static_cast<uint32_t>(number);
    return true;
}

int PushNil(lua_State* state) {
    // luaL_checkstack raises a Lua error if the stack cannot grow by one slot.
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushnil(state);
    return 1;
}

// The node's animation named by argument 1; null when the argument is
// missing or names none (the caller answers nil then).
Core::SmartPointer<Engine::SpriteAnimation> AnimationArgument(lua_State* state, Engine::Sprite* node, bool& given) {
    uint32_t index = 0;
    // Whether an argument was given is reported apart from whether an animation was found, so
    // callers can return nothing for a missing argument and nil for an unknown animation.
    given = ReadIndex(state, 1, index);
    if (!given || !node) return Core::SmartPointer<Engine::SpriteAnimation>();
    return node->GetAnimation(static_cast<int32_t>(index));
}

// A number about the animation named by argument 1: nothing without the
// argument, nil for an animation the node does not have.
template <class Read>
int PushAnimationNumber(lua_State* state, Engine::Sprite* node, Read read) {
    bool given = false;
    Core::SmartPointer<Engine::SpriteAnimation> animation = AnimationArgument(state, node, given);
    if (!given) return 0;
    // GetFramesCount(2) on a node with two animations answers nil, and GetFramesCount() answers
    // nothing.
    return animation ? PushNumber(state, read(*animation)) : PushNil(state);
}

// The null row at the end ends the list that ComposeKindRows appends after the game object's rows.
const Script::MethodRow<Sprite> s_methods[] = {
    {"SetFlipHorizontal", &Sprite::SetFlipHorizontal},
    {"GetFlipHorizontal", &Sprite::GetFlipHorizontal},
    {"SetFlipVertical", &Sprite::SetFlipVertical},
    {"GetFlipVertical", &Sprite::GetFlipVertical},
    {"GetCurrentFrameDelay", &Sprite::GetCurrentFrameDelay},
    {"GetFrameDelay", &Sprite::GetFrameDelay},
    {"GetFramesCount", &Sprite::GetFramesCount},
    {"GetFrameWidth", &Sprite::GetFrameWidth},
    {"GetFrameHeight", &Sprite::GetFrameHeight},
    {"SetCurrentFrameIndex", &Sprite::SetCurrentFrameIndex},
    {"GetCurrentFrameIndex", &Sprite::GetCurrentFrameIndex},
    {"IsEndOfAnimation", &Sprite::IsEndOfAnimation},
    {"SetLoop", &Sprite::SetLoop},
    {"GetLoop", &Sprite::GetLoop},
    {"GoToFirstFrame", &Sprite::GoToFirstFrame},
    {"GoToLastFrame", &Sprite::GoToLastFrame},
    {"SetAnimationSpeed", &Sprite::SetAnimationSpeed},
    {"GetAnimationSpeed", &Sprite::GetAnimationSpeed},
    {"Play", &Sprite::Play},
    {"Stop", &Sprite::Stop},
    {"IsPlaying", &Sprite::IsPlaying},
    {"Pause", &Sprite::Pause},
    {"IsPaused", &Sprite::IsPaused},
    {"GetAnimationsCount", &Sprite::GetAnimationsCount},
    {"SetCurrentAnimationIndex", &Sprite::SetCurrentAnimationIndex},
    {"GetCurrentAnimationIndex", &Sprite::GetCurrentAnimationIndex},
    {"SetCurrentAnimationName", &Sprite::SetCurrentAnimationName},
    {"GetCurrentAnimationName", &Sprite::GetCurrentAnimationName},
    {"IsInViewport", &Sprite::IsInViewport},
    {"SetHUDObject", &Sprite::SetHUDObject},
    {"IsHUDObject", &Sprite::IsHUDObject},
    {"SetCollisionActorIndex", &Sprite::SetCollisionActorIndex},
    {"SetVisibleCollisionData", &Sprite::SetVisibleCollisionData},
    {"GetVisibleCollisionData", &Sprite::GetVisibleCollisionData},
    {"SetCollisionDataColor", &Sprite::SetCollisionDataColor},
    {"GetCollisionDataColor", &Sprite::GetCollisionDataColor},
    {"SetVisibleBoundingRectangle", &Sprite::SetVisibleBoundingRectangle},
    {"GetVisibleBoundingRectangle", &Sprite::GetVisibleBoundingRectangle},
    {"SetBoundingRectangleColor", &Sprite::SetBoundingRectangleColor},
    {"GetBoundingRectangleColor", &Sprite::GetBoundingRectangleColor},
    {"Clone", &Sprite::Clone},
    {nullptr, nullptr},
};
// The game object's rows first (see ComposeKindRows), then the sprite's.
const std::vector<Script::MethodRow<Sprite>> s_rows = ComposeKindRows(SPRITE_TABLE_LAYOUT, s_methods);
// s_rows is defined above s_table in this file, so it is built first and its data stays alive for
// as long as the table points at it.
Script::ScriptTable<Sprite> s_table("Sprite", s_rows.data());

}  // namespace

int32_t Sprite::PushToLua(lua_State* state) { return Script::PushObject<Sprite>(state, this, "Sprite"); }

int32_t Sprite::SetFlipHorizontal(lua_State* state) {
    // With no argument the flip is unchanged, and nil or false clears it.
    if (HasArguments(state, 1)) SetFlipHorizontal(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::GetFlipHorizontal(lua_State* state) { return PushBoolean(state, GetFlipHorizontal()); }

int32_t Sprite::SetFlipVertical(lua_State* state) {
    if (HasArguments(state, 1)) SetFlipVertical(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::GetFlipVertical(lua_State* state) { return PushBoolean(state, GetFlipVertical()); }

int32_t Sprite::GetCurrentFrameDelay(lua_State* state) {
    // With no node the answer is 0.
    return PushNumber(state, m_node ? m_node->GetCurrentFrame().delay : 0.0f);
}

int32_t Sprite::GetFrameDelay(lua_State* state) {
    uint32_t animation = 0;
    uint32_t frame = 0;
    // Both indices are needed, and if either is missing the call returns no results.
    if (!ReadIndex(state, 1, animation) || !ReadIndex(state, 2, frame)) return 0;
    Core::SmartPointer<Engine::SpriteAnimation> a =
        m_node ? m_node->GetAnimation(static_cast<int32_t>(animation)) : Core::SmartPointer<Engine::SpriteAnimation>();
    // This check comes first so that a missing frame answers nil instead of the 0 that
    // GetFrameDelay gives. A frame of -1 wraps to 4294967295, which is at least the count, so it
    // answers nil.
    if (!a || frame >= static_cast<uint32_t>(a->GetFramesCount())) return PushNil(state);
    return PushNumber(state, GetFrameDelay(animation, frame));
}

int32_t Sprite::GetFramesCount(lua_State* state) {
    // All three readers share PushAnimationNumber, so each needs an animation index and answers
    // nil for an unknown one.
    return PushAnimationNumber(state, m_node.Get(), [](const Engine::SpriteAnimation& a) { return a.GetFramesCount(); });
}

int32_t Sprite::GetFrameWidth(lua_State* state) {
    return PushAnimationNumber(state, m_node.Get(), [](const Engine::SpriteAnimation& a) { return a.GetFrameWidth(); });
}

int32_t Sprite::GetFrameHeight(lua_State* state) {
    return PushAnimationNumber(state, m_node.Get(), [](const Engine::SpriteAnimation& a) { return a.GetFrameHeight(); });
}

int32_t Sprite::SetCurrentFrameIndex(lua_State* state) {
    uint32_t frame = 0;
    // The optional second argument is the force flag and defaults to false.
    if (ReadIndex(state, 1, frame)) SetCurrentFrameIndex(frame, OptionalFlag(state, 2, false));
    return 0;
}

int32_t Sprite::GetCurrentFrameIndex(lua_State* state) { return PushNumber(state, GetCurrentFrameIndex()); }

int32_t Sprite::IsEndOfAnimation(lua_State* state) { return PushBoolean(state, IsEndOfAnimation()); }

int32_t Sprite::SetLoop(lua_State* state) {
    if (HasArguments(state, 1)) SetLoop(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::GetLoop(lua_State* state) { return PushBoolean(state, GetLoop()); }

int32_t Sprite::GoToFirstFrame(lua_State* state) {
    // An optional flag is passed through to the node and defaults to false; with no node nothing
    // happens.
    if (m_node) m_node->GoToFirstFrame(OptionalFlag(state, 1, false));
    return 0;
}

int32_t Sprite::GoToLastFrame(lua_State* state) {
    if (m_node) m_node->GoToLastFrame(OptionalFlag(state, 1, false));
    return 0;
}

int32_t Sprite::SetAnimationSpeed(lua_State* state) {
    float speed = 0.0f;
    if (ReadNumber(state, 1, speed)) SetAnimationSpeed(speed);
    return 0;
}

int32_t Sprite::GetAnimationSpeed(lua_State* state) { return PushNumber(state, GetAnimationSpeed()); }

int32_t Sprite::Play(lua_State* state) {
    // With no argument the sprite plays. Play(false) does the same as Stop.
    Play(OptionalFlag(state, 1, true));
    return 0;
}

int32_t Sprite::Stop(lua_State*) {
    Play(false);
    return 0;
}

// With no node, IsPlaying, IsPaused and IsHUDObject all answer false.
int32_t Sprite::IsPlaying(lua_State* state) { return PushBoolean(state, m_node && m_node->IsPlaying()); }

int32_t Sprite::Pause(lua_State*) {
    if (m_node) m_node->Pause();
    return 0;
}

int32_t Sprite::IsPaused(lua_State* state) { return PushBoolean(state, m_node && m_node->IsPaused()); }

int32_t Sprite::GetAnimationsCount(lua_State* state) {
    return PushNumber(state, m_node ? m_node->GetAnimationsCount() : 0);
}

int32_t Sprite::SetCurrentAnimationIndex(lua_State* state) {
    uint32_t index = 0;
    if (ReadIndex(state, 1, index)) SetCurrentAnimationIndex(index, OptionalFlag(state, 2, false));
    return 0;
}

int32_t Sprite::GetCurrentAnimationIndex(lua_State* state) { return PushNumber(state, GetCurrentAnimationIndex()); }

int32_t Sprite::SetCurrentAnimationName(lua_State* state) {
    Core::String name;
    // With no node or no string argument nothing changes.
    if (!m_node || !ReadString(state, 1, name)) return 0;
    // The name is compared first, so selecting the animation already on show changes nothing,
    // whatever the restart flag. This matches the rule for an equal index.
    if (name != m_node->GetCurrentAnimationName())
        m_node->SetCurrentAnimationByName(name, OptionalFlag(state, 2, false));
    return 0;
}

int32_t Sprite::GetCurrentAnimationName(lua_State* state) {
    return PushString(state, m_node ? m_node->GetCurrentAnimationName() : Core::String());
}

int32_t Sprite::IsInViewport(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // lua_type tests the real type, so a numeric string is not taken as an index and goes on to
    // the viewport lookup.
    if (lua_type(state, 1) == LUA_TNUMBER) return PushBoolean(state, IsInViewport(Script::ToInt32(lua_tonumber(state, 1))));
    if (Viewport* viewport = Script::ToObject<Viewport>(state, 1)) return PushBoolean(state, IsInViewport(viewport));
    // An argument that is neither a number nor a viewport returns no results.
    return 0;
}

int32_t Sprite::SetHUDObject(lua_State* state) {
    // With no node the HUD flag is ignored.
    if (m_node && HasArguments(state, 1)) m_node->SetHUDObject(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::IsHUDObject(lua_State* state) { return PushBoolean(state, m_node && m_node->IsHUDObject()); }

int32_t Sprite::SetCollisionActorIndex(lua_State* state) {
    int32_t index = 0;
    // Any integer is taken, negative ones included. A missing or non-integer argument leaves the
    // index as it is.
    if (Script::ReadInt32Argument(state, 1, index)) SetCollisionActorIndex(index);
    return 0;
}

int32_t Sprite::SetVisibleCollisionData(lua_State* state) {
    if (HasArguments(state, 1)) SetVisibleCollisionData(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::GetVisibleCollisionData(lua_State* state) { return PushBoolean(state, m_visibleCollisionData); }

int32_t Sprite::SetCollisionDataColor(lua_State* state) {
    // The colour is read straight into the member, and the display objects keep their current
    // colour until their next update.
    ReadColorArgument(state, m_collisionDataColor);
    return 0;
}

int32_t Sprite::GetCollisionDataColor(lua_State* state) { return PushColorResult(state, m_collisionDataColor); }

int32_t Sprite::SetVisibleBoundingRectangle(lua_State* state) {
    if (HasArguments(state, 1)) SetVisibleBoundingRectangle(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Sprite::GetVisibleBoundingRectangle(lua_State* state) { return PushBoolean(state, m_visibleBoundingRectangle); }

int32_t Sprite::SetBoundingRectangleColor(lua_State* state) {
    ReadColorArgument(state, m_boundingRectangleColor);
    return 0;
}

int32_t Sprite::GetBoundingRectangleColor(lua_State* state) { return PushColorResult(state, m_boundingRectangleColor); }

// The clone is made and pushed by PushScriptClone from this sprite.
int32_t Sprite::Clone(lua_State* state) { return PushScriptClone(state, *this); }

}  // namespace Brimwork
