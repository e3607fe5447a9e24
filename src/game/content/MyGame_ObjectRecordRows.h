#pragma once

// Writing the level tables down. The tables come in two families, each
// naming only how a row differs from its own baseline:
//
// - the editor and menu levels (0, 1, 2) list every column against the
//   record's defaults (playing, looping, bounding-rectangle collision of
//   thickness 4, update on idle off, no body) and name collision actors by
//   their number, 1 to 89;
// - the play, tutorial and screen levels (2's last layer, 3 to 8) list
//   differences from a reference object, the play level's checkpoint (not
//   playing, no loop, geometry collision, update on idle on, a body of
//   mass 0) and the heads-up flame for particle systems, and name actors by
//   their registration index.
//
// Each row starts from its family's baseline and applies its differences
// with the words of its table, so a row here reads like the row it copies.
// Only the level tables include this header.

#include <initializer_list>

#include "game/content/MyGame_ObjectRecord.h"

namespace LevelContent::Rows {

inline constexpr int32_t HUD_LAYER = 0;

// One animation whose name differs from its image stem, or not.
constexpr AnimationRecord Anim(const char* file, int32_t columns, int32_t rows, std::initializer_list<float> delays,
                               const char* name) {
    AnimationRecord a{};
    a.file = file;
    a.columns = columns;
    a.rows = rows;
    if (delays.size() < 1 || delays.size() > static_cast<size_t>(MAX_FRAMES)) throw "an animation has 1 to 6 frames";
    for (float d : delays) a.delays[a.frameCount++] = d;
    a.name = name;
    return a;
}

// The editor and menu tables name each animation once: name and image stem.
constexpr AnimationRecord Anim(const char* name, int32_t columns, int32_t rows, std::initializer_list<float> delays) {
    return Anim(name, columns, rows, delays, name);
}

struct SpriteRow {
    SpriteRecord r;

    // Defined ahead of their users: clang evaluates the modifiers below in
    // constant expressions before it has seen later member definitions.
    template <typename F>
    constexpr SpriteRow With(F change) const {
        SpriteRow copy = *this;
        change(copy.r);
        return copy;
    }
    template <typename F>
    constexpr SpriteRow WithCollision(F change) const {
        if (!r.hasCollision) throw "this sprite has no collision object";
        SpriteRow copy = *this;
        change(copy.r.collision);
        return copy;
    }

    constexpr operator ObjectRecord() const { return ObjectRecord{r}; }

    constexpr SpriteRow Playing(bool on = true) const { return With([&](SpriteRecord& s) { s.playing = on; }); }
    constexpr SpriteRow Loops(bool on = true) const { return With([&](SpriteRecord& s) { s.loop = on; }); }
    constexpr SpriteRow NotPlaying() const { return Playing(false); }
    constexpr SpriteRow NoLoop() const { return Loops(false); }
    constexpr SpriteRow At(float x, float y) const { return With([&](SpriteRecord& s) { s.position = {x, y}; }); }
    constexpr SpriteRow Hidden() const { return With([](SpriteRecord& s) { s.visible = false; }); }
    constexpr SpriteRow ZOrder(float z) const { return With([&](SpriteRecord& s) { s.zOrder = z; }); }
    constexpr SpriteRow Scale(float x, float y) const { return With([&](SpriteRecord& s) { s.scale = {x, y}; }); }
    constexpr SpriteRow Centre(float x, float y) const { return With([&](SpriteRecord& s) { s.centre = {x, y}; }); }
    constexpr SpriteRow Rotation(float degrees) const { return With([&](SpriteRecord& s) { s.rotation = degrees; }); }
    constexpr SpriteRow FlippedHorizontally() const { return With([](SpriteRecord& s) { s.flipHorizontal = true; }); }
    constexpr SpriteRow CurrentAnimation(int32_t index) const {
        return With([&](SpriteRecord& s) {
            if (index < 0 || index >= s.animationCount) throw "no such animation";
            s.currentAnimation = index;
        });
    }

