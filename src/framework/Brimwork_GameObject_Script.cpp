// Scripts of game objects: attaching a script, the hooks the object calls in
// it, and the rows of the "GameObject" script table.

#include <lua.hpp>

#include <iterator>
#include <vector>

#include "app/Engine_RenderingApplication.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_TileMap.h"
#include "framework/Brimwork_CollisionQuery.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "math/Math_ScriptValues.h"
#include "network/Brimwork_KivPlayer.h"
#include "pal/PAL_FileSystem.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_MassProperties.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// The game's directory, or the executable's when there is no game, followed by the scripts
// subfolder with a trailing separator so a bare file name can be added straight on.
Core::String ScriptsFolder() {
    Game* game = Game::GetInstance();
    Core::String path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
    path += "\\Resources\\Scripts\\";
    return path;
}

// The point of a setter that takes one table {X, Y} or two numbers x, y; false
// for one argument that is not a table (or none).
bool ReadPointOrNumbers(lua_State* state, Math::Vector2D& point) {
    // Two or more arguments are read as numbers from slots 1 and 2, and any more are ignored;
    // SetPosition(3, 4) and SetPosition({X = 3, Y = 4}) both give (3, 4).
    const int count = lua_gettop(state);
    if (count >= 2) {
        point = Math::Vector2D(CheckFloat(state, 1), CheckFloat(state, 2));
        return true;
    }
    if (count == 1 && lua_istable(state, 1)) {
        point = LuaToPoint(state, 1);
        return true;
    }
    return false;
}

// The point of a setter that takes a table: argument 1 must be one, the
// fields are read from the last argument.
bool ReadTableArgument(lua_State* state, Math::Vector2D& point) {
    // With a single argument, slot 1 and the last slot are the same table; with more, slot 1 only
    // has to be a table and the point comes from the last one.
    if (!HasArguments(state, 1) || !lua_istable(state, 1)) return false;
    point = LuaToPoint(state, lua_gettop(state));
    return true;
}

int32_t PushNil(lua_State* state) {
    // Each push helper reserves stack room first; luaL_checkstack raises a Lua error with the
    // given message when the stack cannot grow.
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushnil(state);
    return 1;
}

int32_t PushPointResult(lua_State* state, const Math::Vector2D& point) {
    // Four slots are reserved because building the point's table takes more than the one slot it
    // ends up in.
    luaL_checkstack(state, 4, "no room for a point");
    PushPoint(state, point);
    return 1;
}

int32_t PushVectorResult(lua_State* state, const Math::Vector2D& vector) {
    luaL_checkstack(state, 4, "no room for a vector");
    PushVector(state, vector);
    return 1;
}

// The script's signed integer is reinterpreted as unsigned, so -1 becomes 4294967295.
uint32_t CheckUserId(lua_State* state, int index) { return static_cast<uint32_t>(CheckInt32(state, index)); }

// A record of the collision results as its table, or nil when there is none
// (no result buffer, or an index outside this pass's records).
template <class Record>
int32_t PushRecord(lua_State* state, const Record* record, int32_t (*push)(lua_State*, const Record*)) {
    // Room is reserved before the null check, so the nil path also has its slot.
    luaL_checkstack(state, 8, "no room for a record");
    if (!record) return PushNil(state);
    push(state, record);
    return 1;
}

