// The sub-stepped shape tests of a moving dynamic object: against a still
// object, both passes against another moving object, and against the static
// shapes of its layer. The geometry is in Collision_ShapeSweep; this file
// places the shapes for each sub-step and records what the sweeps find.
//
// Recording into a pair's geometry record: within one sub-step an earlier
// contact discards what this object held for the pair and becomes the first;
// a contact at the same fraction is added; a later one is dropped (a sticky
// one, at the end of the sub-step, never is). At the end of a test the last
// record it wrote is mirrored into the partner and both lists count theirs.

#include <algorithm>
#include <cmath>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_ShapeSweep.h"
#include "collision/Collision_Shapes.h"

namespace Collision2D {

using Math::Circle2D;
using Math::LineSegment2D;
using Math::Vector2D;

namespace {

// ---------------------------------------------------------------- shapes of a sub-step


// A frame shape of the object in its own space (a missing piece is a zero
// shape).
LineSegment2D LocalSegment(const DynamicObject& object, size_t k) {
    const LineSegment2D* piece = object.frameLineSegments[k];
    return piece ? *piece : LineSegment2D();
}
Circle2D LocalCircle(const DynamicObject& object, size_t k) {
    const Circle2D* piece = object.frameCircles[k];
    return piece ? *piece : Circle2D();
}

// One object's shapes at the start and the end of a sub-step and at the end
// of the frame. In the first sub-step the start is the old pose's world shape.
class PlacedShapes {
public:
    PlacedShapes(const DynamicObject& object, float s, float i)
        : object(object), motion(object, (i - 1.0f) * s, i * s), first(i == 1.0f) {}

    const MotionStep& Motion() const { return motion; }

    LineSegment2D Segment0(size_t k) const {
        if (first) return object.oldWorldLineSegments[k];
        const LineSegment2D local = LocalSegment(object, k);
        return LineSegment2D(motion.At0(local.A), motion.At0(local.B));
    }
    LineSegment2D SegmentAtFrameEnd(size_t k) const {
        const LineSegment2D local = LocalSegment(object, k);
        return LineSegment2D(motion.AtFrameEnd(local.A), motion.AtFrameEnd(local.B));
    }
    Circle2D Circle0(size_t k) const {
        if (first) return object.oldWorldCircles[k];
        const Circle2D local = LocalCircle(object, k);
        return Circle2D(motion.At0(local.center), local.radius);
    }
    Vector2D CentreAtFrameEnd(size_t k) const { return motion.AtFrameEnd(LocalCircle(object, k).center); }

private:
    const DynamicObject& object;
    MotionStep motion;
    bool first;
};

// The shapes at the end of a sub-step (its pose `end`) go to the object's
// scratch lists.
void StoreScratchAt(DynamicObject& object, const RigidPose& end) {
    for (size_t k = 0; k < FrameSegmentCount(object); ++k) {
        const LineSegment2D local = LocalSegment(object, k);
        object.scratchWorldLineSegments[k] = LineSegment2D(end.Apply(local.A), end.Apply(local.B));
    }
    for (size_t k = 0; k < FrameCircleCount(object); ++k) {
        const Circle2D local = LocalCircle(object, k);
        object.scratchWorldCircles[k] = Circle2D(end.Apply(local.center), local.radius);
    }
}
void StoreScratch(DynamicObject& object, const PlacedShapes& placed) { StoreScratchAt(object, placed.Motion().End()); }

// ---------------------------------------------------------------- records of a pair

void FreeOtherOwnId(PointContact& contact, bool ownCircle, int32_t index) {
    (ownCircle ? contact.myLineSegmentUserId : contact.myCircleUserId)[index] = FREE_USER_ID;
}

// The records one test writes into one object's current geometry record.
class PairRecorder final : public ContactSink {
public:
    // `partnerCircles`: the partner's shapes are circles (a CIR_C record);
    // `ownCircles`: this object's shapes are.
    PairRecorder(DynamicObject& object, bool partnerCircles, bool ownCircles, float& contactTime)
        : object(object), partnerCircles(partnerCircles), ownCircles(ownCircles), contactTime(contactTime) {}

