// What a host can make a client's game keep of its replicated objects: a
// host that announces far more objects than the client's limit, objects
// whose state is too long, object lists sent again and again, and what it
// costs the client's frames to build its limit's worth of copies and take
// them all away again. The
// client is a game of this process whose network manager joins a host
// played by plain loopback sockets. Needs a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "RawHost.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_NetworkFile.h"
#include "framework/Brimwork_Sprite.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_NetObjectID.h"
#include "network/Network_Event.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_ObjectEntry.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SanitizerOptions.h"

TEST_SUPPORT_ASAN_OPTIONS(TEST_SUPPORT_ASAN_KEEPS_FREE_PAGES)

namespace {

// A network step of the client takes messages for at most 5 ms of the
// wall clock and waits at most 3 ms more for others, and the layer update
// after it starts what that step built: each step does a frame's share of a
// host's flood, whatever the load. A step that took a flood of 65,536 copies
// whole instead would be nearly all of the work of building them. So the
// longest step is weighed against all the steps that built the copies, in
// the same run: a busy machine slows both alike, and only makes a step's
// share of the wall clock smaller.
constexpr double LONGEST_STEP_SHARE = 0.5;

// The step that takes a session's copies away at once does a fixed amount
// of work for each: a small part of what building them cost (about a
// twentieth, loaded or not). One that went over the copies once for each of
// them, even only comparing pointers, took more than building them did
// (2.1 s against 1.7 s for 65,536). The removal is weighed against the
// building, in the same run, at a quarter: five times from either.
constexpr double REMOVAL_AGAINST_BUILDING = 0.25;

// The copies the limit test lets a client keep (a setting; the default is
// 65,536): enough that work which walks the copies once for each of them
// stands out far above work in proportion to them, few enough that a checked
// build on a busy machine fills them in a few seconds.
constexpr int32_t TESTED_COPY_LIMIT = 8192;

// The limit test compares what building and taking away the limit's copies
// costs with the same at a tenth of them, in the same run: in proportion to
// their number the ratio is near ten, and a walk of the copies for each of
// them makes it near a hundred. Each side is the least of its rounds (a busy
// machine only adds time), and the tenth's is never taken below a
// millisecond: a figure of a few hundred microseconds moves by half its size
// with the state of the caches.
constexpr double GROWTH_BOUND = 30.0;
constexpr double GROWTH_FLOOR_MS = 1.0;

using namespace Brimwork;
using namespace FrameworkTest;
using NetworkTest::Bytes;
using NetworkTest::FrameOf;
using NetworkTest::PlayerRecord;
using NetworkTest::RawHost;
using NetworkTest::ThreadMilliseconds;

using Entry = TestSupport::ObjectEntry;

Bytes ObjectList(Entry& entry, int32_t first, int32_t count) {
    Bytes list;
    NetworkTest::PutInt(list, count);
    for (int32_t i = 0; i < count; ++i) {
        const Bytes& bytes = entry.Numbered(first + i);
        list.insert(list.end(), bytes.begin(), bytes.end());
    }
    return list;
}

// The game's object handler behind one that times, by the main thread's
// processor time, the object messages the client takes: the creations and
// lists that build and drop copies, apart from the rest of the network step,
// whose dispatch spends a few milliseconds waiting for more messages. Put
// back when it goes.
class TimedObjectHandler : public NetObjectHandler {
public:
    TimedObjectHandler(KivNet& network, NetObjectHandler& handler) : m_network(network), m_handler(handler) {
        m_network.SetObjectHandler(this);
    }
    ~TimedObjectHandler() override {
        if (m_network.GetObjectHandler() == this) m_network.SetObjectHandler(&m_handler);
    }
    TimedObjectHandler(const TimedObjectHandler&) = delete;
    TimedObjectHandler& operator=(const TimedObjectHandler&) = delete;

