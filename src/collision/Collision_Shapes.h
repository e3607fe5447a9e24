#pragma once
// The shapes of the collision system. Three describe a collision frame of a
// sprite, each stored in four forms, one per flip state (no flip, both flips,
// horizontal, vertical), so a flipped sprite picks its geometry without
// computing anything. Two are the fixed scenery of a layer: world-space
// circles and line segments with a serial id, a user id and a Z value.

#include <cstdint>
#include <memory>

#include "collision/Collision_MainCollisionObject.h"
#include "math/Math_Shapes2D.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

// The four flip forms, in stream order.
enum FlipForm : int32_t { FLIP_NONE = 0, FLIP_HV = 1, FLIP_H = 2, FLIP_V = 3 };
// The form a sprite's flips select.
FlipForm SelectFlipForm(bool horizontal, bool vertical);

// Mirrors in the frame's own axes through its origin.
Math::Vector2D FlipPoint(const Math::Vector2D& p, FlipForm form);
// Mirrors both ends and exchanges them, so the segment keeps its front side.
Math::LineSegment2D FlipSegment(const Math::LineSegment2D& segment, FlipForm form);

class DynamicCollisionLineSegment : public Core::Base {
public:
    DynamicCollisionLineSegment() = default;
    virtual ~DynamicCollisionLineSegment() = default;
    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // The form, or null while it has not been made.
    const Math::LineSegment2D* GetForm(FlipForm form) const { return forms[form].get(); }
    // Makes the four forms from the no-flip segment, mirrored or copied.
    void SetForms(const Math::LineSegment2D& noFlip, bool computeFlips);

    // Per form A.x, A.y, B.x, B.y; then the user id: 68 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    // Script bindings.
    int SetUserId(lua_State* state);
    int GetUserId(lua_State* state);

    std::unique_ptr<Math::LineSegment2D> forms[4];
    uint32_t userId = 0;
};

class DynamicCollisionCircle : public Core::Base {
public:
    DynamicCollisionCircle() = default;
    virtual ~DynamicCollisionCircle() = default;
    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    const Math::Circle2D* GetForm(FlipForm form) const { return forms[form].get(); }
    void SetForms(const Math::Circle2D& noFlip, bool computeFlips);

    // Per form centre x, centre y, radius; then the user id: 52 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    int SetUserId(lua_State* state);
    int GetUserId(lua_State* state);

    std::unique_ptr<Math::Circle2D> forms[4];
    uint32_t userId = 0;
};

class DynamicCollisionHotSpot : public Core::Base {
public:
    DynamicCollisionHotSpot() = default;
    virtual ~DynamicCollisionHotSpot() = default;
    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    const Math::Vector2D* GetForm(FlipForm form) const { return forms[form].get(); }
    void SetForms(const Math::Vector2D& noFlip, bool computeFlips);

    // Per form x, y: 32 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    // Script bindings: the four forms as point tables.
    int GetHotSpotNoFlip(lua_State* state);
    int GetHotSpotHVFlip(lua_State* state);
    int GetHotSpotHFlip(lua_State* state);
    int GetHotSpotVFlip(lua_State* state);
    int SetHotSpotNoFlip(lua_State* state);
    int SetHotSpotHVFlip(lua_State* state);
    int SetHotSpotHFlip(lua_State* state);
    int SetHotSpotVFlip(lua_State* state);

    std::unique_ptr<Math::Vector2D> forms[4];
};

// What the two static shapes share: serial, user id, Z and the pass's mark.
class StaticCollisionShape : public MainCollisionObject {
public:
    // 255 is stored as 254, as for every collision object.
    void SetZCollision(uint32_t z) { zCollision = StoredZCollision(z); }
    uint8_t GetZ_Collision() const { return zCollision; }
    void SetUserId(uint32_t id) { userId = id; }
    uint32_t GetUserId() const { return userId; }
    uint32_t GetId() const { return serialId; }

    uint32_t serialId = 0;
    uint32_t userId = 0;
    uint8_t zCollision = 0;
    uint8_t testedMark = 0;

protected:
    StaticCollisionShape() = default;
    StaticCollisionShape(const StaticCollisionShape&) = default;
    // The tail of the block: user id, Z, mark.
    void SaveTail(Core::File& file) const;
    void LoadTail(Core::File& file);
};

class StaticCollisionCircle final : public StaticCollisionShape {
public:
    // Kind 2; the serial id from the process-wide counter, which grows.
    StaticCollisionCircle();
    // A new serial id and an own copy of the circle.
    StaticCollisionCircle(const StaticCollisionCircle& other);
    StaticCollisionCircle& operator=(const StaticCollisionCircle&) = delete;

    int32_t PushToLua(lua_State* state) override;
    StaticCollisionCircle* Clone() const { return new StaticCollisionCircle(*this); }

    // Takes the shape as its own (world coordinates). Setting it after the
    // object joined a layer does not move it to other grid cells.
    void SetCircle(Math::Circle2D* shape) { circle.reset(shape); }
    Math::Circle2D* GetCircle() const { return circle.get(); }

    // kind; centre, radius; the serial counter; serial id; user id; Z; mark:
    // 30 bytes. Loading sets the counter before the serial id and fails on a
    // kind other than 2.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    // Script bindings; the two setters carry a Lua prefix so that SetZCollision(0)
    // and SetUserId(0) reach the shared engine calls.
    int LuaSetZCollision(lua_State* state);
    int SetCircle(lua_State* state);
    int GetCircle(lua_State* state);
    int GetId(lua_State* state);
    int LuaSetUserId(lua_State* state);
    int GetUserId(lua_State* state);
    int GetZ_Collision(lua_State* state);

    using StaticCollisionShape::GetId;
    using StaticCollisionShape::GetUserId;
    using StaticCollisionShape::GetZ_Collision;

    std::unique_ptr<Math::Circle2D> circle;
};

class StaticCollisionLineSegment final : public StaticCollisionShape {
public:
    StaticCollisionLineSegment();
    StaticCollisionLineSegment(const StaticCollisionLineSegment& other);
    StaticCollisionLineSegment& operator=(const StaticCollisionLineSegment&) = delete;

    int32_t PushToLua(lua_State* state) override;
    StaticCollisionLineSegment* Clone() const { return new StaticCollisionLineSegment(*this); }

    void SetLineSegment(Math::LineSegment2D* shape) { lineSegment.reset(shape); }
    Math::LineSegment2D* GetLineSegment() const { return lineSegment.get(); }

    // kind; A.x, A.y, B.x, B.y; the serial counter; serial id; user id; Z;
    // mark: 34 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    int LuaSetZCollision(lua_State* state);
    int SetLineSegment(lua_State* state);
    int GetLineSegment(lua_State* state);
    int GetId(lua_State* state);
    int LuaSetUserId(lua_State* state);
    int GetUserId(lua_State* state);
    int GetZ_Collision(lua_State* state);

    using StaticCollisionShape::GetId;
    using StaticCollisionShape::GetUserId;
    using StaticCollisionShape::GetZ_Collision;

    std::unique_ptr<Math::LineSegment2D> lineSegment;
};

}  // namespace Collision2D
