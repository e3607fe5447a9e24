#pragma once
// The collision object of a moving game object. Its geometry comes from a
// collision actor, its pose from the game object (through the engine, by id),
// and its results go into its own collision buffer. Every layer pass places
// its geometry in the world at the old and the new pose, enters it into the
// grid, tests it, and keeps the new pose as the next pass's old pose.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_KivRect.h"
#include "collision/Collision_MainCollisionObject.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Shapes2D.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Core {
class File;
}

namespace Collision2D {

class CollisionActor;
class CollisionFrame;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

// How an object is tested against other dynamic objects.
enum CollisionType : uint8_t {
    COLLISION_TYPE_RECTANGLE = 0,  // rectangles only; never against static shapes
    COLLISION_TYPE_GEOMETRY = 1,   // segments and circles, and against static shapes
};

class DynamicObject : public MainCollisionObject {
public:
    // Sizes a stream may give the frame-shape lists and the candidate list.
    static constexpr int32_t MAX_LOADED_FRAME_SHAPES = 4096;
    static constexpr int32_t CANDIDATE_GROWTH = 5;
    // The stream form without the candidate slots and the buffer.
    static constexpr int32_t FIXED_BLOCK_BYTES = 410;

    DynamicObject();
    // Copies the settings, poses and candidates; the copy gets kind 0, slot
    // 0, a fresh collision buffer and its own world shapes for the source's
    // actor (attached at animation 0, frame 0), then the source's indices and
    // flips.
    DynamicObject(const DynamicObject& other);
    DynamicObject& operator=(const DynamicObject&) = delete;
    ~DynamicObject() override;

    int32_t PushToLua(lua_State* state) override;
    DynamicObject* Clone() const { return new DynamicObject(*this); }

    // Frees the candidates and the world shapes, forgets the frame's shapes,
    // the actor and the current frame.
    void ReleaseBuffers();

    // --- geometry
    // Attaches the actor, makes (animation, frame) the current frame when it
    // exists, copies its no-flip rectangle into the four world rectangles and
    // appends world shapes for the actor's largest frame of each kind.
    void AttachCollisionActor(CollisionActor* actor, int32_t animation, int32_t frame);
    // The world shapes of the old actor go first, then as AttachCollisionActor.
    void SetCollisionActor(CollisionActor* actor, int32_t animation, int32_t frame);
    // Stored for the next pass's geometry placement.
    void SetCurrentCollisionFrame(int32_t animation, int32_t frame, bool horizontalFlip, bool verticalFlip);
    CollisionFrame* GetCurrentFrame() const { return currentFrame; }
    CollisionActor* GetCollisionActor() const { return collisionActor; }
    // The current frame's rectangle, seen by every object using the actor;
    // nothing without a current frame.
    void SetBoundingRectangle(const KivRect& rectangle, bool computeFlips);
    KivRect GetBoundingRectangle() const { return boundingRectangle; }
    KivRect GetCurrentBoundingRectangle() const { return currentBoundingRectangle; }
    // The world hot spot at index, (0, 0) past the end.
    Math::Vector2D GetCurrentHotSpot(uint8_t index) const;

    // The placement at the start of a layer pass: picks the frame, resets the
    // buffer, decides the motion and its sub-steps, the flipped pieces, the
    // world rectangles and the world shapes at both poses, and empties the
    // candidates. Without an actor or a frame at the stored indices the
    // object has no current frame and keeps its last results.
    void UpdateGeometry();