    void ReceiveObjectMessage(const Network::Event& event, KivPlayer* sender) override {
        const double begin = ThreadMilliseconds();
        m_handler.ReceiveObjectMessage(event, sender);
        const double ms = ThreadMilliseconds() - begin;
        if (event.messageType == NET_MESSAGE_OBJECT_CREATE) creationsMs += ms;
        if (event.messageType == NET_MESSAGE_OBJECT_LIST) longestListMs = std::max(longestListMs, ms);
    }
    void SendObjectStates() override { m_handler.SendObjectStates(); }
    bool AddBaseNetObject(Core::Object* object, const Core::String& name) override {
        return m_handler.AddBaseNetObject(object, name);
    }
    void ClearBaseNetObjects() override { m_handler.ClearBaseNetObjects(); }
    void RemoveNetObjectsControlledBy(KivPlayer* player) override { m_handler.RemoveNetObjectsControlledBy(player); }
    void RemoveAllNetObjects() override { m_handler.RemoveAllNetObjects(); }
    void ForgetNetObjects() override { m_handler.ForgetNetObjects(); }

    void Clear() {
        creationsMs = 0.0;
        longestListMs = 0.0;
    }
    // All creations' time, and the longest list's.
    double creationsMs = 0.0;
    double longestListMs = 0.0;

private:
    KivNet& m_network;
    NetObjectHandler& m_handler;
};

class HostileHostObjects : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = NewGameWithLayers(2);
        ASSERT_NE(game->GetCurrentLevel(), nullptr);
        net = game->GetNetworkEngine();
        box = new Sprite();
        StartNetwork(TestSupport::LoopbackNetSettings());
    }
    // Starts the client's network manager (again) with these settings. A
    // start forgets the base objects: the base object is the level's to
    // register, here the test's.
    void StartNetwork(const KivNetSettings& settings) {
        net->SetSettings(settings);
        ASSERT_TRUE(game->NetworkStart(Core::String("net")));
        ASSERT_TRUE(game->GetNetObjects()->AddBaseNetObject(box.Get(), Core::String("box")));
    }
    void TearDown() override {
        box.Release();
        if (game) game->Shutdown();
        game = nullptr;
    }
    // A network step of the client, timed by its processor time.
    void Step() {
        const double begin = ThreadMilliseconds();
        net->UpdatePlayerMice(1.0f / 60.0f);
        net->Update(1.0f / 60.0f);
        const double ms = ThreadMilliseconds() - begin;
        longestStepMs = std::max(longestStepMs, ms);
        stepsMs += ms;
    }
    template <class Condition>
    bool StepUntil(Condition condition, int seconds = 300) {
        return TestSupport::StepUntil(condition, [this] { Step(); }, seconds);
    }
    // A whole frame of the client's game. Its network step builds and drops
    // copies and its layers' update starts them and takes them out of the
    // scene graph: those two steps are bounded, by the processor time of the
    // main thread, on which they run alone. The other steps walk every copy
    // once a frame, whatever the host does; the whole frame is reported.
    void Frame() {
        Marks().clear();
        Game::SetStepObserver(&Mark);
        game->UpdateFrame();
        Mark("end of frame", 0.0f);
        Game::SetStepObserver(nullptr);
        const auto& marks = Marks();
        for (size_t i = 0; i + 1 < marks.size(); ++i) {
            const std::string step = marks[i].step;
            if (step != "KivNet::Update" && step != "Level::UpdateLayers") continue;
            const double ms = marks[i + 1].cpuMs - marks[i].cpuMs;
            stepsMs += ms;
            if (step == "Level::UpdateLayers") longestLayersMs = std::max(longestLayersMs, ms);
            if (ms > longestStepMs) {
                longestStepMs = ms;
                longestStep = marks[i].step;
            }
        }
        const double frameMs = marks.back().cpuMs - marks.front().cpuMs;
        longestFrameMs = std::max(longestFrameMs, frameMs);
        framesMs += frameMs;
    }
    struct StepMark {
        const char* step;
        double cpuMs;  // the main thread's processor time
    };
    static std::vector<StepMark>& Marks() {
        static std::vector<StepMark> marks;
        return marks;
    }
    static void Mark(const char* step, float) { Marks().push_back({step, ThreadMilliseconds()}); }
    void StartTiming() {
        longestStepMs = 0.0;
        stepsMs = 0.0;
        longestStep = "";
        longestFrameMs = 0.0;
        framesMs = 0.0;
        longestLayersMs = 0.0;
    }
    template <class Condition>
    bool FrameUntil(Condition condition, int seconds = 300) {
        return TestSupport::StepUntil(condition, [this] { Frame(); }, seconds);
    }
    // Live objects of the level's layers, and whether nothing waits to join
    // or leave.
    int64_t LiveInLayers() const {
        Level* level = game->GetCurrentLevel();
        int64_t count = 0;
        for (int32_t i = 0; i < level->GetLayersCount(); ++i)
            count += level->GetLayer(static_cast<uint32_t>(i))->GetGameObjectsCount();
        return count;
    }
    bool Settled() const {
        Level* level = game->GetCurrentLevel();
        for (int32_t i = 0; i < level->GetLayersCount(); ++i) {
            Layer* layer = level->GetLayer(static_cast<uint32_t>(i));
            if (layer->GetPendingAdditionsCount() != 0 || layer->GetPendingRemovalsCount() != 0) return false;
        }
        return true;
    }
    // What the level's layers hold or will hold once their pending changes
    // are made.
    int64_t InLayers() const {
        Level* level = game->GetCurrentLevel();
        int64_t count = 0;
        for (int32_t i = 0; i < level->GetLayersCount(); ++i) {
            Layer* layer = level->GetLayer(static_cast<uint32_t>(i));
            count += layer->GetGameObjectsCount() + static_cast<int64_t>(layer->GetPendingAdditionsCount()) -
                     static_cast<int64_t>(layer->GetPendingRemovalsCount());
        }
        return count;
    }

    Core::SmartPointer<SpyGame> game;
    KivNet* net = nullptr;
    Core::SmartPointer<GameObject> box;
    double longestStepMs = 0.0;
    // All the steps' processor time: every network step's, and in whole
    // frames the network steps' and layer updates'.
    double stepsMs = 0.0;
    const char* longestStep = "";
    // The client's processor time in the frames since StartTiming.
    double longestFrameMs = 0.0;
    double framesMs = 0.0;
    double longestLayersMs = 0.0;  // of the steps Level::UpdateLayers
};

