// The contact tests of a dynamic object that the layer pass runs after the
// candidate pairs are known: the rectangle test, the pair test of two
// geometry objects (which picks the sub-stepped shape tests of
// Collision_DynamicObject_Sweeps or, for two still objects, the plain tests
// here), and the plain tests of a still object against static shapes. Every
// pose of a sub-step follows GetPointAtTime, about the rotation centre.

#include <algorithm>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_ShapeSweep.h"
#include "collision/Collision_Shapes.h"

namespace Collision2D {

using Math::Circle2D;
using Math::LineSegment2D;
using Math::Vector2D;

namespace {

Vector2D FrontNormal(const Vector2D& direction) { return Vector2D(-direction.y, direction.x); }

// The object's pose at the frame fraction t as a record's contact pose.
template <class Record>
void SetContactPose(Record& record, const DynamicObject& object, float t) {
    record.contactPosition = object.GetPointAtTime(Vector2D(), t);
    record.contactOrientation = object.oldOrientation + object.rotationDelta * t;
}

void SetOldContactPose(DGEO_C& record, const DynamicObject& object) {
    record.contactPosition = object.oldPosition;
    record.contactOrientation = object.oldOrientation;
}

// The rectangle of one object in the sub-stepped rectangle test. It is kept
// about the object's rotation centre: each step turns the last step's box
// once more by the step's share of the rotation (so a turning object's box
// grows from step to step, holding every pose it passed) and places it at
// the centre's point of that step. An object that does not turn keeps its
// box and only moves it, which gives the box of its pose at each step.
class SteppedRectangle {
public:
    SteppedRectangle(const DynamicObject& object, int32_t steps)
        : object(object), turn(object.rotationDelta * (1.0f / static_cast<float>(steps))) {
        const KivRect& local = object.boundingRectangle;
        const Math::Vector2D& centre = object.center;
        TransformRectangle(KivRect(local.top - centre.y, local.left - centre.x, local.right - centre.x,
                                   local.bottom - centre.y),
                           aboutCentre, kNoOffset, kNoOffset, object.oldOrientation);
    }

    // The rectangle of the step ending at the frame fraction t.
    KivRect Next(float t) {
        KivRect turned;
        TransformRectangle(aboutCentre, turned, kNoOffset, kNoOffset, turn);
        aboutCentre = turned;
        const Math::Vector2D at = object.oldPosition + object.displacement * t + object.center;
        KivRect out;
        TransformRectangle(aboutCentre, out, at.x, at.y, 0.0f);
        return out;
    }

private:
    // Adding -0 leaves every float as it is, signed zeros included.
    static constexpr float kNoOffset = -0.0f;

