// Script glue of the dynamic object: the 25 rows of "DynamicObject". Object
// arguments are accepted only as engine objects of the expected class, and
// animation and frame numbers only when the actor has them.

#include <lua.hpp>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_ScriptSupport.h"

namespace Collision2D {

using namespace ScriptSupport;

// Registers the object under the same class name as the method table below, so scripts reach these
// rows.
int32_t DynamicObject::PushToLua(lua_State* state) { return Script::PushObject(state, this, "DynamicObject"); }

// The Lua integer is read as int32 and reinterpreted as unsigned before SetZCollision stores it.
int DynamicObject::LuaSetZCollision(lua_State* state) {
    if (HasArguments(state, 1)) SetZCollision(static_cast<uint32_t>(CheckInt32(state, 1)));
    return 0;
}

// The point is the last argument.
int DynamicObject::SetPosition(lua_State* state) {
    if (HasArguments(state, 1)) SetPosition(ToPoint(state, lua_gettop(state)));
    return 0;
}

// Like SetPosition, reads the point from the last argument rather than from argument 1.
int DynamicObject::SetOldPosition(lua_State* state) {
    if (HasArguments(state, 1)) SetOldPosition(ToPoint(state, lua_gettop(state)));
    return 0;
}

int DynamicObject::SetOrientation(lua_State* state) {
    // Argument 1 is taken as degrees, stored without wrapping.
    if (HasArguments(state, 1)) SetOrientation(CheckFloat(state, 1));
    return 0;
}

int DynamicObject::SetOldOrientation(lua_State* state) {
    if (HasArguments(state, 1)) SetOldOrientation(CheckFloat(state, 1));
    return 0;
}

int DynamicObject::SetUpdateOnIdle(lua_State* state) {
    if (HasArguments(state, 1)) SetUpdateOnIdle(ToFlag(state, 1));
    return 0;
}

// (actor [, animation [, frame]]): attaches the actor at that frame when the
// actor has it.
int DynamicObject::AddCollisionData(lua_State* state) {
    // The frame is looked up before attaching, so bad numbers leave the object as it was instead
    // of clearing its current frame. Unlike SetCollisionActor, the world lists are not emptied
    // first, so the attach appends to them. Missing numbers default to 0.
    CollisionActor* actor = Script::ToObject<CollisionActor>(state, 1);
    if (!actor) return 0;
    const int32_t animation = HasArguments(state, 2) ? CheckInt32(state, 2) : 0;
    const int32_t frame = HasArguments(state, 3) ? CheckInt32(state, 3) : 0;
    if (actor->GetFrame(animation, frame)) AttachCollisionActor(actor, animation, frame);
    return 0;
}

int DynamicObject::SetBoundingRectangle(lua_State* state) {
    const KivRect* rectangle = Script::ToObject<KivRect>(state, 1);
    // The second argument, when absent, counts as true, so flips are computed by default.
    if (rectangle) SetBoundingRectangle(*rectangle, !HasArguments(state, 2) || ToFlag(state, 2));
    return 0;
}

int DynamicObject::LuaSetCollisionType(lua_State* state) {
    // Argument 1 is a flag: any truthy value selects geometry tests, anything else rectangle
    // tests.
    if (HasArguments(state, 1)) SetCollisionType(ToFlag(state, 1) ? COLLISION_TYPE_GEOMETRY : COLLISION_TYPE_RECTANGLE);
    return 0;
}

int DynamicObject::SetCanCollid(lua_State* state) {
    // Both the layer number and the flag are required; with fewer arguments nothing changes.
    if (HasArguments(state, 2)) SetCanCollid(static_cast<uint32_t>(CheckInt32(state, 1)), ToFlag(state, 2));
    return 0;
}

int DynamicObject::SetCollisionActor(lua_State* state) {
    CollisionActor* actor = Script::ToObject<CollisionActor>(state, 1);
    // All three arguments are required here, unlike AddCollisionData, and the frame is checked
    // before the old world lists are emptied and rebuilt.
    if (!actor || !HasArguments(state, 3)) return 0;
    const int32_t animation = CheckInt32(state, 2), frame = CheckInt32(state, 3);
    if (actor->GetFrame(animation, frame)) SetCollisionActor(actor, animation, frame);
    return 0;
}

int DynamicObject::SetCurrentCollisionFrame(lua_State* state) {
    // The indices are stored unchecked; the next UpdateGeometry resolves them, and a frame the
    // actor lacks leaves the object with no current frame for that pass.
    if (!HasArguments(state, 4)) return 0;
    SetCurrentCollisionFrame(CheckInt32(state, 1), CheckInt32(state, 2), ToFlag(state, 3), ToFlag(state, 4));
    return 0;
}

int DynamicObject::SetCollisionThickness(lua_State* state) {
    if (HasArguments(state, 1)) SetCollisionThickness(CheckFloat(state, 1));
    return 0;
}

int DynamicObject::SetBoundingRectangleCheckingTileMap(lua_State* state) {
    if (HasArguments(state, 1)) SetBoundingRectangleCheckingTileMap(ToFlag(state, 1));
    return 0;
}

int DynamicObject::LuaGetCurrentHotSpot(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The index is masked to 0-255 before the lookup; an index past the hot spots yields (0, 0).
    return PushPointResult(state, GetCurrentHotSpot(static_cast<uint8_t>(CheckInt32(state, 1) & 0xFF)));
}

int DynamicObject::GetBoundingRectangle(lua_State* state) {
    // Returns a copy, so a script editing it does not change the object's rectangle.
    return KivRect::PushCopyToLua(state, boundingRectangle);
}

int DynamicObject::GetBoundingRectangleCheckingTileMap(lua_State* state) {
    return PushBoolean(state, boundingRectangleCheckingTileMap);
}

int DynamicObject::LuaGetCanCollid(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, GetCanCollid(static_cast<uint32_t>(CheckInt32(state, 1))));
}

