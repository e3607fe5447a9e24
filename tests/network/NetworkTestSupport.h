#pragma once
// What the network tests share: a session on loopback that records its
// events, raw loopback sockets for peers that do not follow the engine, and
// a bounded wait. Every socket binds and sends to 127.0.0.1 only.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/Network_Frame.h"
#include "network/Network_Kiv_Session.h"
#include "os/OS_Socket.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_PollUntil.h"

namespace NetworkTest {

using TestSupport::FreeDatagramPort;
using TestSupport::Loopback;

// Ends the test program with a message when the scope is not left within
// the given time: a loop that never ends fails the run at once instead of
// holding it until the test's time limit.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::milliseconds limit) : m_thread([this, what, limit] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ended.wait_for(lock, limit, [this] { return m_done; })) {
            std::fprintf(stderr, "%s did not return within %lld ms\n", what, static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

inline std::vector<uint8_t> Frame(int32_t type, const std::string& payload) {
    std::vector<uint8_t> bytes(payload.size() + Network::FRAME_HEADER_SIZE);
    Network::WriteFrame(bytes.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
    return bytes;
}

// One event as the callback saw it.
struct Seen {
    int32_t kind;
    int32_t socketId;
    uint8_t flag;
    uint32_t ipv4;
    uint16_t port;
    int32_t messageType;
    std::string payload;
};

// A session created on 127.0.0.1 with caller-driven dispatch, recording
// every event its callback receives.
class LoopbackSession {
public:
    explicit LoopbackSession(bool threaded = false, int32_t limit = 0,
                             const Network::SessionLimits& limits = Network::SessionLimits()) {
        m_session.SetLocalAddressSetting(Core::String("127.0.0.1"));
        m_session.SetLimits(limits);
        m_session.SetUserData(this);
        m_created = m_session.Create(Core::String("test"), Core::String(), false, &Record, 0, threaded, limit, 0, 1);
    }
    ~LoopbackSession() { m_session.Close(); }

    Network::Kiv_Session& operator*() { return m_session; }
    Network::Kiv_Session* operator->() { return &m_session; }
    bool IsCreated() const { return m_created; }

    // Called on the dispatching thread for every event; a handler set by
    // the test runs first (its answer is the callback's).
    std::function<bool(Network::Event&)> handler;

    void Pump() { m_session.DispatchEvents(5, 0, nullptr, nullptr); }
    template <class Predicate>
    bool PumpUntil(Predicate predicate, int seconds = 30) {
        return TestSupport::StepUntil(predicate, [this] { Pump(); }, seconds);
    }

    std::vector<Seen> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Seen> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> taken;
        taken.swap(m_events);
        return taken;
    }
    size_t Count(int32_t kind) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Seen& seen : m_events) n += seen.kind == kind;
        return n;
    }
    bool Has(int32_t kind, uint16_t port, uint8_t flag = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Seen& seen : m_events)
            if (seen.kind == kind && seen.port == port && seen.flag == flag) return true;
        return false;
    }

    // A listening socket (id 2) on 127.0.0.1 with a system-chosen port.
    Network::Address Listen() {
        EXPECT_TRUE(m_session.StartListening(Loopback(), 8));
        Network::Address bound;
        EXPECT_TRUE(m_session.GetLocalAddress(Network::SOCKET_ID_LISTEN, bound));
        return bound;
    }

private:
    static bool Record(Network::Event& event) {
        auto* self = static_cast<LoopbackSession*>(event.session->GetUserData());
        Seen seen{event.kind,
                  event.socketId,
                  event.flag,
                  event.address.GetIPv4(),
                  event.address.GetPort(),
                  event.messageType,
                  event.payload ? std::string(reinterpret_cast<const char*>(event.payload),
                                              static_cast<size_t>(event.payloadLength))
                                : std::string()};
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_events.push_back(seen);
        }
        return self->handler ? self->handler(event) : true;
    }

    Network::Kiv_Session m_session;
    bool m_created;
    std::mutex m_mutex;
    std::vector<Seen> m_events;
};

