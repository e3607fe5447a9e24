// The host's frame beside hostile peers. One iteration is one 1/60 s frame
// of a hosting game's network step: the manager's update (pings, broadcast
// data, the dispatch of what arrived, the send tick with the level name and
// the sync blocks of 200 replicated objects) and one reliable 16 KiB message
// to every player, to one good remote player that joined over loopback and
// drains what it gets. Measured quiet (argument 0) and beside each hostile
// peer, which runs in threads of this process on loopback for the
// benchmark's run only:
//   1  200 idle connections that never join;
//   2  a connection that never joins and sends 1 MiB frames without pause;
//   3  a joined player that creates groups with names of about 1 MiB;
//   4  a joined player that never reads its connection while the host sends
//      to it reliably; it joins again whenever the host drops it (it sends
//      a few ignored bytes now and then to learn that);
//   5  quiet, with a second good player (the baseline of 3 and 4, whose
//      hostile player is sent every object's state too);
//   6  text datagrams of every length from 16 to 4,094, over and over, from
//      an address that never joined;
//   7  a joined player's texts to the host of every length, over and over;
//   8  join requests with passwords of every length on one connection that
//      never joins;
//   9  a flood of connections, each reset at once;
//  10  64 connections that never join and send empty frames without pause
//      (each joins the flood again when the host closes it);
//  11  64 connections that hold every waiting place with one frame of an
//      unknown type each, each opened again as soon as the host closes it;
//  12  the same with a join of a wrong password each, asked again every
//      second;
//  13  the same with a join whose name is over the limit, asked again every
//      second;
//  14  the same with half a join each;
//  15  joiners one after the other, every 20 ms, that shut their sending
//      side after the join, read the answer and leave.
// The dispatch gets 5 ms and no idle wait, so the figure is the work done,
// not the wait for more. Counters: worst_ms is the longest frame, x_quiet
// the mean frame over the quiet one, x_quiet2 over the quiet one with two
// players (both run first). Goal: at most 1.5.
// A client's join against a full accept queue is not measured here: the
// join is one call of the client's, no frame, and its bound is the join
// time-out.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Engine_EngineMain.h"
#include "core/Core_CoreSystem.h"
#include "framework/Brimwork_NetObjects.h"
#include "network/Brimwork_KivNet.h"
#include "network/Network_Frame.h"
#include "os/OS_Socket.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_NetFrames.h"
#include "support/TestSupport_SyncedObjects.h"

// The benchmark builds no game of its own; the engine's entry is not used.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

using namespace Brimwork;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int32_t kObjects = 200;
constexpr int32_t kReliableBytes = 16 * 1024;
constexpr int32_t kIdleConnections = 200;
constexpr int32_t kFrames = 600;

enum Hostile : int64_t {
    QUIET = 0,
    IDLE_CONNECTIONS,
    UNJOINED_FLOOD,
    LONG_GROUP_NAMES,
    NEVER_READS,
    QUIET_TWO_PLAYERS,
    UNJOINED_TEXT_DATAGRAMS,
    JOINED_TEXTS,
    PASSWORDS,
    CONNECTION_FLOOD,
    EMPTY_FRAMES,
    HELD_UNKNOWN_FRAME,
    HELD_WRONG_PASSWORD,
    HELD_LONG_NAME,
    HELD_HALF_JOIN,
    HALF_CLOSED_JOINS
};

// The session's password: the good players know it.
constexpr const char* kPassword = "bench";
constexpr size_t kShortest = 16;
constexpr size_t kLongest = 4094;
constexpr int32_t kPackedConnections = 64;

bool Accept(NetMessage*) { return true; }

void PutInt(Bytes& bytes, int32_t value) { TestSupport::PutNetInt(bytes, value); }
Bytes Frame(int32_t type, const Bytes& payload) { return TestSupport::NetFrame(type, payload); }
Bytes JoinFrame(const std::string& name, const std::string& password = kPassword) {
    return TestSupport::JoinRequestFrame(name, password);
}

