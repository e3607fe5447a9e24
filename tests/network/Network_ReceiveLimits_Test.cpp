// What a session takes in from its peers when they send more than it lets
// wait: the receive budget holds per message, what is not cut yet stays
// with the connection in order, and only a connection whose request to be
// admitted awaits its answer keeps its place against newcomers.

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "NetworkTestSupport.h"
#include "network/Network_Frame.h"
#include "network/Network_StreamReassembler.h"

namespace {

using namespace NetworkTest;
using Network::Address;
using Network::MessageList;

// Empty frames numbered from first by their type.
std::vector<uint8_t> EmptyFrames(int32_t first, int32_t count) {
    std::vector<uint8_t> frames(size_t(count) * 8);
    for (int32_t i = 0; i < count; ++i) Network::WriteFrame(frames.data() + size_t(i) * 8, first + i, nullptr, 0);
    return frames;
}

// Whether the peer of a raw connection has closed it: readable with nothing
// to read.
bool ClosedByPeer(RawSocket& socket) {
    uint8_t byte;
    return OS::WaitForSocket(socket.Handle(), false, 0) && OS::ReceiveFromSocket(socket.Handle(), &byte, 1) == 0;
}

// A read stops once what it cut is charged its allowance, within one
// message; what it leaves is cut first by the next read, before anything more
// is taken from the system.
TEST(ReceiveLimits, AReadStopsAtItsAllowanceAndTheRestFollowsInOrder) {
    struct Case {
        const char* name;
        int64_t allowance;
        int64_t perMessage;
    } cases[] = {
        {"one message a read", 1, 0},
        {"three empty frames as a session charges them", 3 * 264, 256},
        {"a few hundred", 64 * 1024, 256},
    };
    constexpr int32_t kFrames = 2000;
    for (const Case& c : cases) {
        StreamPair pair;
        ASSERT_TRUE(pair.client->SendAll(EmptyFrames(0, kFrames)));
        ASSERT_TRUE(pair.ServerHolds(kFrames * 8));
        Network::StreamReassembler reassembler(pair.server->Handle());
        int32_t next = 0;
        for (int reads = 0; next < kFrames && reads < kFrames; ++reads) {
            MessageList messages;
            const int32_t waitingBefore = OS::GetPendingByteCount(pair.server->Handle());
            // As the socket thread reads: the handle only when it is ready.
            const Network::StreamAllowance allowance{c.allowance, c.perMessage,
                                                     OS::WaitForSocket(pair.server->Handle(), false, 0)};
            ASSERT_FALSE(reassembler.Read(messages, allowance)) << c.name;
            ASSERT_FALSE(messages.empty()) << c.name;
            // Charged below the allowance before its last message.
            EXPECT_LT(int64_t(messages.size() - 1) * (8 + c.perMessage), c.allowance) << c.name;
            for (uint8_t* message : messages) {
                ASSERT_EQ(Network::GetFrameType(message), next++) << c.name;
            }
            Network::ReleaseMessages(messages);
            // While whole messages are held, the system keeps the rest.
            if (reads > 0 && reassembler.HoldsWholeMessage()) {
                EXPECT_EQ(OS::GetPendingByteCount(pair.server->Handle()), waitingBefore) << c.name;
            }
        }
        EXPECT_EQ(next, kFrames) << c.name;
        EXPECT_FALSE(reassembler.HoldsWholeMessage()) << c.name;
    }
}

// Four connections of empty frames while nothing is dispatched: what waits
// is within the budget, one message a connection beside. Dispatched, every
// frame arrives, each connection's in order.
TEST(ReceiveLimits, EmptyFramesWaitWithinTheBudgetAndArriveInOrder) {
    Network::SessionLimits limits;
    limits.receiveBudgetBytes = 64 * 1024;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    constexpr int kConnections = 4;
    constexpr int32_t kFrames = 32768;  // one read of the system's, each
    std::vector<std::unique_ptr<RawSocket>> peers;
    for (int i = 0; i < kConnections; ++i) {
        peers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        ASSERT_TRUE(peers.back()->Connect(address));
    }
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == kConnections; }));
    const std::vector<uint8_t> frames = EmptyFrames(0, kFrames);
    // Sent as the system takes them: it holds the rest back once the
    // session stops reading.
    std::thread sender([&] {
        for (auto& peer : peers) EXPECT_TRUE(peer->SendAll(frames));
    });

    const Network::EventQueue& queue = server->GetEventQueue();
    const int64_t oneEach = kConnections * (8 + Network::Kiv_Session::EVENT_CHARGE_BYTES);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedBytes() >= limits.receiveBudgetBytes; }));
    int64_t largest = 0;
    for (int i = 0; i < 20; ++i) {
        largest = std::max(largest, queue.GetQueuedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(largest, limits.receiveBudgetBytes + oneEach);

    ASSERT_TRUE(server.PumpUntil(
        [&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == size_t(kConnections) * kFrames; }, 120));
    sender.join();
    std::map<uint16_t, int32_t> next;
    for (const Seen& seen : server.Events()) {
        if (seen.kind == Network::EVENT_MESSAGE_RECEIVED) {
            ASSERT_EQ(seen.messageType, next[seen.port]++);
        }
    }
    EXPECT_EQ(next.size(), size_t(kConnections));
}

// At the cap of connections waiting to be admitted, the oldest that has had a
// whole message handed out goes first, then the oldest of the others: a
// message that is not a request to be admitted, or a request already handled,
// keeps no place. Only one whose request waits for dispatch stays; when every
// one waiting awaits its answer, the newcomer goes.
TEST(ReceiveLimits, OnlyARequestAwaitingItsAnswerKeepsAWaitingPlace) {
    constexpr int32_t kRequest = 1;
    Network::SessionLimits limits;
    limits.admissionTimeoutMs = 60000;
    limits.maxUnadmittedPeers = 3;
    limits.admissionRequestType = kRequest;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    std::vector<std::unique_ptr<RawSocket>> peers;
    // Nothing is dispatched until said: a request read waits for its answer.
    auto connect = [&](const std::vector<uint8_t>& sent) -> RawSocket& {
        peers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        EXPECT_TRUE(peers.back()->Connect(address));
        if (!sent.empty()) {
            EXPECT_TRUE(peers.back()->SendAll(sent));
        }
        return *peers.back();
    };
    // What was sent is read once the session has queued the events for it
    // (nothing is dispatched meanwhile): waited for by count, however slow
    // the machine, with a limit only against a hang.
    const Network::EventQueue& queue = server->GetEventQueue();
    auto settle = [&](size_t queued) {
        ASSERT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedCount() >= queued; }, 60.0))
            << queue.GetQueuedCount() << " events queued, " << queued << " awaited";
    };
    auto closed = [&](RawSocket& peer) { return TestSupport::PollUntil([&] { return ClosedByPeer(peer); }, 10.0); };
    auto open = [&](std::initializer_list<RawSocket*> kept) {
        for (RawSocket* peer : kept) EXPECT_FALSE(ClosedByPeer(*peer)) << peer->Port();
    };

    RawSocket& silent = connect({});
    RawSocket& requester = connect(Frame(kRequest, "let me in"));
    RawSocket& other = connect(Frame(2, "anything else"));
    settle(5);  // three connections, two messages
    // The cap: the one heard goes before the older silent one.
    RawSocket& fourth = connect({});
    EXPECT_TRUE(closed(other));
    open({&silent, &requester, &fourth});
    // None heard but the one awaiting its answer: the oldest of the others.
    RawSocket& fifth = connect({});
    EXPECT_TRUE(closed(silent));
    open({&requester, &fourth, &fifth});
    // The request handled (answered or not): it keeps no place any more, not
    // even by asking again.
    ASSERT_TRUE(server.PumpUntil([&] { return queue.GetQueuedCount() == 0; }));
    ASSERT_TRUE(requester.SendAll(Frame(kRequest, "let me in, again")));
    settle(1);
    RawSocket& sixth = connect({});
    EXPECT_TRUE(closed(requester));
    open({&fourth, &fifth, &sixth});
    // Every one waiting awaits its answer: the newcomer goes.
    for (RawSocket* peer : {&fourth, &fifth, &sixth}) ASSERT_TRUE(peer->SendAll(Frame(kRequest, "me too")));
    settle(6);  // the request again, the sixth's connection, the requester's end, three requests
    RawSocket& late = connect({});
    EXPECT_TRUE(closed(late));
    open({&fourth, &fifth, &sixth});
    // Those kept are heard.
    ASSERT_TRUE(server.PumpUntil([&] {
        size_t heard = 0;
        for (const Seen& seen : server.Events())
            heard += seen.kind == Network::EVENT_MESSAGE_RECEIVED && seen.messageType == kRequest &&
                     seen.payload == "me too";
        return heard == 3;
    }));
}

