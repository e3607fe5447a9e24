// Script glue of the collision shapes: per-flip forms as properties of the
// frame shapes, and the methods of the static shapes.

#include <lua.hpp>

#include "collision/Collision_ScriptSupport.h"
#include "collision/Collision_Shapes.h"

namespace Collision2D {

using namespace ScriptSupport;

// Each class pushes itself under the same string that names its ScriptTable at the end of this
// file; keep the two equal when renaming, so the pushed object reaches the rows registered there.
int32_t DynamicCollisionLineSegment::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "DynamicCollisionLineSegment");
}
int32_t DynamicCollisionCircle::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "DynamicCollisionCircle");
}
int32_t DynamicCollisionHotSpot::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "DynamicCollisionHotSpot");
}
int32_t StaticCollisionCircle::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "StaticCollisionCircle");
}
int32_t StaticCollisionLineSegment::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "StaticCollisionLineSegment");
}

namespace {

// A shape held by a unique_ptr member: reading pushes the shape itself (nil
// while there is none); writing copies a shape object of the same class in.
template <class Shape>
int32_t GetShapeMember(lua_State* state, void* member) {
    // The member pointer comes from FormOf or Script::MemberOf in the property rows below, and is
    // cast back to std::unique_ptr<Shape>; this only holds while each row pairs these accessors
    // with a member of exactly that type. An empty member yields one nil result, otherwise the
    // result count of the shape's own PushToLua.
    Shape* shape = static_cast<std::unique_ptr<Shape>*>(member)->get();
    if (!shape) {
        lua_pushnil(state);
        return 1;
    }
    return shape->PushToLua(state);
}

template <class Shape>
int32_t SetShapeMember(lua_State* state, void* member) {
    // The assigned value is read from stack index 3; a missing value or one that is not a Shape
    // object leaves the member unchanged.
    const Shape* given = Script::ToObject<Shape>(state, 3);
    if (!given) return 0;
    auto& shape = *static_cast<std::unique_ptr<Shape>*>(member);
    // An existing shape is assigned in place, so a pointer earlier returned by GetForm, GetCircle
    // or GetLineSegment still refers to it; only an empty member gets a newly allocated copy.
    if (shape)
        *shape = *given;
    else
        shape = std::make_unique<Shape>(*given);
    return 0;
}

// Form is fixed at compile time, so each property row gets its own instantiation for one flip
// index. The address of the unique_ptr itself is returned, not the shape, so SetShapeMember can
// create a form that does not exist yet.
template <class Owner, int Form>
void* FormOf(Owner* owner) {
    return &owner->forms[Form];
}

// Shared by the dynamic and static shapes. Without an argument the id stays as it was; a negative
// script number is cast to uint32_t, so -1 is stored as 4294967295.
int32_t SetUserIdOf(lua_State* state, uint32_t& userId) {
    if (HasArguments(state, 1)) userId = static_cast<uint32_t>(CheckInt32(state, 1));
    return 0;
}

}  // namespace

int DynamicCollisionLineSegment::SetUserId(lua_State* state) { return SetUserIdOf(state, userId); }
int DynamicCollisionLineSegment::GetUserId(lua_State* state) { return PushNumber(state, userId); }
int DynamicCollisionCircle::SetUserId(lua_State* state) { return SetUserIdOf(state, userId); }
int DynamicCollisionCircle::GetUserId(lua_State* state) { return PushNumber(state, userId); }

namespace {

// A missing form pushes a default-constructed Vector2D rather than nil, so a script cannot tell an
// unset form from that point.
int PushForm(lua_State* state, const std::unique_ptr<Math::Vector2D>& form) {
    return PushPointResult(state, form ? *form : Math::Vector2D());
}

// A non-table argument is ignored. Unlike SetShapeMember, the form is replaced by a new object, so
// a pointer taken earlier from GetForm no longer refers to the stored form.
int SetForm(lua_State* state, std::unique_ptr<Math::Vector2D>& form) {
    if (!lua_istable(state, 1)) return 0;
    form = std::make_unique<Math::Vector2D>(ToPoint(state, 1));
    return 0;
}

}  // namespace

// Each binding reaches exactly one FlipForm slot. Setting one form leaves the other three as they
// were; no mirrored forms are recomputed here.
int DynamicCollisionHotSpot::GetHotSpotNoFlip(lua_State* state) { return PushForm(state, forms[FLIP_NONE]); }
int DynamicCollisionHotSpot::GetHotSpotHVFlip(lua_State* state) { return PushForm(state, forms[FLIP_HV]); }
int DynamicCollisionHotSpot::GetHotSpotHFlip(lua_State* state) { return PushForm(state, forms[FLIP_H]); }
int DynamicCollisionHotSpot::GetHotSpotVFlip(lua_State* state) { return PushForm(state, forms[FLIP_V]); }
int DynamicCollisionHotSpot::SetHotSpotNoFlip(lua_State* state) { return SetForm(state, forms[FLIP_NONE]); }
int DynamicCollisionHotSpot::SetHotSpotHVFlip(lua_State* state) { return SetForm(state, forms[FLIP_HV]); }
int DynamicCollisionHotSpot::SetHotSpotHFlip(lua_State* state) { return SetForm(state, forms[FLIP_H]); }
int DynamicCollisionHotSpot::SetHotSpotVFlip(lua_State* state) { return SetForm(state, forms[FLIP_V]); }

