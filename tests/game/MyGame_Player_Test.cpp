// The player character in the play level that the level creators build:
// standing and falling, the jet, walking, thrusts, lives and pick-ups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_Checkpoint.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Objects.h"
#include "support/TestSupport_InputSource.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Sprite;
using namespace GameTest;

// ------------------------------------------------------------ surfaces

// On a static line the agent at rest touches it in every pass and keeps
// walking; on a "wall" tile, whose top is a sprite line, the fall check
// (static lines only) passes after 0.1 s, INTHEAIR lasts one frame and the
// standing check (which counts wall tops) brings it straight back.
TEST_F(PlayerInGame, StaticFloorKeepsWalkingWallTopsDropToTheAirEveryTenthOfASecond) {
    struct Case {
        const char* surface;
        bool walls;
    };
    for (const Case c : {Case{"static floor", false}, Case{"wall tiles", true}}) {
        SCOPED_TRACE(c.surface);
        StartPlay();
        float standY = FLOOR_Y + STAND_HEIGHT;
        if (c.walls) {
            for (int k = -2; k <= 2; ++k) ASSERT_NE(CloneOf("wall", STAGE_X + 64.0f * k, FLOOR_Y - WALL_TOP), nullptr);
        } else {
            Floor();
        }
        Place(agent, STAGE_X, standY);
        std::string states;
        for (int frame = 0; frame < 42; ++frame) {
            Step();
            states += Movement() == Agent::kWalking ? 'W' : Movement() == Agent::kInTheAir ? 'A' : '?';
            // Every return to WALKING stops the body; the agent never sinks.
            EXPECT_NEAR(agent->GetPositionY(), standY, 0.01f) << "frame " << frame;
        }
        if (c.walls) {
            // The first examination is in the second frame; six frames
            // without a static line make 0.1 s.
            EXPECT_EQ(states, "WWWWWAWWWWWWAWWWWWWAWWWWWWAWWWWWWAWWWWWWAW");
        } else {
            EXPECT_EQ(states, std::string(42, 'W'));
        }
        EXPECT_TRUE(agent->grounded);
        EXPECT_TRUE(agent->standingContact);
        TearDown();
    }
}

// --------------------------------------------------------- movement numbers

// Jet burn per frame by vertical motion, and the vertical speed step: the
// jet's net force is yMove 200 against gravity 100, free flight gravity
// alone; the body speed changes by F x dt per frame (mass 1), which moves
// the agent F x scale x dt world units per second faster each frame.
TEST_F(PlayerInGame, JetBurnsByVerticalMotionAndChangesTheSpeedByForceTimesDt) {
    struct Frame {
        const char* what;
        bool jet;        // W held
        float burn;      // energy per frame
        float speedStep;  // body speed change per frame
    };
    StartPlay();
    Fly();
    agent->energy = 800.0f;
    // Each row is one frame after the ones before it.
    const Frame frames[] = {
        {"hovering: still when the frame begins", true, 15.0f, 100.0f * DT},
        {"rising", true, 20.0f, 100.0f * DT},
        {"rising", true, 20.0f, 100.0f * DT},
        {"rising", true, 20.0f, 100.0f * DT},
        {"W released: free flight", false, 0.0f, -100.0f * DT},
        {"free flight", false, 0.0f, -100.0f * DT},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        input.SetKey(KEY_W, f.jet);
        const float energy = agent->energy;
        const float vy = Velocity().y;
        Step();
        EXPECT_NEAR(energy - agent->energy, f.burn, 1e-3f);
        EXPECT_NEAR(Velocity().y - vy, f.speedStep, 1e-4f);
        EXPECT_EQ(agent->yMove, f.jet ? 200 : 0);
        EXPECT_EQ(Movement(), Agent::kJetpack) << "releasing W keeps the flying state";
    }
    // In world units the speed changes by F x scale x dt each frame: the
    // height gained per frame grows by that times dt.
    for (const bool jet : {true, false}) {
        input.SetKey(KEY_W, jet);
        Step();
        const float y0 = agent->GetPositionY();
        Step();
        const float y1 = agent->GetPositionY();
        Step();
        const float y2 = agent->GetPositionY();
        const float worldStep = ((y2 - y1) - (y1 - y0)) / DT;
        EXPECT_NEAR(worldStep, (jet ? 100.0f : -100.0f) * SCALE * DT, 0.05f);
        std::printf("[ measured ] %s: body speed step %+.4f per frame, world speed step %+.3f units/s per frame\n",
                    jet ? "jetting" : "free flight", (jet ? 100.0f : -100.0f) * DT, worldStep);
    }
    // Falling with W held: the jet pushes but burns nothing.
    input.SetKey(KEY_W, false);
    Step(30);
    ASSERT_LT(Velocity().y, 0.0f);
    input.SetKey(KEY_W, true);
    const float energy = agent->energy;
    const float vy = Velocity().y;
    Step();
    EXPECT_EQ(agent->energy, energy) << "falling";
    EXPECT_NEAR(Velocity().y - vy, 100.0f * DT, 1e-4f);
}

