// Loopback messages per second between two sessions whose users dispatch
// their events themselves (caller-driven, as the framework does): a TCP
// stream at 64 bytes and at 1 KiB, and UDP datagrams at 64 bytes. Each
// iteration sends a batch and dispatches the receiver until the whole batch
// has arrived. Goal: at least 100,000 messages per second at 64 bytes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "network/Network_Kiv_Session.h"
#include "os/OS_Socket.h"
#include "support/TestSupport_Loopback.h"

namespace {

constexpr int32_t kBatch = 1000;
constexpr int32_t kStream = 3;
constexpr int32_t kDatagram = 5;

struct Counter {
    std::atomic<int64_t> messages{0};
    std::atomic<int64_t> accepted{0};
    std::atomic<int64_t> connected{0};
};

bool Count(Network::Event& event) {
    auto* counter = static_cast<Counter*>(event.session->GetUserData());
    if (event.kind == Network::EVENT_MESSAGE_RECEIVED) ++counter->messages;
    if (event.kind == Network::EVENT_CONNECTION_ACCEPTED && !event.flag) ++counter->accepted;
    if (event.kind == Network::EVENT_CONNECT_FINISHED && !event.flag) ++counter->connected;
    return true;
}

using TestSupport::Loopback;

struct Endpoint {
    Counter counter;
    Network::Kiv_Session session;
    Endpoint() {
        session.SetLocalAddressSetting(Core::String("127.0.0.1"));
        session.SetUserData(&counter);
        session.Create(Core::String("bench"), Core::String(), false, &Count, 0, false, 0, 0, 1);
    }
    void Pump() { session.DispatchEvents(5, 1, nullptr, nullptr); }
    // Bounded only so that a broken build cannot hang the run.
    template <class Predicate>
    bool PumpUntil(Predicate done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) Pump();
        return done();
    }
};

void RunBatches(benchmark::State& state, Endpoint& sender, Endpoint& receiver, int32_t socketId,
                const Network::Address& destination, int32_t size) {
    const std::string payload(static_cast<size_t>(size), 'p');
    int64_t expected = receiver.counter.messages;
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) {
            if (!sender.session.Send(socketId, i, payload.data(), size, destination, nullptr)) {
                state.SkipWithError("send failed");
                return;
            }
            // Keep the receiver's queue moving while the batch goes out.
            if ((i & 63) == 63) receiver.session.DispatchEvents(0, 0, nullptr, nullptr);
        }
        expected += kBatch;
        if (!receiver.PumpUntil([&] { return receiver.counter.messages >= expected; })) {
            state.SkipWithError("messages lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * (size + 8));
}

void BM_TcpMessages(benchmark::State& state) {
    Endpoint server, client;
    if (!server.session.StartListening(Loopback(), 4)) {
        state.SkipWithError("listen failed");
        return;
    }
    Network::Address listening;
    server.session.GetLocalAddress(Network::SOCKET_ID_LISTEN, listening);
    client.session.OpenSocket(kStream, Network::SOCKET_TYPE_STREAM, Loopback(), Network::MODE_THREAD_RECEIVES,
                              Network::OPTION_NON_BLOCKING | Network::OPTION_NO_DELAY);
    client.session.Connect(kStream, listening);
    if (!client.PumpUntil([&] { return client.counter.connected == 1; }) ||
        !server.PumpUntil([&] { return server.counter.accepted == 1; })) {
        state.SkipWithError("connect failed");
        return;
    }
    RunBatches(state, client, server, kStream, listening, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_TcpMessages)->Arg(64)->Arg(1024)->UseRealTime();

void BM_UdpMessages(benchmark::State& state) {
    Endpoint server, client;
    server.session.OpenSocket(kDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(), Network::MODE_THREAD_RECEIVES,
                              Network::OPTION_NON_BLOCKING);
    client.session.OpenSocket(kDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0, Network::OPTION_NON_BLOCKING);
    Network::Address destination;
    server.session.GetLocalAddress(kDatagram, destination);
    // Datagrams that find a full receive buffer are lost; batches stay small
    // enough for the system's default buffer.
    const int32_t size = static_cast<int32_t>(state.range(0));
    const std::string payload(static_cast<size_t>(size), 'u');
    int64_t expected = 0;
    constexpr int32_t kDatagramBatch = 100;
    for (auto _ : state) {
        for (int32_t i = 0; i < kDatagramBatch; ++i)
            client.session.Send(kDatagram, i, payload.data(), size, destination, nullptr);
        expected += kDatagramBatch;
        if (!server.PumpUntil([&] { return server.counter.messages >= expected; })) {
            state.SkipWithError("datagrams lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDatagramBatch);
}
BENCHMARK(BM_UdpMessages)->Arg(64)->UseRealTime();

}  // namespace
