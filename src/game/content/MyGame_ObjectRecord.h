#pragma once

// The fixed data of one object placed in a level at design time: what a
// layer builder's creator needs to make a sprite, a text or a particle
// system and hand it to its layer. Plain constexpr data with no framework
// types, so the level tables can be read, counted and checked without a game.
//
// A default member value is the default of the record: a field that a table
// row does not name keeps it. Two families of tables exist, each listing its
// rows against its own baseline; the rows are resolved to complete records
// when they are written down (see MyGame_ObjectRecordRows.h), so a creator
// never needs to know which baseline a row came from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace LevelContent {

// Bounds of the inline lists. The largest records of the game: the player
// (four animations, three can-collide entries) and the shattering window
// (six frames).
inline constexpr int32_t MAX_ANIMATIONS = 4;
inline constexpr int32_t MAX_FRAMES = 6;
inline constexpr int32_t MAX_CAN_COLLIDE = 3;

// Collision type codes handed to the dynamic collision object.
inline constexpr int32_t COLLISION_BOUNDING_RECTANGLE = 0;
inline constexpr int32_t COLLISION_FRAME_GEOMETRY = 1;

// Integrator kind of every rigid body the creators make.
inline constexpr int32_t INTEGRATOR_EULER = 0;

// The gravity force that some bodies get: mass x direction x magnitude.
inline constexpr float GRAVITY_FORCE_DIRECTION_X = 0.0f;
inline constexpr float GRAVITY_FORCE_DIRECTION_Y = -1.0f;
inline constexpr float GRAVITY_FORCE_MAGNITUDE = 9.8f;

// Blend factors every particle system is given: source alpha, one minus
// source alpha.
inline constexpr int32_t BLEND_SRC_ALPHA = 6;
inline constexpr int32_t BLEND_ONE_MINUS_SRC_ALPHA = 7;

// The one font of every text object, relative to the executable's directory.
inline constexpr const char* TEXT_FONT_PATH = "\\Resources\\Fonts\\Font0\\Font0";

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// One animation of a sprite: the image "\Resources\Animations\" + file +
// ".png" cut into columns x rows cells, one frame per delay, row by row.
// The frame count is the number of delays and may be smaller than the grid.
struct AnimationRecord {
    const char* file = nullptr;
    int32_t columns = 1;
    int32_t rows = 1;
    float delays[MAX_FRAMES] = {};
    int32_t frameCount = 0;
    const char* name = nullptr;  // given to SetAnimationName

    constexpr std::span<const float> Delays() const { return {delays, static_cast<size_t>(frameCount)}; }
};

struct CanCollideEntry {
    int32_t zIndex = 0;
    bool flag = true;
};

// The dynamic collision object of a sprite, attached to its actor at
// animation 0, frame 0. Made only where the network test lets it.
struct CollisionRecord {
    int32_t actorIndex = -1;  // registration index of the actor (actor number - 1)
    int32_t type = COLLISION_BOUNDING_RECTANGLE;
    float thickness = 4.0f;
    bool tileMapsByRectangle = true;
    int32_t zCollision = 0;
    CanCollideEntry canCollide[MAX_CAN_COLLIDE] = {{0, true}};
    int32_t canCollideCount = 1;
    bool updateOnIdle = false;

    constexpr std::span<const CanCollideEntry> CanCollide() const {
        return {canCollide, static_cast<size_t>(canCollideCount)};
    }
};

// The rigid body of a sprite. Its velocity and angular velocity always
// start at zero, and the body step first resets the sprite's centre to (0, 0).
struct PhysicsRecord {
    float mass = 0.0f;
    float inertia = 0.0f;
    Point centreOfMass{};
    int32_t integratorKind = INTEGRATOR_EULER;
    bool gravityForce = false;
};

struct SpriteRecord {
    const char* name = nullptr;
    const char* className = nullptr;  // registered class name, "Brimwork::Sprite" for a plain sprite
    AnimationRecord animations[MAX_ANIMATIONS] = {};
    int32_t animationCount = 0;

