/*
 * Implements the emitter base and its six geometric kinds. The base runs an optional Lua script.
 * StartScript loads it, or reuses another emitter's compiled code for the same file, with the
 * emitter as the global "self". A clone gets a script of its own from FinishClone, and
 * GetPositionAndDirection asks the script through a protected call. Save and Load write the flags
 * and name, then the script's part only while the script runs, then each kind's geometry. The
 * kinds use the engine's random generator and ignore dt.
 */
#include "framework/Brimwork_ParticleEmitter.h"

#include <lua.hpp>

#include <cmath>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "math/Math_ScriptValues.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

// Degrees times this gives radians: 90 becomes about 1.5708. FULL_TURN is the whole circle in
// radians.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float FULL_TURN = 6.2831855f;

// Cosine and sine of the angle give a vector of length 1: 0 gives (1, 0).
Math::Vector2D UnitAt(float radians) { return Math::Vector2D(std::cos(radians), std::sin(radians)); }

// What the script's "GetPositionAndDirection" gives, looked up and read inside
// the protected call so that a lookup the script's globals refuse or a
// malformed table is a script error, not an abort.
struct ScriptAnswer {
    float dt;
    Math::Vector2D position;
    Math::Vector2D direction;
};

// Runs under Script::Call, so a Lua error unwinds to that call. The answer struct arrives as light
// userdata at stack index 1. The script gets dt and must give two results: the position at -2 is
// read with checks, the direction at -1 without. It returns no Lua values.
int AskScript(lua_State* state) {
    auto* answer = static_cast<ScriptAnswer*>(lua_touserdata(state, 1));
    lua_getglobal(state, "GetPositionAndDirection");
    lua_pushnumber(state, answer->dt);
    lua_call(state, 1, 2);
    answer->position = LuaToPointChecked(state, -2);
    answer->direction = LuaToPoint(state, -1);
    return 0;
}

}  // namespace

// Every emitter class: the registry makes a default object, CreateInstance a
// clone whose script part is finished once the kind's fields are in.
#define BRIMWORK_IMPLEMENT_EMITTER(Class, Name)                                                   \
    ::Core::Object* Class::Create() { return CORE_NEW Class(); }                                  \
    ::Core::Object* Class::CreateInstance() { return FinishClone(CORE_NEW Class(*this), *this); } \
    const char* Class::GetClassName() const { return Name; }                                      \
    static ::Core::ClassRegistrar s_registrar_##Class(Name, &Class::Create);

// Each use defines Create, CreateInstance and GetClassName, and a static registrar that registers
// the name at program start. CreateInstance copies the whole kind through its protected copy
// constructor before FinishClone runs.
BRIMWORK_IMPLEMENT_EMITTER(ParticleEmitter, "Brimwork::ParticleEmitter")
BRIMWORK_IMPLEMENT_EMITTER(PointEmitter, "Brimwork::PointEmitter")
BRIMWORK_IMPLEMENT_EMITTER(LineEmitter, "Brimwork::LineEmitter")
BRIMWORK_IMPLEMENT_EMITTER(CircleEmitter, "Brimwork::CircleEmitter")
BRIMWORK_IMPLEMENT_EMITTER(DiskEmitter, "Brimwork::DiskEmitter")
BRIMWORK_IMPLEMENT_EMITTER(RectangleEmitter, "Brimwork::RectangleEmitter")
BRIMWORK_IMPLEMENT_EMITTER(FilledRectangleEmitter, "Brimwork::FilledRectangleEmitter")

// ------------------------------------------------------------------ base

ParticleEmitter::ParticleEmitter() = default;

// The managed objects are not copied, and m_script stays null. The source's script is only kept as
// shared, so until FinishClone gives the clone its own script, the base's script calls do nothing.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& source)
    : Core::Object(source),
      m_sharedScript(source.m_script),
      m_scriptName(source.m_scriptName),
      m_scriptEnabled(source.m_scriptEnabled) {
    m_scriptAttached = source.m_scriptAttached;
}

// Only the emitter's own script is destroyed. The shared one belongs to another emitter.
ParticleEmitter::~ParticleEmitter() {
    m_managedObjects.DeleteAll();
    LuaScript::Destroy(m_script);
    m_script = nullptr;
}

ParticleEmitter* ParticleEmitter::FinishClone(ParticleEmitter* clone, const ParticleEmitter& source) {
    // With no enabled script, or none in the source, the clone keeps a null script, so it emits
    // through its kind's geometry alone.
    if (!clone->m_scriptEnabled || !source.m_script) return clone;
    clone->m_cloneWithScript = true;
    clone->m_script = LuaScript::Create();
    lua_State* state = clone->m_script->GetState();
    // If the state is missing or the stack cannot grow by 3, the clone keeps an empty script with
    // no "self" and no code.
    if (!state || !lua_checkstack(state, 3)) return clone;
    clone->PushToLua(state);
    Script::SetGlobal(state, "self");
    clone->m_script->LoadCompiled(source.m_script);
    const std::vector<Core::Object*>& objects = source.m_managedObjects.GetObjects();
    const std::vector<Core::String>& names = source.m_managedObjects.GetNames();
    for (size_t i = 0; i < objects.size(); ++i) {
        // A null entry stays null, so the clone's objects stay index-aligned with the names.
        Core::Object* copy = objects[i] ? objects[i]->CreateInstance() : nullptr;
        clone->m_managedObjects.Add(copy, names[i]);
        // A copy becomes a script global under its name only when pushing it leaves exactly one
        // value.
        if (copy && copy->PushToLua(state) == 1) Script::SetGlobal(state, names[i].c_str());
    }
    // The hook may call the source's methods, as any script may.
    ScriptSupport::CallScriptFunction(clone->m_script, "OnClone", const_cast<ParticleEmitter*>(&source));
    return clone;
}