TEST_F(HostileHostObjects, AHostAnnouncingAHundredThousandObjectsLeavesTheClientWithinItsLimit) {
    NetworkTest::Watchdog watchdog("a hundred thousand objects", std::chrono::seconds(600));
    const int32_t limit = net->GetSettings().sessionObjects;
    RawHost host(2);
    ASSERT_TRUE(net->Join(Core::String("me"), host.Address(), Core::String()));
    host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(1, true, "host")));
    Entry entry;
    // An empty list makes the client ready for creations.
    host.Send(FrameOf(NET_MESSAGE_OBJECT_LIST, ObjectList(entry, 0, 0)));
    // Objects whose names take them past the kept state length come first:
    // none is built.
    Entry longName(std::string(static_cast<size_t>(net->GetSettings().kept.objectStateLength), 'n'));
    for (int32_t number = 1; number <= 8; ++number)
        host.Send(FrameOf(NET_MESSAGE_OBJECT_CREATE, longName.Numbered(-number)));
    for (int32_t number = 1; number <= 100000; ++number)
        host.Send(FrameOf(NET_MESSAGE_OBJECT_CREATE, entry.Numbered(number)));
    host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(3, false, "after the objects")));
    ASSERT_TRUE(StepUntil([&] { return net->FindPlayerByName(Core::String("after the objects")) != nullptr; }));
    NetObjects* objects = game->GetNetObjects();
    EXPECT_EQ(static_cast<int64_t>(objects->GetNetObjects().size()), limit);
    EXPECT_EQ(InLayers(), limit);
    EXPECT_NE(objects->FindNetObject(1, limit), nullptr);
    EXPECT_EQ(objects->FindNetObject(1, limit + 1), nullptr);
    EXPECT_EQ(objects->FindNetObject(1, -1), nullptr);
    const double buildingMs = stepsMs;
    EXPECT_LT(longestStepMs, LONGEST_STEP_SHARE * buildingMs);
    std::printf("%d copies built in steps of %.1f ms in all, the longest %.1f ms\n", limit, buildingMs, longestStepMs);

    // The session's end takes the limit's copies away at once, in work in
    // proportion to them.
    longestStepMs = 0.0;
    host.Close();
    ASSERT_TRUE(StepUntil([&] { return !net->IsNetworkGame(); }));
    EXPECT_TRUE(objects->GetNetObjects().empty());
    EXPECT_EQ(InLayers(), 0);
    EXPECT_LT(longestStepMs, REMOVAL_AGAINST_BUILDING * buildingMs);
    std::printf("the session's end took %d copies away in a step of %.1f ms\n", limit, longestStepMs);
}

