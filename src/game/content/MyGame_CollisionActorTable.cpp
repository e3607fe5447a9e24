// The game's collision actors as data: one row per actor in actor order, each
// animation naming the outline that all its frames share, or a second outline
// for the frames a mask picks. Outlines are in the sprite's own coordinates,
// y upward, for no flip; the engine derives the mirrored forms. Several actors
// share an outline, but each build gives every actor objects of its own.

#include "game/content/MyGame_CollisionActorTable.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_KivRect.h"
#include "math/Math_Vector2D.h"

namespace {

struct Rect {
    float top, left, right, bottom;
};

// User id 1 marks the sides that the game's contact rules treat apart.
struct Segment {
    float x1, y1, x2, y2;
    int32_t userId = 0;
};

// Every circle of the game carries user id 0.
struct Circle {
    float x, y, radius;
};

// A frame's bounding rectangle and shapes; a frame has segments or circles,
// never both.
struct Outline {
    Rect rect;
    std::span<const Segment> segments = {};
    std::span<const Circle> circles = {};
};

struct AnimationRow {
    // The sprite animation it mirrors (also its image's base name); animations
    // are matched by position, the name is here for the reader.
    const char* name;
    int32_t frames;
    const Outline* outline;
    // Frames whose bit is set here take `other` instead of `outline`.
    const Outline* other = nullptr;
    uint32_t otherFrames = 0;
};

constexpr int32_t MAX_ANIMATIONS = 4;

struct ActorRow {
    int32_t number;
    // Used from the front; an entry without frames ends the list.
    AnimationRow animations[MAX_ANIMATIONS];
};

// ---------------------------------------------------------------- outlines

constexpr Rect TILE{32, -32, 32, -32};
constexpr Rect BUTTON{32, -64, 64, -32};
constexpr Rect TEXT_BOX{16, -64, 64, -16};
constexpr Rect SCREEN{360, -640, 640, -360};

// Outlines without shapes.
constexpr Outline kTile{TILE};
constexpr Outline kButton{BUTTON};
constexpr Outline kTextBox{TEXT_BOX};
constexpr Outline kScreen{SCREEN};
constexpr Outline kGuiBackground{{360, -207, 208, -360}};
constexpr Outline kRightArrow{{9, -19, 20, -10}};
constexpr Outline kLeftArrow{{9, -19, 19, -9}};
constexpr Outline kSelectButton{{35, -35, 35, -35}};
constexpr Outline kMaxMin{{360, -14, 14, -360}};
constexpr Outline kCursor{{8, -8, 8, -8}};
constexpr Outline kPanel{{200, -400, 400, -200}};
constexpr Outline kWinText{{32, -128, 128, -32}};
constexpr Outline kWideSign{{64, -128, 128, -64}};
constexpr Outline kSquareSign{{64, -64, 64, -64}};
constexpr Outline kControls{{128, -128, 128, -128}};

// Spikes: one segment along the blades.
constexpr Segment kSpikes1Segments[] = {{-13, 1, 9, 1}};
constexpr Segment kSpikes2Segments[] = {{0, 12, 0, -12}};
constexpr Segment kSpikes3Segments[] = {{11, 0, -13, 0}};
constexpr Segment kSpikes4Segments[] = {{2, -12, 2, 12}};
constexpr Outline kSpikes1{TILE, kSpikes1Segments};
constexpr Outline kSpikes2{TILE, kSpikes2Segments};
constexpr Outline kSpikes3{TILE, kSpikes3Segments};
constexpr Outline kSpikes4{TILE, kSpikes4Segments};

constexpr Segment kCheckpointSegments[] = {
    {-12, 26, 11, 26}, {-12, -29, -12, 26}, {11, 26, 11, -29}, {11, -29, -12, -29}};
constexpr Outline kCheckpoint{TILE, kCheckpointSegments};

constexpr Segment kRefillSegments[] = {
    {-24, 13, 24, 13, 1}, {-24, -12, -24, 13}, {24, 13, 24, -12}, {24, -12, -24, -12}};
constexpr Outline kRefill{TILE, kRefillSegments};

constexpr Segment kRightWinSegments[] = {
    {-19, 62, 15, 62}, {-19, -64, -19, 62}, {15, 62, 15, -64}, {15, -64, -19, -64}};
constexpr Outline kRightWin{{64, -32, 32, -64}, kRightWinSegments};

constexpr Segment kTopWinSegments[] = {
    {-64, 28, 64, 28}, {-64, -26, -64, 28}, {64, 28, 64, -26}, {64, -26, -64, -26}};
constexpr Outline kTopWin{BUTTON, kTopWinSegments};

// The pane, then the frame around it.
constexpr Segment kWindowSegments[] = {
    {-4, 32, 2, 32},     {-4, -31, -4, 32},   {2, 32, 2, -31},   {2, -31, -4, -31},
    {-11, 32, 8, 32},    {-11, -32, -11, 32}, {8, 32, 8, -32},   {8, -32, -11, -32}};
constexpr Outline kWindow{TILE, kWindowSegments};

constexpr Segment kEnergySegments[] = {
    {-19, 11, 19, 11}, {-19, -11, -19, 11}, {19, 11, 19, -11}, {19, -11, -19, -11}};
constexpr Outline kEnergy{TILE, kEnergySegments};

constexpr Segment kLivesSegments[] = {
    {-15, 7, 14, 7}, {-15, -11, -15, 7}, {14, 7, 14, -11}, {14, -11, -15, -11}};
constexpr Outline kLives{TILE, kLivesSegments};

constexpr Segment kFlamerSegments[] = {
    {-17, 11, 19, 11}, {-17, -10, -17, 11}, {19, 11, 19, -10}, {19, -10, -17, -10}};
constexpr Outline kFlamer{TILE, kFlamerSegments};

constexpr Segment kBackgroundSegments[] = {
    {-30, 30, 30, 30}, {30, 30, 30, -30, 1}, {-30, -30, -30, 30, 1}, {30, -30, -30, -30}};
constexpr Outline kBackground{TILE, kBackgroundSegments};

constexpr Segment kAgentSpawnSegments[] = {
    {-8, 6, 7, 6, 1}, {-8, -8, -8, 6, 1}, {7, 6, 7, -8, 1}, {7, -8, -8, -8, 1}};
constexpr Outline kAgentSpawn{TILE, kAgentSpawnSegments};

constexpr Segment kSkyBgSegments[] = {
    {31, 31, -31, 31, 1}, {-31, 31, -31, -31, 1}, {31, -31, 31, 31, 1}, {-31, -31, 31, -31}};
constexpr Outline kSkyBg{TILE, kSkyBgSegments};

constexpr Segment kWallSegments[] = {
    {-32, 32, 32, 32}, {-32, -32, -32, 32}, {32, 32, 32, -32}, {32, -32, -32, -32}};
constexpr Outline kWall{TILE, kWallSegments};

constexpr Segment kFullScreenOffSegments[] = {
    {-58, 9, -38, 9}, {-58, -7, -58, 9}, {-38, 9, -38, -7}, {-38, -7, -58, -7}};
constexpr Segment kFullScreenOnSegments[] = {
    {-58, 9, -38, 9}, {-58, -6, -58, 9}, {-38, 9, -38, -6}, {-38, -6, -58, -6}};
constexpr Outline kFullScreenOff{TEXT_BOX, kFullScreenOffSegments};
constexpr Outline kFullScreenOn{TEXT_BOX, kFullScreenOnSegments};

constexpr Segment kMuteSegments[] = {
    {-58, 11, -38, 11}, {-58, -7, -58, 11}, {-38, 11, -38, -7}, {-38, -7, -58, -7}};
constexpr Outline kMute{TEXT_BOX, kMuteSegments};

constexpr Segment kProjectileSegments[] = {
    {-11, 5, 10, 5}, {-11, -4, -11, 5}, {10, 5, 10, -4}, {10, -4, -11, -4}};
constexpr Outline kProjectile{{8, -16, 16, -8}, kProjectileSegments};

constexpr Segment kBoxSegments[] = {{20, 18, 20, -17}, {-18, -15, -18, 17}, {-16, 18, 19, 16}};
constexpr Outline kBox{TILE, kBoxSegments};

constexpr Segment kWall0Segments[] = {{-25, 30, 25, 30},      {30, 26, 30, -30, 1},  {-30, -30, -30, 27, 1},
                                      {30, -30, -30, -30, 1}, {-30, 27, -25, 30, 1}, {25, 30, 30, 26, 1}};
constexpr Outline kWall0{{30, -30, 30, -30}, kWall0Segments};

constexpr Segment kFlameSegments[] = {{-59, 4, 59, 4}, {59, 4, 59, -3}, {59, -3, -59, -3}};
constexpr Outline kFlame{{8, -64, 64, -8}, kFlameSegments};

constexpr Circle kBarrelCircles[] = {{-1, 1, 25}};
constexpr Circle kRobotCircles[] = {{0, 0, 30}};
constexpr Circle kBirdCircles[] = {{0, 0, 16}};
constexpr Circle kBlastCircles[] = {{16, 0, 6}};
constexpr Outline kBarrel{TILE, {}, kBarrelCircles};
constexpr Outline kRobot{TILE, {}, kRobotCircles};
constexpr Outline kBird{TILE, {}, kBirdCircles};
constexpr Outline kBlast{TILE, {}, kBlastCircles};

// The player: head and body circles; thrusting lifts the body circle. Some
// frames carry a rectangle reaching to 352 right and -352 down; it is kept as
// the sprite data gives it.
constexpr Circle kAgentCircles[] = {{0, 14, 16}, {0, -14, 15}};
constexpr Circle kAgentThrustCircles[] = {{0, 14, 16}, {0, -12, 15}};
constexpr Rect AGENT_REACH{32, -32, 352, -352};
constexpr Outline kAgent{TILE, {}, kAgentCircles};
constexpr Outline kAgentReach{AGENT_REACH, {}, kAgentCircles};
constexpr Outline kAgentThrust{TILE, {}, kAgentThrustCircles};
constexpr Outline kAgentThrustReach{AGENT_REACH, {}, kAgentThrustCircles};

// ---------------------------------------------------------------- actors

// The sprites each actor serves are noted by object name.
constexpr ActorRow kActors[] = {
    {1, {{"Animation9", 1, &kGuiBackground}}},   // "guihud"
    {2, {{"textbox", 1, &kTextBox}}},            // "textwidth", "textheight"
    {3, {{"setsize", 2, &kTile}}},               // "setsize"
    {4, {{"Animation11", 1, &kRightArrow}}},     // "rightarr"
    {5, {{"Animation10", 1, &kLeftArrow}}},      // "leftarr"
    {6, {{"Animation8", 1, &kSelectButton}}},    // "btnselect"
    {7, {{"Animation12", 2, &kMaxMin}}},         // "maxmin"
    {8, {{"Animation2", 1, &kScreen}}},          // "instructions"
    {9, {{"SPIKES4", 1, &kSpikes4}}},            // "spikes3"
    {10, {{"SPIKES1", 1, &kSpikes1}}},           // "spikes0"
    {11, {{"CHECKPOINT", 2, &kCheckpoint, &kTile, 0b10}}},  // "checkpoint": shapes in frame 0 only
    {12, {{"REFILL", 1, &kRefill}}},             // "refill"
    {13, {{"RIGHTWIN", 2, &kRightWin}}},         // "rightwin"
    {14, {{"TOPWIN", 2, &kTopWin}}},             // "topwin"
    {15, {{"trap2", 1, &kTile}}},                // "flare2"
    {16, {{"trap1", 1, &kTile}}},                // "flare1"
    {17, {{"Animation5", 1, &kTile}}},           // "flare3"
    {18, {{"WINDOW", 1, &kWindow}, {"WINDOWSHATTER", 6, &kTile}}},  // "window": the shattered frames keep only their rectangle
    {19, {{"BARREL", 1, &kBarrel}}},             // "barrel", "Appliances"
    {20, {{"RUN", 4, &kRobot}, {"DIE", 5, &kRobot}}},  // the editor's "robot"
    {21, {{"CREATEBTN", 2, &kButton}}},          // "createtmc"
    {22, {{"BACK", 2, &kButton}}},               // "backtmc", "back"
    {23, {{"BIRD", 1, &kBird}}},                 // the editor's "bird"
    {24, {{"Animation0", 1, &kEnergy}}},         // "energy" pick-up
    {25, {{"LIVES", 1, &kLives}}},               // "recover"
    {26, {{"TRAP0", 1, &kTile}}},                // "flare"
    {27, {{"FLAMER", 1, &kFlamer}}},             // "flamer"
    {28, {{"BACKGROUND", 1, &kBackground}}},     // "wall" in the editor
    {29, {{"SPIKES2", 1, &kSpikes2}}},           // "spikes1"
    {30, {{"SPIKES3", 1, &kSpikes3}}},           // "spikes2"
    {31, {{"Animation4", 2, &kTile}}},           // "info"
    {32, {{"AGENTSPAWN", 1, &kAgentSpawn}}},     // "agentspawn"
    {33, {{"Animation3", 2, &kCursor}}},         // "cursor"
    {34, {{"SKYBG", 1, &kSkyBg}}},               // "skybg"
    {35, {{"WALL", 1, &kWall}}},                 // "wall2"
    {36, {{"logo", 2, &kScreen}}},               // "logo"
    {37, {{"MBACKGROUND", 1, &kScreen}}},        // menu "bg"
    {38, {{"FULLSCREEN", 2, &kFullScreenOff, &kFullScreenOn, 0b10}}},  // "fsoption"
    {39, {{"START", 2, &kButton}}},              // "start"
    {40, {{"EDIT_LEVEL", 2, &kButton}}},         // "editlevel"
    {41, {{"EXIT", 2, &kButton}}},               // "exit"
    {42, {{"OPTION", 2, &kButton}}},             // "option"
    {43, {{"Choose", 1, &kTile}}},               // "arrow"
    {44, {{"MUTE", 2, &kMute}}},                 // "mute"
    {45, {{"CREDITS", 2, &kButton}}},            // "credit" button
    {46, {{"DropDown", 1, &kPanel}}},            // "menublock"
    {47, {{"LEVELSEVEN ", 2, &kTile}}},          // "custom0" (the image name ends in a space)
    {48, {{"CUSTOM2", 2, &kTile}}},              // "custom1"
    {49, {{"CUSTOM3", 2, &kTile}}},              // "custom2"
    {50, {{"CUSTOM4", 2, &kTile}}},              // "custom3"
    {51, {{"CUSTOM5", 2, &kTile}}},              // "custom4"
    {52, {{"CUSTOM6", 2, &kTile}}},              // "custom5"
    {53, {{"CUSTOM7", 2, &kTile}}},              // "custom6"
    {54, {{"CUSTOM8", 2, &kTile}}},              // "custom7"
    {55, {{"CUSTOM9", 2, &kTile}}},              // "custom8"
    {56, {{"CUSTOM10", 2, &kTile}}},             // "custom9"
    {57, {{"LIFE", 1, &kTile}}},                 // "life"
    {58, {{"energyBar", 1, &kTile}}},            // "energybar"
    {59, {{"energy", 1, &kTile}}},               // "energy" gauge
    {60, {{"RESTART", 2, &kButton}}},            // "restart", "resetlevel"
    {61, {{"LOADING", 1, &kScreen}}},            // "loading"
    {62, {{"", 1, &kTile}}},                     // built like the others; no sprite uses it
    {63, {{"RUN", 4, &kRobot}, {"DIE", 5, &kRobot}, {"BURN", 4, &kRobot}}},              // "robot"
    {64, {{"BIRD", 1, &kBird}, {"BIRDBURN", 2, &kBird}, {"BIRDDIE", 4, &kBird}}},        // "bird"
    {65, {{"PROJECTILE", 1, &kProjectile}}},     // "projectile"
    {66, {{"BOX", 1, &kBox}}},                   // "box"
    {67, {{"EXPLOSION", 2, &kTile}}},            // "explosion"
    {68, {{"Blast", 1, &kBlast}}},               // "blast"
    {69, {{"WALL0", 1, &kWall0}}},               // "wall" in the play levels
    {70,
     {{"STANDING", 1, &kAgent},
      {"WALKING", 2, &kAgent, &kAgentReach, 0b10},
      {"FLYING", 4, &kAgent, &kAgentReach, 0b1100},
      {"THRUSTING", 3, &kAgentThrust, &kAgentThrustReach, 0b110}}},  // "agent"
    {71, {{"FLAME", 1, &kFlame}}},               // "flame"
    {72, {{"ARM", 1, &kTile}}},                  // "arm"
    {73, {{"WINLEVEL", 1, &kScreen}}},           // "bg" of the end screens, "sprite1"
    {74, {{"WIN", 1, &kWinText}}},               // "wintext"
    {75, {{"Animation7", 1, &kPanel}}},          // "sprite0" of the file choice
    {76, {{"DELETEBTN", 2, &kButton}}},          // "deletefilebtn"
    {77, {{"EDITBTN", 2, &kButton}}},            // "editmap"
    {78, {{"BACKBTN", 2, &kButton}}},            // "back" of the file choice
    {79, {{"CREDIT", 1, &kScreen}}},             // "credit" screen
    {80, {{"LOSE", 1, &kTextBox}}},              // "sprite0" of the lose screen
    {81, {{"Animation1", 1, &kWideSign}}},       // tutorial "sprite0"
    {82, {{"flametut", 1, &kSquareSign}}},       // tutorial "sprite2"
    {83, {{"glasstut", 1, &kWideSign}}},         // tutorial "sprite3"
    {84, {{"lifetut", 1, &kSquareSign}}},        // tutorial "sprite4"
    {85, {{"poweruptut", 1, &kWideSign}}},       // tutorial "sprite5"
    {86, {{"refilltut", 1, &kSquareSign}}},      // tutorial "sprite6"
    {87, {{"Animation13", 1, &kSquareSign}}},    // tutorial "sprite1"
    {88, {{"shootut", 1, &kWideSign}}},          // tutorial "sprite7"
    {89, {{"controls", 1, &kControls}}},         // "controlbox"
};

static_assert(std::size(kActors) == COLLISION_ACTOR_COUNT);

constexpr const Outline& FrameOutline(const AnimationRow& animation, int32_t frame) {
    return ((animation.otherFrames >> frame) & 1u) != 0 ? *animation.other : *animation.outline;
}

// What the table builds, counted the way the builder walks it.
struct Totals {
    int32_t animations = 0;
    int32_t frames = 0;
    int32_t segments = 0;
    int32_t markedSegments = 0;
    int32_t circles = 0;
};

constexpr Totals CheckTable() {
    Totals totals;
    int32_t number = 1;
    for (const ActorRow& actor : kActors) {
        if (actor.number != number++) throw "rows must run 1, 2, 3 ... in actor order";
        if (actor.animations[0].frames < 1) throw "every actor has an animation";
        bool ended = false;
        for (const AnimationRow& animation : actor.animations) {
            if (animation.frames < 1) {
                ended = true;
                continue;
            }
            if (ended) throw "animations are listed from the front";
            if (!animation.outline || animation.frames > 16) throw "an animation needs an outline";
            if (animation.otherFrames >> animation.frames) throw "the mask names frames beyond the animation";
            if (animation.otherFrames && !animation.other) throw "masked frames need their outline";
            ++totals.animations;
            for (int32_t frame = 0; frame < animation.frames; ++frame) {
                const Outline& outline = FrameOutline(animation, frame);
                if (!outline.segments.empty() && !outline.circles.empty()) throw "segments or circles, not both";
                ++totals.frames;
                totals.segments += static_cast<int32_t>(outline.segments.size());
                totals.circles += static_cast<int32_t>(outline.circles.size());
                for (const Segment& segment : outline.segments) totals.markedSegments += segment.userId == 1;
            }
        }
    }
    return totals;
}

constexpr Totals kTotals = CheckTable();

static_assert(kTotals.animations == 98 && kTotals.frames == 162);
static_assert(kTotals.segments == 96 && kTotals.markedSegments == 15 && kTotals.circles == 52);
static_assert(kActors[17].animations[1].frames == 6 && kActors[17].animations[1].outline == &kTile);
static_assert(FrameOutline(kActors[69].animations[1], 1).rect.right == 352);
static_assert(FrameOutline(kActors[69].animations[3], 0).circles[1].y == -12);
static_assert(kActors[68].animations[0].outline->segments.size() == 6);

// ---------------------------------------------------------------- builder

struct AnimationDeleter {
    void operator()(Collision2D::CollisionAnimation* animation) const {
        for (Collision2D::CollisionFrame* frame : animation->frames) delete frame;
        delete animation;
    }
};

struct ActorDeleter {
    void operator()(Collision2D::CollisionActor* actor) const { Collision2D::DeleteCollisionActor(actor); }
};

Collision2D::CollisionFrame* BuildFrame(const Outline& outline) {
    auto frame = std::make_unique<Collision2D::CollisionFrame>();
    const Rect& r = outline.rect;
    frame->SetBoundingRectangle(Collision2D::KivRect(r.top, r.left, r.right, r.bottom), true);
    for (const Segment& s : outline.segments) {
        frame->AddLineSegment(Math::Vector2D(s.x1, s.y1), Math::Vector2D(s.x2, s.y2),
                              static_cast<uint32_t>(s.userId), true);
    }
    for (const Circle& c : outline.circles) frame->AddCircle(Math::Vector2D(c.x, c.y), c.radius, 0, true);
    return frame.release();
}

// Each piece joins its parent as soon as it is complete; until then it is
// held here, so a failed allocation leaves nothing behind.
Collision2D::CollisionActor* BuildActor(const ActorRow& row) {
    std::unique_ptr<Collision2D::CollisionActor, ActorDeleter> actor(new Collision2D::CollisionActor());
    for (const AnimationRow& entry : row.animations) {
        if (entry.frames < 1) break;
        std::unique_ptr<Collision2D::CollisionAnimation, AnimationDeleter> animation(
            new Collision2D::CollisionAnimation());
        for (int32_t frame = 0; frame < entry.frames; ++frame) {
            std::unique_ptr<Collision2D::CollisionFrame> built(BuildFrame(FrameOutline(entry, frame)));
            animation->AddCollisionFrame(built.get());
            built.release();
        }
        actor->AddCollisionAnimation(animation.get());
        animation.release();
    }
    return actor.release();
}

}  // namespace

void CreateCollisionActors(const CollisionActorSink& sink) {
    for (int32_t index = 0; index < COLLISION_ACTOR_COUNT; ++index) {
        sink(index, BuildActor(kActors[index]));
    }
}

void DeleteCollisionActors(std::vector<Collision2D::CollisionActor*>& actors) {
    for (Collision2D::CollisionActor* actor : actors) Collision2D::DeleteCollisionActor(actor);
    actors.clear();
}
