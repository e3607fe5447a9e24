// What a hostile peer on the LAN can make a host spend, tried as such a peer
// would on loopback: messages of every length (texts from an address that
// never joined, a joined player's texts, join passwords), a flood of
// connections that come and go, connections packed with empty frames while
// the game's step waits, and connections that hold every waiting place. The
// host runs in this process, stepped on a thread of its own; good clients
// are peer processes.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "HostLoop.h"
#include "NetworkTestSanitizer.h"
#include "NetworkTestSupport.h"
#include "network/Brimwork_NetMessage.h"
#include "network/Network_Frame.h"
#include "support/TestSupport_NetFrames.h"

namespace {

using namespace NetworkTest;
using Bytes = std::vector<uint8_t>;

// Every length from 16 to the longest text a 4 KiB string holds: each one a
// new size of string, where a pool that keeps a size's blocks for good would
// keep gigabytes.
constexpr size_t kShortest = 16;
constexpr size_t kLongest = 4094;
// What the host may keep for good after all of them.
constexpr size_t kGrowthLimit = size_t(64) << 20;

using TestSupport::PrivateTextFrame;

Bytes JoinFrame(const std::string& password, const std::string& name) {
    return TestSupport::JoinRequestFrame(name, password);
}

// Reads whole frames from a blocking raw stream until count have come or the
// bound has passed; each frame's first payload int32.
std::vector<int32_t> ReadAnswers(RawSocket& stream, size_t count, double seconds) {
    std::vector<int32_t> answers;
    Bytes inbox;
    const auto start = Clock::now();
    uint8_t buffer[4096];
    while (answers.size() < count && MillisecondsSince(start) < seconds * 1000.0) {
        if (!OS::WaitForSocket(stream.Handle(), false, 100)) continue;
        const int32_t got = OS::ReceiveFromSocket(stream.Handle(), buffer, sizeof(buffer));
        if (got <= 0) break;
        inbox.insert(inbox.end(), buffer, buffer + got);
        size_t at = 0;
        while (inbox.size() - at >= 12) {
            const auto length = static_cast<size_t>(Network::GetFrameLength(inbox.data() + at));
            if (length < 8 || inbox.size() - at < length) break;
            if (Network::GetFrameType(inbox.data() + at) == NET_MESSAGE_JOIN_RESULT)
                answers.push_back(Network::ReadLittleEndianInt32(inbox.data() + at + 8));
            at += length;
        }
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return answers;
}

// A good client joins the host (with password) and the two talk both ways.
void ExpectAGoodClientJoinsAndTalks(HostLoop& host, const std::string& password = "") {
    auto client = GoodClient("good");
    ASSERT_EQ(client->Ask("join " + std::to_string(host.Port()) + " " + password, "join "), "join 1");
    const std::string hostId = std::to_string(host.LocalId());
    ASSERT_FALSE(client->WaitFor("event PlayerJoined " + hostId + " host").empty());
    EXPECT_EQ(client->Ask("textto " + hostId + " hello host", "sent "), "sent 1");
    EXPECT_TRUE(host.WaitForEvent("TextReceived good hello host")) << host.EventLines();
    ASSERT_TRUE(host.WaitForEvent("PlayerJoined good"));
    host.Call([](KivNet& net) {
        net.SendTextMessageToPlayer(true, Text("hello good"), net.FindPlayerByName(Text("good")), false);
    });
    EXPECT_FALSE(client->WaitFor("event TextReceived " + hostId + " hello good").empty());
}

// A text datagram is read only once its sender is known to be a player.
TEST(HostileCosts, TextDatagramsOfEveryLengthFromAnAddressThatNeverJoinedCostTheHostNothing) {
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery));
    ASSERT_NE(host.Port(), 0);
    const int32_t hostId = host.LocalId();
    RawSocket stranger(OS::SOCKET_KIND_DATAGRAM);
    const size_t before = ResidentBytes();

