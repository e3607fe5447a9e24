#pragma once
// A hosting server on a thread of its own, stepped as a game's main loop
// steps it, the good client that joins it as a peer process, and the host
// process's resident memory: the kit of the tests of what hostile peers cost
// a host.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "network/Brimwork_KivNet.h"
#include "network/Network_Kiv_Session.h"
#include "support/TestSupport_Loopback.h"

namespace NetworkTest {

using namespace Brimwork;
using Clock = std::chrono::steady_clock;

inline Core::String Text(const std::string& text) { return Core::String(std::string_view(text)); }

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A hosting server on a thread of its own: it steps its manager about every
// 2 ms unless paused, runs a frame action after each step when one is set,
// and keeps the longest time of its own that its step and its frame action
// took.
class HostLoop {
public:
    explicit HostLoop(const KivNetSettings& settings, int32_t maxPlayers = 8, const std::string& password = "")
        : m_thread([this, settings, maxPlayers, password] { Run(settings, maxPlayers, password); }) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(300), [this] { return m_ready; });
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
        m_changed.wait_for(lock, std::chrono::seconds(300), [this] { return !m_call; });
    }
    // Run after every step, and timed with it.
    void EveryFrame(std::function<void(KivNet&)> action) {
        Call([this, action](KivNet&) { m_frameAction = action; });
    }
    void SetPaused(bool paused) {
        Call([this, paused](KivNet&) { m_paused = paused; });
    }
    // The pause between two steps: a game's frame rather than the quick
    // default.
    void SetFramePause(std::chrono::milliseconds pause) {
        Call([this, pause](KivNet&) { m_framePause = pause; });
    }
    // How long the game's answer to a join request takes (a game that asks
    // something of its own before it lets a player in).
    void SetJoinRequestPause(std::chrono::milliseconds pause) { m_joinRequestPause = pause.count(); }
    // The host's own player id. Texts go privately between the host and a
    // client: group ids are the process's, and this process has made groups
    // before.
    int32_t LocalId() {
        int32_t id = 0;
        Call([&id](KivNet& net) { id = net.GetLocalPlayer() ? net.GetLocalPlayer()->GetPlayerID() : 0; });
        return id;
    }
    // Received messages waiting for the step, in bytes as charged.
    int64_t QueuedBytes() {
        int64_t bytes = 0;
        Call([&bytes](KivNet& net) { bytes = net.GetSession()->GetEventQueue().GetQueuedBytes(); });
        return bytes;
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
        case NET_EVENT_JOIN_REQUEST:
            std::this_thread::sleep_for(std::chrono::milliseconds(s_running->m_joinRequestPause.load()));
            return true;
        case NET_EVENT_PLAYER_JOINED:
        case NET_EVENT_PLAYER_LEFT:
            line = std::string(message->kind == NET_EVENT_PLAYER_JOINED ? "PlayerJoined " : "PlayerLeft ") +
                   static_cast<NetPlayerMessage*>(message)->player->GetName().ToStd();
            break;
        case NET_EVENT_TEXT_RECEIVED: {
            auto* text = static_cast<NetTextMessage*>(message);
            // Long texts are kept short: what the test keeps is no part of
            // what the host does.
            line = "TextReceived " + (text->sender ? text->sender->GetName().ToStd() : std::string("?")) + " " +
                   text->text.ToStd().substr(0, 64);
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

    void Run(KivNetSettings settings, int32_t maxPlayers, const std::string& password) {
        KivNet net;
        net.SetSettings(settings);
        s_running = this;
        const bool hosted =
            net.Start(true, &OnEvent, Text("hostile"), Text(password), 5, 3, 60, settings.discoveryPort, 0) &&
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
            std::this_thread::sleep_for(m_framePause);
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
    std::chrono::milliseconds m_framePause{2};
    std::function<void(KivNet&)> m_call;
    std::function<void(KivNet&)> m_frameAction;
    std::vector<std::string> m_events;
    std::atomic<long long> m_joinRequestPause{0};
    std::atomic<double> m_longestStepMs{0.0};
    std::atomic<double> m_longestActionMs{0.0};
    std::thread m_thread;
};

inline HostLoop* HostLoop::s_running = nullptr;

// A good client, a peer process that joins the host and talks. It joins by
// the host's port and hears broadcasts on a port of its own, which no other
// program can hold.
inline std::unique_ptr<PeerProcess> GoodClient(const std::string& name) {
    auto client =
        std::make_unique<PeerProcess>("client", std::vector<std::string>{"discovery=0", "name=" + name});
    EXPECT_EQ(client->WaitFor("started "), "started 1");
    return client;
}

}  // namespace NetworkTest