bool ReadFrames(OS::SocketHandle handle, Bytes& inbox, std::vector<Bytes>* frames);

// Sends every byte unless stop is raised; waits for room at most 50 ms at a
// time so that a stop is seen. A peer that drains reads what the host sends
// while it waits, as a good one would.
bool SendAll(OS::SocketHandle handle, const Bytes& bytes, const std::atomic<bool>& stop, bool drain = false) {
    size_t sent = 0;
    Bytes ignored;
    while (sent < bytes.size() && !stop) {
        const auto chunk = static_cast<int32_t>(std::min<size_t>(bytes.size() - sent, 1 << 16));
        const int32_t n = OS::SendOnSocket(handle, bytes.data() + sent, chunk);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && OS::GetLastSocketError() == OS::SocketError::WouldBlock) {
            OS::SocketWatch watch{handle, drain, true, false, false, false, false};
            OS::WaitForSockets(&watch, 1, 50);
            if (drain && watch.readable) ReadFrames(handle, ignored, nullptr);
        } else {
            return false;
        }
    }
    return sent == bytes.size();
}

// A non-blocking loopback stream connected to the host.
OS::SocketHandle ConnectTo(const Network::Address& host) {
    OS::SocketHandle handle = OS::CreateSocket(OS::SOCKET_KIND_STREAM);
    if (handle == OS::INVALID_SOCKET_HANDLE) return handle;
    OS::BindSocket(handle, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0));
    if (!OS::ConnectSocket(handle, host.GetSocketAddress())) {
        OS::CloseSocketHandle(handle);
        return OS::INVALID_SOCKET_HANDLE;
    }
    OS::SetSocketNonBlocking(handle, true);
    return handle;
}

// Reads what waits and cuts whole frames; false once the stream ended.
bool ReadFrames(OS::SocketHandle handle, Bytes& inbox, std::vector<Bytes>* frames) {
    uint8_t buffer[65536];
    for (;;) {
        const int32_t got = OS::ReceiveFromSocket(handle, buffer, sizeof(buffer));
        if (got == 0) return false;
        if (got < 0) {
            if (OS::GetLastSocketError() != OS::SocketError::WouldBlock) return false;
            break;
        }
        if (frames) inbox.insert(inbox.end(), buffer, buffer + got);
    }
    while (frames && inbox.size() >= 8) {
        const auto length = static_cast<size_t>(Network::GetFrameLength(inbox.data()));
        if (length < 8 || inbox.size() < length) break;
        frames->emplace_back(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(length));
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return true;
}

// The join's answer on the stream, while step() runs the host: the player
// id, or 0 when none came within the bound.
template <class Step>
int32_t AwaitJoinResult(OS::SocketHandle handle, Bytes& inbox, Step step) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        std::vector<Bytes> frames;
        if (!ReadFrames(handle, inbox, &frames)) return 0;
        for (const Bytes& frame : frames)
            if (Network::GetFrameType(frame.data()) == NET_MESSAGE_JOIN_RESULT && frame.size() == 12)
                return Network::ReadLittleEndianInt32(frame.data() + 8);
        step();
    }
    return 0;
}

// The good remote player: joined over a stream, its datagram socket on the
// stream's own port; a thread drains both and counts the sync blocks.
struct GoodPlayer {
    OS::SocketHandle stream = OS::INVALID_SOCKET_HANDLE;
    OS::SocketHandle datagrams = OS::INVALID_SOCKET_HANDLE;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> syncs{0};
    std::thread thread;

