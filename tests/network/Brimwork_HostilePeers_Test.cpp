// A hosting server against peers that try to deny or stall the game: idle
// connections by the hundred, a flood from a connection that never joins, a
// joined player that never reads, a client joining a server whose accept
// queue is full, and joiners that half-close. The host runs in this process
// on a thread of its own, as a game's main loop runs it; the good client is a
// peer process.

#include <gtest/gtest.h>


#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "HostLoop.h"
#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "network/Brimwork_KivNet.h"
#include "network/Network_Kiv_Session.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_NetFrames.h"

namespace {

using namespace Brimwork;
using namespace NetworkTest;
using Bytes = std::vector<uint8_t>;

// A joined player played by a plain socket: it sends its join and reads the
// answer, then reads nothing more.
class JoinedNonReader {
public:
    JoinedNonReader(uint16_t port, const std::string& name) : m_stream(OS::SOCKET_KIND_STREAM) {
        EXPECT_TRUE(m_stream.Connect(Loopback(port)));
        Core::SmartPointer<KivPlayer> player(new KivPlayer(Text(name), false, false, Loopback(9)));
        Bytes join{0};  // empty password
        player->AppendRecord(join);
        EXPECT_TRUE(m_stream.SendAll(Frame(NET_MESSAGE_JOIN, std::string(join.begin(), join.end()))));
        uint8_t answer[12];
        int32_t have = 0;
        while (have < 12 && OS::WaitForSocket(m_stream.Handle(), false, 10000)) {
            const int32_t got = OS::ReceiveFromSocket(m_stream.Handle(), answer + have, 12 - have);
            if (got <= 0) break;
            have += got;
        }
        m_id = have == 12 && Network::GetFrameType(answer) == NET_MESSAGE_JOIN_RESULT
                   ? Network::ReadLittleEndianInt32(answer + 8)
                   : 0;
    }
    int32_t Id() const { return m_id; }

private:
    RawSocket m_stream;
    int32_t m_id = 0;
};

TEST(HostilePeers, TwoHundredIdleConnectionsDoNotLockAGoodClientOut) {
    RaiseDescriptorLimit(2048);
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery));
    ASSERT_NE(host.Port(), 0);
    const auto idle = IdleConnections(host.Port(), 200);

    // The client gives up after the join time-out (5 s): joined within it.
    auto client = GoodClient("good");
    ASSERT_EQ(client->Ask("join " + std::to_string(host.Port()), "join "), "join 1");
    const std::string hostId = std::to_string(host.LocalId());
    // The join's answer comes before the host's record: a text to a player
    // the client does not know yet goes nowhere.
    ASSERT_FALSE(client->WaitFor("event PlayerJoined " + hostId + " host").empty());
    EXPECT_EQ(client->Ask("textto " + hostId + " hello host", "sent "), "sent 1");
    EXPECT_TRUE(host.WaitForEvent("TextReceived good hello host")) << host.EventLines();
    host.Call([](KivNet& net) {
        net.SendTextMessageToPlayer(true, Text("hello good"), net.FindPlayerByName(Text("good")), false);
    });
    EXPECT_FALSE(client->WaitFor("event TextReceived " + hostId + " hello good").empty());
}