// Horizontal movement: +-300 per frame, then the velocity divided by 1.41
// in the next update, approaches v = 5 x 1.41 / 0.41 (body units).
TEST_F(PlayerInGame, DirectionKeysApproachTheDampedSteadySpeed) {
    const float steady = 300.0f * DT * 1.41f / 0.41f;
    struct Case {
        const char* keys;
        bool left, right;
        float speed;
        bool facingLeft;
    };
    const Case cases[] = {
        {"D", false, true, steady, false},
        {"A", true, false, -steady, true},
        {"A and D", true, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        StartPlay();
        Fly();
        input.SetKey(KEY_A, c.left);
        input.SetKey(KEY_D, c.right);
        Step(40);
        EXPECT_NEAR(Velocity().x, c.speed, 0.01f);
        EXPECT_TRUE(agent->moving);
        EXPECT_EQ(agent->facingLeft, c.facingLeft);
        EXPECT_EQ(agent->GetFlipHorizontal(), c.facingLeft);
        std::printf("[ measured ] %s: body speed %.4f (%.1f world units/s)\n", c.keys, Velocity().x,
                    Velocity().x * SCALE);
        input.ReleaseAll();
        TearDown();
    }
}

// A thrust: Space with more energy than 150 requests one; from a flying
// state it costs 150 once on entry and pushes +-1000 for at least 0.5 s.
TEST_F(PlayerInGame, ThrustCostsOnceAndPushesForHalfASecondInTheFacingDirection) {
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "facing left" : "facing right");
        StartPlay();
        Fly();
        agent->energy = 400.0f;
        if (left) Tap(KEY_A);
        Step();
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
        Tap(KEY_SPACE);
        int thrustFrames = 0;
        float fastest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            fastest = std::max(fastest, std::fabs(Velocity().x));
            if (Movement() == Agent::kThrusting) {
                ++thrustFrames;
                EXPECT_EQ(Velocity().x > 0.0f, !left) << "frame " << frame;
            }
            Step();
        }
        EXPECT_NEAR(agent->energy, 250.0f, 1e-3f);
        // Entered in the Space frame itself, examined once 0.5 s has passed.
        EXPECT_GE(thrustFrames, 30);
        EXPECT_LE(thrustFrames, 31);
        EXPECT_EQ(Movement(), Agent::kJetpack);
        EXPECT_FALSE(agent->thrustRequested);
        // 1000 per frame with the 1/1.41 damping tends to 1000/60 x 1.41/0.41.
        EXPECT_NEAR(fastest, 1000.0f * DT * 1.41f / 0.41f, 0.5f);
        std::printf("[ measured ] thrust: %d frames, fastest %.3f body units\n", thrustFrames, fastest);
        input.ReleaseAll();
        TearDown();
    }
}

// "More energy than the cost": 150 is not enough, 150.5 is.
TEST_F(PlayerInGame, SpaceRequestsAThrustOnlyAboveItsCost) {
    struct Case {
        float energy;
        bool thrusts;
        float after;
    };
    for (const Case c : {Case{150.0f, false, 150.0f}, Case{150.5f, true, 0.5f}}) {
        SCOPED_TRACE(c.energy);
        StartPlay();
        Fly();
        agent->energy = c.energy;
        Tap(KEY_SPACE);
        EXPECT_EQ(Movement() == Agent::kThrusting, c.thrusts);
        EXPECT_FLOAT_EQ(agent->energy, c.after);
        TearDown();
    }
}

// Space held from JETPACK with 400 energy: 250 at the first entry, a second
// thrust when THRUSTING hands back to JETPACK (100), and no third.
TEST_F(PlayerInGame, HeldSpaceThrustsTwiceFrom400Energy) {
    StartPlay();
    Fly();
    agent->energy = 400.0f;
    input.SetKey(KEY_SPACE, true);
    std::vector<std::pair<int, float>> entries;
    int32_t last = Movement();
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        if (Movement() == Agent::kThrusting && last != Agent::kThrusting) entries.emplace_back(frame, agent->energy);
        last = Movement();
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(entries[0].second, 250.0f, 1e-3f);
    EXPECT_NEAR(entries[1].second, 100.0f, 1e-3f);
    const float apart = static_cast<float>(entries[1].first - entries[0].first) * DT;
    EXPECT_GE(apart, 0.5f);
    EXPECT_LE(apart, 0.55f);
    EXPECT_NEAR(agent->energy, 100.0f, 1e-3f);
    EXPECT_FALSE(agent->thrustRequested);
}