    // --- pose (positions are the game object's, stored less the centre)
    void SetPosition(const Math::Vector2D& point) { position = point - center; }
    void SetOldPosition(const Math::Vector2D& point) { oldPosition = point - center; }
    void SetOrientation(float degrees) { orientation = degrees; }
    void SetOldOrientation(float degrees) { oldOrientation = degrees; }
    // Keeps the world point: position moves by old centre - new centre.
    void SetCenter(const Math::Vector2D& point);
    // The present pose becomes the old one: the first pass sees no motion.
    void ResetOldState();
    // The end of a pass: the present pose becomes the next pass's old pose.
    void StoreOldState();
    // The world matrix of a pose: about the rotation centre, then moved.
    Math::Matrix3 PoseMatrix(const Math::Vector2D& at, float degrees) const;
    // The world box of a rectangle of object space at a pose, turned about
    // the rotation centre like the shapes, so that it holds them.
    KivRect PoseRectangle(const KivRect& local, const Math::Vector2D& at, float degrees) const;
    // The point p of object space at the fraction t of this pass's motion.
    Math::Vector2D GetPointAtTime(const Math::Vector2D& p, float t) const;
    // p turned by t of the rotation about the world origin, then moved by t
    // of the displacement (and the inverse).
    Math::Vector2D MovePointForward(const Math::Vector2D& p, float t) const;
    Math::Vector2D MovePointBackward(const Math::Vector2D& p, float t) const;

    // --- settings
    void SetZCollision(uint32_t z) { zCollision = StoredZCollision(z); }
    uint8_t GetZCollision() const { return zCollision; }
    void SetCanCollid(uint32_t z, bool flag) { canCollide[StoredZCollision(z)] = flag; }
    bool GetCanCollid(uint32_t z) const { return canCollide[StoredZCollision(z)]; }
    void SetCollisionType(uint8_t type) { collisionType = type; }
    uint8_t GetCollisionType() const { return collisionType; }
    void SetCollisionThickness(float thickness) { collisionThickness = thickness; }
    float GetCollisionThickness() const { return collisionThickness; }
    void SetUpdateOnIdle(bool flag) { updateOnIdle = flag; }
    bool GetUpdateOnIdle() const { return updateOnIdle; }
    void SetBoundingRectangleCheckingTileMap(bool flag) { boundingRectangleCheckingTileMap = flag; }
    bool GetBoundingRectangleCheckingTileMap() const { return boundingRectangleCheckingTileMap; }
    CollisionBuffer& GetCollisionBuffer() { return collisionBuffer; }
    const CollisionBuffer& GetCollisionBuffer() const { return collisionBuffer; }
    int32_t GetSlotIndex() const { return slotIndex; }
    void SetSlotIndex(int32_t slot) { slotIndex = slot; }

    // --- candidates of the pass
    // Appends the slot unless the list holds it; the capacity grows by 5
    // when the count reaches it.
    void AddCandidate(int32_t slot);
    int32_t GetCandidateCount() const { return candidateCount; }
    int32_t GetCandidateCapacity() const { return candidateCapacity; }
    int32_t GetCandidate(int32_t index) const { return candidates[static_cast<size_t>(index)]; }

    // --- tests of the pass (the layer calls them in its fixed order)
    // Rectangle test against another dynamic object.
    void CheckRectangleCollision(DynamicObject* other, uint8_t& layerIndex);
    // Geometry test of two geometry-type objects.
    void CheckDynamicCollision(DynamicObject* other, uint8_t& layerIndex);
    // Sub-stepped tests of a moving object against one static shape: the
    // first sub-step with a contact fills one record with every point of the
    // earliest contact time (at most 4) and commits it.
    void SweepAgainstStaticSegments(StaticCollisionLineSegment* segment, uint8_t& layerIndex);
    void SweepAgainstStaticCircles(StaticCollisionCircle* circle, uint8_t& layerIndex);
    // Whether the sweep against a static shape can find anything: false for
    // a shape beyond every place this pass's motion takes the object's
    // shapes, by more than its thickness and a margin for rounding. A sweep
    // that cannot find anything changes only the step position and scratch
    // shapes, which it leaves at the last sub-step: PlaceLastSubStep stands
    // for it.
    bool MayReach(const StaticCollisionLineSegment& segment) const;
    bool MayReach(const StaticCollisionCircle& circle) const;
    void PlaceLastSubStep();
    // Plain tests of a still object that updates on idle, at its old pose.
    void CheckStaticCollision(StaticCollisionLineSegment* segment, uint8_t& layerIndex);
    void CheckStaticCollision(StaticCollisionCircle* circle, uint8_t& layerIndex);

