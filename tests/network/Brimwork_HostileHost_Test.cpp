// What a host can make a client keep: a client joins sessions it finds on
// the network, so its host is not always a friend. Players past the
// session's limit, over-long names and texts, and broadcasts with names of
// every length are dropped, for work in proportion to what was sent, and the
// session goes on. The client is a network manager of this process; the
// host is played by plain loopback sockets.

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetworkTestSanitizer.h"
#include "RawHost.h"
#include "network/Brimwork_KivNet.h"
#include "support/TestSupport_PollUntil.h"

namespace {

using namespace Brimwork;
using namespace NetworkTest;

Core::String Text(const std::string& text) { return Core::String(std::string_view(text)); }

// The texts the client's game was handed, in order.
std::vector<std::string> g_texts;
bool RecordText(NetMessage* message) {
    if (auto* text = dynamic_cast<NetTextMessage*>(message)) g_texts.push_back(text->text.ToStd());
    return true;
}

// What a client's steps cost for a flood (their processor time) is weighed
// against what they cost for a tenth of the same flood, in the same run (a
// busy machine slows both alike): fixed work for each record or datagram
// makes ten times as much, work that went over everything heard so far for
// each of them about a hundred times. The tenth's figure is never taken
// below a millisecond: a smaller one moves by half its size with the state
// of the caches.
constexpr double TEN_TIMES_THE_FLOOD_AT_MOST = 30.0;
constexpr double TENTH_FLOOR_MS = 1.0;

// A client that steps its manager a frame at a time and keeps the longest
// processor time a step took, and the sum over the steps that had work.
struct Client {
    KivNetSettings settings = TestSupport::LoopbackNetSettings();
    KivNet net;
    double longestStepMs = 0.0;
    double stepsMs = 0.0;

