// Replicated game objects between processes on loopback: a hosting game peer
// and client game peers (tests/framework/peer), each its own process with a
// level of two layers and the base object "box". Needs a display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "NetPeerProcess.h"
#include "support/TestSupport_Loopback.h"

namespace {

using NetworkTest::PeerProcess;

struct Game {
    uint16_t discovery = TestSupport::FreeDatagramPort();
    int port = 0;
    std::unique_ptr<PeerProcess> Host() {
        auto host = std::make_unique<PeerProcess>(
            "server", std::vector<std::string>{"discovery=" + std::to_string(discovery), "name=host"});
        const std::string hosted = host->WaitFor("hosted ");
        EXPECT_FALSE(hosted.empty());
        port = hosted.empty() ? 0 : std::stoi(hosted.substr(7));
        return host;
    }
    // A client that has joined; its player id. It joins by the host's port
    // and hears broadcasts on a port of its own, which no other program can
    // hold.
    std::unique_ptr<PeerProcess> Client(const std::string& name, int& id) {
        auto client = std::make_unique<PeerProcess>("client", std::vector<std::string>{"discovery=0", "name=" + name});
        EXPECT_EQ(client->WaitFor("started "), "started 1");
        EXPECT_EQ(client->Ask("join " + std::to_string(port), "join "), "join 1");
        const std::string answer = client->Ask("id", "id ");
        id = answer.size() > 3 ? std::stoi(answer.substr(3)) : 0;
        return client;
    }
};

// Asks for the object list until it satisfies the condition (bounded): the
// list, or "" when it never did.
std::string ObjectsWhen(PeerProcess& peer, const std::function<bool(const std::string&)>& condition) {
    std::string last;
    const bool met = TestSupport::PollUntil(
        [&] {
            last = peer.Ask("objects", "objects ");
            return condition(last);
        },
        NetworkTest::PEER_WAIT_SECONDS);
    if (!met) ADD_FAILURE() << "last list: " << last;
    return met ? last : std::string();
}

auto Has(const std::string& text) {
    return [text](const std::string& line) { return line.find(text) != std::string::npos; };
}

class ReplicatedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    }
};

TEST_F(ReplicatedObjects, ClientsReceiveTheHostsObjectsThroughTheListAndFollowItsSyncs) {
    Game game;
    auto host = game.Host();
    int aId = 0, bId = 0;
    auto a = game.Client("a", aId);
    ASSERT_GT(aId, 1);
    EXPECT_EQ(host->Ask("add box 0 0", "added "), "added 1 1");
    // Before its level is ready a client builds nothing.
    EXPECT_EQ(a->Ask("objects", "objects "), "objects ready=0 n=0 inlayers=0 leaving=0");
    a->Ask("ready", "level");
    EXPECT_NE(ObjectsWhen(*a, Has("ready=1 n=1 1:1@")), "") << a->Ask("objects", "objects ");

    // A later creation reaches the ready client at once; syncs are held
    // back (manual ticks) so that the first one the copy sees is at 110.
    host->Ask("pause", "paused");
    EXPECT_EQ(host->Ask("add box 100 0", "added "), "added 1 2");
    EXPECT_NE(ObjectsWhen(*a, Has("1:2@100,0>100,0")), "");
    host->Ask("move 1 2 110 0", "moved");
    host->Ask("tick", "ticked");
    EXPECT_NE(ObjectsWhen(*a, Has("1:2@110,0>110,0")), "");
    EXPECT_NE(a->Ask("frame", "objects ").find("1:2@110,0>110,0"), std::string::npos);
    host->Ask("move 1 2 120 0", "moved");
    host->Ask("tick", "ticked");
    EXPECT_NE(ObjectsWhen(*a, Has("1:2@110,0>120,0")), "");
    EXPECT_NE(a->Ask("frame", "objects ").find("1:2@115,0>120,0"), std::string::npos);
    EXPECT_NE(a->Ask("frame", "objects ").find("1:2@117.5,0>120,0"), std::string::npos);
    host->Ask("resume", "resumed");

    // A client joining later gets both through the list, same identities.
    auto b = game.Client("b", bId);
    b->Ask("ready", "level");
    const std::string listed = ObjectsWhen(*b, Has("ready=1 n=2"));
    EXPECT_NE(listed.find(" 1:1@"), std::string::npos) << listed;
    EXPECT_NE(listed.find(" 1:2@120,0"), std::string::npos) << listed;
}

