// The network manager in this process: its states and their undo steps, the
// send tick, found sessions, and its script tables. A peer that is needed is
// played by plain loopback sockets.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <thread>

#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "input/Input_KeyboardImp.h"
#include "network/Brimwork_KivNet.h"
#include "os/OS_Clock.h"
#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_LuaState.h"

namespace {

using namespace Brimwork;
using namespace NetworkTest;
using Bytes = std::vector<uint8_t>;

// Builds a Core::String through a string_view, so the text ends at the literal's first NUL.
Core::String Text(const char* text) { return Core::String(std::string_view(text)); }

// The game events one manager raised, by kind.
std::vector<int32_t> g_events;
// The value RecordEvent hands back to the manager for each event; the tests shown leave it true.
bool g_admit = true;
// The event callback passed to every Start: it records each kind in order, so a test can compare
// the exact sequence a manager raised.
bool RecordEvent(NetMessage* message) {
    g_events.push_back(message->kind);
    return g_admit;
}

// The constructor clears g_events, so building a second Manager partway through a test also wipes
// what the first one recorded.
struct Manager {
    KivNet net;
    // The default argument is evaluated on each construction, so each Manager gets a fresh
    // discovery port unless one is passed in.
    explicit Manager(uint16_t discoveryPort = FreeDatagramPort()) {
        g_events.clear();
        net.SetSettings(TestSupport::LoopbackNetSettings(discoveryPort));
    }
    // Both starts pass the same values except the role flag, the password and the sends per
    // second, and they use the discovery port the constructor put into the settings.
    bool StartServer(const char* password = "") {
        return net.Start(true, &RecordEvent, Text("game"), Text(password), 5, 3, 60, net.GetSettings().discoveryPort, 0);
    }
    bool StartClient(int32_t sendsPerSecond = 60) {
        return net.Start(false, &RecordEvent, Text("game"), Text(""), 5, 3, sendsPerSecond,
                         net.GetSettings().discoveryPort, 0);
    }
};

// A server played by the test: a listener whose first connection's join
// request is read and, unless silent, answered with answer; a datagram
// socket on the same port counts what the client sends unreliably.
class FakeServer {
public:
    // The datagram socket is bound to the listener's port on loopback, so unreliable frames the
    // client sends to the server's address land on it and can be counted.
    FakeServer(int32_t answer, bool silent) : m_listener(OS::SOCKET_KIND_STREAM) {
        EXPECT_TRUE(OS::ListenOnSocket(m_listener.Handle(), 1));
        m_datagrams = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
        EXPECT_TRUE(OS::BindSocket(m_datagrams, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, m_listener.Port())));
        m_thread = std::thread([this, answer, silent] {
            OS::SocketAddress peer{};
            // Blocks until the client under test connects; the join request is read only after
            // that.
            m_connection = OS::AcceptOnSocket(m_listener.Handle(), peer, false);
            uint8_t header[8];
            if (!ReceiveAll(header, 8)) return;
            m_join.assign(header, header + 8);
            // The header's frame length counts the 8 header bytes too, so the buffer is grown to
            // the whole frame and only the rest is read.
            m_join.resize(static_cast<size_t>(Network::GetFrameLength(header)));
            if (!ReceiveAll(m_join.data() + 8, m_join.size() - 8)) return;
            if (silent) return;
            uint8_t result[12];
            int32_t value = answer;
            // A 12-byte answer: the 8-byte header of type 2 plus the 4-byte answer value. With
            // answer 2, the send-tick test sees the client's player id become 2.
            Network::WriteFrame(result, 2, &value, 4);
            OS::SendOnSocket(m_connection, result, 12);
        });
    }
    // The thread is joined first, so the connection is closed only after the thread has stopped
    // reading from it.
    ~FakeServer() {
        m_thread.join();
        if (m_connection != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(m_connection);
        OS::CloseSocketHandle(m_datagrams);
    }
    Network::Address Address() { return Loopback(m_listener.Port()); }
    // Joining makes m_join complete. An empty thread takes its place so the destructor still has a
    // joinable thread, because joining a std::thread that is not joinable throws.
    const Bytes& JoinFrame() {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_join;
    }
    // The types of the datagrams waiting now.
    std::vector<int32_t> TakeDatagrams() {
        std::vector<int32_t> types;
        uint8_t buffer[4096];
        OS::SocketAddress from{};
        while (OS::WaitForSocket(m_datagrams, false, 50)) {
            const int32_t got = OS::ReceiveDatagram(m_datagrams, buffer, sizeof(buffer), from);
            if (got >= 8) types.push_back(Network::GetFrameType(buffer));
        }
        return types;
    }

private:
    // Loops because a stream receive may return fewer bytes than asked. A return of 0 (peer
    // closed) or below (error) gives up with false.
    bool ReceiveAll(uint8_t* out, size_t size) {
        while (size > 0) {
            const int32_t got = OS::ReceiveFromSocket(m_connection, out, static_cast<int32_t>(size));
            if (got <= 0) return false;
            out += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    RawSocket m_listener;
    OS::SocketHandle m_datagrams;
    // Stays invalid if accept fails, and the destructor then skips closing it.
    OS::SocketHandle m_connection = OS::INVALID_SOCKET_HANDLE;
    Bytes m_join;
    std::thread m_thread;
};

// A manager that was never started: updates do nothing visible, Shutdown and the sends report
// false and no session exists, yet the All_Players group is already there and no event is raised.
TEST(KivNet, AManagerThatNeverRanIsNoNetworkGame) {
    Manager m;
    EXPECT_FALSE(m.net.IsNetworkGame());
    EXPECT_FALSE(m.net.IsServer());
    m.net.UpdatePlayerMice(0.016f);
    m.net.Update(0.016f);
    EXPECT_FALSE(m.net.Shutdown());
    EXPECT_FALSE(m.net.SendMessage(10, "x", 1, nullptr, true));
    EXPECT_FALSE(m.net.SendTextMessage(true, Text("hi"), true));
    EXPECT_EQ(m.net.GetSession(), nullptr);
    EXPECT_EQ(m.net.GetAllPlayers()->GetName().ToStd(), "All_Players");
    EXPECT_TRUE(g_events.empty());
}

TEST(KivNet, RolesFollowStartHostAndShutdown) {
    Manager m;
    ASSERT_TRUE(m.StartServer());
    Network::Kiv_Session* session = m.net.GetSession();
    // One manager runs at a time; the second start changes nothing.
    EXPECT_FALSE(m.StartClient());
    {
        // A second manager's start fails while the first is running. Building it clears g_events,
        // which is empty at this point anyway.
        Manager other;
        EXPECT_FALSE(other.StartServer());
    }
    EXPECT_EQ(m.net.GetSession(), session);
    EXPECT_TRUE(m.net.IsServer());
    EXPECT_FALSE(m.net.IsNetworkGame());  // started, not hosting

    // Only a started server can host, and only once. Hosting raises SessionHosted and then
    // PlayerJoined for the local host player.
    ASSERT_TRUE(m.net.Host(Text("host"), 4, 1, 0.25f));
    EXPECT_FALSE(m.net.Host(Text("host"), 4, 1, 0.25f));
    EXPECT_TRUE(m.net.IsNetworkGame());
    ASSERT_NE(m.net.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(m.net.GetLocalPlayer()->IsHost());
    EXPECT_EQ(m.net.GetServerAddress().GetIPv4(), OS::IPV4_LOOPBACK);
    EXPECT_NE(m.net.GetServerAddress().GetPort(), 0);
    EXPECT_EQ(g_events, (std::vector<int32_t>{NET_EVENT_SESSION_HOSTED, NET_EVENT_PLAYER_JOINED}));

    g_events.clear();
    // Shutdown raises the local player's PlayerLeft before SessionLost, then empties the players
    // and drops the local player.
    EXPECT_TRUE(m.net.Shutdown());
    EXPECT_EQ(g_events, (std::vector<int32_t>{NET_EVENT_PLAYER_LEFT, NET_EVENT_SESSION_LOST}));
    EXPECT_FALSE(m.net.IsNetworkGame());
    EXPECT_TRUE(m.net.IsServer());  // until the next start
    EXPECT_EQ(m.net.GetLocalPlayer(), nullptr);
    EXPECT_EQ(m.net.GetAllPlayers()->GetSize(), 0);

    // A browsing client is no network game and no server; it cannot host.
    ASSERT_TRUE(m.StartClient());
    EXPECT_FALSE(m.net.IsServer());
    EXPECT_FALSE(m.net.IsNetworkGame());
    EXPECT_FALSE(m.net.Host(Text("host"), 4, 1, 0.25f));
    EXPECT_TRUE(m.net.Shutdown());
}

// A game whose clock stands still (a test's fixed clock) still gets its
// frames back from the network step: the dispatch of a hosting server ends
// although neither of its time limits ever shows as passed, also while a
// peer's connection brings events.
TEST(KivNet, TheNetworkStepEndsUnderAClockThatStandsStill) {
    // Every clock reading now returns the same 5000 s, so no timeout measured with this clock can
    // ever expire.
    OS::SetClockSource([] { return 5000.0; });
    {
        // Bounds the whole block at 30 seconds, so a step that never returns fails the test
        // instead of hanging it.
        Watchdog watchdog("the network step under a still clock", std::chrono::seconds(30));
        Manager m;
        ASSERT_TRUE(m.StartServer());
        ASSERT_TRUE(m.net.Host(Text("host"), 4, 1, 0.25f));
        for (int i = 0; i < 3; ++i) m.net.Update(0.016f);
        // A peer's join request is answered inside the server's step, from
        // the events its connection brings.
        RawSocket peer(OS::SOCKET_KIND_STREAM);
        ASSERT_TRUE(peer.Connect(m.net.GetServerAddress()));
        Core::SmartPointer<KivPlayer> player(new KivPlayer(Text("raw"), false, false, Loopback(9)));
        // A zero byte first is the empty NUL-terminated password; the player record follows it.
        Bytes join{0};  // empty password
        player->AppendRecord(join);
        const std::vector<uint8_t> frame = Frame(NET_MESSAGE_JOIN, std::string(join.begin(), join.end()));
        ASSERT_TRUE(peer.SendAll(frame.data(), frame.size()));
        // The server is stepped until the raw peer's socket becomes readable, that is, until the
        // join answer has been sent from inside Update.
        EXPECT_TRUE(TestSupport::PollUntil([&] {
            m.net.Update(0.016f);
            return OS::WaitForSocket(peer.Handle(), false, 0);
        }));
        // Two players: the host and the admitted raw peer.
        EXPECT_EQ(m.net.GetAllPlayers()->GetSize(), 2);
        for (int i = 0; i < 3; ++i) m.net.Update(0.016f);
        EXPECT_TRUE(m.net.Shutdown());
    }
    // Reset only after the block, so the manager and the watchdog are destroyed while the still
    // clock is in place.
    OS::SetClockSource(nullptr);
}

TEST(KivNet, AClientStartOnATakenDiscoveryPortLeavesTheManagerStopped) {
    const uint16_t port = FreeDatagramPort();
    const OS::SocketHandle taken = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
    // Another socket already holds the discovery port, so the client cannot bind its own.
    ASSERT_TRUE(OS::BindSocket(taken, OS::MakeSocketAddress(0x7FFFFFFFu, port)));
    Manager m(port);
    EXPECT_FALSE(m.StartClient());
    // The failed start leaves no running instance and no session. After the port is freed, the
    // next start succeeds, so the failure leaves nothing behind that blocks a retry.
    EXPECT_EQ(KivNet::runningInstance, nullptr);
    EXPECT_EQ(m.net.GetSession(), nullptr);
    OS::CloseSocketHandle(taken);
    EXPECT_TRUE(m.StartClient());
    EXPECT_TRUE(m.net.Shutdown());
}

TEST(KivNet, JoinSendsItsRequestAndGivesUpOnASilentServer) {
    Manager m;
    KivNetSettings settings = m.net.GetSettings();
    // With 300 ms and a silent server, Join returns false once the timeout passes; the 250 ms
    // lower bound below checks that it really waited.
    settings.joinTimeoutMs = 300;
    m.net.SetSettings(settings);
    ASSERT_TRUE(m.StartClient());
    FakeServer server(0, true);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(m.net.Join(Text("Zed"), server.Address(), Text("pw")));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));

    // Type 1, total length 8 + password + 1 + 22 + name: "pw\0", then the
    // record of id 0, no host flag, the connection's local address, "Zed".
    const Bytes& frame = server.JoinFrame();
    ASSERT_EQ(frame.size(), 8u + 2 + 1 + 22 + 3);
    EXPECT_EQ(Network::GetFrameType(frame.data()), NET_MESSAGE_JOIN);
    EXPECT_EQ(Network::GetFrameLength(frame.data()), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(std::string(frame.begin() + 8, frame.begin() + 11), std::string("pw\0", 3));
    Core::SmartPointer<KivPlayer> sent(new KivPlayer());
    // Starts after the 8 header bytes and "pw\0" (offset 11). The 25 bytes are the 22-byte record
    // for an empty name plus the 3 bytes of "Zed".
    ASSERT_TRUE(sent->ReadRecord(frame.data() + 11, 25));
    EXPECT_EQ(sent->GetPlayerID(), 0);
    EXPECT_FALSE(sent->IsHost());
    EXPECT_EQ(sent->GetName().ToStd(), "Zed");
    // The record carries the connection's local address, which is loopback here.
    EXPECT_EQ(sent->GetAddress().GetIPv4(), OS::IPV4_LOOPBACK);

    // Undone: browsing, no local player, sockets 3 and 5 closed.
    EXPECT_EQ(m.net.GetLocalPlayer(), nullptr);
    EXPECT_FALSE(m.net.IsNetworkGame());
    EXPECT_EQ(m.net.GetAllPlayers()->GetSize(), 0);
    // The sockets close during later Update calls, so the manager is stepped until only its
    // discovery socket remains.
    EXPECT_TRUE(TestSupport::PollUntil([&] {
        m.net.Update(0.001f);
        return m.net.GetSession()->GetSocketCount() == 1;  // discovery
    }));
    EXPECT_TRUE(m.net.Shutdown());
}

// A frame ten send intervals long makes one send tick; afterwards the
// accumulator keeps at most one frame's time, so what the long frame lost is
// not made up. Sends per second 0 counts as 1.
TEST(KivNet, AtMostOneSendTickPerFrame) {
    TestSupport::FakeInputSource input;
    Core::SmartPointer<Input::KeyboardImp> keyboard(Input::KeyboardImp::Create());
    keyboard->ReleaseReference();
    keyboard->Update();
    input.SetKey('A', true);
    // The key is set between two keyboard updates, and AnyKey must report it before any tick is
    // counted.
    keyboard->Update();
    ASSERT_TRUE(keyboard->AnyKey());

    for (int32_t sendsPerSecond : {60, 0}) {
        Manager m;
        ASSERT_TRUE(m.StartClient(sendsPerSecond));
        // Answer 2 admits the client with id 2. The same datagram socket then counts the client's
        // unreliable frames.
        FakeServer server(2, false);
        ASSERT_TRUE(m.net.Join(Text("Zed"), server.Address(), Text("")));
        EXPECT_TRUE(m.net.IsNetworkGame());
        EXPECT_EQ(m.net.GetLocalPlayer()->GetPlayerID(), 2);
        // 60 gives 1/60 s; 0 gives 1 s, since it counts as 1.
        const float interval = 1.0f / static_cast<float>(sendsPerSecond == 0 ? 1 : sendsPerSecond);

        const std::vector<int32_t> oneTick{NET_MESSAGE_KEYBOARD_INPUT};
        m.net.Update(interval * 10.0f);
        EXPECT_EQ(server.TakeDatagrams(), oneTick) << sendsPerSecond;
        // Nine intervals remain, but the next frame's tick keeps only its dt.
        m.net.Update(interval * 0.5f);
        EXPECT_EQ(server.TakeDatagrams(), oneTick) << sendsPerSecond;
        // 0.5 + 0.25 = 0.75 of an interval is still short of one, so no tick.
        m.net.Update(interval * 0.25f);
        EXPECT_TRUE(server.TakeDatagrams().empty()) << sendsPerSecond;
        // 0.75 + 0.25 reaches a full interval, so one tick is sent.
        m.net.Update(interval * 0.25f);
        EXPECT_EQ(server.TakeDatagrams(), oneTick) << sendsPerSecond;
        EXPECT_TRUE(m.net.Shutdown());
    }
}

TEST(KivNet, FoundSessionsAreKeptPerAddressAndAgeOut) {
    Manager m;
    KivBroadcast heard;
    Bytes payload;
    KivBroadcast::WriteDiscoveryPayload(payload, Loopback(5000), 4, 1, false, Text("a"), Text("id"));
    ASSERT_TRUE(heard.ReadDiscoveryPayload(payload.data(), static_cast<int32_t>(payload.size())));
    m.net.AddFoundSession(heard);
    // Ages the only entry to 0.3 before it is heard again.
    m.net.AgeFoundSessions(0.3f);
    // Heard again from the same address and port: replaced, age 0.
    m.net.AddFoundSession(heard);
    ASSERT_EQ(m.net.GetFoundSessions().size(), 1u);
    EXPECT_EQ(m.net.GetFoundSessions()[0].GetAge(), 0.0f);
    // Another port is another session.
    KivBroadcast::WriteDiscoveryPayload(payload, Loopback(5001), 4, 1, false, Text("b"), Text("id"));
    ASSERT_TRUE(heard.ReadDiscoveryPayload(payload.data(), static_cast<int32_t>(payload.size())));
    m.net.AddFoundSession(heard);
    EXPECT_EQ(m.net.GetFoundSessions().size(), 2u);

    // Both entries are now 0.49 old and both are kept.
    m.net.AgeFoundSessions(0.49f);
    EXPECT_EQ(m.net.GetFoundSessions().size(), 2u);
    // At 0.5 both are dropped together, so an entry goes when its age reaches 0.5, the same value
    // GetBroadcastTimeOut reports.
    m.net.AgeFoundSessions(0.01f);
    EXPECT_TRUE(m.net.GetFoundSessions().empty());
}

class KivNetScript : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // Pushes the object as userdata of the named script class and makes it a Lua global, so Eval
    // can call its rows.
    void Bind(const char* name, Core::Object* object, const char* scriptName) {
        Script::PushObject(lua.Get(), object, scriptName);
        lua_setglobal(lua.Get(), name);
    }
    void BindNet(KivNet& net) {
        net.PushToLua(lua.Get());
        lua_setglobal(lua.Get(), "net");
    }
    TestSupport::LuaState lua;
};

// The row count of each class table found by name.
TEST_F(KivNetScript, TablesHaveTheirRows) {
    const std::pair<const char*, size_t> tables[] = {{"KivNet", 14}, {"KivBroadcast", 5}, {"KivGroup", 7}, {"KivPlayer", 5}};
    for (const auto& [name, rows] : tables) {
        const Script::ClassTable* table = Script::FindClassTable(name);
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(table->methodCount, rows) << name;
    }
}

TEST_F(KivNetScript, ArgumentsAreReadAsTheRowsSay) {
    KivNet net;
    BindNet(net);
    // Never ran: no players.
    EXPECT_EQ(lua.Eval("return tostring(net:GetSessionPlayers())"), "nil");
    EXPECT_EQ(lua.Eval("return tostring(net:GetSessionPlayersNumber())"), "0");
    // This 0.5 is the age at which found sessions are dropped.
    EXPECT_EQ(lua.Eval("return tostring(net:GetBroadcastTimeOut())"), "0.5");
    // select('#') counts the values returned. A call missing arguments the row needs returns no
    // value at all, rather than nil or false.
    EXPECT_EQ(lua.Eval("return tostring(select('#', net:QueryPlayer()))"), "0");
    EXPECT_EQ(lua.Eval("return tostring(select('#', net:SendTextMessage(true)))"), "0");
    EXPECT_EQ(lua.Eval("return tostring(select('#', net:SendDataMessage(1, 2, 3)))"), "0");
    // A foreign userdata is no group: no result.
    EXPECT_EQ(lua.Eval("return tostring(select('#', net:CreateGroup(io.stdout)))"), "0");

    Core::SmartPointer<KivGroup> group(new KivGroup(Text("g"), nullptr));
    Core::SmartPointer<KivPlayer> player(new KivPlayer(Text("p"), false, true, Loopback(1)));
    // The top bit is set, so the id is negative as an int32. The script sees 0x80000002 read as
    // unsigned.
    player->SetPlayerID(static_cast<int32_t>(0x80000002u));
    Bind("group", group.Get(), "KivGroup");
    Bind("player", player.Get(), "KivPlayer");
    // A missing argument or a number returns nothing, while a userdata that is not a player
    // returns false. None of them adds to the group.
    EXPECT_EQ(lua.Eval("return tostring(select('#', group:AddPlayer()))"), "0");
    EXPECT_EQ(lua.Eval("return tostring(select('#', group:AddPlayer(5)))"), "0");
    EXPECT_EQ(lua.Eval("return tostring(group:AddPlayer(io.stdout))"), "false");
    EXPECT_EQ(group->GetSize(), 0);
    EXPECT_EQ(lua.Eval("return tostring(group:GetSize())"), "0");
    EXPECT_EQ(lua.Eval("return tostring(group:AddPlayer(player))"), "true");
    // Ids read as unsigned: never negative.
    EXPECT_EQ(lua.Eval("return string.format('%.0f', player:GetID())"), "2147483650");
    // "p", then true for host and false for local, matching the constructor's order of name,
    // local, host.
    EXPECT_EQ(lua.Eval("return player:GetName() .. tostring(player:IsHost()) .. tostring(player:IsLocal())"),
              "ptruefalse");
    // The group is kept in id order. Changing an id in place leaves that order stale until Sort.
    player->SetPlayerID(2);
    group->Sort();
    // 2.9 looks for id 2.
    EXPECT_EQ(lua.Eval("return group:QueryPlayer(2.9):GetName()"), "p");
    // A name that matches no player gives nil.
    EXPECT_EQ(lua.Eval("return tostring(group:QueryPlayer('nobody'))"), "nil");
    // 2.9 is truncated to 2, like the query above, so player p is removed.
    EXPECT_EQ(lua.Eval("return tostring(group:RemovePlayer(2.9))"), "true");

    // A found session handed out is the script's own copy, freed when collected.
    {
        KivBroadcast found;
        Bytes payload;
        KivBroadcast::WriteDiscoveryPayload(payload, Loopback(7), 6, 2, true, Text("Keep"), Text("net"));
        ASSERT_TRUE(found.ReadDiscoveryPayload(payload.data(), static_cast<int32_t>(payload.size())));
        // Pushes a copy, so the session still answers after found is destroyed at the end of this
        // block.
        KivBroadcast::PushCopyToLua(lua.Get(), found);
        lua_setglobal(lua.Get(), "session");
    }
    // The values written into the payload: "Keep", "net", 6 as the maximum players, 2 players,
    // password set.
    EXPECT_EQ(lua.Eval("return session:GetHostName() .. session:GetNetworkID() .. session:GetSessionMaxPlayers() .. "
                       "session:GetSessionPlayersNumber() .. tostring(session:IsPasswordProtected())"),
              "Keepnet62true");
    // Run returns an empty string when no error occurs. The collection frees the script's copy.
    EXPECT_EQ(lua.Run("session = nil; collectgarbage()"), "");
}

TEST_F(KivNetScript, SendTextMessageWithThreeArgumentsTakesTheThirdAsNotify) {
    Manager m;
    BindNet(m.net);
    ASSERT_TRUE(m.StartServer());
    ASSERT_TRUE(m.net.Host(Text("host"), 4, 1, 0.25f));
    g_events.clear();
    Core::SmartPointer<KivGroup> group(new KivGroup(Text("g"), nullptr));
    Bind("group", group.Get(), "KivGroup");
    // With three arguments the third is notify, so the sender's own manager raises TextReceived.
    EXPECT_EQ(lua.Eval("return tostring(net:SendTextMessage(true, 'a', true))"), "true");
    EXPECT_EQ(g_events, std::vector<int32_t>{NET_EVENT_TEXT_RECEIVED});
    // Without notify, and with a group and notify false, no further event is raised; the count
    // stays at one.
    EXPECT_EQ(lua.Eval("return tostring(net:SendTextMessage(true, 'b'))"), "true");
    EXPECT_EQ(lua.Eval("return tostring(net:SendTextMessage(true, 'c', group, false))"), "true");
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(lua.Eval("return net:GetLocalPlayer():GetName()"), "host");
    // The players come as a Lua table indexed from 1, with the host first.
    EXPECT_EQ(lua.Eval("return net:GetSessionPlayers()[1]:GetName()"), "host");
    EXPECT_EQ(lua.Eval("return net:QueryGroup('All_Players'):GetName()"), "All_Players");
    // QueryGroup also takes a numeric group id; this one is that of All_Players.
    EXPECT_EQ(lua.Eval("return tostring(net:QueryGroup(" + std::to_string(m.net.GetAllPlayers()->GetGroupId()) +
                       ") ~= nil)"),
              "true");
    EXPECT_TRUE(m.net.Shutdown());
}

}  // namespace