// The tile-map entry rows: a new table {1 = index, 2 = index, ...}.
int32_t PushEntryIndices(lua_State* state, const std::vector<uint8_t>& indices) {
    luaL_checkstack(state, 3, "no room for a list");
    // The array part is sized up front and filled from Lua index 1: entries {5, 9} become {[1] =
    // 5, [2] = 9}, and an empty list gives an empty table.
    lua_createtable(state, static_cast<int>(indices.size()), 0);
    for (size_t i = 0; i < indices.size(); ++i) {
        lua_pushnumber(state, indices[i]);
        lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// The id filter of the tile-map entry rows is the low byte of its integer.
uint8_t CheckIdFilter(lua_State* state, int index) { return static_cast<uint8_t>(CheckInt32(state, index) & 0xFF); }

// The "GameObject" table. Constant data, so that the kinds' tables can be
// built from it while the program's statics are made.
const Script::MethodRow<GameObject> s_methods[] = {
    {"ObjectFunction", &GameObject::LuaObjectFunction},
    {"AddManagedObject", &GameObject::LuaAddManagedObject},
    {"Mount", &GameObject::LuaMount},
    {"GetMount", &GameObject::LuaGetMount},
    {"UnMount", &GameObject::LuaUnMount},
    {"GetMountsCount", &GameObject::LuaGetMountsCount},
    {"IsMounted", &GameObject::LuaIsMounted},
    {"GetMountSupport", &GameObject::LuaGetMountSupport},
    {"GetLayer", &GameObject::LuaGetLayer},
    {"SetName", &GameObject::LuaSetName},
    {"GetName", &GameObject::LuaGetName},
    {"GetID", &GameObject::LuaGetID},
    {"SetLifeTime", &GameObject::LuaSetLifeTime},
    {"GetLifeTime", &GameObject::LuaGetLifeTime},
    {"GetAge", &GameObject::LuaGetAge},
    {"ResetAge", &GameObject::LuaResetAge},
    {"SetVisible", &GameObject::LuaSetVisible},
    {"GetVisible", &GameObject::LuaGetVisible},
    {"Destroy", &GameObject::LuaDestroy},
    {"IsDestroyed", &GameObject::LuaIsDestroyed},
    {"SetPosition", &GameObject::LuaSetPosition},
    {"SetPositionX", &GameObject::LuaSetPositionX},
    {"SetPositionY", &GameObject::LuaSetPositionY},
    {"GetPosition", &GameObject::LuaGetPosition},
    {"GetPositionX", &GameObject::LuaGetPositionX},
    {"GetPositionY", &GameObject::LuaGetPositionY},
    {"SetOldPosition", &GameObject::LuaSetOldPosition},
    {"SetZOrder", &GameObject::LuaSetZOrder},
    {"GetZOrder", &GameObject::LuaGetZOrder},
    {"SetRotationAngle", &GameObject::LuaSetRotationAngle},
    {"SetOldRotationAngle", &GameObject::LuaSetOldRotationAngle},
    {"GetRotationAngle", &GameObject::LuaGetRotationAngle},
    {"SetDirection", &GameObject::LuaSetDirection},
    {"SetDirectionX", &GameObject::LuaSetDirectionX},
    {"SetDirectionY", &GameObject::LuaSetDirectionY},
    {"GetDirection", &GameObject::LuaGetDirection},
    {"GetDirectionX", &GameObject::LuaGetDirectionX},
    {"GetDirectionY", &GameObject::LuaGetDirectionY},
    {"SetScale", &GameObject::LuaSetScale},
    {"SetScaleX", &GameObject::LuaSetScaleX},
    {"SetScaleY", &GameObject::LuaSetScaleY},
    {"GetScale", &GameObject::LuaGetScale},
    {"GetScaleX", &GameObject::LuaGetScaleX},
    {"GetScaleY", &GameObject::LuaGetScaleY},
    {"SetCenter", &GameObject::LuaSetCenter},
    {"SetCenterX", &GameObject::LuaSetCenterX},
    {"SetCenterY", &GameObject::LuaSetCenterY},
    {"GetCenter", &GameObject::LuaGetCenter},
    {"GetCenterX", &GameObject::LuaGetCenterX},
    {"GetCenterY", &GameObject::LuaGetCenterY},
    {"SetModulationColor", &GameObject::LuaSetModulationColor},
    {"SetModulationR", &GameObject::LuaSetModulationR},
    {"SetModulationG", &GameObject::LuaSetModulationG},
    {"SetModulationB", &GameObject::LuaSetModulationB},
    {"GetModulationColor", &GameObject::LuaGetModulationColor},
    {"GetModulationR", &GameObject::LuaGetModulationR},
    {"GetModulationG", &GameObject::LuaGetModulationG},
    {"GetModulationB", &GameObject::LuaGetModulationB},
    {"SetOpacity", &GameObject::LuaSetOpacity},
    {"GetOpacity", &GameObject::LuaGetOpacity},
    {"AddCollision", &GameObject::LuaAddCollision},
    {"RemoveCollision", &GameObject::LuaRemoveCollision},
    {"ObjectInCollision", &GameObject::LuaObjectInCollision},
    {"GetCollisionId", &GameObject::LuaGetCollisionId},
    {"GetCollisionObject", &GameObject::LuaGetCollisionObject},
    {"GetTileMapCollisionObject", &GameObject::LuaGetTileMapCollisionObject},
    {"AddPhysicalProperties", &GameObject::LuaAddPhysicalProperties},
    {"RemovePhysicalProperties", &GameObject::LuaRemovePhysicalProperties},
    {"SetMassProperties", &GameObject::LuaSetMassProperties},
    {"GetMassProperties", &GameObject::LuaGetMassProperties},
    {"GetCenterOfMass", &GameObject::LuaGetCenterOfMass},
    {"SetVelocity", &GameObject::LuaSetVelocity},
    {"GetVelocity", &GameObject::LuaGetVelocity},
    {"SetAngularVelocity", &GameObject::LuaSetAngularVelocity},
    {"GetAngularVelocity", &GameObject::LuaGetAngularVelocity},
    {"SetSpeed", &GameObject::LuaSetSpeed},
    {"GetSpeed", &GameObject::LuaGetSpeed},
    {"SetVelocityDirection", &GameObject::LuaSetVelocityDirection},
    {"GetVelocityDirection", &GameObject::LuaGetVelocityDirection},
    {"AddForce", &GameObject::LuaAddForce},
    {"RemoveForce", &GameObject::LuaRemoveForce},
    {"RemoveAllForces", &GameObject::LuaRemoveAllForces},
    {"GetPhysicsId", &GameObject::LuaGetPhysicsId},
    {"GetNetworkKeyboard", &GameObject::LuaGetNetworkKeyboard},
    {"GetNetworkMouse", &GameObject::LuaGetNetworkMouse},
    {"GetNetworkOwner", &GameObject::LuaGetNetworkOwner},
    {"ChangeNetworkOwner", &GameObject::LuaChangeNetworkOwner},
    {"GetNumberOfCollidedSprites", &GameObject::LuaGetNumberOfCollidedSprites},
    {"GetNumberOfCollidedCircles", &GameObject::LuaGetNumberOfCollidedCircles},
    {"GetNumberOfCollidedLineSegments", &GameObject::LuaGetNumberOfCollidedLineSegments},
    {"GetNumberOfCollidedTileMaps", &GameObject::LuaGetNumberOfCollidedTileMaps},
    {"GetCollidedSprite", &GameObject::LuaGetCollidedSprite},
    {"GetCollidedTileMap", &GameObject::LuaGetCollidedTileMap},
    {"IsCollidedWithSprite", &GameObject::LuaIsCollidedWithSprite},
    {"IsCollidedWithSpriteLineSegment", &GameObject::LuaIsCollidedWithSpriteLineSegment},
    {"IsCollidedWithSpriteCircle", &GameObject::LuaIsCollidedWithSpriteCircle},
    {"IsCollidedWithLineSegment", &GameObject::LuaIsCollidedWithLineSegment},
    {"IsCollidedWithCircle", &GameObject::LuaIsCollidedWithCircle},
    {"IsCollidedWithTileMap", &GameObject::LuaIsCollidedWithTileMap},
    {"IsMyLineSegmentCollided", &GameObject::LuaIsMyLineSegmentCollided},
    {"IsMyCircleCollided", &GameObject::LuaIsMyCircleCollided},
    {"GetTileMapNewEntries_UsingBoundingRectangle", &GameObject::LuaGetTileMapNewEntriesUsingBoundingRectangle},
    {"GetTileMapStaticEntries_UsingBoundingRectangle", &GameObject::LuaGetTileMapStaticEntriesUsingBoundingRectangle},
    {"GetTileMapNewEntries_UsingHotSpot", &GameObject::LuaGetTileMapNewEntriesUsingHotSpot},
    {"GetTileMapStaticEntries_UsingHotSpot", &GameObject::LuaGetTileMapStaticEntriesUsingHotSpot},
    {"GetCollidedCircleData", &GameObject::LuaGetCollidedCircleData},
    {"GetCollidedLineSegmentData", &GameObject::LuaGetCollidedLineSegmentData},
    {"GetCollidedTileMapData", &GameObject::LuaGetCollidedTileMapData},
    {"GetCollidedSpriteData", &GameObject::LuaGetCollidedSpriteData},
    {"SetScript", &GameObject::LuaSetScript},
    {"RunScript", &GameObject::LuaRunScript},
    {nullptr, nullptr},
};
// Ties the table to the row count in the header: adding or removing a row without changing
// GAME_OBJECT_SCRIPT_ROWS stops the build, and the +1 is the null end row.
static_assert(std::size(s_methods) == GAME_OBJECT_SCRIPT_ROWS + 1, "the GameObject table has 111 rows and its end");
// Registers the rows under the script name "GameObject" while the program's statics are made.
Script::ScriptTable<GameObject> s_table("GameObject", s_methods);

}  // namespace

// The pointer runs up to and including the null end row, so a caller walks it until it meets a
// null name.
const Script::MethodRow<GameObject>* GetGameObjectMethodRows() { return s_methods; }

// ---------------------------------------------------------------- attaching

void GameObject::AttachScript(bool loading) { AttachScriptFile(loading, false); }

bool GameObject::AttachPeerScript(bool loading) {
    // False only for a name that is not a bare file name; otherwise true, even when the probe
    // finds no file and nothing is attached.
    if (!PAL::IsBareFileName(m_scriptName)) return false;
    // A file the peer names that this program lacks attaches nothing.
    Core::DiskFile probe(ScriptsFolder() + m_scriptName, Core::DiskFile::ReadMode);
    if (probe.IsOpen()) AttachScriptFile(loading, true);
    return true;
}

void GameObject::AttachScriptFile(bool loading, bool quiet) {
    // A name from a saved game or a network message must not reach a file
    // outside the scripts folder.
    if (!PAL::IsBareFileName(m_scriptName)) return;
    // The script object is made once and reused by later attaches.
    if (!m_script) m_script = LuaScript::Create();
    const Core::String path = ScriptsFolder() + m_scriptName;
    // Looked up by full path; when the shared script holds compiled bytecode it is loaded below
    // instead of the file being read again.
    m_sharedScript = LuaScript::Find(path);
    lua_State* state = m_script->GetState();
    // Two slots are needed to push the object and then set it as a global.
    if (!state || !lua_checkstack(state, 2)) return;
    // "self" is there before the first line of the script runs.
    PushToLua(state);
    Script::SetGlobal(state, "self");
    if (m_sharedScript && !m_sharedScript->GetBytecode().empty())
        m_script->LoadCompiled(m_sharedScript);
    else if (!quiet)
        m_script->SetScript(path.c_str());
    else if (m_script->SetScriptQuietly(path.c_str()) < 0)
        return;  // a peer's broken script stays idle
    // Reached on every path except the early returns and a failed quiet load.
    m_scriptAttached = true;
    // With loading true the Constructor hook is not called.
    if (!loading) CallScriptHook("Constructor");
}

// A script that exists but is idle does not count, as after a failed quiet load.
bool GameObject::IsScriptRunning() const { return m_script && !m_script->IsIdle(); }

// Each of the three overloads forwards the hook name and its argument, if any, to
// CallScriptFunction on this object's own script.
void GameObject::CallScriptHook(const char* name) { CallScriptFunction(m_script, name); }

void GameObject::CallScriptHook(const char* name, float argument) { CallScriptFunction(m_script, name, argument); }

void GameObject::CallScriptHook(const char* name, Core::Object* argument) {
    CallScriptFunction(m_script, name, argument);
}

// ------------------------------------------------------------------- hooks

void GameObject::CallOnClone(GameObject* argument) {
    // Each hook is skipped while scripting is turned off on this object, even when a script is
    // attached.
    if (m_scriptEnabled) CallScriptHook("OnClone", argument);
}

void GameObject::OnStart() {
    if (m_scriptEnabled) CallScriptHook("OnStart");
}

void GameObject::OnEnd() {
    if (m_scriptEnabled) CallScriptHook("OnEnd");
}

void GameObject::Update(float dt) {
    // The frame time is passed as the hook's only argument.
    if (m_scriptEnabled) CallScriptHook("Update", dt);
}

// ------------------------------------------------------------ script rows

int32_t GameObject::LuaObjectFunction(lua_State* state) { return CallObjectFunction(state, m_script); }

int32_t GameObject::LuaAddManagedObject(lua_State* state) { return AddManagedObjectRow(state, *this); }

int32_t GameObject::LuaMount(lua_State* state) {
    // ToObject gives null for an argument that is not a game object, and then nothing is mounted;
    // the row returns no values either way.
    if (GameObject* object = Script::ToObject<GameObject>(state, 1)) Mount(object);
    return 0;
}

int32_t GameObject::LuaGetMount(lua_State* state) {
    int32_t index = 0;
    // A missing or non-integer index returns no values at all, which is not the same as the nil
    // pushed for an index outside the list.
    if (!Script::ReadInt32Argument(state, 1, index)) return 0;
    // The plain game object's methods, whatever the mounted object's kind;
    // nil for an index outside the list.
    return Script::PushObject<GameObject>(state, GetMount(index), "GameObject");
}

int32_t GameObject::LuaUnMount(lua_State* state) {
    if (GameObject* object = Script::ToObject<GameObject>(state, 1)) UnMount(object);
    return 0;
}

int32_t GameObject::LuaGetMountsCount(lua_State* state) { return PushNumber(state, GetMountsCount()); }

int32_t GameObject::LuaIsMounted(lua_State* state) { return PushBoolean(state, IsMounted()); }

int32_t GameObject::LuaGetMountSupport(lua_State* state) { return PushObjectOrNil(state, m_mountSupport); }

int32_t GameObject::LuaGetLayer(lua_State* state) {
    // The layer is pushed with the "Layer" methods.
    return Script::PushObject<Layer>(state, m_layer, "Layer");  // nil in no layer
}

int32_t GameObject::LuaSetName(lua_State* state) {
    Core::String name;
    // A non-string argument leaves the name as it was.
    if (CheckString(state, 1, name)) SetName(name);
    return 0;
}

int32_t GameObject::LuaGetName(lua_State* state) { return PushString(state, m_name); }

int32_t GameObject::LuaGetID(lua_State* state) { return PushNumber(state, m_id); }

int32_t GameObject::LuaSetLifeTime(lua_State* state) {
    // Stored straight into the field as given, without going through a setter.
    if (HasArguments(state, 1)) m_lifeTime = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetLifeTime(lua_State* state) { return PushNumber(state, m_lifeTime); }

int32_t GameObject::LuaGetAge(lua_State* state) { return PushNumber(state, m_age); }

int32_t GameObject::LuaResetAge(lua_State*) {
    ResetAge();
    return 0;
}

int32_t GameObject::LuaSetVisible(lua_State* state) {
    // Lua's truth rules apply: only nil and false hide the object, so SetVisible(0) shows it.
    if (HasArguments(state, 1)) SetVisible(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t GameObject::LuaGetVisible(lua_State* state) { return PushBoolean(state, GetVisible()); }

int32_t GameObject::LuaDestroy(lua_State*) {
    Destroy();  // a kind's own Destroy runs
    return 0;
}

int32_t GameObject::LuaIsDestroyed(lua_State* state) { return PushBoolean(state, m_destroyed); }

int32_t GameObject::LuaSetPosition(lua_State* state) {
    Math::Vector2D point;
    // Nothing changes when ReadPointOrNumbers finds neither two numbers nor one table.
    if (ReadPointOrNumbers(state, point)) SetPosition(point);
    return 0;
}

int32_t GameObject::LuaSetPositionX(lua_State* state) {
    if (HasArguments(state, 1)) SetPositionX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetPositionY(lua_State* state) {
    if (HasArguments(state, 1)) SetPositionY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetPosition(lua_State* state) { return PushPointResult(state, m_position); }

int32_t GameObject::LuaGetPositionX(lua_State* state) { return PushNumber(state, m_position.x); }

int32_t GameObject::LuaGetPositionY(lua_State* state) { return PushNumber(state, m_position.y); }

int32_t GameObject::LuaSetOldPosition(lua_State* state) {
    Math::Vector2D point;
    if (ReadPointOrNumbers(state, point)) SetOldPosition(point);
    return 0;
}

int32_t GameObject::LuaSetZOrder(lua_State* state) {
    // Only the stored value changes here; nothing in this row re-sorts the object among others.
    if (HasArguments(state, 1)) m_zOrder = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetZOrder(lua_State* state) { return PushNumber(state, m_zOrder); }

int32_t GameObject::LuaSetRotationAngle(lua_State* state) {
    if (HasArguments(state, 1)) SetRotationAngle(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetOldRotationAngle(lua_State* state) {
    if (HasArguments(state, 1)) SetOldRotationAngle(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetRotationAngle(lua_State* state) { return PushNumber(state, m_rotationAngle); }

int32_t GameObject::LuaSetDirection(lua_State* state) {
    Math::Vector2D direction;
    // Unlike SetPosition, only a table is taken here; two plain numbers set nothing.
    if (ReadTableArgument(state, direction)) SetDirection(direction.x, direction.y);
    return 0;
}

int32_t GameObject::LuaSetDirectionX(lua_State* state) {
    if (HasArguments(state, 1)) SetDirectionX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetDirectionY(lua_State* state) {
    if (HasArguments(state, 1)) SetDirectionY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetDirection(lua_State* state) { return PushVectorResult(state, GetDirection()); }

int32_t GameObject::LuaGetDirectionX(lua_State* state) { return PushNumber(state, GetDirectionX()); }

int32_t GameObject::LuaGetDirectionY(lua_State* state) { return PushNumber(state, GetDirectionY()); }

int32_t GameObject::LuaSetScale(lua_State* state) {
    // Both numbers are needed; with a single argument the scale stays as it was.
    if (HasArguments(state, 2)) SetScale(CheckFloat(state, 1), CheckFloat(state, 2));
    return 0;
}

int32_t GameObject::LuaSetScaleX(lua_State* state) {
    if (HasArguments(state, 1)) SetScaleX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetScaleY(lua_State* state) {
    if (HasArguments(state, 1)) SetScaleY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetScale(lua_State* state) {
    return PushVectorResult(state, Math::Vector2D(m_scaleX, m_scaleY));
}

int32_t GameObject::LuaGetScaleX(lua_State* state) { return PushNumber(state, m_scaleX); }

int32_t GameObject::LuaGetScaleY(lua_State* state) { return PushNumber(state, m_scaleY); }

int32_t GameObject::LuaSetCenter(lua_State* state) {
    Math::Vector2D center;
    if (ReadTableArgument(state, center)) SetCenter(center);
    return 0;
}

int32_t GameObject::LuaSetCenterX(lua_State* state) {
    if (HasArguments(state, 1)) SetCenterX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetCenterY(lua_State* state) {
    if (HasArguments(state, 1)) SetCenterY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetCenter(lua_State* state) { return PushPointResult(state, m_center); }

int32_t GameObject::LuaGetCenterX(lua_State* state) { return PushNumber(state, m_center.x); }

int32_t GameObject::LuaGetCenterY(lua_State* state) { return PushNumber(state, m_center.y); }

int32_t GameObject::LuaSetModulationColor(lua_State* state) {
    // The color is read straight into the field by ReadColorArgument.
    ReadColorArgument(state, m_modulationColor);
    return 0;
}

int32_t GameObject::LuaSetModulationR(lua_State* state) {
    // Each channel is stored as given, with no clamping in this row.
    if (HasArguments(state, 1)) m_modulationColor.r = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaSetModulationG(lua_State* state) {
    if (HasArguments(state, 1)) m_modulationColor.g = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaSetModulationB(lua_State* state) {
    if (HasArguments(state, 1)) m_modulationColor.b = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetModulationColor(lua_State* state) { return PushColorResult(state, m_modulationColor); }

int32_t GameObject::LuaGetModulationR(lua_State* state) { return PushNumber(state, m_modulationColor.r); }

int32_t GameObject::LuaGetModulationG(lua_State* state) { return PushNumber(state, m_modulationColor.g); }

int32_t GameObject::LuaGetModulationB(lua_State* state) { return PushNumber(state, m_modulationColor.b); }

int32_t GameObject::LuaSetOpacity(lua_State* state) {
    if (HasArguments(state, 1)) m_opacity = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetOpacity(lua_State* state) { return PushNumber(state, m_opacity); }

// ---------------------------------------------------------------- collision

int32_t GameObject::LuaAddCollision(lua_State* state) {
    // Needs both arguments: a collision object first, and an integer second that is passed on to
    // AddCollision; anything else adds nothing.
    if (!HasArguments(state, 2)) return 0;
    Collision2D::DynamicObject* object = Script::ToObject<Collision2D::DynamicObject>(state, 1);
    if (!object) return 0;
    AddCollision(object, CheckInt32(state, 2));
    return 0;
}

int32_t GameObject::LuaRemoveCollision(lua_State*) {
    RemoveCollision();
    return 0;
}

int32_t GameObject::LuaObjectInCollision(lua_State* state) { return PushBoolean(state, ObjectInCollision()); }

int32_t GameObject::LuaGetCollisionId(lua_State* state) { return PushNumber(state, m_collisionId); }

int32_t GameObject::LuaGetCollisionObject(lua_State* state) {
    return Script::PushObject(state, GetDynamicObject(), "DynamicObject");  // nil without one
}

int32_t GameObject::LuaGetTileMapCollisionObject(lua_State* state) {
    // No tile map gives nil; otherwise the map pushes its own value after four slots are reserved.
    Collision2D::TileMap* map = GetTileMapCollisionObject();
    if (!map) return PushNil(state);
    luaL_checkstack(state, 4, "no room for the result");
    return map->PushToLua(state);
}

// ------------------------------------------------------------------ physics

int32_t GameObject::LuaAddPhysicalProperties(lua_State* state) {
    // Needs two arguments; the second is the integer kind handed to the rigid body.
    if (!HasArguments(state, 2)) return 0;
    // Only a mass-properties object reads as one.
    const Physics2D::MassProperties* properties = Script::ToObject<Physics2D::MassProperties>(state, 1);
    if (!properties) return 0;
    // True only when a new body got a nonzero id from the engine.
    return PushBoolean(state, AddPhysicalProperties(*properties, CheckInt32(state, 2)));
}

int32_t GameObject::LuaRemovePhysicalProperties(lua_State* state) {
    return PushBoolean(state, RemovePhysicalProperties());
}

int32_t GameObject::LuaSetMassProperties(lua_State* state) {
    // An argument that is not a mass-properties object is ignored, and the row returns no values
    // either way.
    if (const Physics2D::MassProperties* properties = Script::ToObject<Physics2D::MassProperties>(state, 1))
        SetMassProperties(*properties);
    return 0;
}

int32_t GameObject::LuaGetMassProperties(lua_State* state) {
    // The script's own copy, freed with its value.
    return Script::PushOwnedObject(state, new Physics2D::MassProperties(GetMassProperties()), "MassProperties");
}

int32_t GameObject::LuaGetCenterOfMass(lua_State* state) {
    Math::Vector2D centre;
    // Returns no values, rather than nil, when there is no engine or no body to ask.
    return GetCenterOfMass(centre) ? PushPointResult(state, centre) : 0;
}

int32_t GameObject::LuaSetVelocity(lua_State* state) {
    Math::Vector2D velocity;
    // Needs a table in slot 1; otherwise no values are returned and the velocity is unchanged.
    if (!ReadTableArgument(state, velocity)) return 0;
    return PushBoolean(state, SetVelocity(velocity));
}

int32_t GameObject::LuaGetVelocity(lua_State* state) {
    Math::Vector2D velocity;
    return GetVelocity(velocity) ? PushVectorResult(state, velocity) : 0;
}

int32_t GameObject::LuaSetAngularVelocity(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // True only when the engine accepts the new spin for this object's body.
    return PushBoolean(state, SetAngularVelocity(CheckFloat(state, 1)));
}

// Zero when there is no body, as well as for a body that does not turn.
int32_t GameObject::LuaGetAngularVelocity(lua_State* state) { return PushNumber(state, GetAngularVelocity()); }

int32_t GameObject::LuaSetSpeed(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, SetSpeed(CheckFloat(state, 1)));
}

int32_t GameObject::LuaGetSpeed(lua_State* state) {
    float speed = 0.0f;
    // A failed query is reported as speed 0, so this row always returns a number, whereas
    // GetVelocity returns nothing on failure.
    if (!GetSpeed(speed)) speed = 0.0f;
    return PushNumber(state, speed);
}

int32_t GameObject::LuaSetVelocityDirection(lua_State* state) {
    Math::Vector2D direction;
    if (!ReadTableArgument(state, direction)) return 0;
    // Needs a table in slot 1; the body keeps its speed and takes the new direction.
    return PushBoolean(state, SetVelocityDirection(direction));
}

int32_t GameObject::LuaGetVelocityDirection(lua_State* state) {
    Math::Vector2D direction;
    // No values are returned when there is no engine or no body to ask.
    return GetVelocityDirection(direction) ? PushVectorResult(state, direction) : 0;
}

int32_t GameObject::LuaAddForce(lua_State* state) {
    // Only a force object reads as one.
    Physics2D::Force* force = Script::ToObject<Physics2D::Force>(state, 1);
    if (!force) return 0;
    // Without a body the engine would take no reference, and the passing
    // one below would free a force that its maker still holds.
    if (m_physicsId == 0) return PushBoolean(state, false);
    return PushBoolean(state, AddForce(Core::SmartPointer<Physics2D::Force>(force)));
}

int32_t GameObject::LuaRemoveForce(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The id goes through the same signed-to-unsigned cast as RemoveForce.
    return PushBoolean(state, RemoveForce(CheckInt32(state, 1)));
}

int32_t GameObject::LuaRemoveAllForces(lua_State*) {
    // The engine's answer is dropped, and the script gets no values.
    RemoveAllForces();
    return 0;
}

// Zero means the object has no body.
int32_t GameObject::LuaGetPhysicsId(lua_State* state) { return PushNumber(state, m_physicsId); }

// The network rows: a server-side object reads the devices of the player
// that owns it; every other object reads the application's own.
int32_t GameObject::LuaGetNetworkKeyboard(lua_State* state) { return PushObjectOrNil(state, GetNetworkKeyboard()); }

int32_t GameObject::LuaGetNetworkMouse(lua_State* state) { return PushObjectOrNil(state, GetNetworkMouse()); }

int32_t GameObject::LuaGetNetworkOwner(lua_State* state) {
    // No owner returns no values, rather than nil.
    KivPlayer* owner = GetNetworkOwner();
    return owner ? PushObjectOrNil(state, owner) : 0;
}

int32_t GameObject::LuaChangeNetworkOwner(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Anything that is not a player object reaches ChangeNetworkOwner as null, and its result is
    // pushed.
    return PushBoolean(state, ChangeNetworkOwner(Script::ToObject<KivPlayer>(state, 1)));
}

// ------------------------------------------------------- collision results

int32_t GameObject::LuaGetNumberOfCollidedSprites(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The flag is passed through in Lua's truth sense, where only nil and false count as false.
    return PushNumber(state, GetCollisionQuery().GetNumberOfCollidedSprites(lua_toboolean(state, 1) != 0));
}

int32_t GameObject::LuaGetNumberOfCollidedCircles(lua_State* state) {
    return PushNumber(state, GetCollisionQuery().GetNumberOfCollidedCircles());
}

int32_t GameObject::LuaGetNumberOfCollidedLineSegments(lua_State* state) {
    return PushNumber(state, GetCollisionQuery().GetNumberOfCollidedLineSegments());
}

int32_t GameObject::LuaGetNumberOfCollidedTileMaps(lua_State* state) {
    return PushNumber(state, GetCollisionQuery().GetNumberOfCollidedTileMaps());
}

int32_t GameObject::LuaGetCollidedSprite(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // Needs an index and a flag; no sprite there returns no values, and a found one pushes its own
    // value after four slots are reserved.
    GameObject* other = GetCollisionQuery().GetCollidedSprite(CheckInt32(state, 1), lua_toboolean(state, 2) != 0);
    if (!other) return 0;
    luaL_checkstack(state, 4, "no room for the result");
    return other->PushToLua(state);
}

int32_t GameObject::LuaGetCollidedTileMap(lua_State*) { return 0; }

int32_t GameObject::LuaIsCollidedWithSprite(lua_State* state) {
    Core::String name;
    // Needs a name string and a flag; the flag reads in Lua's truth sense.
    if (!HasArguments(state, 2) || !CheckString(state, 1, name)) return 0;
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithSprite(name, lua_toboolean(state, 2) != 0));
}

int32_t GameObject::LuaIsCollidedWithSpriteLineSegment(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The user id comes through CheckUserId, so a negative number becomes a large unsigned one.
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithSpriteLineSegment(CheckUserId(state, 1)));
}

int32_t GameObject::LuaIsCollidedWithSpriteCircle(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithSpriteCircle(CheckUserId(state, 1)));
}

int32_t GameObject::LuaIsCollidedWithLineSegment(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithLineSegment(CheckUserId(state, 1)));
}

int32_t GameObject::LuaIsCollidedWithCircle(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithCircle(CheckUserId(state, 1)));
}

int32_t GameObject::LuaIsCollidedWithTileMap(lua_State* state) {
    Core::String name;
    if (!CheckString(state, 1, name)) return 0;
    return PushBoolean(state, GetCollisionQuery().IsCollidedWithTileMap(name));
}

int32_t GameObject::LuaIsMyLineSegmentCollided(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The query is fetched once and used by both branches below.
    const CollisionQuery query = GetCollisionQuery();
    const int32_t own = CheckInt32(state, 1);
    // With a second argument the query also gets that user id; with one, only this object's own
    // index is asked about.
    if (HasArguments(state, 2)) return PushBoolean(state, query.IsMyLineSegmentCollided(own, CheckUserId(state, 2)));
    return PushBoolean(state, query.IsMyLineSegmentCollided(own));
}

int32_t GameObject::LuaIsMyCircleCollided(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const CollisionQuery query = GetCollisionQuery();
    const int32_t own = CheckInt32(state, 1);
    if (HasArguments(state, 2)) return PushBoolean(state, query.IsMyCircleCollided(own, CheckUserId(state, 2)));
    return PushBoolean(state, query.IsMyCircleCollided(own));
}

int32_t GameObject::LuaGetTileMapNewEntriesUsingBoundingRectangle(lua_State* state) {
    // Six arguments: the id filter, which keeps only the low byte (0x105 becomes 5), then five
    // integers passed on in order.
    if (!HasArguments(state, 6)) return 0;
    std::vector<uint8_t> indices;
    GetCollisionQuery().GetTileMapNewEntries_UsingBoundingRectangle(
        CheckIdFilter(state, 1), CheckInt32(state, 2), CheckInt32(state, 3), CheckInt32(state, 4), CheckInt32(state, 5),
        CheckInt32(state, 6), indices);
    return PushEntryIndices(state, indices);
}

int32_t GameObject::LuaGetTileMapStaticEntriesUsingBoundingRectangle(lua_State* state) {
    if (!HasArguments(state, 6)) return 0;
    std::vector<uint8_t> indices;
    GetCollisionQuery().GetTileMapStaticEntries_UsingBoundingRectangle(
        CheckIdFilter(state, 1), CheckInt32(state, 2), CheckInt32(state, 3), CheckInt32(state, 4), CheckInt32(state, 5),
        CheckInt32(state, 6), indices);
    return PushEntryIndices(state, indices);
}

int32_t GameObject::LuaGetTileMapNewEntriesUsingHotSpot(lua_State* state) {
    // This hot-spot query takes seven arguments, one more than the static one below, to match its
    // parameter list.
    if (!HasArguments(state, 7)) return 0;
    std::vector<uint8_t> indices;
    GetCollisionQuery().GetTileMapNewEntries_UsingHotSpot(CheckIdFilter(state, 1), CheckInt32(state, 2),
                                                          CheckInt32(state, 3), CheckInt32(state, 4),
                                                          CheckInt32(state, 5), CheckInt32(state, 6),
                                                          CheckInt32(state, 7), indices);
    return PushEntryIndices(state, indices);
}

int32_t GameObject::LuaGetTileMapStaticEntriesUsingHotSpot(lua_State* state) {
    if (!HasArguments(state, 6)) return 0;
    std::vector<uint8_t> indices;
    GetCollisionQuery().GetTileMapStaticEntries_UsingHotSpot(CheckIdFilter(state, 1), CheckInt32(state, 2),
                                                             CheckInt32(state, 3), CheckInt32(state, 4),
                                                             CheckInt32(state, 5), CheckInt32(state, 6), indices);
    return PushEntryIndices(state, indices);
}

int32_t GameObject::LuaGetCollidedCircleData(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Nil when the index falls outside this pass's records.
    return PushRecord(state, GetCollisionQuery().GetCircleContact(CheckInt32(state, 1)), &Collision2D::PushCIR_C);
}

int32_t GameObject::LuaGetCollidedLineSegmentData(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushRecord(state, GetCollisionQuery().GetLineSegmentContact(CheckInt32(state, 1)), &Collision2D::PushLNS_C);
}

int32_t GameObject::LuaGetCollidedTileMapData(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushRecord(state, GetCollisionQuery().GetTileMapContact(CheckInt32(state, 1)), &Collision2D::PushTMAP_C);
}

int32_t GameObject::LuaGetCollidedSpriteData(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // The flag picks which record comes back: true gives the geometry record, false gives the
    // bounding rectangle.
    const bool geometry = lua_toboolean(state, 2) != 0;
    const SpriteContact contact = GetCollisionQuery().GetSpriteContact(CheckInt32(state, 1), geometry);
    if (geometry) return PushRecord(state, contact.geometry, &Collision2D::PushDGEO_C);
    return PushRecord(state, contact.rectangle, &Collision2D::PushBRECT_C);
}

// ------------------------------------------------------------------ scripts

int32_t GameObject::LuaSetScript(lua_State* state) {
    // Only the name is stored; nothing is attached until RunScript.
    CheckString(state, 1, m_scriptName);
    return 0;
}

int32_t GameObject::LuaRunScript(lua_State*) {
    // Attaches from the stored name with loading false, so the script's Constructor hook runs.
    AttachScript(false);
    return 0;
}

// The values a script adds to the network message in progress, and reads
// back from it; nothing while no network hook of this object runs.
int32_t GameObject::LuaSaveNetworkData(lua_State* state) {
    const int32_t count = lua_gettop(state);
    if (!m_networkFile || count < 1) return 0;
    // Every argument, from 1 up to the last, is written in order.
    WriteScriptValues(state, 1, count, *m_networkFile);
    return 0;
}

int32_t GameObject::LuaLoadNetworkData(lua_State* state) {
    if (!m_networkFile) return 0;
    // The count ReadScriptValues returns is the number of values the script receives.
    return ReadScriptValues(state, *m_networkFile);
}

}  // namespace Brimwork
