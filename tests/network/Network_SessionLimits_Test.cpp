// What a session lets its peers hold: every connection is read however many
// there are, accepted connections wait to be admitted for a bounded time and
// in bounded number, received messages waiting for dispatch have a byte
// budget, and stream sends wait in a bounded queue instead of on the peer.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "NetworkTestSupport.h"

namespace {

using namespace NetworkTest;
using Network::Address;

// Whether the peer of a raw connection has closed it: readable with nothing
// to read.
bool ClosedByPeer(RawSocket& socket) {
    uint8_t byte;
    return OS::WaitForSocket(socket.Handle(), false, 0) && OS::ReceiveFromSocket(socket.Handle(), &byte, 1) == 0;
}

// Connects three raw peers to the listening server, each seen accepted,
// and admits the first: the other two wait.
void ConnectThreeAndAdmitTheFirst(LoopbackSession& server, const Address& address,
                                  std::vector<std::unique_ptr<RawSocket>>& peers) {
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        ASSERT_TRUE(peers.back()->Connect(address));
        const uint16_t port = peers.back()->Port();
        ASSERT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_CONNECTION_ACCEPTED, port); }));
    }
    EXPECT_TRUE(server->AdmitPeer(Network::SOCKET_ID_LISTEN, Loopback(peers[0]->Port())));
}

TEST(SessionLimits, EveryConnectionIsReadHoweverManyThereAre) {
    RaiseDescriptorLimit(2048);
    LoopbackSession server;
    const Address address = server.Listen();
    auto idle = IdleConnections(address.GetPort(), 200);
    RawSocket good(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(good.Connect(address));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 201; }));

    // The newest connection and the oldest idle one are both heard.
    ASSERT_TRUE(good.SendAll(Frame(7, "from the 201st")));
    ASSERT_TRUE(idle.front()->SendAll(Frame(8, "from the first")));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == 2; }));
    EXPECT_TRUE(server.Has(Network::EVENT_MESSAGE_RECEIVED, good.Port()));
    EXPECT_TRUE(server.Has(Network::EVENT_MESSAGE_RECEIVED, idle.front()->Port()));
}

// With admission, a connection the user does not admit in time is closed,
// and at most three wait at once: a fourth closes the oldest. First with a
// time-out of a minute, which none reaches: the oldest go at once, whatever
// the load. Then with a time-out of a second: every connection not admitted
// goes, none before its time-out (counted from before it connected, so a
// busy machine only makes the close later).
TEST(SessionLimits, UnadmittedConnectionsAreClosedOldestFirstAndAfterTheTimeOut) {
    Network::SessionLimits limits;
    limits.admissionTimeoutMs = 60000;
    limits.maxUnadmittedPeers = 3;
    {
        LoopbackSession server(false, 0, limits);
        const Address address = server.Listen();
        std::vector<std::unique_ptr<RawSocket>> peers;
        ASSERT_NO_FATAL_FAILURE(ConnectThreeAndAdmitTheFirst(server, address, peers));
        EXPECT_FALSE(server->AdmitPeer(Network::SOCKET_ID_LISTEN, Loopback(1)));
        // Two more: the oldest waiting one (the second) goes.
        for (int i = 0; i < 2; ++i) {
            peers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
            ASSERT_TRUE(peers.back()->Connect(address));
        }
        ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_PEER_CLOSED) == 1; }));
        EXPECT_TRUE(server.Has(Network::EVENT_PEER_CLOSED, peers[1]->Port()));
        // Three wait now (third, fourth, fifth) and another comes: the third goes.
        peers.push_back(std::make_unique<RawSocket>(OS::SOCKET_KIND_STREAM));
        ASSERT_TRUE(peers.back()->Connect(address));
        ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_PEER_CLOSED) == 2; }));
        EXPECT_TRUE(server.Has(Network::EVENT_PEER_CLOSED, peers[2]->Port()));
        EXPECT_TRUE(TestSupport::PollUntil([&] { return ClosedByPeer(*peers[1]) && ClosedByPeer(*peers[2]); }));
        for (size_t i = 3; i < peers.size(); ++i) EXPECT_FALSE(ClosedByPeer(*peers[i])) << i;
    }

    limits.admissionTimeoutMs = 1000;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawSocket>> peers;
    ASSERT_NO_FATAL_FAILURE(ConnectThreeAndAdmitTheFirst(server, address, peers));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_PEER_CLOSED) == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    for (size_t i = 1; i < peers.size(); ++i) EXPECT_TRUE(TestSupport::PollUntil([&] { return ClosedByPeer(*peers[i]); }));
    // The admitted one stays and is heard.
    EXPECT_FALSE(ClosedByPeer(*peers[0]));
    ASSERT_TRUE(peers[0]->SendAll(Frame(1, "still here")));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
    EXPECT_TRUE(server.Has(Network::EVENT_MESSAGE_RECEIVED, peers[0]->Port()));
}

