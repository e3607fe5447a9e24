/*
 * Exercises a session end to end over loopback: opening and closing sockets by id, background and
 * blocking connects, framed messages both ways, synchronous receives on unwatched sockets,
 * datagram filtering, queued sends, the order of close reports, threaded dispatch, and peers that
 * break the framing. Each test drives a LoopbackSession, whose Pump and PumpUntil dispatch posted
 * events and record them as Seen entries that Count, Has and Events then inspect. RawSocket plays
 * the plain peer on the far end. ConnectedPair and SynchronousStream build the two recurring
 * setups: a watched client stream connected to a listening session, and an unwatched stream read
 * through Receive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NetworkTestSupport.h"
#include "network/Network_StreamReassembler.h"

namespace {

using namespace NetworkTest;
using Network::Address;

// Socket ids used by the tests; the client stream and client datagram take different ids, since
// opening an id already open gives nullptr.
constexpr int32_t kClientStream = 3;
// The server's datagram socket takes the session's own reserved id rather than a number chosen
// here.
constexpr int32_t kServerDatagram = Network::SOCKET_ID_SERVER_DATAGRAM;
constexpr int32_t kClientDatagram = 5;

// A client session whose stream (id 3) connects in the background to a
// server session's listener; both sides watched by their socket threads.
struct ConnectedPair {
    // Two separate sessions in one process: each has its own socket list and its own recorded
    // events.
    LoopbackSession server, client;
    // serverAddress is the listener's bound address; clientAddress is the client stream's local
    // address, which is also the address the server reports for the accepted connection.
    Address serverAddress, clientAddress;

    ConnectedPair() {
        serverAddress = server.Listen();
        // Non-blocking, so Connect only starts the attempt and its outcome comes later as
        // EVENT_CONNECT_FINISHED; MODE_THREAD_RECEIVES hands reading to the socket thread, so
        // messages reach the test through Pump.
        EXPECT_NE(client->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(),
                                     Network::MODE_THREAD_RECEIVES, Network::OPTION_NON_BLOCKING),
                  nullptr);
        // Read before connecting so its port can be matched against the server's accept report
        // below.
        EXPECT_TRUE(client->GetLocalAddress(kClientStream, clientAddress));
        EXPECT_TRUE(client->Connect(kClientStream, serverAddress));
        // EXPECT rather than ASSERT because a constructor cannot return early; each side is pumped
        // in turn, the client for its connect result and then the server for its accept.
        EXPECT_TRUE(client.PumpUntil([&] { return client.Count(Network::EVENT_CONNECT_FINISHED) == 1; }));
        EXPECT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));
        // Flags 0 mean success; each report names the other side's port.
        EXPECT_TRUE(client.Has(Network::EVENT_CONNECT_FINISHED, serverAddress.GetPort(), 0));
        EXPECT_TRUE(server.Has(Network::EVENT_CONNECTION_ACCEPTED, clientAddress.GetPort(), 0));
    }
};

TEST(Session, CreationAndOpeningReportAtOnce) {
    LoopbackSession session;
    ASSERT_TRUE(session.IsCreated());
    EXPECT_EQ(session->GetLocalAddressText().ToStd(), "127.0.0.1");
    EXPECT_EQ(session->GetLocalHostAddress().GetText().ToStd(), "");
    EXPECT_FALSE(session->GetHostName().empty());
    // Creation and its single EVENT_SESSION_CREATED are visible right after construction, without
    // any pump.
    ASSERT_EQ(session.Count(Network::EVENT_SESSION_CREATED), 1u);

    // A datagram socket with no thread mode opens at once: the returned entry and its
    // EVENT_SOCKET_OPENED are both there before any pump.
    Network::Socket* entry =
        session->OpenSocket(kClientDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0,
                            Network::OPTION_NON_BLOCKING);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(session.Count(Network::EVENT_SOCKET_OPENED), 1u);
    // Opening an id that is already open gives none and posts nothing.
    EXPECT_EQ(session->OpenSocket(kClientDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0, 0), nullptr);
    EXPECT_EQ(session.Count(Network::EVENT_SOCKET_OPENED), 1u);
    // A session already created refuses a second Create, whatever the arguments.
    EXPECT_FALSE(session->Create(Core::String("again"), Core::String(), false, nullptr, 0, false, 0, 0, 1));
}

TEST(Session, AFailedOpenIsClosedAgainByTheSocketThread) {
    LoopbackSession session;
    // The raw socket listens on its port and so holds it, which makes the session's stream unable
    // to open on the same address.
    RawSocket taken(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(OS::ListenOnSocket(taken.Handle(), 1));
    EXPECT_EQ(session->OpenSocket(7, Network::SOCKET_TYPE_STREAM, Loopback(taken.Port()), 0, 0), nullptr);
    EXPECT_EQ(session.Count(Network::EVENT_SOCKET_OPENED), 0u);
    // Although OpenSocket gave nullptr and posted no open event, the socket thread still reports a
    // close; only once that is pumped is the socket count back to zero.
    ASSERT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_SOCKET_CLOSED) == 1; }));
    EXPECT_EQ(session->GetSocketCount(), 0u);
    // The id is free again.
    EXPECT_NE(session->OpenSocket(7, Network::SOCKET_TYPE_STREAM, Loopback(), 0, 0), nullptr);
}

TEST(Session, ClosingUnknownOrClosingIdsGivesFalse) {
    LoopbackSession session;
    // An id never opened has nothing to close.
    EXPECT_FALSE(session->CloseSocket(9, false));
    ASSERT_NE(session->OpenSocket(9, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0, 0), nullptr);
    EXPECT_TRUE(session->CloseSocket(9, false));
    // The entry is still in the list but marked closing, so a second close of the same id is
    // refused.
    EXPECT_FALSE(session->CloseSocket(9, false));
    // Look-ups pass over the closing entry.
    Address ignored;
    EXPECT_FALSE(session->GetLocalAddress(9, ignored));
    EXPECT_FALSE(session->Disconnect(9, Loopback(1), false));

    // The socket thread finishes the close and posts exactly one EVENT_SOCKET_CLOSED for it.
    ASSERT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_SOCKET_CLOSED) == 1; }));

    ASSERT_NE(session->OpenSocket(10, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0, 0), nullptr);
    EXPECT_EQ(session->GetSocketCount(), 1u);
    // A waiting close returns once the entry is gone.
    EXPECT_TRUE(session->CloseSocket(10, true));
    EXPECT_EQ(session->GetSocketCount(), 0u);
}

// Every close that answers true is carried out, however busy the socket
// thread keeps the list lock: the id is free again each time.
TEST(Session, EveryCloseThatAnswersTrueIsCarriedOut) {
    LoopbackSession session;
    constexpr int kRounds = 200;
    for (int i = 0; i < kRounds; ++i) {
        // Under MODE_THREAD_RECEIVES the socket thread watches the socket and keeps taking the
        // list lock, which is what each close must get past.
        ASSERT_NE(session->OpenSocket(11, Network::SOCKET_TYPE_DATAGRAM, Loopback(), Network::MODE_THREAD_RECEIVES, 0),
                  nullptr)
            << "round " << i;
        // The next round's OpenSocket of id 11 succeeds only if this close was carried out, so the
        // loop pumps until the list is empty before going on.
        ASSERT_TRUE(session->CloseSocket(11, false));
        while (session->GetSocketCount() != 0) session.Pump();
    }
    // One close event per round, kRounds in all: no close that answered true was dropped.
    ASSERT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_SOCKET_CLOSED) == kRounds; }));
}

// Closing a socket on which a synchronous receive waits ends the receive
// first; the descriptor is released only once nothing uses it.
TEST(Session, ClosingEndsAWaitingReceiveBeforeTheSocketGoes) {
    LoopbackSession session;
    RawSocket listener(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(OS::ListenOnSocket(listener.Handle(), 1));
    ASSERT_NE(session->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(), 0, 0), nullptr);
    ASSERT_TRUE(session->Connect(kClientStream, Loopback(listener.Port())));
    // -1 while Receive has not returned; afterwards 1 for true, 0 for false.
    std::atomic<int> result{-1};
    std::thread receiver([&] {
        Network::EventList received;
        // Options 0 make the stream blocking and unwatched, so Receive waits on a connection whose
        // raw listener never sends anything.
        result = session->Receive(kClientStream, received) ? 1 : 0;
        session->FreeEvents(received);
    });
    // The pause gives the receiver thread time to enter its wait before the close arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The close waits, so once it returns the receive has ended with false and the entry is gone
    // from the list.
    EXPECT_TRUE(session->CloseSocket(kClientStream, true));
    receiver.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(session->GetSocketCount(), 0u);
}

TEST(Session, ConnectingInTheBackgroundToAClosedPortFails) {
    LoopbackSession session;
    // Bound, not listening: connecting to it is refused.
    RawSocket closed(OS::SOCKET_KIND_STREAM);
    ASSERT_NE(session->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(), Network::MODE_THREAD_RECEIVES,
                                  Network::OPTION_NON_BLOCKING),
              nullptr);
    // True here because a non-blocking stream only starts the attempt; the refusal arrives later
    // as EVENT_CONNECT_FINISHED carrying EVENT_FLAG_FAILED.
    ASSERT_TRUE(session->Connect(kClientStream, Loopback(closed.Port())));
    ASSERT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_CONNECT_FINISHED) == 1; }));
    // The failure names the peer the socket has stored (none yet: it never
    // connected), not where the attempt went.
    EXPECT_TRUE(session.Has(Network::EVENT_CONNECT_FINISHED, 0, Network::EVENT_FLAG_FAILED));
    EXPECT_FALSE(session.Has(Network::EVENT_CONNECT_FINISHED, closed.Port(), Network::EVENT_FLAG_FAILED));
    // The socket stays open and not connected.
    Address address;
    EXPECT_TRUE(session->GetLocalAddress(kClientStream, address));
    // A stream that never connected has no peer, so a send is refused even to the address it
    // tried.
    EXPECT_FALSE(session->Send(kClientStream, 1, "x", 1, Loopback(closed.Port()), nullptr));
}

TEST(Session, MessagesTravelBothWaysAndFromCallbacks) {
    ConnectedPair pair;
    // The server answers each message from inside its callback: operations
    // are free to use the session there.
    pair.server.handler = [&](Network::Event& event) {
        if (event.kind == Network::EVENT_MESSAGE_RECEIVED) {
            const std::string reply = "re:" + std::string(reinterpret_cast<const char*>(event.payload),
                                                          static_cast<size_t>(event.payloadLength));
            // event.address is the connection's peer and event.socketId the listening id, so the
            // reply goes back on the same accepted connection.
            EXPECT_TRUE(event.session->Send(event.socketId, event.messageType + 100, reply.data(),
                                            static_cast<int32_t>(reply.size()), event.address, nullptr));
        }
        return true;
    };
    for (int32_t i = 0; i < 20; ++i) {
        const std::string text = "message " + std::to_string(i);
        int32_t sent = 0;
        ASSERT_TRUE(pair.client->Send(kClientStream, i, text.data(), static_cast<int32_t>(text.size()),
                                      pair.serverAddress, &sent));
        // The count includes the 8-byte frame header: "message 0" is 9 bytes, so 17 are reported.
        EXPECT_EQ(sent, static_cast<int32_t>(text.size()) + 8);
    }
    // Both sessions are pumped on every poll: the server must dispatch to send its replies, and
    // the client must dispatch to record them.
    ASSERT_TRUE(TestSupport::PollUntil([&] {
        pair.server.Pump();
        pair.client.Pump();
        return pair.client.Count(Network::EVENT_MESSAGE_RECEIVED) == 20;
    }));
    int32_t expected = 0;
    for (const Seen& seen : pair.client.Events()) {
        if (seen.kind != Network::EVENT_MESSAGE_RECEIVED) continue;
        EXPECT_EQ(seen.socketId, kClientStream);
        // Replies come back in send order, each typed 100 above its request, because the stream
        // keeps order and the server answers one by one.
        EXPECT_EQ(seen.messageType, expected + 100);
        EXPECT_EQ(seen.payload, "re:message " + std::to_string(expected));
        EXPECT_EQ(seen.port, pair.serverAddress.GetPort());
        ++expected;
    }
    for (const Seen& seen : pair.server.Events()) {
        if (seen.kind != Network::EVENT_MESSAGE_RECEIVED) continue;
        // Messages on accepted connections are reported under the listening socket's id, not under
        // an id of their own.
        EXPECT_EQ(seen.socketId, Network::SOCKET_ID_LISTEN);
    }
}

TEST(Session, SendingToANonPeerGivesFalse) {
    ConnectedPair pair;
    // A connected stream sends only to its peer.
    EXPECT_FALSE(pair.client->Send(kClientStream, 1, "x", 1, Loopback(1), nullptr));
    // A listening socket sends only to its accepted connections.
    EXPECT_FALSE(pair.server->Send(Network::SOCKET_ID_LISTEN, 1, "x", 1, Loopback(1), nullptr));
    // The accepted client's address is a peer of the listener, so the same call to it succeeds.
    EXPECT_TRUE(pair.server->Send(Network::SOCKET_ID_LISTEN, 1, "x", 1, pair.clientAddress, nullptr));
    // No socket, a bad length or a missing payload.
    EXPECT_FALSE(pair.client->Send(99, 1, "x", 1, pair.serverAddress, nullptr));
    // A negative length, a null payload with a nonzero length, and one byte over
    // MAX_PAYLOAD_LENGTH are each refused.
    EXPECT_FALSE(pair.client->Send(kClientStream, 1, "x", -1, pair.serverAddress, nullptr));
    EXPECT_FALSE(pair.client->Send(kClientStream, 1, nullptr, 4, pair.serverAddress, nullptr));
    EXPECT_FALSE(
        pair.client->Send(kClientStream, 1, "x", Network::MAX_PAYLOAD_LENGTH + 1, pair.serverAddress, nullptr));
}

TEST(Session, SendingToAVanishedPeerGivesFalseAndTheProcessLives) {
    LoopbackSession server, client;
    const Address serverAddress = server.Listen();
    // A client stream nobody watches: nothing tells it that its peer left.
    ASSERT_NE(client->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(), 0, 0), nullptr);
    ASSERT_TRUE(client->Connect(kClientStream, serverAddress));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));
    Address clientAddress;
    ASSERT_TRUE(client->GetLocalAddress(kClientStream, clientAddress));
    // The PEER_CLOSED for the dropped client is accepted whether it was already recorded when
    // Disconnect returned or appears only after pumping.
    ASSERT_TRUE(server->Disconnect(Network::SOCKET_ID_LISTEN, clientAddress, true));
    EXPECT_TRUE(server.Has(Network::EVENT_PEER_CLOSED, clientAddress.GetPort()) ||
                server.PumpUntil([&] { return server.Count(Network::EVENT_PEER_CLOSED) == 1; }));
    // The first sends may still be taken by the system; one fails soon.
    EXPECT_TRUE(
        TestSupport::PollUntil([&] { return !client->Send(kClientStream, 1, "gone?", 5, serverAddress, nullptr); }));
    // The failed stream was closed.
    EXPECT_TRUE(client.PumpUntil([&] { return client.Count(Network::EVENT_SOCKET_CLOSED) == 1; }));
    // And the server no longer knows the peer.
    EXPECT_FALSE(server->Send(Network::SOCKET_ID_LISTEN, 1, "x", 1, clientAddress, nullptr));
}

// A raw listener with one accepted connection, and a session stream (id 3)
// connected to it that nobody watches: synchronous receiving.
struct SynchronousStream {
    LoopbackSession session;
    RawSocket listener{OS::SOCKET_KIND_STREAM};
    // The accepted end on the listener side, made in the constructor; the tests write frames into
    // the session's stream through it.
    std::unique_ptr<RawSocket> peer;

    explicit SynchronousStream(int32_t options) {
        EXPECT_TRUE(OS::ListenOnSocket(listener.Handle(), 1));
        EXPECT_NE(session->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(), 0, options), nullptr);
        // A non-blocking connect is not done when Connect returns, so the constructor pumps for
        // EVENT_CONNECT_FINISHED; a blocking connect is complete on return.
        if (options & Network::OPTION_NON_BLOCKING) {
            EXPECT_TRUE(session->Connect(kClientStream, Loopback(listener.Port())));
            EXPECT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_CONNECT_FINISHED) == 1; }));
        } else {
            EXPECT_TRUE(session->Connect(kClientStream, Loopback(listener.Port())));
        }
        OS::SocketAddress from{};
        // Only the session's stream connects to this listener, so the accept takes exactly that
        // connection.
        peer = std::make_unique<RawSocket>(RawSocket::Adopt{}, OS::AcceptOnSocket(listener.Handle(), from, false));
    }
};

TEST(Session, ASynchronousReceiveJoinsASplitMessage) {
    // Splits inside the header and inside the payload.
    for (size_t split : {size_t(3), size_t(12)}) {
        SCOPED_TRACE(split);
        SynchronousStream stream(0);
        const std::vector<uint8_t> first = Frame(21, "split across two writes");
        const std::vector<uint8_t> second = Frame(22, "next");
        std::vector<uint8_t> bytes = first;
        bytes.insert(bytes.end(), second.begin(), second.end());
        ASSERT_TRUE(stream.peer->SendAll(bytes.data(), split));
        // The remainder is sent 50 ms later from another thread, so the blocking Receive must keep
        // the first 3 or 12 bytes and wait for the rest.
        std::thread rest([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stream.peer->SendAll(bytes.data() + split, bytes.size() - split);
        });
        Network::EventList received;
        ASSERT_TRUE(stream.session->Receive(kClientStream, received));
        rest.join();
        // The second frame may arrive in the same read, so at least one event is required, not
        // exactly one.
        ASSERT_GE(received.size(), 1u);
        EXPECT_EQ(received[0].messageType, 21);
        // 23 is the length of the first frame's payload text.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(received[0].payload), 23), "split across two writes");
        // DeliverEvents hands the events to the session's handler and leaves the list empty, which
        // is why the recorded count rises.
        stream.session->DeliverEvents(received);
        EXPECT_TRUE(received.empty());
        EXPECT_GE(stream.session.Count(Network::EVENT_MESSAGE_RECEIVED), 1u);
    }
}

TEST(Session, ASynchronousReceiveRejectsBadLengths) {
    SynchronousStream stream(0);
    std::vector<uint8_t> bytes = Frame(1, "fine");
    const std::vector<uint8_t> bad = {2, 0, 0, 0, 0, 0, 0, 0};  // total length 0
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    ASSERT_TRUE(stream.peer->SendAll(bytes));
    // The good message comes first; at the bad length the stream is closed.
    std::vector<int32_t> types;
    // Each Receive waits at most 100 per poll; polling ends once the bad header has closed the
    // stream, by which time every good message read has been collected.
    ASSERT_TRUE(stream.session.PumpUntil([&] {
        Network::EventList received;
        stream.session->Receive(kClientStream, received, 100);
        for (const Network::Event& event : received) types.push_back(event.messageType);
        stream.session->FreeEvents(received);
        return stream.session.Count(Network::EVENT_SOCKET_CLOSED) == 1;
    }));
    // Only the frame in front of the bad header was delivered; the zero-length one produced no
    // event.
    EXPECT_EQ(types, std::vector<int32_t>{1});
}

TEST(Session, ASynchronousReceiveRefusesWatchedSocketsAndDoesNotWaitWhenNonBlocking) {
    SynchronousStream stream(Network::OPTION_NON_BLOCKING);
    Network::EventList received;
    EXPECT_FALSE(stream.session->Receive(kClientStream, received));  // nothing there, no waiting
    ASSERT_TRUE(stream.session->SetSocketMode(kClientStream, Network::MODE_THREAD_RECEIVES));
    ASSERT_TRUE(stream.peer->SendAll(Frame(1, "x")));
    // Once the socket thread owns the socket, a synchronous Receive is refused and leaves the list
    // untouched; the message arrives through Pump instead.
    EXPECT_FALSE(stream.session->Receive(kClientStream, received));
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(stream.session.PumpUntil([&] { return stream.session.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
}

TEST(Session, AWaitLimitEndsASynchronousReceive) {
    SynchronousStream stream(0);
    Network::EventList received;
    // A short wait with nothing sent ends in false; the long wait after the send returns once the
    // frame is there.
    EXPECT_FALSE(stream.session->Receive(kClientStream, received, 20));
    ASSERT_TRUE(stream.peer->SendAll(Frame(5, "late")));
    ASSERT_TRUE(stream.session->Receive(kClientStream, received, 30000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].messageType, 5);
    stream.session->FreeEvents(received);
}

// Short or mis-sized datagrams are dropped; the next good one arrives, both
// through the socket thread and through a synchronous receive.
TEST(Session, DatagramsThatAreNotOneFrameAreDropped) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "socket thread" : "synchronous");
        LoopbackSession session;
        ASSERT_NE(session->OpenSocket(kClientDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(),
                                      watched ? Network::MODE_THREAD_RECEIVES : 0, Network::OPTION_NON_BLOCKING),
                  nullptr);
        Address bound;
        ASSERT_TRUE(session->GetLocalAddress(kClientDatagram, bound));
        RawSocket sender(OS::SOCKET_KIND_DATAGRAM);
        // Frame(1, "abcd") is 12 bytes; claimsMore rewrites its length field to 100, and trailing
        // adds a 13th byte, so neither length matches the datagram.
        std::vector<uint8_t> claimsMore = Frame(1, "abcd");
        Network::WriteLittleEndianInt32(claimsMore.data() + 4, 100);
        std::vector<uint8_t> trailing = Frame(1, "abcd");
        trailing.push_back('!');
        // The empty datagram and the 3-byte one are both shorter than the 8-byte header.
        for (const std::vector<uint8_t>& bad :
             {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, claimsMore, trailing})
            ASSERT_TRUE(sender.SendTo(bad, bound));
        // The good datagram goes last; exactly one message received afterwards shows that none of
        // the four bad ones was delivered.
        ASSERT_TRUE(sender.SendTo(Frame(77, "good"), bound));

        if (watched) {
            ASSERT_TRUE(session.PumpUntil([&] { return session.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
        } else {
            Network::EventList received;
            // Unwatched and non-blocking, each Receive returns at once, so the loop polls until an
            // event is taken and then dispatches it.
            ASSERT_TRUE(TestSupport::PollUntil([&] {
                session->Receive(kClientDatagram, received);
                return !received.empty();
            }));
            session->DeliverEvents(received);
        }
        const std::vector<Seen> events = session.Events();
        const auto good = std::find_if(events.begin(), events.end(),
                                       [](const Seen& s) { return s.kind == Network::EVENT_MESSAGE_RECEIVED; });
        ASSERT_NE(good, events.end());
        EXPECT_EQ(good->messageType, 77);
        EXPECT_EQ(good->payload, "good");
        EXPECT_EQ(good->port, sender.Port());
        EXPECT_EQ(session.Count(Network::EVENT_MESSAGE_RECEIVED), 1u);
        // Bad datagrams are dropped without closing the socket, whereas a stream with a bad header
        // is closed.
        EXPECT_EQ(session.Count(Network::EVENT_SOCKET_CLOSED), 0u);
    }
}

TEST(Session, DatagramsAndQueuedSendsBetweenSessions) {
    LoopbackSession server, client;
    ASSERT_NE(server->OpenSocket(kServerDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(),
                                 Network::MODE_THREAD_RECEIVES, Network::OPTION_NON_BLOCKING),
              nullptr);
    ASSERT_NE(client->OpenSocket(kClientDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(),
                                 Network::MODE_THREAD_RECEIVES | Network::MODE_QUEUED_SENDS,
                                 Network::OPTION_NON_BLOCKING),
              nullptr);
    Address serverAddress, clientAddress;
    ASSERT_TRUE(server->GetLocalAddress(kServerDatagram, serverAddress));
    ASSERT_TRUE(client->GetLocalAddress(kClientDatagram, clientAddress));
    // Queued: the outcome arrives as kind 4.
    ASSERT_TRUE(client->Send(kClientDatagram, 8, "queued", 6, serverAddress, nullptr));
    ASSERT_TRUE(client.PumpUntil([&] { return client.Count(Network::EVENT_SEND_FINISHED) == 1; }));
    // Flags 0 mean the queued send succeeded; the event names the destination's port.
    EXPECT_TRUE(client.Has(Network::EVENT_SEND_FINISHED, serverAddress.GetPort(), 0));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
    // Direct, back to the sender's address.
    int32_t sent = 0;
    ASSERT_TRUE(server->Send(kServerDatagram, 9, "direct", 6, clientAddress, &sent));
    // 14 is the 8-byte header plus the 6 bytes of "direct".
    EXPECT_EQ(sent, 14);
    ASSERT_TRUE(client.PumpUntil([&] { return client.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
    const std::vector<Seen> events = server.Events();
    for (const Seen& seen : events) {
        if (seen.kind != Network::EVENT_MESSAGE_RECEIVED) continue;
        // The server received only the queued message, from the client's bound port.
        EXPECT_EQ(seen.payload, "queued");
        EXPECT_EQ(seen.port, clientAddress.GetPort());
    }
}

TEST(Session, QueuedSendsOnAStreamGoOnlyToItsPeer) {
    ConnectedPair pair;
    ASSERT_TRUE(pair.client->SetSocketMode(kClientStream, Network::MODE_THREAD_RECEIVES | Network::MODE_QUEUED_SENDS));
    ASSERT_TRUE(pair.client->Send(kClientStream, 1, "to peer", 7, pair.serverAddress, nullptr));
    // With queued sends, Send answers true even for an address that is not the peer; the refusal
    // comes back later as EVENT_SEND_FINISHED with EVENT_FLAG_FAILED naming port 1.
    ASSERT_TRUE(pair.client->Send(kClientStream, 2, "elsewhere", 9, Loopback(1), nullptr));
    ASSERT_TRUE(pair.client.PumpUntil([&] { return pair.client.Count(Network::EVENT_SEND_FINISHED) == 2; }));
    EXPECT_TRUE(pair.client.Has(Network::EVENT_SEND_FINISHED, pair.serverAddress.GetPort(), 0));
    EXPECT_TRUE(pair.client.Has(Network::EVENT_SEND_FINISHED, 1, Network::EVENT_FLAG_FAILED));
    // Only the message addressed to the peer reaches the server.
    ASSERT_TRUE(pair.server.PumpUntil([&] { return pair.server.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
}

TEST(Session, ClosingReportsSocketsThenPeersThenTheSession) {
    LoopbackSession server, client;
    const Address serverAddress = server.Listen();
    ASSERT_NE(server->OpenSocket(kServerDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(), 0, 0), nullptr);
    ASSERT_NE(client->OpenSocket(kClientStream, Network::SOCKET_TYPE_STREAM, Loopback(), 0, 0), nullptr);
    ASSERT_TRUE(client->Connect(kClientStream, serverAddress));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));
    // Clears what was recorded so far, so the kinds checked below are only those that Close posts.
    server.Take();
    // The events are read right after Close with no pump in between, so Close has dispatched them
    // by the time it returns.
    ASSERT_TRUE(server->Close());
    std::vector<int32_t> kinds;
    for (const Seen& seen : server.Events()) kinds.push_back(seen.kind);
    // Two socket closes (the listener and the datagram), then the one accepted client connection,
    // then the session itself.
    EXPECT_EQ(kinds, (std::vector<int32_t>{Network::EVENT_SOCKET_CLOSED, Network::EVENT_SOCKET_CLOSED,
                                           Network::EVENT_PEER_CLOSED, Network::EVENT_SESSION_CLOSED}));
    // A closed session refuses a second close and any socket close.
    EXPECT_FALSE(server->Close());
    EXPECT_FALSE(server->CloseSocket(Network::SOCKET_ID_LISTEN, false));
}

TEST(Session, ThreadedDispatchDeliversOnItsOwnThread) {
    for (int32_t limit : {0, 3}) {
        SCOPED_TRACE(limit);
        // Built for threaded dispatch, once with each of the two limit values.
        LoopbackSession session(true, limit);
        ASSERT_TRUE(session.IsCreated());
        std::atomic<bool> elsewhere{false};
        const std::thread::id self = std::this_thread::get_id();
        session.handler = [&](Network::Event& event) {
            // Records whether the handler ran on a thread other than the test's own.
            if (event.kind == Network::EVENT_MESSAGE_RECEIVED) elsewhere = std::this_thread::get_id() != self;
            return true;
        };
        ASSERT_NE(session->OpenSocket(kClientDatagram, Network::SOCKET_TYPE_DATAGRAM, Loopback(),
                                      Network::MODE_THREAD_RECEIVES, Network::OPTION_NON_BLOCKING),
                  nullptr);
        Address bound;
        ASSERT_TRUE(session->GetLocalAddress(kClientDatagram, bound));
        RawSocket sender(OS::SOCKET_KIND_DATAGRAM);
        ASSERT_TRUE(sender.SendTo(Frame(1, "x"), bound));
        // No Pump here: the count can only rise if the session's own dispatch thread delivers the
        // message.
        ASSERT_TRUE(TestSupport::PollUntil([&] { return session.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
        EXPECT_TRUE(elsewhere);
    }
}

// Peers that break the framing, each on its own connection: each has its
// connection ended (kind 7) or is read in bounded time and memory, while a
// good client's messages keep arriving.
TEST(Session, HostilePeersEndTheirOwnConnectionsOnly) {
    LoopbackSession server;
    const Address serverAddress = server.Listen();
    RawSocket good(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(good.Connect(serverAddress));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_CONNECTION_ACCEPTED) == 1; }));

    // A bare header with no payload behind it: type 1 at offset 0 and the total length at offset
    // 4.
    auto header = [](int32_t length) {
        std::vector<uint8_t> bytes(8);
        Network::WriteLittleEndianInt32(bytes.data(), 1);
        Network::WriteLittleEndianInt32(bytes.data() + 4, length);
        return bytes;
    };
    const std::string text = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    // Announces 100 bytes but carries only 58 (8 of header plus 50), and the peer then closes.
    std::vector<uint8_t> midFrame = header(100);
    midFrame.insert(midFrame.end(), 50, 'm');
    constexpr int32_t kFloodFrames = 100000;
    // 800,000 bytes of valid empty frames typed 0 to 99,999: legal framing in bulk, which must be
    // read in bounded memory and delivered in full.
    std::vector<uint8_t> flood(size_t(kFloodFrames) * 8);
    for (int32_t i = 0; i < kFloodFrames; ++i) Network::WriteFrame(flood.data() + size_t(i) * 8, i, nullptr, 0);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool closeAfter;
        int32_t messages;  // -1: the server ends the connection
    };
    // Lengths 0 and 7 are below the 8-byte header, -1 and 2^31-1 are out of range, and
    // MAX_FRAME_LENGTH + 1 is one over the limit; the HTTP text is expected to be rejected as a
    // header too.
    const Case cases[] = {
        {"garbage", std::vector<uint8_t>(text.begin(), text.end()), false, -1},
        {"length 0", header(0), false, -1},
        {"length 7", header(7), false, -1},
        {"length -1", header(-1), false, -1},
        {"length 2^31-1", header(0x7FFFFFFF), false, -1},
        {"1 MiB + 1 announced", header(Network::MAX_FRAME_LENGTH + 1), false, -1},
        {"closed mid-frame", midFrame, true, -1},
        {"100,000 empty frames", flood, false, kFloodFrames},
    };
    int32_t goodSent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's events so Has and the counts below see only this case.
        server.Take();
        RawSocket hostile(OS::SOCKET_KIND_STREAM);
        ASSERT_TRUE(hostile.Connect(serverAddress));
        const uint16_t port = hostile.Port();
        ASSERT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_CONNECTION_ACCEPTED, port); }));
        // A separate writer because the flood can fill the system's buffers, and SendAll would
        // then block until the server reads.
        std::thread writer([&] {
            hostile.SendAll(c.bytes);
            if (c.closeAfter) hostile.Close();
        });
        // A distinct good message for each case, matched by its text below.
        const std::string goodText = "good " + std::to_string(goodSent++);
        ASSERT_TRUE(good.SendAll(Frame(42, goodText)));

        auto fromHostile = [&] {
            size_t n = 0;
            for (const Seen& seen : server.Events())
                n += seen.kind == Network::EVENT_MESSAGE_RECEIVED && seen.port == port;
            return n;
        };
        auto goodArrived = [&] {
            for (const Seen& seen : server.Events())
                if (seen.kind == Network::EVENT_MESSAGE_RECEIVED && seen.port == good.Port() &&
                    seen.payload == goodText)
                    return true;
            return false;
        };
        if (c.messages < 0) {
            ASSERT_TRUE(
                server.PumpUntil([&] { return server.Has(Network::EVENT_PEER_CLOSED, port) && goodArrived(); }));
            EXPECT_EQ(fromHostile(), 0u);
        } else {
            // The flood must arrive whole and in order, with no close; this slow case gets a limit
            // of 120.
            ASSERT_TRUE(server.PumpUntil([&] { return fromHostile() == size_t(c.messages) && goodArrived(); }, 120));
            int32_t next = 0;
            for (const Seen& seen : server.Events()) {
                if (seen.kind != Network::EVENT_MESSAGE_RECEIVED || seen.port != port) continue;
                EXPECT_EQ(seen.messageType, next++);
            }
            EXPECT_FALSE(server.Has(Network::EVENT_PEER_CLOSED, port));
        }
        // Joined before the next case so the writer never outlives the socket it writes to.
        writer.join();
    }

    // A new connection that takes the descriptor of one that left mid-frame
    // starts clean. Both clients live in this process: the second exists
    // before the first leaves (by shutting down, keeping its descriptor), so
    // the only descriptor freed is the server's, and the system hands out
    // the lowest free one to the next accepted connection.
    server.Take();
    RawSocket before(OS::SOCKET_KIND_STREAM);
    RawSocket after(OS::SOCKET_KIND_STREAM);
    ASSERT_TRUE(before.Connect(serverAddress));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_CONNECTION_ACCEPTED, before.Port()); }));
    // Half a frame is left pending on the server's side of this connection when the client shuts
    // down.
    ASSERT_TRUE(before.SendAll(midFrame));
    OS::ShutdownSocket(before.Handle());
    ASSERT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_PEER_CLOSED, before.Port()); }));
    server.Take();
    ASSERT_TRUE(after.Connect(serverAddress));
    ASSERT_TRUE(server.PumpUntil([&] { return server.Has(Network::EVENT_CONNECTION_ACCEPTED, after.Port()); }));
    ASSERT_TRUE(after.SendAll(Frame(6, "fresh start")));
    // Exactly one message, typed 6 with its own payload: none of the 50 leftover bytes were joined
    // to it.
    ASSERT_TRUE(server.PumpUntil([&] { return server.Count(Network::EVENT_MESSAGE_RECEIVED) == 1; }));
    for (const Seen& seen : server.Events()) {
        if (seen.kind != Network::EVENT_MESSAGE_RECEIVED) continue;
        EXPECT_EQ(seen.messageType, 6);
        EXPECT_EQ(seen.payload, "fresh start");
    }
}

}  // namespace