    bool hasCollision = false;
    CollisionRecord collision{};
    // Given to SetCollisionActorIndex even when there is no collision object.
    int32_t collisionActorIndex = -1;

    float opacity = 1.0f;
    bool playing = true;
    Point position{};
    int32_t currentAnimation = 0;
    bool restartAnimation = false;
    int32_t currentFrame = 0;
    bool forceFrame = false;
    bool loop = true;
    float animationSpeed = 1.0f;
    bool flipHorizontal = false;
    bool flipVertical = false;
    float lifeTime = 0.0f;  // seconds, 0 = unlimited
    bool visible = true;
    float rotation = 0.0f;  // degrees
    Point scale{1.0f, 1.0f};
    Point centre{};
    float zOrder = 0.0f;
    bool hudObject = false;  // set for every object of a level's heads-up layer (layer 0)

    bool hasPhysics = false;
    PhysicsRecord physics{};

    constexpr std::span<const AnimationRecord> Animations() const {
        return {animations, static_cast<size_t>(animationCount)};
    }
};

// A text object: no animations, collision or body.
struct TextRecord {
    const char* name = nullptr;
    const char* className = nullptr;
    const char* text = "";
    const char* font = TEXT_FONT_PATH;
    Point position{};
    float lifeTime = 0.0f;
    bool visible = true;
    float rotation = 0.0f;
    Point scale{1.0f, 1.0f};
    Point centre{};
    float opacity = 1.0f;
    float zOrder = 0.0f;
    bool hudObject = false;
};

enum class EmitterKind : int32_t {
    POINT = 0,  // at `start`, directions drawn between minAngle and maxAngle (degrees)
    LINE = 1,   // on the segment start..end, perpendicular to it
};

struct EmitterRecord {
    EmitterKind kind = EmitterKind::POINT;
    Point start{};
    Point end{};
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
};

// A particle system: no collision or body. The texture is stored as the
// table writes it; the creator makes the path.
struct ParticleRecord {
    const char* name = nullptr;
    const char* className = "Brimwork::ParticleSystem";
    const char* texture = nullptr;
    int32_t particleCount = 0;
    float boundingBoxSize = 0.0f;
    Point gravity{};
    EmitterRecord emitter{};

    float lifeTime = 0.0f;
    float zOrder = 0.0f;
    Point position{};
    float rotation = 0.0f;
    Point scale{1.0f, 1.0f};
    Point centre{};
    bool visible = true;

    bool recycle = true;
    float emissionRateMin = 0.0f;
    float emissionRateMax = 0.0f;
    int32_t srcBlendFactor = BLEND_SRC_ALPHA;
    int32_t dstBlendFactor = BLEND_ONE_MINUS_SRC_ALPHA;
    Colour startColourMin{};
    Colour startColourMax{};
    Colour endColourMin{};
    Colour endColourMax{};
    float particleLifeTimeMin = 0.0f;
    float particleLifeTimeMax = 0.0f;
    float particleSpeedMin = 0.0f;
    float particleSpeedMax = 0.0f;
    int32_t particleDirection = 0;
    Point startScaleMin{};
    Point startScaleMax{};
    Point endScaleMin{};
    Point endScaleMax{};
    bool hudObject = false;
    bool useLocalCoordinates = false;
    float warmUp = 0.0f;
};

// One creator's record; a layer's records are one list in creation order,
// whatever their kinds.
using ObjectRecord = std::variant<SpriteRecord, TextRecord, ParticleRecord>;

constexpr const char* NameOf(const ObjectRecord& record) {
    return std::visit([](const auto& r) { return r.name; }, record);
}

constexpr const char* ClassNameOf(const ObjectRecord& record) {
    return std::visit([](const auto& r) { return r.className; }, record);
}

constexpr bool IsHudObject(const ObjectRecord& record) {
    return std::visit([](const auto& r) { return r.hudObject; }, record);
}

}  // namespace LevelContent