    void Shapes(uint32_t partnerUserId, uint32_t ownUserId) {
        partnerId = partnerUserId;
        ownId = ownUserId;
    }

    void Write(float u, bool sticky, const SweptContact& contact) override {
        DGEO_C& record = Record();
        const float at = sticky ? 1.0f : u;
        if (!sticky && at > contactTime) return;
        if (at < contactTime) {
            contactTime = at;
            record.currentLineSegmentsNumber = 0;
            record.currentCirclesNumber = 0;
            pending = false;
        }
        if (pending) Next(record);
        PointContact& target = Current(record);
        target.numberOfIntersectedPoints = contact.count;
        for (int32_t k = 0; k < contact.count; ++k) {
            target.contactPoint[k] = contact.point[k];
            target.normal[k] = contact.normal[k];
        }
        target.penetrationDistance = contact.penetration;
        target.userId = partnerId;
        (ownCircles ? target.myCircleUserId : target.myLineSegmentUserId)[0] = static_cast<int32_t>(ownId);
        FreeOtherOwnId(target, ownCircles, 0);
        pending = true;
        wrote = true;
    }

    bool Wrote() const { return wrote; }

    // The partner's next record of this object's shape kind receives this
    // test's last record, seen from the partner, and is counted.
    void MirrorInto(DynamicObject& partner) {
        if (!wrote) return;
        const PointContact& last = Current(Record());
        DGEO_C& theirs = partner.collisionBuffer.geometryContacts.Current();
        PointContact& mirror = ownCircles ? static_cast<PointContact&>(theirs.CurrentCircleContact())
                                          : static_cast<PointContact&>(theirs.CurrentSegmentContact());
        mirror.numberOfIntersectedPoints = last.numberOfIntersectedPoints;
        for (int32_t k = 0; k < 4; ++k) {
            mirror.contactPoint[k] = last.contactPoint[k];
            mirror.normal[k] = -last.normal[k];
        }
        mirror.penetrationDistance = last.penetrationDistance;
        mirror.userId = static_cast<uint32_t>((ownCircles ? last.myCircleUserId : last.myLineSegmentUserId)[0]);
        (partnerCircles ? mirror.myCircleUserId : mirror.myLineSegmentUserId)[0] = static_cast<int32_t>(last.userId);
        FreeOtherOwnId(mirror, partnerCircles, 0);
        if (ownCircles)
            theirs.NextCircleContact();
        else
            theirs.NextSegmentContact();
    }

    // Counts the last record this test wrote.
    void Count() {
        if (!pending) return;
        Next(Record());
        pending = false;
    }

    // The end of a test against a still partner.
    void Finish(DynamicObject& partner) {
        MirrorInto(partner);
        Count();
    }

private:
    DGEO_C& Record() { return object.collisionBuffer.geometryContacts.Current(); }
    PointContact& Current(DGEO_C& record) const {
        if (partnerCircles) return record.CurrentCircleContact();
        return record.CurrentSegmentContact();
    }
    void Next(DGEO_C& record) const {
        if (partnerCircles)
            record.NextCircleContact();
        else
            record.NextSegmentContact();
    }

    DynamicObject& object;
    bool partnerCircles;
    bool ownCircles;
    float& contactTime;
    uint32_t partnerId = 0;
    uint32_t ownId = 0;
    bool pending = false;  // a written record not yet counted
    bool wrote = false;
};

// The closing rules of a test of two moving objects: an object whose own
// pass never approached takes the other's contact at the end of the
// sub-step; each object that touched, in its own pass or through the
// other's, ends with its list counted.
void ClosePasses(PairRecorder& a, PairRecorder& b, DynamicObject& objectA, DynamicObject& objectB,
                 const SweepState& passA, const SweepState& passB, float& timeA, float& timeB, bool& hitA,
                 bool& hitB) {
    hitA = passA.found;
    hitB = passB.found;
    if (hitA && !passB.applied && !hitB) {
        timeB = 1.0f;
        hitB = true;
        a.MirrorInto(objectB);
    }
    if (hitB && !passA.applied && !hitA) {
        timeA = 1.0f;
        hitA = true;
        b.MirrorInto(objectA);
    }
    if (hitB) {
        if (!hitA) b.MirrorInto(objectA);
        b.Count();
    }
    if (hitA) {
        if (!hitB) a.MirrorInto(objectB);
        a.Count();
    }
}

// ---------------------------------------------------------------- the record of a static shape

// All contact points of the earliest time with one static shape, at most 4.
class StaticRecorder final : public ContactSink {
public:
    explicit StaticRecorder(PointContact& record) : record(record) {}

