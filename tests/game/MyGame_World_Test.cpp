// The rest of the world on a play level: explosive appliances, flare traps
// and enemy shots, the cameras, the background's frame, breakable windows
// and the decorative figure and particles.

#include <gtest/gtest.h>

#include <string>

#include "EnemyTestLevel.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Shapes.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sound.h"
#include "game/objects/MyGame_Applicances.h"
#include "game/objects/MyGame_Barrel.h"
#include "game/objects/MyGame_CameraClass.h"
#include "game/objects/MyGame_Explosion.h"
#include "game/objects/MyGame_Explosive.h"
#include "game/objects/MyGame_FlareTrap.h"
#include "game/objects/MyGame_LevelCamera.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_MouseCam.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "game/objects/MyGame_Skybg.h"
#include "game/objects/MyGame_SpecialAgent.h"
#include "game/objects/MyGame_UIParticle.h"
#include "game/objects/MyGame_Window.h"
#include "input/Input_KeyTable.h"
#include "physics/Physics_MassProperties.h"
#include "support/TestSupport_InputSource.h"

namespace {

using EnemyTest::DT;
using EnemyTest::PlayLevel;
using GameMachines::CurrentStateName;
using Math::Vector2D;

// Removed, or its removal asked for.
bool Gone(const Brimwork::GameObject* object) { return object->IsDestroyed() || object->IsDestroyPending(); }

// How far an object moving at velocity v goes in one frame.
Vector2D OneFrame(Vector2D v) { return v * (MyGame::PHYSICS_SCALE * DT); }

// --------------------------------------------------------------- explosives

// The throw: mirrored about the horizontal, upward by at least 0.2 before
// it is normalised, at speed 50.
TEST(ExplosiveThrow, TheBlastsVelocityGivesTheThrow) {
    // Each case pairs a blast velocity with the throw expected from it. The level case traces as
    // direction (1, 0), lifted to (1, 0.2), then scaled to length 50: 50 / 1.0198 gives 49.029 and
    // 9.806.
    struct Case {
        Vector2D blast, thrown;
    };
    const Case cases[] = {
        {{-30.0f, -40.0f}, {-30.0f, 40.0f}},
        {{0.0f, -25.0f}, {0.0f, 50.0f}},   // straight down still throws upward
        {{0.0f, 0.0f}, {0.0f, 50.0f}},     // no usable velocity: straight up
        {{3.0f, 4.0f}, {30.0f, 40.0f}},
        {{10.0f, 0.0f}, {49.0290f, 9.8058f}},  // level: the least lift
    };
    for (const Case& c : cases) {
        // The trace prints the blast velocity, so a failing case can be told apart from the
        // others; each component must be within 0.001.
        SCOPED_TRACE(testing::Message() << c.blast.x << ", " << c.blast.y);
        const Vector2D thrown = Explosive::ThrowVelocity(c.blast);
        EXPECT_NEAR(thrown.x, c.thrown.x, 0.001f);
        EXPECT_NEAR(thrown.y, c.thrown.y, 0.001f);
    }
}

using ExplosivesOnPlayLevel = PlayLevel;

// A blast throws the appliance; one second later (a second blast does not
// shorten it) it leaves a 0.1 s explosion "CExplo" where it is and goes.
TEST_F(ExplosivesOnPlayLevel, ABlastThrowsTheApplianceWhichExplodesOneSecondLater) {
    // The appliance sits at (640, 400) and gets one frame to join the level before any blast
    // reaches it.
    auto* appliance = Spawn<Applicances>("Appliances", "Appliances", 640.0f, 400.0f);
    ASSERT_NE(appliance, nullptr);
    Frames(1);
    auto* blast = Spawn<Brimwork::GameObject>("blast", "blast", 0.0f, 0.0f);
    Strike(blast, appliance, {60.0f, 0.0f}, {10.0f, 0.0f});
    // The blast's own velocity is set after the strike and before the frames that handle it, and
    // the throw is made from it: (-30, -40) should come out as (-30, 40).
    blast->SetVelocity(Vector2D(-30.0f, -40.0f));
    Frames(2);
    // Removing the blast once the hit is handled leaves the appliance's flight to its throw alone.
    blast->Destroy();
    ASSERT_TRUE(appliance->pushed);
    Vector2D velocity;
    appliance->GetVelocity(velocity);
    EXPECT_NEAR(velocity.x, -30.0f, 0.5f);
    EXPECT_GT(velocity.y, 30.0f) << "thrown upward";
    // The count starts at 1 for the frame after the throw. It is capped at 200, so a fuse that
    // never fires ends the loop instead of hanging the test.
    int frames = 1;
    bool secondBlast = false;
    while (Named("CExplo").empty() && frames < 200) {
        // Frame 30 is half of a one-second fuse. If this hit restarted the fuse, the explosion
        // would come near frame 90 and fail the upper bound below.
        if (frames == 30 && !secondBlast) {
            // Half-way: a second blast, straight down, at the appliance
            // stopped for the aim.
            appliance->SetVelocity(Vector2D(0.0f, 0.0f));
            auto* again = Spawn<Brimwork::GameObject>("blast", "blast", 0.0f, 0.0f);
            Strike(again, appliance, {60.0f, 0.0f}, {10.0f, 0.0f});
            again->SetVelocity(Vector2D(0.0f, -30.0f));
            Frames(2);
            again->Destroy();
            // The two frames spent on the second hit are added, so the count keeps measuring from
            // the first throw.
            frames += 2;
            appliance->GetVelocity(velocity);
            EXPECT_NEAR(velocity.x, 0.0f, 0.5f) << "a new throw, straight up";
            secondBlast = true;
            continue;
        }
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(secondBlast);
    // The fuse needs 1 s of checks from the hit, then a frame to blow up.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 64);
    const auto explosions = Named("CExplo");
    ASSERT_EQ(explosions.size(), 1u);
    // Exactly one object carries the name, and it must be an Explosion.
    EXPECT_NE(dynamic_cast<Explosion*>(explosions.front()), nullptr);
    EXPECT_FLOAT_EQ(explosions.front()->GetLifeTime(), 0.1f);
    EXPECT_TRUE(Gone(appliance));
    // Eight frames outlast the explosion's 0.1 s lifetime with room to spare.
    Frames(8);
    EXPECT_TRUE(Named("CExplo").empty()) << "gone after 0.1 s";
}

// Without an explosion prototype the object just goes; a barrel behaves as
// an appliance although its machine lists its states the other way round.
TEST_F(ExplosivesOnPlayLevel, WithoutTheExplosionPrototypeABarrelJustVanishes) {
    // Renaming the level's explosion prototype makes a lookup by the name "explosion" fail, which
    // sets up the missing-prototype case.
    GetObjectByName<Explosion>("explosion")->SetName("elsewhere");
    // The barrel is built from the Barrel entry of the Appliances record. It must come out as a
    // Barrel for the checks on its machine.
    auto* barrel = dynamic_cast<Barrel*>(CreateFromRecord("Appliances", "Barrel", "barrel", 640.0f, 400.0f));
    ASSERT_NE(barrel, nullptr);
    Frames(1);
    // Initial state 0 being IDLE pins down the reversed listing; the rest of the test shows the
    // fuse runs all the same.
    EXPECT_EQ(barrel->DestroySM->GetInitial(), 0);
    EXPECT_EQ(std::string(CurrentStateName(barrel->DestroySM)), "IDLE");
    auto* blast = Spawn<Brimwork::GameObject>("blast", "blast", 0.0f, 0.0f);
    Strike(blast, barrel, {60.0f, 0.0f}, {10.0f, 0.0f});
    Frames(2);
    blast->Destroy();
    ASSERT_TRUE(barrel->pushed);
    // Seventy frames cover the one-second fuse and the frame after it, so the barrel must be fully
    // destroyed, not just pending.
    Frames(70);
    EXPECT_TRUE(barrel->IsDestroyed());
    EXPECT_TRUE(Named("CExplo").empty());
}

// ------------------------------------------------------ traps and shots

class TrapsOnPlayLevel : public PlayLevel {
protected:
    void SetUp() override {
        // The flag must be set before the base SetUp runs, since that setup is where the level is
        // prepared.
        withTraps = true;
        PlayLevel::SetUp();
    }
    // The shots that appeared near a place.
    std::vector<Shot> ShotsNear(Vector2D at) const {
        std::vector<Shot> near;
        // A 60-unit radius keeps one trap's shots and drops shots from anywhere else on the level.
        for (const Shot& shot : shots)
            if ((shot.position - at).Length() < 60.0f) near.push_back(shot);
        return near;
    }
};

// The trap's name picks its muzzle and direction; the first shot comes two
// seconds after the level becomes active, the next two seconds and a frame
// later.
TEST_F(TrapsOnPlayLevel, EachTrapShootsItsWayEveryTwoSeconds) {
    // Each case gives a trap name, the muzzle offset from the trap and the unit direction. Both
    // "flare" and the unrelated "sometrap" use offset (20, 4) and direction (1, 0).
    struct Case {
        const char* name;
        Vector2D muzzle, direction;
    };
    const Case cases[] = {
        {"flare1", {0.0f, 23.0f}, {0.0f, 1.0f}},
        {"flare2", {0.0f, 15.0f}, {-1.0f, 0.0f}},
        {"flare3", {0.0f, -20.0f}, {0.0f, -1.0f}},
        {"flare", {20.0f, 4.0f}, {1.0f, 0.0f}},
        {"sometrap", {20.0f, 4.0f}, {1.0f, 0.0f}},
    };
    const Vector2D at(640.0f, 400.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trap joins while the level is inactive, so its two-second wait only starts when the
        // level is switched on.
        game->levelActive = false;
        auto* trap = Spawn<FlareTrap>("flare", c.name, at.x, at.y);
        ASSERT_NE(trap, nullptr);
        Frames(1);
        game->levelActive = true;
        // Shots recorded before activation are cleared, so the counts below start at zero.
        ClearShots();
        Frames(119);
        EXPECT_TRUE(ShotsNear(at).empty()) << "not before 2 s";
        // Frames 120 to 122 take in the two-second mark, so exactly one shot must have appeared by
        // then.
        Frames(3);
        auto near = ShotsNear(at);
        ASSERT_EQ(near.size(), 1u);
        const Shot first = near.front();
        EXPECT_EQ(first.velocity, c.direction * 15.0f);
        // The shot is seen after one frame of travel. For flare1 at (640, 400), with muzzle (0,
        // 23) and velocity (0, 15), it sits at (640, 423) plus one frame's move along y.
        const Vector2D expected = at + c.muzzle + OneFrame(first.velocity);
        EXPECT_NEAR(first.position.x, expected.x, 0.01f);
        EXPECT_NEAR(first.position.y, expected.y, 0.01f);
        Frames(121);
        // Both shots leave from the same muzzle, so both lie near where the first one was
        // recorded.
        near = ShotsNear(at + OneFrame(first.velocity));
        ASSERT_EQ(near.size(), 2u);
        // Two seconds of frame times summed in floats, and a frame.
        EXPECT_NEAR(near[1].frame - near[0].frame, 121, 1);
        // The trap and its shots are removed, so the next case counts only its own.
        trap->Destroy();
        for (Brimwork::GameObject* shot : Named(GameSpawn::SHOT_NAME)) shot->Destroy();
        Frames(1);
    }
}

using ShotsOnPlayLevel = PlayLevel;

// A shot ends on the player, static lines of both ids and the listed
// scenery, but passes through robots and birds.
TEST_F(ShotsOnPlayLevel, AShotEndsOnThePlayerAndSceneryButPassesThroughEnemies) {
    game->levelActive = false;  // the enemies stand still and hold fire
    const Vector2D at(640.0f, 400.0f);
    struct Case {
        const char* prototype;
        bool ends;
    };
    const Case cases[] = {{"robot", false},     {"bird", false},  {"wall", true},
                          {"Appliances", true}, {"window", true}, {"agent", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prototype);
        // The player already exists in the fixture and is used as it is; every other target is
        // fresh from its prototype.
        Brimwork::GameObject* target = std::string(c.prototype) == "agent"
                                           ? static_cast<Brimwork::GameObject*>(agent)
                                           : Spawn<Brimwork::GameObject>(c.prototype, c.prototype, at.x, at.y);
        ASSERT_NE(target, nullptr);
        // Away from the shot's path but close enough to keep it in view.
        PlaceAgent(at.x, target == agent ? at.y : at.y + 200.0f);
        Frames(1);
        // Shots come from the level's projectile prototype, fired from (640, 400) along +x.
        Brimwork::GameObject* shot = Hold(GameSpawn::FireShot(GetObjectByName<Projectile>("projectile"), at,
                                                              Vector2D(1.0f, 0.0f), 0.0f));
        ASSERT_NE(shot, nullptr);
        Strike(shot, target, {-90.0f, 0.0f}, {-10.0f, 0.0f});
        Frames(3);
        // A shot that ends is removed or pending removal within three frames; one that passes
        // through is still there.
        EXPECT_EQ(Gone(shot), c.ends);
        // The player is kept for the later cases; every other target is removed along with the
        // shot.
        if (target != agent) target->Destroy();
        shot->Destroy();
        Frames(1);
    }
}

// The hidden prototype is removed by the player or a static line like any
// shot, but never for being out of view; a visible shot out of view goes.
TEST_F(ShotsOnPlayLevel, AnInvisibleShotIsRemovedByThePlayerOrAStaticLineButNotOutOfView) {
    // This is a vertical line at x = 500 with user id 1; the next is one at x = 800 with user id
    // 0. Both span y from 200 to 300.
    Layer(1)->AddStaticLineSegment(Vector2D(500.0f, 200.0f), Vector2D(500.0f, 300.0f), 0, 1);
    Layer(1)->AddStaticLineSegment(Vector2D(800.0f, 300.0f), Vector2D(800.0f, 200.0f), 0, 0);
    // Each shot is fired along +x from the given place, then made visible or hidden.
    const auto make = [&](bool visible, Vector2D at) {
        Brimwork::GameObject* shot =
            Hold(GameSpawn::FireShot(GetObjectByName<Projectile>("projectile"), at, Vector2D(1.0f, 0.0f), 0.0f));
        shot->SetVisible(visible);
        return shot;
    };
    Brimwork::GameObject* farHidden = make(false, {5000.0f, 5000.0f});
    Brimwork::GameObject* farShown = make(true, {5000.0f, 5000.0f});
    // At (5000, 5000) both shots are out of view; only the visible one is removed for that.
    Frames(3);
    EXPECT_FALSE(Gone(farHidden));
    EXPECT_TRUE(Gone(farShown));

    PlaceAgent(640.0f, 700.0f);
    Brimwork::GameObject* intoWall = make(false, {450.0f, 250.0f});
    Brimwork::GameObject* intoFloor = make(false, {850.0f, 250.0f});
    Frames(1);
    // Old and new positions are set after a frame so that each shot's step crosses a line: 450 to
    // 520 passes x = 500, and 850 to 780 passes x = 800.
    intoWall->SetOldPosition(Vector2D(450.0f, 250.0f));
    intoWall->SetPosition(Vector2D(520.0f, 250.0f));
    intoFloor->SetOldPosition(Vector2D(850.0f, 250.0f));
    intoFloor->SetPosition(Vector2D(780.0f, 250.0f));
    Frames(2);
    EXPECT_TRUE(Gone(intoWall)) << "a line of user id 1";
    EXPECT_TRUE(Gone(intoFloor)) << "a line of user id 0";

    Brimwork::GameObject* intoAgent = make(false, {640.0f, 400.0f});
    Frames(1);
    Strike(intoAgent, agent, {-90.0f, 0.0f}, {-10.0f, 0.0f});
    Frames(2);
    EXPECT_TRUE(Gone(intoAgent));
}

// ------------------------------------------------------------------ cameras

TEST(LevelCameraBounds, TheCameraStaysInsideTheMapWithTheLowerBoundsLast) {
    // Each case gives the followed point, the map size in columns and rows, and the expected
    // camera centre.
    struct Case {
        float x, y;
        int32_t columns, rows;
        Vector2D camera;
    };
    // For a 21 x 21 map the cases hold x within 608 to 672 and y within 328 to 936. The point
    // (640, 400) lies inside both ranges and is kept as it is.
    const Case cases[] = {
        {2000.0f, 500.0f, 21, 21, {672.0f, 500.0f}}, {100.0f, 500.0f, 21, 21, {608.0f, 500.0f}},
        {-50.0f, -50.0f, 21, 21, {608.0f, 328.0f}},  {5000.0f, 5000.0f, 21, 21, {672.0f, 936.0f}},
        {640.0f, 400.0f, 21, 21, {640.0f, 400.0f}},
        // A map too small for the view: the lower bounds win.
        {5000.0f, 5000.0f, 5, 5, {608.0f, 328.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " on " << c.columns << " x " << c.rows);
        EXPECT_EQ(LevelCamera::Clamp(c.x, c.y, c.columns, c.rows), c.camera);
    }
}

using CamerasOnPlayLevel = PlayLevel;

TEST_F(CamerasOnPlayLevel, TheLevelCameraFollowsThePlayerInsideTheMap) {
    auto* camera = GetObjectByName<LevelCamera>("levelcamera");
    ASSERT_NE(camera, nullptr);
    // At x = 2000 the camera stops at the right bound of 672. At x = 100 it stops at the left
    // bound of 608, while y = 500 lies inside the map and is followed.
    PlaceAgent(2000.0f, 500.0f);
    Frames(1);
    EXPECT_EQ(camera->GetPosition(), Vector2D(672.0f, 500.0f));
    PlaceAgent(100.0f, 500.0f);
    Frames(1);
    EXPECT_EQ(camera->GetPosition(), Vector2D(608.0f, 500.0f));
    // Without a player it stays, still inside the map.
    agent->SetName("nobody");
    Frames(1);
    EXPECT_EQ(camera->GetPosition(), Vector2D(608.0f, 500.0f));
    EXPECT_EQ(std::string(CurrentStateName(camera->cameraResetSM)), "S0");
}

TEST_F(CamerasOnPlayLevel, TheAgentCamerasFollowThePlayerAboveTheirLowerBounds) {
    for (const char* name : {"CameraClass", "CameraClass0"}) {
        SCOPED_TRACE(name);
        // Both camera kinds are built by name and join layer 2, the same layer the mouse camera
        // uses below.
        auto* camera = Hold(dynamic_cast<Brimwork::Camera*>(Core::CreateObjectByName(name)));
        ASSERT_NE(camera, nullptr);
        Layer(2)->AddGameObject(camera);
        PlaceAgent(5000.0f, 100.0f);
        Frames(1);
        // At a field of view of 45, the player's x of 5000 is followed without a bound, while y =
        // 100 is raised to 505.
        EXPECT_EQ(camera->GetPosition(), Vector2D(5000.0f, 505.0f)) << "no right bound at 45 degrees";
        camera->SetFOV(70.0f);
        Frames(1);
        // At 70 the same x is held to 4200, so this field of view does bound the right side.
        EXPECT_EQ(camera->GetPosition(), Vector2D(4200.0f, 505.0f));
        camera->SetFOV(40.0f);
        PlaceAgent(100.0f, 600.0f);
        Frames(1);
        // At 40, x = 100 is raised to 900, while y = 600 lies above 505 and is followed.
        EXPECT_EQ(camera->GetPosition(), Vector2D(900.0f, 600.0f));
        // The camera is removed so that only the second kind is present in the next pass.
        camera->Destroy();
    }
}

class MouseCamOnPlayLevel : public PlayLevel {
protected:
    void SetUp() override {
        PlayLevel::SetUp();
        // A skipped base setup leaves no level, so the camera is not built.
        if (IsSkipped()) return;
        camera = Hold(dynamic_cast<MouseCam*>(Core::CreateObjectByName("MouseCam")));
        ASSERT_NE(camera, nullptr);
        Layer(2)->AddGameObject(camera);
        // One frame lets the new camera place itself before a test reads it.
        Frames(1);
    }
    // A press holds the key down for exactly one frame and then releases it, so each call counts
    // once.
    void Press(int32_t engineKey) {
        input.SetKey(Input::EngineKeyToVirtualKey(engineKey), true);
        Frames(1);
        input.SetKey(Input::EngineKeyToVirtualKey(engineKey), false);
    }
    TestSupport::FakeInputSource input;
    MouseCam* camera = nullptr;
};

TEST_F(MouseCamOnPlayLevel, NumericPadKeysZoomInThreeStepsWithTheFieldOfViewAFrameLater) {
    EXPECT_EQ(camera->viewportWidth, 1280.0f);
    EXPECT_EQ(camera->viewportHeight, 720.0f);
    // Before any zoom, the view is 1280 x 720 and sits at (608, 328).
    EXPECT_EQ(camera->GetPosition(), Vector2D(608.0f, 328.0f));
    for (int i = 0; i < 3; ++i) {
        // After three zoom-outs the level stops at 2. Levels 0, 1 and 2 give fields of view of 45,
        // 70 and 95.
        Press(MouseCam::KEY_ZOOM_OUT);
        Frames(1);
    }
    EXPECT_EQ(camera->zoomLevel, 2);
    EXPECT_EQ(camera->GetFOV(), 95.0f);
    EXPECT_EQ(camera->GetPosition(), Vector2D(1650.0f, 920.0f));
    // A zoom step changes the level in the frame of the press, but the field of view is only
    // applied in the next frame.
    Press(MouseCam::KEY_ZOOM_IN);
    EXPECT_EQ(camera->zoomLevel, 1);
    EXPECT_EQ(camera->GetFOV(), 95.0f) << "the view follows a frame later";
    Frames(1);
    EXPECT_EQ(camera->GetFOV(), 70.0f);
    for (int i = 0; i < 3; ++i) {
        Press(MouseCam::KEY_ZOOM_IN);
        Frames(1);
    }
    EXPECT_EQ(camera->zoomLevel, 0);
    EXPECT_EQ(camera->GetFOV(), 45.0f);
}

TEST_F(MouseCamOnPlayLevel, TheMouseAtAnEdgeScrollsOnlyAfterSpace) {
    // Starting at (3000, 3000) leaves room to scroll in both directions without meeting a bound.
    camera->SetPosition(Vector2D(3000.0f, 3000.0f));
    // Far below and left of the window: the mouse rests in its corner.
    input.cursorX = -10000;
    input.cursorY = 10000;
    // With edge scrolling off, five frames with the mouse in the corner leave the camera where it
    // is.
    Frames(5);
    EXPECT_EQ(camera->GetPosition(), Vector2D(3000.0f, 3000.0f));
    Press(MouseCam::KEY_TOGGLE_EDGE_SCROLL);
    EXPECT_TRUE(camera->edgeScroll);
    // The toggle acts in the frame of the press: the camera moves 30 toward the corner at once,
    // and 30 more a frame later.
    EXPECT_EQ(camera->GetPosition(), Vector2D(2970.0f, 2970.0f));
    Frames(1);
    EXPECT_EQ(camera->GetPosition(), Vector2D(2940.0f, 2940.0f));
    Press(MouseCam::KEY_ZOOM_OUT);
    Frames(1);
    Press(MouseCam::KEY_ZOOM_OUT);
    EXPECT_EQ(camera->zoomLevel, 2);
    const Vector2D before = camera->GetPosition();
    Frames(1);
    // At zoom level 2 a frame's scroll is 90 on each axis, three times the 30 seen before zooming.
    EXPECT_EQ(camera->GetPosition(), before - Vector2D(90.0f, 90.0f));
    Press(MouseCam::KEY_TOGGLE_EDGE_SCROLL);
    const Vector2D stopped = camera->GetPosition();
    // After the second toggle, two frames bring no movement.
    Frames(2);
    EXPECT_EQ(camera->GetPosition(), stopped);
}

// ----------------------------------------------------------- the background

using SceneryOnPlayLevel = PlayLevel;

TEST_F(SceneryOnPlayLevel, TheBackgroundsFrameFitsTheMap) {
    auto* sky = GetObjectByName<Skybg>("skybg");
    ASSERT_NE(sky, nullptr);
    // 21 columns and rows give a half-size of 21 x 32 = 672, so the frame spans -672 to 672 on
    // both axes.
    sky->ResizeCollisionBox(21, 21);
    // The object takes its frame's rectangle when the pass places it.
    Frames(1);
    const Collision2D::KivRect rect = sky->GetDynamicObject()->GetBoundingRectangle();
    EXPECT_EQ(rect.top, 672.0f);
    EXPECT_EQ(rect.left, -672.0f);
    EXPECT_EQ(rect.right, 672.0f);
    EXPECT_EQ(rect.bottom, -672.0f);
    // The frame holds four sides in the order top, left, right and bottom, each running between
    // the corners listed below.
    const auto& segments = sky->GetDynamicObject()->GetCurrentFrame()->segmentList;
    ASSERT_EQ(segments.size(), 4u);
    const Vector2D ends[4][2] = {{{672.0f, 672.0f}, {-672.0f, 672.0f}},
                                 {{-672.0f, 672.0f}, {-672.0f, -672.0f}},
                                 {{672.0f, -672.0f}, {672.0f, 672.0f}},
                                 {{-672.0f, -672.0f}, {672.0f, -672.0f}}};
    // The top and both sides carry user id 1, and the bottom carries 0.
    const uint32_t ids[4] = {1, 1, 1, 0};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Math::LineSegment2D* side = segments[i]->GetForm(Collision2D::FLIP_NONE);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->A, ends[i][0]);
        EXPECT_EQ(side->B, ends[i][1]);
        EXPECT_EQ(segments[i]->userId, ids[i]) << "only the bottom is a standing surface";
    }
    EXPECT_EQ(sky->GetDynamicObject()->GetZCollision(), 2) << "met by the player only";
    // A map of other proportions.
    sky->ResizeCollisionBox(30, 10);
    Frames(1);
    EXPECT_EQ(sky->GetDynamicObject()->GetBoundingRectangle().right, 960.0f);
    EXPECT_EQ(sky->GetDynamicObject()->GetBoundingRectangle().top, 320.0f);
    // Without a collision object there is nothing to fit.
    Core::SmartPointer<Skybg> bare(dynamic_cast<Skybg*>(Core::CreateObjectByName("Skybg")));
    // An object built straight by name has no collision object, and this call only has to return.
    bare->ResizeCollisionBox(21, 21);
}

// A window breaks only under a dashing player, with a glass sound at the
// game's volume in every frame of the contact; it goes when the shattering
// has played.
TEST_F(SceneryOnPlayLevel, OnlyADashingPlayerShattersAWindow) {
    auto* window = Hold(GetObjectByName<Window>("window"));
    ASSERT_NE(window, nullptr);
    // Old and new positions match, so the window stays still and only the strikes bring contact.
    window->SetOldPosition(Vector2D(640.0f, 400.0f));
    window->SetPosition(Vector2D(640.0f, 400.0f));
    const auto dash = [&](bool dashing, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The thrust request is set again each frame, before the strike, so every frame of
            // contact sees the same dash state.
            agent->thrustRequested = dashing;
            Strike(agent, window, {-80.0f, 0.0f}, {-12.0f, 0.0f});
            Frames(1);
        }
    };
    // Other objects made sounds of their own under the same name when the
    // level started; only new ones count.
    std::set<uint32_t> earlier;
    // The IDs of the sound1 objects already present are recorded, so the glass-sound check counts
    // only sounds made later.
    for (Brimwork::GameObject* object : Named("sound1")) earlier.insert(object->GetID());
    const auto glassSounds = [&] {
        std::vector<Brimwork::Sound*> glass;
        for (Brimwork::GameObject* object : Named("sound1"))
            if (auto* sound = dynamic_cast<Brimwork::Sound*>(object); sound && !earlier.count(object->GetID()))
                glass.push_back(sound);
        return glass;
    };
    // Ten frames of plain contact must leave the window whole and silent.
    dash(false, 10);
    EXPECT_EQ(window->GetCurrentAnimationIndex(), Window::ANIMATION_WHOLE);
    EXPECT_TRUE(glassSounds().empty());
    // With the master volume at 0, each new glass sound should be muted, which shows it takes the
    // game's volume.
    game->masterVolume = 0.0f;
    dash(true, 3);
    EXPECT_EQ(window->GetCurrentAnimationIndex(), Window::ANIMATION_SHATTER);
    const auto sounds = glassSounds();
    // Three dashing frames give two or three sounds, never more than one per frame of contact.
    EXPECT_GE(sounds.size(), 2u);
    EXPECT_LE(sounds.size(), 3u) << "one a frame";
    for (const Brimwork::Sound* sound : sounds) {
        EXPECT_EQ(sound->GetVolume(), 0.0f) << "muted";
        EXPECT_FLOAT_EQ(sound->GetLifeTime(), 2.0f);
    }
    agent->thrustRequested = false;
    // The player is moved away so that contact ends and the shattering can play out.
    PlaceAgent(640.0f, 900.0f);
    const int frames = FramesUntilRemoved(window, 100);
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_LE(frames, 45) << "six frames of 0.1 s";
}

