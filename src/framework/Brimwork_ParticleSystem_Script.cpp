// Script glue of particle systems: the "ParticleSystem" methods, the game
// object's rows first, then the particle rows (the base's settings first).

#include <lua.hpp>

#include <iterator>
#include <vector>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Viewport.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Each row pairs a script name with a member. Taking the address where a MethodRow<ParticleSystem>
// is expected picks the lua_State overload, not the plain setter or getter of the same name. The
// first nine rows come from ParticleSystemBase, and the null row ends the table.
const Script::MethodRow<ParticleSystem> s_methods[] = {
    {"SetSrcBlendFactor", &ParticleSystem::SetSrcBlendFactor},
    {"GetSrcBlendFactor", &ParticleSystem::GetSrcBlendFactor},
    {"SetDstBlendFactor", &ParticleSystem::SetDstBlendFactor},
    {"GetDstBlendFactor", &ParticleSystem::GetDstBlendFactor},
    {"IsInViewport", &ParticleSystem::IsInViewport},
    {"SetHUDObject", &ParticleSystem::SetHUDObject},
    {"IsHUDObject", &ParticleSystem::IsHUDObject},
    {"SetUseLocalCoordinates", &ParticleSystem::SetUseLocalCoordinates},
    {"GetUseLocalCoordinates", &ParticleSystem::GetUseLocalCoordinates},
    {"SetEmitter", &ParticleSystem::SetEmitter},
    {"GetEmitter", &ParticleSystem::GetEmitter},
    {"SetGravity", &ParticleSystem::SetGravity},
    {"GetGravity", &ParticleSystem::GetGravity},
    {"SetEmissionRate", &ParticleSystem::SetEmissionRate},
    {"GetEmissionRate", &ParticleSystem::GetEmissionRate},
    {"SetRecycleParticles", &ParticleSystem::SetRecycleParticles},
    {"GetRecycleParticles", &ParticleSystem::GetRecycleParticles},
    {"SetDestroyIfNotRecycling", &ParticleSystem::SetDestroyIfNotRecycling},
    {"GetDestroyIfNotRecycling", &ParticleSystem::GetDestroyIfNotRecycling},
    {"SetParticleStartingColor", &ParticleSystem::SetParticleStartingColor},
    {"GetParticleStartingColor", &ParticleSystem::GetParticleStartingColor},
    {"SetParticleEndingColor", &ParticleSystem::SetParticleEndingColor},
    {"GetParticleEndingColor", &ParticleSystem::GetParticleEndingColor},
    {"SetParticleLifeTime", &ParticleSystem::SetParticleLifeTime},
    {"GetParticleLifeTime", &ParticleSystem::GetParticleLifeTime},
    {"SetParticleRotationSpeed", &ParticleSystem::SetParticleRotationSpeed},
    {"GetParticleRotationSpeed", &ParticleSystem::GetParticleRotationSpeed},
    {"SetParticleSpeed", &ParticleSystem::SetParticleSpeed},
    {"GetParticleSpeed", &ParticleSystem::GetParticleSpeed},
    {"SetParticleStartingScale", &ParticleSystem::SetParticleStartingScale},
    {"GetParticleStartingScale", &ParticleSystem::GetParticleStartingScale},
    {"SetParticleEndingScale", &ParticleSystem::SetParticleEndingScale},
    {"GetParticleEndingScale", &ParticleSystem::GetParticleEndingScale},
    {"SetParticleDirection", &ParticleSystem::SetParticleDirection},
    {"GetParticleDirection", &ParticleSystem::GetParticleDirection},
    {"Reset", &ParticleSystem::Reset},
    {"Clone", &ParticleSystem::Clone},
    {"WarmUp", &ParticleSystem::WarmUp},
    {nullptr, nullptr},
};
// Nine base rows, 26 system rows and Reset make 36, and Clone, WarmUp and the null row bring it to
// 39. Adding or removing a row without changing this count stops the build.
static_assert(std::size(s_methods) == 39, "nine base rows, 27 particle rows, Clone, WarmUp and the end");
// s_table is given this vector's data pointer, and namespace-scope statics of one file are built
// in the order written, so s_rows is ready before the table is made.
const std::vector<Script::MethodRow<ParticleSystem>> s_rows =
    ComposeKindRows(PARTICLE_SYSTEM_TABLE_LAYOUT, s_methods);
Script::ScriptTable<ParticleSystem> s_table("ParticleSystem", s_rows.data());

// Two numbers for a range setter; fewer than two arguments give nothing.
bool ReadRange(lua_State* state, float& min, float& max) {
    // Returns false with fewer than two arguments, leaving the caller's values as they were; a
    // non-number argument raises a script error through luaL_checknumber.
    if (!HasArguments(state, 2)) return false;
    min = static_cast<float>(luaL_checknumber(state, 1));
    max = static_cast<float>(luaL_checknumber(state, 2));
    return true;
}