namespace {

// A frame shape pushed as the engine's object.
template <class Shape>
bool PushShape(lua_State* state, Shape* shape) {
    // A null shape, or a push that does not leave exactly one value, counts as a failed push.
    return shape && shape->PushToLua(state) == 1;
}

// World shapes change every pass: the script gets its own copies.
bool PushSegmentCopy(lua_State* state, const Math::LineSegment2D& segment) {
    return Math::LineSegment2D::PushCopyToLua(state, segment) == 1;
}
bool PushCircleCopy(lua_State* state, const Math::Circle2D& circle) {
    return Math::Circle2D::PushCopyToLua(state, circle) == 1;
}
bool PushPointTable(lua_State* state, const Math::Vector2D& point) { return PushPointResult(state, point) == 1; }

}  // namespace

// With no current frame nothing is pushed and zero results return. Pushes the frame's shape
// objects themselves, not the flip-selected object-space pieces.
int DynamicObject::GetCircles(lua_State* state) {
    if (!currentFrame) return 0;
    return PushList(state, currentFrame->circleList, &PushShape<DynamicCollisionCircle>);
}

int DynamicObject::GetCurrentBoundingRectangle(lua_State* state) {
    return KivRect::PushCopyToLua(state, currentBoundingRectangle);
}

// Pushes every entry of the list, which is sized to the actor's largest frame, so entries past the
// current frame's count hold values from earlier placements or from the seeding.
int DynamicObject::GetCurrentCircles(lua_State* state) { return PushList(state, currentWorldCircles, &PushCircleCopy); }

int DynamicObject::GetCurrentHotSpots(lua_State* state) {
    return PushList(state, currentWorldHotSpots, &PushPointTable);
}

int DynamicObject::GetCurrentLineSegments(lua_State* state) {
    return PushList(state, currentWorldLineSegments, &PushSegmentCopy);
}

int DynamicObject::GetHotSpots(lua_State* state) {
    if (!currentFrame) return 0;
    return PushList(state, currentFrame->hotSpotList, &PushShape<DynamicCollisionHotSpot>);
}

int DynamicObject::GetLineSegments(lua_State* state) {
    if (!currentFrame) return 0;
    return PushList(state, currentFrame->segmentList, &PushShape<DynamicCollisionLineSegment>);
}

namespace {

using D = DynamicObject;
// The null row ends the table; each binding name is the string scripts call, which for the
// Lua-prefixed methods differs from the C++ name.
const Script::MethodRow<D> kMethods[] = {
    {"SetZCollision", &D::LuaSetZCollision},
    {"SetPosition", &D::SetPosition},
    {"SetOldPosition", &D::SetOldPosition},
    {"SetOrientation", &D::SetOrientation},
    {"SetOldOrientation", &D::SetOldOrientation},
    {"SetUpdateOnIdle", &D::SetUpdateOnIdle},
    {"AddCollisionData", &D::AddCollisionData},
    {"SetBoundingRectangle", &D::SetBoundingRectangle},
    {"SetCollisionType", &D::LuaSetCollisionType},
    {"SetCanCollid", &D::SetCanCollid},
    {"SetCollisionActor", &D::SetCollisionActor},
    {"SetCurrentCollisionFrame", &D::SetCurrentCollisionFrame},
    {"SetCollisionThickness", &D::SetCollisionThickness},
    {"SetBoundingRectangleCheckingTileMap", &D::SetBoundingRectangleCheckingTileMap},
    {"GetCurrentHotSpot", &D::LuaGetCurrentHotSpot},
    {"GetBoundingRectangle", &D::GetBoundingRectangle},
    {"GetBoundingRectangleCheckingTileMap", &D::GetBoundingRectangleCheckingTileMap},
    {"GetCanCollid", &D::LuaGetCanCollid},
    {"GetCircles", &D::GetCircles},
    {"GetCurrentBoundingRectangle", &D::GetCurrentBoundingRectangle},
    {"GetCurrentCircles", &D::GetCurrentCircles},
    {"GetCurrentHotSpots", &D::GetCurrentHotSpots},
    {"GetCurrentLineSegments", &D::GetCurrentLineSegments},
    {"GetHotSpots", &D::GetHotSpots},
    {"GetLineSegments", &D::GetLineSegments},
    {nullptr, nullptr},
};
// Keeps the row count fixed at 25 plus the terminator, so adding or removing a binding needs this
// number changed too.
static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == 25 + 1, "the DynamicObject table has 25 rows");
// Binds the table to the same "DynamicObject" name that PushToLua gives the objects it pushes.
Script::ScriptTable<D> s_table("DynamicObject", kMethods);

}  // namespace

}  // namespace Collision2D
