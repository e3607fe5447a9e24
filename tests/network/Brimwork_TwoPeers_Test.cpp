// Network games between processes on loopback: a server peer and client
// peers (tests/network/peer), each its own process, find, join, talk and
// leave; plain sockets of this process play peers that do not follow the
// rules. Broadcasts go to 127.255.255.255 on a port of this test's own. Each
// client hears broadcasts on a port the system picked for it when it bound
// it: no other program can hold it, nor a client that has just joined and
// is closing its own.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetMessage.h"

namespace {

using namespace NetworkTest;
using namespace Brimwork;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A limit on how long a broadcast takes to be heard or missed: only a hang
// reaches it (a sanitized peer on a busy machine takes a few seconds).
constexpr double HEARD_WITHIN_SECONDS = 60.0;

struct Session {
    // Where the server announces its session.
    uint16_t discovery = FreeDatagramPort();
    // A hosting server peer and the port it listens on.
    std::unique_ptr<PeerProcess> Server(std::vector<std::string> extra = {}) {
        extra.push_back("discovery=" + std::to_string(discovery));
        auto server = std::make_unique<PeerProcess>("server", std::move(extra));
        const std::string hosted = server->WaitFor("hosted ");
        EXPECT_FALSE(hosted.empty());
        port = hosted.empty() ? 0 : std::stoi(hosted.substr(7));
        EXPECT_GT(port, 0);
        return server;
    }
    // A client peer hearing broadcasts on a port of its own; browsing
    // receives that port.
    std::unique_ptr<PeerProcess> Client(const std::string& name, uint16_t* browsing = nullptr) {
        auto client = std::make_unique<PeerProcess>("client", std::vector<std::string>{"name=" + name, "discovery=0"});
        EXPECT_EQ(client->WaitFor("started "), "started 1");
        const std::string heard = client->WaitFor("browsing ");
        EXPECT_FALSE(heard.empty());
        if (browsing) *browsing = heard.empty() ? 0 : static_cast<uint16_t>(std::stoi(heard.substr(9)));
        return client;
    }
    std::string Join(PeerProcess& client, const std::string& password = "") {
        return client.Ask("join " + std::to_string(port) + " " + password, "join ");
    }
    int port = 0;
};

double SecondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A peer that has gone (ended, crashed) leaves a broken pipe behind: commands
// sent to it fail quietly instead of ending this test program.
TEST(TwoPeers, CommandsToAPeerThatEndedDoNotEndTheTest) {
    Session session;
    auto client = session.Client("gone");
    client->Send("quit");
    ASSERT_TRUE(client->WaitForExit(PEER_WAIT_SECONDS));
    for (int i = 0; i < 3; ++i) client->Send("players");
    EXPECT_EQ(client->Count("players"), 0u);
}

TEST(TwoPeers, AClientListsTheHostAndDropsItHalfASecondAfterItStops) {
    // What goes on the air: type 0, 8 + 31 + name + network id bytes, heard
    // on a port the system picked for this socket.
    {
        const OS::SocketHandle air = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
        ASSERT_TRUE(OS::BindSocket(air, OS::MakeSocketAddress(0x7FFFFFFFu, 0)));
        OS::SocketAddress bound{};
        ASSERT_TRUE(OS::GetSocketLocalAddress(air, bound));
        Session announced;
        announced.discovery = OS::GetAddressPort(bound);
        auto server = announced.Server({"session=Castle"});
        ASSERT_TRUE(OS::WaitForSocket(air, false, static_cast<int32_t>(HEARD_WITHIN_SECONDS * 1000)));
        uint8_t frame[512];
        OS::SocketAddress from{};
        const int32_t got = OS::ReceiveDatagram(air, frame, sizeof(frame), from);
        OS::CloseSocketHandle(air);
        EXPECT_EQ(got, 8 + 31 + 6 + 11);  // "Castle", "pyrdon-test"
        EXPECT_EQ(Network::GetFrameType(frame), NET_MESSAGE_SESSION_INFO);
        EXPECT_EQ(Network::GetFrameLength(frame), got);
    }

    // The client browses first; the server announces itself where it hears.
    Session session;
    uint16_t browsing = 0;
    auto client = session.Client("guest", &browsing);
    ASSERT_NE(browsing, 0);
    session.discovery = browsing;
    auto server = session.Server({"session=Castle"});
    size_t hostedAt = 0, foundAt = 0;
    server->WaitFor("hosted ", PEER_WAIT_SECONDS, 0, &hostedAt);
    const std::string found = client->WaitFor("found ", PEER_WAIT_SECONDS, 0, &foundAt);
    EXPECT_EQ(found, "found " + std::to_string(session.port) + " Castle 1 4");
    // Broadcasts come every 0.25 s; the bound only guards against a hang.
    EXPECT_LT(SecondsBetween(server->TimeOf(hostedAt), client->TimeOf(foundAt)), HEARD_WITHIN_SECONDS);

    // Not heard for 0.5 s; the last broadcast came up to 0.25 s before the
    // stop, which comes after the command was sent: a busy machine only
    // makes the loss later. The upper bound, again, only guards against a hang.
    size_t lostAt = 0;
    const size_t before = server->LineCount();
    const size_t heardBefore = client->LineCount();
    const Clock::time_point asked = Clock::now();
    server->Send("shutdown");
    ASSERT_EQ(server->WaitFor("shutdown ", PEER_WAIT_SECONDS, before), "shutdown 1");
    ASSERT_EQ(client->WaitFor("lost ", PEER_WAIT_SECONDS, heardBefore, &lostAt), "lost " + std::to_string(session.port));
    const double gone = SecondsBetween(asked, client->TimeOf(lostAt));
    EXPECT_GT(gone, 0.2);
    EXPECT_LT(gone, HEARD_WITHIN_SECONDS);
}

TEST(TwoPeers, AClientJoinsTalksAndLeaves) {
    Session session;
    auto server = session.Server();
    auto client = session.Client("guest");
    ASSERT_EQ(session.Join(*client), "join 1");

    // The host is id 1, the client id 2; both see the join.
    EXPECT_FALSE(server->WaitFor("event PlayerJoined 1 host host=1 local=1").empty());
    EXPECT_FALSE(server->WaitFor("event JoinRequest 2 guest host=0").empty());
    EXPECT_FALSE(server->WaitFor("event PlayerJoined 2 guest host=0 local=0").empty());
    EXPECT_FALSE(client->WaitFor("event PlayerJoined 0 guest host=0 local=1").empty());
    EXPECT_FALSE(client->WaitFor("event JoinAnswer 2").empty());
    EXPECT_FALSE(client->WaitFor("event PlayerJoined 1 host host=1 local=0").empty());
    EXPECT_FALSE(client->WaitFor("event SessionJoined").empty());
    EXPECT_EQ(client->Ask("roles", "roles"), "roles network=1 server=0");
    EXPECT_EQ(server->Ask("roles", "roles"), "roles network=1 server=1");
    // The client heard of the host only, never of itself.
    EXPECT_EQ(client->Count("event PlayerJoined"), 2u);
    const std::string players = client->Ask("players", "players");
    EXPECT_NE(players.find("[1 host host=1 local=0 port=" + std::to_string(session.port) + "]"), std::string::npos)
        << players;
    EXPECT_NE(players.find("[2 guest host=0 local=1"), std::string::npos) << players;

    EXPECT_EQ(client->Ask("text hello all", "sent "), "sent 1");
    EXPECT_FALSE(server->WaitFor("event TextReceived 2 hello all").empty());
    EXPECT_EQ(server->Ask("text hi guest", "sent "), "sent 1");
    EXPECT_FALSE(client->WaitFor("event TextReceived 1 hi guest").empty());

    // The client's shut-down is the host's PlayerLeft.
    EXPECT_EQ(client->Ask("shutdown", "shutdown "), "shutdown 1");
    EXPECT_FALSE(server->WaitFor("event PlayerLeft 2 guest").empty());

    // The host's shut-down: the next client loses its player and the session.
    auto second = session.Client("second");
    ASSERT_EQ(session.Join(*second), "join 1");
    EXPECT_FALSE(second->WaitFor("event JoinAnswer 3").empty());
    EXPECT_EQ(server->Ask("shutdown", "shutdown "), "shutdown 1");
    EXPECT_FALSE(second->WaitFor("event PlayerLeft 3 second host=0 local=1").empty());
    EXPECT_FALSE(second->WaitFor("event SessionLost").empty());
    EXPECT_EQ(second->Ask("roles", "roles"), "roles network=0 server=0");
}

TEST(TwoPeers, RefusedJoinsAnswerWhyAndLeaveTheClientBrowsing) {
    struct Case {
        const char* what;
        std::vector<std::string> server;
        std::string serverCommand;
        std::string password;
        std::string answer;
        // Then: the server command and password of a second attempt, and its
        // answer ("" when the case ends here).
        std::string againCommand;
        std::string againPassword;
        std::string againAnswer;
    };
    const Case cases[] = {
        {"no password admits any", {}, "", "whatever", "event JoinAnswer 2", "", "", ""},
        {"wrong password", {"password=secret"}, "", "nope", "event JoinAnswer -2", "", "secret", "event JoinAnswer 2"},
        {"full session", {"max=1"}, "", "", "event JoinAnswer -1", "", "", "event JoinAnswer -1"},
        // The refused player's id is used up: the next join gets 3.
        {"refused by the game", {}, "refuse 1", "", "event JoinAnswer -4", "refuse 0", "", "event JoinAnswer 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        auto server = session.Server(c.server);
        if (!c.serverCommand.empty()) server->Ask(c.serverCommand, "refuse");
        auto client = session.Client("guest");
        const bool admitted = c.answer == "event JoinAnswer 2";
        EXPECT_EQ(session.Join(*client, c.password), admitted ? "join 1" : "join 0");
        EXPECT_EQ(client->WaitFor("event JoinAnswer"), c.answer);
        if (admitted) continue;
        // Browsing again: no network game, no players.
        EXPECT_EQ(client->Ask("roles", "roles"), "roles network=0 server=0");
        EXPECT_EQ(client->Ask("players", "players"), "players");
        if (c.againAnswer.empty()) continue;
        if (!c.againCommand.empty()) server->Ask(c.againCommand, "refuse");
        const size_t from = client->LineCount();
        const std::string again = session.Join(*client, c.againPassword);
        EXPECT_EQ(client->WaitFor("event JoinAnswer", PEER_WAIT_SECONDS, from), c.againAnswer);
        EXPECT_EQ(again, c.againAnswer == "event JoinAnswer -1" ? "join 0" : "join 1");
        // The server announces the admitted player just after answering.
        const size_t joined = c.againAnswer == "event JoinAnswer -1" ? 1u : 2u;
        EXPECT_TRUE(TestSupport::PollUntil([&] { return server->Count("event PlayerJoined") >= joined; }, PEER_WAIT_SECONDS));
        EXPECT_EQ(server->Count("event PlayerJoined"), joined);
    }
}

// Host 1, A 2, B 3: a private text goes to its player alone, the host
// included; a group's text reaches its members and no one else.
TEST(TwoPeers, PrivateAndGroupTextsReachOnlyTheirPlayers) {
    Session session;
    auto host = session.Server();
    auto a = session.Client("a");
    ASSERT_EQ(session.Join(*a), "join 1");
    auto b = session.Client("b");
    ASSERT_EQ(session.Join(*b), "join 1");
    ASSERT_FALSE(a->WaitFor("event PlayerJoined 3 b").empty());

    EXPECT_EQ(a->Ask("textto 3 for b", "sent "), "sent 1");
    EXPECT_EQ(a->Ask("textto 1 for the host", "sent "), "sent 1");
    const std::string group = a->Ask("group pair 2 3", "group ");
    ASSERT_EQ(group.substr(group.size() - 2), " 1") << group;
    const std::string groupId = group.substr(6, group.find(' ', 6) - 6);
    EXPECT_EQ(a->Ask("textgroup " + groupId + " for the pair", "sent "), "sent 1");
    // Everyone gets this one; it arrives after the others on every path.
    EXPECT_EQ(a->Ask("text done", "sent "), "sent 1");
    for (PeerProcess* peer : {host.get(), b.get()}) ASSERT_FALSE(peer->WaitFor("event TextReceived 2 done").empty());

    auto texts = [](PeerProcess& peer) {
        std::vector<std::string> seen;
        for (const std::string& line : peer.Lines())
            if (line.rfind("event TextReceived", 0) == 0) seen.push_back(line.substr(19));
        return seen;
    };
    EXPECT_EQ(texts(*b), (std::vector<std::string>{"2 for b", "2 for the pair", "2 done"}));
    EXPECT_EQ(texts(*host), (std::vector<std::string>{"2 for the host", "2 done"}));
    EXPECT_TRUE(texts(*a).empty());
}

// A peer of this process's own making: a stream to the server and the frames
// it sends.
class RawPeer {
public:
    explicit RawPeer(int port) : m_stream(OS::SOCKET_KIND_STREAM) { EXPECT_TRUE(m_stream.Connect(Loopback(port))); }
    void Send(int32_t type, const Bytes& payload) {
        Bytes frame(payload.size() + 8);
        Network::WriteFrame(frame.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
        EXPECT_TRUE(m_stream.SendAll(frame));
    }
    // The join answer, or 0 when none came within the bound.
    int32_t Answer(int32_t waitMs) {
        uint8_t frame[12];
        int32_t have = 0;
        while (have < 12 && OS::WaitForSocket(m_stream.Handle(), false, waitMs)) {
            const int32_t got = OS::ReceiveFromSocket(m_stream.Handle(), frame + have, 12 - have);
            if (got <= 0) break;
            have += got;
        }
        return have == 12 && Network::GetFrameType(frame) == NET_MESSAGE_JOIN_RESULT
                   ? Network::ReadLittleEndianInt32(frame + 8)
                   : 0;
    }
    uint16_t Port() const { return m_stream.Port(); }

private:
    RawSocket m_stream;
};

Bytes Int32s(std::initializer_list<int32_t> values, const std::string& tail = "") {
    Bytes bytes;
    for (int32_t value : values) {
        uint8_t field[4];
        Network::WriteLittleEndianInt32(field, value);
        bytes.insert(bytes.end(), field, field + 4);
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Bytes JoinRequest(const std::string& name, bool host, bool withNul = true) {
    Core::SmartPointer<KivPlayer> player(new KivPlayer(Core::String(std::string_view(name)), false, host, Loopback(9)));
    Bytes bytes{0};  // empty password
    player->AppendRecord(bytes);
    if (!withNul) bytes.back() = 'x';
    return bytes;
}

TEST(TwoPeers, BadMessagesAreDroppedAndAGoodClientIsStillServed) {
    Session session;
    auto server = session.Server();
    auto good = session.Client("good");
    ASSERT_EQ(session.Join(*good), "join 1");  // id 2

    // A raw peer that joins claiming to host is admitted as a plain player at
    // the address of its connection.
    RawPeer raw(session.port);
    raw.Send(NET_MESSAGE_JOIN, JoinRequest("raw", true));
    ASSERT_EQ(raw.Answer(static_cast<int32_t>(PEER_WAIT_SECONDS * 1000)), 3);
    const std::string players = server->Ask("players", "players");
    EXPECT_NE(players.find("[3 raw host=0 local=0 port=" + std::to_string(raw.Port()) + "]"), std::string::npos)
        << players;

    // Every type short, empty, oversized, or speaking for the good client.
    const std::string junk(4096, 'A');
    std::vector<std::pair<int32_t, Bytes>> bad;
    for (int32_t type = -1; type <= 20; ++type) {
        bad.push_back({type, {}});
        bad.push_back({type, {1, 2, 3}});
        bad.push_back({type, Bytes(junk.begin(), junk.end())});
    }
    const Bytes keys(12, 0x41);
    const std::string mouse(28, '\1');
    bad.push_back({NET_MESSAGE_GROUP_CREATE, Int32s({2, 99}, std::string("evil\0", 5))});
    bad.push_back({NET_MESSAGE_GROUP_DESTROY, Int32s({2, 1})});
    bad.push_back({NET_MESSAGE_GROUP_DESTROY, Int32s({3, 1})});  // its own id, but "All_Players"
    bad.push_back({NET_MESSAGE_TEXT, Int32s({2, 1}, std::string("forged\0", 7))});
    bad.push_back({NET_MESSAGE_TEXT, Int32s({3, 1}, std::string("unterminated"))});
    bad.push_back({NET_MESSAGE_DATA, Int32s({2, 1, 0, 0})});
    bad.push_back({NET_MESSAGE_DATA, Int32s({3, 1, 0, 100})});  // size beyond the payload
    bad.push_back({NET_MESSAGE_KEYBOARD_INPUT, Int32s({2}, std::string(keys.begin(), keys.end()))});
    bad.push_back({NET_MESSAGE_MOUSE_INPUT, Int32s({2}, mouse)});
    bad.push_back({NET_MESSAGE_PING_REPLY, Int32s({2, 2})});
    bad.push_back({NET_MESSAGE_JOIN, JoinRequest("again", false)});  // joined already
    for (const auto& [type, payload] : bad) raw.Send(type, payload);
    // The same as datagrams, from an address that is no player's.
    RawSocket datagrams(OS::SOCKET_KIND_DATAGRAM);
    for (const auto& [type, payload] : bad) {
        Bytes frame(payload.size() + 8);
        Network::WriteFrame(frame.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
        datagrams.SendTo(frame, Loopback(static_cast<uint16_t>(session.port)));
    }
    // A join whose record has no NUL gets no answer.
    RawPeer unterminated(session.port);
    unterminated.Send(NET_MESSAGE_JOIN, JoinRequest("nameless", false, false));
    EXPECT_EQ(unterminated.Answer(300), 0);

    // The good client is still served, after everything above.
    EXPECT_EQ(good->Ask("text still here", "sent "), "sent 1");
    EXPECT_FALSE(server->WaitFor("event TextReceived 2 still here").empty());
    EXPECT_EQ(server->Count("event TextReceived"), 1u);
    EXPECT_EQ(server->Count("event JoinRequest"), 2u);
    EXPECT_EQ(server->Ask("groups", "groups"), "groups 1");
    const std::string after = server->Ask("players", "players");
    EXPECT_EQ(std::count(after.begin(), after.end(), '['), 3) << after;
    EXPECT_EQ(good->Ask("roles", "roles"), "roles network=1 server=0");
}

}  // namespace