    explicit Client(int32_t sessionPlayers = 0) {
        g_texts.clear();
        settings.sessionPlayers = sessionPlayers;
        net.SetSettings(settings);
        // A step takes messages for at most 5 ms and waits for none: what it
        // costs is what it was sent.
        EXPECT_TRUE(net.Start(false, &RecordText, Text("client"), Text(""), 5, 0, 60, settings.discoveryPort, 0));
    }
    ~Client() { net.Shutdown(); }
    // Steps that found messages waiting are summed: a step with none costs
    // a fixed amount whatever was sent, and how many of them run while the
    // messages travel is up to the machine.
    void Step() {
        const bool waiting = Queued() > 0;
        const double begin = ThreadMilliseconds();
        net.UpdatePlayerMice(1.0f / 60.0f);
        net.Update(1.0f / 60.0f);
        const double took = ThreadMilliseconds() - begin;
        longestStepMs = std::max(longestStepMs, took);
        if (waiting) stepsMs += took;
    }
    // Messages in the session's queue, not yet taken by a step.
    size_t Queued() { return net.GetSession() ? net.GetSession()->GetEventQueue().GetQueuedCount() : 0; }
    // Steps until the condition holds (bounded).
    template <class Condition>
    bool StepUntil(Condition condition, int seconds = 120) {
        return TestSupport::StepUntil(condition, [this] { Step(); }, seconds);
    }
    // The session as a browsing client hears it announced by its host.
    void Hear(const Network::Address& host, int32_t maxPlayers) {
        Bytes payload;
        KivBroadcast::WriteDiscoveryPayload(payload, host, maxPlayers, 1, false, Text("game"), Text("net"));
        KivBroadcast heard;
        ASSERT_TRUE(heard.ReadDiscoveryPayload(payload.data(), static_cast<int32_t>(payload.size())));
        net.AddFoundSession(heard);
    }
};

TEST(HostileHost, PlayersPastTheSessionsLimitAreDroppedAndTheSessionGoesOn) {
    struct Case {
        const char* what;
        int32_t setting;    // KivNetSettings::sessionPlayers
        int32_t announced;  // the maximum heard by broadcast, 0 when none was
        int32_t sent;       // players the host announces
        int32_t kept;       // players the client keeps, itself and the host included
        int32_t runs = 1;   // a size is weighed by the least of its runs
    };
    const Case cases[] = {
        // Sizes whose smaller one weighs more than the floor in an
        // optimised build, so that the bound is always the comparison; each
        // run three times, as a busy machine only adds to a figure.
        {"ten thousand, nothing heard", 0, 0, 10000, KivNet::MAX_SESSION_PLAYERS, 3},
        {"a hundred thousand, nothing heard", 0, 0, 100000, KivNet::MAX_SESSION_PLAYERS, 3},
        {"the announced maximum", 0, 6, 300, 6},
        {"an announced maximum past the cap", 0, 1 << 20, 300, KivNet::MAX_SESSION_PLAYERS},
        {"an announced maximum below two", 0, 1, 300, 2},
        {"the setting", 12, 6, 300, 12},
    };
    const std::string longName(static_cast<size_t>(Network::MAX_PAYLOAD_LENGTH) - 64, 'L');
    // The client's steps' processor time for each size of flood.
    std::map<int32_t, double> stepsMsFor;
    for (const Case& c : cases) for (int32_t run = 0; run < c.runs; ++run) {
        SCOPED_TRACE(c.what);
        Watchdog watchdog(c.what, std::chrono::seconds(240));
        RawHost host(2);
        Client client(c.setting);
        if (c.announced) client.Hear(host.Address(), c.announced);
        ASSERT_TRUE(client.net.Join(Text("me"), host.Address(), Text("")));

        // The flood goes in batches of a thousand records and a long name,
        // well inside what the session reads ahead for one connection. The
        // client steps once a batch is in its queue, until it has taken all
        // of it: every message is taken by a step that found messages
        // waiting, and is weighed, however the host's and the client's
        // paces meet. (A step that started with none and took some as they
        // came was not weighed: a run of ten thousand then weighed a
        // millisecond instead of two or three now and then.)
        size_t batch = 0;
        auto send = [&](Bytes frame) {
            host.Send(std::move(frame));
            ++batch;
        };
        auto takeBatch = [&] {
            if (!TestSupport::PollUntil([&] { return client.Queued() >= batch; }, 60.0))
                std::printf("%zu of a batch of %zu still to come\n", batch - client.Queued(), batch);
            EXPECT_TRUE(client.StepUntil([&] { return client.Queued() == 0; }));
            batch = 0;
        };
        send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(1, true, "host")));
        for (int32_t i = 0; i < c.sent; ++i) {
            // Now and then a name of a mebibyte, under a new id.
            if (i % 1000 == 500) send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(100000 + i, false, longName)));
            send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(3 + i, false, "player-" + std::to_string(100000 + i))));
            if (batch >= 1000) takeBatch();
        }
        // The session goes on: the host still speaks to the client, which
        // hands on no text past the kept length.
        send(FrameOf(NET_MESSAGE_TEXT, TextPayload(1, 1, std::string(4097, 't'))));
        send(FrameOf(NET_MESSAGE_TEXT, TextPayload(1, 1, "still here")));
        takeBatch();
        ASSERT_TRUE(client.StepUntil([&] { return !g_texts.empty(); })) << client.net.GetAllPlayers()->GetSize();
        EXPECT_EQ(g_texts.size(), 1u);
        EXPECT_EQ(g_texts.back(), "still here");
        EXPECT_TRUE(client.net.IsNetworkGame());
        EXPECT_EQ(client.net.GetAllPlayers()->GetSize(), c.kept);
        EXPECT_NE(client.net.FindPlayerById(1), nullptr);
        EXPECT_EQ(client.net.FindPlayerById(2), client.net.GetLocalPlayer());
        for (KivPlayer* player : client.net.GetAllPlayers()->GetPlayers())
            EXPECT_LE(player->GetName().size(), 64u) << player->GetPlayerID();
        if (c.announced == 0 && c.setting == 0)
            stepsMsFor[c.sent] = run == 0 ? client.stepsMs : std::min(stepsMsFor[c.sent], client.stepsMs);
        std::printf("%s: steps of %.1f ms in all, the longest %.1f ms\n", c.what, client.stepsMs, client.longestStepMs);

        // Room made by a departure is taken by the next newcomer.
        const int32_t gone = client.net.GetAllPlayers()->GetPlayers().back()->GetPlayerID();
        if (gone <= 2) continue;  // none but the host and the client
        host.Send(FrameOf(NET_MESSAGE_PLAYER_GONE, PlayerRecord(gone, false, "")));
        host.Send(FrameOf(NET_MESSAGE_PLAYER_INFO, PlayerRecord(999999, false, "late")));
        EXPECT_TRUE(client.StepUntil([&] { return client.net.FindPlayerByName(Text("late")) != nullptr; }));
        EXPECT_EQ(client.net.FindPlayerById(gone), nullptr);
        EXPECT_EQ(client.net.GetAllPlayers()->GetSize(), c.kept);
    }
    // A record past the limit costs the client a fixed amount.
    ASSERT_EQ(stepsMsFor.size(), 2u);
    EXPECT_LT(stepsMsFor[100000], TEN_TIMES_THE_FLOOD_AT_MOST * std::max(stepsMsFor[10000], TENTH_FLOOR_MS));
}