// How high one full burst of the jet carries the agent from the floor:
// W held until the tank is empty, then released. The maps' layout depends
// on these figures; they are printed for the record.
TEST_F(PlayerInGame, OneFullBurstClimbsAFixedHeight) {
    struct Case {
        float energy;
        float minimum, maximum;  // world units
    };
    for (const Case c : {Case{450.0f, 150.0f, 400.0f}, Case{800.0f, 500.0f, 1100.0f}}) {
        SCOPED_TRACE(c.energy);
        StartPlay();
        StandOnFloor();
        agent->energy = c.energy;
        const float start = agent->GetPositionY();
        float top = start;
        int burning = 0;
        input.SetKey(KEY_W, true);
        for (int frame = 0; frame < 600; ++frame) {
            Step();
            if (!agent->energyEmpty) ++burning;
            if (agent->energyEmpty) input.SetKey(KEY_W, false);
            top = std::max(top, agent->GetPositionY());
            if (agent->GetPositionY() < top - 1.0f) break;
        }
        input.ReleaseAll();
        const float climb = top - start;
        std::printf("[ measured ] burst from %.0f energy: %d frames of jet, climb %.1f world units = %.2f rows of 64\n",
                    c.energy, burning, climb, climb / 64.0f);
        EXPECT_GT(climb, c.minimum);
        EXPECT_LT(climb, c.maximum);
        TearDown();
    }
}

// G and H: developer toggles on the keys' down edges.
TEST_F(PlayerInGame, HKeepsTheEnergyWhileTheJetFires) {
    StartPlay();
    StandOnFloor();
    Tap(KEY_H);
    EXPECT_TRUE(agent->infiniteEnergy);
    input.SetKey(KEY_W, true);
    Step(30);
    EXPECT_EQ(Movement(), Agent::kJetpack);
    EXPECT_GT(agent->GetPositionY(), FLOOR_Y + STAND_HEIGHT + 50.0f);
    EXPECT_FLOAT_EQ(agent->energy, 800.0f);
    input.SetKey(KEY_W, false);
    Tap(KEY_H);
    input.SetKey(KEY_W, true);
    Step(2);
    EXPECT_LT(agent->energy, 800.0f);
}

// --------------------------------------------------------------- lives

// Standing on spikes: one life at once, one when HIT has lasted 1 s and
// handed back to IDLE, one about 1 s after that; 2.5 s cost exactly three.
TEST_F(PlayerInGame, SpikesHeldFor2Point5SecondsCostThreeLivesUnlessG) {
    for (const bool invulnerable : {false, true}) {
        SCOPED_TRACE(invulnerable ? "G pressed" : "plain");
        StartPlay();
        StandOnFloor();
        if (invulnerable) Tap(KEY_G);
        EXPECT_EQ(agent->invulnerable, invulnerable);
        ASSERT_EQ(agent->lives, 4);
        ASSERT_NE(CloneOf("spikes0", STAGE_X, FLOOR_Y - 1.0f), nullptr);
        std::vector<int> lossFrames;
        int lives = agent->lives;
        for (int frame = 0; frame < 150; ++frame) {
            Step();
            if (agent->lives != lives) lossFrames.push_back(frame);
            lives = agent->lives;
            // The clone joins at the first update and is seen from the
            // second pass on.
            if (frame >= 2) {
                EXPECT_TRUE(agent->hitPending || Hit() == Agent::kHitTaken || invulnerable) << frame;
            }
        }
        if (invulnerable) {
            EXPECT_EQ(agent->lives, 4);
            EXPECT_TRUE(lossFrames.empty());
        } else {
            EXPECT_EQ(agent->lives, 1);
            ASSERT_EQ(lossFrames.size(), 3u);
            // HIT lasts 1 s; the hand-back to IDLE and the next entry take
            // one frame each.
            EXPECT_EQ(lossFrames[1] - lossFrames[0], 62);
            EXPECT_EQ(lossFrames[2] - lossFrames[1], 62);
            EXPECT_EQ(CountNamed(0, "life3"), 0);
            EXPECT_EQ(CountNamed(0, "life0"), 1);
        }
        TearDown();
    }
}

