// Script glue of the layer: the "Layer" methods.

#include <lua.hpp>

#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionLayer.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "math/Math_ScriptValues.h"
#include "network/Brimwork_KivPlayer.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// The partition cell size scripts get.
constexpr int32_t SCRIPT_PARTITION_CELL_SIZE = 100;

// The rows bind script names to the lua_State overloads. The null row ends the table, and the
// static_assert below counts that row, so adding or removing a method means changing the count
// there too.
const Script::MethodRow<Layer> s_methods[] = {
    {"SetName", &Layer::SetName},
    {"GetName", &Layer::GetName},
    {"SetZOrder", &Layer::SetZOrder},
    {"GetZOrder", &Layer::GetZOrder},
    {"SetScale", &Layer::SetScale},
    {"GetScale", &Layer::GetScale},
    {"SetRotation", &Layer::SetRotation},
    {"GetRotation", &Layer::GetRotation},
    {"GetIndex", &Layer::GetIndex},
    {"GetLayerCollision", &Layer::GetLayerCollision},
    {"AddGameObject", &Layer::AddGameObject},
    {"AddNetworkGameObject", &Layer::AddNetworkGameObject},
    {"RemoveGameObject", &Layer::RemoveGameObject},
    {"AddCollisionData", &Layer::AddCollisionData},
    {"ReadInformation_StaticCollision", &Layer::ReadInformation_StaticCollision},
    {"SetCollisionProperties", &Layer::SetCollisionProperties},
    {"GetCollisionId", &Layer::GetCollisionId},
    {"GetGameObjects", &Layer::GetGameObjects},
    {"GetGameObjectsCount", &Layer::GetGameObjectsCount},
    {"SetVisibleCollisionData", &Layer::SetVisibleCollisionData},
    {"GetVisibleCollisionData", &Layer::GetVisibleCollisionData},
    {"SetCollisionDataColor", &Layer::SetCollisionDataColor},
    {"GetCollisionDataColor", &Layer::GetCollisionDataColor},
    // The partition rows show and colour the same static-shape display.
    {"SetVisibleLayerPartition", &Layer::SetVisibleCollisionData},
    {"GetVisibleLayerPartition", &Layer::GetVisibleCollisionData},
    {"SetLayerPartitionColor", &Layer::SetLayerPartitionColor},
    {"GetLayerPartitionColor", &Layer::GetCollisionDataColor},
    {nullptr, nullptr},
};
static_assert(std::size(s_methods) == 28, "the Layer table has 27 rows and its end");
// The table is registered under the same name that PushToLua passes to PushObject.
Script::ScriptTable<Layer> s_table("Layer", s_methods);

}  // namespace

int32_t Layer::PushToLua(lua_State* state) { return Script::PushObject<Layer>(state, this, "Layer"); }

// Only a string first argument renames the layer. Any other argument leaves the name as it is, and
// nothing is returned to the script.
int32_t Layer::SetName(lua_State* state) {
    Core::String name;
    if (ReadString(state, 1, name)) SetName(name);
    return 0;
}

int32_t Layer::GetName(lua_State* state) { return PushString(state, m_name); }

// This goes through the C++ setter rather than writing m_zOrder directly, so whatever that setter
// does to the layer's group happens here too.
int32_t Layer::SetZOrder(lua_State* state) {
    float z = 0.0f;
    if (ReadNumber(state, 1, z)) SetZOrder(z);
    return 0;
}

int32_t Layer::GetZOrder(lua_State* state) { return PushNumber(state, m_zOrder); }

int32_t Layer::SetScale(lua_State* state) {
    float x = 0.0f, y = 0.0f;
    // Both numbers must read before anything changes. If either argument is missing or not a
    // number, the scale stays whole, never half-set.
    if (ReadNumber(state, 1, x) && ReadNumber(state, 2, y)) SetScale(x, y);
    return 0;
}

int32_t Layer::GetScale(lua_State* state) {
    // This reserves four stack slots before PushVector and raises a Lua error if the stack cannot
    // grow. PushVector's result is ignored; the method always reports one value.
    luaL_checkstack(state, 4, "no room for a vector");
    PushVector(state, GetScale());
    return 1;
}

int32_t Layer::SetRotation(lua_State* state) {
    float degrees = 0.0f;
    if (ReadNumber(state, 1, degrees)) SetRotation(degrees);
    return 0;
}

int32_t Layer::GetRotation(lua_State* state) { return PushNumber(state, m_rotation); }

// This is the index Level::AddLayer gave the layer, which is its position in the level's layer
// list.
int32_t Layer::GetIndex(lua_State* state) { return PushNumber(state, m_index); }

// Each link in the chain may be missing: without a game, an engine or a collision layer of
// m_collisionId, nothing is pushed and the script sees no result.
int32_t Layer::GetLayerCollision(lua_State* state) {
    Game* game = Game::GetInstance();
    Collision2D::CollisionEngine* collision = game ? game->GetCollisionEngine() : nullptr;
    Collision2D::CollisionLayer* layer = collision ? collision->GetLayer(m_collisionId) : nullptr;
    return layer ? layer->PushToLua(state) : 0;
}