// ---------------------------------------------------------------- static shapes

namespace {

// Goes through SetZCollision, so a script's 255 is stored as 254 like any engine value. Without an
// argument Z is unchanged.
template <class Static>
int SetStaticZ(Static& shape, lua_State* state) {
    if (HasArguments(state, 1)) shape.SetZCollision(static_cast<uint32_t>(CheckInt32(state, 1)));
    return 0;
}

// The new shape is a copy of the script's: the script keeps its own object.
template <class Shape>
int SetStaticShape(std::unique_ptr<Shape>& shape, lua_State* state) {
    // A missing or non-matching argument changes nothing. Otherwise the member gets a new object
    // even when one exists, unlike the "circle" and "lineSegment" properties, which assign in
    // place.
    if (const Shape* given = Script::ToObject<Shape>(state, 1)) shape = std::make_unique<Shape>(*given);
    return 0;
}

template <class Shape>
int PushStaticShape(const std::unique_ptr<Shape>& shape, lua_State* state) {
    // Without a shape, nothing is pushed (zero results), whereas reading the matching property
    // pushes nil.
    return shape ? shape->PushToLua(state) : 0;
}

}  // namespace

int StaticCollisionCircle::LuaSetZCollision(lua_State* state) { return SetStaticZ(*this, state); }
int StaticCollisionCircle::SetCircle(lua_State* state) { return SetStaticShape(circle, state); }
int StaticCollisionCircle::GetCircle(lua_State* state) { return PushStaticShape(circle, state); }
// GetId reports serialId, the number taken from the process-wide counter, not the script-settable
// userId.
int StaticCollisionCircle::GetId(lua_State* state) { return PushNumber(state, serialId); }
int StaticCollisionCircle::LuaSetUserId(lua_State* state) { return SetUserIdOf(state, userId); }
int StaticCollisionCircle::GetUserId(lua_State* state) { return PushNumber(state, userId); }
int StaticCollisionCircle::GetZ_Collision(lua_State* state) { return PushNumber(state, zCollision); }

int StaticCollisionLineSegment::LuaSetZCollision(lua_State* state) { return SetStaticZ(*this, state); }
int StaticCollisionLineSegment::SetLineSegment(lua_State* state) { return SetStaticShape(lineSegment, state); }
int StaticCollisionLineSegment::GetLineSegment(lua_State* state) { return PushStaticShape(lineSegment, state); }
int StaticCollisionLineSegment::GetId(lua_State* state) { return PushNumber(state, serialId); }
int StaticCollisionLineSegment::LuaSetUserId(lua_State* state) { return SetUserIdOf(state, userId); }
int StaticCollisionLineSegment::GetUserId(lua_State* state) { return PushNumber(state, userId); }
int StaticCollisionLineSegment::GetZ_Collision(lua_State* state) { return PushNumber(state, zCollision); }

// ---------------------------------------------------------------- tables

