#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Engine_EngineMain.h"
#include "core/Core_CoreSystem.h"
#include "os/OS_Events.h"
#include "pal/PAL_Messages.h"

namespace {

enum class Step { Begin, Update, End };

// What the test's game does: which frame asks to quit and from which step.
struct Scenario {
    int quitFrame = 0;  // 0: never (the test queues the quit itself)
    Step quitStep = Step::Update;
};

Scenario g_scenario;
std::vector<std::string> g_log;

class LoopGame : public Engine::Application {
public:
    ~LoopGame() override { g_log.push_back("destroyed"); }

    void BeginFrame() override { Record(Step::Begin, "begin"); }
    void UpdateFrame() override { Record(Step::Update, "update"); }
    void EndFrame() override { Record(Step::End, "end"); }
    void Shutdown() override {
        g_log.push_back("shutdown");
        EXPECT_EQ(GetReferenceCount(), 1);  // the engine main holds the only reference
    }

private:
    void Record(Step step, const char* name) {
        if (step == Step::Begin) ++m_frame;
        g_log.push_back(std::string(name) + " " + std::to_string(m_frame));
        // The whole frame runs inside the core's life, with this game current.
        EXPECT_EQ(Core::CoreSystem::GetNestingCount(), 1);
        EXPECT_NE(Core::GetMemoryMutex(), nullptr);
        EXPECT_EQ(Engine::Application::GetInstance(), this);
        if (m_frame == g_scenario.quitFrame && step == g_scenario.quitStep) Exit();
    }
    int m_frame = 0;
};

}  // namespace

Core::SmartPointer<Engine::Application> CreateGame() {
    g_log.push_back("create");
    EXPECT_EQ(Core::CoreSystem::GetNestingCount(), 1);  // created after the core start-up
    return Core::SmartPointer<Engine::Application>(new ("Engine_EngineMain_Test", 48) LoopGame());
}

namespace {

class EngineMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        OS::FlushEvents();
        g_log.clear();
        m_objects = Core::Object::GetLiveCount();
    }
    void TearDown() override {
        EXPECT_EQ(Core::Object::GetLiveCount(), m_objects);  // the game was released
        EXPECT_EQ(Core::CoreSystem::GetNestingCount(), 0);
        EXPECT_EQ(Engine::Application::GetInstance(), nullptr);
        OS::FlushEvents();
    }
    int32_t m_objects = 0;
};

std::vector<std::string> Frames(int count) {
    std::vector<std::string> log{"create"};
    for (int i = 1; i <= count; ++i) {
        for (const char* step : {"begin ", "update ", "end "}) log.push_back(step + std::to_string(i));
    }
    log.push_back("shutdown");
    log.push_back("destroyed");
    return log;
}

TEST_F(EngineMainTest, QuitDuringAFrameLetsThatFrameFinishAndNoMoreRun) {
    // Quitting in frame N ends the loop after exactly N frames: the pump ran
    // before frames 1..N (none saw a quit) and before frame N + 1 (which saw it).
    const Scenario cases[] = {{1, Step::Update}, {2, Step::Update}, {5, Step::Update},
                              {3, Step::Begin},  {3, Step::End}};
    for (const Scenario& c : cases) {
        SCOPED_TRACE(testing::Message() << "quit in frame " << c.quitFrame << " step " << int(c.quitStep));
        g_log.clear();
        g_scenario = c;
        EXPECT_EQ(EngineMain("ignored command line"), 0);
        EXPECT_EQ(g_log, Frames(c.quitFrame));
    }
}

TEST_F(EngineMainTest, QueuedQuitRunsNoFrameAndLeavesWhatFollowsQueued) {
    g_scenario = {};
    PAL::RequestQuit();
    PAL::RequestQuit();
    EXPECT_EQ(EngineMain(""), 0);
    EXPECT_EQ(g_log, Frames(0));
    // The pump stopped at the first quit: the second is still waiting.
    g_log.clear();
    EXPECT_EQ(EngineMain(""), 0);
    EXPECT_EQ(g_log, Frames(0));
    EXPECT_TRUE(PAL::PumpMessages());
}

}  // namespace
