/*
 * Builds, stores and reads back a sprite's collision outline. Frames own their shapes through raw
 * pointers. Animations and actors hold raw pointers to frames and animations that their
 * destructors do not free; DeleteCollisionActor does. Save writes depth-first: the actor's
 * animation count, then per animation its frame count, then per frame four rectangles and three
 * counted shape lists. Each Load reads its whole block into unique_ptr holders first and moves the
 * results into the raw lists only when nothing failed, so a damaged stream frees what it made and
 * leaves the target unchanged. Loading appends to the existing lists rather than replacing them.
 */
#include "collision/Collision_CollisionActor.h"

#include "core/Core_File.h"

namespace Collision2D {

// ---------------------------------------------------------------- frame

void CollisionFrame::SetBoundingRectangle(const KivRect& r, bool computeFlips) {
    rectangleNoFlip = r;
    if (!computeFlips) {
        rectangleHVFlip = rectangleHFlip = rectangleVFlip = r;
        return;
    }
    // With computeFlips, each mirrored form negates and swaps the pair of edges across the flipped
    // axis, and HV does both pairs. An edge pair of -10 and 30 becomes -30 and 10, so the smaller
    // value still comes first.
    rectangleHVFlip = KivRect(-r.bottom, -r.right, -r.left, -r.top);
    rectangleHFlip = KivRect(r.top, -r.right, -r.left, r.bottom);
    rectangleVFlip = KivRect(-r.bottom, r.left, r.right, -r.top);
}

// Any form other than the three flips gives the unflipped rectangle.
const KivRect& CollisionFrame::GetRectangle(FlipForm form) const {
    switch (form) {
        case FLIP_HV: return rectangleHVFlip;
        case FLIP_H: return rectangleHFlip;
        case FLIP_V: return rectangleVFlip;
        default: return rectangleNoFlip;
    }
}

void CollisionFrame::AddLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint32_t userId,
                                    bool computeFlips) {
    // The shape sits in a unique_ptr while SetForms runs, so it is freed if that throws. Once
    // listed, the frame owns it and ReleaseShapes deletes it.
    auto shape = std::make_unique<DynamicCollisionLineSegment>();
    shape->SetForms(Math::LineSegment2D(a, b), computeFlips);
    shape->userId = userId;
    segmentList.push_back(shape.release());
}

void CollisionFrame::AddCircle(const Math::Vector2D& centre, float radius, uint32_t userId, bool computeFlips) {
    auto shape = std::make_unique<DynamicCollisionCircle>();
    shape->SetForms(Math::Circle2D(centre, radius), computeFlips);
    shape->userId = userId;
    circleList.push_back(shape.release());
}

void CollisionFrame::AddHotSpot(const Math::Vector2D& point, bool computeFlips) {
    auto shape = std::make_unique<DynamicCollisionHotSpot>();
    shape->SetForms(point, computeFlips);
    hotSpotList.push_back(shape.release());
}

// Clearing after deleting leaves no dangling pointers, so a second call, or the destructor after
// it, deletes nothing twice.
void CollisionFrame::ReleaseShapes() {
    for (auto* shape : segmentList) delete shape;
    for (auto* shape : circleList) delete shape;
    for (auto* shape : hotSpotList) delete shape;
    segmentList.clear();
    circleList.clear();
    hotSpotList.clear();
}

namespace {

template <class Shape>
void SaveShapes(Core::File& file, const std::vector<Shape*>& shapes) {
    // The count goes first so LoadShapes knows how many forms follow; each shape then writes its
    // own form.
    Core::WriteInt32(file, static_cast<int32_t>(shapes.size()));
    for (const Shape* shape : shapes) shape->Save(file);
}

// Reads a count and that many shape forms into new shapes appended to `out`.
template <class Shape>
bool LoadShapes(Core::File& file, std::vector<std::unique_ptr<Shape>>& out, int64_t formBytes) {
    int32_t count = 0;
    // ReadCount gets the smallest size of one form and the per-kind cap, so a count is checked
    // before any shape is made. The loop also stops at the first failed read; shapes already made
    // stay in out and are freed with it.
    if (!Core::ReadCount(file, count, formBytes, CollisionFrame::MAX_LOADED_SHAPES)) return false;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        out.push_back(std::make_unique<Shape>());
        out.back()->Load(file);
    }
    return !file.HasFailed();
}

template <class Shape>
void Adopt(std::vector<Shape*>& list, std::vector<std::unique_ptr<Shape>>& loaded) {
    // Hands the shapes from their holders to the frame's raw list; the frame deletes them in
    // ReleaseShapes.
    for (auto& shape : loaded) list.push_back(shape.release());
}

}  // namespace

// This order must match Load: no flip, HV, H, V, then segments, circles and hot spots.
void CollisionFrame::Save(Core::File& file) const {
    rectangleNoFlip.Save(file);
    rectangleHVFlip.Save(file);
    rectangleHFlip.Save(file);
    rectangleVFlip.Save(file);
    SaveShapes(file, segmentList);
    SaveShapes(file, circleList);
    SaveShapes(file, hotSpotList);
}

