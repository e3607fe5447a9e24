// A hosting server against peers that try to deny or stall the game: idle
// connections by the hundred, a flood from a connection that never joins, a
// joined player that never reads, and a client joining a server whose accept
// queue is full. The host runs in this process on a thread of its own, as a
// game's main loop runs it; the good client is a peer process.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "network/Brimwork_KivNet.h"
#include "network/Network_Kiv_Session.h"
#include "support/TestSupport_Loopback.h"

namespace {

using namespace Brimwork;
using namespace NetworkTest;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Core::String Text(const std::string& text) { return Core::String(std::string_view(text)); }

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A hosting server on a thread of its own: it steps its manager about every
// 2 ms unless paused, runs a frame action after each step when one is set,
// and keeps the longest time of its own that its step and its frame action
// took.
class HostLoop {
public:
    explicit HostLoop(const KivNetSettings& settings, int32_t maxPlayers = 8)
        : m_thread([this, settings, maxPlayers] { Run(settings, maxPlayers); }) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_ready; });
    }
    ~HostLoop() {
        m_stop = true;
        m_thread.join();
    }
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    uint16_t Port() const { return m_port; }

    // Runs action on the host's thread between two steps and waits for it.
    void Call(std::function<void(KivNet&)> action) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_call = std::move(action);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_call; });
    }
    // Run after every step, and timed with it.
    void EveryFrame(std::function<void(KivNet&)> action) {
        Call([this, action](KivNet&) { m_frameAction = action; });
    }
    void SetPaused(bool paused) {
        Call([this, paused](KivNet&) { m_paused = paused; });
    }
    // The host's own player id. Texts go privately between the host and a
    // client: group ids are the process's, and this process has made groups
    // before.
    int32_t LocalId() {
        int32_t id = 0;
        Call([&id](KivNet& net) { id = net.GetLocalPlayer() ? net.GetLocalPlayer()->GetPlayerID() : 0; });
        return id;
    }
    double LongestStepMs() const { return m_longestStepMs.load(); }
    double LongestFrameActionMs() const { return m_longestActionMs.load(); }

    // The first game event line that starts with prefix, within the bound.
    bool WaitForEvent(const std::string& prefix, double seconds = 30.0) {
        return TestSupport::PollUntil(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const std::string& line : m_events)
                    if (line.rfind(prefix, 0) == 0) return true;
                return false;
            },
            seconds);
    }

    // Every game event line so far, for failure messages.
    std::string EventLines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string lines;
        for (const std::string& line : m_events) lines += line + "\n";
        return lines;
    }

private:
    static HostLoop* s_running;

    static bool OnEvent(NetMessage* message) {
        std::string line;
        switch (message->kind) {
        case NET_EVENT_PLAYER_JOINED:
        case NET_EVENT_PLAYER_LEFT:
            line = std::string(message->kind == NET_EVENT_PLAYER_JOINED ? "PlayerJoined " : "PlayerLeft ") +
                   static_cast<NetPlayerMessage*>(message)->player->GetName().ToStd();
            break;
        case NET_EVENT_TEXT_RECEIVED: {
            auto* text = static_cast<NetTextMessage*>(message);
            line = "TextReceived " + (text->sender ? text->sender->GetName().ToStd() : std::string("?")) + " " +
                   text->text.ToStd();
            break;
        }
        default: return true;
        }
        std::lock_guard<std::mutex> lock(s_running->m_mutex);
        s_running->m_events.push_back(line);
        return true;
    }

    static void KeepLongest(std::atomic<double>& longest, double ms) {
        double seen = longest.load();
        while (ms > seen && !longest.compare_exchange_weak(seen, ms)) {
        }
    }

    void Run(KivNetSettings settings, int32_t maxPlayers) {
        KivNet net;
        net.SetSettings(settings);
        s_running = this;
        const bool hosted = net.Start(true, &OnEvent, Text("hostile"), Text(""), 5, 3, 60, settings.discoveryPort, 0) &&
                            net.Host(Text("host"), maxPlayers, 1, 0.25f);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_port = hosted ? net.GetServerAddress().GetPort() : 0;
            m_ready = true;
        }
        m_changed.notify_all();
        auto last = Clock::now();
        while (!m_stop && hosted) {
            std::function<void(KivNet&)> call;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                call = m_call;
            }
            if (call) {
                // Unlocked: the call may raise events, which take the lock.
                call(net);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_call = nullptr;
                m_changed.notify_all();
            }
            const auto now = Clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (!m_paused) {
                KeepLongest(m_longestStepMs, OwnMilliseconds([&] {
                                net.UpdatePlayerMice(dt);
                                net.Update(dt);
                            }));
                if (m_frameAction) KeepLongest(m_longestActionMs, OwnMilliseconds([&] { m_frameAction(net); }));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        net.Shutdown();
        s_running = nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    bool m_paused = false;
    std::function<void(KivNet&)> m_call;
    std::function<void(KivNet&)> m_frameAction;
    std::vector<std::string> m_events;
    std::atomic<double> m_longestStepMs{0.0};
    std::atomic<double> m_longestActionMs{0.0};
    std::thread m_thread;
};

