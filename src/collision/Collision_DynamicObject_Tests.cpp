// The contact tests of a dynamic object that the layer pass runs after the
// candidate pairs are known: against other dynamic objects (rectangles or
// geometry), against static shapes while moving (sub-stepped) and while
// still. The pass calls them in its fixed order; they fill the object's
// collision buffer. Their sub-stepped forms follow the object's motion as
// GetPointAtTime gives it.
//
// The tests themselves are still to come: until then a pass records no
// contact with other objects or with static shapes.

#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Shapes.h"

namespace Collision2D {

void DynamicObject::CheckRectangleCollision(DynamicObject*, uint8_t&) {}

void DynamicObject::CheckDynamicCollision(DynamicObject*, uint8_t&) {}

void DynamicObject::SweepAgainstStaticSegments(StaticCollisionLineSegment*, uint8_t&) {}

void DynamicObject::SweepAgainstStaticCircles(StaticCollisionCircle*, uint8_t&) {}

void DynamicObject::CheckStaticCollision(StaticCollisionLineSegment*, uint8_t&) {}

void DynamicObject::CheckStaticCollision(StaticCollisionCircle*, uint8_t&) {}

}  // namespace Collision2D
