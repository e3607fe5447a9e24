// The host's share of a frame in a network game that keeps 200 objects in
// step: each object's sync block goes to one remote player 20 times a
// second, over loopback UDP to a plain socket of this process that drains
// them. One iteration is one 1/60 s frame of the network step (about every
// third frame is a send tick); with the argument 1 every iteration is a send
// tick, the worst frame. Goal: under 1 ms per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/Core_CoreSystem.h"
#include "framework/Brimwork_NetObjects.h"
#include "network/Brimwork_KivNet.h"
#include "os/OS_Socket.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_SyncedObjects.h"

namespace {

using namespace Brimwork;

constexpr int32_t kObjects = 200;
constexpr int32_t kSendsPerSecond = 20;

bool Accept(NetMessage*) { return true; }

// A remote player's datagram socket: counts what arrives.
struct Receiver {
    OS::SocketHandle socket = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> received{0};
    std::thread thread;
    Receiver() {
        OS::BindSocket(socket, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0));
        OS::SocketAddress bound{};
        OS::GetSocketLocalAddress(socket, bound);
        port = OS::GetAddressPort(bound);
        thread = std::thread([this] {
            uint8_t buffer[2048];
            while (!stop) {
                if (!OS::WaitForSocket(socket, false, 50)) continue;
                OS::SocketAddress from{};
                if (OS::ReceiveDatagram(socket, buffer, sizeof(buffer), from) > 0) ++received;
            }
        });
    }
    ~Receiver() {
        stop = true;
        thread.join();
        OS::CloseSocketHandle(socket);
    }
};

void BM_HostSyncsObjects(benchmark::State& state) {
    Core::CoreSystem core;
    Receiver receiver;
    {
        KivNet net;
        NetObjects objects(net);
        const KivNetSettings settings = TestSupport::LoopbackNetSettings();
        net.SetSettings(settings);
        if (!net.Start(true, &Accept, Core::String("bench"), Core::String(), 0, 0, kSendsPerSecond,
                       settings.discoveryPort, 0) ||
            !net.Host(Core::String("host"), 4, 1, 1.0f)) {
            state.SkipWithError("no network");
            return;
        }
        Network::Address address;
        address.SetIPv4(OS::IPV4_LOOPBACK);
        address.SetPort(receiver.port);
        address.UpdateText();
        Core::SmartPointer<KivPlayer> remote(new KivPlayer(Core::String("remote"), false, false, address));
        remote->SetPlayerID(1000);
        net.AddPlayer(remote.Get());

        const auto held = TestSupport::AddSyncedObjects(net, objects, kObjects);
        float x = 0.0f;
        for (auto _ : state) {
            x += 1.0f;
            for (auto& object : held) object->SetPositionXY(x, 0.0f);
            net.Update(state.range(0) ? 1.0f / kSendsPerSecond : 1.0f / 60.0f);
        }
        state.counters["syncs_sent_per_frame"] =
            benchmark::Counter(state.range(0) ? kObjects : static_cast<double>(kObjects) * kSendsPerSecond / 60.0);
        net.Shutdown();
    }
    state.counters["datagrams_received"] = static_cast<double>(receiver.received.load());
}
BENCHMARK(BM_HostSyncsObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