// An object list replaces the copies of the one before: lists sent again
// and again do not gather copies in the layers, list after list, where no
// limit would count them.
TEST_F(HostileHostObjects, ListsSentAgainAndAgainReplaceTheirCopies) {
    NetworkTest::Watchdog watchdog("lists again and again", std::chrono::seconds(300));
    RawHost host(2);
    ASSERT_TRUE(net->Join(Core::String("me"), host.Address(), Core::String()));
    host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(1, true, "host")));
    Entry entry;
    for (int32_t round = 0; round < 8; ++round)
        host.Send(FrameOf(NET_MESSAGE_OBJECT_LIST, ObjectList(entry, 1 + round * 1000, 500)));
    // Creations after the lists join the last list's copies.
    for (int32_t number = 100000; number < 100010; ++number)
        host.Send(FrameOf(NET_MESSAGE_OBJECT_CREATE, entry.Numbered(number)));
    host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(3, false, "after the lists")));
    ASSERT_TRUE(StepUntil([&] { return net->FindPlayerByName(Core::String("after the lists")) != nullptr; }));
    NetObjects* objects = game->GetNetObjects();
    EXPECT_EQ(objects->GetNetObjects().size(), 510u);
    EXPECT_EQ(InLayers(), 510);
    EXPECT_NE(objects->FindNetObject(1, 7001), nullptr);
    EXPECT_EQ(objects->FindNetObject(1, 6001), nullptr);

    host.Close();
    ASSERT_TRUE(StepUntil([&] { return !net->IsNetworkGame(); }));
    EXPECT_EQ(InLayers(), 0);
}