    for (size_t length = kShortest; length <= kLongest; ++length) {
        ASSERT_TRUE(stranger.SendTo(PrivateTextFrame(2, hostId, length), Loopback(host.Port())));
        // Paced, so that the system keeps (nearly) every one for the host.
        if (length % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ExpectAGoodClientJoinsAndTalks(host);
    EXPECT_LT(GrownSince(before), kGrowthLimit);
}

// Texts a joined player may send are delivered, one string each; strings of
// every length must not keep a pool size class each.
TEST(HostileCosts, AJoinedPlayersTextsOfEveryLengthCostTheHostLittle) {
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery));
    ASSERT_NE(host.Port(), 0);
    const int32_t hostId = host.LocalId();
    RawSocket talker(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(talker.Connect(Loopback(host.Port())));
    ASSERT_TRUE(talker.SendAll(JoinFrame("", "talker")));
    const std::vector<int32_t> joined = ReadAnswers(talker, 1, 20.0);
    ASSERT_EQ(joined.size(), 1u);
    ASSERT_GT(joined[0], 0);
    ASSERT_TRUE(host.WaitForEvent("PlayerJoined talker"));
    const size_t before = ResidentBytes();

    Bytes texts;
    for (size_t length = kShortest; length <= kLongest; ++length) {
        const Bytes frame = PrivateTextFrame(joined[0], hostId, length);
        texts.insert(texts.end(), frame.begin(), frame.end());
    }
    const Bytes last = PrivateTextFrame(joined[0], hostId, 0, "all said");
    texts.insert(texts.end(), last.begin(), last.end());
    ASSERT_TRUE(talker.SendAll(texts));
    // Delivered in order: the last one seen means all were.
    ASSERT_TRUE(host.WaitForEvent("TextReceived talker all said", 60.0));
    ExpectAGoodClientJoinsAndTalks(host);
    EXPECT_LT(GrownSince(before), kGrowthLimit);
}

// Every password is refused as a wrong one, however long; the connection may
// ask again, and asking costs the host no copy of what it asked with.
TEST(HostileCosts, JoinPasswordsOfEveryLengthOnOneConnectionCostTheHostNothing) {
    const uint16_t discovery = FreeDatagramPort();
    KivNetSettings settings = TestSupport::LoopbackNetSettings(discovery);
    // The connection asks for longer than a join may take on a busy machine.
    settings.joinTimeoutMs = 120000;
    HostLoop host(settings, 8, "sesame");
    ASSERT_NE(host.Port(), 0);
    RawSocket asker(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(asker.Connect(Loopback(host.Port())));
    const size_t before = ResidentBytes();

    Bytes joins;
    for (size_t length = kShortest; length <= kLongest; ++length) {
        const Bytes frame = JoinFrame(std::string(length, 'p'), "asker");
        joins.insert(joins.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(asker.SendAll(joins));
    const size_t count = kLongest - kShortest + 1;
    const std::vector<int32_t> answers = ReadAnswers(asker, count, 60.0);
    ASSERT_EQ(answers.size(), count);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), NET_JOIN_WRONG_PASSWORD), static_cast<ptrdiff_t>(count));
    ExpectAGoodClientJoinsAndTalks(host, "sesame");
    EXPECT_LT(GrownSince(before), kGrowthLimit);
}

// A password past the limit is refused as a wrong one even where it would
// match; the same connection is admitted when it asks again within it.
TEST(HostileCosts, AnOverLongPasswordIsRefusedAndTheConnectionMayAskAgain) {
    const uint16_t discovery = FreeDatagramPort();
    KivNetSettings settings = TestSupport::LoopbackNetSettings(discovery);
    settings.kept.joinPasswordLength = 8;
    const std::string nine(9, 'k');
    struct Case {
        const char* name;
        std::string hostPassword, asked;
        int32_t answer;
    } cases[] = {
        {"over the limit, matching", nine, nine, NET_JOIN_WRONG_PASSWORD},
        {"over the limit, no password needed", "", nine, NET_JOIN_WRONG_PASSWORD},
        {"at the limit, wrong", "eightchr", "eightchx", NET_JOIN_WRONG_PASSWORD},
    };
    for (const Case& c : cases) {
        HostLoop host(settings, 8, c.hostPassword);
        ASSERT_NE(host.Port(), 0) << c.name;
        RawSocket asker(OS::SOCKET_KIND_STREAM);
        ASSERT_TRUE(asker.Connect(Loopback(host.Port())));
        ASSERT_TRUE(asker.SendAll(JoinFrame(c.asked, "asker")));
        ASSERT_TRUE(asker.SendAll(JoinFrame(c.hostPassword, "asker")));
        const std::vector<int32_t> answers = ReadAnswers(asker, 2, 20.0);
        ASSERT_EQ(answers.size(), 2u) << c.name;
        EXPECT_EQ(answers[0], c.answer) << c.name;
        // Asked again with the right one: admitted, unless that one is over
        // the limit too.
        if (c.hostPassword.size() <= 8)
            EXPECT_GT(answers[1], 0) << c.name;
        else
            EXPECT_EQ(answers[1], NET_JOIN_WRONG_PASSWORD) << c.name;
    }
}

// One process opens connections without blocking and resets each at once,
// for ten seconds; honest joiners get in meanwhile.
TEST(HostileCosts, AConnectionFloodLetsHonestJoinsIn) {
    constexpr int kFloodThreads = 3;
    RaiseDescriptorLimit(4096);
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery), 12);
    ASSERT_NE(host.Port(), 0);
    // Joins are answered in the game's step, one a frame at 60 frames a second.
    host.SetFramePause(std::chrono::milliseconds(16));
    std::vector<std::unique_ptr<PeerProcess>> joiners;
    for (int i = 0; i < 10; ++i) joiners.push_back(GoodClient("honest" + std::to_string(i)));

    std::atomic<bool> stop{false};
    std::atomic<long> flooded{0};
    auto flood = [&] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(host.Port());
        to.sin_addr.s_addr = htonl(OS::IPV4_LOOPBACK);
        const linger reset{1, 0};
        const auto start = Clock::now();
        // Until the joins are done: a bound on the count, and a limit against
        // a hang besides.
        for (long i = 0; i < 2000000 && !stop && MillisecondsSince(start) < 300000.0; ++i) {
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (s < 0) continue;
            connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            close(s);
            ++flooded;
        }
    };
    // One process, a few threads of it.
    std::vector<std::thread> flooders;
    for (int i = 0; i < kFloodThreads; ++i) flooders.emplace_back(flood);
    // The flood under way: the joiners ask one after the other, each within
    // its join time-out.
    EXPECT_TRUE(TestSupport::PollUntil([&] { return flooded > 10000; }, 300.0));
    int admitted = 0;
    std::string answers;
    for (auto& joiner : joiners) {
        const auto asked = Clock::now();
        const std::string answer = joiner->Ask("join " + std::to_string(host.Port()), "join ");
        admitted += answer == "join 1";
        answers += "\n  " + answer + " after " + std::to_string(static_cast<long>(MillisecondsSince(asked))) + " ms";
    }
    const long floodedByThen = flooded;
    stop = true;
    for (std::thread& flooder : flooders) flooder.join();
    EXPECT_GE(admitted, 9) << "connections flooded by the last answer: " << floodedByThen << " of " << flooded
                           << "; the answers:" << answers;
}