TEST(HostilePeers, AFloodFromAConnectionThatNeverJoinedIsHeldBackWhileTheStepIsPaused) {
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery));
    ASSERT_NE(host.Port(), 0);
    auto client = GoodClient("good");
    ASSERT_EQ(client->Ask("join " + std::to_string(host.Port()), "join "), "join 1");
    ASSERT_TRUE(host.WaitForEvent("PlayerJoined good"));

    // A long frame of the game's: nothing is dispatched meanwhile.
    host.SetPaused(true);
    Bytes frame(static_cast<size_t>(Network::MAX_FRAME_LENGTH), 0x46);
    Network::WriteLittleEndianInt32(frame.data(), 99);
    Network::WriteLittleEndianInt32(frame.data() + 4, Network::MAX_FRAME_LENGTH);
    const size_t before = ResidentBytes();

    RawSocket flooder(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(flooder.Connect(Loopback(host.Port())));
    ASSERT_TRUE(OS::SetSocketNonBlocking(flooder.Handle(), true));
    std::atomic<bool> stop{false};
    std::atomic<int> framesSent{0};
    std::thread flood([&] {
        // 600 frames of 1 MiB at most; sent as far as the host takes them.
        size_t offset = 0;
        while (!stop && framesSent < 600) {
            const int32_t sent = OS::SendOnSocket(flooder.Handle(), frame.data() + offset,
                                                  static_cast<int32_t>(frame.size() - offset));
            if (sent > 0) {
                offset += static_cast<size_t>(sent);
                if (offset == frame.size()) offset = 0, ++framesSent;
            } else if (sent < 0 && OS::GetLastSocketError() == OS::SocketError::WouldBlock) {
                OS::WaitForSocket(flooder.Handle(), true, 50);
            } else {
                break;  // the host closed the connection
            }
        }
    });
    const std::string hostId = std::to_string(host.LocalId());
    ASSERT_FALSE(client->WaitFor("event PlayerJoined " + hostId + " host").empty());
    EXPECT_EQ(client->Ask("textto " + hostId + " said during the flood", "sent "), "sent 1");

    // Three seconds of flooding, well inside the join time-out.
    size_t largest = before;
    const auto start = Clock::now();
    while (MillisecondsSince(start) < 3000.0 && framesSent < 600) {
        largest = std::max(largest, ResidentBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    largest = std::max(largest, ResidentBytes());
    stop = true;
    flood.join();
    EXPECT_LT(largest - before, size_t(100) << 20) << "frames sent: " << framesSent;

    host.SetPaused(false);
    EXPECT_TRUE(host.WaitForEvent("TextReceived good said during the flood")) << host.EventLines();
    EXPECT_EQ(client->Ask("textto " + hostId + " and after it", "sent "), "sent 1");
    EXPECT_TRUE(host.WaitForEvent("TextReceived good and after it"));
}

// Where the frame used to wait for a peer that does not read, it waited up
// to the stall limit a send. With the stall limit a minute, such a wait
// stands far above anything a busy machine makes of the host's own time in
// a frame (a few time slices on a lock its socket thread held when the
// processor was taken from it); the deaf player goes at the queue limit.
constexpr int32_t LONG_STALL_LIMIT_MS = 60000;
constexpr double NEVER_WAITS_ON_A_PEER_MS = 10000.0;

TEST(HostilePeers, AJoinedPlayerThatNeverReadsIsDroppedAndTheFrameNeverWaitsOnIt) {
    KivNetSettings settings = TestSupport::LoopbackNetSettings(FreeDatagramPort());
    settings.limits.sendStallLimitMs = LONG_STALL_LIMIT_MS;
    HostLoop host(settings);
    ASSERT_NE(host.Port(), 0);
    JoinedNonReader deaf(host.Port(), "deaf");
    ASSERT_GT(deaf.Id(), 0);
    ASSERT_TRUE(host.WaitForEvent("PlayerJoined deaf"));

    // Reliable messages of 256 KiB to every player, one a frame, until the
    // deaf player is gone.
    const Bytes payload(256 * 1024, 0x5A);
    host.EveryFrame([&payload](KivNet& net) {
        net.SendMessage(100, payload.data(), static_cast<int32_t>(payload.size()), nullptr, true);
    });
    EXPECT_TRUE(host.WaitForEvent("PlayerLeft deaf"));
    host.EveryFrame(nullptr);
    // The host's own time inside the send calls and inside the network step.
    EXPECT_LT(host.LongestFrameActionMs(), NEVER_WAITS_ON_A_PEER_MS);
    EXPECT_LT(host.LongestStepMs(), NEVER_WAITS_ON_A_PEER_MS);
    std::printf("the longest send %.1f ms, the longest step %.1f ms\n", host.LongestFrameActionMs(),
                host.LongestStepMs());
}

// A join that waited past its time-out took as long as the hostile server
// held it: a minute and more here. A join that ends at its time-out of one
// second takes a few on a busy machine: the bound lies far from both.
constexpr double JOIN_ENDED_WITHIN_MS = 15000.0;

// A client browsing for games, whose join may take at most one second.
struct BrowsingClient {
    KivNetSettings settings = TestSupport::LoopbackNetSettings(FreeDatagramPort());
    KivNet net;
    bool started = false;
    explicit BrowsingClient(const char* name) {
        settings.joinTimeoutMs = 1000;
        net.SetSettings(settings);
        started = net.Start(false, nullptr, Text(name), Text(""), 5, 3, 60, settings.discoveryPort, 0);
    }
    // Joins the server on port; the join's own time in milliseconds.
    double TimeJoin(uint16_t port, const char* player, bool& joined) {
        return OwnMilliseconds([&] { joined = net.Join(Text(player), Loopback(port), Text("")); });
    }
};

TEST(HostilePeers, AJoinAgainstAFullAcceptQueueEndsWithinTheJoinTimeOut) {
    BrowsingClient client("full");
    ASSERT_TRUE(client.started);
    KivNet& net = client.net;

    // A listener that accepts nobody, its queue filled by connections of
    // which the last ones wait for room.
    RawSocket listener(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(OS::ListenOnSocket(listener.Handle(), 1));
    std::vector<std::unique_ptr<RawSocket>> queued;
    for (int i = 0; i < 4; ++i) {
        queued.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        ASSERT_TRUE(OS::SetSocketNonBlocking(queued.back()->Handle(), true));
        queued.back()->Connect(Loopback(listener.Port()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    Watchdog watchdog("a join against a full accept queue", std::chrono::seconds(300));
    bool joined = true;
    const double took = client.TimeJoin(listener.Port(), "late", joined);
    EXPECT_FALSE(joined);
    EXPECT_LT(took, JOIN_ENDED_WITHIN_MS);
    // Undone: browsing again, with the discovery socket alone.
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(TestSupport::PollUntil([&] {
        net.Update(0.001f);
        return net.GetSession()->GetSocketCount() == 1;
    }));
    EXPECT_TRUE(net.Shutdown());
}

// A server that takes the connection, then sends the start of an answer a
// byte at a time, each just inside the join time-out of the last, for a
// minute: far longer than the whole join may take.
TEST(HostilePeers, AServerThatTricklesItsAnswerCannotStretchTheJoin) {
    BrowsingClient client("trickled");
    ASSERT_TRUE(client.started);
    KivNet& net = client.net;

    RawSocket listener(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(OS::ListenOnSocket(listener.Handle(), 4));
    std::atomic<bool> stop{false};
    std::thread server([&] {
        if (!OS::WaitForSocket(listener.Handle(), false, 10000)) return;
        OS::SocketAddress peer{};
        RawSocket accepted(RawSocket::Adopt{}, OS::AcceptOnSocket(listener.Handle(), peer, false));
        // A frame that says it holds 4,096 bytes; 240 of them come, 250 ms apart.
        uint8_t frame[248] = {};
        Network::WriteLittleEndianInt32(frame, 1);
        Network::WriteLittleEndianInt32(frame + 4, 4096);
        for (int i = 0; i < 248 && !stop.load(); ++i) {
            if (!accepted.SendAll(frame + i, 1)) return;
            for (int wait = 0; wait < 25 && !stop.load(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    Watchdog watchdog("a join against a trickling server", std::chrono::seconds(300));
    bool joined = true;
    const double took = client.TimeJoin(listener.Port(), "slow", joined);
    stop.store(true);
    server.join();
    EXPECT_FALSE(joined);
    EXPECT_LT(took, JOIN_ENDED_WITHIN_MS);
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(net.Shutdown());
}

// What a raw joiner reads before the host ends its stream or the bound
// passes: the join's answer (none: 0) and whether the stream ended.
struct JoinOutcome {
    int32_t answer = 0;
    bool ended = false;
};
JoinOutcome ReadJoinOutcome(RawSocket& stream, double seconds) {
    JoinOutcome outcome;
    Bytes inbox;
    uint8_t buffer[4096];
    const auto start = Clock::now();
    while (!outcome.ended && MillisecondsSince(start) < seconds * 1000.0) {
        if (!OS::WaitForSocket(stream.Handle(), false, 100)) continue;
        const int32_t got = OS::ReceiveFromSocket(stream.Handle(), buffer, sizeof(buffer));
        if (got <= 0) {
            outcome.ended = true;
            break;
        }
        inbox.insert(inbox.end(), buffer, buffer + got);
        size_t at = 0;
        while (inbox.size() - at >= Network::FRAME_HEADER_SIZE) {
            const auto length = static_cast<size_t>(Network::GetFrameLength(inbox.data() + at));
            if (length < Network::FRAME_HEADER_SIZE || inbox.size() - at < length) break;
            if (Network::GetFrameType(inbox.data() + at) == NET_MESSAGE_JOIN_RESULT && length >= 12 &&
                outcome.answer == 0)
                outcome.answer = Network::ReadLittleEndianInt32(inbox.data() + at + 8);
            at += length;
        }
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return outcome;
}

// Joiners that shut their sending side as soon as their join is sent still
// read: each is answered, admitted or refused, and then the host closes the
// connection. The game's answer to a join may take a while.
TEST(HostilePeers, AJoinerThatHalfClosesAfterItsJoinIsAnswered) {
    RaiseDescriptorLimit(1024);
    struct Case {
        const char* name;
        int joiners;
        int gamePauseMs;
        std::string password, asked;
        bool admitted;
    } cases[] = {
        {"one joiner", 1, 0, "", "", true},
        {"one joiner, the game's answer taking 20 ms", 1, 20, "", "", true},
        {"sixty at once, the game's answer taking 5 ms", 60, 5, "", "", true},
        {"sixty at once, refused (wrong password)", 60, 0, "sesame", "wrong", false},
    };
    for (const Case& c : cases) {
        HostLoop host(TestSupport::LoopbackNetSettings(FreeDatagramPort()), 64, c.password);
        ASSERT_NE(host.Port(), 0) << c.name;
        host.SetJoinRequestPause(std::chrono::milliseconds(c.gamePauseMs));
        std::vector<std::unique_ptr<RawSocket>> joiners;
        for (int i = 0; i < c.joiners; ++i) {
            joiners.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
            RawSocket& joiner = *joiners.back();
            ASSERT_TRUE(joiner.Connect(Loopback(host.Port()))) << c.name;
            ASSERT_TRUE(joiner.SendAll(TestSupport::JoinRequestFrame("half" + std::to_string(i), c.asked)));
            ASSERT_EQ(::shutdown(joiner.Handle(), SHUT_WR), 0);
        }
        int answered = 0, ended = 0;
        std::string unanswered;
        for (int i = 0; i < c.joiners; ++i) {
            const JoinOutcome outcome = ReadJoinOutcome(*joiners[static_cast<size_t>(i)], 20.0);
            const bool right = c.admitted ? outcome.answer > 0 : outcome.answer == NET_JOIN_WRONG_PASSWORD;
            answered += right;
            ended += outcome.ended;
            if (!right) unanswered += " " + std::to_string(i) + ":" + std::to_string(outcome.answer);
        }
        EXPECT_EQ(answered, c.joiners) << c.name << "; joiner:answer of the others:" << unanswered;
        EXPECT_EQ(ended, c.joiners) << c.name;
    }
}

}  // namespace
