#pragma once
// Spies for the framework's tests: game objects, levels, a level factory and
// a game that write every hook they receive, with the object's id, into one
// log; a clock the tests set; and a small game window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionRecords.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "os/OS_Clock.h"

namespace FrameworkTest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline void Write(const std::string& entry) { Log().push_back(entry); }

// A game object that logs each hook as "<hook> <id>" and can act in OnStart
// and Update.
class SpyObject : public Brimwork::GameObject {
public:
    using Action = std::function<void(SpyObject&)>;

    void OnStart() override {
        Entry("OnStart");
        // A copy runs, so an action may replace itself.
        if (Action act = onStart) act(*this);
    }
    void OnEnd() override { Entry("OnEnd"); }
    void Update(float) override {
        Entry("Update");
        if (Action act = onUpdate) act(*this);
    }
    void PostUpdate(float) override { Entry("PostUpdate"); }
    void LateUpdate(float) override { Entry("LateUpdate"); }
    void SyncSceneNode(float) override { Entry("SyncSceneNode"); }
    void Detach() override {
        if (!IsDetached()) Entry("Detach");
        GameObject::Detach();
    }

    Action onStart;
    Action onUpdate;

private:
    void Entry(const char* hook) { Write(std::string(hook) + " " + std::to_string(GetID())); }
};

// A level that logs its three hooks.
class SpyLevel : public Brimwork::Level {
public:
    void OnStart() override { Write("Level OnStart"); }
    void OnEnd() override { Write("Level OnEnd"); }
    void Update(float) override { Write("Level Update"); }
};

// Builds SpyLevels with the given number of layers; setUp may fill them.
class SpyFactory : public Brimwork::LevelFactory {
public:
    explicit SpyFactory(uint32_t count = 1, int32_t layers = 1) : m_count(count), m_layers(layers) {}
    uint32_t GetLevelCount() override { return m_count; }
    Brimwork::Level* CreateLevel(uint32_t index) override {
        Write("CreateLevel(" + std::to_string(index) + ")");
        auto* level = new (__FILE__, __LINE__) SpyLevel();
        for (int32_t i = 0; i < m_layers; ++i) level->AddLayer(new (__FILE__, __LINE__) Brimwork::Layer(0.0f));
        if (setUp) setUp(*level);
        return level;
    }
    std::function<void(Brimwork::Level&)> setUp;

private:
    uint32_t m_count;
    int32_t m_layers;
};

// A small window; the game's own settings ask for full screen.
inline const Engine::ApplicationSettings TEST_SETTINGS{320, 240, 60, 0, false, false};

class SpyGame : public Brimwork::Game {
public:
    SpyGame(Brimwork::LevelFactory* factory, uint32_t start) : Game(factory, TEST_SETTINGS, start) {}
    void OnGameStart() override { Write("OnGameStart"); }
    void OnGameEnd() override { Write("OnGameEnd"); }
    void OnPreUpdate(float) override { Write("OnPreUpdate"); }
    void OnPostCollision(float) override { Write("OnPostCollision"); }
};

// A game whose one level has the given layers, built by its first frame.
inline SpyGame* NewGameWithLayers(int32_t layers) {
    auto* game = new SpyGame(new SpyFactory(1, layers), 0);
    game->UpdateFrame();
    return game;
}

// The clock every reading of the engine sees: it stands still, or moves on
// by a fixed step at each reading.
struct TestClock {
    static double& Now() {
        static double now = 1000.0;
        return now;
    }
    static double& Step() {
        static double step = 0.0;
        return step;
    }
    static double Read() {
        const double now = Now();
        Now() += Step();
        return now;
    }
    TestClock() {
        Now() = 1000.0;
        Step() = 0.0;
        OS::SetClockSource(&Read);
    }
    ~TestClock() { OS::SetClockSource(nullptr); }
};

// ------------------------------------------------ a game for its engines
// A test that needs the game's collision engine with one layer (skipped
// without a display: the game opens a window). The game shuts down after the
// test; objects the test holds in `objects` are let go before that.
class EngineGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = new SpyGame(new SpyFactory(), 0);
        collision = game->GetCollisionEngine();
        ASSERT_EQ(collision->AddLayer(), 0);
    }
    void TearDown() override {
        objects.clear();
        if (game) game->Shutdown();
        game = nullptr;
    }

    Core::SmartPointer<SpyGame> game;
    Collision2D::CollisionEngine* collision = nullptr;
    std::vector<Core::SmartPointer<Brimwork::GameObject>> objects;
};

// A tile-map entry as the tile-map test writes it into a result buffer.
inline Collision2D::TMAP_DATA TileEntry(uint8_t id, int32_t cellX, int32_t cellY, int32_t side, int32_t hotSpot) {
    Collision2D::TMAP_DATA entry;
    entry.id = id;
    entry.cellX = cellX;
    entry.cellY = cellY;
    entry.collisionSide = side;
    entry.hotSpotIndex = hotSpot;
    return entry;
}

}  // namespace FrameworkTest
