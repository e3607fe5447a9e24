// Placing a dynamic object's geometry: attaching its collision actor and,
// at the start of every layer pass, its world rectangles and shapes at the
// old and the new pose.

#include <cmath>
#include <limits>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionGrid.h"
#include "collision/Collision_Counters.h"
#include "collision/Collision_DynamicObject.h"

namespace Collision2D {

namespace {

// The frame of the actor with strictly the most shapes of one kind; the first
// one found wins a tie. Null when no frame has any.
template <class Count>
const CollisionFrame* LargestFrame(const CollisionActor& actor, Count count) {
    // Starts from a count of zero, so a frame wins only with at least one shape of the kind, and
    // the strict comparison keeps the first frame met on a tie; null animations and null frames
    // are skipped. Example: frames with 3, 5 and 5 segments give the first 5-segment frame.
    const CollisionFrame* largest = nullptr;
    size_t most = 0;
    for (const CollisionAnimation* animation : actor.animations) {
        if (!animation) continue;
        for (const CollisionFrame* frame : animation->frames) {
            if (frame && count(*frame) > most) {
                most = count(*frame);
                largest = frame;
            }
        }
    }
    return largest;
}

// Pushing one shape onto all three lists keeps entry i lined up across the old, current and
// scratch lists.
template <class Shape>
void AppendToAll(const Shape& shape, std::vector<Shape>& a, std::vector<Shape>& b, std::vector<Shape>& c) {
    a.push_back(shape);
    b.push_back(shape);
    c.push_back(shape);
}

// Only lengthens a list, never shortens it; the added entries are value-initialised shapes.
template <class Shape>
void GrowAll(size_t size, std::vector<Shape>& a, std::vector<Shape>& b, std::vector<Shape>& c) {
    for (auto* list : {&a, &b, &c})
        if (list->size() < size) list->resize(size);
}

// Added slots are null; UpdateGeometry then writes every slot below the frame's counts, and slots
// past them keep whatever an earlier frame left.
template <class Entry>
void Lengthen(std::vector<const Entry*>& list, size_t size) {
    if (list.size() < size) list.resize(size, nullptr);
}

}  // namespace

// The actor is stored even when null, and a null actor returns before the frame or the lists are
// touched. A missing (animation, frame) makes the current frame null but keeps the rectangles.
// SizeWorldShapes appends, so calling this twice without clearing lengthens the world lists again.
void DynamicObject::AttachCollisionActor(CollisionActor* actor, int32_t animation, int32_t frame) {
    collisionActor = actor;
    if (!actor) return;
    currentFrame = actor->GetFrame(animation, frame);
    if (currentFrame)
        oldBoundingRectangle = currentBoundingRectangle = sweptBoundingRectangle = stepBoundingRectangle =
            currentFrame->rectangleNoFlip;
    SizeWorldShapes();
}

// Empties all nine world lists first, so that the appends in SizeWorldShapes start from zero
// entries instead of adding to the old actor's.
void DynamicObject::SetCollisionActor(CollisionActor* actor, int32_t animation, int32_t frame) {
    for (auto* list : {&oldWorldLineSegments, &currentWorldLineSegments, &scratchWorldLineSegments}) list->clear();
    for (auto* list : {&oldWorldCircles, &currentWorldCircles, &scratchWorldCircles}) list->clear();
    for (auto* list : {&oldWorldHotSpots, &currentWorldHotSpots, &scratchWorldHotSpots}) list->clear();
    AttachCollisionActor(actor, animation, frame);
}

// Dereferences the actor, so it must be non-null; AttachCollisionActor checks this. Each kind is
// sized from its own largest frame, so segments may come from one frame and circles from another.
// Each entry is seeded with the shape's no-flip form, or a default shape when it has none.
void DynamicObject::SizeWorldShapes() {
    const CollisionActor& actor = *collisionActor;
    if (const CollisionFrame* frame = LargestFrame(actor, [](const CollisionFrame& f) { return f.segmentList.size(); }))
        for (const DynamicCollisionLineSegment* shape : frame->segmentList)
            AppendToAll(shape->GetForm(FLIP_NONE) ? *shape->GetForm(FLIP_NONE) : Math::LineSegment2D(),
                        oldWorldLineSegments, currentWorldLineSegments, scratchWorldLineSegments);
    if (const CollisionFrame* frame = LargestFrame(actor, [](const CollisionFrame& f) { return f.circleList.size(); }))
        for (const DynamicCollisionCircle* shape : frame->circleList)
            AppendToAll(shape->GetForm(FLIP_NONE) ? *shape->GetForm(FLIP_NONE) : Math::Circle2D(), oldWorldCircles,
                        currentWorldCircles, scratchWorldCircles);
    if (const CollisionFrame* frame = LargestFrame(actor, [](const CollisionFrame& f) { return f.hotSpotList.size(); }))
        for (const DynamicCollisionHotSpot* shape : frame->hotSpotList)
            AppendToAll(shape->GetForm(FLIP_NONE) ? *shape->GetForm(FLIP_NONE) : Math::Vector2D(), oldWorldHotSpots,
                        currentWorldHotSpots, scratchWorldHotSpots);
}

// Needs a current frame; UpdateGeometry calls it only after checking for one. Lists already longer
// than the frame's counts are left as they are.
void DynamicObject::FitWorldShapes() {
    GrowAll(currentFrame->segmentList.size(), oldWorldLineSegments, currentWorldLineSegments, scratchWorldLineSegments);
    GrowAll(currentFrame->circleList.size(), oldWorldCircles, currentWorldCircles, scratchWorldCircles);
    GrowAll(currentFrame->hotSpotList.size(), oldWorldHotSpots, currentWorldHotSpots, scratchWorldHotSpots);
}

// With no actor or no frame, the early return comes before the buffer reset, so the results of the
// last pass stay readable. The motion counts as interpolated when either the position or the
// orientation changed.
void DynamicObject::UpdateGeometry() {
    currentFrame = collisionActor ? collisionActor->GetFrame(animationIndex, frameIndex) : nullptr;
    if (!currentFrame) return;
    const CollisionFrame& frame = *currentFrame;

    collisionBuffer.Reset();
    interpolation = position != oldPosition || orientation != oldOrientation;
    displacement = position - oldPosition;
    rotationDelta = orientation - oldOrientation;

    // One sub-step per unit of travel or degree of turn, to the nearest whole.
    const double turn = std::fabs(static_cast<double>(rotationDelta)) + 0.5;
    const double travel = static_cast<double>(displacement.Length()) + 0.5;
    // The larger of turn and travel picks the count, clamped to [1, maximum interpolation value].
    // Example: displacement (3, 4) and a 2-degree turn give travel 5.5 and turn 2.5, hence 5
    // steps, each moving (0.6, 0.8) and turning 0.4 degrees. A still object gets 0.5 for both,
    // truncated to 0 and raised to 1.
    int32_t steps = TruncateToInt(turn > travel ? turn : travel);
    if (steps < 1) steps = 1;
    if (steps > GetMaximumInterpolationValue()) steps = GetMaximumInterpolationValue();
    interpolationSteps = steps;
    const float inverse = 1.0f / static_cast<float>(steps);
    stepDisplacement = displacement * inverse;
    stepRotation = rotationDelta * inverse;

    // The pieces of the current flips.
    const FlipForm form = SelectFlipForm(hFlip, vFlip);
    // The pointer lists may be shorter than this frame's counts and are indexed directly below, so
    // they are lengthened first.
    Lengthen(frameLineSegments, frame.segmentList.size());
    Lengthen(frameCircles, frame.circleList.size());
    Lengthen(frameHotSpots, frame.hotSpotList.size());
    for (size_t i = 0; i < frame.segmentList.size(); ++i) frameLineSegments[i] = frame.segmentList[i]->GetForm(form);
    for (size_t i = 0; i < frame.circleList.size(); ++i) frameCircles[i] = frame.circleList[i]->GetForm(form);
    for (size_t i = 0; i < frame.hotSpotList.size(); ++i) frameHotSpots[i] = frame.hotSpotList[i]->GetForm(form);
    // Overwrites the object's rectangle with the frame's rectangle for the current flips on every
    // pass.
    boundingRectangle = frame.GetRectangle(form);

    // Both end boxes use the same flipped rectangle; the swept box is the union of the two end
    // boxes.
    oldBoundingRectangle = PoseRectangle(boundingRectangle, oldPosition, oldOrientation);
    currentBoundingRectangle = PoseRectangle(boundingRectangle, position, orientation);
    UniteRectangles(oldBoundingRectangle, currentBoundingRectangle, sweptBoundingRectangle);

    // The world shapes at both poses.
    FitWorldShapes();
    const Math::Matrix3 oldPose = PoseMatrix(oldPosition, oldOrientation);
    const Math::Matrix3 newPose = PoseMatrix(position, orientation);
    for (size_t i = 0; i < frame.segmentList.size(); ++i) {
        // A piece with no form for these flips is placed as a default segment.
        const Math::LineSegment2D piece = frameLineSegments[i] ? *frameLineSegments[i] : Math::LineSegment2D();
        oldWorldLineSegments[i] = Math::LineSegment2D(oldPose.TransformPoint(piece.A), oldPose.TransformPoint(piece.B));
        currentWorldLineSegments[i] =
            Math::LineSegment2D(newPose.TransformPoint(piece.A), newPose.TransformPoint(piece.B));
    }
    for (size_t i = 0; i < frame.circleList.size(); ++i) {
        const Math::Circle2D piece = frameCircles[i] ? *frameCircles[i] : Math::Circle2D();
        oldWorldCircles[i] = Math::Circle2D(oldPose.TransformPoint(piece.center), piece.radius);
        currentWorldCircles[i] = Math::Circle2D(newPose.TransformPoint(piece.center), piece.radius);
    }
    // The old pose plus the deltas is the new pose in exact arithmetic, so current hot spots sit
    // at the new pose like the other shapes.
    const Math::Matrix3 hotSpotPose = PoseMatrix(oldPosition + displacement, oldOrientation + rotationDelta);
    for (size_t i = 0; i < frame.hotSpotList.size(); ++i) {
        const Math::Vector2D piece = frameHotSpots[i] ? *frameHotSpots[i] : Math::Vector2D();
        oldWorldHotSpots[i] = oldPose.TransformPoint(piece);
        currentWorldHotSpots[i] = hotSpotPose.TransformPoint(piece);
    }

    // Runs after both poses are written, because ShapeBox reads the world lists. Clearing the
    // candidates leaves the grid entry of this pass to refill them.
    shapeSweepBox = ShapeBox(frame);
    candidateCount = 0;
}

// The box starts inverted (left at the float maximum, right at its negative), so a frame with no
// segments and no circles yields an inverted box. Hot spots are not included, and circles widen it
// by their radius. Example: a circle of radius 2 at (10, 0) old and (14, 0) new gives left 8,
// right 16, bottom -2, top 2.
KivRect DynamicObject::ShapeBox(const CollisionFrame& frame) const {
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = -left, top = -left;
    const auto take = [&](const Math::Vector2D& p, float reach) {
        if (p.x - reach < left) left = p.x - reach;
        if (p.x + reach > right) right = p.x + reach;
        if (p.y - reach < bottom) bottom = p.y - reach;
        if (p.y + reach > top) top = p.y + reach;
    };
    for (size_t i = 0; i < frame.segmentList.size(); ++i) {
        for (const Math::LineSegment2D* s : {&oldWorldLineSegments[i], &currentWorldLineSegments[i]}) {
            take(s->A, 0.0f);
            take(s->B, 0.0f);
        }
    }
    for (size_t i = 0; i < frame.circleList.size(); ++i) {
        take(oldWorldCircles[i].center, oldWorldCircles[i].radius);
        take(currentWorldCircles[i].center, currentWorldCircles[i].radius);
    }
    return KivRect(top, left, right, bottom);
}

}  // namespace Collision2D
