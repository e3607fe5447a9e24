// The robot and the robot bird on a play level: what they see, when and
// where they shoot, what hurts them and how they die.

#include <gtest/gtest.h>

#include <map>

#include "EnemyTestLevel.h"
#include "game/objects/MyGame_Explosion.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "game/objects/MyGame_Projectile.h"

namespace {

using EnemyTest::PlayLevel;
using GameMachines::CurrentStateName;

using RobotOnPlayLevel = PlayLevel;

// Where the robots of these tests stand, level with the player's default
// place and in view of the camera.
constexpr float RX = 640.0f, RY = 400.0f;

TEST_F(RobotOnPlayLevel, SeesThePlayerUpTo200AcrossAnd15UpOrDownInWholeUnits) {
    game->levelActive = false;
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    Frames(1);
    struct Case {
        float dx, dy;
        bool seen;
    };
    const Case cases[] = {
        {200.0f, 15.0f, true},   {-200.0f, -15.0f, true}, {201.0f, 0.0f, false}, {-201.0f, 0.0f, false},
        {0.0f, 16.0f, false},    {0.0f, -16.0f, false},
        // Differences are cut to whole units toward zero.
        {200.9f, 15.9f, true},   {-200.9f, 15.9f, true},
        // The player's height is cut before the difference: 15.9 below is 16.
        {0.0f, -15.9f, false},
        // Beyond any whole number of 32 bits: simply far.
        {3.0e10f, 0.0f, false},  {-3.0e10f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        robot->SetPosition(Math::Vector2D(RX, RY));
        PlaceAgent(RX + c.dx, RY + c.dy);
        EXPECT_EQ(robot->SeesAgent(), c.seen);
    }
    agent->SetName("nobody");
    robot->SetPosition(Math::Vector2D(RX, RY));
    EXPECT_FALSE(robot->SeesAgent()) << "no player, nothing seen";
}

TEST_F(RobotOnPlayLevel, FiresOneAimedShotEveryHalfSecondAndAFrameWhileThePlayerIsInSight) {
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    ClearShots();
    // Out of sight vertically first: nothing.
    PlaceAgent(RX + 120.0f, RY + 16.0f);
    Frames(10);
    EXPECT_TRUE(shots.empty());
    for (int i = 0; i < 130; ++i) {
        // Level with the robot, 120 to its right, wherever the patrol takes it.
        PlaceAgent(robot->GetPositionX() + 120.0f, robot->GetPositionY());
        Frames(1);
    }
    ASSERT_GE(shots.size(), 4u);
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i].frame - shots[i - 1].frame, 31) << i;
    for (const auto& shot : shots) {
        EXPECT_NEAR(shot.velocity.x, 30.0f, 0.01f) << "straight at the player, at 30";
        EXPECT_NEAR(shot.velocity.y, 0.0f, 0.01f);
        EXPECT_TRUE(shot.object->GetVisible()) << "the prototype is hidden, its shots are not";
    }
}

// A blast hit starts a frenzy: ten rings of four shots at 0, 45, 135 and
// 180 degrees (none straight up or down), two rings a frame apart, pairs half
// a second apart; then the robot is back in "Normal".
TEST_F(RobotOnPlayLevel, ABlastHitFiresTenRingsOfFourShotsAndReturnsToNormal) {
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    PlaceAgent(RX, RY + 300.0f);  // out of sight: no aimed shots
    Frames(2);
    auto* blast = Spawn<Brimwork::GameObject>("blast", "blast", RX, RY);
    ASSERT_NE(blast, nullptr);
    ClearShots();
    Strike(blast, robot, {60.0f, 0.0f}, {10.0f, 0.0f});
    // The contact of one pass is read in the next frame's update, which
    // fires the first ring.
    Frames(1);
    Math::Vector2D at = robot->GetPosition();
    Frames(1);
    ASSERT_TRUE(robot->hitByBlast || !shots.empty()) << "the blast's contact was not seen";
    blast->Destroy();
    std::map<int, int> byAngle;
    std::set<int> ringFrames;
    size_t before = 0;
    for (int i = 0; i < 200 && !(i > 0 && std::string(CurrentStateName(robot->shootingSM)) == "Normal"); ++i) {
        for (size_t k = before; k < shots.size(); ++k) {
            ++byAngle[EnemyTest::DegreesOf(shots[k].velocity)];
            ringFrames.insert(shots[k].frame);
            EXPECT_NEAR(shots[k].velocity.Length(), 15.0f, 0.01f);
            // Made 30 out from the robot along its direction, then moved one
            // frame at the world speed (15 units for each unit of velocity).
            EXPECT_NEAR((shots[k].position - at).Length(), 30.0f + 15.0f * MyGame::PHYSICS_SCALE * EnemyTest::DT, 0.5f);
        }
        before = shots.size();
        at = robot->GetPosition();
        Frames(1);
    }
    EXPECT_EQ(std::string(CurrentStateName(robot->shootingSM)), "Normal");
    EXPECT_EQ(robot->frenzyShots, 10);
    EXPECT_FALSE(robot->hitByBlast);
    EXPECT_EQ(byAngle, (std::map<int, int>{{0, 10}, {45, 10}, {135, 10}, {180, 10}}));
    ASSERT_EQ(ringFrames.size(), 10u);
    const std::vector<int> frames(ringFrames.begin(), ringFrames.end());
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], i % 2 ? 1 : 30) << "ring " << i;
}

