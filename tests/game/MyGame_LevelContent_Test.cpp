/*
 * Checks the compiled level content tables: which objects each level and layer creates, in what
 * order, and with which settings. AllRecords flattens every layer of every level into Placed
 * entries. Find and Get look up one record by kind, level, layer and name. The Describe overloads
 * turn a record into text with Num's round-trip float format, so two records can be compared whole
 * and a mismatch shows the field. The tests check the records against hand-written tables, the
 * actor user table and the collision actors that CreateCollisionActors builds, and check the
 * tutorial level against the play level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ActorUsersTable.h"
#include "collision/Collision_CollisionActor.h"
#include "game/content/MyGame_CollisionActorTable.h"
#include "game/content/MyGame_LevelContent.h"

using namespace LevelContent;

namespace {

// A record together with the level and layer it was read from, so a failing check can name where
// the record came from.
struct Placed {
    int32_t level;
    int32_t layer;
    // Points into the span that GetLayerRecords returned for this level and layer; the record is
    // not copied.
    const ObjectRecord* record;
};

// Walks every level below LEVEL_COUNT and every layer below LAYERS_PER_LEVEL, level first. Entries
// come out in creation order within a layer, and the result is rebuilt on each call.
std::vector<Placed> AllRecords() {
    std::vector<Placed> all;
    for (int32_t level = 0; level < LEVEL_COUNT; ++level)
        for (int32_t layer = 0; layer < LAYERS_PER_LEVEL; ++layer)
            for (const ObjectRecord& r : GetLayerRecords(level, layer)) all.push_back({level, layer, &r});
    return all;
}

// Returns the first record in the layer that holds alternative T and has the given name, or
// nullptr. A record of another kind with the same name is skipped because get_if yields null for
// it.
template <typename T>
const T* Find(int32_t level, int32_t layer, std::string_view name) {
    for (const ObjectRecord& r : GetLayerRecords(level, layer))
        if (const T* t = std::get_if<T>(&r); t && name == t->name) return t;
    return nullptr;
}

// Same lookup as Find, but a missing record throws a std::string, which ends the running test as
// failed instead of handing back a null reference.
template <typename T>
const T& Get(int32_t level, int32_t layer, std::string_view name) {
    const T* t = Find<T>(level, layer, name);
    if (!t) throw std::string(name) + " not found";
    return *t;
}

// Quotes a present string and prints a null pointer as bare null, so an empty string ("") and a
// missing one never describe alike.
std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

std::string Num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// Points print as "(x,y)" and colours as "(r,g,b,a)", with no spaces, through Num.
std::string Pt(Point p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
std::string Col(Colour c) { return "(" + Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a) + ")"; }

// Every field, so that two records compare as wholes and a difference shows
// which field it is.
std::string Describe(const SpriteRecord& s) {
    // Lines come in a fixed order: name and class, one line per animation, the collision line only
    // when hasCollision, the common sprite fields, and the body line only when hasPhysics.
    // Collision and body fields of a sprite that lacks them are left out.
    std::string d = "name " + Str(s.name) + " class " + Str(s.className) + "\n";
    for (const AnimationRecord& a : s.Animations()) {
        // An animation line reads, for example, anim "CHECKPOINT" 2x1 [1 1 ] "CHECKPOINT": file,
        // columns by rows, every delay followed by a space, then the animation name.
        d += "  anim " + Str(a.file) + " " + std::to_string(a.columns) + "x" + std::to_string(a.rows) + " [";
        for (float f : a.Delays()) d += Num(f) + " ";
        d += "] " + Str(a.name) + "\n";
    }
    if (s.hasCollision) {
        const CollisionRecord& c = s.collision;
        d += "  collision actor " + std::to_string(c.actorIndex) + " type " + std::to_string(c.type) + " thickness " +
             Num(c.thickness) + " tilemaps " + std::to_string(c.tileMapsByRectangle) + " z " +
             std::to_string(c.zCollision) + " idle " + std::to_string(c.updateOnIdle) + " can";
        // Each can-collide entry prints as zIndex:flag, so one entry with Z 0 and flag true shows
        // as " 0:1".
        for (CanCollideEntry e : c.CanCollide()) d += " " + std::to_string(e.zIndex) + ":" + std::to_string(e.flag);
        d += "\n";
    }
    // Pairs print joined: anim shows current/restart, frame shows current/forced, and flips prints
    // both bools with no gap, such as "00".
    d += "  actor index " + std::to_string(s.collisionActorIndex) + " opacity " + Num(s.opacity) + " playing " +
         std::to_string(s.playing) + " pos " + Pt(s.position) + " anim " + std::to_string(s.currentAnimation) + "/" +
         std::to_string(s.restartAnimation) + " frame " + std::to_string(s.currentFrame) + "/" +
         std::to_string(s.forceFrame) + " loop " + std::to_string(s.loop) + " speed " + Num(s.animationSpeed) +
         " flips " + std::to_string(s.flipHorizontal) + std::to_string(s.flipVertical) + " life " + Num(s.lifeTime) +
         " visible " + std::to_string(s.visible) + " rot " + Num(s.rotation) + " scale " + Pt(s.scale) + " centre " +
         Pt(s.centre) + " z " + Num(s.zOrder) + " hud " + std::to_string(s.hudObject) + "\n";
    if (s.hasPhysics) {
        const PhysicsRecord& p = s.physics;
        d += "  body mass " + Num(p.mass) + " inertia " + Num(p.inertia) + " com " + Pt(p.centreOfMass) +
             " integrator " + std::to_string(p.integratorKind) + " gravity " + std::to_string(p.gravityForce) + "\n";
    }
    return d;
}

// The emitter kind prints as its integer value; the flame reference below shows a point emitter as
// 0. Ranges print as min..max, and colour and scale pairs print min then max with no separator.
std::string Describe(const ParticleRecord& p) {
    const EmitterRecord& e = p.emitter;
    return "name " + Str(p.name) + " class " + Str(p.className) + " texture " + Str(p.texture) + " count " +
           std::to_string(p.particleCount) + " box " + Num(p.boundingBoxSize) + " gravity " + Pt(p.gravity) +
           "\n  emitter " + std::to_string(static_cast<int>(e.kind)) + " " + Pt(e.start) + " " + Pt(e.end) + " " +
           Num(e.minAngle) + ".." + Num(e.maxAngle) + "\n  life " + Num(p.lifeTime) + " z " + Num(p.zOrder) +
           " pos " + Pt(p.position) + " rot " + Num(p.rotation) + " scale " + Pt(p.scale) + " centre " +
           Pt(p.centre) + " visible " + std::to_string(p.visible) + "\n  recycle " + std::to_string(p.recycle) +
           " rate " + Num(p.emissionRateMin) + ".." + Num(p.emissionRateMax) + " blend " +
           std::to_string(p.srcBlendFactor) + "/" + std::to_string(p.dstBlendFactor) + " start " +
           Col(p.startColourMin) + Col(p.startColourMax) + " end " + Col(p.endColourMin) + Col(p.endColourMax) +
           "\n  plife " + Num(p.particleLifeTimeMin) + ".." + Num(p.particleLifeTimeMax) + " speed " +
           Num(p.particleSpeedMin) + ".." + Num(p.particleSpeedMax) + " dir " + std::to_string(p.particleDirection) +
           " sscale " + Pt(p.startScaleMin) + Pt(p.startScaleMax) + " escale " + Pt(p.endScaleMin) +
           Pt(p.endScaleMax) + " hud " + std::to_string(p.hudObject) + " local " +
           std::to_string(p.useLocalCoordinates) + " warm " + Num(p.warmUp) + "\n";
}

// Sprite and particle records go to their own overloads; anything else is taken as a TextRecord,
// and std::get throws if it is not. Unlike the other two, the text form is one line with no
// trailing newline.
std::string Describe(const ObjectRecord& r) {
    if (const auto* s = std::get_if<SpriteRecord>(&r)) return Describe(*s);
    if (const auto* p = std::get_if<ParticleRecord>(&r)) return Describe(*p);
    const auto& t = std::get<TextRecord>(r);
    return "text " + Str(t.name) + " " + Str(t.className) + " " + Str(t.text) + " " + Str(t.font) + " " +
           Pt(t.position) + " z " + Num(t.zOrder) + " visible " + std::to_string(t.visible) + " hud " +
           std::to_string(t.hudObject);
}

const std::set<std::string> SPRITE_CLASSES = {
    "Brimwork::Sprite", "Agent", "Agentspawn", "Applicances", "Arm", "Backtmc", "BackToMenu", "Barrel", "Blast",
    "Btnselect", "Checkpoint", "Createtmc", "CreditBTN", "CursorClass", "Customfile", "Deletefilebtn", "EditLevel",
    "EditMap", "Energy", "EnergyBar", "ExitClass", "Explosion", "Flame", "Flare", "FlareTrap", "FullScreenClass",
    "Guibg", "Guitiles", "Info", "Instructions", "Laser", "Leftarr", "Levelselector", "LoadLevelButton", "Maxmin",
    "MenuBlock", "MenuStart", "menu_chooser", "MiniBossAI", "miniBossHP", "muteBtn", "Objects", "OptionClass",
    "Projectile", "Rightarr", "Rightwin", "RobotAI", "RobotBirdAI", "SetSize", "Skybg", "SpecialAgent", "Spikes",
    "Textheight", "Textwidth", "Topwin", "Wall", "Window",
};
// The class names a text record may carry.
const std::set<std::string> TEXT_CLASSES = {
    "Brimwork::Text", "agentInfo", "agentInfo0", "CameraInfo", "CameraInfo0", "coordinates", "coordinates0",
    "Fileread", "getenergy", "getenergy0", "GlobalCoord", "GlobalCoord0", "Heightlabel", "jetpackstatus",
    "jetpackstatus0", "Mouseinfo", "Mouseinfo0", "scale", "scale0", "Textfromfile", "viewport", "viewport0",
    "Widthlabel",
};
// The class names a particle record may carry.
const std::set<std::string> PARTICLE_CLASSES = {"Brimwork::ParticleSystem", "UIParticle"};

}  // namespace

// Each row gives one level and layer, the expected count of each record kind, and the names of the
// first and last records. A null first name marks a layer that must be empty, so the name check is
// skipped for it.
TEST(LevelContent, LayersHoldTheirObjectsInCreationOrder) {
    struct Case {
        int32_t level, layer;
        size_t sprites, texts, particles;
        const char* first;
        const char* last;
    };
    // All 27 pairs of levels 0 to 8 and layers 0 to 2 are listed. Layer 2 is empty everywhere, and
    // level 2 layer 0 and level 5 layer 1 are empty too.
    const Case cases[] = {
        {0, 0, 34, 2, 0, "widthlabel", "cursor"},
        {0, 1, 23, 0, 0, "bird", "barrel"},
        {0, 2, 0, 0, 0, nullptr, nullptr},
        {1, 0, 1, 0, 0, "logo", "logo"},
        {1, 1, 10, 0, 2, "bg", "cursorPS"},
        {1, 2, 0, 0, 0, nullptr, nullptr},
        {2, 0, 0, 0, 0, nullptr, nullptr},
        {2, 1, 14, 0, 0, "bg", "cursor"},
        {2, 2, 0, 0, 0, nullptr, nullptr},
        {3, 0, 8, 0, 2, "life", "Cloud_Effect"},
        {3, 1, 29, 0, 5, "robot", "FlamingParticle"},
        {3, 2, 0, 0, 0, nullptr, nullptr},
        {4, 0, 2, 0, 0, "back", "cursor"},
        {4, 1, 3, 0, 2, "bg", "Cloud_Effect"},
        {4, 2, 0, 0, 0, nullptr, nullptr},
        {5, 0, 12, 0, 0, "sprite1", "back"},
        {5, 1, 0, 0, 0, nullptr, nullptr},
        {5, 2, 0, 0, 0, nullptr, nullptr},
        {6, 0, 2, 0, 0, "back", "cursor"},
        {6, 1, 1, 0, 0, "credit", "credit"},
        {6, 2, 0, 0, 0, nullptr, nullptr},
        {7, 0, 3, 0, 0, "back", "cursor"},
        {7, 1, 3, 0, 0, "bg", "agent"},
        {7, 2, 0, 0, 0, nullptr, nullptr},
        {8, 0, 8, 0, 2, "life", "Cloud_Effect"},
        {8, 1, 37, 0, 4, "robot", "FlamingParticle"},
        {8, 2, 0, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " layer " + std::to_string(c.layer));
        // The span is indexed directly, so front and back are the first and last objects created
        // in that layer.
        std::span<const ObjectRecord> records = GetLayerRecords(c.level, c.layer);
        size_t sprites = 0, texts = 0, particles = 0;
        for (const ObjectRecord& r : records) {
            // holds_alternative returns a bool, which adds 1 or 0 to the count.
            sprites += std::holds_alternative<SpriteRecord>(r);
            texts += std::holds_alternative<TextRecord>(r);
            particles += std::holds_alternative<ParticleRecord>(r);
        }
        EXPECT_EQ(sprites, c.sprites);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(particles, c.particles);
        if (c.first) {
            ASSERT_FALSE(records.empty());
            EXPECT_STREQ(NameOf(records.front()), c.first);
            EXPECT_STREQ(NameOf(records.back()), c.last);
        }
        // Every layer keeps texts, sprites, particle systems in that order.
        const auto rank = [](const ObjectRecord& r) {
            // Texts rank 0, sprites 1 and particle systems 2. is_sorted with this comparator
            // passes only when the rank never drops along the layer, so a text after a sprite
            // fails.
            return std::holds_alternative<TextRecord>(r) ? 0 : std::holds_alternative<SpriteRecord>(r) ? 1 : 2;
        };
        EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                                   [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    }
    // A level or layer out of range on either side gives an empty span rather than a failure:
    // level 9 and level -1, layer 3 and layer -1.
    EXPECT_TRUE(GetLayerRecords(9, 0).empty());
    EXPECT_TRUE(GetLayerRecords(-1, 1).empty());
    EXPECT_TRUE(GetLayerRecords(3, 3).empty());
    EXPECT_TRUE(GetLayerRecords(3, -1).empty());
}

// One prototype reference per creator: 190 sprites, 2 texts and 17 particle
// systems make the factory's 209.
TEST(LevelContent, EveryCreatorOfTheNineLevelsHasOneRecord) {
    size_t sprites = 0, texts = 0, particles = 0;
    for (const Placed& p : AllRecords()) {
        sprites += std::holds_alternative<SpriteRecord>(*p.record);
        texts += std::holds_alternative<TextRecord>(*p.record);
        particles += std::holds_alternative<ParticleRecord>(*p.record);
    }
    EXPECT_EQ(sprites, 190u);
    EXPECT_EQ(texts, 2u);
    EXPECT_EQ(particles, 17u);
    EXPECT_EQ(AllRecords().size(), 209u);
}

// Every record needs a non-empty name and a class from its kind's set. Being a HUD object must
// match being in layer 0 exactly, both ways.
TEST(LevelContent, EveryRecordIsOfARegisteredClassOfItsKindAndHudOnlyInLayerZero) {
    for (const Placed& p : AllRecords()) {
        SCOPED_TRACE(std::to_string(p.level) + "/" + std::to_string(p.layer) + " " + NameOf(*p.record));
        ASSERT_NE(NameOf(*p.record), nullptr);
        EXPECT_GT(std::strlen(NameOf(*p.record)), 0u);
        const std::string cls = ClassNameOf(*p.record);
        const std::set<std::string>& kinds = std::holds_alternative<SpriteRecord>(*p.record) ? SPRITE_CLASSES
                                             : std::holds_alternative<TextRecord>(*p.record)  ? TEXT_CLASSES
                                                                                              : PARTICLE_CLASSES;
        EXPECT_TRUE(kinds.count(cls)) << cls;
        EXPECT_EQ(IsHudObject(*p.record), p.layer == 0);
    }
}

// Checks the rules that hold for every sprite: at least one animation, frame counts that fit their
// sheet, positive delays, an actor index between 0 and 88, and fixed defaults for opacity, speed,
// frame, vertical flip and life time.
TEST(LevelContent, SpriteRecordsAreWellFormed) {
    for (const Placed& p : AllRecords()) {
        const auto* s = std::get_if<SpriteRecord>(p.record);
        if (!s) continue;
        SCOPED_TRACE(std::to_string(p.level) + "/" + std::to_string(p.layer) + " " + s->name);
        ASSERT_GE(s->animationCount, 1);
        for (const AnimationRecord& a : s->Animations()) {
            EXPECT_GE(a.frameCount, 1);
            // A sheet of columns times rows cells can hold fewer frames than cells: the player's
            // THRUSTING has 3 frames on a 2 by 2 grid.
            EXPECT_LE(a.frameCount, a.columns * a.rows) << a.name;
            for (float d : a.Delays()) EXPECT_GT(d, 0.0f);
            EXPECT_NE(a.file, nullptr);
            EXPECT_NE(a.name, nullptr);
        }
        EXPECT_GE(s->collisionActorIndex, 0);
        EXPECT_LE(s->collisionActorIndex, 88);
        if (s->hasCollision) {
            // A collision object always points at the same actor as the sprite's own actor index.
            EXPECT_EQ(s->collision.actorIndex, s->collisionActorIndex);
            EXPECT_TRUE(s->collision.tileMapsByRectangle);
            EXPECT_GE(s->collision.canCollideCount, 1);
            // Only the play levels' sky sits on collision Z 2.
            const bool sky = std::string_view(s->name) == "skybg" && (p.level == 3 || p.level == 8);
            EXPECT_EQ(s->collision.zCollision, sky ? 2 : 0);
        }
        EXPECT_LT(s->currentAnimation, s->animationCount);
        EXPECT_EQ(s->opacity, 1.0f);
        EXPECT_EQ(s->animationSpeed, 1.0f);
        EXPECT_EQ(s->currentFrame, 0);
        EXPECT_FALSE(s->flipVertical);
        EXPECT_EQ(s->lifeTime, 0.0f);
        // A sprite with a body must use zero inertia and the Euler integrator. Without a body, its
        // gravity flag must still be false.
        if (s->hasPhysics) {
            EXPECT_EQ(s->physics.inertia, 0.0f);
            EXPECT_EQ(s->physics.integratorKind, INTEGRATOR_EULER);
        } else {
            EXPECT_FALSE(s->physics.gravityForce);
        }
    }
}

// The actor table lists, per actor, every sprite that attaches it and the
// animations it describes; the level tables must agree in both directions.
TEST(LevelContent, CollisionActorsServeTheSpritesTheActorTableNames) {
    using User = std::tuple<int32_t, std::string, std::string, int32_t, int32_t>;
    std::vector<User> expected, actual;
    for (const ActorTable::ActorUser& u : ActorTable::USERS)
        expected.emplace_back(u.actor, u.name, u.className, u.level, u.layer);

    for (const Placed& p : AllRecords()) {
        const auto* s = std::get_if<SpriteRecord>(p.record);
        if (!s || !s->hasCollision) continue;
        const int32_t actor = s->collision.actorIndex + 1;
        actual.emplace_back(actor, s->name, s->className, p.level, p.layer);

        SCOPED_TRACE(std::to_string(p.level) + "/" + std::to_string(p.layer) + " " + s->name);
        const ActorTable::ActorAnimations& want = ActorTable::ANIMATIONS[actor - 1];
        ASSERT_EQ(want.actor, actor);
        int32_t n = 0;
        // The actor's animation list ends at the first entry with zero frames. Each entry before
        // it must match the sprite's animation in the same position by name, by file (which equals
        // the name) and by frame count.
        for (const ActorTable::AnimationUse& a : want.animations) {
            if (a.frames == 0) break;
            ASSERT_LT(n, s->animationCount);
            EXPECT_STREQ(s->animations[n].name, a.name);
            EXPECT_STREQ(s->animations[n].file, a.name);
            EXPECT_EQ(s->animations[n].frameCount, a.frames) << a.name;
            ++n;
        }
        // n reaching animationCount proves the sprite has no animations beyond those the actor
        // table lists.
        EXPECT_EQ(n, s->animationCount);
    }
    // Sorting both lists makes the comparison ignore order but still count duplicates. A sprite
    // missing from the table, or a table row with no sprite, fails the check.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

// A sprite's frames find their collision frames by animation and frame
// index in the actor it attaches, so the built actors must match them.
TEST(LevelContent, EachSpriteMatchesTheAnimationsAndFramesOfItsBuiltActor) {
    std::vector<Collision2D::CollisionActor*> actors;
    CreateCollisionActors([&](int32_t, Collision2D::CollisionActor* actor) { actors.push_back(actor); });
    ASSERT_EQ(actors.size(), 89u);
    for (const Placed& p : AllRecords()) {
        const auto* s = std::get_if<SpriteRecord>(p.record);
        if (!s || !s->hasCollision) continue;
        SCOPED_TRACE(std::to_string(p.level) + "/" + std::to_string(p.layer) + " " + s->name);
        const Collision2D::CollisionActor& actor = *actors[static_cast<size_t>(s->collision.actorIndex)];
        // Collision frames are looked up by animation and frame index, so the actor needs exactly
        // as many animations as the sprite, and as many frames in each.
        ASSERT_EQ(actor.animations.size(), static_cast<size_t>(s->animationCount));
        for (int32_t a = 0; a < s->animationCount; ++a)
            EXPECT_EQ(actor.animations[static_cast<size_t>(a)]->frames.size(),
                      static_cast<size_t>(s->animations[a].frameCount))
                << s->animations[a].name;
    }
    DeleteCollisionActors(actors);
}

// The hovering agents have a body but no collision object, and still set the
// index of the one actor that no sprite attaches.
TEST(LevelContent, HoveringAgentsHaveABodyAndAnActorIndexButNoCollisionObject) {
    // The four agents share class, actor index 61, unit mass, no gravity, scale 3 and one
    // "special" animation. Only the position, rotation and Z listed here differ.
    struct Case {
        int32_t level, layer;
        Point position;
        float rotation, z;
    };
    const Case cases[] = {
        {3, 0, {640, -35}, 25, 0.4f},
        {8, 0, {640, -35}, 0, 0.4f},
        {4, 1, {217, 3}, 25, 0.2f},
        {7, 1, {684, 48}, 180, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto& a = Get<SpriteRecord>(c.level, c.layer, "agent");
        EXPECT_STREQ(a.className, "SpecialAgent");
        EXPECT_FALSE(a.hasCollision);
        EXPECT_EQ(a.collisionActorIndex, 61);
        ASSERT_TRUE(a.hasPhysics);
        EXPECT_EQ(a.physics.mass, 1.0f);
        EXPECT_FALSE(a.physics.gravityForce);
        // All three flags must be true: the agent plays, loops and is mirrored horizontally.
        EXPECT_TRUE(a.playing && a.loop && a.flipHorizontal);
        EXPECT_EQ(a.rotation, c.rotation);
        EXPECT_EQ(a.scale.x, 3.0f);
        EXPECT_EQ(a.scale.y, 3.0f);
        EXPECT_EQ(a.zOrder, c.z);
        EXPECT_EQ(a.position.x, c.position.x);
        EXPECT_EQ(a.position.y, c.position.y);
        ASSERT_EQ(a.animationCount, 1);
        EXPECT_STREQ(a.animations[0].name, "special");
        EXPECT_EQ(a.animations[0].delays[0], 0.1f);
    }
}

// Compares the whole record of one collidable tile through Describe, so a change to any printed
// field shows here. The play level copy updates on idle (idle 1) and the editor template does not
// (idle 0); the positions differ too.
TEST(LevelContent, PlayLevelCheckpointIsTheReferenceSprite) {
    const auto& c = Get<SpriteRecord>(3, 1, "checkpoint");
    EXPECT_EQ(Describe(c),
              "name \"checkpoint\" class \"Checkpoint\"\n"
              "  anim \"CHECKPOINT\" 2x1 [1 1 ] \"CHECKPOINT\"\n"
              "  collision actor 10 type 1 thickness 4 tilemaps 1 z 0 idle 1 can 0:1\n"
              "  actor index 10 opacity 1 playing 0 pos (-563,-378) anim 0/0 frame 0/0 loop 0 speed 1 flips 00 "
              "life 0 visible 1 rot 0 scale (1,1) centre (0,0) z 0 hud 0\n"
              "  body mass 0 inertia 0 com (0,0) integrator 0 gravity 0\n");
    // The editor's template of the same tile, against the other baseline.
    EXPECT_EQ(Describe(Get<SpriteRecord>(0, 1, "checkpoint")),
              "name \"checkpoint\" class \"Checkpoint\"\n"
              "  anim \"CHECKPOINT\" 2x1 [1 1 ] \"CHECKPOINT\"\n"
              "  collision actor 10 type 1 thickness 4 tilemaps 1 z 0 idle 0 can 0:1\n"
              "  actor index 10 opacity 1 playing 0 pos (-2872,-393) anim 0/0 frame 0/0 loop 0 speed 1 flips 00 "
              "life 0 visible 1 rot 0 scale (1,1) centre (0,0) z 0 hud 0\n"
              "  body mass 0 inertia 0 com (0,0) integrator 0 gravity 0\n");
}

// The whole heads-up flame record, to the last field. Its Z of 0.4f prints as 0.400000006 because
// Num keeps nine significant digits.
TEST(LevelContent, HeadsUpFlameIsTheReferenceParticleSystem) {
    EXPECT_EQ(Describe(Get<ParticleRecord>(3, 0, "FlamingParticle")),
              "name \"FlamingParticle\" class \"Brimwork::ParticleSystem\" texture \"Particle_Texture.png\" count 60 "
              "box 256 gravity (196,0)\n"
              "  emitter 0 (0,0) (0,0) -45..-45\n"
              "  life 0 z 0.400000006 pos (678,-58) rot 0 scale (1,1) centre (0,0) visible 1\n"
              "  recycle 1 rate 128..128 blend 6/7 start (1,1,0.200000003,1)(1,0,0.200000003,1) end "
              "(1,0,0,0)(1,0.600000024,0,0)\n"
              "  plife 0.5..1 speed 50..150 dir 0 sscale (0,0)(0,0) escale (2,2)(2,2) hud 1 local 0 warm 0\n");
}

// Key values of every particle system; rows the tables spell out in full.
TEST(LevelContent, ParticleSystems) {
    // One row per particle system, holding the fields that vary between them. Fields that must be
    // the same for every system are checked after the row's own values.
    struct Case {
        int32_t level, layer;
        const char* name;
        const char* className;
        const char* texture;
        int32_t count;
        EmitterKind kind;
        Point start, end;  // line ends, or the point
        float minAngle, maxAngle;
        Point gravity;
        float z;
        bool visible;
        float rateMin, rateMax, lifeMin, lifeMax, speedMin, speedMax;
    };
    // Short names keep each row on one line; P rows leave start and end at their defaults because
    // a point emitter has no line ends.
    constexpr EmitterKind P = EmitterKind::POINT;
    constexpr EmitterKind L = EmitterKind::LINE;
    const Case cases[] = {
        {1, 1, "flaming", "Brimwork::ParticleSystem", "Particle_Texture", 60, P, {}, {}, 25, 150, {0, 0}, 0, true, 128, 128, 0.5f, 1, 2, 50},
        {1, 1, "cursorPS", "Brimwork::ParticleSystem", "Particle_Texture", 20, P, {}, {}, 0, 360, {0, 0}, 0, false, 64, 64, 0.2f, 0.5f, 300, 400},
        {3, 0, "FlamingParticle", "Brimwork::ParticleSystem", "Particle_Texture.png", 60, P, {}, {}, -45, -45, {196, 0}, 0.4f, true, 128, 128, 0.5f, 1, 50, 150},
        {3, 0, "Cloud_Effect", "Brimwork::ParticleSystem", "cloud0.png", 60, L, {0, 330}, {0, -330}, 0, 0, {-29.400002f, 0}, 0.7f, true, 7, 8, 4, 6, 358, 400},
        {3, 1, "blast_particle", "UIParticle", "ba.png", 2, L, {0, 0}, {0, 0}, 0, 0, {0, 0}, 0, false, 32, 32, 0.2f, 0.2f, 16, 16},
        {3, 1, "expl", "UIParticle", "a.png", 36, P, {}, {}, 0, 360, {0, 0}, 0, false, 300, 356, 1.5f, 3, 300, 315},
        {3, 1, "godmode", "Brimwork::ParticleSystem", "Custom_Texture.png", 4, L, {0, 0}, {0, 0}, 0, 0, {0, 0}, 0, true, 32, 45, 8, 8, 16, 16},
        {3, 1, "JetPack", "UIParticle", "Particle_Texture.png", 60, P, {}, {}, 25, 150, {0, 0}, 0.1f, true, 32, 32, 0.1f, 0.5f, 2, 50},
        {3, 1, "FlamingParticle", "UIParticle", "Particle_Texture.png", 60, L, {2, 0}, {2, 0}, 0, 0, {0, 0}, 0.4f, false, 128, 128, 0.5f, 1, 50, 150},
        {4, 1, "flaming", "Brimwork::ParticleSystem", "Particle_Texture.png", 60, P, {}, {}, -45, -45, {196, 0}, 0, true, 128, 128, 0.5f, 1, 50, 150},
        {4, 1, "Cloud_Effect", "Brimwork::ParticleSystem", "cloud.png", 60, L, {0, 330}, {0, -330}, 0, 0, {-29.400002f, 0}, 0.3f, true, 7, 8, 4, 6, 358, 400},
        {8, 0, "FlamingParticle", "Brimwork::ParticleSystem", "Particle_Texture.png", 60, P, {}, {}, -45, -45, {196, 0}, 0.4f, true, 128, 128, 0.5f, 1, 50, 150},
        {8, 0, "Cloud_Effect", "Brimwork::ParticleSystem", "cloud00.png", 60, L, {0, 330}, {0, -330}, 0, 0, {-29.400002f, 0}, 0.7f, true, 7, 8, 4, 6, 358, 400},
        {8, 1, "blast_particle", "UIParticle", "ba1.png", 2, L, {0, 0}, {0, 0}, 0, 0, {0, 0}, 0, false, 32, 32, 0.2f, 0.2f, 16, 16},
        {8, 1, "expl", "UIParticle", "a1.png", 36, P, {}, {}, 0, 360, {0, 0}, 0, false, 300, 356, 1.5f, 3, 300, 315},
        {8, 1, "JetPack", "UIParticle", "Particle_Texture.png", 60, P, {}, {}, 25, 150, {0, 0}, 0.1f, true, 32, 32, 0.1f, 0.5f, 2, 50},
        {8, 1, "FlamingParticle", "UIParticle", "Particle_Texture.png", 60, L, {2, 0}, {2, 0}, 0, 0, {0, 0}, 0.4f, false, 128, 128, 0.5f, 1, 50, 150},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.layer) + " " + c.name);
        const auto& p = Get<ParticleRecord>(c.level, c.layer, c.name);
        ++seen;
        EXPECT_STREQ(p.className, c.className);
        EXPECT_STREQ(p.texture, c.texture);
        EXPECT_EQ(p.particleCount, c.count);
        // Every system has a bounding box of 256.
        EXPECT_EQ(p.boundingBoxSize, 256.0f);
        EXPECT_EQ(p.emitter.kind, c.kind);
        EXPECT_EQ(p.emitter.start.x, c.start.x);
        EXPECT_EQ(p.emitter.start.y, c.start.y);
        EXPECT_EQ(p.emitter.end.x, c.end.x);
        EXPECT_EQ(p.emitter.end.y, c.end.y);
        EXPECT_EQ(p.emitter.minAngle, c.minAngle);
        EXPECT_EQ(p.emitter.maxAngle, c.maxAngle);
        EXPECT_EQ(p.gravity.x, c.gravity.x);
        EXPECT_EQ(p.gravity.y, c.gravity.y);
        EXPECT_EQ(p.zOrder, c.z);
        EXPECT_EQ(p.visible, c.visible);
        EXPECT_EQ(p.emissionRateMin, c.rateMin);
        EXPECT_EQ(p.emissionRateMax, c.rateMax);
        EXPECT_EQ(p.particleLifeTimeMin, c.lifeMin);
        EXPECT_EQ(p.particleLifeTimeMax, c.lifeMax);
        EXPECT_EQ(p.particleSpeedMin, c.speedMin);
        EXPECT_EQ(p.particleSpeedMax, c.speedMax);
        // Fixed for every particle system.
        EXPECT_TRUE(p.recycle);
        EXPECT_EQ(p.srcBlendFactor, BLEND_SRC_ALPHA);
        EXPECT_EQ(p.dstBlendFactor, BLEND_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(p.particleDirection, 0);
        EXPECT_FALSE(p.useLocalCoordinates);
        EXPECT_EQ(p.warmUp, 0.0f);
        EXPECT_EQ(p.lifeTime, 0.0f);
    }
    size_t all = 0;
    for (const Placed& p : AllRecords()) all += std::holds_alternative<ParticleRecord>(*p.record);
    EXPECT_EQ(seen, all);

    // Colours and scales where they part from the flame's.
    const auto& cursor = Get<ParticleRecord>(1, 1, "cursorPS");
    EXPECT_EQ(Col(cursor.startColourMin) + Col(cursor.startColourMax), "(0,1,1,1)(0.200000003,0.600000024,1,1)");
    EXPECT_EQ(Pt(cursor.endScaleMin) + Pt(cursor.endScaleMax), "(1,1)(1,1)");
    const auto& cloud = Get<ParticleRecord>(3, 0, "Cloud_Effect");
    EXPECT_EQ(Col(cloud.startColourMin) + Col(cloud.endColourMax), "(1,1,1,0.300000012)(1,1,1,0)");
    EXPECT_EQ(Pt(cloud.startScaleMin) + Pt(cloud.endScaleMin) + Pt(cloud.endScaleMax),
              "(0.600000024,0.600000024)(0.300000012,0.5)(0.400000006,0.400000006)");
    const auto& expl = Get<ParticleRecord>(3, 1, "expl");
    EXPECT_EQ(Pt(expl.startScaleMin) + Pt(expl.startScaleMax), "(0.699999988,0.699999988)(0.5,0.5)");
    const auto& blast = Get<ParticleRecord>(3, 1, "blast_particle");
    EXPECT_EQ(Col(blast.startColourMin) + Col(blast.startColourMax), "(1,1,0.200000003,0.5)(1,1,1,0.400000006)");
    EXPECT_EQ(Pt(Get<ParticleRecord>(3, 1, "FlamingParticle").startScaleMin), "(0.200000003,0.200000003)");
}

// Rows whose values stand out from their table's baseline.
TEST(LevelContent, UnusualSpriteRows) {
    struct Case {
        int32_t level, layer;
        const char* name;
        const char* className;
        Point position;
        float z;
        bool visible, playing, loop;
        int32_t actorIndex, type;
        float thickness;
        bool idle;
        bool body;
        float mass;
        bool gravity;
    };
    // Mass and gravity are compared even for rows with no body, so those rows expect 0 and false.
    const Case cases[] = {
        // The editor's panel and palette.
        {0, 0, "guihud", "Guibg", {431, 0}, 0, true, true, true, 0, 0, 4, false, false, 0, false},
        {0, 0, "leftarr", "Leftarr", {245, 123}, 0, false, false, false, 4, 0, 4, false, false, 0, false},
        {0, 0, "refill", "Guitiles", {551, 11}, 0.1f, false, true, true, 11, 1, 4, true, false, 0, false},
        {0, 0, "window", "Guitiles", {551, 10}, 0.1f, true, false, false, 17, 1, 6, true, false, 0, false},
        {0, 0, "robot", "Guitiles", {430, 238}, 0.1f, true, true, true, 19, 1, 6, true, true, 0, false},
        {0, 0, "backtmc", "Backtmc", {408, -316}, 0.1f, true, false, false, 21, 0, 4, true, false, 0, false},
        {0, 0, "cursor", "CursorClass", {-352, -42}, 0.6f, true, false, false, 32, 0, 4, true, false, 0, false},
        {0, 1, "skybg", "Skybg", {-2551, 43}, 0, true, true, true, 33, 1, 4, true, false, 0, false},
        {0, 1, "recover", "Objects", {-2543, -64}, 0, true, true, true, 24, 0, 4, false, false, 0, false},
        {0, 1, "robot", "RobotAI", {-2582, -305}, 0.1f, true, true, true, 19, 1, 6, true, true, 0, false},
        {0, 1, "barrel", "Barrel", {-2557, -166}, 0.1f, true, false, false, 18, 1, 6, true, true, 0, false},
        // The menus.
        {1, 0, "logo", "Brimwork::Sprite", {0, 0}, 0, true, true, false, 35, 0, 4, false, false, 0, false},
        {1, 1, "arrow", "menu_chooser", {-170, 88}, 0, true, true, true, 42, 0, 4, false, true, 1, false},
        {1, 1, "mute", "muteBtn", {258, -83}, 0, false, false, false, 43, 1, 6, true, false, 0, false},
        {1, 1, "cursor", "CursorClass", {160, 27}, 0.3f, true, false, false, 32, 0, 4, false, false, 0, false},
        {2, 1, "bg", "Brimwork::Sprite", {0, -1}, -0.1f, true, true, true, 36, 0, 4, false, false, 0, false},
        {2, 1, "menublock", "MenuBlock", {24, 301}, 0, true, false, false, 45, 0, 4, false, true, 1, false},
        {2, 1, "custom9", "Levelselector", {284, 211}, 0, true, false, false, 55, 0, 4, false, true, 1, false},
        {2, 1, "cursor", "CursorClass", {277, 72}, 0.5f, true, false, false, 32, 0, 4, true, false, 0, false},
        // The play level and the tutorial.
        {3, 0, "life", "Brimwork::Sprite", {-758, -642}, 0, true, true, true, 56, 0, 4, false, false, 0, false},
        {3, 0, "back", "BackToMenu", {88, -10}, 0, false, false, false, 21, 0, 4, true, false, 0, false},
        {3, 1, "robot", "RobotAI", {-440, -320}, 0, true, true, true, 62, 1, 6, true, true, 0, true},
        {3, 1, "projectile", "Projectile", {-556, -512}, 0, false, true, true, 64, 1, 6, true, true, 1, false},
        {3, 1, "box", "Brimwork::Sprite", {-684, -314}, 0, true, true, true, 65, 0, 4, false, false, 0, false},
        {3, 1, "blast", "Blast", {-844, -307}, 0, false, false, false, 67, 1, 4, true, true, 1, false},
        {3, 1, "flare", "FlareTrap", {-162, -538}, 0, true, false, false, 25, 1, 6, true, true, 0, false},
        {3, 1, "flare3", "FlareTrap", {-257, -624}, 0, true, true, true, 16, 1, 6, true, false, 0, false},
        {3, 1, "wall", "Wall", {-454, -434}, 0, true, true, true, 68, 1, 4, true, false, 0, false},
        {3, 1, "Appliances", "Applicances", {-762, -332}, 0.1f, true, false, false, 18, 1, 6, true, true, 1, true},
        {3, 1, "arm", "Arm", {-259, -407}, 0.2f, true, false, false, 71, 0, 4, false, true, 0, false},
        {8, 0, "energybar", "EnergyBar", {2, 326}, 0, true, true, true, 57, 0, 4, false, false, 0, false},
        {8, 1, "sprite0", "Brimwork::Sprite", {1187, 1403}, 0, true, true, true, 80, 0, 4, false, false, 0, false},
        {8, 1, "sprite7", "Brimwork::Sprite", {2431, 1400}, 0.1f, true, true, true, 87, 0, 4, false, false, 0, false},
        {8, 1, "controlbox", "Brimwork::Sprite", {419, 258}, 0.1f, true, true, true, 88, 0, 4, false, true, 0, false},
        // The screens.
        {4, 1, "wintext", "Brimwork::Sprite", {0, 212}, 0, true, true, true, 73, 0, 4, false, false, 0, false},
        {5, 0, "sprite1", "Brimwork::Sprite", {0, 0}, -0.7f, true, true, true, 72, 0, 4, false, false, 0, false},
        {5, 0, "btnselect", "Btnselect", {-281, 14}, 0.1f, true, true, true, 5, 0, 4, false, false, 0, false},
        {5, 0, "cursor", "CursorClass", {1695, -42}, 0.1f, true, false, false, 32, 0, 4, true, false, 0, false},
        {5, 0, "back", "BackToMenu", {-243, -119}, 0.1f, true, false, false, 77, 0, 4, false, false, 0, false},
        {6, 1, "credit", "Brimwork::Sprite", {0, 0}, 0, true, true, true, 78, 0, 4, false, false, 0, false},
        {7, 0, "resetlevel", "BackToMenu", {-147, 1}, 0, true, true, true, 59, 0, 4, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.layer) + " " + c.name);
        const auto& s = Get<SpriteRecord>(c.level, c.layer, c.name);
        EXPECT_STREQ(s.className, c.className);
        EXPECT_EQ(s.position.x, c.position.x);
        EXPECT_EQ(s.position.y, c.position.y);
        EXPECT_EQ(s.zOrder, c.z);
        EXPECT_EQ(s.visible, c.visible);
        EXPECT_EQ(s.playing, c.playing);
        EXPECT_EQ(s.loop, c.loop);
        // ASSERT, not EXPECT: the collision fields that follow would mean nothing on a sprite
        // without a collision object.
        ASSERT_TRUE(s.hasCollision);
        EXPECT_EQ(s.collision.actorIndex, c.actorIndex);
        EXPECT_EQ(s.collision.type, c.type);
        EXPECT_EQ(s.collision.thickness, c.thickness);
        EXPECT_EQ(s.collision.updateOnIdle, c.idle);
        EXPECT_EQ(s.hasPhysics, c.body);
        EXPECT_EQ(s.physics.mass, c.mass);
        EXPECT_EQ(s.physics.gravityForce, c.gravity);
    }
}

// Checks settings that single rows hold alone: scale, can-collide entries, start animation,
// centre, font, file names and delays.
TEST(LevelContent, RowsWithSettingsOfTheirOwn) {
    // The editor's exits are squeezed to fit a palette slot.
    EXPECT_EQ(Pt(Get<SpriteRecord>(0, 0, "rightwin").scale), "(1,0.5)");
    EXPECT_EQ(Pt(Get<SpriteRecord>(0, 0, "topwin").scale), "(0.5,1)");
    EXPECT_EQ(Pt(Get<SpriteRecord>(0, 1, "topwin").scale), "(1,1)");

    // The player: three can-collide entries, starting on its third animation.
    for (int32_t level : {3, 8}) {
        SCOPED_TRACE(level);
        const auto& agent = Get<SpriteRecord>(level, 1, "agent");
        EXPECT_STREQ(agent.className, "Agent");
        // The player collides on Z 0, 1 and 2, each entry with its flag set, and starts on index
        // 2, the "FLYING" animation.
        ASSERT_EQ(agent.collision.canCollideCount, 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(agent.collision.canCollide[i].zIndex, i);
            EXPECT_TRUE(agent.collision.canCollide[i].flag);
        }
        EXPECT_EQ(agent.currentAnimation, 2);
        EXPECT_STREQ(agent.animations[agent.currentAnimation].name, "FLYING");
        EXPECT_EQ(agent.animations[3].frameCount, 3);  // "THRUSTING" on a 2 x 2 grid
        EXPECT_EQ(agent.zOrder, level == 8 ? 0.2f : 0.0f);
        EXPECT_EQ(agent.physics.mass, 1.0f);

        // The flame's centre is set, then reset by its body step.
        const auto& flame = Get<SpriteRecord>(level, 1, "flame");
        EXPECT_EQ(Pt(flame.centre), "(-61,0)");
        EXPECT_EQ(flame.zOrder, 0.05f);
        EXPECT_EQ(flame.collision.thickness, 8.0f);
        EXPECT_TRUE(flame.hasPhysics);

        const auto& skybg = Get<SpriteRecord>(level, 1, "skybg");
        EXPECT_EQ(skybg.collision.zCollision, 2);
        EXPECT_EQ(skybg.collision.thickness, 8.0f);
    }

    // Texts: empty, in the one font.
    for (const char* name : {"widthlabel", "heightlabel"}) {
        const auto& t = Get<TextRecord>(0, 0, name);
        EXPECT_STREQ(t.text, "");
        // The C++ escapes give a path whose parts are separated by single backslashes.
        EXPECT_STREQ(t.font, "\\Resources\\Fonts\\Font0\\Font0");
        EXPECT_EQ(t.zOrder, 0.1f);
        EXPECT_TRUE(t.visible && t.hudObject);
    }
    EXPECT_EQ(Pt(Get<TextRecord>(0, 0, "widthlabel").position), "(399,-250)");
    EXPECT_EQ(Pt(Get<TextRecord>(0, 0, "heightlabel").position), "(400,-287)");

    // File names kept exactly, the trailing space included.
    EXPECT_STREQ(Get<SpriteRecord>(2, 1, "custom0").animations[0].file, "LEVELSEVEN ");
    EXPECT_STREQ(Get<SpriteRecord>(5, 0, "custom9").animations[0].file, "CUSTOM10");
    EXPECT_STREQ(Get<SpriteRecord>(3, 1, "Appliances").animations[0].file, "BARREL");
    EXPECT_EQ(Get<SpriteRecord>(3, 1, "Appliances").animations[0].delays[0], 0.1f);
    const auto& logo = Get<SpriteRecord>(1, 0, "logo");
    // The logo uses two rows and two frames, holding the first frame for 1.5 and the second for
    // 1.0.
    EXPECT_EQ(logo.animations[0].rows, 2);
    EXPECT_EQ(logo.animations[0].delays[0], 1.5f);
    EXPECT_EQ(logo.animations[0].delays[1], 1.0f);
}

// The tutorial's layers are the play level's with the stated changes: apart
// from those, every shared object is the same record.
TEST(LevelContent, TutorialRepeatsThePlayLevelExceptWhereItSaysOtherwise) {
    // For each tutorial record whose name also exists in the same layer of the play level, the two
    // descriptions must be equal once the listed edits are undone. Names found only in the
    // tutorial are skipped.
    for (int32_t layer : {0, 1}) {
        SCOPED_TRACE(layer);
        std::vector<std::string> playOrder, tutorialOrder;
        for (const ObjectRecord& r : GetLayerRecords(8, layer)) {
            const std::string name = NameOf(r);
            const ObjectRecord* play = nullptr;
            // There is no break, so if a name appears twice in the play layer the last match is
            // used.
            for (const ObjectRecord& q : GetLayerRecords(3, layer))
                if (name == NameOf(q)) play = &q;
            if (!play) continue;
            tutorialOrder.push_back(name);
            std::string want = Describe(*play);
            std::string got = Describe(r);
            if (layer == 0 && (name == "energybar" || name == "energy")) {
                // Both energy sprites sit at (2,326) in the tutorial and at (-10,313) in the play
                // level. The replace swaps in the play level's value so the rest of the record can
                // be compared; if the text is not found, replace throws and the test ends.
                EXPECT_EQ(Pt(std::get<SpriteRecord>(r).position), "(2,326)");
                got.replace(got.find("pos (2,326)"), 11, "pos (-10,313)");
            }
            if (layer == 0 && name == "agent") got.replace(got.find("rot 0 "), 6, "rot 25 ");
            // The tutorial's textures carry an extra digit (cloud00.png, ba1.png, a1.png),
            // matching the particle table rows. Each replace length equals the length of the text
            // being searched for.
            if (layer == 0 && name == "Cloud_Effect") got.replace(got.find("cloud00.png"), 11, "cloud0.png");
            // "z 0.200000003" is Num's form of 0.2f, and 13 is its length, so the whole Z field is
            // rewritten to 0.
            if (layer == 1 && name == "agent") got.replace(got.find("z 0.200000003"), 13, "z 0");
            if (layer == 1 && name == "blast_particle") got.replace(got.find("ba1.png"), 7, "ba.png");
            if (layer == 1 && name == "expl") got.replace(got.find("a1.png"), 6, "a.png");
            EXPECT_EQ(got, want) << name;
        }
        // The play level's order is kept, restricted to the names the tutorial shares, so the two
        // lists can be compared position by position.
        for (const ObjectRecord& q : GetLayerRecords(3, layer))
            if (std::find(tutorialOrder.begin(), tutorialOrder.end(), NameOf(q)) != tutorialOrder.end())
                playOrder.push_back(NameOf(q));
        // Shared objects come in the same order, but for the tutorial's player,
        // created after the flame, the barrel and the arm.
        if (layer == 1) {
            // In the play list, agent is moved to just after arm so that it follows the tutorial's
            // creation order.
            auto move = std::find(playOrder.begin(), playOrder.end(), "agent");
            ASSERT_NE(move, playOrder.end());
            playOrder.erase(move);
            playOrder.insert(std::find(playOrder.begin(), playOrder.end(), "arm") + 1, "agent");
            // The play level's layer 1 holds 29 sprites and 5 particle systems, 34 in all. All 10
            // records of its layer 0 are shared.
            EXPECT_EQ(tutorialOrder.size(), 32u);  // 34 less "box" and "godmode"
        } else {
            EXPECT_EQ(tutorialOrder.size(), 10u);
        }
        EXPECT_EQ(tutorialOrder, playOrder);
    }
}

// Layouts the levels describe apart from their tables: the editor's palette
// of three by three slots with one tile shown on each, its templates far to
// the left, and the button rows of the two selection screens.
TEST(LevelContent, PlacedObjectsFollowTheScreenLayouts) {
    // A slot gives a tile's row and column in the three by three palette, and whether it is the
    // tile shown there. Several tiles share a slot, and only one per slot is visible.
    struct Slot {
        const char* name;
        int32_t row, column;
        bool shown;
    };
    // 21 Guitiles records fill 9 slots: one visible tile in each slot, the others hidden behind
    // it.
    const Slot palette[] = {
        {"wall", 0, 0, true},     {"topwin", 0, 0, false},    {"flare3", 0, 0, false},
        {"robot", 0, 1, true},    {"rightwin", 0, 1, false},  {"flare", 0, 1, false},
        {"bird", 0, 2, true},     {"agentspawn", 0, 2, false}, {"flare1", 0, 2, false},
        {"spikes0", 1, 0, true},  {"flare2", 1, 0, false},
        {"spikes1", 1, 1, true},  {"flamer", 1, 1, false},
        {"spikes2", 1, 2, true},  {"recover", 1, 2, false},
        {"spikes3", 2, 0, true},  {"energy", 2, 0, false},
        {"barrel", 2, 1, true},   {"checkpoint", 2, 1, false},
        {"window", 2, 2, true},   {"refill", 2, 2, false},
    };
    // Row and column windows are inclusive [min, max] ranges of pixels. For example, row 0, column
    // 0 accepts y from 236 to 242 and x from 306 to 308, and the btnselect frame sits at the
    // corner (306,236).
    const float rowY[3][2] = {{236, 242}, {126, 127}, {10, 11}};
    const float columnX[3][2] = {{306, 308}, {430, 431}, {550, 556}};
    size_t tiles = 0;
    // Counting Guitiles in the layer proves that the palette table names every tile, since each
    // table entry must also resolve to a Guitiles sprite.
    for (const ObjectRecord& r : GetLayerRecords(0, 0))
        if (std::string_view(ClassNameOf(r)) == "Guitiles") ++tiles;
    EXPECT_EQ(tiles, std::size(palette));
    for (const Slot& s : palette) {
        SCOPED_TRACE(s.name);
        const auto& tile = Get<SpriteRecord>(0, 0, s.name);
        EXPECT_STREQ(tile.className, "Guitiles");
        EXPECT_GE(tile.position.y, rowY[s.row][0]);
        EXPECT_LE(tile.position.y, rowY[s.row][1]);
        EXPECT_GE(tile.position.x, columnX[s.column][0]);
        EXPECT_LE(tile.position.x, columnX[s.column][1]);
        EXPECT_EQ(tile.visible, s.shown);
        // Each palette tile carries the name of a template in layer 1 with the
        // same picture and actor.
        const auto& model = Get<SpriteRecord>(0, 1, s.name);
        EXPECT_STREQ(tile.animations[0].name, model.animations[0].name);
        EXPECT_EQ(tile.collisionActorIndex, model.collisionActorIndex);
    }
    const auto& frame = Get<SpriteRecord>(0, 0, "btnselect");
    EXPECT_EQ(Pt(frame.position), "(306,236)");

    for (const ObjectRecord& r : GetLayerRecords(0, 1)) {
        const auto& s = std::get<SpriteRecord>(r);
        EXPECT_GE(s.position.x, -2943.0f) << s.name;
        EXPECT_LE(s.position.x, -2543.0f) << s.name;
        EXPECT_GE(s.position.y, -446.0f) << s.name;
        EXPECT_LE(s.position.y, 43.0f) << s.name;
    }

    struct ButtonRow {
        int32_t level, layer, first, last;
        float yMin, yMax;
    };
    // Each row gives a level, a layer, a range of customN buttons and their y window. Level 2 has
    // custom0 to 4 on top and custom5 to 9 below, and level 5 has custom5 to 9.
    const ButtonRow rows[] = {{2, 1, 0, 4, 349, 350}, {2, 1, 5, 9, 211, 214}, {5, 0, 5, 9, 13, 15}};
    for (const ButtonRow& row : rows) {
        // Starting far below any position lets the first button pass. After that, each button must
        // sit strictly to the right of the one before it.
        float lastX = -1e9f;
        for (int32_t n = row.first; n <= row.last; ++n) {
            const std::string name = "custom" + std::to_string(n);
            SCOPED_TRACE(std::to_string(row.level) + " " + name);
            const auto& b = Get<SpriteRecord>(row.level, row.layer, name);
            EXPECT_GE(b.position.y, row.yMin);
            EXPECT_LE(b.position.y, row.yMax);
            EXPECT_GT(b.position.x, lastX);
            lastX = b.position.x;
            // The picture is numbered one above the name; slot 0 shows the tutorial's.
            const std::string picture = n == 0 ? "LEVELSEVEN " : "CUSTOM" + std::to_string(n + 1);
            EXPECT_EQ(b.animations[0].file, picture);
            EXPECT_EQ(b.collisionActorIndex, 46 + n);
        }
    }
}