    constexpr SpriteRow CollisionType(int32_t type) const {
        return WithCollision([&](CollisionRecord& c) { c.type = type; });
    }
    constexpr SpriteRow CollisionThickness(float t) const {
        return WithCollision([&](CollisionRecord& c) { c.thickness = t; });
    }
    constexpr SpriteRow ZCollision(int32_t z) const {
        return WithCollision([&](CollisionRecord& c) { c.zCollision = z; });
    }
    constexpr SpriteRow UpdateOnIdle(bool on) const {
        return WithCollision([&](CollisionRecord& c) { c.updateOnIdle = on; });
    }
    constexpr SpriteRow CanCollide(std::initializer_list<CanCollideEntry> entries) const {
        return WithCollision([&](CollisionRecord& c) {
            if (entries.size() < 1 || entries.size() > static_cast<size_t>(MAX_CAN_COLLIDE)) throw "1 to 3 entries";
            c.canCollideCount = 0;
            for (CanCollideEntry e : entries) c.canCollide[c.canCollideCount++] = e;
        });
    }
    // A sprite whose creator makes no collision object but still sets the
    // actor index it was given.
    constexpr SpriteRow NoCollisionObject() const {
        return With([](SpriteRecord& s) {
            s.hasCollision = false;
            s.collision = {};
        });
    }

    constexpr SpriteRow Mass(float mass) const {
        return With([&](SpriteRecord& s) {
            s.hasPhysics = true;
            s.physics.mass = mass;
        });
    }
    constexpr SpriteRow GravityForce() const {
        return With([](SpriteRecord& s) {
            if (!s.hasPhysics) throw "a gravity force needs a body";
            s.physics.gravityForce = true;
        });
    }
    constexpr SpriteRow NoPhysicsBody() const {
        return With([](SpriteRecord& s) {
            s.hasPhysics = false;
            s.physics = {};
        });
    }
};

constexpr SpriteRecord BaseSprite(int32_t layer, const char* name, const char* className,
                                  std::initializer_list<AnimationRecord> animations, int32_t actorIndex, Point position) {
    SpriteRecord s{};
    s.name = name;
    s.className = className;
    if (animations.size() < 1 || animations.size() > static_cast<size_t>(MAX_ANIMATIONS)) throw "1 to 4 animations";
    for (const AnimationRecord& a : animations) s.animations[s.animationCount++] = a;
    if (actorIndex < 0 || actorIndex > 88) throw "actor index out of range";
    s.hasCollision = true;
    s.collision.actorIndex = actorIndex;
    s.collisionActorIndex = actorIndex;
    s.position = position;
    s.hudObject = layer == HUD_LAYER;
    return s;
}

// A row of the editor and menu tables: every column given; the Collision
// column names the actor by its number (index = number - 1). Playing,
// looping, scale and a body are the row's further differences.
constexpr SpriteRow EditorSprite(int32_t layer, const char* name, const char* className,
                                 std::initializer_list<AnimationRecord> animations, Point position, float z,
                                 bool visible, int32_t actorNumber, int32_t type, float thickness, bool updateOnIdle) {
    SpriteRecord s = BaseSprite(layer, name, className, animations, actorNumber - 1, position);
    s.zOrder = z;
    s.visible = visible;
    s.collision.type = type;
    s.collision.thickness = thickness;
    s.collision.updateOnIdle = updateOnIdle;
    return SpriteRow{s};
}

// A row of the tables that compare with the reference object: the play
// level's checkpoint, stopped on frame 0 without looping, colliding by its
// frame geometry with update on idle, on a body of mass 0.
constexpr SpriteRow ReferenceSprite(int32_t layer, const char* name, const char* className,
                                    std::initializer_list<AnimationRecord> animations, int32_t actorIndex,
                                    Point position) {
    SpriteRecord s = BaseSprite(layer, name, className, animations, actorIndex, position);
    s.playing = false;
    s.loop = false;
    s.collision.type = COLLISION_FRAME_GEOMETRY;
    s.collision.thickness = 4.0f;
    s.collision.updateOnIdle = true;
    s.hasPhysics = true;
    s.physics = {};
    return SpriteRow{s};
}

constexpr ObjectRecord EditorText(int32_t layer, const char* name, const char* className, const char* text,
                                  Point position, float z, bool visible) {
    TextRecord t{};
    t.name = name;
    t.className = className;
    t.text = text;
    t.position = position;
    t.zOrder = z;
    t.visible = visible;
    t.hudObject = layer == HUD_LAYER;
    return ObjectRecord{t};
}

constexpr EmitterRecord PointEmitter(Point at, float minAngle, float maxAngle) {
    return EmitterRecord{EmitterKind::POINT, at, {}, minAngle, maxAngle};
}

constexpr EmitterRecord LineEmitter(Point start, Point end) { return EmitterRecord{EmitterKind::LINE, start, end, 0, 0}; }

struct ParticleRow {
    ParticleRecord r;

    template <typename F>
    constexpr ParticleRow With(F change) const {
        ParticleRow copy = *this;
        change(copy.r);
        return copy;
    }

    constexpr operator ObjectRecord() const { return ObjectRecord{r}; }