// Explosions cost a point in every frame one exists within 300 units on
// both axes; at 0 points the robot shows "DIE" and is removed when it ends.
TEST_F(RobotOnPlayLevel, ExplosionsWithin300CostAPointAFrameAndTheRobotDiesAfterItsDeathAnimation) {
    game->levelActive = false;
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    Frames(1);
    game->levelActive = true;
    struct Case {
        float dx, dy;
        int cost;
    };
    const Case cases[] = {{300.0f, 300.0f, 1}, {-300.0f, -300.0f, 1}, {301.0f, 0.0f, 0}, {0.0f, -301.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        robot->hitPoints = 3;
        auto* explosion = Spawn<Explosion>("explosion", "CExplo", robot->GetPositionX() + c.dx,
                                           robot->GetPositionY() - c.dy);
        ASSERT_NE(explosion, nullptr);
        Frames(1);
        EXPECT_EQ(robot->hitPoints, 3 - c.cost);
        explosion->Destroy();
        Frames(1);
    }
    robot->hitPoints = 3;
    PlaceAgent(RX + 100.0f, RY);
    auto* explosion = Spawn<Explosion>("explosion", "CExplo", RX, RY);
    Frames(3);
    EXPECT_EQ(robot->hitPoints, 0);
    explosion->Destroy();
    ClearShots();
    Frames(1);
    EXPECT_TRUE(robot->dead);
    EXPECT_EQ(robot->GetCurrentAnimationIndex(), RobotAI::ANIMATION_DIE);
    // "DIE" has 5 frames of 0.2 s.
    const int framesToGo = FramesUntilRemoved(robot, 200);
    EXPECT_TRUE(robot->IsDestroyed());
    // Five frames of 0.2 s, each shown for its delay and one more frame.
    EXPECT_GE(framesToGo, 60);
    EXPECT_LE(framesToGo, 66);
    Frames(1);
    EXPECT_EQ(Named("robot").size(), 1u) << "only the prototype is left";
}

// A flame touching the robot costs a point and shows "BURN" for half a
// second; a lasting contact costs one about every half second.
TEST_F(RobotOnPlayLevel, FlameCostsAPointAboutEveryHalfSecondOfContact) {
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    PlaceAgent(RX, RY + 300.0f);
    Frames(1);
    auto* flame = Spawn<Brimwork::GameObject>("flame", "flame", RX, RY);
    ASSERT_NE(flame, nullptr);
    bool burnt = false;
    int frames = 0;
    for (; frames < 20; ++frames) {
        Strike(flame, robot, {-150.0f, 0.0f}, {-70.0f, 0.0f});
        Frames(1);
        burnt = burnt || robot->GetCurrentAnimationIndex() == RobotAI::ANIMATION_BURN;
    }
    EXPECT_TRUE(burnt);
    EXPECT_EQ(robot->hitPoints, 2) << "a third of a second of flame: one point";
    for (; frames < 120 && !robot->dead; ++frames) {
        Strike(flame, robot, {-150.0f, 0.0f}, {-70.0f, 0.0f});
        Frames(1);
    }
    // Points go at about frames 2, 33 and 64; death shows in the next step.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 70);
    EXPECT_TRUE(robot->dead);
    EXPECT_EQ(robot->GetCurrentAnimationIndex(), RobotAI::ANIMATION_DIE);
}

// With the level inactive nothing moves on: no patrol turn, no shot, no
// damage; activated again the robot carries on.
TEST_F(RobotOnPlayLevel, AnInactiveLevelFreezesTheRobot) {
    auto* robot = Spawn<RobotAI>("robot", "robot", RX, RY);
    ASSERT_NE(robot, nullptr);
    Frames(2);
    game->levelActive = false;
    const std::string patrol = CurrentStateName(robot->behaviourSM);
    PlaceAgent(robot->GetPositionX() + 50.0f, robot->GetPositionY());
    auto* explosion = Spawn<Explosion>("explosion", "CExplo", RX, RY);
    ClearShots();
    Frames(150);
    EXPECT_EQ(CurrentStateName(robot->behaviourSM), patrol) << "2.5 s without a patrol turn";
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(robot->hitPoints, 3);
    explosion->Destroy();
    game->levelActive = true;
    PlaceAgent(robot->GetPositionX() + 50.0f, robot->GetPositionY());
    for (int i = 0; i < 40 && shots.empty(); ++i) {
        PlaceAgent(robot->GetPositionX() + 50.0f, robot->GetPositionY());
        Frames(1);
    }
    EXPECT_EQ(shots.size(), 1u);
}

// ------------------------------------------------------------------- bird

using BirdOnPlayLevel = PlayLevel;

// Shots every half second and a frame with the player 350 across and 200
// up; none at 351, though the bird still swoops up to 450.
TEST_F(BirdOnPlayLevel, ShootsEveryHalfSecondAndAFrameWithin350By200) {
    auto* bird = Spawn<RobotBirdAI>("bird", "bird", RX, RY);
    ASSERT_NE(bird, nullptr);
    Frames(1);
    const auto follow = [&](float dx, float dy, int count) {
        for (int i = 0; i < count; ++i) {
            PlaceAgent(bird->GetPositionX() + dx, bird->GetPositionY() + dy);
            Frames(1);
        }
    };
    ClearShots();
    follow(351.0f, 0.0f, 70);
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(bird->agentNear);
    EXPECT_FALSE(bird->agentInRange);
    follow(-350.0f, 200.0f, 100);
    ASSERT_GE(shots.size(), 3u);
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i].frame - shots[i - 1].frame, 31) << i;
    const Math::Vector2D toAgent = Math::Normalized(Math::Vector2D(-350.0f, 200.0f)) * 25.0f;
    EXPECT_NEAR(shots[0].velocity.x, toAgent.x, 0.2f);
    EXPECT_NEAR(shots[0].velocity.y, toAgent.y, 0.2f);
    follow(0.0f, 201.0f, 40);
    const size_t held = shots.size();
    follow(0.0f, 201.0f, 40);
    EXPECT_EQ(shots.size(), held) << "201 above: out of range";
}