// A group keeps its players in id order whatever order they join in, finds
// them by id, and refuses an id twice.
TEST(HostileHost, AGroupInsertsItsPlayersInIdOrder) {
    Core::SmartPointer<KivGroup> group(new KivGroup(Text("g"), nullptr));
    const int32_t ids[] = {50, 7, 99, -3, 7, 51, 0, 99, 8};
    std::vector<Core::SmartPointer<KivPlayer>> players;
    for (int32_t id : ids) {
        players.emplace_back(new KivPlayer(Text("p" + std::to_string(id)), false, false, Loopback(1)));
        players.back()->SetPlayerID(id);
        group->AddPlayer(players.back().Get());
    }
    std::vector<int32_t> order;
    for (KivPlayer* player : group->GetPlayers()) order.push_back(player->GetPlayerID());
    EXPECT_EQ(order, (std::vector<int32_t>{-3, 0, 7, 8, 50, 51, 99}));
    // The first of the two under id 7 stays.
    EXPECT_EQ(group->FindPlayerById(7), players[1].Get());
    EXPECT_EQ(group->FindPlayerById(9), nullptr);
    EXPECT_TRUE(group->RemovePlayer(50));
    EXPECT_FALSE(group->RemovePlayer(50));
    EXPECT_EQ(group->FindPlayerById(51)->GetName().ToStd(), "p51");
    EXPECT_EQ(group->GetSize(), 6);
}

