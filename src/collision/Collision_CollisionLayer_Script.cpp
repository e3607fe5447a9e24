// Script glue of the collision layer: its static shapes and their counts.

#include <lua.hpp>

#include "collision/Collision_CollisionLayer.h"
#include "collision/Collision_ScriptSupport.h"

namespace Collision2D {

using namespace ScriptSupport;

// Pushes this layer under the name "CollisionLayer", the same name s_table registers its method
// rows under.
int32_t CollisionLayer::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionLayer"); }

namespace {

template <class T>
int PushTable(lua_State* state, const SlotTable<T>& table) {
    // Slots 1 to count - 1, empty ones skipped.
    std::vector<T*> objects;
    // Collects the non-null objects first so the list holds only live shapes, in slot order.
    for (int32_t slot = 1; slot < table.count; ++slot)
        if (T* object = table.Get(slot)) objects.push_back(object);
    // The callback counts an object as pushed when its own PushToLua reports exactly one value.
    return PushList(state, objects, [](lua_State* s, T* object) { return object->PushToLua(s) == 1; });
}

}  // namespace

int32_t CollisionLayer::PushStaticLineSegments(lua_State* state) const { return PushTable(state, staticLineSegments); }
int32_t CollisionLayer::PushStaticCircles(lua_State* state) const { return PushTable(state, staticCircles); }

int CollisionLayer::GetLineSegments(lua_State* state) { return PushStaticLineSegments(state); }
int CollisionLayer::GetCircles(lua_State* state) { return PushStaticCircles(state); }
// Pushes the table's count, the next slot to append, not the number of live shapes: slot 0 and
// emptied slots are included, so a table that never held a shape gives 1.
int CollisionLayer::GetLineSegmentsNumber(lua_State* state) { return PushNumber(state, staticLineSegments.count); }
int CollisionLayer::GetCirclesNumber(lua_State* state) { return PushNumber(state, staticCircles.count); }

namespace {

// The closing null row marks the end of the rows.
const Script::MethodRow<CollisionLayer> kMethods[] = {
    {"GetLineSegments", &CollisionLayer::GetLineSegments},
    {"GetCircles", &CollisionLayer::GetCircles},
    {"GetLineSegmentsNumber", &CollisionLayer::GetLineSegmentsNumber},
    {"GetCirclesNumber", &CollisionLayer::GetCirclesNumber},
    {nullptr, nullptr},
};
// Registers the rows during static initialisation, before any script can call them.
Script::ScriptTable<CollisionLayer> s_table("CollisionLayer", kMethods);

}  // namespace

}  // namespace Collision2D