// With admission, connections that ended before they were taken from the
// listening queue, reset or closed without a byte, are closed unreported;
// one that sent something before it closed is heard, and a live one waits to
// be admitted.
TEST(SessionLimits, ConnectionsThatEndedUnheardBeforeTheyWereTakenAreNotReported) {
    Network::SessionLimits limits;
    limits.admissionTimeoutMs = 30000;
    // What waits for dispatch, the first connection's report, holds the
    // queue: nothing more is taken from the listening socket until then.
    limits.receiveBudgetBytes = 1;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    RawSocket first(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(first.Connect(address));
    ASSERT_TRUE(TestSupport::PollUntil([&] { return server->GetEventQueue().GetQueuedBytes() > 0; }));

    std::vector<uint16_t> ended;
    for (int i = 0; i < 4; ++i) {
        // Half reset, half closed in order.
        RawSocket gone(OS::SOCKET_KIND_STREAM);
        ASSERT_TRUE(gone.Connect(address));
        ended.push_back(gone.Port());
        if (i % 2) gone.Reset();
    }
    RawSocket said(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(said.Connect(address));
    ASSERT_TRUE(said.SendAll(Frame(3, "then gone")));
    const uint16_t saidPort = said.Port();
    said.Close();
    RawSocket live(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(live.Connect(address));

    ASSERT_TRUE(server.PumpUntil([&] {
        return server.Has(Network::EVENT_CONNECTION_ACCEPTED, live.Port()) &&
               server.Has(Network::EVENT_MESSAGE_RECEIVED, saidPort);
    }));
    // A little longer, for anything reported late.
    TestSupport::StepUntil([] { return false; }, [&] { server.Pump(); }, 1);
    EXPECT_TRUE(server.Has(Network::EVENT_CONNECTION_ACCEPTED, first.Port()));
    EXPECT_TRUE(server.Has(Network::EVENT_CONNECTION_ACCEPTED, saidPort));
    EXPECT_EQ(server.Count(Network::EVENT_CONNECTION_ACCEPTED), 3u);
    for (const uint16_t port : ended) {
        EXPECT_FALSE(server.Has(Network::EVENT_CONNECTION_ACCEPTED, port)) << port;
        for (const Seen& seen : server.Events()) EXPECT_NE(seen.port, port) << seen.kind;
    }
}

// A connection that sends more than its share while nobody dispatches is
// no longer read (the system's buffers hold its sender back); the others are.
// Once dispatched, every message arrives, in order: nothing is lost.
TEST(SessionLimits, ReceivedMessagesWaitingForDispatchStayWithinTheirBudget) {
    Network::SessionLimits limits;
    limits.receiveBudgetBytes = 4 << 20;
    limits.socketReceiveBudgetBytes = 1 << 20;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    RawSocket flooder(OS::SOCKET_KIND_STREAM), good(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(flooder.Connect(address));
    ASSERT_TRUE(good.Connect(address));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 2; }));

    constexpr int kFrames = 64;
    const std::string chunk(128 * 1024, 'f');
    std::thread flood([&] {
        for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(flooder.SendAll(Frame(i, chunk)));
    });
    const Network::EventQueue& queue = server->GetEventQueue();
    // The flooder reaches its share and stays there.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedBytes() >= limits.socketReceiveBudgetBytes; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One read cuts at most a little over one frame beyond the share.
    const int64_t slack = int64_t(Network::MAX_FRAME_LENGTH) + (256 << 10);
    EXPECT_LE(queue.GetQueuedBytes(), limits.socketReceiveBudgetBytes + slack);
    // The good connection is still read.
    const int64_t before = queue.GetQueuedBytes();
    ASSERT_TRUE(good.SendAll(Frame(1000, "good")));
    EXPECT_TRUE(TestSupport::PollUntil([&] { return queue.GetQueuedBytes() > before; }));

    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == kFrames + 1; }, 60));
    flood.join();
    int32_t next = 0;
    for (const Seen& seen : server.Events()) {
        if (seen.kind != Network::EVENT_MESSAGE_RECEIVED || seen.port != flooder.Port()) continue;
        EXPECT_EQ(seen.messageType, next++);
        EXPECT_EQ(seen.payload.size(), chunk.size());
    }
    EXPECT_EQ(next, kFrames);
    EXPECT_EQ(queue.GetQueuedBytes(), 0);
}