// A connection waiting to be admitted has one message waiting for dispatch at
// a time: connections that never join cost the step one message each, and
// nothing of what they sent is lost. Admitted, it is read as any other.
TEST(ReceiveLimits, AConnectionNotAdmittedYetHasOneMessageWaitingAtATime) {
    Network::SessionLimits limits;
    limits.admissionTimeoutMs = 60000;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    RawSocket peer(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(peer.Connect(address));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));
    constexpr int32_t kFrames = 100;
    ASSERT_TRUE(peer.SendAll(EmptyFrames(0, kFrames)));

    const Network::EventQueue& queue = server->GetEventQueue();
    const int64_t oneMessage = 8 + Network::Kiv_Session::EVENT_CHARGE_BYTES;
    ASSERT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedBytes() >= oneMessage; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(queue.GetQueuedBytes(), oneMessage);

    // Dispatched one by one, all of them come, in order.
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == kFrames; }));
    int32_t next = 0;
    for (const Seen& seen : server.Events()) {
        if (seen.kind == Network::EVENT_MESSAGE_RECEIVED) {
            EXPECT_EQ(seen.messageType, next++);
        }
    }
    // Admitted: what it sends waits together.
    ASSERT_TRUE(server->AdmitPeer(Network::SOCKET_ID_LISTEN, Loopback(peer.Port())));
    ASSERT_TRUE(peer.SendAll(EmptyFrames(kFrames, kFrames)));
    EXPECT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedBytes() == kFrames * oneMessage; }));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == 2 * kFrames; }));
}

}  // namespace
