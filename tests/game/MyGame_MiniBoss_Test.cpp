// The mini-boss, made by class name on a play level as nothing places it
// (with a robot's pictures and outline, so that it can be touched):
// its attack by the player's distance, its health bar, its laser, and its
// defeat, which is the only thing that sends the game to the title menu.

#include <gtest/gtest.h>

#include <string>

#include "EnemyTestLevel.h"
#include "collision/Collision_DynamicObject.h"
#include "game/objects/MyGame_Laser.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_MiniBossAI.h"
#include "game/objects/MyGame_miniBossHP.h"
#include "physics/Physics_MassProperties.h"

namespace {

using GameMachines::CurrentStateName;

constexpr float BX = 900.0f, BY = 400.0f;

class MiniBossOnPlayLevel : public EnemyTest::PlayLevel {
protected:
    void SetUp() override {
        EnemyTest::PlayLevel::SetUp();
        if (IsSkipped()) return;
        // The attacks' prototypes, which no level has: hidden sprites with
        // bodies, so that their clones can move.
        wave = dynamic_cast<Brimwork::Sprite*>(
            CreateFromRecord("projectile", "Brimwork::Sprite", "shockwave", -600.0f, 600.0f));
        laser = dynamic_cast<Laser*>(CreateFromRecord("projectile", "Laser", "laser", -700.0f, 600.0f));
        ground =
            dynamic_cast<Brimwork::Sprite*>(CreateFromRecord("box", "Brimwork::Sprite", "ground", -800.0f, 600.0f));
        ASSERT_TRUE(wave && laser && ground);
    }

    template <class T>
    T* AddByClass(const char* className, const char* name, float x, float y) {
        auto* object = Hold(dynamic_cast<T*>(Core::CreateObjectByName(className)));
        EXPECT_NE(object, nullptr) << className;
        if (!object) return nullptr;
        object->SetName(name);
        object->SetOldPosition(Math::Vector2D(x, y));
        object->SetPosition(Math::Vector2D(x, y));
        Layer(1)->AddGameObject(object);
        return object;
    }

    // A started, active boss.
    MiniBossAI* MakeBoss() {
        auto* boss = dynamic_cast<MiniBossAI*>(CreateFromRecord("robot", "MiniBossAI", "miniboss", BX, BY));
        Frames(1);
        if (boss) boss->active = true;
        return boss;
    }

    Brimwork::Sprite* wave = nullptr;
    Laser* laser = nullptr;
    Brimwork::Sprite* ground = nullptr;
};

TEST_F(MiniBossOnPlayLevel, PicksItsAttackByThePlayersDistance) {
    struct Case {
        float dx, dy;  // of the player, to the boss's left and above it
        const char* state;
        const char* spawn;  // what the attack made, if anything
    };
    const Case cases[] = {
        {200.0f, 0.0f, "Shockwave", "cpySW"},   {201.0f, 0.0f, "FlamingBreath", "Claser"},
        {600.0f, 150.0f, "FlamingBreath", "Claser"}, {601.0f, 0.0f, "FarLaser1", "CProj"},
        {1000.0f, -150.0f, "FarLaser1", "CProj"}, {1001.0f, 0.0f, "Normal", nullptr},
        {200.0f, 151.0f, "Normal", nullptr},     {200.0f, -151.0f, "Normal", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        MiniBossAI* boss = MakeBoss();
        ASSERT_NE(boss, nullptr);
        PlaceAgent(BX - c.dx, BY + c.dy);
        ClearShots();
        Frames(2);
        EXPECT_EQ(std::string(CurrentStateName(boss->SM)), c.state);
        for (const char* spawn : {"cpySW", "Claser", "CProj"}) {
            const size_t made = spawn == std::string("CProj") ? shots.size() : Named(spawn).size();
            EXPECT_EQ(made, c.spawn && spawn == std::string(c.spawn) ? 1u : 0u) << spawn;
        }
        boss->Destroy();
        for (const char* spawn : {"cpySW", "Claser", "CProj"})
            for (Brimwork::GameObject* made : Named(spawn)) made->Destroy();
        Frames(1);
    }
}

TEST_F(MiniBossOnPlayLevel, TheShockWaveRunsAlongTheGroundAtTwiceTheShotSpeed) {
    MiniBossAI* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    PlaceAgent(BX - 100.0f, BY);
    Frames(2);
    const auto made = Named("cpySW");
    ASSERT_EQ(made.size(), 1u);
    auto* copy = dynamic_cast<Brimwork::Sprite*>(made.front());
    ASSERT_NE(copy, nullptr);
    Math::Vector2D velocity;
    ASSERT_TRUE(copy->GetVelocity(velocity));
    EXPECT_EQ(velocity, Math::Vector2D(-90.0f, 0.0f));
    // Made at (x - 70, y - 64), then moved one frame at the world speed.
    EXPECT_NEAR(copy->GetPositionX(), BX - 70.0f - 90.0f * MyGame::PHYSICS_SCALE * EnemyTest::DT, 0.01f);
    EXPECT_NEAR(copy->GetPositionY(), BY - 64.0f, 0.01f);
    EXPECT_TRUE(copy->GetVisible());
    EXPECT_TRUE(copy->GetFlipHorizontal());
    EXPECT_TRUE(copy->GetFlipVertical());
    EXPECT_FLOAT_EQ(copy->GetLifeTime(), 2.0f);
    Frames(62);
    EXPECT_EQ(std::string(CurrentStateName(boss->SM)), "Stunned");
    EXPECT_TRUE(boss->vulnerable);
    EXPECT_EQ(boss->GetCurrentAnimationIndex(), MiniBossAI::ANIMATION_STUNNED);
}

// The far attack: rise with a shot, pause, rise with a shot, pause, sink
// with a shot: three projectiles, four far-laser entries.
TEST_F(MiniBossOnPlayLevel, TheFarAttackFiresThreeProjectilesAndCountsFourEntries) {
    MiniBossAI* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    ClearShots();
    std::string state;
    for (int i = 0; i < 400 && state != "Return"; ++i) {
        PlaceAgent(boss->GetPositionX() - 800.0f, boss->GetPositionY());
        Frames(1);
        state = CurrentStateName(boss->SM);
    }
    ASSERT_EQ(state, "Return");
    EXPECT_EQ(boss->attackCount, 4);
    ASSERT_EQ(shots.size(), 3u);
    for (const auto& shot : shots) EXPECT_EQ(shot.velocity, Math::Vector2D(-45.0f, 0.0f));
    Frames(106);
    EXPECT_EQ(std::string(CurrentStateName(boss->SM)), "Stunned");
}

// Flame hurts only while the boss is stunned, a point per frame of contact.
TEST_F(MiniBossOnPlayLevel, FlameHurtsOnlyWhileStunnedAndItsDefeatGoesToTheTitleMenu) {
    MiniBossAI* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    PlaceAgent(BX, BY + 500.0f);  // out of reach: the boss stays in "Normal"
    auto* flame = Spawn<Brimwork::GameObject>("flame", "flame", 0.0f, 0.0f);
    ASSERT_NE(flame, nullptr);
    const auto burn = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Strike(flame, boss, {-150.0f, 0.0f}, {-70.0f, 0.0f});
            Frames(1);
        }
    };
    burn(10);
    EXPECT_EQ(boss->hitPoints, 500) << "not stunned: no harm";
    EXPECT_TRUE(boss->flameContact);
    boss->vulnerable = true;
    burn(10);
    EXPECT_EQ(boss->hitPoints, 490);
    boss->hitPoints = 1;
    burn(1);
    EXPECT_EQ(game->GetCurrentLevelIndex(), MyGame::PLAY_LEVEL_INDEX) << "not yet read";
    burn(1);
    EXPECT_EQ(boss->hitPoints, 0);
    Frames(1);
    EXPECT_EQ(game->GetCurrentLevelIndex(), MiniBossAI::DEFEAT_LEVEL);
}