// Connections packed with empty frames while nothing is dispatched: what
// waits for the step stays within the budget, one message a connection
// beside, however many messages one read of the system holds.
TEST(HostileCosts, EmptyFramesOnSixtyFourConnectionsStayWithinTheReceiveBudget) {
    RaiseDescriptorLimit(1024);
    const uint16_t discovery = FreeDatagramPort();
    KivNetSettings settings = TestSupport::LoopbackNetSettings(discovery);
    settings.joinTimeoutMs = 120000;
    HostLoop host(settings);
    ASSERT_NE(host.Port(), 0);
    host.SetPaused(true);

    constexpr int kConnections = 64;
    std::vector<std::unique_ptr<RawSocket>> packers;
    for (int i = 0; i < kConnections; ++i) {
        packers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        ASSERT_TRUE(packers.back()->Connect(Loopback(host.Port())));
        ASSERT_TRUE(OS::SetSocketNonBlocking(packers.back()->Handle(), true));
    }
    // 512 KiB of empty frames a connection: 65,536 messages each.
    Bytes frames(512 * 1024);
    for (size_t at = 0; at < frames.size(); at += 8) Network::WriteFrame(frames.data() + at, 99, nullptr, 0);
    std::vector<size_t> sent(kConnections, 0);
    int64_t largest = 0;
    const auto start = Clock::now();
    // Sent as far as the system takes them, for at most ten seconds.
    for (bool moved = true; moved && MillisecondsSince(start) < 10000.0;) {
        moved = false;
        for (int i = 0; i < kConnections; ++i) {
            if (sent[i] == frames.size()) continue;
            const int32_t got = OS::SendOnSocket(packers[i]->Handle(), frames.data() + sent[i],
                                                 static_cast<int32_t>(frames.size() - sent[i]));
            if (got > 0) sent[i] += static_cast<size_t>(got), moved = true;
        }
        largest = std::max(largest, host.QueuedBytes());
        if (!moved) {
            // The system's buffers are full: let the host read what it will.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int i = 0; i < kConnections && !moved; ++i) moved = OS::WaitForSocket(packers[i]->Handle(), true, 0);
        }
    }
    for (int i = 0; i < 10; ++i) {
        largest = std::max(largest, host.QueuedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int64_t budget = settings.limits.receiveBudgetBytes;
    const int64_t oneEach = kConnections * (Network::FRAME_HEADER_SIZE + Network::Kiv_Session::EVENT_CHARGE_BYTES);
    EXPECT_LE(largest, budget + oneEach);
    // Then everything reaches the step. A connection that has not joined has
    // one message at a time waiting for it, so the queue drains as fast as
    // the host's threads hand each other the processor: a few seconds on a
    // quiet machine, a hundred at three busy loops a processor. The bound
    // only guards against a hang.
    host.SetPaused(false);
    const auto drainStart = Clock::now();
    const bool drained = TestSupport::PollUntil([&] { return host.QueuedBytes() == 0; }, 300.0);
    EXPECT_TRUE(drained) << host.QueuedBytes() << " bytes still queued after " << MillisecondsSince(drainStart) << " ms";
    if (drained) std::printf("the queue drained in %.0f ms\n", MillisecondsSince(drainStart));
}

// Sixty-four connections hold every waiting place, each with what it sent
// (a table of attacks); the attacker keeps them there, looking at them every
// 2 ms and opening a new one for each the host has closed, and asking again
// every second where it asks. Honest joiners on fresh connections get in
// meanwhile, one after the other.
TEST(HostileCosts, SixtyFourConnectionsHoldingEveryWaitingPlaceLetHonestJoinsIn) {
    constexpr int kHolders = 64;
    RaiseDescriptorLimit(1024);
    const Bytes join = JoinFrame("", "holder");
    struct Attack {
        const char* name;
        std::string password;
        Bytes sent;
        bool asksAgain;
    } attacks[] = {
        {"one frame of an unknown type", "", Frame(99, ""), false},
        {"a join with a wrong password", "sesame", JoinFrame("wrong", "holder"), true},
        {"a join whose name is over the limit", "", JoinFrame("", std::string(65, 'n')), true},
        {"half a join", "", Bytes(join.begin(), join.begin() + static_cast<std::ptrdiff_t>(join.size() / 2)), false},
    };
    for (const Attack& attack : attacks) {
        const uint16_t discovery = FreeDatagramPort();
        HostLoop host(TestSupport::LoopbackNetSettings(discovery), 12, attack.password);
        ASSERT_NE(host.Port(), 0) << attack.name;
        // Joins are answered in the game's step, one a frame at 60 frames a second.
        host.SetFramePause(std::chrono::milliseconds(16));
        std::vector<std::unique_ptr<PeerProcess>> joiners;
        for (int i = 0; i < 10; ++i) joiners.push_back(GoodClient("honest" + std::to_string(i)));

        std::atomic<bool> stop{false};
        std::atomic<bool> holding{false};
        std::atomic<long> reopened{0};
        std::thread attacker([&] {
            struct Holder {
                std::unique_ptr<RawSocket> socket;
                Clock::time_point asked;
            };
            std::vector<Holder> holders(kHolders);
            auto open = [&](Holder& holder) {
                holder.socket = std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM);
                if (holder.socket->Connect(Loopback(host.Port()))) holder.socket->SendAll(attack.sent);
                holder.asked = Clock::now();
            };
            for (Holder& holder : holders) open(holder);
            holding = true;
            std::vector<pollfd> watches(kHolders);
            uint8_t buffer[4096];
            const auto start = Clock::now();
            // A minute at most, and a bound on the count besides.
            while (!stop && MillisecondsSince(start) < 60000.0 && reopened < 1000000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                for (int i = 0; i < kHolders; ++i) watches[size_t(i)] = {holders[size_t(i)].socket->Handle(), POLLIN, 0};
                ::poll(watches.data(), watches.size(), 0);
                for (int i = 0; i < kHolders; ++i) {
                    Holder& holder = holders[size_t(i)];
                    if (watches[size_t(i)].revents) {
                        // Answers are read and dropped; a close is met with a new connection.
                        const ssize_t got = ::recv(holder.socket->Handle(), buffer, sizeof(buffer), MSG_DONTWAIT);
                        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                            open(holder);
                            ++reopened;
                            continue;
                        }
                    }
                    if (attack.asksAgain && MillisecondsSince(holder.asked) >= 1000.0) {
                        holder.socket->SendAll(attack.sent);
                        holder.asked = Clock::now();
                    }
                }
            }
        });
        // Every place held, and what the holders sent handled by the host.
        EXPECT_TRUE(TestSupport::PollUntil([&] { return holding.load(); }, 300.0)) << attack.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long reopenedBefore = reopened;
        int admitted = 0;
        std::string answers;
        for (auto& joiner : joiners) {
            const auto asked = Clock::now();
            const std::string answer =
                joiner->Ask("join " + std::to_string(host.Port()) + " " + attack.password, "join ");
            admitted += answer == "join 1";
            answers += "\n  " + answer + " after " + std::to_string(static_cast<long>(MillisecondsSince(asked))) + " ms";
        }
        stop = true;
        attacker.join();
        RecordProperty(std::string("admitted of 10, ") + attack.name, admitted);
        RecordProperty(std::string("answers, ") + attack.name, answers);
        EXPECT_GE(admitted, 9) << attack.name << "; connections reopened before the joins: " << reopenedBefore
                               << ", in all: " << reopened << "; the answers:" << answers;
    }
}

}  // namespace
