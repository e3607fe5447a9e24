#pragma once
// The collision geometry of a sprite, mirroring its animations: an actor holds
// one animation per sprite animation, an animation one frame per animation
// frame. A frame is the sprite's outline in that frame, in the sprite's own
// coordinates: a bounding rectangle, line segments, circles and hot spots,
// each stored for the four flip states. Dynamic objects point into these
// structures and never copy them.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision/Collision_KivRect.h"
#include "collision/Collision_Shapes.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

class CollisionFrame : public Core::Base {
public:
    // The largest shape count per kind that a stream may give a frame.
    static constexpr int32_t MAX_LOADED_SHAPES = 4096;

    CollisionFrame() = default;
    CollisionFrame(const CollisionFrame&) = delete;
    CollisionFrame& operator=(const CollisionFrame&) = delete;
    // The frame owns its shapes.
    virtual ~CollisionFrame() { ReleaseShapes(); }

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // Sets the no-flip rectangle and derives the others (mirrored, or copies
    // without computeFlips).
    void SetBoundingRectangle(const KivRect& rectangle, bool computeFlips);
    const KivRect& GetRectangle(FlipForm form) const;

    void AddLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint32_t userId, bool computeFlips);
    void AddCircle(const Math::Vector2D& centre, float radius, uint32_t userId, bool computeFlips);
    void AddHotSpot(const Math::Vector2D& point, bool computeFlips);
    // Destroys every shape and empties the lists.
    void ReleaseShapes();

    // The four rectangles; then per kind the count and each shape's form.
    void Save(Core::File& file) const;
    // Reads the rectangles and appends the stored shapes. Counts beyond the
    // stream or MAX_LOADED_SHAPES fail the stream and leave the frame as it was.
    void Load(Core::File& file);

    // Script bindings.
    int AddCollisionData(lua_State* state);
    int SetBoundingRectangle(lua_State* state);

    KivRect rectangleNoFlip;
    KivRect rectangleHVFlip;
    KivRect rectangleHFlip;
    KivRect rectangleVFlip;
    std::vector<DynamicCollisionLineSegment*> segmentList;
    std::vector<DynamicCollisionCircle*> circleList;
    std::vector<DynamicCollisionHotSpot*> hotSpotList;
};

// The frames of one animation, in frame order. The list does not own them.
class CollisionAnimation : public Core::Base {
public:
    static constexpr int32_t MAX_LOADED_FRAMES = 65536;

    CollisionAnimation() = default;
    CollisionAnimation(const CollisionAnimation&) = delete;
    CollisionAnimation& operator=(const CollisionAnimation&) = delete;
    virtual ~CollisionAnimation() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    void AddCollisionFrame(CollisionFrame* frame) { frames.push_back(frame); }
    // The frame at index, or null.
    CollisionFrame* GetFrame(int32_t index) const;

    // The frame count, then each frame's form.
    void Save(Core::File& file) const;
    // Appends the stored frames (new, loaded). A damaged form fails the
    // stream, frees what it created and leaves the list as it was.
    void Load(Core::File& file);

    int AddCollisionFrame(lua_State* state);

    std::vector<CollisionFrame*> frames;
};

// The animations of one sprite, in animation order. The list does not own them.
class CollisionActor : public Core::Base {
public:
    static constexpr int32_t MAX_LOADED_ANIMATIONS = 65536;

    CollisionActor() = default;
    CollisionActor(const CollisionActor&) = delete;
    CollisionActor& operator=(const CollisionActor&) = delete;
    virtual ~CollisionActor() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    void AddCollisionAnimation(CollisionAnimation* animation) { animations.push_back(animation); }
    CollisionAnimation* GetAnimation(int32_t index) const;
    // The frame at (animation, frame), or null when either does not exist.
    CollisionFrame* GetFrame(int32_t animation, int32_t frame) const;

    // The animation count; then per animation its frame count and frames.
    void Save(Core::File& file) const;
    // Appends the stored animations with their frames; a damaged form fails
    // the stream, frees what it created and leaves the list as it was.
    void Load(Core::File& file);

    int AddCollisionAnimation(lua_State* state);

    std::vector<CollisionAnimation*> animations;
};

// Deletes an actor with every animation and frame it lists (and the frames'
// shapes): what the owner of the actors does when it lets them go.
void DeleteCollisionActor(CollisionActor* actor);

}  // namespace Collision2D
