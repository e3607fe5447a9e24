// Script glue of collision actors, animations and frames: scripts can build
// the same structures as the generated actor builders.

#include <lua.hpp>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_ScriptSupport.h"

namespace Collision2D {

using namespace ScriptSupport;

int32_t CollisionFrame::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionFrame"); }
int32_t CollisionAnimation::PushToLua(lua_State* state) {
    return Script::PushObject(state, this, "CollisionAnimation");
}
int32_t CollisionActor::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionActor"); }

// (point, flag): a hot spot; (point A, point B, user id, flag): a segment;
// (centre, radius, user id, flag): a circle. Any other count does nothing.
int CollisionFrame::AddCollisionData(lua_State* state) {
    const int count = lua_gettop(state);
    if (count == 2) {
        AddHotSpot(ToPoint(state, 1), ToFlag(state, 2));
    } else if (count == 4 && lua_istable(state, 2)) {
        AddLineSegment(ToPoint(state, 1), ToPoint(state, 2), static_cast<uint32_t>(CheckInt32(state, 3)),
                       ToFlag(state, 4));
    } else if (count == 4) {
        const Math::Vector2D centre = ToPoint(state, 1);
        const float radius = CheckFloat(state, 2);
        AddCircle(centre, radius, static_cast<uint32_t>(CheckInt32(state, 3)), ToFlag(state, 4));
    }
    return 0;
}

// (rectangle [, flag]): flips computed unless the flag is false.
int CollisionFrame::SetBoundingRectangle(lua_State* state) {
    const int count = lua_gettop(state);
    const KivRect* rectangle = Script::ToObject<KivRect>(state, 1);
    if (!rectangle || count > 2) return 0;
    SetBoundingRectangle(*rectangle, count == 1 || ToFlag(state, 2));
    return 0;
}

int CollisionAnimation::AddCollisionFrame(lua_State* state) {
    if (CollisionFrame* frame = Script::ToObject<CollisionFrame>(state, 1)) AddCollisionFrame(frame);
    return 0;
}

int CollisionActor::AddCollisionAnimation(lua_State* state) {
    if (CollisionAnimation* animation = Script::ToObject<CollisionAnimation>(state, 1)) AddCollisionAnimation(animation);
    return 0;
}

namespace {

const Script::MethodRow<CollisionFrame> kFrameMethods[] = {
    {"AddCollisionData", &CollisionFrame::AddCollisionData},
    {"SetBoundingRectangle", &CollisionFrame::SetBoundingRectangle},
    {nullptr, nullptr},
};
Script::ScriptTable<CollisionFrame> s_frameTable("CollisionFrame", kFrameMethods);

const Script::MethodRow<CollisionAnimation> kAnimationMethods[] = {
    {"AddCollisionFrame", &CollisionAnimation::AddCollisionFrame}, {nullptr, nullptr}};
Script::ScriptTable<CollisionAnimation> s_animationTable("CollisionAnimation", kAnimationMethods);

const Script::MethodRow<CollisionActor> kActorMethods[] = {
    {"AddCollisionAnimation", &CollisionActor::AddCollisionAnimation}, {nullptr, nullptr}};
Script::ScriptTable<CollisionActor> s_actorTable("CollisionActor", kActorMethods);

}  // namespace

}  // namespace Collision2D