    void Own(bool circle, uint32_t userId) {
        ownCircle = circle;
        ownId = userId;
    }

    void Write(float u, bool sticky, const SweptContact& contact) override {
        const float at = sticky ? 1.0f : u;
        if (!sticky && at > contactTime) return;
        if (at < contactTime) {
            contactTime = at;
            record.ClearPoints();
        }
        int32_t& count = record.numberOfIntersectedPoints;
        if (contact.count == 2) {
            count = std::min(count + 2, 4);
            Put(count - 2, contact.point[0], contact.normal[0]);
            Put(count - 1, contact.point[1], contact.normal[1]);
        } else {
            if (count < 4) ++count;
            Put(count - 1, contact.point[0], contact.normal[0]);
        }
        record.penetrationDistance = contact.penetration;
    }

    float ContactTime() const { return contactTime; }

private:
    void Put(int32_t index, const Vector2D& point, const Vector2D& normal) {
        record.contactPoint[index] = point;
        record.normal[index] = normal;
        (ownCircle ? record.myCircleUserId : record.myLineSegmentUserId)[index] = static_cast<int32_t>(ownId);
        FreeOtherOwnId(record, ownCircle, index);
    }

    PointContact& record;
    float contactTime = 2.0f;
    bool ownCircle = false;
    uint32_t ownId = 0;
};

}  // namespace

// ---------------------------------------------------------------- a moving object against a still one

namespace {

uint32_t ShapeUserId(const DynamicObject& object, bool circle, size_t k) {
    return circle ? FrameCircleUserId(object, k) : FrameSegmentUserId(object, k);
}
size_t ShapeCount(const DynamicObject& object, bool circles) {
    return circles ? FrameCircleCount(object) : FrameSegmentCount(object);
}

// One test of a's shapes of one kind moving against b's of one kind, b held
// at its pose: `sweep(placed, k, j, state)` for every pair of a's shape k and
// b's shape j. The segment tests keep a's origin at the end of the sub-step
// as its stepPosition.
template <class Sweep>
bool AgainstStill(DynamicObject& a, DynamicObject& b, float s, float i, float& contactTime, bool ownCircles,
                  bool partnerCircles, Sweep sweep) {
    const PlacedShapes placed(a, s, i);
    if (!ownCircles) a.stepPosition = placed.Motion().Origin1();
    StoreScratch(a, placed);
    PairRecorder recorder(a, partnerCircles, ownCircles, contactTime);
    SweepState state(recorder, a.collisionThickness);
    for (size_t k = 0; k < ShapeCount(a, ownCircles); ++k) {
        for (size_t j = 0; j < ShapeCount(b, partnerCircles); ++j) {
            recorder.Shapes(ShapeUserId(b, partnerCircles, j), ShapeUserId(a, ownCircles, k));
            sweep(placed, k, j, state);
        }
    }
    recorder.Finish(b);
    return state.found;
}

// One test of two moving objects: for every pair of a's shape k and b's
// shape j, a's pass `sweepA(mine, theirs, k, j, state)` and, while a has no
// contact in this test, b's pass `sweepB`; then the closing rules.
template <class SweepA, class SweepB>
void BetweenMoving(DynamicObject& a, DynamicObject& b, float s, float i, float& timeA, float& timeB, bool& hitA,
                   bool& hitB, bool aCircles, bool bCircles, SweepA sweepA, SweepB sweepB) {
    const PlacedShapes mine(a, s, i), theirs(b, s, i);
    if (!aCircles) {
        a.stepPosition = mine.Motion().Origin1();
        b.stepPosition = theirs.Motion().Origin1();
    }
    StoreScratch(a, mine);
    StoreScratch(b, theirs);
    PairRecorder recordA(a, bCircles, aCircles, timeA), recordB(b, aCircles, bCircles, timeB);
    SweepState passA(recordA, a.collisionThickness), passB(recordB, b.collisionThickness);
    for (size_t k = 0; k < ShapeCount(a, aCircles); ++k) {
        for (size_t j = 0; j < ShapeCount(b, bCircles); ++j) {
            recordA.Shapes(ShapeUserId(b, bCircles, j), ShapeUserId(a, aCircles, k));
            sweepA(mine, theirs, k, j, passA);
            if (passA.found) continue;
            recordB.Shapes(ShapeUserId(a, aCircles, k), ShapeUserId(b, bCircles, j));
            sweepB(mine, theirs, k, j, passB);
        }
    }
    ClosePasses(recordA, recordB, a, b, passA, passB, timeA, timeB, hitA, hitB);
}

}  // namespace

bool DynamicObject::SweepSegmentsAgainstSegments(DynamicObject* other, uint8_t&, float s, float i,
                                                 float& contactTime) {
    return AgainstStill(*this, *other, s, i, contactTime, false, false,
                        [&](const PlacedShapes& placed, size_t k, size_t j, SweepState& state) {
                            SweepSegmentAgainstSegment(state, placed.Motion(), placed.Segment0(k),
                                                       scratchWorldLineSegments[k], placed.SegmentAtFrameEnd(k),
                                                       other->oldWorldLineSegments[j]);
                        });
}

bool DynamicObject::SweepSegmentsAgainstCircles(DynamicObject* other, uint8_t&, float s, float i,
                                                float& contactTime) {
    return AgainstStill(*this, *other, s, i, contactTime, false, true,
                        [&](const PlacedShapes& placed, size_t k, size_t j, SweepState& state) {
                            SweepSegmentAgainstCircle(state, placed.Motion(), scratchWorldLineSegments[k],
                                                      other->oldWorldCircles[j]);
                        });
}

bool DynamicObject::SweepCirclesAgainstSegments(DynamicObject* other, uint8_t&, float s, float i,
                                                float& contactTime) {
    return AgainstStill(*this, *other, s, i, contactTime, true, false,
                        [&](const PlacedShapes& placed, size_t k, size_t j, SweepState& state) {
                            const Circle2D from = placed.Circle0(k);
                            SweepCircleAgainstSegment(state, placed.Motion(), from.center,
                                                      scratchWorldCircles[k].center, from.radius,
                                                      placed.CentreAtFrameEnd(k), other->oldWorldLineSegments[j]);
                        });
}

bool DynamicObject::SweepCirclesAgainstCircles(DynamicObject* other, uint8_t&, float s, float i, float& contactTime) {
    return AgainstStill(*this, *other, s, i, contactTime, true, true,
                        [&](const PlacedShapes& placed, size_t k, size_t j, SweepState& state) {
                            const Circle2D from = placed.Circle0(k);
                            SweepCircleAgainstCircle(state, from.center, scratchWorldCircles[k].center, from.radius,
                                                     other->oldWorldCircles[j], placed.CentreAtFrameEnd(k),
                                                     oldWorldCircles[k].center);
                        });
}

// ---------------------------------------------------------------- two moving objects

void DynamicObject::SweepSegmentsAgainstMovingSegments(DynamicObject* other, uint8_t&, float s, float i,
                                                       float& contactTime, float& otherContactTime, bool& hit,
                                                       bool& otherHit) {
    DynamicObject& b = *other;
    BetweenMoving(
        *this, b, s, i, contactTime, otherContactTime, hit, otherHit, false, false,
        [&](const PlacedShapes& mine, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            SweepSegmentAgainstSegment(pass, mine.Motion(), mine.Segment0(k), scratchWorldLineSegments[k],
                                       mine.SegmentAtFrameEnd(k), theirs.Segment0(j));
        },
        [&](const PlacedShapes&, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            SweepSegmentAgainstSegment(pass, theirs.Motion(), theirs.Segment0(j), b.scratchWorldLineSegments[j],
                                       theirs.SegmentAtFrameEnd(j), scratchWorldLineSegments[k]);
        });
}

void DynamicObject::SweepSegmentsAgainstMovingCircles(DynamicObject* other, uint8_t&, float s, float i,
                                                      float& contactTime, float& otherContactTime, bool& hit,
                                                      bool& otherHit) {
    DynamicObject& b = *other;
    BetweenMoving(
        *this, b, s, i, contactTime, otherContactTime, hit, otherHit, false, true,
        [&](const PlacedShapes& mine, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            SweepSegmentAgainstCircle(pass, mine.Motion(), scratchWorldLineSegments[k], theirs.Circle0(j));
        },
        // The other's circle moves against this segment held at its end.
        [&](const PlacedShapes&, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            const Circle2D from = theirs.Circle0(j);
            SweepCircleAgainstSegment(pass, theirs.Motion(), from.center, b.scratchWorldCircles[j].center,
                                      from.radius, theirs.CentreAtFrameEnd(j), scratchWorldLineSegments[k]);
        });
}

void DynamicObject::SweepCirclesAgainstMovingCircles(DynamicObject* other, uint8_t&, float s, float i,
                                                     float& contactTime, float& otherContactTime, bool& hit,
                                                     bool& otherHit) {
    DynamicObject& b = *other;
    BetweenMoving(
        *this, b, s, i, contactTime, otherContactTime, hit, otherHit, true, true,
        // This circle moves against the other's held at the start; its
        // penetration is measured at the start of the sub-step.
        [&](const PlacedShapes& mine, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            const Circle2D from = mine.Circle0(k);
            SweepCircleAgainstCircle(pass, from.center, scratchWorldCircles[k].center, from.radius,
                                     theirs.Circle0(j), from.center, oldWorldCircles[k].center);
        },
        // The other's moves against this one held at the end, measured there.
        [&](const PlacedShapes&, const PlacedShapes& theirs, size_t k, size_t j, SweepState& pass) {
            const Circle2D from = theirs.Circle0(j);
            const Vector2D to = b.scratchWorldCircles[j].center;
            SweepCircleAgainstCircle(pass, from.center, to, from.radius, scratchWorldCircles[k], to,
                                     b.oldWorldCircles[j].center);
        });
}

// ---------------------------------------------------------------- static shapes

namespace {

// The object's shapes of sub-step i against a static shape: its origin at
// the end of the sub-step becomes its step position, its shapes there its
// scratch shapes.
PlacedShapes PlaceStaticSubStep(DynamicObject& object, float s, float i) {
    PlacedShapes placed(object, s, i);
    object.stepPosition = placed.Motion().Origin1();
    StoreScratch(object, placed);
    return placed;
}

// Runs the sub-steps of a moving object against one static shape until the
// first with a contact; `sweep` tests every own shape at one sub-step. The
// record is committed with the object's pose at the contact.
template <class Sweep>
bool SweepStatic(DynamicObject& object, PointContact& record, uint32_t idBase, const StaticCollisionShape& shape,
                 uint8_t layer, Sweep sweep) {
    const int32_t steps = object.interpolationSteps;
    if (steps < 1) return false;
    const float s = 1.0f / static_cast<float>(steps);
    StaticRecorder recorder(record);
    SweepState state(recorder, object.collisionThickness);
    for (int32_t step = 1; step <= steps; ++step) {
        const float i = static_cast<float>(step);
        const PlacedShapes placed = PlaceStaticSubStep(object, s, i);
        sweep(placed, recorder, state);
        if (!state.found) continue;
        const float t = (i - 1.0f) * s + s * std::min(recorder.ContactTime(), 1.0f);
        record.id = static_cast<int32_t>(MakeCollisionId(shape.serialId + idBase, layer, shape.zCollision));
        record.contactPosition = object.GetPointAtTime(Vector2D(), t);
        record.contactOrientation = object.oldOrientation + object.rotationDelta * t;
        record.userId = shape.userId;
        record.owner = shape.owner;
        return true;
    }
    return false;
}

}  // namespace

void DynamicObject::SweepAgainstStaticSegments(StaticCollisionLineSegment* segment, uint8_t& layerIndex) {
    if (!segment || !segment->lineSegment) return;
    const LineSegment2D held = *segment->lineSegment;
    const bool hit = SweepStatic(
        *this, collisionBuffer.segmentContacts.Current(), STATIC_LINE_SEGMENT_BASE, *segment, layerIndex,
        [&](const PlacedShapes& placed, StaticRecorder& recorder, SweepState& state) {
            for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
                recorder.Own(false, FrameSegmentUserId(*this, k));
                SweepSegmentAgainstSegment(state, placed.Motion(), placed.Segment0(k), scratchWorldLineSegments[k],
                                           placed.SegmentAtFrameEnd(k), held);
            }
            for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
                recorder.Own(true, FrameCircleUserId(*this, k));
                const Circle2D from = placed.Circle0(k);
                SweepCircleAgainstSegment(state, placed.Motion(), from.center, scratchWorldCircles[k].center,
                                          from.radius, placed.CentreAtFrameEnd(k), held);
            }
        });
    if (hit) collisionBuffer.NextSegmentContact();
}