// Leaves both outputs untouched when there is no enabled script or the stack cannot grow by 4.
void ParticleEmitter::GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) {
    if (!m_scriptEnabled || !m_script) return;
    lua_State* state = m_script->GetState();
    if (!state || !lua_checkstack(state, 4)) return;
    const int base = lua_gettop(state);
    // Starts from the caller's values, which are copied back only after a successful call.
    ScriptAnswer answer{dt, position, direction};
    lua_pushcfunction(state, &AskScript);
    lua_pushlightuserdata(state, &answer);
    const int status = Script::Call(state, 1, 0);
    // Restores the stack whether the call succeeded or failed, so repeated emissions do not leave
    // values behind.
    lua_settop(state, base);
    // On failure the outputs stay as they were.
    if (status != 0) return;
    position = answer.position;
    direction = answer.direction;
}

void ParticleEmitter::Update(float dt) {
    if (!m_scriptEnabled || !m_script) return;
    ScriptSupport::CallScriptFunction(m_script, "Update", dt);
}

void ParticleEmitter::StartScript() {
    // The name may come from a saved game: only a file of the scripts folder
    // is ever run.
    if (!PAL::IsBareFileName(std::string_view(m_scriptName))) return;
    if (!m_script) m_script = LuaScript::Create();
    Core::String path = PAL::GetExecutableDirectory();
    path += SCRIPT_FOLDER;
    path += m_scriptName;
    // The path is the executable directory, then SCRIPT_FOLDER, then the name. Another emitter
    // already running that file lends its compiled code, so the file is not read again.
    m_sharedScript = LuaScript::Find(std::string_view(path));
    // A script never loads its own code as if it were another's.
    if (m_sharedScript == m_script) m_sharedScript = nullptr;
    lua_State* state = m_script->GetState();
    // Without a usable state the script is not enabled, and "Constructor" is not run.
    if (!state || !lua_checkstack(state, 2)) return;
    PushToLua(state);
    Script::SetGlobal(state, "self");
    if (m_sharedScript)
        m_script->LoadCompiled(m_sharedScript);
    else
        m_script->SetScript(path.c_str());
    ScriptSupport::CallScriptFunction(m_script, "Constructor");
    m_scriptEnabled = true;
}

void ParticleEmitter::RunScript() {
    StartScript();
    // Marked attached, so Save and Load agree on whether the script's part
    // of the stream is there.
    m_scriptAttached = true;
}

// The four header fields are always written, and in the order Load reads them.
void ParticleEmitter::Save(Core::File& file) {
    Core::WriteBool(file, m_scriptEnabled);
    Core::WriteString(file, m_scriptName);
    Core::WriteBool(file, m_cloneWithScript);
    Core::WriteBool(file, m_scriptAttached);
    // The same condition Load reads the script's part under.
    if (m_scriptEnabled && m_scriptAttached && !m_scriptName.empty() && m_script && !m_script->IsIdle()) {
        for (Core::Object* object : m_managedObjects.GetObjects()) {
            if (object) object->Save(file);
        }
        ScriptSupport::CallScriptFunction(m_script, "Save");
    }
}

void ParticleEmitter::Load(Core::File& file) {
    bool enabled = false;
    bool cloneWithScript = false;
    bool attached = false;
    Core::String name;
    Core::ReadBool(file, enabled);
    Core::ReadString(file, name);
    Core::ReadBool(file, cloneWithScript);
    Core::ReadBool(file, attached);
    // A truncated header leaves every field as it was, because the values are read into locals
    // first.
    if (file.HasFailed()) return;
    m_scriptEnabled = enabled;
    m_scriptName = name;
    m_cloneWithScript = cloneWithScript;
    m_scriptAttached = attached;
    // The shared script is cleared so that StartScript looks it up again for the loaded name.
    m_sharedScript = nullptr;
    if (m_scriptEnabled && !m_scriptName.empty() && m_scriptAttached) {
        StartScript();
        // The managed objects' blocks and the script's "Load" are read only if the restarted
        // script is running. This mirrors the running check in Save.
        if (m_script && !m_script->IsIdle()) {
            for (Core::Object* object : m_managedObjects.GetObjects()) {
                if (object) object->Load(file);
            }
            ScriptSupport::CallScriptFunction(m_script, "Load");
        }
    }
}

// -------------------------------------------------------------- geometry