// ----------------------------------------------- the figure and particles

using DecorOnPlayLevel = PlayLevel;

TEST_F(DecorOnPlayLevel, TheFigureDriftsLeftBobbingOrSwaysInPlace) {
    auto* figure = Hold(dynamic_cast<SpecialAgent*>(Core::CreateObjectByName("SpecialAgent")));
    ASSERT_NE(figure, nullptr);
    // Mass properties give the figure a body, so its velocity can be read.
    figure->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Vector2D(0.0f, 0.0f)), 0);
    // Naming it "agent" checks that lookups of the player by that name still find the fixture's
    // player.
    figure->SetName("agent");
    Layer(1)->AddGameObject(figure);
    Frames(1);
    EXPECT_EQ(GetObjectByName<Agent>("agent"), agent) << "the player's lookups pass it over";
    Vector2D velocity;
    figure->GetVelocity(velocity);
    // The figure starts drifting left at 30 while rising at 2.
    EXPECT_EQ(velocity, Vector2D(-30.0f, 2.0f));
    // After 61 frames, which is past one second, the vertical part flips to -2.
    Frames(61);
    figure->GetVelocity(velocity);
    EXPECT_EQ(velocity, Vector2D(-30.0f, -2.0f)) << "after a second it sinks";
    // With holdPosition set, the figure stops drifting and sways: first at 2 along x, then at -2
    // after another 61 frames.
    figure->holdPosition = 1;
    Frames(61);
    figure->GetVelocity(velocity);
    EXPECT_EQ(velocity, Vector2D(2.0f, 0.0f));
    Frames(61);
    figure->GetVelocity(velocity);
    EXPECT_EQ(velocity, Vector2D(-2.0f, 0.0f));
}