    const DynamicObject& object;
    float turn;
    KivRect aboutCentre;
};

uint32_t PartnerId(const DynamicObject& partner, uint8_t layer) {
    return MakeCollisionId(static_cast<uint32_t>(partner.slotIndex) + DYNAMIC_OBJECT_BASE, layer, partner.zCollision);
}

const LineSegment2D& SegmentPiece(const DynamicObject& object, size_t k) {
    static const LineSegment2D none;
    const LineSegment2D* piece = object.frameLineSegments[k];
    return piece ? *piece : none;
}

// The points an intersection gave, with what they share.
struct StillContact {
    int32_t count = 0;
    Vector2D point[2];
};

// Points of a segment-against-segment intersection: one crossing, or the
// two ends of a collinear overlap.
StillContact SegmentPoints(const LineSegment2D& a, const LineSegment2D& b) {
    StillContact contact;
    LineSegment2D overlap;
    const int32_t code = a.IntersectLineSegment(b, contact.point[0], overlap);
    if (code == Math::SHAPE_ONE_POINT) {
        contact.count = 1;
    } else if (code == Math::SHAPE_OVERLAP) {
        contact.count = 2;
        contact.point[0] = overlap.A;
        contact.point[1] = overlap.B;
    }
    return contact;
}

// Points of a segment against a circle: a touch or one crossing, or two.
StillContact SegmentCirclePoints(const LineSegment2D& segment, const Circle2D& circle) {
    StillContact contact;
    const int32_t code = segment.IntersectCircle(circle, contact.point[0], contact.point[1]);
    if (code == Math::SHAPE_TANGENT || code == Math::SHAPE_ONE_CROSSING) contact.count = 1;
    if (code == Math::SHAPE_TWO_CROSSINGS) contact.count = 2;
    return contact;
}

// Points of two circles: a touch inside or outside, or two crossings.
StillContact CirclePoints(const Circle2D& a, const Circle2D& b) {
    StillContact contact;
    const int32_t code = a.IntersectCircle(b, contact.point[0], contact.point[1]);
    if (code == Math::SHAPE_TOUCH_INSIDE || code == Math::SHAPE_TOUCH_OUTSIDE) contact.count = 1;
    if (code == Math::SHAPE_TWO_CROSSINGS) contact.count = 2;
    return contact;
}

PointContact& NextRecordOf(DGEO_C& record, bool circles) {
    if (circles) return record.CurrentCircleContact();
    return record.CurrentSegmentContact();
}

void CountRecordOf(DGEO_C& record, bool circles) {
    if (circles)
        record.NextCircleContact();
    else
        record.NextSegmentContact();
}

void SetOwnId(PointContact& contact, bool circle, int32_t index, uint32_t id) {
    (circle ? contact.myCircleUserId : contact.myLineSegmentUserId)[index] = static_cast<int32_t>(id);
    (circle ? contact.myLineSegmentUserId : contact.myCircleUserId)[index] = FREE_USER_ID;
}

// One contact of two still objects' shapes, recorded and counted in both.
void RecordStillPair(DynamicObject& a, DynamicObject& b, bool aCircle, bool bCircle, uint32_t aShapeId,
                     uint32_t bShapeId, const StillContact& contact, const Vector2D& normal) {
    DGEO_C& recordA = a.collisionBuffer.geometryContacts.Current();
    DGEO_C& recordB = b.collisionBuffer.geometryContacts.Current();
    PointContact& mine = NextRecordOf(recordA, bCircle);
    PointContact& theirs = NextRecordOf(recordB, aCircle);
    mine.numberOfIntersectedPoints = theirs.numberOfIntersectedPoints = contact.count;
    for (int32_t k = 0; k < contact.count; ++k) {
        mine.contactPoint[k] = theirs.contactPoint[k] = contact.point[k];
        mine.normal[k] = normal;
        theirs.normal[k] = -normal;
    }
    mine.penetrationDistance = theirs.penetrationDistance = 0.0f;
    mine.userId = bShapeId;
    theirs.userId = aShapeId;
    SetOwnId(mine, aCircle, 0, aShapeId);
    SetOwnId(theirs, bCircle, 0, bShapeId);
    CountRecordOf(recordA, bCircle);
    CountRecordOf(recordB, aCircle);
}

// Adds the points of one own shape to a static shape's record: at most 4,
// the newest in the last places.
void AddStaticPoints(PointContact& record, const StillContact& contact, const Vector2D& normal, bool ownCircle,
                     uint32_t ownId) {
    int32_t& count = record.numberOfIntersectedPoints;
    count = std::min(count + contact.count, 4);
    for (int32_t k = 0; k < contact.count; ++k) {
        const int32_t index = count - contact.count + k;
        record.contactPoint[index] = contact.point[k];
        record.normal[index] = normal;
        SetOwnId(record, ownCircle, index, ownId);
    }
}

template <class Record>
void CommitStaticRecord(Record& record, const DynamicObject& object, const StaticCollisionShape& shape, uint32_t base,
                        uint8_t layer) {
    record.id = static_cast<int32_t>(MakeCollisionId(shape.serialId + base, layer, shape.zCollision));
    record.contactPosition = object.oldPosition;
    record.contactOrientation = object.oldOrientation;
    record.penetrationDistance = 0.0f;
    record.userId = shape.userId;
    record.owner = shape.owner;
}

}  // namespace

// ---------------------------------------------------------------- rectangles

void DynamicObject::CheckRectangleCollision(DynamicObject* other, uint8_t& layerIndex) {
    if (!other) return;
    DynamicObject& b = *other;
    stepBoundingRectangle = oldBoundingRectangle;
    b.stepBoundingRectangle = b.oldBoundingRectangle;
    const int32_t steps = std::max(interpolationSteps, b.interpolationSteps);
    if (steps < 1) return;
    const float s = 1.0f / static_cast<float>(steps);
    // Both objects step through their own motion in the common count of
    // steps; the start itself is not tested.
    SteppedRectangle mySteps(*this, steps), theirSteps(b, steps);
    for (int32_t step = 1; step <= steps; ++step) {
        const float t = static_cast<float>(step) * s;
        stepPosition = GetPointAtTime(Vector2D(), t);
        b.stepPosition = b.GetPointAtTime(Vector2D(), t);
        const KivRect mine = mySteps.Next(t);
        const KivRect theirs = theirSteps.Next(t);
        KivRect common;
        if (IntersectRectangles(mine, theirs, common)) {
            BRECT_C& ra = collisionBuffer.rectangleContacts.Current();
            BRECT_C& rb = b.collisionBuffer.rectangleContacts.Current();
            ra.rectangleIntersection = rb.rectangleIntersection = common;
            ra.id = static_cast<int32_t>(PartnerId(b, layerIndex));
            rb.id = static_cast<int32_t>(PartnerId(*this, layerIndex));
            ra.contactPosition = stepPosition;
            rb.contactPosition = b.stepPosition;
            ra.contactOrientation = rotationDelta * t + oldOrientation;
            rb.contactOrientation = b.rotationDelta * t + b.oldOrientation;
            ra.owner = b.owner;
            rb.owner = owner;
            collisionBuffer.NextRectangleContact();
            b.collisionBuffer.NextRectangleContact();
            return;
        }
        stepBoundingRectangle = mine;
        b.stepBoundingRectangle = theirs;
    }
}

// ---------------------------------------------------------------- the pair test

namespace {

// Both moved: sub-steps of the larger count until one has a contact; each
// object is placed at its own contact time, or at the other's when it has
// none of its own.
bool SweepBothMoving(DynamicObject& a, DynamicObject& b, uint8_t& layer) {
    const int32_t steps = std::max(a.interpolationSteps, b.interpolationSteps);
    if (steps < 1) return false;
    const float s = 1.0f / static_cast<float>(steps);
    for (int32_t step = 1; step <= steps; ++step) {
        const float i = static_cast<float>(step);
        float timeA = 2.0f, timeB = 2.0f;
        bool hitA = false, hitB = false;
        const auto collect = [&](bool testA, bool testB) {
            hitA = hitA || testA;
            hitB = hitB || testB;
        };
        bool testA = false, testB = false;
        a.SweepSegmentsAgainstMovingSegments(&b, layer, s, i, timeA, timeB, testA, testB);
        collect(testA, testB);
        testA = testB = false;
        a.SweepSegmentsAgainstMovingCircles(&b, layer, s, i, timeA, timeB, testA, testB);
        collect(testA, testB);
        testA = testB = false;
        b.SweepSegmentsAgainstMovingCircles(&a, layer, s, i, timeB, timeA, testB, testA);
        collect(testA, testB);
        testA = testB = false;
        a.SweepCirclesAgainstMovingCircles(&b, layer, s, i, timeA, timeB, testA, testB);
        collect(testA, testB);
        if (!hitA && !hitB) continue;

        DGEO_C& recordA = a.collisionBuffer.geometryContacts.Current();
        DGEO_C& recordB = b.collisionBuffer.geometryContacts.Current();
        if (hitA) {
            const float t = (i - 1.0f) * s + s * std::min(timeA, 1.0f);
            SetContactPose(recordA, a, t);
            if (!hitB) SetContactPose(recordB, b, t);
        }
        if (hitB) {
            const float t = (i - 1.0f) * s + s * std::min(timeB, 1.0f);
            SetContactPose(recordB, b, t);
            if (!hitA) SetContactPose(recordA, a, t);
        }
        return true;
    }
    return false;
}

// Only a moved: sub-steps of its own count against b held at its pose.
bool SweepOneMoving(DynamicObject& a, DynamicObject& b, uint8_t& layer) {
    const int32_t steps = a.interpolationSteps;
    if (steps < 1) return false;
    const float s = 1.0f / static_cast<float>(steps);
    for (int32_t step = 1; step <= steps; ++step) {
        const float i = static_cast<float>(step);
        float time = 2.0f;
        bool found = a.SweepSegmentsAgainstSegments(&b, layer, s, i, time);
        found = a.SweepSegmentsAgainstCircles(&b, layer, s, i, time) || found;
        found = a.SweepCirclesAgainstSegments(&b, layer, s, i, time) || found;
        found = a.SweepCirclesAgainstCircles(&b, layer, s, i, time) || found;
        if (!found) continue;
        SetContactPose(a.collisionBuffer.geometryContacts.Current(), a, (i - 1.0f) * s + s * std::min(time, 1.0f));
        SetOldContactPose(b.collisionBuffer.geometryContacts.Current(), b);
        return true;
    }
    return false;
}

// Neither moved: the plain tests at the old poses, when a asks for them.
bool TestBothStill(DynamicObject& a, DynamicObject& b, uint8_t& layer) {
    if (!a.updateOnIdle) return false;
    bool found = a.CheckLineSegmentsAgainstLineSegments(&b, layer);
    found = a.CheckLineSegmentsAgainstCircles(&b, layer) || found;
    found = a.CheckCirclesAgainstLineSegments(&b, layer) || found;
    found = a.CheckCirclesAgainstCircles(&b, layer) || found;
    if (!found) return false;
    SetOldContactPose(a.collisionBuffer.geometryContacts.Current(), a);
    SetOldContactPose(b.collisionBuffer.geometryContacts.Current(), b);
    return true;
}

}  // namespace

void DynamicObject::CheckDynamicCollision(DynamicObject* other, uint8_t& layerIndex) {
    if (!other || other == this) return;
    DynamicObject& b = *other;
    bool contact;
    if (interpolation && b.interpolation)
        contact = SweepBothMoving(*this, b, layerIndex);
    else if (interpolation)
        contact = SweepOneMoving(*this, b, layerIndex);
    else
        contact = TestBothStill(*this, b, layerIndex);
    if (!contact) return;

    DGEO_C& recordA = collisionBuffer.geometryContacts.Current();
    DGEO_C& recordB = b.collisionBuffer.geometryContacts.Current();
    recordA.id = static_cast<int32_t>(PartnerId(b, layerIndex));
    recordA.owner = b.owner;
    recordB.id = static_cast<int32_t>(PartnerId(*this, layerIndex));
    recordB.owner = owner;
    collisionBuffer.NextGeometryContact();
    b.collisionBuffer.NextGeometryContact();
}

// ---------------------------------------------------------------- two still objects

bool DynamicObject::CheckLineSegmentsAgainstLineSegments(DynamicObject* other, uint8_t&) {
    bool found = false;
    for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
        for (size_t j = 0; j < FrameSegmentCount(*other); ++j) {
            const StillContact contact = SegmentPoints(oldWorldLineSegments[k], other->oldWorldLineSegments[j]);
            if (contact.count == 0) continue;
            const LineSegment2D& piece = SegmentPiece(*other, j);
            RecordStillPair(*this, *other, false, false, FrameSegmentUserId(*this, k), FrameSegmentUserId(*other, j), contact,
                            FrontNormal(Math::Normalized(piece.B - piece.A)));
            found = true;
        }
    }
    return found;
}