namespace {

using Segment = DynamicCollisionLineSegment;
using Circle = DynamicCollisionCircle;
using HotSpot = DynamicCollisionHotSpot;
using StaticCircle = StaticCollisionCircle;
using StaticSegment = StaticCollisionLineSegment;

// One getter and one setter per shape type, shared by the rows of the dynamic forms and of the
// static shapes.
constexpr auto kGetSegment = &GetShapeMember<Math::LineSegment2D>;
constexpr auto kSetSegment = &SetShapeMember<Math::LineSegment2D>;
constexpr auto kGetCircle = &GetShapeMember<Math::Circle2D>;
constexpr auto kSetCircle = &SetShapeMember<Math::Circle2D>;

// Each row gives the script name, setter, getter and the locator of the unique_ptr they act on;
// the all-null row ends the table.
const Script::PropertyRow<Segment> kSegmentProperties[] = {
    {"lineSegmentNoFlip", kSetSegment, kGetSegment, &FormOf<Segment, FLIP_NONE>},
    {"lineSegmentHVFlip", kSetSegment, kGetSegment, &FormOf<Segment, FLIP_HV>},
    {"lineSegmentHFlip", kSetSegment, kGetSegment, &FormOf<Segment, FLIP_H>},
    {"lineSegmentVFlip", kSetSegment, kGetSegment, &FormOf<Segment, FLIP_V>},
    {nullptr, nullptr, nullptr, nullptr},
};
const Script::MethodRow<Segment> kSegmentMethods[] = {
    {"SetUserId", &Segment::SetUserId}, {"GetUserId", &Segment::GetUserId}, {nullptr, nullptr}};
// Registered under the name DynamicCollisionLineSegment::PushToLua uses; the dynamic circle below
// follows the same pattern.
Script::ScriptTable<Segment> s_segmentTable("DynamicCollisionLineSegment", kSegmentMethods, kSegmentProperties);

const Script::PropertyRow<Circle> kCircleProperties[] = {
    {"circleNoFlip", kSetCircle, kGetCircle, &FormOf<Circle, FLIP_NONE>},
    {"circleHVFlip", kSetCircle, kGetCircle, &FormOf<Circle, FLIP_HV>},
    {"circleHFlip", kSetCircle, kGetCircle, &FormOf<Circle, FLIP_H>},
    {"circleVFlip", kSetCircle, kGetCircle, &FormOf<Circle, FLIP_V>},
    {nullptr, nullptr, nullptr, nullptr},
};
const Script::MethodRow<Circle> kCircleMethods[] = {
    {"SetUserId", &Circle::SetUserId}, {"GetUserId", &Circle::GetUserId}, {nullptr, nullptr}};
Script::ScriptTable<Circle> s_circleTable("DynamicCollisionCircle", kCircleMethods, kCircleProperties);

const Script::MethodRow<HotSpot> kHotSpotMethods[] = {
    {"GetHotSpotNoFlip", &HotSpot::GetHotSpotNoFlip}, {"GetHotSpotHVFlip", &HotSpot::GetHotSpotHVFlip},
    {"GetHotSpotHFlip", &HotSpot::GetHotSpotHFlip},   {"GetHotSpotVFlip", &HotSpot::GetHotSpotVFlip},
    {"SetHotSpotNoFlip", &HotSpot::SetHotSpotNoFlip}, {"SetHotSpotHVFlip", &HotSpot::SetHotSpotHVFlip},
    {"SetHotSpotHFlip", &HotSpot::SetHotSpotHFlip},   {"SetHotSpotVFlip", &HotSpot::SetHotSpotVFlip},
    {nullptr, nullptr},
};
// No property rows: hot-spot forms are plain points, reachable only through these eight methods as
// point tables.
Script::ScriptTable<HotSpot> s_hotSpotTable("DynamicCollisionHotSpot", kHotSpotMethods);

// The property reaches the same circle member that SetCircle and GetCircle use.
const Script::PropertyRow<StaticCircle> kStaticCircleProperties[] = {
    {"circle", kSetCircle, kGetCircle, &Script::MemberOf<StaticCircle, &StaticCircle::circle>},
    {nullptr, nullptr, nullptr, nullptr},
};
// The script names SetZCollision and SetUserId are bound to the Lua-prefixed members.
const Script::MethodRow<StaticCircle> kStaticCircleMethods[] = {
    {"SetZCollision", &StaticCircle::LuaSetZCollision}, {"SetCircle", &StaticCircle::SetCircle},
    {"GetCircle", &StaticCircle::GetCircle},         {"GetId", &StaticCircle::GetId},
    {"SetUserId", &StaticCircle::LuaSetUserId},         {"GetUserId", &StaticCircle::GetUserId},
    {"GetZ_Collision", &StaticCircle::GetZ_Collision}, {nullptr, nullptr},
};
Script::ScriptTable<StaticCircle> s_staticCircleTable("StaticCollisionCircle", kStaticCircleMethods,
                                                      kStaticCircleProperties);

// Same layout as the static circle, with lineSegment as the only property.
const Script::PropertyRow<StaticSegment> kStaticSegmentProperties[] = {
    {"lineSegment", kSetSegment, kGetSegment, &Script::MemberOf<StaticSegment, &StaticSegment::lineSegment>},
    {nullptr, nullptr, nullptr, nullptr},
};
const Script::MethodRow<StaticSegment> kStaticSegmentMethods[] = {
    {"SetZCollision", &StaticSegment::LuaSetZCollision}, {"SetLineSegment", &StaticSegment::SetLineSegment},
    {"GetLineSegment", &StaticSegment::GetLineSegment}, {"GetId", &StaticSegment::GetId},
    {"SetUserId", &StaticSegment::LuaSetUserId},         {"GetUserId", &StaticSegment::GetUserId},
    {"GetZ_Collision", &StaticSegment::GetZ_Collision}, {nullptr, nullptr},
};
Script::ScriptTable<StaticSegment> s_staticSegmentTable("StaticCollisionLineSegment", kStaticSegmentMethods,
                                                        kStaticSegmentProperties);

}  // namespace

}  // namespace Collision2D