TEST_F(ReplicatedObjects, OnlyTheOwnerRemovesOrMovesAnObjectAndOwnershipMoves) {
    Game game;
    auto host = game.Host();
    int aId = 0, bId = 0;
    auto a = game.Client("a", aId);
    auto b = game.Client("b", bId);
    const std::string owned = "add box 5 5 " + std::to_string(aId);
    const std::string id = std::to_string(aId) + " 1";
    EXPECT_EQ(host->Ask(owned, "added "), "added " + id);
    EXPECT_EQ(host->Ask("add box 7 7", "added "), "added 1 2");
    for (auto* peer : {a.get(), b.get()}) {
        peer->Ask("ready", "level");
        EXPECT_NE(ObjectsWhen(*peer, Has("ready=1 n=2")), "");
    }

    // b does not own a's object: its move and its removal are dropped.
    EXPECT_EQ(b->Ask("sync " + id + " 50 50", "synced "), "synced 1");
    EXPECT_EQ(b->Ask("remove " + id, "removed "), "removed 1");
    // a's own move is applied by the host and reaches b.
    EXPECT_EQ(a->Ask("sync " + id + " 30 40", "synced "), "synced 1");
    EXPECT_NE(ObjectsWhen(*host, Has(id.substr(0, id.find(' ')) + ":1@30,40")), "");
    EXPECT_NE(ObjectsWhen(*b, Has(">30,40")), "");  // its target, approached frame by frame
    EXPECT_EQ(host->Ask("objects", "objects ").find("@50,50"), std::string::npos);
    EXPECT_NE(host->Ask("objects", "objects ").find("n=2"), std::string::npos);

    // The host hands the object to b (same number): a's syncs are dropped
    // from then on, b's (under the new identity) are taken.
    EXPECT_EQ(host->Ask("owner " + id + " " + std::to_string(bId), "owner "), "owner 1");
    EXPECT_EQ(b->Ask("owner " + id + " " + std::to_string(bId), "owner "), "owner 1");
    const std::string moved = std::to_string(bId) + " 1";
    EXPECT_EQ(a->Ask("sync " + id + " 60 60", "synced "), "synced 1");
    EXPECT_EQ(b->Ask("sync " + moved + " 70 80", "synced "), "synced 1");
    EXPECT_NE(ObjectsWhen(*host, Has(std::to_string(bId) + ":1@70,80")), "");
    EXPECT_EQ(host->Ask("objects", "objects ").find("@60,60"), std::string::npos);

    // Removal by the owner: every peer queues its copy to leave.
    EXPECT_EQ(host->Ask("remove 1 2", "removed "), "removed 1");
    for (auto* peer : {a.get(), b.get()}) {
        const std::string left = ObjectsWhen(*peer, Has("n=1 "));
        EXPECT_EQ(left.find(" 1:2@"), std::string::npos) << left;
        EXPECT_NE(left.find("leaving=1"), std::string::npos) << left;
    }
    EXPECT_NE(host->Ask("objects", "objects ").find("n=1 "), std::string::npos);
}