    // The shape tests of one sub-step (of length s, index i from 1) of this
    // moving object against a still one. Each records into this object's
    // current geometry record, mirrors its last record into the other's, and
    // reports whether a contact exists within the sub-step, recorded or not.
    // `contactTime` is the fraction of the sub-step of the earliest contact
    // recorded so far (2 for none).
    bool SweepSegmentsAgainstSegments(DynamicObject* other, uint8_t& layerIndex, float s, float i, float& contactTime);
    bool SweepSegmentsAgainstCircles(DynamicObject* other, uint8_t& layerIndex, float s, float i, float& contactTime);
    bool SweepCirclesAgainstSegments(DynamicObject* other, uint8_t& layerIndex, float s, float i, float& contactTime);
    bool SweepCirclesAgainstCircles(DynamicObject* other, uint8_t& layerIndex, float s, float i, float& contactTime);
    // The same when both moved: this object's shapes move against the
    // other's held at the start of the sub-step, then (until this object has
    // a contact) the other's against this one's held at the end. An object
    // whose own pass never approached takes the other's contact, mirrored,
    // at the end of the sub-step.
    void SweepSegmentsAgainstMovingSegments(DynamicObject* other, uint8_t& layerIndex, float s, float i,
                                            float& contactTime, float& otherContactTime, bool& hit, bool& otherHit);
    void SweepSegmentsAgainstMovingCircles(DynamicObject* other, uint8_t& layerIndex, float s, float i,
                                           float& contactTime, float& otherContactTime, bool& hit, bool& otherHit);
    void SweepCirclesAgainstMovingCircles(DynamicObject* other, uint8_t& layerIndex, float s, float i,
                                          float& contactTime, float& otherContactTime, bool& hit, bool& otherHit);
    // The plain tests of two still objects at their old poses: every
    // intersecting shape pair records into both objects' current geometry
    // records; true when any did.
    bool CheckLineSegmentsAgainstLineSegments(DynamicObject* other, uint8_t& layerIndex);
    bool CheckLineSegmentsAgainstCircles(DynamicObject* other, uint8_t& layerIndex);
    bool CheckCirclesAgainstLineSegments(DynamicObject* other, uint8_t& layerIndex);
    bool CheckCirclesAgainstCircles(DynamicObject* other, uint8_t& layerIndex);

    // --- streams
    // The block: 410 bytes, 4 per candidate, and the buffer's form.
    void Save(Core::File& file) const;
    // Reads the block into this object, which then has no actor and no
    // current frame until one is attached again. A wrong kind, a maximum
    // interpolation value its setter could not store, sizes beyond the stream
    // or the caps, or a damaged buffer fail the stream.
    void Load(Core::File& file);

    // --- script bindings (rows of "DynamicObject"). Those whose engine call
    // takes a number carry a Lua prefix, so that a literal 0 in C++ reaches
    // the engine call rather than a binding fed a null state.
    int LuaSetZCollision(lua_State* state);
    int SetPosition(lua_State* state);
    int SetOldPosition(lua_State* state);
    int SetOrientation(lua_State* state);
    int SetOldOrientation(lua_State* state);
    int SetUpdateOnIdle(lua_State* state);
    int AddCollisionData(lua_State* state);
    int SetBoundingRectangle(lua_State* state);
    int LuaSetCollisionType(lua_State* state);
    int SetCanCollid(lua_State* state);
    int SetCollisionActor(lua_State* state);
    int SetCurrentCollisionFrame(lua_State* state);
    int SetCollisionThickness(lua_State* state);
    int SetBoundingRectangleCheckingTileMap(lua_State* state);
    int LuaGetCurrentHotSpot(lua_State* state);
    int GetBoundingRectangle(lua_State* state);
    int GetBoundingRectangleCheckingTileMap(lua_State* state);
    int LuaGetCanCollid(lua_State* state);
    int GetCircles(lua_State* state);
    int GetCurrentBoundingRectangle(lua_State* state);
    int GetCurrentCircles(lua_State* state);
    int GetCurrentHotSpots(lua_State* state);
    int GetCurrentLineSegments(lua_State* state);
    int GetHotSpots(lua_State* state);
    int GetLineSegments(lua_State* state);