TEST_F(PlayerInGame, LifeIconsStandAlongTheTopLeftOfTheView) {
    StartPlay();
    for (int i = 0; i < 4; ++i) {
        Sprite* icon = GetObjectByName<Sprite>(("life" + std::to_string(i)).c_str());
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetLayer(), Layer(0));
        EXPECT_EQ(icon->GetPositionX(), -608.0f + 50.0f * static_cast<float>(i));
        EXPECT_EQ(icon->GetPositionY(), 328.0f);
    }
    EXPECT_EQ(GetObjectByName<Sprite>("life4"), nullptr);
}

// The fourth hit takes the last life; the agent's next collision step goes
// to the lose screen, or, after a checkpoint, restarts in place with three
// lives at the checkpoint.
TEST_F(PlayerInGame, TheLastLifeLosesTheLevelOrRestartsAtTheCheckpoint) {
    for (const bool checkpoint : {false, true}) {
        SCOPED_TRACE(checkpoint ? "after a checkpoint" : "no checkpoint");
        StartPlay();
        StandOnFloor();
        Checkpoint* post = nullptr;
        if (checkpoint) {
            post = CloneOf<Checkpoint>("checkpoint", 600.0f, FLOOR_Y + 29.0f, "checkpointclone");
            ASSERT_NE(post, nullptr);
            agent->checkpointReached = true;
        }
        ASSERT_NE(CloneOf("spikes0", STAGE_X, FLOOR_Y - 1.0f), nullptr);
        int frame = 0;
        while (agent->lives > 0 && !GetGame()->respawnAtCheckpoint && frame < 300) {
            Step();
            ++frame;
        }
        EXPECT_GE(frame, 3 * 62);
        EXPECT_LT(frame, 300);
        if (!checkpoint) {
            // The hit and the collision step that follows it are in one update.
            EXPECT_EQ(agent->lives, 0);
            EXPECT_TRUE(game->IsLevelChangePending());
            Step();
            EXPECT_EQ(game->GetCurrentLevel()->GetName(), "LoseLevel");
        } else {
            EXPECT_FALSE(game->IsLevelChangePending());
            EXPECT_EQ(agent->lives, 3);
            EXPECT_EQ(agent->GetPositionX(), post->GetPositionX());
            EXPECT_EQ(agent->GetPositionY(), post->GetPositionY());
            Step();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(CountNamed(0, ("life" + std::to_string(i)).c_str()), 1) << i;
            EXPECT_EQ(CountNamed(0, "life3"), 0);
        }
        TearDown();
    }
}

// ------------------------------------------------------------- pick-ups

using PickUpsInGame = PlayerInGame;

TEST_F(PickUpsInGame, TwoTanksWidenTheTankWithoutFillingIt) {
    StartPlay();
    StandOnFloor();
    agent->refillEnabled = false;
    const float energy = agent->energy;
    Core::SmartPointer<Objects> first = WalkInto("energy");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(agent->maxEnergy, 1000);
    EXPECT_EQ(agent->energyLevel, 2);
    Place(agent, STAGE_X, FLOOR_Y + STAND_HEIGHT);
    agent->refillEnabled = false;
    Step();
    WalkInto("energy");
    EXPECT_EQ(agent->maxEnergy, 1200);
    EXPECT_EQ(agent->energyLevel, 3);
    EXPECT_FLOAT_EQ(agent->energy, energy);
}

// A refill adds 800; the agent's own energy step clamps it to the tank in
// its next update.
TEST_F(PickUpsInGame, ARefillFillsUpToTheTankNotBeyond) {
    StartPlay();
    StandOnFloor();
    agent->energy = 500.0f;
    agent->refillEnabled = false;
    Core::SmartPointer<Objects> refill = WalkInto("refill");
    ASSERT_TRUE(refill);
    EXPECT_TRUE(refill->IsDestroyed());
    EXPECT_FLOAT_EQ(agent->energy, 800.0f);
    // Frame by frame: the clone updates after the agent, so 1300 stands
    // until the agent's next update.
    Place(agent, STAGE_X, FLOOR_Y + STAND_HEIGHT);
    agent->energy = 500.0f;
    agent->refillEnabled = false;
    Step();
    Core::SmartPointer<Objects> second = CloneOf<Objects>("refill", STAGE_X + 60.0f, FLOOR_Y + 12.0f);
    input.SetKey(KEY_D, true);
    std::vector<float> seen;
    for (int frame = 0; frame < 60 && !second->IsDestroyed(); ++frame) {
        Step();
        seen.push_back(agent->energy);
    }
    input.SetKey(KEY_D, false);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 1300.0f);
    EXPECT_FLOAT_EQ(seen.back(), 800.0f);
}