int PushRange(lua_State* state, float min, float max) {
    // luaL_checkstack raises a script error, rather than returning, when the stack cannot grow by
    // two.
    luaL_checkstack(state, 2, "no room for the results");
    lua_pushnumber(state, min);
    lua_pushnumber(state, max);
    return 2;
}

// Two tables for a colour or vector range; anything else gives nothing.
bool HasTwoTables(lua_State* state) { return HasArguments(state, 2) && lua_istable(state, 1) && lua_istable(state, 2); }

int PushColors(lua_State* state, const Math::Color& min, const Math::Color& max) {
    // Each push leaves one value, so two results are reported whatever room was asked for.
    luaL_checkstack(state, 6, "no room for the results");
    PushColor(state, min);
    PushColor(state, max);
    return 2;
}

int PushVectors(lua_State* state, const Math::Vector2D& min, const Math::Vector2D& max) {
    luaL_checkstack(state, 6, "no room for the results");
    PushVector(state, min);
    PushVector(state, max);
    return 2;
}

}  // namespace

// ------------------------------------------------------------------ base

int32_t ParticleSystemBase::SetSrcBlendFactor(lua_State* state) {
    // luaL_checkinteger raises a script error on a missing or non-integer argument; the code then
    // reaches the node as given, or nowhere without a node.
    SetSrcBlendFactor(static_cast<int32_t>(luaL_checkinteger(state, 1)));
    return 0;
}

int32_t ParticleSystemBase::GetSrcBlendFactor(lua_State* state) { return PushNumber(state, GetSrcBlendFactor()); }

int32_t ParticleSystemBase::SetDstBlendFactor(lua_State* state) {
    SetDstBlendFactor(static_cast<int32_t>(luaL_checkinteger(state, 1)));
    return 0;
}

int32_t ParticleSystemBase::GetDstBlendFactor(lua_State* state) { return PushNumber(state, GetDstBlendFactor()); }

int32_t ParticleSystemBase::IsInViewport(lua_State* state) {
    // No argument returns no result at all, not false.
    if (!HasArguments(state, 1)) return 0;
    Viewport* viewport = nullptr;
    // A number picks a viewport of the current level by index. A negative index, no game or no
    // level leaves the viewport null, and the call below then answers false; -1, for example,
    // gives false without asking the level.
    if (lua_type(state, 1) == LUA_TNUMBER) {
        Game* game = Game::GetInstance();
        Level* level = game ? game->GetCurrentLevel() : nullptr;
        const int32_t index = Script::ToInt32(lua_tonumber(state, 1));
        if (level && index >= 0) viewport = level->GetViewport(static_cast<uint32_t>(index));
    } else {
        // Any other value must convert to a Viewport; if it does not, nothing is pushed, unlike
        // the numeric path.
        viewport = Script::ToObject<Viewport>(state, 1);
        if (!viewport) return 0;
    }
    return PushBoolean(state, IsInViewport(viewport));
}

