// What a joined player can make a host keep: names and texts past their
// limits are refused, and the player stays in the session and can go on.
// The host is a network manager of this process; the player is a plain
// loopback stream that speaks the protocol itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "network/Brimwork_KivNet.h"

namespace {

using namespace Brimwork;
using namespace NetworkTest;
using Bytes = std::vector<uint8_t>;

Core::String Text(const std::string& text) { return Core::String(std::string_view(text)); }

// The texts (and the sizes of the data) the host's game was handed, in
// order.
std::vector<std::string> g_texts;
bool RecordText(NetMessage* message) {
    if (auto* text = dynamic_cast<NetTextMessage*>(message)) g_texts.push_back(text->text.ToStd());
    if (auto* data = dynamic_cast<NetDataMessage*>(message); data && message->kind == NET_EVENT_DATA_RECEIVED)
        g_texts.push_back("data " + std::to_string(data->size));
    return true;
}

void PutInt(Bytes& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}
void PutText(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

struct Host {
    KivNet net;
    explicit Host(const KivNetKeptLimits& limits) {
        g_texts.clear();
        KivNetSettings settings = TestSupport::LoopbackNetSettings();
        settings.kept = limits;
        net.SetSettings(settings);
        EXPECT_TRUE(net.Start(true, &RecordText, Text("game"), Text(""), 5, 3, 60, settings.discoveryPort, 0));
        EXPECT_TRUE(net.Host(Text("host"), 8, 1, 1.0f));
    }
    void Step() { net.Update(1.0f / 60.0f); }
    // Steps the host until the condition holds (bounded).
    template <class Condition>
    bool StepUntil(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
        }
        return true;
    }
};

// A player that speaks the protocol over a plain stream.
class RawPlayer {
public:
    explicit RawPlayer(Host& host) : m_host(host), m_socket(OS::SOCKET_KIND_STREAM) {
        EXPECT_TRUE(m_socket.Connect(host.net.GetServerAddress()));
        OS::SetSocketNonBlocking(m_socket.Handle(), true);
    }
    bool Send(int32_t type, const Bytes& payload) {
        Bytes frame(payload.size() + Network::FRAME_HEADER_SIZE);
        Network::WriteFrame(frame.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
        return m_socket.SendAll(frame);
    }
    // The join's answer: the new id, a refusal, or 0 when none came.
    int32_t Join(const std::string& name) {
        Bytes request;
        PutText(request, "");
        PutInt(request, 0);
        request.push_back(0);
        request.insert(request.end(), 16, 0);
        PutText(request, name);
        if (!Send(NET_MESSAGE_JOIN, request)) return 0;
        int32_t result = 0;
        m_host.StepUntil([&] {
            for (const Bytes& frame : Receive())
                if (Network::GetFrameType(frame.data()) == NET_MESSAGE_JOIN_RESULT && frame.size() == 12)
                    result = Network::ReadLittleEndianInt32(frame.data() + 8);
            return result != 0;
        });
        if (result > 0) m_id = result;
        return result;
    }
    bool CreateGroup(int32_t groupId, const std::string& name) {
        Bytes payload;
        PutInt(payload, m_id);
        PutInt(payload, groupId);
        PutText(payload, name);
        PutInt(payload, m_id);
        return Send(NET_MESSAGE_GROUP_CREATE, payload);
    }
    bool SendText(const std::string& text) {
        Bytes payload;
        PutInt(payload, m_id);
        PutInt(payload, m_host.net.GetAllPlayers()->GetGroupId());  // everyone
        PutText(payload, text);
        return Send(NET_MESSAGE_TEXT, payload);
    }
    bool SendData(int32_t size) {
        Bytes payload;
        PutInt(payload, m_id);
        PutInt(payload, m_host.net.GetAllPlayers()->GetGroupId());
        PutInt(payload, 7);  // tag
        PutInt(payload, size);
        payload.insert(payload.end(), static_cast<size_t>(size), 'd');
        return Send(NET_MESSAGE_DATA, payload);
    }

private:
    // The whole frames that have arrived so far.
    std::vector<Bytes> Receive() {
        uint8_t buffer[4096];
        int32_t got;
        while ((got = OS::ReceiveFromSocket(m_socket.Handle(), buffer, sizeof(buffer))) > 0)
            m_inbox.insert(m_inbox.end(), buffer, buffer + got);
        std::vector<Bytes> frames;
        while (m_inbox.size() >= 8) {
            const auto length = static_cast<size_t>(Network::GetFrameLength(m_inbox.data()));
            if (length < 8 || m_inbox.size() < length) break;
            frames.emplace_back(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(length));
            m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(length));
        }
        return frames;
    }