    // --- fields
    int32_t slotIndex = 0;
    uint8_t zCollision = 0;
    Math::Vector2D oldPosition;
    Math::Vector2D position;
    Math::Vector2D stepPosition;
    Math::Vector2D center;
    float oldOrientation = 0.0f;
    float orientation = 0.0f;
    Math::Vector2D spareVector;  // copied, saved and loaded; nothing uses it
    float spareValue = 0.0f;
    Math::Vector2D displacement;
    float rotationDelta = 0.0f;
    Math::Vector2D stepDisplacement;
    float stepRotation = 0.0f;
    bool updateOnIdle = false;
    CollisionActor* collisionActor = nullptr;  // not owned
    CollisionFrame* currentFrame = nullptr;    // not owned
    // The current frame's pieces for the current flips (object space, pointers
    // into the frame). Only entries below the frame's counts are meaningful.
    std::vector<const Math::LineSegment2D*> frameLineSegments;
    std::vector<const Math::Circle2D*> frameCircles;
    std::vector<const Math::Vector2D*> frameHotSpots;
    KivRect boundingRectangle;
    int32_t animationIndex = 0;
    int32_t frameIndex = 0;
    bool hFlip = false;
    bool vFlip = false;
    KivRect oldBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
    KivRect currentBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
    KivRect sweptBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
    KivRect stepBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
    // World shapes: entry i belongs to shape i of the current frame.
    std::vector<Math::LineSegment2D> oldWorldLineSegments, currentWorldLineSegments, scratchWorldLineSegments;
    std::vector<Math::Circle2D> oldWorldCircles, currentWorldCircles, scratchWorldCircles;
    std::vector<Math::Vector2D> oldWorldHotSpots, currentWorldHotSpots, scratchWorldHotSpots;
    bool interpolation = false;
    int32_t interpolationSteps = 10;
    std::array<bool, 255> canCollide{};
    int32_t cellMinColumn = 0, cellMaxColumn = 0, cellMinRow = 0, cellMaxRow = 0;
    // The candidate list: `candidateCount` slots in order of insertion. The
    // capacity is the list's bookkeeping (saved with it); storage follows the
    // entries.
    std::vector<int32_t> candidates;
    int32_t candidateCapacity = 5;
    int32_t candidateCount = 0;
    uint8_t collisionType = COLLISION_TYPE_RECTANGLE;
    float collisionThickness = 0.0f;
    CollisionBuffer collisionBuffer;
    bool boundingRectangleCheckingTileMap = true;

    // The box of every world shape at both poses of this pass (set by the
    // geometry placement): shapes that only move hold it at every sub-step.
    KivRect shapeSweepBox;

private:
    // The rotation of the last pose asked for (not copied or saved).
    mutable float poseRotationDegrees = std::numeric_limits<float>::quiet_NaN();
    mutable Math::Matrix3 poseRotation;

    // The box of the frame's world shapes at both poses.
    KivRect ShapeBox(const CollisionFrame& frame) const;
    // Appends world shapes for the actor's largest frame of each kind.
    void SizeWorldShapes();
    // Lengthens the world lists when the current frame has more shapes than
    // they hold (a frame can gain shapes after the actor was attached).
    void FitWorldShapes();
};

}  // namespace Collision2D
