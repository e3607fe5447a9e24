// The weapon arm and its shots in the play level: the arm beside the
// player, mirrored with it, aiming at the cursor through the play camera;
// shots fired on button edges; a shot that leaves the view goes with its
// trail.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "PlayerTestSupport.h"
#include "game/objects/MyGame_Arm.h"
#include "game/objects/MyGame_Blast.h"
#include "game/objects/MyGame_Flame.h"
#include "game/objects/MyGame_LevelCamera.h"
#include "os/OS_Input.h"

namespace {

using namespace GameTest;

class WeaponsInGame : public PlayerInGame {
protected:
    void SetUp() override {
        PlayerInGame::SetUp();
        // The client area is the test window itself.
        input.client = {0, 0, SMALL_WINDOW.width, SMALL_WINDOW.height};
    }
    void StartArmed() {
        StartPlay();
        arm = GetObjectByName<Arm>("arm");
        ASSERT_NE(arm, nullptr);
        StandOnFloor();
    }
    // The cursor at (x, y) in client pixels from the bottom-left corner.
    void PointAt(int32_t x, int32_t y) {
        input.cursorX = x;
        input.cursorY = SMALL_WINDOW.height - 1 - y;
    }
    // Where the arm aims, in world units, for the cursor at client (x, y).
    Math::Vector2D WorldOf(int32_t x, int32_t y) const {
        const Math::Vector2D c = GetObjectByName<LevelCamera>("levelcamera")->GetPosition();
        return {static_cast<float>(x) / static_cast<float>(SMALL_WINDOW.width) * Arm::VIEW_WIDTH + c.x - 608.0f,
                static_cast<float>(y) / static_cast<float>(SMALL_WINDOW.height) * Arm::VIEW_HEIGHT + c.y - 328.0f};
    }
    static Math::Vector2D Unit(Math::Vector2D v) {
        v.Normalize();
        return v;
    }
    // The ids of the shots of that name in layer 1, the hidden prototype
    // left out.
    std::set<uint32_t> Shots(const char* name) const {
        std::vector<Brimwork::GameObject*> found;
        Layer(1)->GetGameObjectsByName(name, found);
        std::set<uint32_t> ids;
        for (Brimwork::GameObject* object : found)
            if (object->GetVisible()) ids.insert(object->GetID());
        return ids;
    }
    void Click(int button) {
        input.SetKey(button, true);
        Step();
        input.SetKey(button, false);
        Step();
    }

    Arm* arm = nullptr;
};

// Facing right the arm stands 10 left of the agent's centre, unmirrored,
// along the aim; facing left 10 right of it, mirrored, along the negated
// aim. The shot flies towards the cursor either way.
TEST_F(WeaponsInGame, TheArmFollowsTheAgentMirroredWithItAndShotsFlyToTheCursor) {
    StartArmed();
    const int32_t cx = 300, cy = 200;
    PointAt(cx, cy);
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "facing left" : "facing right");
        if (left) Tap(KEY_A);
        Step(60);  // the agent comes to rest again
        ASSERT_EQ(agent->facingLeft, left);
        const Math::Vector2D at = agent->GetPosition();
        Step();
        // The arm moved in the last update, before the agent's body did.
        EXPECT_NEAR(arm->GetPositionX(), at.x + (left ? 10.0f : -10.0f), 0.01f);
        EXPECT_NEAR(arm->GetPositionY(), at.y + 5.0f, 0.01f);
        EXPECT_EQ(arm->GetFlipHorizontal(), left);
        const Math::Vector2D aim = Unit(WorldOf(cx, cy) - arm->GetPosition());
        const Math::Vector2D drawn = arm->GetDirection();
        EXPECT_NEAR(drawn.x, left ? -aim.x : aim.x, 1e-3f);
        EXPECT_NEAR(drawn.y, left ? -aim.y : aim.y, 1e-3f);

        const std::set<uint32_t> before = Shots("blast");
        Click(OS::VK_LBUTTON);
        std::set<uint32_t> after = Shots("blast");
        ASSERT_EQ(after.size(), before.size() + 1);
        for (uint32_t id : before) after.erase(id);
        std::vector<Brimwork::GameObject*> found;
        Layer(1)->GetGameObjectsByName("blast", found);
        for (Brimwork::GameObject* blast : found) {
            if (blast->GetID() != *after.begin()) continue;
            Math::Vector2D v;
            ASSERT_TRUE(blast->GetVelocity(v));
            EXPECT_NEAR(v.Length(), Arm::SHOT_SPEED, 0.5f);
            const Math::Vector2D towards = Unit(WorldOf(cx, cy) - blast->GetPosition());
            EXPECT_GT(Unit(v).x * towards.x + Unit(v).y * towards.y, 0.99f);
        }
    }
}

// Shots go on the button's down edge: ten clicks fire ten blasts, a held
// button one. (The mouse is read once per update, so a click takes a frame
// down and a frame up.)
TEST_F(WeaponsInGame, EveryClickFiresOneBlastAndHoldingFiresOne) {
    StartArmed();
    PointAt(300, 220);
    std::set<uint32_t> fired;
    auto collect = [&] {
        for (uint32_t id : Shots("blast")) fired.insert(id);
    };
    for (int click = 0; click < 10; ++click) {
        input.SetKey(OS::VK_LBUTTON, true);
        Step();
        collect();
        input.SetKey(OS::VK_LBUTTON, false);
        Step();
        collect();
    }
    EXPECT_EQ(fired.size(), 10u);

    fired.clear();
    const std::set<uint32_t> earlier = Shots("blast");
    input.SetKey(OS::VK_LBUTTON, true);
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        collect();
    }
    input.SetKey(OS::VK_LBUTTON, false);
    for (uint32_t id : earlier) fired.erase(id);
    EXPECT_EQ(fired.size(), 1u);
}