// Shutting the network down forgets the replicated objects before the
// session ends: the session's end is no lost session for the copies, which
// stay in their layers, on the client as on the host.
TEST_F(ReplicatedObjects, AClientThatShutsDownKeepsItsCopies) {
    Game game;
    auto host = game.Host();
    int aId = 0;
    auto a = game.Client("a", aId);
    EXPECT_EQ(host->Ask("add box 0 0", "added "), "added 1 1");
    EXPECT_EQ(host->Ask("add box 10 0", "added "), "added 1 2");
    a->Ask("ready", "level");
    ASSERT_NE(ObjectsWhen(*a, Has("ready=1 n=2")), "");
    a->Ask("frame", "objects ");  // the copies enter their layer

    const std::string after = a->Ask("shutdown", "shutdown ");
    EXPECT_NE(after.find("shutdown 1 "), std::string::npos) << after;
    EXPECT_NE(after.find(" n=0 inlayers=2 leaving=0"), std::string::npos) << after;
    const std::string later = a->Ask("frame", "objects ");
    EXPECT_NE(later.find(" inlayers=2 leaving=0"), std::string::npos) << later;

    const std::string hosted = host->Ask("shutdown", "shutdown ");
    EXPECT_NE(hosted.find(" inlayers=2 leaving=0"), std::string::npos) << hosted;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

void PutString(std::vector<uint8_t>& bytes, const std::string& text) {
    PutInt(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutInt(bytes, static_cast<int32_t>(bits));
}

// A whole sync block of a sprite the sender owns: its name and position.
std::vector<uint8_t> SpriteSync(int32_t owner, int32_t number, const std::string& name, float x, float y) {
    std::vector<uint8_t> sync;
    PutInt(sync, 1);
    PutInt(sync, owner);
    PutInt(sync, number);
    PutString(sync, name);
    for (float value : {x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}) PutFloat(sync, value);  // position, centre, angle, scale
    sync.push_back(1);                                                             // visible
    for (int i = 0; i < 4; ++i) PutFloat(sync, 1.0f);                              // colour
    sync.push_back(0);                                                             // no script
    sync.push_back(0);
    PutString(sync, "");  // animation
    PutInt(sync, 0);
    PutInt(sync, 0);
    for (int i = 0; i < 3; ++i) sync.push_back(0);  // flips, HUD
    return sync;
}

TEST_F(ReplicatedObjects, AHostDropsAPeersBadObjectMessagesAndGoesOnServingTheOthers) {
    Game game;
    auto host = game.Host();
    int evilId = 0, goodId = 0;
    auto evil = game.Client("evil", evilId);
    auto good = game.Client("good", goodId);
    EXPECT_EQ(host->Ask("add box 1 1 " + std::to_string(evilId), "added "), "added " + std::to_string(evilId) + " 1");
    for (auto* peer : {evil.get(), good.get()}) {
        peer->Ask("ready", "level");
        EXPECT_NE(ObjectsWhen(*peer, Has("ready=1 n=1")), "");
    }
    const std::string before = host->Ask("objects", "objects ");

    // Creations and lists are the server's to send: a client's are ignored
    // whatever they name.
    std::vector<uint8_t> create;
    PutInt(create, 0);
    PutString(create, "box");
    create.push_back(1);
    PutString(create, "Physics2D::PhysicsEngine");
    std::vector<uint8_t> list;
    PutInt(list, 1);
    PutInt(list, 5);
    PutString(list, "nothing");
    // A sync of its own object, cut short, and one naming a script in a
    // folder (scriptEnabled and scriptAttached set).
    std::vector<uint8_t> sync;
    PutInt(sync, 1);
    PutInt(sync, evilId);
    PutInt(sync, 1);
    PutString(sync, "box");
    std::vector<uint8_t> cut = sync;
    cut.push_back(0);
    for (int i = 0; i < 8 + 4 + 8; ++i) sync.push_back(0);  // position, centre, angle, scale
    sync.push_back(1);                                    // visible
    for (int i = 0; i < 16; ++i) sync.push_back(0);        // colour
    sync.push_back(1);
    sync.push_back(1);
    PutString(sync, "../../evil.lua");
    std::vector<uint8_t> ready;
    PutInt(ready, goodId);  // speaks for another player
    const std::pair<int, std::vector<uint8_t>> messages[] = {
        {7, create}, {13, list}, {9, cut}, {9, sync}, {16, ready}, {8, {1, 2, 3}},
    };
    for (const auto& [type, payload] : messages)
        EXPECT_EQ(evil->Ask("raw " + std::to_string(type) + " " + Hex(payload), "raw "), "raw 1");
    evil->Ask("id", "id ");  // the messages have left

    // The host built nothing and still serves the good client.
    EXPECT_EQ(host->Ask("add box 9 9", "added "), "added 1 2");
    EXPECT_NE(ObjectsWhen(*good, Has("ready=1 n=2")), "");
    const std::string after = host->Ask("objects", "objects ");
    EXPECT_NE(after.find("n=2 "), std::string::npos) << after;
    EXPECT_NE(after.find("inlayers=2 "), std::string::npos) << after;
    EXPECT_NE(before.find("n=1 "), std::string::npos) << before;
}

// A player's state for its own object is bounded, names and texts
// included: one longer than any state a client sends over its datagrams is
// not taken, and the next one is.
TEST_F(ReplicatedObjects, AHostTakesNoOverLongStateOfAPlayersObject) {
    Game game;
    auto host = game.Host();
    int evilId = 0;
    auto evil = game.Client("evil", evilId);
    const std::string owner = std::to_string(evilId);
    EXPECT_EQ(host->Ask("add box 1 1 " + owner, "added "), "added " + owner + " 1");
    EXPECT_EQ(host->Ask("add box 2 2 " + owner, "added "), "added " + owner + " 2");
    evil->Ask("ready", "level");
    EXPECT_NE(ObjectsWhen(*evil, Has("ready=1 n=2")), "");

    const std::string longName(70 * 1024, 'n');
    EXPECT_EQ(evil->Ask("raw 9 " + Hex(SpriteSync(evilId, 1, longName, 30, 40)), "raw "), "raw 1");
    // Sent after it on the same stream: once this one is applied, the long
    // one has been handled.
    EXPECT_EQ(evil->Ask("raw 9 " + Hex(SpriteSync(evilId, 2, "box", 70, 80)), "raw "), "raw 1");
    const std::string after = ObjectsWhen(*host, Has(owner + ":2@70,80"));
    EXPECT_NE(after, "");
    EXPECT_NE(after.find(owner + ":1@1,1"), std::string::npos) << after;
}

}  // namespace
