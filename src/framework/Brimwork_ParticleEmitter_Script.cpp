// Script glue of the emitters: one table of the same six rows under each
// emitter class's script name.

#include <lua.hpp>

#include <cstring>
#include <iterator>

#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Each row pairs a script name with a member taking a lua_State; the all-null row ends the list,
// and every table below shares this one array.
const Script::MethodRow<ParticleEmitter> s_methods[] = {
    {"ObjectFunction", &ParticleEmitter::ObjectFunction},
    {"GetPositionAndDirection", &ParticleEmitter::GetPositionAndDirection},
    {"Clone", &ParticleEmitter::Clone},
    {"SetScript", &ParticleEmitter::SetScript},
    {"RunScript", &ParticleEmitter::RunScript},
    {"AddManagedObject", &ParticleEmitter::AddManagedObject},
    {nullptr, nullptr},
};
// Fails the build if a row is added or removed without updating this count of six rows plus the
// null terminator.
static_assert(std::size(s_methods) == 7, "six rows and the end");
Script::ScriptTable<ParticleEmitter> s_emitterTable("ParticleEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_pointTable("PointEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_lineTable("LineEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_circleTable("CircleEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_diskTable("DiskEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_rectangleTable("RectangleEmitter", s_methods);
Script::ScriptTable<ParticleEmitter> s_filledRectangleTable("FilledRectangleEmitter", s_methods);

// A class name without its namespace: the script name of every emitter.
const char* ScriptNameOf(const ParticleEmitter& emitter) {
    const char* name = emitter.GetClassName();
    // The text after the last colon, so "Brimwork::LineEmitter" gives "LineEmitter"; a name with
    // no colon is returned whole.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

}  // namespace

int32_t ParticleEmitter::PushToLua(lua_State* state) {
    // The table chosen follows the emitter's runtime class, so a line emitter is pushed under
    // "LineEmitter" and not "ParticleEmitter".
    return Script::PushObject<ParticleEmitter>(state, this, ScriptNameOf(*this));
}

int32_t ParticleEmitter::ObjectFunction(lua_State* state) { return CallObjectFunction(state, m_script); }

int32_t ParticleEmitter::GetPositionAndDirection(lua_State* state) {
    float dt = 0.0f;
    // Argument 1 is dt; if it cannot be read as a number, nothing is pushed and the script gets no
    // results.
    if (!ReadNumber(state, 1, dt)) return 0;
    Math::Vector2D position;
    Math::Vector2D direction;
    GetPositionAndDirection(dt, position, direction);
    // luaL_checkstack raises a Lua error if the stack cannot grow by six slots, before anything is
    // pushed.
    luaL_checkstack(state, 6, "no room for the results");
    PushPoint(state, position);
    PushVector(state, direction);
    // Two results in push order: the position as a point, then the direction as a vector.
    return 2;
}

int32_t ParticleEmitter::Clone(lua_State* state) {
    // The script name is taken from the clone's own class.
    auto* clone = static_cast<ParticleEmitter*>(CreateInstance());
    // The script's userdata holds the clone until something else takes it.
    return Script::PushOwnedObject<ParticleEmitter>(state, clone, ScriptNameOf(*clone));
}

int32_t ParticleEmitter::SetScript(lua_State* state) {
    Core::String name;
    // A non-string argument leaves the current script unchanged; no result is returned either way.
    if (ReadString(state, 1, name)) SetScript(name);
    return 0;
}

int32_t ParticleEmitter::RunScript(lua_State*) {
    RunScript();
    return 0;
}

int32_t ParticleEmitter::AddManagedObject(lua_State* state) { return AddManagedObjectRow(state, *this); }

}  // namespace Brimwork