// One flame contact kills a bird of any strength: "BIRDDIE", then removal.
TEST_F(BirdOnPlayLevel, OneFlameContactKillsAndTheBirdIsRemovedAfterItsDeathAnimation) {
    auto* bird = Spawn<RobotBirdAI>("bird", "bird", RX, RY);
    ASSERT_NE(bird, nullptr);
    PlaceAgent(RX, RY + 500.0f);
    Frames(1);
    bird->hitPoints = 1000;
    auto* flame = Spawn<Brimwork::GameObject>("flame", "flame", RX, RY);
    Strike(flame, bird, {-150.0f, 0.0f}, {-70.0f, 0.0f});
    Frames(2);
    EXPECT_TRUE(bird->dead);
    EXPECT_EQ(bird->hitPoints, 0);
    EXPECT_EQ(bird->GetCurrentAnimationIndex(), RobotBirdAI::ANIMATION_DIE);
    flame->Destroy();
    const int framesToGo = FramesUntilRemoved(bird, 200);
    EXPECT_TRUE(bird->IsDestroyed());
    // Four frames of 0.1 s.
    EXPECT_GE(framesToGo, 24);
    EXPECT_LE(framesToGo, 30);
}

// Two frames of an explosion within 300 kill a bird of 2 points; one at 301
// does nothing.
TEST_F(BirdOnPlayLevel, TwoFramesOfANearbyExplosionKillATwoPointBird) {
    auto* bird = Spawn<RobotBirdAI>("bird", "bird", RX, RY);
    ASSERT_NE(bird, nullptr);
    PlaceAgent(RX, RY + 500.0f);
    Frames(1);
    auto* far = Spawn<Explosion>("explosion", "CExplo", bird->GetPositionX() + 320.0f, RY);
    Frames(2);
    EXPECT_EQ(bird->hitPoints, 2);
    far->Destroy();
    auto* near = Spawn<Explosion>("explosion", "CExplo", bird->GetPositionX() + 250.0f, RY - 300.0f);
    Frames(2);
    EXPECT_EQ(bird->hitPoints, 0);
    near->Destroy();
    Frames(1);
    EXPECT_TRUE(bird->dead);
}

TEST_F(BirdOnPlayLevel, AnInactiveLevelFreezesTheBird) {
    auto* bird = Spawn<RobotBirdAI>("bird", "bird", RX, RY);
    ASSERT_NE(bird, nullptr);
    Frames(2);
    game->levelActive = false;
    const std::string flight = CurrentStateName(bird->movementSM);
    ClearShots();
    for (int i = 0; i < 400; ++i) {
        PlaceAgent(bird->GetPositionX() + 100.0f, bird->GetPositionY());
        Frames(1);
    }
    EXPECT_EQ(CurrentStateName(bird->movementSM), flight) << "over 5 s";
    EXPECT_TRUE(shots.empty());
}

}  // namespace
