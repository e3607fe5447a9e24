#pragma once
// Collision actors for tests and benchmarks that need a sprite with a shape.

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_KivRect.h"
#include "math/Math_Vector2D.h"

namespace TestSupport {

// A 16 x 16 box: its bounding rectangle and four segments facing outwards,
// the bottom one first (the side it stands on). The caller owns the actor.
inline Collision2D::CollisionActor* BoxActor() {
    using Math::Vector2D;
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    auto* frame = new Collision2D::CollisionFrame();
    animation->AddCollisionFrame(frame);
    frame->SetBoundingRectangle(Collision2D::KivRect(8, -8, 8, -8), true);
    frame->AddLineSegment(Vector2D(8, -8), Vector2D(-8, -8), 0, true);
    frame->AddLineSegment(Vector2D(-8, 8), Vector2D(8, 8), 1, true);
    frame->AddLineSegment(Vector2D(-8, -8), Vector2D(-8, 8), 2, true);
    frame->AddLineSegment(Vector2D(8, 8), Vector2D(8, -8), 3, true);
    return actor;
}

}  // namespace TestSupport