bool DynamicObject::CheckLineSegmentsAgainstCircles(DynamicObject* other, uint8_t&) {
    bool found = false;
    for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
        const LineSegment2D& piece = SegmentPiece(*this, k);
        const Vector2D d = Math::Normalized(piece.B - piece.A);
        for (size_t j = 0; j < FrameCircleCount(*other); ++j) {
            const StillContact contact = SegmentCirclePoints(oldWorldLineSegments[k], other->oldWorldCircles[j]);
            if (contact.count == 0) continue;
            RecordStillPair(*this, *other, false, true, FrameSegmentUserId(*this, k), FrameCircleUserId(*other, j), contact,
                            Vector2D(d.y, -d.x));
            found = true;
        }
    }
    return found;
}

bool DynamicObject::CheckCirclesAgainstLineSegments(DynamicObject* other, uint8_t&) {
    bool found = false;
    for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
        for (size_t j = 0; j < FrameSegmentCount(*other); ++j) {
            const StillContact contact = SegmentCirclePoints(other->oldWorldLineSegments[j], oldWorldCircles[k]);
            if (contact.count == 0) continue;
            const LineSegment2D& piece = SegmentPiece(*other, j);
            RecordStillPair(*this, *other, true, false, FrameCircleUserId(*this, k), FrameSegmentUserId(*other, j), contact,
                            FrontNormal(Math::Normalized(piece.B - piece.A)));
            found = true;
        }
    }
    return found;
}