void CollisionFrame::Load(Core::File& file) {
    // Everything is read into locals first. The rectangles and shapes reach the frame only after
    // all three lists have loaded, so a failure midway returns with the locals freeing the shapes
    // and the frame unchanged.
    KivRect rectangles[4];
    for (KivRect& rectangle : rectangles) rectangle.Load(file);
    std::vector<std::unique_ptr<DynamicCollisionLineSegment>> segments;
    std::vector<std::unique_ptr<DynamicCollisionCircle>> circles;
    std::vector<std::unique_ptr<DynamicCollisionHotSpot>> hotSpots;
    if (file.HasFailed() || !LoadShapes(file, segments, 68) || !LoadShapes(file, circles, 52) ||
        !LoadShapes(file, hotSpots, 32))
        return;
    rectangleNoFlip = rectangles[0];
    rectangleHVFlip = rectangles[1];
    rectangleHFlip = rectangles[2];
    rectangleVFlip = rectangles[3];
    Adopt(segmentList, segments);
    Adopt(circleList, circles);
    Adopt(hotSpotList, hotSpots);
}

// ---------------------------------------------------------------- animation

namespace {

// The smallest forms: a frame with no shapes, an animation with no frames.
constexpr int64_t kMinimumFrameBytes = 4 * 16 + 3 * 4;
// An empty animation is just its 4-byte frame count. The frame minimum is 4 * 16 + 3 * 4 = 76
// bytes, matching Save's four rectangles and three shape counts. These minimums let ReadCount
// judge a count against the remaining stream.
constexpr int64_t kMinimumAnimationBytes = 4;

// Reads `count` frames into new frames; false (the created frames freed) on damage.
bool LoadFrames(Core::File& file, int32_t count, std::vector<std::unique_ptr<CollisionFrame>>& out) {
    // The stream is checked after each frame, so a damaged one ends the read at once instead of
    // reading more frames from a failed stream.
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(std::make_unique<CollisionFrame>());
        out.back()->Load(file);
        if (file.HasFailed()) return false;
    }
    return true;
}

}  // namespace

CollisionFrame* CollisionAnimation::GetFrame(int32_t index) const {
    // A negative index is refused before the cast, so it never wraps to a large unsigned value.
    if (index < 0 || static_cast<size_t>(index) >= frames.size()) return nullptr;
    return frames[static_cast<size_t>(index)];
}

void CollisionAnimation::Save(Core::File& file) const {
    Core::WriteInt32(file, static_cast<int32_t>(frames.size()));
    for (const CollisionFrame* frame : frames) frame->Save(file);
}

void CollisionAnimation::Load(Core::File& file) {
    int32_t count = 0;
    // The count is checked against the frame minimum and MAX_LOADED_FRAMES before any frame is
    // made.
    if (!Core::ReadCount(file, count, kMinimumFrameBytes, MAX_LOADED_FRAMES)) return;
    std::vector<std::unique_ptr<CollisionFrame>> loaded;
    if (!LoadFrames(file, count, loaded)) return;
    for (auto& frame : loaded) frames.push_back(frame.release());
}

// ---------------------------------------------------------------- actor

CollisionAnimation* CollisionActor::GetAnimation(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= animations.size()) return nullptr;
    return animations[static_cast<size_t>(index)];
}

CollisionFrame* CollisionActor::GetFrame(int32_t animation, int32_t frame) const {
    const CollisionAnimation* found = GetAnimation(animation);
    return found ? found->GetFrame(frame) : nullptr;
}

void CollisionActor::Save(Core::File& file) const {
    Core::WriteInt32(file, static_cast<int32_t>(animations.size()));
    for (const CollisionAnimation* animation : animations) animation->Save(file);
}

void CollisionActor::Load(Core::File& file) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count, kMinimumAnimationBytes, MAX_LOADED_ANIMATIONS)) return;
    struct Loaded {
        std::unique_ptr<CollisionAnimation> animation;
        std::vector<std::unique_ptr<CollisionFrame>> frames;
    };
    std::vector<Loaded> loaded;
    // This reads the layout that CollisionAnimation::Save writes, but inline.
    // CollisionAnimation::Load would put raw frames into an animation whose destructor does not
    // free them, and they would leak if a later animation failed. Here each animation's frames
    // stay in unique_ptr holders until all count animations have loaded.
    for (int32_t i = 0; i < count; ++i) {
        Loaded entry{std::make_unique<CollisionAnimation>(), {}};
        int32_t frameCount = 0;
        if (!Core::ReadCount(file, frameCount, kMinimumFrameBytes, CollisionAnimation::MAX_LOADED_FRAMES) ||
            !LoadFrames(file, frameCount, entry.frames))
            return;
        loaded.push_back(std::move(entry));
    }
    // Only now do the raw lists take ownership: first the frames into their animation, then the
    // animation into the actor.
    for (Loaded& entry : loaded) {
        for (auto& frame : entry.frames) entry.animation->frames.push_back(frame.release());
        animations.push_back(entry.animation.release());
    }
}

void DeleteCollisionActor(CollisionActor* actor) {
    // A null actor does nothing and null animation entries are skipped. Deleting each frame also
    // deletes its shapes through the frame's destructor.
    if (!actor) return;
    for (CollisionAnimation* animation : actor->animations) {
        if (!animation) continue;
        for (CollisionFrame* frame : animation->frames) delete frame;
        delete animation;
    }
    delete actor;
}

}  // namespace Collision2D
