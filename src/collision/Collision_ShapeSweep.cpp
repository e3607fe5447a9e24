#include "collision/Collision_ShapeSweep.h"

#include <cmath>

namespace Collision2D {

using Math::Circle2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

namespace {

// The front normal of a direction.
Vector2D FrontNormal(const Vector2D& direction) { return Vector2D(-direction.y, direction.x); }

float Distance(const Vector2D& a, const Vector2D& b) { return (a - b).Length(); }

float Positive(float value) { return value > 0.0f ? value : 0.0f; }

// A motion split into its unit direction and length; without a direction
// when shorter than MINIMUM_SWEEP_TRAVEL.
struct Motion {
    explicit Motion(const Vector2D& vector) : length(vector.Length()) {
        if (length >= MINIMUM_SWEEP_TRAVEL) direction = vector / length;
    }
    bool HasDirection() const { return length >= MINIMUM_SWEEP_TRAVEL; }
    Vector2D direction;
    float length;
};

SweptContact OnePoint(const Vector2D& point, const Vector2D& normal, float penetration) {
    SweptContact contact;
    contact.point[0] = point;
    contact.normal[0] = normal;
    contact.penetration = penetration;
    return contact;
}

// An overlap is recorded only below the running minimum (strictly, or also
// at it for the segment tests).
bool TakeOverlap(SweepState& state, float depth, bool equalCounts) {
    if (!(equalCounts ? depth <= state.minimum : depth < state.minimum)) return false;
    state.minimum = depth;
    state.found = true;
    return true;
}

// The point of a circle nearest to p, taking `fallback` as the way out when
// p is the centre.
Vector2D NearestOnCircle(const Circle2D& circle, const Vector2D& p, const Vector2D& fallback) {
    Vector2D out = Math::Normalized(p - circle.center);
    if (out == Vector2D()) out = fallback;
    return circle.center + out * circle.radius;
}

}  // namespace

RigidPose RigidPose::Of(const DynamicObject& object, float t) {
    const Math::Matrix3 m = object.PoseMatrix(object.oldPosition + object.displacement * t,
                                              object.oldOrientation + object.rotationDelta * t);
    RigidPose pose;
    pose.m0 = m.m[0];
    pose.m1 = m.m[1];
    pose.m2 = m.m[2];
    pose.m3 = m.m[3];
    pose.m4 = m.m[4];
    pose.m5 = m.m[5];
    return pose;
}

MotionStep::MotionStep(const DynamicObject& object, float t0, float t1)
    : start(RigidPose::Of(object, t0)), end(RigidPose::Of(object, t1)), frameEnd(RigidPose::Of(object, 1.0f)) {}

// ---------------------------------------------------------------- circle against circle

void SweepCircleAgainstCircle(SweepState& state, const Vector2D& from, const Vector2D& to, float radius,
                              const Circle2D& held, const Vector2D& sweptReference, const Vector2D& overlapReference) {
    const Vector2D& c = held.center;
    const float reach = radius + held.radius;
    const Vector2D toHeld = c - from;
    const float startDistance = toHeld.Length();
    const Motion motion(to - from);

    // The contact of the mover's centre at P with the held circle.
    const auto record = [&](float u, const Vector2D& p, const Vector2D& reference) {
        const Vector2D n = Math::Normalized(p - c);
        const Vector2D point = c + n * held.radius;
        const Vector2D deepest = reference - n * radius;
        state.sink.Write(u, false, OnePoint(point, n, Positive((deepest - point).Dot(-n))));
    };

    if (!motion.HasDirection()) {
        if (startDistance < reach && TakeOverlap(state, reach - startDistance, false))
            record(0.0f, from, overlapReference);
        return;
    }
    const Vector2D& m = motion.direction;
    if (toHeld.Dot(m) < 0.0f) return;  // the held circle lies behind the motion
    state.applied = true;

    // The foot of the mover's start on the line through c across the motion.
    Vector2D foot = c;
    from.ProjectOnLine2D(c, Vector2D(-m.y, m.x), foot);
    const float along = Distance(from, foot);
    const float lateral = Distance(c, foot);
    if (lateral > reach) return;
    const float half = std::sqrt(reach * reach - lateral * lateral);
    const float distance = along - half;
    const Vector2D touch = foot - m * half;  // the mover's centre at first touch
    if (distance >= 0.0f) {
        if (distance > motion.length) return;
        state.found = true;
        record(distance / motion.length, touch, sweptReference);
    } else if (TakeOverlap(state, reach - startDistance, false)) {
        record(0.0f, touch, overlapReference);
    }
}

// ---------------------------------------------------------------- segment against segment

namespace {

// A crossing found by one end point, decided after all four are known.
struct CrossingEvent {
    bool on = false;
    bool ofMover = false;  // an end point of the moving segment
    float distance = 0.0f;
    float travel = 1.0f;
    SweptContact single;        // the record of this event alone
    float penetrationAlongHeld = 0.0f;  // its penetration as the first of a pair
};

struct SegmentPair {
    SweepState& state;
    const MotionStep& motion;
    const LineSegment2D& held;
    Vector2D mover0a, mover0b;  // the moving segment at t0
    Vector2D nMover, nHeld;
};

// An end point of the moving segment, from e0 (t0) to e1 (t1), at eEnd at
// the end of the frame.
void MoverEndPoint(SegmentPair& pair, const Vector2D& e0, const Vector2D& e1, const Vector2D& eEnd,
                   CrossingEvent& event) {
    SweepState& state = pair.state;
    const Vector2D& nB = pair.nHeld;
    const Motion motion(e1 - e0);
    const Vector2D& m = motion.direction;
    // It meets the held segment only through its front, and only while its
    // own segment leads with its front.
    if (nB.Dot(m) > 0.0f || pair.nMover.Dot(m) < 0.0f) return;
    if (motion.HasDirection()) {
        state.applied = true;
        Vector2D x;
        LineSegment2D overlap;
        const int32_t code = pair.held.IntersectRay(Ray2D(e0, m), x, overlap);
        if (code == Math::SHAPE_ONE_POINT) {
            if (Distance(x, e0) <= motion.length) {
                event.on = true;
                event.ofMover = true;
                event.distance = Distance(x, e0);
                event.travel = motion.length;
                event.single = OnePoint(x, nB, Positive((eEnd - x).Dot(-nB)));
                event.penetrationAlongHeld = event.single.penetration;
                state.found = true;
            }
            return;
        }
        if (code == Math::SHAPE_OVERLAP) {
            // Sliding along the held segment's line, between its ends.
            if ((pair.held.B - e0).Dot(pair.held.A - e0) < 0.0f) {
                state.found = true;
                state.sink.Write(1.0f, true, OnePoint(e1, nB, Positive((eEnd - pair.held.A).Dot(-nB))));
            }
            return;
        }
    }
    // Already behind the held segment's front: how deep along its normal.
    Vector2D x;
    LineSegment2D overlap;
    if (pair.held.IntersectRay(Ray2D(e0, nB), x, overlap) == Math::SHAPE_ONE_POINT &&
        TakeOverlap(state, Distance(x, e0), true))
        state.sink.Write(0.0f, false, OnePoint(x, nB, Positive((eEnd - x).Dot(-nB))));
}

// An end point f of the held segment, seen moving against the mover's
// segment held at t0. `otherEnd` is the mover's end point whose side of the
// held normal admits an overlap, `side` the sign that cross product must have.
void HeldEndPoint(SegmentPair& pair, const Vector2D& f, const Vector2D& otherEnd, float side, CrossingEvent& event) {
    SweepState& state = pair.state;
    const Vector2D& nA = pair.nMover;
    const Vector2D& nB = pair.nHeld;
    const Motion motion(pair.motion.Back(f) - f);
    const Vector2D& apparent = motion.direction;
    if (nB.Dot(apparent) < 0.0f) return;
    const LineSegment2D mover0(pair.mover0a, pair.mover0b);
    // The penetration of a contact at f that crossed the mover at x (t0).
    const auto penetrationAt = [&](const Vector2D& x) {
        return Positive((pair.motion.FromStartToFrameEnd(x) - f).Dot(nA));
    };

    if (motion.HasDirection()) {
        state.applied = true;
        Vector2D x;
        LineSegment2D overlap;
        if (nA.Dot(apparent) <= 0.0f &&
            mover0.IntersectRay(Ray2D(f, apparent), x, overlap) == Math::SHAPE_ONE_POINT &&
            Distance(x, f) <= motion.length) {
            state.found = true;
            const float straight = apparent.Dot(nB);
            if (straight != 1.0f && straight != -1.0f) {
                event.on = true;
                event.ofMover = false;
                event.distance = Distance(x, f);
                event.travel = motion.length;
                event.single = OnePoint(f, -nA, penetrationAt(x));
                const Vector2D x1 = pair.motion.FromStartToFrameEnd(x);
                event.penetrationAlongHeld = Positive((x1 - f).Dot(-nB));
                return;
            }
            // Straight on: recorded at the end of the sub-step, never dropped.
            state.sink.Write(1.0f, true, OnePoint(pair.motion.Forward(x), -nA, penetrationAt(x)));
        }
    }
    const Vector2D toOther = otherEnd - f;
    const float cross = nB.x * toOther.y - nB.y * toOther.x;
    if (!(side > 0.0f ? cross > 0.0f : cross < 0.0f)) return;
    Vector2D x;
    LineSegment2D overlap;
    if (mover0.IntersectRay(Ray2D(f, nA), x, overlap) == Math::SHAPE_ONE_POINT &&
        TakeOverlap(state, Distance(x, f), true))
        state.sink.Write(0.0f, false, OnePoint(f, -nA, penetrationAt(x)));
}

// Records the first, or both when they arrive together.
void RecordCrossing(SegmentPair& pair, const CrossingEvent& first, const CrossingEvent* second) {
    if (second) {
        if (std::fabs(first.distance - second->distance) <= SEGMENT_PAIR_TIE) {
            SweptContact both;
            both.count = 2;
            both.point[0] = first.single.point[0];
            both.point[1] = second->single.point[0];
            both.normal[0] = both.normal[1] = pair.nHeld;
            both.penetration = first.penetrationAlongHeld;
            pair.state.sink.Write(first.distance / first.travel, false, both);
            return;
        }
        if (second->distance < first.distance) {
            pair.state.sink.Write(second->distance / second->travel, false, second->single);
            return;
        }
    }
    pair.state.sink.Write(first.distance / first.travel, false, first.single);
}

}  // namespace

void SweepSegmentAgainstSegment(SweepState& state, const MotionStep& motion, const LineSegment2D& from,
                                const LineSegment2D& to, const LineSegment2D& atFrameEnd, const LineSegment2D& held) {
    SegmentPair pair{state, motion, held, from.A, from.B, FrontNormal(Math::Normalized(from.B - from.A)),
                     FrontNormal(Math::Normalized(held.B - held.A))};
    CrossingEvent p, q, ba, bb;
    MoverEndPoint(pair, from.A, to.A, atFrameEnd.A, p);
    MoverEndPoint(pair, from.B, to.B, atFrameEnd.B, q);
    if (!p.on) HeldEndPoint(pair, held.B, from.B, 1.0f, bb);
    if (!q.on) HeldEndPoint(pair, held.A, from.A, -1.0f, ba);

    // The first combination whose events all happened decides.
    if (p.on && q.on)
        RecordCrossing(pair, p, &q);
    else if (p.on && ba.on)
        RecordCrossing(pair, p, &ba);
    else if (p.on)
        RecordCrossing(pair, p, nullptr);
    else if (q.on && bb.on)
        RecordCrossing(pair, q, &bb);
    else if (q.on)
        RecordCrossing(pair, q, nullptr);
    else if (ba.on && bb.on)
        RecordCrossing(pair, ba, &bb);
    else if (ba.on)
        RecordCrossing(pair, ba, nullptr);
    else if (bb.on)
        RecordCrossing(pair, bb, nullptr);
}

// ---------------------------------------------------------------- segment against circle

void SweepSegmentAgainstCircle(SweepState& state, const MotionStep& motion, const LineSegment2D& to,
                               const Circle2D& held) {
    const Vector2D& c = held.center;
    const float r = held.radius;
    const Vector2D span = to.B - to.A;
    const Vector2D nA = FrontNormal(Math::Normalized(span));
    Vector2D foot = to.A;  // a segment of no length is its first end point
    const float distance = c.ProjectOnLine2D(to.A, span, foot);
    if (r < distance) return;
    const float spanSquared = span.Dot(span);
    const float along = spanSquared > 0.0f ? (foot - to.A).Dot(span) / spanSquared : 0.0f;

    // The segment reaches the point only while it leads with its front: the
    // point's motion run backwards has no component along the normal.
    const auto leads = [&](const Vector2D& x) {
        const Vector2D backwards = motion.Back(x) - x;
        if (backwards.Dot(nA) > 0.0f) return false;
        if (backwards.Length() >= MINIMUM_SWEEP_TRAVEL) state.applied = true;
        return true;
    };
    // The record of the moving point `overlapping` entering at `entry`.
    const auto record = [&](float u, const Vector2D& entry, const Vector2D& overlapping) {
        const Vector2D n = Math::Normalized(entry - c);
        const Vector2D atEnd = motion.FromEndToFrameEnd(overlapping);
        state.sink.Write(u, false, OnePoint(entry, n, Positive((atEnd - entry).Dot(-n))));
    };
    // Where the point x, inside the circle at t1, entered it: the way back
    // along its motion, or, for a point without motion, the nearest way out.
    struct Entry {
        Vector2D point;
        float backTrack = 0.0f;
        float travel = 0.0f;
        bool directed = false;
        bool valid = false;
    };
    const auto entryOf = [&](const Vector2D& x) {
        Entry entry;
        const Motion back(motion.Back(x) - x);
        entry.travel = back.length;
        if (back.HasDirection()) {
            Vector2D second;
            if (Ray2D(x, back.direction).IntersectCircle(held, entry.point, second) == Math::SHAPE_NONE) return entry;
            entry.directed = true;
            entry.backTrack = Distance(x, entry.point);
        } else {
            entry.point = NearestOnCircle(held, x, -nA);
        }
        entry.valid = true;
        return entry;
    };

    if (r == distance) {  // tangent at t1
        if (along >= 0.0f && along <= 1.0f && leads(foot)) {
            state.found = true;
            record(1.0f, foot, foot);
        }
        return;
    }

    if (along > 0.0f && along < 1.0f) {  // the segment's middle is in the circle
        if (!leads(foot)) return;
        const Entry entry = entryOf(foot);
        if (!entry.valid) return;
        if (entry.directed && entry.backTrack <= entry.travel) {
            state.found = true;
            record((entry.travel - entry.backTrack) / entry.travel, entry.point, foot);
            return;
        }
        const Vector2D n = Math::Normalized(entry.point - c);
        if (TakeOverlap(state, Positive((entry.point - foot).Dot(n)), false)) record(0.0f, entry.point, foot);
        return;
    }

    // An end point is in or on the circle.
    struct EndCandidate {
        float distance = NO_SWEEP_DISTANCE;
        bool overlapping = false;
        Vector2D point, entry;
        float travel = 0.0f;
    };
    EndCandidate ends[2];
    const Vector2D points[2] = {to.A, to.B};
    for (int k = 0; k < 2; ++k) {
        EndCandidate& end = ends[k];
        end.point = points[k];
        if (!leads(end.point)) continue;
        const int32_t place = end.point.ClassifyToCircle(held);
        if (place == 3) {
            const Entry entry = entryOf(end.point);
            if (!entry.valid) continue;
            end.entry = entry.point;
            end.travel = entry.travel;
            if (entry.directed) {
                end.distance = Distance(motion.Back(end.point), entry.point);
                // A way back longer than the travel: it was inside at t0.
                end.overlapping = entry.backTrack > entry.travel;
            } else {
                end.distance = NO_SWEEP_DISTANCE / 2.0f;
                end.overlapping = true;
            }
        } else if (place == 0) {
            end.entry = end.point;
            end.travel = (motion.Back(end.point) - end.point).Length();
            end.distance = end.travel;
            end.overlapping = end.travel < MINIMUM_SWEEP_TRAVEL;
        }
    }
    const EndCandidate& end = ends[0].distance < ends[1].distance ? ends[0] : ends[1];
    if (end.distance == NO_SWEEP_DISTANCE) return;
    if (end.overlapping || end.distance > end.travel) {
        const Vector2D n = Math::Normalized(end.entry - c);
        if (TakeOverlap(state, (end.entry - end.point).Dot(n), false)) record(0.0f, end.entry, end.point);
        return;
    }
    state.found = true;
    record(end.distance / end.travel, end.entry, end.point);
}

// ---------------------------------------------------------------- circle against segment

void SweepCircleAgainstSegment(SweepState& state, const MotionStep& motion, const Vector2D& from, const Vector2D& to,
                               float radius, const Vector2D& centreAtFrameEnd, const LineSegment2D& held) {
    const Vector2D& ba = held.A;
    const Vector2D& bb = held.B;
    const Vector2D nB = FrontNormal(Math::Normalized(bb - ba));
    const Vector2D leading = from - nB * radius;
    const Motion motion1(to - from);
    const Vector2D& m = motion1.direction;
    // How far below the held line the circle reaches at the end of the frame.
    const float finalDepth = Positive((ba - (centreAtFrameEnd - nB * radius)).Dot(nB));

    bool testEnds = true;
    if (nB.Dot(m) <= 0.0f) {
        int32_t code = Math::SHAPE_NONE;  // a motion without direction sweeps nothing
        Vector2D x;
        LineSegment2D overlap;
        if (motion1.HasDirection()) {
            state.applied = true;
            code = held.IntersectRay(Ray2D(leading, m), x, overlap);
        }
        if (code == Math::SHAPE_ONE_POINT) {
            testEnds = false;
            if (Distance(x, leading) <= motion1.length) {
                state.found = true;
                state.sink.Write(Distance(x, leading) / motion1.length, false, OnePoint(x, nB, finalDepth));
            }
        } else if (code == Math::SHAPE_OVERLAP) {
            testEnds = false;
            const float d = std::fmin(Distance(ba, leading), Distance(bb, leading));
            if (d <= motion1.length) {
                state.found = true;
                state.sink.Write(d / motion1.length, false, OnePoint(leading, nB, 0.0f));
            }
        } else {
            // Already behind the front: how deep along its normal.
            if (held.IntersectRay(Ray2D(leading, nB), x, overlap) == Math::SHAPE_ONE_POINT &&
                TakeOverlap(state, Distance(x, leading), false))
                state.sink.Write(0.0f, false, OnePoint(leading, nB, finalDepth));
            testEnds = code == Math::SHAPE_NONE;
        }
    }
    if (!testEnds) return;

    // The held segment's end points, seen moving against the circle at t0.
    const Circle2D circle0(from, radius);
    struct EndCandidate {
        float distance = NO_SWEEP_DISTANCE;
        Motion apparent{Vector2D()};
        bool directed = false;
        // Inside the circle at t0: the ray then finds the way out, not an
        // entry, so only an overlap can be judged.
        bool inside = false;
    };
    EndCandidate ends[2];
    const Vector2D points[2] = {ba, bb};
    for (int k = 0; k < 2; ++k) {
        EndCandidate& end = ends[k];
        end.apparent = Motion(motion.Back(points[k]) - points[k]);
        end.inside = points[k].ClassifyToCircle(circle0) == 3;
        if (!end.apparent.HasDirection()) {
            // Without motion only an overlap can be judged.
            if (end.inside) end.distance = NO_SWEEP_DISTANCE / 2.0f;
            continue;
        }
        if (nB.Dot(end.apparent.direction) < 0.0f) continue;
        state.applied = true;
        end.directed = true;
        Vector2D x, second;
        if (Ray2D(points[k], end.apparent.direction).IntersectCircle(circle0, x, second) != Math::SHAPE_NONE)
            end.distance = Distance(x, points[k]);
    }
    const int k = ends[0].distance < ends[1].distance ? 0 : 1;
    const EndCandidate& end = ends[k];
    const Vector2D& e = points[k];
    if (end.distance == NO_SWEEP_DISTANCE) return;
    const auto penetration = [&](const Vector2D& normal) {
        return Positive((e - (centreAtFrameEnd - normal * radius)).Dot(normal));
    };
    if (end.directed && !end.inside && end.distance <= end.apparent.length) {
        const float u = end.distance / end.apparent.length;
        const Vector2D normal = Math::Normalized(from + (to - from) * u - e);
        state.found = true;
        state.sink.Write(u, false, OnePoint(e, normal, penetration(normal)));
        return;
    }
    // Out of reach in this sub-step: inside the circle already?
    float depth;
    if (end.directed) {
        Vector2D x, second;
        if (Ray2D(e, -end.apparent.direction).IntersectCircle(circle0, x, second) != Math::SHAPE_ONE_CROSSING) return;
        depth = Distance(x, e);
    } else {
        depth = radius - Distance(e, from);
    }
    if (!TakeOverlap(state, depth, false)) return;
    const Vector2D normal = Math::Normalized(from - e);
    state.sink.Write(0.0f, false, OnePoint(e, normal, penetration(normal)));
}

}  // namespace Collision2D
