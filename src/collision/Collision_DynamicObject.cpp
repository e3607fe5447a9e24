/*
 * Keeps the pose of one collision object across a pass: the old and current position and
 * orientation, and the displacement and turn between them. GetPointAtTime poses a point at any
 * fraction of that move through PoseMatrix, which caches the rotation of the last angle asked for.
 * AddCandidate collects slot numbers without duplicates in a vector whose used part is
 * candidateCount. Save and Load share one fixed field order, and Load checks counts and ranges as
 * it reads.
 */
#include "collision/Collision_DynamicObject.h"

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_Counters.h"
#include "core/Core_File.h"

namespace Collision2D {

// A new object starts with no candidates and a capacity of one growth step; Load checks the kind
// tag set here.
DynamicObject::DynamicObject() : candidates(), candidateCapacity(CANDIDATE_GROWTH) { kind = KIND_DYNAMIC_OBJECT; }

// The copy takes the pose, deltas, cells and candidates, but gets slot index 0 and attaches the
// other's actor through AttachCollisionActor instead of copying the field.
DynamicObject::DynamicObject(const DynamicObject& other)
    : MainCollisionObject(other),
      slotIndex(0),
      zCollision(other.zCollision),
      oldPosition(other.oldPosition),
      position(other.position),
      stepPosition(other.stepPosition),
      center(other.center),
      oldOrientation(other.oldOrientation),
      orientation(other.orientation),
      spareVector(other.spareVector),
      spareValue(other.spareValue),
      displacement(other.displacement),
      rotationDelta(other.rotationDelta),
      stepDisplacement(other.stepDisplacement),
      stepRotation(other.stepRotation),
      updateOnIdle(other.updateOnIdle),
      interpolation(other.interpolation),
      interpolationSteps(other.interpolationSteps),
      canCollide(other.canCollide),
      cellMinColumn(other.cellMinColumn),
      cellMaxColumn(other.cellMaxColumn),
      cellMinRow(other.cellMinRow),
      cellMaxRow(other.cellMaxRow),
      candidates(other.candidates),
      candidateCapacity(other.candidateCapacity),
      candidateCount(other.candidateCount),
      collisionType(other.collisionType),
      collisionThickness(other.collisionThickness),
      boundingRectangleCheckingTileMap(other.boundingRectangleCheckingTileMap) {
    kind = KIND_DYNAMIC_OBJECT;
    if (other.collisionActor) AttachCollisionActor(other.collisionActor, 0, 0);
    // Set after the attach, so the copy ends with the other's frame indices and flips whatever the
    // attach stored.
    animationIndex = other.animationIndex;
    frameIndex = other.frameIndex;
    hFlip = other.hFlip;
    vFlip = other.vFlip;
}

DynamicObject::~DynamicObject() { ReleaseBuffers(); }

// Frees the candidate storage, clears every world and frame shape list and drops the actor and
// frame pointers; the destructor and Load both start from here.
void DynamicObject::ReleaseBuffers() {
    candidates.clear();
    candidates.shrink_to_fit();
    candidateCount = 0;
    for (auto* list : {&oldWorldLineSegments, &currentWorldLineSegments, &scratchWorldLineSegments}) list->clear();
    for (auto* list : {&oldWorldCircles, &currentWorldCircles, &scratchWorldCircles}) list->clear();
    for (auto* list : {&oldWorldHotSpots, &currentWorldHotSpots, &scratchWorldHotSpots}) list->clear();
    frameLineSegments.clear();
    frameCircles.clear();
    frameHotSpots.clear();
    collisionActor = nullptr;
    currentFrame = nullptr;
}

void DynamicObject::SetCurrentCollisionFrame(int32_t animation, int32_t frame, bool horizontalFlip, bool verticalFlip) {
    animationIndex = animation;
    frameIndex = frame;
    hFlip = horizontalFlip;
    vFlip = verticalFlip;
}

void DynamicObject::SetBoundingRectangle(const KivRect& rectangle, bool computeFlips) {
    if (currentFrame) currentFrame->SetBoundingRectangle(rectangle, computeFlips);
}

Math::Vector2D DynamicObject::GetCurrentHotSpot(uint8_t index) const {
    if (index < currentWorldHotSpots.size()) return currentWorldHotSpots[index];
    return Math::Vector2D();
}

// ---------------------------------------------------------------- pose

void DynamicObject::SetCenter(const Math::Vector2D& point) {
    // Keeps position + center, the offset PoseMatrix uses, unchanged: position (10,0), center
    // (2,0), point (5,0) gives position (7,0), sum 12 before and after.
    position = position + center - point;
    center = point;
}

// The old pose becomes the current one, so both deltas come out zero for finite values; the
// bounding rectangle is re-posed from the unflipped frame rectangle only when a frame is set.
void DynamicObject::ResetOldState() {
    oldPosition = position;
    oldOrientation = orientation;
    if (currentFrame)
        currentBoundingRectangle = PoseRectangle(currentFrame->rectangleNoFlip, position, orientation);
    displacement = position - oldPosition;
    rotationDelta = orientation - oldOrientation;
}

// Unlike ResetOldState, leaves the deltas and the bounding rectangle as they were.
void DynamicObject::StoreOldState() {
    oldPosition = position;
    oldOrientation = orientation;
}

Math::Matrix3 DynamicObject::PoseMatrix(const Math::Vector2D& at, float degrees) const {
    // Translation(at + center) x Rotation(degrees) x Translation(-center),
    // written out as the matrix product adds its terms: every sum starts
    // from +0, which turns a zero of either sign into +0, and the terms that
    // are zeros change nothing else (for finite places), so the floats are
    // the product's, signed zeros included. The rotation of the last angle
    // is kept, its zeros made +0 as the product makes them: most objects do
    // not turn, and the sub-stepped tests ask for many poses of one pass.
    // Angles equal as numbers (0 and -0) then give the same rotation.
    if (!(degrees == poseRotationDegrees)) {
        // The test is written as !(==), so a NaN angle never matches the cache and is rebuilt on
        // each call.
        poseRotation = Math::Matrix3::Rotation(degrees);
        for (float& e : poseRotation.m) e = 0.0f + e;
        poseRotationDegrees = degrees;
    }
    Math::Matrix3 pose = poseRotation;
    const Math::Vector2D moved = at + center;
    // m[2] and m[5] are the translation column. At 0 degrees with center (1,2) and at (3,4): m[2]
    // = -1 + 0 + 4 = 3 and m[5] = 0 - 2 + 6 = 4, a pure move by at.
    pose.m[2] = ((0.0f + pose.m[0] * -center.x) + pose.m[1] * -center.y) + (0.0f + moved.x);
    pose.m[5] = ((0.0f + pose.m[3] * -center.x) + pose.m[4] * -center.y) + (0.0f + moved.y);
    return pose;
}

KivRect DynamicObject::PoseRectangle(const KivRect& local, const Math::Vector2D& at, float degrees) const {
    // Shifts the local rectangle by -center and passes at + center as the offset, the same split
    // of the pose that PoseMatrix uses.
    const KivRect aboutCentre(local.top - center.y, local.left - center.x, local.right - center.x,
                              local.bottom - center.y);
    const Math::Vector2D offset = at + center;
    KivRect out;
    TransformRectangle(aboutCentre, out, offset.x, offset.y, degrees);
    return out;
}

Math::Vector2D DynamicObject::GetPointAtTime(const Math::Vector2D& p, float t) const {
    // t = 0 gives the old pose, t = 1 the full move; oldPosition (0,0), displacement (10,0) and t
    // = 0.5 pose the point at (5,0).
    return PoseMatrix(oldPosition + displacement * t, oldOrientation + rotationDelta * t).TransformPoint(p);
}

Math::Vector2D DynamicObject::MovePointForward(const Math::Vector2D& p, float t) const {
    // Applies only the delta part, turning about the origin rather than the centre and then
    // moving; the old pose plays no part.
    return (Math::Matrix3::Translation(displacement * t) * Math::Matrix3::Rotation(rotationDelta * t)).TransformPoint(p);
}

Math::Vector2D DynamicObject::MovePointBackward(const Math::Vector2D& p, float t) const {
    // Negates both the translation and the rotation of MovePointForward, composed in the same
    // order.
    return (Math::Matrix3::Translation(-(displacement * t)) * Math::Matrix3::Rotation(-(rotationDelta * t)))
        .TransformPoint(p);
}

// ---------------------------------------------------------------- candidates

void DynamicObject::AddCandidate(int32_t slot) {
    // A linear scan of the used part keeps a slot from being added twice.
    for (int32_t i = 0; i < candidateCount; ++i)
        if (candidates[static_cast<size_t>(i)] == slot) return;
    // An entry the vector already holds past candidateCount is overwritten before the vector
    // grows.
    if (static_cast<size_t>(candidateCount) < candidates.size())
        candidates[static_cast<size_t>(candidateCount)] = slot;
    else
        candidates.push_back(slot);
    ++candidateCount;
    // candidateCapacity is a count kept and saved beside the vector; nothing here sizes the vector
    // from it. When the count reaches it, it grows by CANDIDATE_GROWTH.
    if (candidateCount >= candidateCapacity) candidateCapacity += CANDIDATE_GROWTH;
}

// ---------------------------------------------------------------- streams

void DynamicObject::Save(Core::File& file) const {
    Core::WriteInt32(file, kind);
    Core::WriteInt32(file, animationIndex);
    Core::WriteInt32(file, frameIndex);
    // Each object carries the process-wide maximum interpolation value, not one of its own.
    Core::WriteInt32(file, GetMaximumInterpolationValue());
    Core::WriteInt32(file, slotIndex);
    Core::WriteByte(file, zCollision);
    oldPosition.Save(file);
    position.Save(file);
    stepPosition.Save(file);
    Core::WriteFloat(file, oldOrientation);
    Core::WriteFloat(file, orientation);
    spareVector.Save(file);
    Core::WriteFloat(file, spareValue);
    displacement.Save(file);
    Core::WriteFloat(file, rotationDelta);
    stepDisplacement.Save(file);
    Core::WriteFloat(file, stepRotation);
    Core::WriteBool(file, updateOnIdle);
    // Only the sizes of the frame-shape lists are stored; Load refills them with empty entries.
    Core::WriteInt32(file, static_cast<int32_t>(frameLineSegments.size()));
    Core::WriteInt32(file, static_cast<int32_t>(frameCircles.size()));
    Core::WriteInt32(file, static_cast<int32_t>(frameHotSpots.size()));
    boundingRectangle.Save(file);
    Core::WriteBool(file, hFlip);
    Core::WriteBool(file, vFlip);
    Core::WriteBool(file, interpolation);
    Core::WriteInt32(file, interpolationSteps);
    for (bool flag : canCollide) Core::WriteBool(file, flag);
    Core::WriteInt32(file, cellMinColumn);
    Core::WriteInt32(file, cellMaxColumn);
    Core::WriteInt32(file, cellMinRow);
    Core::WriteInt32(file, cellMaxRow);
    Core::WriteInt32(file, candidateCapacity);
    Core::WriteInt32(file, candidateCount);
    // Only the used candidates are written, not entries past the count.
    for (int32_t i = 0; i < candidateCount; ++i) Core::WriteInt32(file, candidates[static_cast<size_t>(i)]);
    Core::WriteByte(file, collisionType);
    Core::WriteFloat(file, collisionThickness);
    collisionBuffer.Save(file);
    Core::WriteBool(file, boundingRectangleCheckingTileMap);
}

void DynamicObject::Load(Core::File& file) {
    auto fail = [&file] { file.SetFailed(); };
    // A stream that fails part way leaves empty shape and candidate lists and the fields read so
    // far.
    ReleaseBuffers();
    MainCollisionObject::Load(file);
    Core::ReadInt32(file, animationIndex);
    Core::ReadInt32(file, frameIndex);
    int32_t maximumInterpolation = 0;
    Core::ReadInt32(file, maximumInterpolation);
    Core::ReadInt32(file, slotIndex);
    // The checks below do not run on values from a failed read.
    if (file.HasFailed()) return;
    // Rejects another kind, an interpolation value the setter could not have stored, or a slot
    // outside 0..MAX_DYNAMIC_OBJECT_SLOT.
    if (kind != KIND_DYNAMIC_OBJECT || !IsValidMaximumInterpolationValue(maximumInterpolation) || slotIndex < 0 ||
        slotIndex > MAX_DYNAMIC_OBJECT_SLOT)
        return fail();
    // Loading sets the process-wide value, so the last object loaded decides it for all objects.
    SetMaximumInterpolationValue(maximumInterpolation);
    uint8_t z = 0;
    Core::ReadByte(file, z);
    zCollision = StoredZCollision(z);
    oldPosition.Load(file);
    position.Load(file);
    stepPosition.Load(file);
    Core::ReadFloat(file, oldOrientation);
    Core::ReadFloat(file, orientation);
    spareVector.Load(file);
    Core::ReadFloat(file, spareValue);
    displacement.Load(file);
    Core::ReadFloat(file, rotationDelta);
    stepDisplacement.Load(file);
    Core::ReadFloat(file, stepRotation);
    Core::ReadBool(file, updateOnIdle);
    // The frame-shape lists get empty entries, filled by the next placement.
    int32_t sizes[3] = {0, 0, 0};
    // A count that ReadCount refuses ends the load before any list is resized.
    for (int32_t& size : sizes)
        if (!Core::ReadCount(file, size, 0, MAX_LOADED_FRAME_SHAPES)) return;
    frameLineSegments.assign(static_cast<size_t>(sizes[0]), nullptr);
    frameCircles.assign(static_cast<size_t>(sizes[1]), nullptr);
    frameHotSpots.assign(static_cast<size_t>(sizes[2]), nullptr);
    boundingRectangle.Load(file);
    Core::ReadBool(file, hFlip);
    Core::ReadBool(file, vFlip);
    Core::ReadBool(file, interpolation);
    Core::ReadInt32(file, interpolationSteps);
    if (file.HasFailed()) return;
    if (interpolationSteps < 1 || interpolationSteps > MAXIMUM_INTERPOLATION_CAP) return fail();
    for (bool& flag : canCollide) Core::ReadBool(file, flag);
    Core::ReadInt32(file, cellMinColumn);
    Core::ReadInt32(file, cellMaxColumn);
    Core::ReadInt32(file, cellMinRow);
    Core::ReadInt32(file, cellMaxRow);
    int32_t capacity = 0, count = 0;
    Core::ReadInt32(file, capacity);
    if (!Core::ReadCount(file, count, 4, MAX_DYNAMIC_OBJECT_SLOT)) return;
    // The capacity may pass the slot limit by one growth step, as AddCandidate adds
    // CANDIDATE_GROWTH once the count reaches the capacity.
    if (capacity < count || capacity > MAX_DYNAMIC_OBJECT_SLOT + CANDIDATE_GROWTH) return fail();
    // Read into a local vector and committed only after the whole stream has loaded, so a failure
    // leaves the list as ReleaseBuffers left it.
    std::vector<int32_t> loadedCandidates(static_cast<size_t>(count));
    for (int32_t& slot : loadedCandidates) Core::ReadInt32(file, slot);
    Core::ReadByte(file, collisionType);
    Core::ReadFloat(file, collisionThickness);
    if (file.HasFailed()) return;
    collisionBuffer.Load(file);
    Core::ReadBool(file, boundingRectangleCheckingTileMap);
    // Any failure so far, the buffer's included, returns before the candidates are committed.
    if (file.HasFailed()) return;
    candidates = std::move(loadedCandidates);
    candidateCapacity = capacity;
    candidateCount = count;
}

}  // namespace Collision2D