// One touch of "recover": the pick-up goes at its first contact and the
// agent gains exactly one life and one icon. The pass that saw the touch is
// the only one that reports it: the removal is queued at once, and the
// layer drops the pick-up (and its collision object) before the next pass,
// whether the pick-up updates before the agent (the prototype) or after it
// (a clone, as the play level places them).
TEST_F(PickUpsInGame, OneRecoverGivesOneLife) {
    for (const bool clone : {true, false}) {
        SCOPED_TRACE(clone ? "a clone" : "the prototype");
        StartPlay();
        StandOnFloor();
        Core::SmartPointer<Objects> recover =
            clone ? Core::SmartPointer<Objects>(CloneOf<Objects>("recover", STAGE_X + 60.0f, FLOOR_Y + 12.0f))
                  : Core::SmartPointer<Objects>(GetObjectByName<Objects>("recover"));
        ASSERT_TRUE(recover);
        ASSERT_EQ(recover->GetID() > agent->GetID(), clone);
        if (!clone) Place(recover.Get(), STAGE_X + 60.0f, FLOOR_Y + 12.0f);
        input.SetKey(KEY_D, true);
        int passes = 0, gains = 0, lives = agent->lives;
        for (int frame = 0; frame < 90; ++frame) {
            Step();
            if (agent->GetCollisionQuery().IsCollidedWithSprite("recover", true)) ++passes;
            gains += agent->lives - lives;
            lives = agent->lives;
        }
        input.ReleaseAll();
        EXPECT_TRUE(recover->IsDestroyed());
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(gains, 1);
        EXPECT_EQ(agent->lives, 5);
        EXPECT_EQ(CountNamed(0, "life4"), 1);
        EXPECT_EQ(GetObjectByName<Sprite>("life4")->GetPositionX(), -608.0f + 200.0f);
        // A life is not gained from none.
        agent->lives = 0;
        agent->ChangeLives(false);
        EXPECT_EQ(agent->lives, 0);
        TearDown();
    }
}

TEST_F(PickUpsInGame, ACheckpointKeepsItsSecondFrame) {
    StartPlay();
    StandOnFloor();
    Checkpoint* post = CloneOf<Checkpoint>("checkpoint", STAGE_X + 60.0f, FLOOR_Y + 29.0f, "checkpointclone");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetCurrentFrameIndex(), 0u);
    input.SetKey(KEY_D, true);
    for (int frame = 0; frame < 60 && !agent->checkpointReached; ++frame) Step();
    input.SetKey(KEY_D, false);
    EXPECT_TRUE(agent->checkpointReached);
    Step();
    EXPECT_EQ(post->GetCurrentFrameIndex(), 1u);
    Place(agent, 200.0f, FLOOR_Y + STAND_HEIGHT);
    Step(120);
    EXPECT_EQ(post->GetCurrentFrameIndex(), 1u);
}

}  // namespace

namespace {

// A clone has machines of its own, run on the clone: stepping them leaves
// the original's machines and fields alone.
TEST(AgentClone, TheMachinesAreTheClonesOwn) {
    Core::SmartPointer<Agent> original(dynamic_cast<Agent*>(Core::CreateObjectByName("Agent")));
    ASSERT_TRUE(original);
    Core::SmartPointer<Agent> copy(dynamic_cast<Agent*>(original->CreateInstance()));
    ASSERT_TRUE(copy);
    const Agent::Machine* machines[3] = {copy->movementSM.Get(), copy->animateSM.Get(), copy->hitSM.Get()};
    const Agent::Machine* originals[3] = {original->movementSM.Get(), original->animateSM.Get(),
                                          original->hitSM.Get()};
    const char* const names[3] = {"movementSM", "animateSM", "hitSM"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(machines[i], nullptr);
        EXPECT_NE(machines[i], originals[i]);
        EXPECT_EQ(machines[i]->GetOwner(), copy.Get());
        EXPECT_EQ(originals[i]->GetOwner(), original.Get());
        EXPECT_EQ(machines[i]->name, names[i]);
    }
    EXPECT_EQ(copy->movementSM->GetInitial(), Agent::kWalking);
    EXPECT_EQ(copy->animateSM->GetInitial(), Agent::kAnimateStand);
    EXPECT_EQ(copy->hitSM->GetInitial(), Agent::kHitIdle);
    copy->hitPending = true;
    copy->hitSM->Update(1.0f / 60.0f);  // enters IDLE
    copy->hitSM->Update(1.0f / 60.0f);  // IDLE -> HIT
    EXPECT_EQ(copy->hitSM->GetCurrent(), Agent::kHitTaken);
    EXPECT_FALSE(copy->hitPending);
    EXPECT_TRUE(original->hitSM->IsFirstRun());
}

}  // namespace