// A plain loopback socket driven by the test, for peers that do not follow
// the engine's rules.
class RawSocket {
public:
    explicit RawSocket(int32_t kind) : m_handle(OS::CreateSocket(kind)) {
        EXPECT_NE(m_handle, OS::INVALID_SOCKET_HANDLE);
        EXPECT_TRUE(OS::BindSocket(m_handle, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0)));
    }
    // Takes over a handle made elsewhere (an accepted connection).
    struct Adopt {};
    RawSocket(Adopt, OS::SocketHandle handle) : m_handle(handle) {}
    ~RawSocket() { Close(); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    OS::SocketHandle Handle() const { return m_handle; }
    uint16_t Port() const {
        OS::SocketAddress bound{};
        OS::GetSocketLocalAddress(m_handle, bound);
        return OS::GetAddressPort(bound);
    }
    bool Connect(const Network::Address& to) { return OS::ConnectSocket(m_handle, to.GetSocketAddress()); }
    // Sends every byte, waiting for room as the peer reads.
    bool SendAll(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        while (size > 0) {
            const int32_t chunk = static_cast<int32_t>(std::min<size_t>(size, 1 << 16));
            const int32_t sent = OS::SendOnSocket(m_handle, bytes, chunk);
            if (sent > 0) {
                bytes += sent;
                size -= static_cast<size_t>(sent);
            } else if (sent < 0 && OS::GetLastSocketError() == OS::SocketError::WouldBlock) {
                if (!OS::WaitForSocket(m_handle, true, 30000)) return false;
            } else {
                return false;
            }
        }
        return true;
    }
    bool SendAll(const std::vector<uint8_t>& bytes) { return SendAll(bytes.data(), bytes.size()); }
    bool SendTo(const std::vector<uint8_t>& bytes, const Network::Address& to) {
        return OS::SendDatagram(m_handle, bytes.data(), static_cast<int32_t>(bytes.size()), to.GetSocketAddress()) ==
               static_cast<int32_t>(bytes.size());
    }
    void Close() {
        if (m_handle != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(m_handle);
        m_handle = OS::INVALID_SOCKET_HANDLE;
    }
    // Closes a connection by resetting it, as a flood of connects does.
    void Reset() {
        const linger reset{1, 0};
        setsockopt(m_handle, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        Close();
    }

private:
    OS::SocketHandle m_handle;
};

// How long the calling thread has waited, ready to run, for a processor
// (0 where the system does not tell).
inline double RunQueueWaitMs() {
    std::ifstream schedstat("/proc/thread-self/schedstat");
    unsigned long long running = 0, waiting = 0;
    if (!(schedstat >> running >> waiting)) return 0.0;
    return static_cast<double>(waiting) / 1e6;
}

// The processor time of the calling thread, in milliseconds: what a busy
// machine, or the machine under a virtual one, takes from the program is
// not the program's, nor is a wait on a socket.
inline double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times a call of the calling thread by its own time: the wall time less
// what a busy machine kept it waiting for a processor. Blocking inside the
// call (on a socket, a lock, a sleep) counts.
template <class Call>
double OwnMilliseconds(Call call) {
    const double waitedBefore = RunQueueWaitMs();
    const auto begin = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    return took.count() - (RunQueueWaitMs() - waitedBefore);
}

// What the process holds in memory now.
inline size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Resident memory gained since before (none when it shrank). Read once: what
// the process holds moves between two reads.
inline size_t GrownSince(size_t before) {
    const size_t now = ResidentBytes();
    return now > before ? now - before : 0;
}

// Hundreds of sockets on both ends of loopback need room in the descriptor
// table.
inline void RaiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Opens count connections to port that send nothing, one after the other and
// no faster than a listener with a short backlog takes them in.
inline std::vector<std::unique_ptr<RawSocket>> IdleConnections(uint16_t port, int count) {
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        EXPECT_TRUE(idle.back()->Connect(Loopback(port)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return idle;
}

// A connected loopback TCP pair made with the OS layer alone.
struct StreamPair {
    std::unique_ptr<RawSocket> client, server;
    StreamPair() {
        RawSocket listener(OS::SOCKET_KIND_STREAM);
        EXPECT_TRUE(OS::ListenOnSocket(listener.Handle(), 1));
        client = std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM);
        EXPECT_TRUE(client->Connect(Loopback(listener.Port())));
        OS::SocketAddress peer{};
        server = std::make_unique<RawSocket>(RawSocket::Adopt{}, OS::AcceptOnSocket(listener.Handle(), peer, false));
    }
    // Waits until the server end holds exactly count unread bytes.
    bool ServerHolds(int32_t count) {
        return TestSupport::PollUntil([&] { return OS::GetPendingByteCount(server->Handle()) == count; });
    }
};

}  // namespace NetworkTest