int32_t ParticleSystemBase::SetHUDObject(lua_State* state) {
    // lua_toboolean treats only nil and false as false, so SetHUDObject(0) turns the flag on; with
    // no argument the flag is unchanged.
    if (HasArguments(state, 1)) SetHUDObject(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t ParticleSystemBase::IsHUDObject(lua_State* state) { return PushBoolean(state, IsHUDObject()); }

int32_t ParticleSystemBase::SetUseLocalCoordinates(lua_State* state) {
    if (HasArguments(state, 1)) SetUseLocalCoordinates(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t ParticleSystemBase::GetUseLocalCoordinates(lua_State* state) {
    return PushBoolean(state, GetUseLocalCoordinates());
}

// --------------------------------------------------------------- system

int32_t ParticleSystem::PushToLua(lua_State* state) {
    return Script::PushObject<ParticleSystem>(state, this, "ParticleSystem");
}

int32_t ParticleSystem::SetEmitter(lua_State* state) {
    // An argument that converts to no emitter leaves the current emitter in place.
    if (ParticleEmitter* emitter = Script::ToObject<ParticleEmitter>(state, 1)) SetEmitter(emitter);
    return 0;
}

// Without an emitter the script gets no value.
int32_t ParticleSystem::GetEmitter(lua_State* state) { return m_emitter ? m_emitter->PushToLua(state) : 0; }

int32_t ParticleSystem::SetGravity(lua_State* state) {
    // A non-table argument is ignored; a table is read as a point.
    if (HasArguments(state, 1) && lua_istable(state, 1)) m_gravity = LuaToPoint(state, 1);
    return 0;
}

int32_t ParticleSystem::GetGravity(lua_State* state) {
    // Room for three slots is asked, but PushVector leaves one value as the result.
    luaL_checkstack(state, 3, "no room for the result");
    PushVector(state, m_gravity);
    return 1;
}

int32_t ParticleSystem::SetEmissionRate(lua_State* state) {
    // The pair goes into the members as given: SetEmissionRate(5, 10) sets min 5 and max 10, and
    // fewer than two arguments change nothing.
    ReadRange(state, m_emissionRateMin, m_emissionRateMax);
    return 0;
}

int32_t ParticleSystem::GetEmissionRate(lua_State* state) {
    // Both ends come back as two results, min first.
    return PushRange(state, m_emissionRateMin, m_emissionRateMax);
}

int32_t ParticleSystem::SetRecycleParticles(lua_State* state) {
    // As with the heads-up flag, 0 counts as true here.
    if (HasArguments(state, 1)) m_recycleParticles = lua_toboolean(state, 1) != 0;
    return 0;
}

int32_t ParticleSystem::GetRecycleParticles(lua_State* state) { return PushBoolean(state, m_recycleParticles); }

int32_t ParticleSystem::SetDestroyIfNotRecycling(lua_State* state) {
    if (HasArguments(state, 1)) m_destroyIfNotRecycling = lua_toboolean(state, 1) != 0;
    return 0;
}

int32_t ParticleSystem::GetDestroyIfNotRecycling(lua_State* state) {
    return PushBoolean(state, m_destroyIfNotRecycling);
}

int32_t ParticleSystem::SetParticleStartingColor(lua_State* state) {
    // Colours go through the setter, unlike the number ranges, which ReadRange writes straight
    // into the members; anything but two tables changes nothing.
    if (HasTwoTables(state)) SetParticleStartingColor(LuaToColor(state, 1), LuaToColor(state, 2));
    return 0;
}

int32_t ParticleSystem::GetParticleStartingColor(lua_State* state) {
    return PushColors(state, m_startingColorMin, m_startingColorMax);
}

int32_t ParticleSystem::SetParticleEndingColor(lua_State* state) {
    if (HasTwoTables(state)) SetParticleEndingColor(LuaToColor(state, 1), LuaToColor(state, 2));
    return 0;
}

int32_t ParticleSystem::GetParticleEndingColor(lua_State* state) {
    return PushColors(state, m_endingColorMin, m_endingColorMax);
}

int32_t ParticleSystem::SetParticleLifeTime(lua_State* state) {
    ReadRange(state, m_lifeTimeMin, m_lifeTimeMax);
    return 0;
}

int32_t ParticleSystem::GetParticleLifeTime(lua_State* state) { return PushRange(state, m_lifeTimeMin, m_lifeTimeMax); }

int32_t ParticleSystem::SetParticleRotationSpeed(lua_State* state) {
    ReadRange(state, m_rotationSpeedMin, m_rotationSpeedMax);
    return 0;
}

int32_t ParticleSystem::GetParticleRotationSpeed(lua_State* state) {
    return PushRange(state, m_rotationSpeedMin, m_rotationSpeedMax);
}

int32_t ParticleSystem::SetParticleSpeed(lua_State* state) {
    ReadRange(state, m_speedMin, m_speedMax);
    return 0;
}

int32_t ParticleSystem::GetParticleSpeed(lua_State* state) { return PushRange(state, m_speedMin, m_speedMax); }

int32_t ParticleSystem::SetParticleStartingScale(lua_State* state) {
    // Scales are read from tables as points and go through the setter, like the colours.
    if (HasTwoTables(state)) SetParticleStartingScale(LuaToPoint(state, 1), LuaToPoint(state, 2));
    return 0;
}

int32_t ParticleSystem::GetParticleStartingScale(lua_State* state) {
    return PushVectors(state, m_startingScaleMin, m_startingScaleMax);
}

int32_t ParticleSystem::SetParticleEndingScale(lua_State* state) {
    if (HasTwoTables(state)) SetParticleEndingScale(LuaToPoint(state, 1), LuaToPoint(state, 2));
    return 0;
}

int32_t ParticleSystem::GetParticleEndingScale(lua_State* state) {
    return PushVectors(state, m_endingScaleMin, m_endingScaleMax);
}

int32_t ParticleSystem::SetParticleDirection(lua_State* state) {
    int32_t mode = 0;
    // The mode changes only when the first argument reads as an int32; otherwise the old mode
    // stays.
    if (Script::ReadInt32Argument(state, 1, mode)) m_directionMode = mode;
    return 0;
}

int32_t ParticleSystem::GetParticleDirection(lua_State* state) { return PushNumber(state, m_directionMode); }

int32_t ParticleSystem::Reset(lua_State*) {
    // Any script arguments are ignored.
    Reset();
    return 0;
}

// The shared helper pushes the clone, or nil when none is made, and returns one result either way.
int32_t ParticleSystem::Clone(lua_State* state) { return PushScriptClone(state, *this); }

int32_t ParticleSystem::WarmUp(lua_State* state) {
    float seconds = 0.0f;
    // WarmUp runs only when a number is read from the first argument.
    if (ReadNumber(state, 1, seconds)) WarmUp(seconds);
    return 0;
}

}  // namespace Brimwork