    bool Join(KivNet& net) {
        stream = ConnectTo(net.GetServerAddress());
        if (stream == OS::INVALID_SOCKET_HANDLE) return false;
        OS::SocketAddress local{};
        OS::GetSocketLocalAddress(stream, local);
        datagrams = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
        if (!OS::BindSocket(datagrams, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, OS::GetAddressPort(local))))
            return false;
        std::atomic<bool> never{false};
        Bytes inbox;
        if (!SendAll(stream, JoinFrame("good"), never)) return false;
        if (AwaitJoinResult(stream, inbox, [&] { net.Update(1.0f / 60.0f); }) <= 0) return false;
        thread = std::thread([this] {
            Bytes ignored;
            uint8_t buffer[2048];
            while (!stop) {
                OS::SocketWatch watches[2] = {{stream, true, false, false, false, false, false},
                                              {datagrams, true, false, false, false, false, false}};
                if (OS::WaitForSockets(watches, 2, 20) <= 0) continue;
                if (watches[0].readable) ReadFrames(stream, ignored, nullptr);
                if (watches[1].readable) {
                    OS::SocketAddress from{};
                    while (OS::ReceiveDatagram(datagrams, buffer, sizeof(buffer), from) > 0)
                        if (Network::GetFrameType(buffer) == NET_MESSAGE_OBJECT_SYNC) ++syncs;
                }
            }
        });
        OS::SetSocketNonBlocking(datagrams, true);
        return true;
    }
    ~GoodPlayer() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (stream != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(stream);
        if (datagrams != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(datagrams);
    }
};

// The hostile peers: their sockets and threads, ended and closed with the
// benchmark.
struct HostilePeers {
    std::atomic<bool> stop{false};
    std::vector<OS::SocketHandle> idle;
    std::vector<std::thread> threads;
    std::atomic<int64_t> rejoins{0};

    ~HostilePeers() {
        stop = true;
        for (std::thread& thread : threads) thread.join();
        for (OS::SocketHandle handle : idle) OS::CloseSocketHandle(handle);
    }