bool DynamicObject::CheckCirclesAgainstCircles(DynamicObject* other, uint8_t&) {
    bool found = false;
    for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
        for (size_t j = 0; j < FrameCircleCount(*other); ++j) {
            const StillContact contact = CirclePoints(oldWorldCircles[k], other->oldWorldCircles[j]);
            if (contact.count == 0) continue;
            // Between the centres where the circles stand: centres taken in
            // each object's own space coincide whenever both circles sit on
            // their objects' origins, and give no direction at all.
            const Vector2D normal = Math::Normalized(oldWorldCircles[k].center - other->oldWorldCircles[j].center);
            RecordStillPair(*this, *other, true, true, FrameCircleUserId(*this, k), FrameCircleUserId(*other, j), contact,
                            normal);
            found = true;
        }
    }
    return found;
}

// ---------------------------------------------------------------- a still object against static shapes

void DynamicObject::CheckStaticCollision(StaticCollisionLineSegment* segment, uint8_t& layerIndex) {
    if (!segment || !segment->lineSegment) return;
    const LineSegment2D& shape = *segment->lineSegment;
    const Vector2D normal = FrontNormal(Math::Normalized(shape.B - shape.A));
    LNS_C& record = collisionBuffer.segmentContacts.Current();
    bool added = false;
    for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
        const StillContact contact = SegmentPoints(oldWorldLineSegments[k], shape);
        if (contact.count == 0) continue;
        AddStaticPoints(record, contact, normal, false, FrameSegmentUserId(*this, k));
        added = true;
    }
    for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
        const StillContact contact = SegmentCirclePoints(shape, oldWorldCircles[k]);
        if (contact.count == 0) continue;
        AddStaticPoints(record, contact, normal, true, FrameCircleUserId(*this, k));
        added = true;
    }
    if (!added) return;
    CommitStaticRecord(record, *this, *segment, STATIC_LINE_SEGMENT_BASE, layerIndex);
    collisionBuffer.NextSegmentContact();
}