void EmitterPoint::Save(Core::File& file) const {
    // Written as the point, then the lower angle, then the upper angle. Load reads them in the
    // same order.
    Math::WriteVector2D(file, point);
    Core::WriteFloat(file, angleMin);
    Core::WriteFloat(file, angleMax);
}

void EmitterPoint::Load(Core::File& file) {
    Math::ReadVector2D(file, point);
    Core::ReadFloat(file, angleMin);
    Core::ReadFloat(file, angleMax);
}

void EmitterSegment::Save(Core::File& file) const {
    Math::WriteVector2D(file, start);
    Math::WriteVector2D(file, end);
}

void EmitterSegment::Load(Core::File& file) {
    Math::ReadVector2D(file, start);
    Math::ReadVector2D(file, end);
}

void EmitterCircle::Save(Core::File& file) const {
    Math::WriteVector2D(file, center);
    Core::WriteFloat(file, radius);
}

void EmitterCircle::Load(Core::File& file) {
    Math::ReadVector2D(file, center);
    Core::ReadFloat(file, radius);
}

// Set(10, 20, 30, 40) gives c0 (10, 20), c1 (40, 20), c2 (40, 60) and c3 (10, 60).
void EmitterRectangle::Set(float x, float y, float width, float height) {
    corners[0] = Math::Vector2D(x, y);
    corners[1] = Math::Vector2D(x + width, y);
    corners[2] = Math::Vector2D(x + width, y + height);
    corners[3] = Math::Vector2D(x, y + height);
}

// Any code other than 0, 1 or 2 gets the left side's direction, (-1, 0).
Math::Vector2D EmitterRectangle::SideDirection(int32_t side) {
    switch (side) {
        case SIDE_BOTTOM:
            return Math::Vector2D(0.0f, -1.0f);
        case SIDE_RIGHT:
            return Math::Vector2D(1.0f, 0.0f);
        case SIDE_TOP:
            return Math::Vector2D(0.0f, 1.0f);
        default:
            return Math::Vector2D(-1.0f, 0.0f);
    }
}

void EmitterRectangle::Save(Core::File& file) const {
    for (const Math::Vector2D& corner : corners) Math::WriteVector2D(file, corner);
}

void EmitterRectangle::Load(Core::File& file) {
    for (Math::Vector2D& corner : corners) Math::ReadVector2D(file, corner);
}

// ----------------------------------------------------------------- kinds

void PointEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    position = m_shape.point;
    // The angle is drawn in degrees and then converted. Between 0 and 90, a draw of 90 points to
    // about (0, 1).
    const float a = Core::RandomFloat(m_shape.angleMin, m_shape.angleMax) * DEGREES_TO_RADIANS;
    direction = UnitAt(a);
}

void LineEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    // The position is start plus t times the segment. The direction is the segment turned a
    // quarter turn: from (0, 0) to (10, 0), d is (10, 0) and the direction is (0, 1) after
    // normalizing.
    const float t = Core::RandomFloat(0.0f, 1.0f);
    const Math::Vector2D d = m_shape.end - m_shape.start;
    position = d * t + m_shape.start;
    direction = Math::Vector2D(-d.y, d.x);
    direction.Normalize();
}

void CircleEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    // The unit direction also serves as the radius vector. With radius 100 and angle 0, the
    // position is the centre plus (100, 0).
    const float a = Core::RandomFloat(0.0f, FULL_TURN);
    direction = UnitAt(a);
    position = m_shape.center + direction * m_shape.radius;
}

void DiskEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    // The radius is drawn uniformly, so per unit of area, points fall more densely near the
    // centre.
    const float r = Core::RandomFloat(0.0f, m_shape.radius);
    const float a = Core::RandomFloat(0.0f, FULL_TURN);
    direction = UnitAt(a);
    position = m_shape.center + direction * r;
}

void RectangleEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    // Masking keeps the corner indexes within 0 to 3, and side 3 wraps to c0. Side 1, for example,
    // runs from c1 to c2 with direction (1, 0).
    const int32_t side = Core::RandomInteger(3);
    const float t = Core::RandomFloat(0.0f, 1.0f);
    const Math::Vector2D& p = m_shape.corners[side & 3];
    const Math::Vector2D& q = m_shape.corners[(side + 1) & 3];
    position = (q - p) * t + p;
    direction = EmitterRectangle::SideDirection(side);
}

void FilledRectangleEmitter::GetPositionAndDirection(float, Math::Vector2D& position, Math::Vector2D& direction) {
    // The side is drawn first, then x, then y. The direction does not depend on where the point
    // falls.
    const int32_t side = Core::RandomInteger(3);
    const Math::Vector2D* c = m_shape.corners;
    // Only c0.x, c1.x, c0.y and c3.y bound the draw, so the area used is the axis-aligned box that
    // Set builds.
    const float x = Core::RandomFloat(c[0].x, c[1].x);
    const float y = Core::RandomFloat(c[0].y, c[3].y);
    position = Math::Vector2D(x, y);
    direction = EmitterRectangle::SideDirection(side);
}

}  // namespace Brimwork
