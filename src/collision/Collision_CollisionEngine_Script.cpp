// Script glue of the collision engine: the 28 rows of "CollisionEngine".
// Ids are numbers; a row given fewer arguments than it needs does nothing.

#include <lua.hpp>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_Counters.h"
#include "collision/Collision_ScriptSupport.h"

namespace Collision2D {

using namespace ScriptSupport;

int32_t CollisionEngine::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionEngine"); }

CollisionLayer* CollisionEngine::LayerArgument(lua_State* state, int index) const {
    if (!HasArguments(state, index)) return nullptr;
    return GetLayer(CheckInt32(state, index) & 0xFF);
}

namespace {

// The dynamic object of the id argument at index 1, or null.
DynamicObject* DynamicArgument(const CollisionEngine& engine, lua_State* state) {
    return HasArguments(state, 1) ? engine.GetDynamicObject(CheckCollisionId(state, 1)) : nullptr;
}

// Runs a setter on the dynamic object of argument 1 when `needed` arguments
// are there.
template <class Set>
int SetOnDynamic(const CollisionEngine& engine, lua_State* state, int needed, Set set) {
    if (!HasArguments(state, needed)) return 0;
    if (DynamicObject* object = DynamicArgument(engine, state)) set(*object);
    return 0;
}

// A dynamic object's yes-or-no setting; false for other ids.
template <class Get>
int GetDynamicFlag(const CollisionEngine& engine, lua_State* state, Get get) {
    if (!HasArguments(state, 1)) return 0;
    DynamicObject* object = DynamicArgument(engine, state);
    return PushBoolean(state, object && get(*object));
}

}  // namespace

int CollisionEngine::SetMaximumInterpolationValue(lua_State* state) {
    if (HasArguments(state, 1)) Collision2D::SetMaximumInterpolationValue(CheckInt32(state, 1));
    return 0;
}

int CollisionEngine::GetMaximumInterpolationValue(lua_State* state) {
    return PushNumber(state, Collision2D::GetMaximumInterpolationValue());
}

int CollisionEngine::LuaObjectInCollision(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, ObjectInCollision(CheckCollisionId(state, 1)));
}

int CollisionEngine::SetObjectZCollision(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckCollisionId(state, 1);
    return PushNumber(state, SetObjectZCollision(id, static_cast<uint32_t>(CheckInt32(state, 2))));
}

int CollisionEngine::GetObjectZCollision(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushNumber(state, (CheckCollisionId(state, 1) >> 16) & 0xFFu);
}

int CollisionEngine::SetDynamicObjectCanCollid(lua_State* state) {
    return SetOnDynamic(*this, state, 3, [state](DynamicObject& object) {
        object.SetCanCollid(static_cast<uint32_t>(CheckInt32(state, 2)), ToFlag(state, 3));
    });
}

int CollisionEngine::GetDynamicObjectCanCollid(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    DynamicObject* object = DynamicArgument(*this, state);
    return PushBoolean(state, object && object->GetCanCollid(static_cast<uint32_t>(CheckInt32(state, 2))));
}

int CollisionEngine::SetDynamicObjectCollisionType(lua_State* state) {
    return SetOnDynamic(*this, state, 2, [state](DynamicObject& object) {
        object.SetCollisionType(ToFlag(state, 2) ? COLLISION_TYPE_GEOMETRY : COLLISION_TYPE_RECTANGLE);
    });
}

int CollisionEngine::GetDynamicObjectCollisionType(lua_State* state) {
    return GetDynamicFlag(*this, state, [](const DynamicObject& object) { return object.collisionType != 0; });
}

int CollisionEngine::SetDynamicObjectUpdateOnIdle(lua_State* state) {
    return SetOnDynamic(*this, state, 1, [state](DynamicObject& object) { object.SetUpdateOnIdle(ToFlag(state, 2)); });
}

int CollisionEngine::GetDynamicObjectUpdateOnIdle(lua_State* state) {
    return GetDynamicFlag(*this, state, [](const DynamicObject& object) { return object.updateOnIdle; });
}

int CollisionEngine::SetDynamicObjectCollisionThickness(lua_State* state) {
    return SetOnDynamic(*this, state, 2,
                        [state](DynamicObject& object) { object.SetCollisionThickness(CheckFloat(state, 2)); });
}

int CollisionEngine::GetDynamicObjectCollisionThickness(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    DynamicObject* object = DynamicArgument(*this, state);
    return PushNumber(state, object ? object->collisionThickness : 0.0f);
}

int CollisionEngine::SetDynamicObjectBoundingRectangleCheckingTileMap(lua_State* state) {
    return SetOnDynamic(*this, state, 2, [state](DynamicObject& object) {
        object.SetBoundingRectangleCheckingTileMap(ToFlag(state, 2));
    });
}

int CollisionEngine::GetDynamicObjectBoundingRectangleCheckingTileMap(lua_State* state) {
    return GetDynamicFlag(*this, state,
                          [](const DynamicObject& object) { return object.boundingRectangleCheckingTileMap; });
}

int CollisionEngine::GetStaticLineSegments(lua_State* state) {
    const CollisionLayer* layer = LayerArgument(state, 1);
    return layer ? layer->PushStaticLineSegments(state) : 0;
}