// A host fills the client to its limit by creations, then replaces the
// copies with a one-entry list; and the same at a tenth of the limit, twice
// over each. Building the copies takes the client's frames a while; the
// creations' work, the list that drops the copies and the layer update that
// takes them out of the layer and the scene graph cost time in proportion to
// the copies, not to their square.
TEST_F(HostileHostObjects, ALimitOfCopiesReplacedByAOneEntryListLeavesWithinAStep) {
    NetworkTest::Watchdog watchdog("a limit of copies replaced", std::chrono::seconds(600));
    KivNetSettings settings = TestSupport::LoopbackNetSettings();
    settings.sessionObjects = TESTED_COPY_LIMIT;
    StartNetwork(settings);
    if (HasFatalFailure()) return;
    const int32_t limit = net->GetSettings().sessionObjects;
    NetObjects* objects = game->GetNetObjects();
    TimedObjectHandler timed(*net, *objects);
    RawHost host(2);
    ASSERT_TRUE(net->Join(Core::String("me"), host.Address(), Core::String()));
    host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(1, true, "host")));
    Entry entry;
    Layer* layer = game->GetCurrentLevel()->GetLayer(1);

    // The client's processor time, by round: its creations, the list that
    // replaced the copies, and the longest layer update that took them away.
    struct Round {
        int32_t copies = 0;
        double creationsMs = 0.0;
        double listMs = 0.0;
        double layersMs = 0.0;
    };
    std::vector<Round> rounds;
    int32_t number = 0;
    for (const int32_t copies : {limit / 10, limit, limit / 10, limit}) {
        const int round = static_cast<int>(rounds.size()) + 1;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(copies) + " copies");
        Round measured;
        measured.copies = copies;
        // An empty list makes the client ready for creations (and replaces
        // the one copy the round before left).
        host.Send(FrameOf(NET_MESSAGE_OBJECT_LIST, ObjectList(entry, 0, 0)));
        for (int32_t i = 0; i < copies; ++i) host.Send(FrameOf(NET_MESSAGE_OBJECT_CREATE, entry.Numbered(++number)));
        const std::string filled = "filled " + std::to_string(round);
        host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(10 + round, false, filled)));
        StartTiming();
        timed.Clear();
        ASSERT_TRUE(FrameUntil([&] {
            return net->FindPlayerByName(Core::String(filled)) != nullptr && LiveInLayers() == copies && Settled();
        }));
        EXPECT_EQ(static_cast<int64_t>(objects->GetNetObjects().size()), copies);
        EXPECT_EQ(layer->GetGroup()->GetChildCount(), copies);
        // At the limit, the copies take many frames to build: no step takes
        // them whole.
        if (copies == limit) {
            EXPECT_LT(longestStepMs, LONGEST_STEP_SHARE * stepsMs) << longestStep;
        }
        measured.creationsMs = timed.creationsMs;
        std::printf("round %d: %d copies built in %.0f ms of the client's frames, %.1f ms of them in the creations; "
                    "longest frame %.1f ms, steps %.1f ms, the longest %.1f ms (%s)\n",
                    round, copies, framesMs, timed.creationsMs, longestFrameMs, stepsMs, longestStepMs, longestStep);

        const int32_t kept = ++number;
        host.Send(FrameOf(NET_MESSAGE_OBJECT_LIST, ObjectList(entry, kept, 1)));
        const std::string replaced = "replaced " + std::to_string(round);
        host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(20 + round, false, replaced)));
        StartTiming();
        timed.Clear();
        ASSERT_TRUE(FrameUntil([&] {
            return net->FindPlayerByName(Core::String(replaced)) != nullptr && LiveInLayers() == 1 && Settled();
        }));
        EXPECT_EQ(objects->GetNetObjects().size(), 1u);
        EXPECT_NE(objects->FindNetObject(1, kept), nullptr);
        EXPECT_EQ(objects->FindNetObject(1, kept - 1), nullptr);
        EXPECT_EQ(layer->GetGroup()->GetChildCount(), 1);
        measured.listMs = timed.longestListMs;
        measured.layersMs = longestLayersMs;
        std::printf("round %d: replaced in %.0f ms of the client's frames, the list %.1f ms, the layer update %.1f ms; "
                    "longest frame %.1f ms, longest step %.1f ms (%s)\n",
                    round, framesMs, timed.longestListMs, longestLayersMs, longestFrameMs, longestStepMs, longestStep);
        rounds.push_back(measured);
    }
    host.Close();
    ASSERT_TRUE(StepUntil([&] { return !net->IsNetworkGame(); }));

    const struct {
        const char* what;
        double Round::*ms;
    } measures[] = {
        {"the creations", &Round::creationsMs},
        {"the list that replaced the copies", &Round::listMs},
        {"the layer update that took them away", &Round::layersMs},
    };
    for (const auto& measure : measures) {
        double atLimit = 1e300, atTenth = 1e300;
        for (const Round& round : rounds) {
            double& least = round.copies == limit ? atLimit : atTenth;
            least = std::min(least, round.*measure.ms);
        }
        std::printf("%s: %.2f ms at %d copies, %.2f ms at %d (%.1f times)\n", measure.what, atLimit, limit, atTenth,
                    limit / 10, atLimit / atTenth);
        EXPECT_LT(atLimit, GROWTH_BOUND * std::max(atTenth, GROWTH_FLOOR_MS))
            << measure.what << " at " << limit << " copies against a tenth of them";
    }
}

}  // namespace