// The right button fires a flame (and its sound, at the game's volume) only
// once the flamer is collected; before that nothing at all happens.
TEST_F(WeaponsInGame, TheRightButtonNeedsTheFlamer) {
    StartArmed();
    PointAt(300, 220);
    struct Case {
        bool flamer;
        int flames, sounds;
    };
    for (const Case c : {Case{false, 0, 0}, Case{true, 1, 1}}) {
        SCOPED_TRACE(c.flamer ? "with the flamer" : "without");
        agent->hasFlamer = c.flamer;
        const int flames = static_cast<int>(Shots("flame").size());
        const int sounds = CountNamed(1, "sound1");
        // The prototype made particles of its own when it joined the layer.
        const int particles = CountNamed(1, "ClonePS");
        input.SetKey(OS::VK_RBUTTON, true);
        Step();
        EXPECT_EQ(static_cast<int>(Shots("flame").size()) - flames, c.flames);
        EXPECT_EQ(CountNamed(1, "sound1") - sounds, c.sounds);
        Step();  // the flame starts and makes its particles
        EXPECT_EQ(CountNamed(1, "ClonePS") - particles, c.flames) << "the flame's particles";
        input.SetKey(OS::VK_RBUTTON, false);
        Step();
    }
    // The flame lives half a second and takes its particles with it.
    const int particles = CountNamed(1, "ClonePS");
    Step(40);
    EXPECT_TRUE(Shots("flame").empty());
    EXPECT_EQ(CountNamed(1, "ClonePS"), particles - 1);
}

// A blast that leaves the view of viewport 0 goes, with its trail, without
// touching anything; inside the view it stays.
TEST_F(WeaponsInGame, ABlastLeavingTheViewIsDestroyedWithItsTrail) {
    StartArmed();
    // Straight up: nothing in the way above the stage.
    const Math::Vector2D above = arm->GetPosition() + Math::Vector2D(0.0f, 300.0f);
    const Math::Vector2D c = GetObjectByName<LevelCamera>("levelcamera")->GetPosition();
    PointAt(static_cast<int32_t>((above.x - c.x + 608.0f) / Arm::VIEW_WIDTH * SMALL_WINDOW.width),
            SMALL_WINDOW.height - 1);
    const std::set<uint32_t> before = Shots("blast");
    input.SetKey(OS::VK_LBUTTON, true);
    Step();
    input.SetKey(OS::VK_LBUTTON, false);
    Core::SmartPointer<Blast> blast;
    std::vector<Brimwork::GameObject*> found;
    Layer(1)->GetGameObjectsByName("blast", found);
    for (Brimwork::GameObject* object : found)
        if (object->GetVisible() && !before.count(object->GetID())) blast = dynamic_cast<Blast*>(object);
    ASSERT_TRUE(blast);
    Step();  // it starts and makes its trail
    Core::SmartPointer<UIParticle> trail = blast->GetTrail();
    ASSERT_TRUE(trail);
    // The check runs in the blast's update, one frame after the move that
    // took it out.
    int frames = 0, leftView = -1;
    while (!blast->IsDestroyPending() && frames < 120) {
        Step();
        ++frames;
        if (leftView < 0 && !blast->IsInViewport(0)) leftView = frames;
    }
    ASSERT_TRUE(blast->IsDestroyPending());
    EXPECT_GT(leftView, 10);
    EXPECT_EQ(frames, leftView + 1);
    EXPECT_FALSE(blast->IsInViewport(0));
    EXPECT_TRUE(trail->IsDestroyPending());
    Step();
    EXPECT_TRUE(blast->IsDestroyed());
    EXPECT_TRUE(trail->IsDestroyed());
}

}  // namespace

namespace {

using namespace GameTest;
using EffectsInGame = PlayerInGame;

// The hidden prototypes start like any object: the blast makes its trail and
// its zap, the flame its particles, the explosion its burst and its bang.
// A clone of the explosion brings a burst of its own, which lasts 1 s.
TEST_F(EffectsInGame, ShotAndExplosionPrototypesStartTheirEffectsAndClonesBringTheirOwn) {
    StartPlay();
    EXPECT_EQ(CountNamed(1, "sound1"), 2) << "the zap and the bang";
    EXPECT_EQ(CountNamed(1, "blast_particle"), 2) << "the prototype and the blast prototype's trail";
    EXPECT_EQ(CountNamed(1, "ClonePS"), 1);
    EXPECT_EQ(CountNamed(1, "expl"), 2);

    Brimwork::Sprite* explosion = CloneOf("explosion", 500.0f, 300.0f, "CExplo");
    ASSERT_NE(explosion, nullptr);
    Step();
    EXPECT_EQ(CountNamed(1, "sound1"), 3);
    std::vector<Brimwork::GameObject*> bursts;
    Layer(1)->GetGameObjectsByName("expl", bursts);
    ASSERT_EQ(bursts.size(), 3u);
    Brimwork::GameObject* burst = bursts.back();
    EXPECT_EQ(burst->GetMountSupport(), explosion);
    EXPECT_TRUE(burst->GetVisible());
    EXPECT_EQ(burst->GetPositionX(), 500.0f);
    EXPECT_EQ(burst->GetLifeTime(), 1.0f);
    // Both bursts, the prototype's and the clone's, have run out; the
    // hidden "expl" prototype stays.
    Step(65);
    EXPECT_EQ(CountNamed(1, "expl"), 1);
}

}  // namespace
