#pragma once
// The geometry of the sub-stepped contact tests (private to the collision
// subsystem). One shape of a moving object sweeps from its place at the start
// of a sub-step to its place at the end against one shape held still; what it
// finds goes to a ContactSink, which applies the recording rule of its caller
// (a pair of dynamic objects or a static shape). The same four sweeps serve a
// moving object against a still one, both passes of two moving objects, and
// a moving object against the layer's static shapes.
//
// Segments are one-sided: they are met only through their front, the side
// their normal (-d.y, d.x) points to, d the unit direction from the first end
// point to the second.

#include <cstdint>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "math/Math_Shapes2D.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

// A motion shorter than this has no direction (the normaliser leaves such
// vectors as they are): it never forms a fraction, only the overlap tests
// judge it.
constexpr float MINIMUM_SWEEP_TRAVEL = Math::ZeroTolerance;
// Two end-point events this close count as one contact with two points.
constexpr float SEGMENT_PAIR_TIE = 0.0005f;
// The distance that stands for "no contact" among end points.
constexpr float NO_SWEEP_DISTANCE = 2.0e6f;

// The current frame's shapes of a dynamic object: how many, and their user ids.
inline size_t FrameSegmentCount(const DynamicObject& object) {
    return object.currentFrame ? object.currentFrame->segmentList.size() : 0;
}
inline size_t FrameCircleCount(const DynamicObject& object) {
    return object.currentFrame ? object.currentFrame->circleList.size() : 0;
}
inline uint32_t FrameSegmentUserId(const DynamicObject& object, size_t k) {
    const DynamicCollisionLineSegment* shape = object.currentFrame->segmentList[k];
    return shape ? shape->userId : 0;
}
inline uint32_t FrameCircleUserId(const DynamicObject& object, size_t k) {
    const DynamicCollisionCircle* shape = object.currentFrame->circleList[k];
    return shape ? shape->userId : 0;
}

// A rigid pose taken from DynamicObject::PoseMatrix, applied with the same
// arithmetic as Math::Matrix3::TransformPoint.
struct RigidPose {
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f, m4 = 1.0f, m5 = 0.0f;

    static RigidPose Of(const DynamicObject& object, float t);
    Math::Vector2D Apply(const Math::Vector2D& p) const {
        return Math::Vector2D(m0 * p.x + m1 * p.y + m2, m3 * p.x + m4 * p.y + m5);
    }
    // The object-space point of a world point.
    Math::Vector2D Undo(const Math::Vector2D& p) const {
        const float x = p.x - m2;
        const float y = p.y - m5;
        return Math::Vector2D(m0 * x + m3 * y, m1 * x + m4 * y);
    }
};

// One moving object over one sub-step from frame fraction t0 to t1: where its
// points are, and how world points travel with it. Every carry follows the
// object's own pose (rotation about its rotation centre), so a point fixed
// on the object lands where the geometry placement puts it.
class MotionStep {
public:
    MotionStep(const DynamicObject& object, float t0, float t1);

    Math::Vector2D At0(const Math::Vector2D& local) const { return start.Apply(local); }
    Math::Vector2D At1(const Math::Vector2D& local) const { return end.Apply(local); }
    Math::Vector2D AtFrameEnd(const Math::Vector2D& local) const { return frameEnd.Apply(local); }
    // A still point X seen from the object: where it appears at t0 when the
    // object is held at t0 and X is where it is at t1 (the object's motion
    // over the sub-step run backwards). For a point fixed on the object at
    // t1, its place at t0.
    Math::Vector2D Back(const Math::Vector2D& x) const { return start.Apply(end.Undo(x)); }
    // A point on the object at t0, carried to t1 and to the end of the frame.
    Math::Vector2D Forward(const Math::Vector2D& x) const { return end.Apply(start.Undo(x)); }
    Math::Vector2D FromStartToFrameEnd(const Math::Vector2D& x) const { return frameEnd.Apply(start.Undo(x)); }
    Math::Vector2D FromEndToFrameEnd(const Math::Vector2D& x) const { return frameEnd.Apply(end.Undo(x)); }
    // The object's origin at t1 (its stepPosition during the sub-step).
    Math::Vector2D Origin1() const { return end.Apply(Math::Vector2D()); }
    const RigidPose& End() const { return end; }

private:
    RigidPose start, end, frameEnd;
};

// One contact found by a sweep: one point, or two for end points of a
// segment that arrive together.
struct SweptContact {
    int32_t count = 1;
    Math::Vector2D point[2];
    Math::Vector2D normal[2];
    float penetration = 0.0f;
};

// Where contacts go. `u` is the fraction of the sub-step; a sticky contact
// (a collinear slide or a straight-on end point, at u = 1) is never dropped
// as later than the contacts already held.
class ContactSink {
public:
    virtual void Write(float u, bool sticky, const SweptContact& contact) = 0;

protected:
    ~ContactSink() = default;
};

// What one test carries from shape pair to shape pair.
struct SweepState {
    explicit SweepState(ContactSink& target, float thickness) : sink(target), minimum(thickness) {}
    ContactSink& sink;
    // The running minimum overlap depth: an overlap is recorded only when it
    // is shallower than the object's thickness and every earlier one.
    float minimum;
    // A contact exists within the sub-step, recorded or not.
    bool found = false;
    // A shape pair passed the direction test before a sweep.
    bool applied = false;
};

// The four sweeps. The mover's places at t0 and t1 (and at the end of the
// frame, for the penetration) are the caller's; the held shape is in world
// space at the time the caller holds it.
void SweepCircleAgainstCircle(SweepState& state, const Math::Vector2D& from, const Math::Vector2D& to, float radius,
                              const Math::Circle2D& held, const Math::Vector2D& sweptReference,
                              const Math::Vector2D& overlapReference);
void SweepSegmentAgainstSegment(SweepState& state, const MotionStep& motion, const Math::LineSegment2D& from,
                                const Math::LineSegment2D& to, const Math::LineSegment2D& atFrameEnd,
                                const Math::LineSegment2D& held);
void SweepSegmentAgainstCircle(SweepState& state, const MotionStep& motion, const Math::LineSegment2D& to,
                               const Math::Circle2D& held);
void SweepCircleAgainstSegment(SweepState& state, const MotionStep& motion, const Math::Vector2D& from,
                               const Math::Vector2D& to, float radius, const Math::Vector2D& centreAtFrameEnd,
                               const Math::LineSegment2D& held);

}  // namespace Collision2D