void DynamicObject::SweepAgainstStaticCircles(StaticCollisionCircle* circle, uint8_t& layerIndex) {
    if (!circle || !circle->circle) return;
    const Circle2D held = *circle->circle;
    const bool hit = SweepStatic(
        *this, collisionBuffer.circleContacts.Current(), STATIC_CIRCLE_BASE, *circle, layerIndex,
        [&](const PlacedShapes& placed, StaticRecorder& recorder, SweepState& state) {
            for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
                recorder.Own(false, FrameSegmentUserId(*this, k));
                SweepSegmentAgainstCircle(state, placed.Motion(), scratchWorldLineSegments[k], held);
            }
            for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
                recorder.Own(true, FrameCircleUserId(*this, k));
                const Circle2D from = placed.Circle0(k);
                SweepCircleAgainstCircle(state, from.center, scratchWorldCircles[k].center, from.radius, held,
                                         placed.CentreAtFrameEnd(k), oldWorldCircles[k].center);
            }
        });
    if (hit) collisionBuffer.NextCircleContact();
}

// ---------------------------------------------------------------- shapes out of reach

namespace {

// Whether a static shape with this box can be reached at all: an object
// that only moves sweeps its shapes within the box of both poses, and an
// overlap it records lies less than its thickness beyond them. The poses
// between are rounded: a hundredth of a unit, and a hundred-thousandth of
// the box's distance from the origin, covers that many times over. A
// turning object may reach anything.
bool WithinReach(const DynamicObject& object, float left, float right, float bottom, float top) {
    if (object.rotationDelta != 0.0f) return true;
    const KivRect& box = object.shapeSweepBox;
    const float far = std::max(std::max(std::fabs(box.left), std::fabs(box.right)),
                               std::max(std::fabs(box.top), std::fabs(box.bottom)));
    const float margin = std::max(object.collisionThickness, 0.0f) + 0.01f + far * 1e-5f;
    return !(right < box.left - margin || left > box.right + margin || top < box.bottom - margin ||
             bottom > box.top + margin);
}

}  // namespace

bool DynamicObject::MayReach(const StaticCollisionLineSegment& segment) const {
    if (!segment.lineSegment) return true;
    const LineSegment2D& held = *segment.lineSegment;
    return WithinReach(*this, std::min(held.A.x, held.B.x), std::max(held.A.x, held.B.x),
                       std::min(held.A.y, held.B.y), std::max(held.A.y, held.B.y));
}

bool DynamicObject::MayReach(const StaticCollisionCircle& circle) const {
    if (!circle.circle) return true;
    const Circle2D& held = *circle.circle;
    return WithinReach(*this, held.center.x - held.radius, held.center.x + held.radius, held.center.y - held.radius,
                       held.center.y + held.radius);
}

void DynamicObject::PlaceLastSubStep() {
    const int32_t steps = interpolationSteps;
    if (steps < 1) return;
    const float s = 1.0f / static_cast<float>(steps);
    const RigidPose end = RigidPose::Of(*this, static_cast<float>(steps) * s);
    stepPosition = end.Apply(Vector2D());
    StoreScratchAt(*this, end);
}

}  // namespace Collision2D