    Host& m_host;
    RawSocket m_socket;
    Bytes m_inbox;
    int32_t m_id = 0;
};

size_t GroupsOf(KivNet& net, int32_t playerId) {
    KivPlayer* player = net.FindPlayerById(playerId);
    size_t count = 0;
    for (const auto& group : net.GetGroups()) count += player && group->GetOwner() == player;
    return count;
}

// With the default limits, as a game hosts: a player whose groups carry
// names of a mebibyte keeps none of them; the host still serves it.
TEST(KeptLimits, GroupsWithOverLongNamesAreRefusedAndThePlayerGoesOn) {
    Host host{KivNetKeptLimits()};
    const KivNetKeptLimits& limits = host.net.GetSettings().kept;
    RawPlayer player(host);
    const int32_t id = player.Join("player");
    ASSERT_GT(id, 1);

    const std::string huge(static_cast<size_t>(Network::MAX_PAYLOAD_LENGTH - 64), 'g');
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(player.CreateGroup(100 + i, huge));
    ASSERT_TRUE(player.CreateGroup(200, std::string(static_cast<size_t>(limits.groupNameLength) + 1, 'n')));
    // At the limit, and after the refusals: registered.
    const std::string longest(static_cast<size_t>(limits.groupNameLength), 'k');
    ASSERT_TRUE(player.CreateGroup(201, longest));
    ASSERT_TRUE(host.StepUntil([&] { return GroupsOf(host.net, id) > 0; }));
    for (int i = 0; i < 10; ++i) host.Step();
    EXPECT_EQ(GroupsOf(host.net, id), 1u);
    KivGroup* kept = host.net.FindGroupById(201, host.net.FindPlayerById(id));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetName().ToStd(), longest);
    EXPECT_EQ(host.net.FindGroupById(200, host.net.FindPlayerById(id)), nullptr);

    // The player is still in the session and is heard.
    ASSERT_TRUE(player.SendText("still here"));
    ASSERT_TRUE(host.StepUntil([&] { return !g_texts.empty(); }));
    EXPECT_EQ(g_texts.back(), "still here");
    EXPECT_NE(host.net.FindPlayerById(id), nullptr);
}

// Small limits show each edge: the join's name, the group name, the
// player's share over all its groups, texts and data.
TEST(KeptLimits, EveryNameAndTextStopsAtItsLimit) {
    KivNetKeptLimits limits;
    limits.playerNameLength = 8;
    limits.groupNameLength = 10;
    limits.textLength = 12;
    limits.dataLength = 16;
    // The name (6) and two groups of 10-byte names with one member each
    // (2 x 14): 34 bytes; a third group would need 48.
    limits.bytesPerPlayer = 40;
    Host host(limits);
    RawPlayer player(host);

    // A name one byte too long: refused, and the connection may try again.
    EXPECT_EQ(player.Join("ninechars"), NET_JOIN_REFUSED);
    EXPECT_EQ(host.net.GetAllPlayers()->GetSize(), 1);
    const int32_t id = player.Join("player");
    ASSERT_GT(id, 1);

    ASSERT_TRUE(player.CreateGroup(300, "elevenchars"));
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(player.CreateGroup(301 + i, "tenchars.." + std::string()));
    ASSERT_TRUE(player.SendText("thirteen char"));
    ASSERT_TRUE(player.SendText("twelve chars"));
    ASSERT_TRUE(player.SendData(17));
    ASSERT_TRUE(player.SendData(16));
    ASSERT_TRUE(host.StepUntil([&] { return g_texts.size() >= 2; }));
    for (int i = 0; i < 10; ++i) host.Step();
    EXPECT_EQ(g_texts, (std::vector<std::string>{"twelve chars", "data 16"}));
    EXPECT_EQ(GroupsOf(host.net, id), 2u);
    EXPECT_EQ(host.net.FindGroupById(300, host.net.FindPlayerById(id)), nullptr);
    EXPECT_EQ(host.net.FindGroupById(303, host.net.FindPlayerById(id)), nullptr);

    // A group given up frees its share for the next.
    Bytes destroy;
    PutInt(destroy, id);
    PutInt(destroy, 301);
    ASSERT_TRUE(player.Send(NET_MESSAGE_GROUP_DESTROY, destroy));
    ASSERT_TRUE(player.CreateGroup(304, "tenchars.."));
    ASSERT_TRUE(host.StepUntil([&] { return host.net.FindGroupById(304, host.net.FindPlayerById(id)) != nullptr; }));
    EXPECT_EQ(GroupsOf(host.net, id), 2u);
}

}  // namespace