    bool Start(Hostile kind, KivNet& net) {
        const Network::Address host = net.GetServerAddress();
        // Ids are never given twice in a process: the host's own differs
        // from run to run.
        const int32_t hostId = net.GetLocalPlayer() ? net.GetLocalPlayer()->GetPlayerID() : 0;
        switch (kind) {
        case IDLE_CONNECTIONS:
            for (int32_t i = 0; i < kIdleConnections; ++i) {
                OS::SocketHandle handle = ConnectTo(host);
                if (handle == OS::INVALID_SOCKET_HANDLE) return false;
                idle.push_back(handle);
            }
            return true;
        case UNJOINED_FLOOD:
            threads.emplace_back([this, host] {
                const Bytes frame = Frame(NET_MESSAGE_TEXT, Bytes(static_cast<size_t>(Network::MAX_PAYLOAD_LENGTH), 'f'));
                while (!stop) {
                    OS::SocketHandle handle = ConnectTo(host);
                    while (handle != OS::INVALID_SOCKET_HANDLE && !stop && SendAll(handle, frame, stop)) {
                    }
                    if (handle != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(handle);
                    if (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            return true;
        case UNJOINED_TEXT_DATAGRAMS:
            threads.emplace_back([this, host, hostId] {
                const OS::SocketHandle handle = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
                OS::BindSocket(handle, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0));
                for (size_t length = kShortest; !stop; length = length == kLongest ? kShortest : length + 1) {
                    const Bytes frame = TestSupport::PrivateTextFrame(hostId + 1, hostId, length);
                    OS::SendDatagram(handle, frame.data(), static_cast<int32_t>(frame.size()), host.GetSocketAddress());
                    if (length % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                OS::CloseSocketHandle(handle);
            });
            return true;
        case PASSWORDS:
            threads.emplace_back([this, host] {
                OS::SocketHandle handle = OS::INVALID_SOCKET_HANDLE;
                Bytes ignored;
                for (size_t length = kShortest; !stop; length = length == kLongest ? kShortest : length + 1) {
                    // The host closes a connection that has not joined within
                    // the join time-out: the asker comes back.
                    if (handle == OS::INVALID_SOCKET_HANDLE) handle = ConnectTo(host);
                    if (handle == OS::INVALID_SOCKET_HANDLE) break;
                    if (!SendAll(handle, JoinFrame("asker", std::string(length, 'p')), stop, true) ||
                        !ReadFrames(handle, ignored, nullptr)) {
                        OS::CloseSocketHandle(handle);
                        handle = OS::INVALID_SOCKET_HANDLE;
                    }
                }
                if (handle != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(handle);
            });
            return true;
        case CONNECTION_FLOOD:
            threads.emplace_back([this, host] {
                while (!stop) {
                    const OS::SocketHandle handle = OS::CreateSocket(OS::SOCKET_KIND_STREAM);
                    if (handle == OS::INVALID_SOCKET_HANDLE) continue;
                    OS::SetSocketNonBlocking(handle, true);
                    OS::ConnectSocket(handle, host.GetSocketAddress());
                    // Lingering on with no time: the close resets the connection.
                    OS::SetSocketOption(handle, OS::SocketOption::NoLinger, false);
                    OS::CloseSocketHandle(handle);
                }
            });
            return true;
        case EMPTY_FRAMES:
            threads.emplace_back([this, host] {
                Bytes frames(64 * 1024);
                for (size_t at = 0; at < frames.size(); at += 8) Network::WriteFrame(frames.data() + at, 99, nullptr, 0);
                std::vector<OS::SocketHandle> packers(kPackedConnections, OS::INVALID_SOCKET_HANDLE);
                while (!stop) {
                    bool moved = false;
                    for (OS::SocketHandle& handle : packers) {
                        if (handle == OS::INVALID_SOCKET_HANDLE) handle = ConnectTo(host);
                        if (handle == OS::INVALID_SOCKET_HANDLE) continue;
                        const int32_t sent =
                            OS::SendOnSocket(handle, frames.data(), static_cast<int32_t>(frames.size()));
                        if (sent > 0) moved = true;
                        if (sent < 0 && OS::GetLastSocketError() != OS::SocketError::WouldBlock) {
                            OS::CloseSocketHandle(handle);
                            handle = OS::INVALID_SOCKET_HANDLE;
                        }
                    }
                    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                for (OS::SocketHandle handle : packers)
                    if (handle != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(handle);
            });
            return true;
        case HELD_UNKNOWN_FRAME:
        case HELD_WRONG_PASSWORD:
        case HELD_LONG_NAME:
        case HELD_HALF_JOIN:
            threads.emplace_back([this, host, kind] {
                const Bytes join = JoinFrame("holder");
                Bytes sent = kind == HELD_UNKNOWN_FRAME    ? Frame(99, Bytes())
                             : kind == HELD_WRONG_PASSWORD ? JoinFrame("holder", "wrong")
                             : kind == HELD_LONG_NAME      ? JoinFrame(std::string(65, 'n'))
                                                           : Bytes(join.begin(), join.begin() + 12);
                const bool asksAgain = kind == HELD_WRONG_PASSWORD || kind == HELD_LONG_NAME;
                struct Holder {
                    OS::SocketHandle handle = OS::INVALID_SOCKET_HANDLE;
                    Clock::time_point asked;
                };
                std::vector<Holder> holders(kPackedConnections);
                std::vector<OS::SocketWatch> watches(holders.size());
                Bytes ignored;
                while (!stop) {
                    for (size_t i = 0; i < holders.size(); ++i) {
                        Holder& holder = holders[i];
                        if (holder.handle == OS::INVALID_SOCKET_HANDLE) {
                            holder.handle = ConnectTo(host);
                            if (holder.handle != OS::INVALID_SOCKET_HANDLE) SendAll(holder.handle, sent, stop);
                            holder.asked = Clock::now();
                        }
                        watches[i] = {holder.handle, true, false, false, false, false, false};
                    }
                    // Waits for the host as such a peer would, without spinning.
                    OS::WaitForSockets(watches.data(), watches.size(), 5);
                    for (size_t i = 0; i < holders.size(); ++i) {
                        Holder& holder = holders[i];
                        if (holder.handle == OS::INVALID_SOCKET_HANDLE) continue;
                        // Answers are read and dropped; a closed place is taken again.
                        if (watches[i].readable && !ReadFrames(holder.handle, ignored, nullptr)) {
                            OS::CloseSocketHandle(holder.handle);
                            holder.handle = OS::INVALID_SOCKET_HANDLE;
                        } else if (asksAgain && Clock::now() - holder.asked >= std::chrono::seconds(1)) {
                            SendAll(holder.handle, sent, stop);
                            holder.asked = Clock::now();
                        }
                    }
                }
                for (Holder& holder : holders)
                    if (holder.handle != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(holder.handle);
            });
            return true;
        case HALF_CLOSED_JOINS:
            threads.emplace_back([this, host] {
                for (int i = 0; !stop; ++i) {
                    const OS::SocketHandle handle = ConnectTo(host);
                    if (handle == OS::INVALID_SOCKET_HANDLE) break;
                    if (SendAll(handle, JoinFrame("half" + std::to_string(i % 100)), stop)) {
                        ::shutdown(handle, SHUT_WR);
                        // Whatever comes, until the host closes or a second has passed.
                        Bytes ignored;
                        const auto end = Clock::now() + std::chrono::seconds(1);
                        while (!stop && Clock::now() < end && ReadFrames(handle, ignored, nullptr))
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    OS::CloseSocketHandle(handle);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            return true;
        case LONG_GROUP_NAMES:
        case JOINED_TEXTS:
        case NEVER_READS: {
            // Joined on the main thread (the host must step to answer),
            // then left to its thread.
            OS::SocketHandle handle = ConnectTo(host);
            Bytes inbox;
            std::atomic<bool> never{false};
            if (handle == OS::INVALID_SOCKET_HANDLE || !SendAll(handle, JoinFrame("hostile"), never)) return false;
            const int32_t id = AwaitJoinResult(handle, inbox, [&] { net.Update(1.0f / 60.0f); });
            if (id <= 0) return false;
            if (kind == JOINED_TEXTS) {
                threads.emplace_back([this, handle, id, hostId] {
                    Bytes ignored;
                    for (size_t length = kShortest; !stop; length = length == kLongest ? kShortest : length + 1) {
                        if (!SendAll(handle, TestSupport::PrivateTextFrame(id, hostId, length), stop, true)) break;
                        // It takes what the host sends, as a player that stays does.
                        ReadFrames(handle, ignored, nullptr);
                        if (length % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    OS::CloseSocketHandle(handle);
                });
            } else if (kind == LONG_GROUP_NAMES) {
                threads.emplace_back([this, handle, id] {
                    Bytes payload;
                    PutInt(payload, id);
                    PutInt(payload, 0);
                    payload.insert(payload.end(), static_cast<size_t>(Network::MAX_PAYLOAD_LENGTH - 64), 'g');
                    payload.push_back(0);
                    PutInt(payload, id);
                    for (int32_t group = 1000; !stop; ++group) {
                        Network::WriteLittleEndianInt32(payload.data() + 4, group);
                        if (!SendAll(handle, Frame(NET_MESSAGE_GROUP_CREATE, payload), stop, true)) break;
                        Bytes ignored;
                        ReadFrames(handle, ignored, nullptr);
                    }
                    OS::CloseSocketHandle(handle);
                });
            } else {
                threads.emplace_back([this, handle, host] {
                    // Never reads after its join. A few bytes now and then
                    // (a type the host ignores) tell it when the host has
                    // dropped it; then it comes back.
                    const Bytes junk = Frame(99, Bytes());
                    OS::SocketHandle current = handle;
                    while (!stop && current != OS::INVALID_SOCKET_HANDLE) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        const int32_t sent = OS::SendOnSocket(current, junk.data(), static_cast<int32_t>(junk.size()));
                        if (sent >= 0 || OS::GetLastSocketError() == OS::SocketError::WouldBlock) continue;
                        OS::CloseSocketHandle(current);
                        current = ConnectTo(host);
                        if (current != OS::INVALID_SOCKET_HANDLE && SendAll(current, JoinFrame("hostile"), stop))
                            ++rejoins;
                    }
                    if (current != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(current);
                });
            }
            return true;
        }
        case QUIET:
        case QUIET_TWO_PLAYERS: break;
        }
        return true;
    }
};

// The quiet means, one good player and two: a hostile peer that joined is a
// player too, and the host sends every object's state to it as well.
double g_quietMeanMs = 0.0;
double g_quietTwoMeanMs = 0.0;

void BM_HostFrame(benchmark::State& state) {
    const auto kind = static_cast<Hostile>(state.range(0));
    Core::CoreSystem core;
    KivNet net;
    NetObjects objects(net);
    const KivNetSettings settings = TestSupport::LoopbackNetSettings();
    net.SetSettings(settings);
    if (!net.Start(true, &Accept, Core::String("bench"), Core::String(kPassword), 5, 0, 60, settings.discoveryPort,
                   0) ||
        !net.Host(Core::String("host"), 8, 1, 1.0f)) {
        state.SkipWithError("no network");
        return;
    }
    const auto held = TestSupport::AddSyncedObjects(net, objects, kObjects);
    {
        GoodPlayer good, second;
        HostilePeers hostile;
        if (!good.Join(net) || (kind == QUIET_TWO_PLAYERS && !second.Join(net))) {
            state.SkipWithError("the good player could not join");
            net.Shutdown();
            return;
        }
        if (!hostile.Start(kind, net)) {
            state.SkipWithError("the hostile peer could not start");
            net.Shutdown();
            return;
        }
        // Let the hostile peer get going before the frames are measured.
        for (int i = 0; i < 30; ++i) net.Update(1.0f / 60.0f);

        const Bytes reliable(static_cast<size_t>(kReliableBytes), 'r');
        double worstMs = 0.0, totalMs = 0.0;
        float x = 0.0f;
        for (auto _ : state) {
            const auto begin = Clock::now();
            x += 1.0f;
            for (auto& object : held) object->SetPositionXY(x, 0.0f);
            net.Update(1.0f / 60.0f);
            net.SendMessage(NET_MESSAGE_DATA, reliable.data(), kReliableBytes, nullptr, true);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
        }
        const double meanMs = totalMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
        if (kind == QUIET) g_quietMeanMs = meanMs;
        if (kind == QUIET_TWO_PLAYERS) g_quietTwoMeanMs = meanMs;
        state.counters["worst_ms"] = worstMs;
        if (g_quietMeanMs > 0.0) state.counters["x_quiet"] = meanMs / g_quietMeanMs;
        if (g_quietTwoMeanMs > 0.0 && (kind == LONG_GROUP_NAMES || kind == NEVER_READS || kind == JOINED_TEXTS))
            state.counters["x_quiet2"] = meanMs / g_quietTwoMeanMs;
        state.counters["syncs_received"] = static_cast<double>(good.syncs.load());
        if (kind == NEVER_READS) state.counters["rejoins"] = static_cast<double>(hostile.rejoins.load());
        state.counters["players"] = net.GetAllPlayers()->GetSize();
        state.counters["groups"] = static_cast<double>(net.GetGroups().size());
        hostile.stop = true;
        net.Shutdown();
    }
}
// Fixed frames (ten seconds of game time each); a peer that stalls the host
// makes the run longer, never endless: each stall is bounded by the send
// stall limit.
BENCHMARK(BM_HostFrame)
    ->ArgName("hostile")
    ->Arg(QUIET)
    ->Arg(QUIET_TWO_PLAYERS)
    ->Arg(IDLE_CONNECTIONS)
    ->Arg(UNJOINED_FLOOD)
    ->Arg(LONG_GROUP_NAMES)
    ->Arg(NEVER_READS)
    ->Arg(UNJOINED_TEXT_DATAGRAMS)
    ->Arg(JOINED_TEXTS)
    ->Arg(PASSWORDS)
    ->Arg(CONNECTION_FLOOD)
    ->Arg(EMPTY_FRAMES)
    ->Arg(HELD_UNKNOWN_FRAME)
    ->Arg(HELD_WRONG_PASSWORD)
    ->Arg(HELD_LONG_NAME)
    ->Arg(HELD_HALF_JOIN)
    ->Arg(HALF_CLOSED_JOINS)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