TEST_F(DecorOnPlayLevel, DestroyingTheFigureTakesTheLoadingEffectsOnlyAsASetOfThree) {
    // The test makes two passes, one without the cloud effect and one with it.
    for (bool withClouds : {false, true}) {
        SCOPED_TRACE(withClouds ? "all three" : "no clouds");
        auto* figure = Hold(dynamic_cast<SpecialAgent*>(Core::CreateObjectByName("SpecialAgent")));
        Layer(1)->AddGameObject(figure);
        // The flames, the loading sprite and the cloud effect are found through these names.
        auto* flames = Hold(new Brimwork::ParticleSystem());
        flames->SetName("FlamingParticle");
        Layer(1)->AddGameObject(flames);
        auto* loading = Hold(new Brimwork::Sprite());
        loading->SetName("loading");
        Layer(1)->AddGameObject(loading);
        Brimwork::ParticleSystem* clouds = nullptr;
        if (withClouds) {
            clouds = Hold(new Brimwork::ParticleSystem());
            clouds->SetName("Cloud_Effect");
            Layer(1)->AddGameObject(clouds);
        }
        Frames(1);
        // Destroying the figure also takes the flames and the loading sprite only when the cloud
        // effect is present, and then it takes all three.
        figure->Destroy();
        EXPECT_TRUE(Gone(figure));
        EXPECT_EQ(Gone(flames), withClouds);
        EXPECT_EQ(Gone(loading), withClouds);
        if (clouds) {
            EXPECT_TRUE(Gone(clouds));
        }
        if (!withClouds) {
            // Without clouds, the two leftovers are removed by hand so the next pass starts with
            // none of them.
            flames->Destroy();
            loading->Destroy();
        }
        Frames(1);
    }
}