int32_t Layer::AddGameObject(lua_State* state) {
    GameObject* object = Script::ToObject<GameObject>(state, 1);
    if (!object) return 0;
    // The network flag is read only when a second argument exists. lua_toboolean makes nil and
    // false false, and every other value true, including 0.
    const bool network = lua_gettop(state) >= 2 && lua_toboolean(state, 2) != 0;
    KivPlayer* player = Script::ToObject<KivPlayer>(state, 3);
    AddGameObject(object, network, player);
    return 0;
}

int32_t Layer::AddNetworkGameObject(lua_State* state) {
    Core::String name;
    if (!ReadString(state, 1, name)) return 0;
    // When no object is made, nothing is pushed and the script gets no result. The header says
    // this happens off a network server.
    GameObject* object = AddNetworkGameObject(name, Script::ToObject<KivPlayer>(state, 2));
    return object ? object->PushToLua(state) : 0;
}

int32_t Layer::RemoveGameObject(lua_State* state) {
    if (GameObject* object = Script::ToObject<GameObject>(state, 1)) RemoveGameObject(object);
    return 0;
}

int32_t Layer::AddCollisionData(lua_State* state) {
    // Argument 1 must be a point table. The type of argument 2 picks the shape: a number is a
    // circle radius, a table is the far end of a segment, and anything else adds nothing.
    if (!HasArguments(state, 3) || !lua_istable(state, 1)) return 0;
    const Math::Vector2D first = LuaToPoint(state, 1);
    // Z: truncated to an integer, then its low byte.
    int32_t z = 0;
    Script::ReadInt32Argument(state, 3, z);
    int32_t userId = 0;
    Script::ReadInt32Argument(state, 4, userId);
    // The int is kept to its low byte, so a z of 257 gives 1 and a z of -1 gives 255.
    const uint8_t zByte = static_cast<uint8_t>(static_cast<uint32_t>(z) & 0xFFu);
    if (lua_type(state, 2) == LUA_TNUMBER) {
        AddStaticCircle(first, static_cast<float>(lua_tonumber(state, 2)), zByte, static_cast<uint32_t>(userId));
    } else if (lua_istable(state, 2)) {
        AddStaticLineSegment(first, LuaToPoint(state, 2), zByte, static_cast<uint32_t>(userId));
    }
    return 0;
}

int32_t Layer::ReadInformation_StaticCollision(lua_State* state) {
    Core::String path;
    // The file reader's result is dropped, so a script cannot tell a failed read. Shapes read
    // before the failure stay in the collision layer.
    if (ReadString(state, 1, path)) ReadStaticCollisionFile(path);
    return 0;
}

int32_t Layer::SetCollisionProperties(lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    int32_t width = 0, height = 0;
    if (!Script::ReadInt32Argument(state, 2, width) || !Script::ReadInt32Argument(state, 3, height)) return 0;
    // Only origin, width and height come from the script. The cell size is always
    // SCRIPT_PARTITION_CELL_SIZE, 100.
    SetCollisionPartition(LuaToPoint(state, 1), width, height, SCRIPT_PARTITION_CELL_SIZE);
    return 0;
}

int32_t Layer::GetCollisionId(lua_State* state) { return PushNumber(state, m_collisionId); }

int32_t Layer::GetGameObjects(lua_State* state) {
    std::vector<GameObject*> objects;
    // Only live objects are listed, in ascending id. An object queued with AddGameObject this
    // frame shows up only after the layer's next Update.
    GetGameObjects(objects);
    return PushObjectList(state, objects);
}

// The id map holds live objects and objects waiting to leave, so the count includes leaving
// objects but not ones waiting to join.
int32_t Layer::GetGameObjectsCount(lua_State* state) { return PushNumber(state, GetGameObjectsCount()); }

int32_t Layer::SetVisibleCollisionData(lua_State* state) {
    // One argument is required. Nil or false hides the display, and any other value shows it.
    if (HasArguments(state, 1)) SetVisibleCollisionData(lua_toboolean(state, 1) != 0);
    return 0;
}

// The GetVisibleLayerPartition row is bound here too, so it answers with this same flag.
int32_t Layer::GetVisibleCollisionData(lua_State* state) { return PushBoolean(state, m_collisionDataVisible); }

int32_t Layer::SetCollisionDataColor(lua_State* state) {
    Math::Color color;
    if (ReadColorArgument(state, color)) SetCollisionDataColor(color);
    return 0;
}

// The GetLayerPartitionColor row is bound here too, so that script call reads this colour.
int32_t Layer::GetCollisionDataColor(lua_State* state) { return PushColorResult(state, m_collisionDataColor); }

int32_t Layer::SetLayerPartitionColor(lua_State* state) {
    Math::Color color;
    // This stores the colour into m_partitionColor through the C++ setter.
    if (ReadColorArgument(state, color)) SetLayerPartitionColor(color);
    return 0;
}

}  // namespace Brimwork