// Session broadcasts from anywhere on the network, with host names of every
// length from 16 to 4,094 bytes: none of the long names is kept, the client's
// memory stays put, and a good session among them is still found.
TEST(HostileHost, BroadcastsWithNamesOfEveryLengthCostTheBrowserNoMemory) {
    Watchdog watchdog("broadcasts of every name length", std::chrono::seconds(240));
    Client client;
    const Network::Address broadcast = TestSupport::Loopback(client.settings.discoveryPort);
    Network::Address toBrowser = broadcast;
    toBrowser.SetIPv4(0x7FFFFFFFu);  // where a browser on loopback listens
    RawSocket sender(OS::SOCKET_KIND_DATAGRAM);
    ASSERT_TRUE(OS::SetSocketOption(sender.Handle(), OS::SocketOption::Broadcast, true));
    // Written by hand into buffers made once: the test itself must make no
    // engine string, nor a buffer of its own, for each length (a checked
    // build holds freed memory a while).
    Bytes payload, frame;
    payload.reserve(8192);
    frame.reserve(8192);
    auto announce = [&](std::string_view name, uint16_t port) {
        payload.clear();
        const OS::SocketAddress address = OS::MakeSocketAddress(OS::IPV4_LOOPBACK, port);
        payload.insert(payload.end(), address.bytes, address.bytes + sizeof(address.bytes));
        PutInt(payload, 4);
        PutInt(payload, 1);
        payload.push_back(0);
        PutInt(payload, static_cast<int32_t>(name.size()) + 1);
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
        PutText(payload, "net");
        frame.resize(payload.size() + Network::FRAME_HEADER_SIZE);
        Network::WriteFrame(frame.data(), NET_MESSAGE_SESSION_INFO, payload.data(), static_cast<int32_t>(payload.size()));
        return sender.SendTo(frame, toBrowser);
    };
    const std::string names(4094, 'h');
    // The good session first, so the steps below grow nothing of their own.
    ASSERT_TRUE(announce("good", 4000));
    ASSERT_TRUE(client.StepUntil([&] { return client.net.GetFoundSessions().size() == 1; }));
    for (int i = 0; i < 20; ++i) client.Step();

    // Rounds with every tenth length and with every length: the client's
    // steps' processor time for each. Sessions not heard for half a second
    // of frames are gone by the end of a round.
    const size_t before = ResidentBytes();
    // The steps' processor time for a round; none when an announcement
    // could not be sent.
    auto round = [&](int32_t every) -> std::optional<double> {
        client.longestStepMs = client.stepsMs = 0.0;
        int32_t sent = 0;
        // Each length from eight addresses of their own, as a found-session
        // list would take them: the rounds are large enough that the tenth
        // weighs more than the floor, and work that walks what was heard
        // before weighs a hundred times more in the larger. They go in
        // batches of at most 32 KiB and 31 datagrams, with the good session
        // heard again in each, well inside what the system holds for the
        // client's socket, and the client steps once a batch is in its
        // queue: none is dropped, so the rounds weigh what they sent.
        size_t expected = client.Queued();
        size_t batchBytes = 0;
        int32_t batch = 0;
        auto takeBatch = [&] {
            if (!announce("good", 4000)) return false;
            ++expected;
            if (!TestSupport::PollUntil([&] { return client.Queued() >= expected; }, 10.0))
                std::printf("%zu datagrams were dropped before the client read them\n", expected - client.Queued());
            client.Step();
            expected = client.Queued();
            batchBytes = 0;
            batch = 0;
            return true;
        };
        for (int32_t copy = 0; copy < 8; ++copy) {
            for (int32_t length = 16; length <= 4094; length += every) {
                if (!announce(std::string_view(names).substr(0, static_cast<size_t>(length)),
                              static_cast<uint16_t>(5000 + copy * 4100 + length)))
                    return std::optional<double>();
                ++sent;
                ++expected;
                batchBytes += frame.size();
                if ((++batch == 31 || batchBytes >= 32 * 1024) && !takeBatch()) return std::optional<double>();
            }
        }
        // The last batch, short of a whole one, is weighed too.
        if (batch > 0 && !takeBatch()) return std::optional<double>();
        for (int i = 0; i < 50; ++i) client.Step();
        std::printf("broadcasts of every %d lengths: %d, steps of %.1f ms in all, the longest %.1f ms\n", every, sent,
                    client.stepsMs, client.longestStepMs);
        return client.stepsMs;
    };
    // Each size three times, taking the least: a busy machine only adds to
    // a figure, now and then several times over.
    double tenthMs = 1e300, allMs = 1e300;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> tenth = round(10);
        ASSERT_TRUE(tenth.has_value()) << "an announcement could not be sent";
        const std::optional<double> all = round(1);
        ASSERT_TRUE(all.has_value()) << "an announcement could not be sent";
        tenthMs = std::min(tenthMs, *tenth);
        allMs = std::min(allMs, *all);
    }
    EXPECT_LT(GrownSince(before), size_t(64) << 20);
    // A datagram costs the browser a fixed amount.
    EXPECT_LT(allMs, TEN_TIMES_THE_FLOOD_AT_MOST * std::max(tenthMs, TENTH_FLOOR_MS));

    ASSERT_TRUE(announce("good", 4000));
    bool found = false;
    EXPECT_TRUE(client.StepUntil([&] {
        for (const KivBroadcast& session : client.net.GetFoundSessions())
            found = found || (session.GetHostName().ToStd() == "good" && session.GetNetworkId().ToStd() == "net");
        return found;
    }));
    size_t overLong = 0;
    for (const KivBroadcast& session : client.net.GetFoundSessions()) overLong += session.GetHostName().size() > 64;
    EXPECT_EQ(overLong, 0u);
}

}  // namespace