TEST_F(DecorOnPlayLevel, TheParticleEffectTakesItsGravityAndKeepsTheVisibilityItWasGiven) {
    auto* effect = Hold(dynamic_cast<UIParticle*>(Core::CreateObjectByName("UIParticle")));
    ASSERT_NE(effect, nullptr);
    // Visibility is set before the effect joins the level; the checks below show that the first
    // frames keep it.
    effect->SetVisible(true);
    Layer(1)->AddGameObject(effect);
    Frames(1);
    // The gravity (1, 2) is in place after the first frame.
    EXPECT_EQ(effect->GetGravity(), Vector2D(1.0f, 2.0f));
    Frames(10);
    EXPECT_TRUE(effect->GetVisible()) << "its machine is not stepped";
    // The machine reads NotVisible while the effect stays visible, because the machine is not
    // stepped.
    EXPECT_EQ(std::string(CurrentStateName(effect->particleSM)), "NotVisible");
    // A clone has a machine of its own.
    Core::SmartPointer<Core::Object> copy(effect->CreateInstance());
    auto* clone = dynamic_cast<UIParticle*>(copy.Get());
    ASSERT_NE(clone, nullptr);
    // The clone's machine is a separate object, and its owner is the clone rather than the
    // original.
    EXPECT_NE(clone->particleSM.Get(), effect->particleSM.Get());
    EXPECT_EQ(clone->particleSM->GetOwner(), clone);
}

}  // namespace