void DynamicObject::CheckStaticCollision(StaticCollisionCircle* circle, uint8_t& layerIndex) {
    if (!circle || !circle->circle) return;
    const Circle2D& shape = *circle->circle;
    CIR_C& record = collisionBuffer.circleContacts.Current();
    bool added = false;
    for (size_t k = 0; k < FrameSegmentCount(*this); ++k) {
        const StillContact contact = SegmentCirclePoints(oldWorldLineSegments[k], shape);
        if (contact.count == 0) continue;
        const LineSegment2D& piece = SegmentPiece(*this, k);
        const Vector2D d = Math::Normalized(piece.B - piece.A);
        AddStaticPoints(record, contact, Vector2D(d.y, -d.x), false, FrameSegmentUserId(*this, k));
        added = true;
    }
    for (size_t k = 0; k < FrameCircleCount(*this); ++k) {
        const StillContact contact = CirclePoints(oldWorldCircles[k], shape);
        if (contact.count == 0) continue;
        // From the static centre to this circle's centre, both in the world.
        const Vector2D normal = Math::Normalized(oldWorldCircles[k].center - shape.center);
        AddStaticPoints(record, contact, normal, true, FrameCircleUserId(*this, k));
        added = true;
    }
    if (!added) return;
    CommitStaticRecord(record, *this, *circle, STATIC_CIRCLE_BASE, layerIndex);
    collisionBuffer.NextCircleContact();
}

}  // namespace Collision2D