    constexpr ParticleRow Texture(const char* texture) const {
        return With([&](ParticleRecord& p) { p.texture = texture; });
    }
    constexpr ParticleRow Gravity(float x, float y) const { return With([&](ParticleRecord& p) { p.gravity = {x, y}; }); }
    constexpr ParticleRow ZOrder(float z) const { return With([&](ParticleRecord& p) { p.zOrder = z; }); }
    constexpr ParticleRow Hidden() const { return With([](ParticleRecord& p) { p.visible = false; }); }
    // A setting given as a pair: a range's bounds, or two colours or scales
    // between which each particle draws its own.
    template <typename T>
    constexpr ParticleRow Pair(T ParticleRecord::*first, T ParticleRecord::*second, T a, T b) const {
        return With([&](ParticleRecord& p) {
            p.*first = a;
            p.*second = b;
        });
    }
    constexpr ParticleRow EmissionRate(float min, float max) const {
        return Pair(&ParticleRecord::emissionRateMin, &ParticleRecord::emissionRateMax, min, max);
    }
    constexpr ParticleRow StartColours(Colour first, Colour second) const {
        return Pair(&ParticleRecord::startColourMin, &ParticleRecord::startColourMax, first, second);
    }
    constexpr ParticleRow EndColours(Colour first, Colour second) const {
        return Pair(&ParticleRecord::endColourMin, &ParticleRecord::endColourMax, first, second);
    }
    constexpr ParticleRow ParticleLifetime(float min, float max) const {
        return Pair(&ParticleRecord::particleLifeTimeMin, &ParticleRecord::particleLifeTimeMax, min, max);
    }
    constexpr ParticleRow ParticleSpeed(float min, float max) const {
        return Pair(&ParticleRecord::particleSpeedMin, &ParticleRecord::particleSpeedMax, min, max);
    }
    constexpr ParticleRow StartScales(Point first, Point second) const {
        return Pair(&ParticleRecord::startScaleMin, &ParticleRecord::startScaleMax, first, second);
    }
    constexpr ParticleRow EndScales(Point first, Point second) const {
        return Pair(&ParticleRecord::endScaleMin, &ParticleRecord::endScaleMax, first, second);
    }
};

constexpr ParticleRecord BaseParticle(int32_t layer, const char* name, const char* className, const char* texture,
                                      int32_t particleCount, EmitterRecord emitter, Point position) {
    ParticleRecord p{};
    p.name = name;
    p.className = className;
    p.texture = texture;
    p.particleCount = particleCount;
    p.emitter = emitter;
    p.position = position;
    p.hudObject = layer == HUD_LAYER;
    return p;
}

// A particle row of the menu tables, which give every setting: the row
// names bounding box, gravity, z-order and visibility here and the particle
// settings with the modifiers.
constexpr ParticleRow MenuParticle(int32_t layer, const char* name, const char* className, const char* texture,
                                   int32_t particleCount, float boundingBoxSize, Point gravity, EmitterRecord emitter,
                                   Point position, float z, bool visible) {
    ParticleRecord p = BaseParticle(layer, name, className, texture, particleCount, emitter, position);
    p.boundingBoxSize = boundingBoxSize;
    p.gravity = gravity;
    p.zOrder = z;
    p.visible = visible;
    return ParticleRow{p};
}

// A particle row compared with the reference particle system, the flame
// under the play level's heads-up agent.
constexpr ParticleRow ReferenceParticle(int32_t layer, const char* name, const char* className, const char* texture,
                                        int32_t particleCount, EmitterRecord emitter, Point position) {
    ParticleRecord p = BaseParticle(layer, name, className, texture, particleCount, emitter, position);
    p.boundingBoxSize = 256.0f;
    p.gravity = {196.0f, 0.0f};
    p.zOrder = 0.4f;
    p.visible = true;
    p.emissionRateMin = 128.0f;
    p.emissionRateMax = 128.0f;
    p.startColourMin = {1.0f, 1.0f, 0.2f, 1.0f};
    p.startColourMax = {1.0f, 0.0f, 0.2f, 1.0f};
    p.endColourMin = {1.0f, 0.0f, 0.0f, 0.0f};
    p.endColourMax = {1.0f, 0.6f, 0.0f, 0.0f};
    p.particleLifeTimeMin = 0.5f;
    p.particleLifeTimeMax = 1.0f;
    p.particleSpeedMin = 50.0f;
    p.particleSpeedMax = 150.0f;
    p.startScaleMin = {0.0f, 0.0f};
    p.startScaleMax = {0.0f, 0.0f};
    p.endScaleMin = {2.0f, 2.0f};
    p.endScaleMax = {2.0f, 2.0f};
    return ParticleRow{p};
}

}  // namespace LevelContent::Rows