HostLoop* HostLoop::s_running = nullptr;

// A good client, a peer process that joins the host and talks.
std::unique_ptr<PeerProcess> GoodClient(uint16_t discoveryPort, const std::string& name) {
    auto client = std::make_unique<PeerProcess>(
        "client", std::vector<std::string>{"discovery=" + std::to_string(discoveryPort), "name=" + name});
    EXPECT_EQ(client->WaitFor("started "), "started 1");
    return client;
}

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
    auto client = GoodClient(discovery, "good");
    ASSERT_EQ(client->Ask("join " + std::to_string(host.Port()), "join "), "join 1");
    const std::string hostId = std::to_string(host.LocalId());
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
    auto client = GoodClient(discovery, "good");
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

TEST(HostilePeers, AJoinedPlayerThatNeverReadsIsDroppedAndTheFrameNeverWaitsOnIt) {
    const uint16_t discovery = FreeDatagramPort();
    HostLoop host(TestSupport::LoopbackNetSettings(discovery));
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
    // The host's own time inside the send calls, where the frame used to
    // wait for the peer (up to 1 s a send), and inside the network step.
    EXPECT_LT(host.LongestFrameActionMs(), 50.0);
    EXPECT_LT(host.LongestStepMs(), 50.0);
}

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

    Watchdog watchdog("a join against a full accept queue", std::chrono::seconds(20));
    bool joined = true;
    const double took = client.TimeJoin(listener.Port(), "late", joined);
    EXPECT_FALSE(joined);
    EXPECT_LT(took, 1000.0 + 1000.0);
    // Undone: browsing again, with the discovery socket alone.
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(TestSupport::PollUntil([&] {
        net.Update(0.001f);
        return net.GetSession()->GetSocketCount() == 1;
    }));
    EXPECT_TRUE(net.Shutdown());
}

// A server that takes the connection, then sends the start of an answer a
// byte at a time, each just inside the join time-out of the last, for far
// longer than the whole join may take.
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
        // A frame that says it holds 4,096 bytes; 40 of them come, 250 ms apart.
        uint8_t frame[48] = {};
        Network::WriteLittleEndianInt32(frame, 1);
        Network::WriteLittleEndianInt32(frame + 4, 4096);
        for (int i = 0; i < 48 && !stop.load(); ++i) {
            if (!accepted.SendAll(frame + i, 1)) return;
            for (int wait = 0; wait < 25 && !stop.load(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    Watchdog watchdog("a join against a trickling server", std::chrono::seconds(30));
    bool joined = true;
    const double took = client.TimeJoin(listener.Port(), "slow", joined);
    stop.store(true);
    server.join();
    EXPECT_FALSE(joined);
    EXPECT_LT(took, 1000.0 + 1000.0);
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(net.Shutdown());
}

}  // namespace