int CollisionEngine::GetStaticCircles(lua_State* state) {
    const CollisionLayer* layer = LayerArgument(state, 1);
    return layer ? layer->PushStaticCircles(state) : 0;
}

int CollisionEngine::GetStaticLineSegmentsNumber(lua_State* state) {
    const CollisionLayer* layer = LayerArgument(state, 1);
    return layer ? PushNumber(state, layer->staticLineSegments.count) : 0;
}

int CollisionEngine::GetStaticCirclesNumber(lua_State* state) {
    const CollisionLayer* layer = LayerArgument(state, 1);
    return layer ? PushNumber(state, layer->staticCircles.count) : 0;
}

// The frame rows answer as the object's own "Get…" methods do.
int CollisionEngine::GetDynamicObjectLineSegments(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetLineSegments(state) : 0;
}

int CollisionEngine::GetDynamicObjectCircles(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetCircles(state) : 0;
}

int CollisionEngine::GetDynamicObjectHotSpots(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetHotSpots(state) : 0;
}

int CollisionEngine::GetCurrentDynamicObjectLineSegments(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetCurrentLineSegments(state) : 0;
}

int CollisionEngine::GetCurrentDynamicObjectCircles(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetCurrentCircles(state) : 0;
}

int CollisionEngine::GetCurrentDynamicObjectHotSpots(lua_State* state) {
    DynamicObject* object = DynamicArgument(*this, state);
    return object ? object->GetCurrentHotSpots(state) : 0;
}

int CollisionEngine::SetObjectBoundingRectangle(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckCollisionId(state, 1);
    if (const KivRect* rectangle = Script::ToObject<KivRect>(state, 2)) SetObjectBoundingRectangle(id, *rectangle);
    return 0;
}

int CollisionEngine::LuaGetObjectBoundingRectangle(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return KivRect::PushCopyToLua(state, GetObjectBoundingRectangle(CheckCollisionId(state, 1)));
}

int CollisionEngine::LuaGetCurrentObjectBoundingRectangle(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return KivRect::PushCopyToLua(state, GetCurrentObjectBoundingRectangle(CheckCollisionId(state, 1)));
}

namespace {

using E = CollisionEngine;
const Script::MethodRow<E> kMethods[] = {
    {"SetMaximumInterpolationValue", &E::SetMaximumInterpolationValue},
    {"GetMaximumInterpolationValue", &E::GetMaximumInterpolationValue},
    {"ObjectInCollision", &E::LuaObjectInCollision},
    {"SetObjectZCollision", &E::SetObjectZCollision},
    {"GetObjectZCollision", &E::GetObjectZCollision},
    {"SetDynamicObjectCanCollid", &E::SetDynamicObjectCanCollid},
    {"GetDynamicObjectCanCollid", &E::GetDynamicObjectCanCollid},
    {"SetDynamicObjectCollisionType", &E::SetDynamicObjectCollisionType},
    {"GetDynamicObjectCollisionType", &E::GetDynamicObjectCollisionType},
    {"SetDynamicObjectUpdateOnIdle", &E::SetDynamicObjectUpdateOnIdle},
    {"GetDynamicObjectUpdateOnIdle", &E::GetDynamicObjectUpdateOnIdle},
    {"SetDynamicObjectCollisionThickness", &E::SetDynamicObjectCollisionThickness},
    {"GetDynamicObjectCollisionThickness", &E::GetDynamicObjectCollisionThickness},
    {"SetDynamicObjectBoundingRectangleCheckingTileMap", &E::SetDynamicObjectBoundingRectangleCheckingTileMap},
    {"GetDynamicObjectBoundingRectangleCheckingTileMap", &E::GetDynamicObjectBoundingRectangleCheckingTileMap},
    {"GetStaticLineSegments", &E::GetStaticLineSegments},
    {"GetStaticCircles", &E::GetStaticCircles},
    {"GetStaticLineSegmentsNumber", &E::GetStaticLineSegmentsNumber},
    {"GetStaticCirclesNumber", &E::GetStaticCirclesNumber},
    {"GetDynamicObjectLineSegments", &E::GetDynamicObjectLineSegments},
    {"GetDynamicObjectCircles", &E::GetDynamicObjectCircles},
    {"GetDynamicObjectHotSpots", &E::GetDynamicObjectHotSpots},
    {"GetCurrentDynamicObjectLineSegments", &E::GetCurrentDynamicObjectLineSegments},
    {"GetCurrentDynamicObjectCircles", &E::GetCurrentDynamicObjectCircles},
    {"GetCurrentDynamicObjectHotSpots", &E::GetCurrentDynamicObjectHotSpots},
    {"SetObjectBoundingRectangle", &E::SetObjectBoundingRectangle},
    {"GetObjectBoundingRectangle", &E::LuaGetObjectBoundingRectangle},
    {"GetCurrentObjectBoundingRectangle", &E::LuaGetCurrentObjectBoundingRectangle},
    {nullptr, nullptr},
};
static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == 28 + 1, "the CollisionEngine table has 28 rows");
Script::ScriptTable<E> s_table("CollisionEngine", kMethods);

}  // namespace

}  // namespace Collision2D