// A stream send never waits for the peer: what the peer has not taken waits
// in the connection's queue and reaches it whole and in order once it reads.
// A send that waited for the peer used to wait up to the stall limit; with
// that limit a minute, such a wait stands far above what a busy machine
// makes of a send's own time.
TEST(SessionLimits, StreamSendsQueueWhatThePeerHasNotTakenAndDeliverItInOrder) {
    Network::SessionLimits limits;
    limits.sendStallLimitMs = 60000;
    LoopbackSession server(false, 0, limits);
    const Address address = server.Listen();
    RawSocket reader(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(reader.Connect(address));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));

    constexpr int kFrames = 24;
    const std::string chunk(256 * 1024, 'q');
    for (int i = 0; i < kFrames; ++i) {
        bool sent = false;
        const double took = OwnMilliseconds([&] {
            sent = server->Send(Network::SOCKET_ID_LISTEN, i, chunk.data(), static_cast<int32_t>(chunk.size()),
                                Loopback(reader.Port()), nullptr);
        });
        ASSERT_TRUE(sent);
        EXPECT_LT(took, 10000.0);
    }
    for (int i = 0; i < kFrames; ++i) {
        std::vector<uint8_t> frame(chunk.size() + 8);
        size_t have = 0;
        while (have < frame.size() && OS::WaitForSocket(reader.Handle(), false, 10000)) {
            const int32_t got =
                OS::ReceiveFromSocket(reader.Handle(), frame.data() + have, static_cast<int32_t>(frame.size() - have));
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        ASSERT_EQ(have, frame.size());
        EXPECT_EQ(Network::GetFrameType(frame.data()), i);
        EXPECT_EQ(std::string(frame.begin() + 8, frame.end()), chunk);
    }
}

// A peer that never reads: its connection is closed once the queue would
// pass its limit, or once nothing of the queue moved for the stall limit.
TEST(SessionLimits, APeerThatNeverReadsIsClosedAtTheQueueLimitOrAfterTheStall) {
    struct Case {
        const char* name;
        int64_t queueBytes;
        int32_t stallMs;
    };
    for (const Case& c : {Case{"queue limit", 2 << 20, 60000}, Case{"stall", int64_t(1) << 30, 300}}) {
        SCOPED_TRACE(c.name);
        Network::SessionLimits limits;
        limits.sendQueueBytes = c.queueBytes;
        limits.sendStallLimitMs = c.stallMs;
        LoopbackSession server(false, 0, limits);
        const Address address = server.Listen();
        RawSocket deaf(OS::SOCKET_KIND_STREAM);
        ASSERT_TRUE(deaf.Connect(address));
        ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));
        const std::string chunk(256 * 1024, 'd');
        bool refused = false;
        for (int i = 0; i < 400 && !refused; ++i) {
            refused = !server->Send(Network::SOCKET_ID_LISTEN, 1, chunk.data(), static_cast<int32_t>(chunk.size()),
                                    Loopback(deaf.Port()), nullptr);
            if (!refused && server.Count(Network::EVENT_PEER_CLOSED) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server.Pump();
        }
        EXPECT_TRUE(refused);
        EXPECT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_PEER_CLOSED, deaf.Port()); }));
    }
}

}  // namespace
