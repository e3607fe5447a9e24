// Script glue of the sprite: its own rows of the "Sprite" methods and the
// shared "Clone" row. The game object's rows that the table begins with
// arrive with the game object's table.

#include <lua.hpp>

#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Sprite.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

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
Script::ScriptTable<Sprite> s_table("Sprite", s_methods);

}  // namespace

int32_t Sprite::PushToLua(lua_State* state) { return Script::PushObject<Sprite>(state, this, "Sprite"); }

int32_t Sprite::SetFlipHorizontal(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFlipHorizontal(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetFlipVertical(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFlipVertical(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetCurrentFrameDelay(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFrameDelay(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFramesCount(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFrameWidth(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetFrameHeight(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetCurrentFrameIndex(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetCurrentFrameIndex(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::IsEndOfAnimation(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetLoop(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetLoop(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GoToFirstFrame(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GoToLastFrame(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetAnimationSpeed(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetAnimationSpeed(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::Play(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::Stop(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::IsPlaying(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::Pause(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::IsPaused(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetAnimationsCount(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetCurrentAnimationIndex(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetCurrentAnimationIndex(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetCurrentAnimationName(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetCurrentAnimationName(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::IsInViewport(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetHUDObject(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::IsHUDObject(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetCollisionActorIndex(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetVisibleCollisionData(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetVisibleCollisionData(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetCollisionDataColor(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetCollisionDataColor(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetVisibleBoundingRectangle(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetVisibleBoundingRectangle(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::SetBoundingRectangleColor(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::GetBoundingRectangleColor(lua_State*) { return 0; }  // filled in shortly
int32_t Sprite::Clone(lua_State* state) { return PushScriptClone(state, *this); }

}  // namespace Brimwork