// The boss's level ending is no defeat: a change the game asked for stands.
TEST_F(MiniBossOnPlayLevel, ALevelChangeIsNotOverriddenByTheBoss) {
    MiniBossAI* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Frames(1);
    game->GoToLevel(2);
    Frames(3);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
}

TEST_F(MiniBossOnPlayLevel, TheHealthBarHangsAboveTheBossAndShrinksWithItsPoints) {
    auto* bar = AddByClass<miniBossHP>("miniBossHP", "hpbar", 0.0f, 0.0f);
    ASSERT_NE(bar, nullptr);
    Frames(1);
    EXPECT_EQ(bar->GetPosition(), Math::Vector2D(0.0f, 0.0f)) << "no boss: left alone";
    MiniBossAI* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    boss->active = false;
    boss->hitPoints = 250;
    Frames(1);
    EXPECT_EQ(bar->GetPosition(), Math::Vector2D(BX, BY + 150.0f));
    EXPECT_FLOAT_EQ(bar->GetScaleX(), 0.5f);
    boss->hitPoints = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->GetScaleX(), 0.5f) << "a zero share keeps the last scale";
    boss->maxHitPoints = 0;
    boss->hitPoints = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->GetScaleX(), 0.5f) << "no maximum: no share";
}

// Where the laser meets a standing surface (static segment, user id 0) it
// stops and leaves three fires.
TEST_F(MiniBossOnPlayLevel, TheLaserStopsOnAStandingSurfaceAndSetsTheGroundOnFire) {
    Layer(1)->AddStaticLineSegment(Math::Vector2D(400.0f, 300.0f), Math::Vector2D(1200.0f, 300.0f), 0, 0);
    auto* shot = Hold(dynamic_cast<Laser*>(GameSpawn::ClonePrototype(laser, "Claser", Math::Vector2D(800.0f, 400.0f))));
    ASSERT_NE(shot, nullptr);
    GameSpawn::AddToLayer(shot, GameSpawn::PLAY_LAYER);
    shot->SetVelocity(Math::Vector2D(0.0f, -30.0f));
    int frames = 0;
    while (Named("Cground").empty() && frames < 120) {
        Frames(1);
        ++frames;
    }
    const auto fires = Named("Cground");
    ASSERT_EQ(fires.size(), 3u);
    Math::Vector2D velocity;
    shot->GetVelocity(velocity);
    EXPECT_EQ(velocity, Math::Vector2D(0.0f, 0.0f));
    const float offsets[] = {60.0f, 315.0f, 570.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fires[i]->GetPosition(), shot->GetPosition() - Math::Vector2D(offsets[i], 12.0f)) << i;
        EXPECT_FLOAT_EQ(fires[i]->GetLifeTime(), 3.0f);
    }
}

}  // namespace
