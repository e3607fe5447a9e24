// Player records, discovery payloads and groups: the byte layouts peers
// exchange, read back with every bound a hostile peer could break.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "network/Brimwork_KivBroadcast.h"
#include "network/Brimwork_KivGroup.h"
#include "network/Brimwork_KivPlayer.h"

namespace {

using namespace Brimwork;
using Bytes = std::vector<uint8_t>;

Core::String Text(const char* text) { return Core::String(std::string_view(text)); }

// All players made here share the address Loopback(40), and Group's lookup by address relies on
// that.
Core::SmartPointer<KivPlayer> Player(int32_t id, const char* name, bool local = false, bool host = false) {
    Core::SmartPointer<KivPlayer> player(new KivPlayer(Text(name), local, host, NetworkTest::Loopback(40)));
    player->SetPlayerID(id);
    return player;
}

// Starts from an empty vector, so the result is exactly one record.
Bytes RecordOf(const KivPlayer& player) {
    Bytes bytes;
    player.AppendRecord(bytes);
    return bytes;
}

TEST(PlayerRecord, IsPackedFieldByField) {
    Network::Address address = NetworkTest::Loopback(0x1234);
    address.SetText(Text("the host"));
    Core::SmartPointer<KivPlayer> player(new KivPlayer(Text("Ann"), true, true, address));
    player->SetPlayerID(0x01020304);
    const Bytes record = RecordOf(*player);
    const Bytes expected = {4, 3, 2, 1, 1,                                        // id, host flag
                            2, 0, 0x12, 0x34, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // socket address
                            'A', 'n', 'n', 0};
    EXPECT_EQ(record, expected);
    EXPECT_EQ(player->GetRecordSize(), 25);

    // Read into a fresh player: the fields come back, the text is rebuilt,
    // and what the record does not carry keeps its value.
    Core::SmartPointer<KivPlayer> copy(new KivPlayer());
    // The ping time is not part of the record, so reading must leave this 7.5.
    copy->SetPingTime(7.5);
    ASSERT_TRUE(copy->ReadRecord(record.data(), static_cast<int32_t>(record.size())));
    EXPECT_EQ(copy->GetPlayerID(), 0x01020304);
    EXPECT_TRUE(copy->IsHost());
    EXPECT_FALSE(copy->IsLocal());
    EXPECT_EQ(copy->GetName().ToStd(), "Ann");
    EXPECT_TRUE(copy->GetAddress().Equals(address));
    // The text "the host" is not carried. It is rebuilt from the address, and Equals still holds.
    EXPECT_EQ(copy->GetAddress().GetText().ToStd(), "127.0.0.1");
    EXPECT_EQ(copy->GetPingTime(), 7.5);

    // Reading keeps a local player local; an empty name is 22 bytes.
    Core::SmartPointer<KivPlayer> empty = Player(9, "");
    const Bytes shortest = RecordOf(*empty);
    EXPECT_EQ(shortest.size(), 22u);
    // A local player read from a record stays local and takes the empty name.
    ASSERT_TRUE(player->ReadRecord(shortest.data(), 22));
    EXPECT_TRUE(player->IsLocal());
    EXPECT_EQ(player->GetName().ToStd(), "");

    // A name holding a NUL is written up to it.
    Core::SmartPointer<KivPlayer> named(new KivPlayer(Core::String(std::string_view("ab\0cd", 5)), false, false,
                                                      Network::Address()));
    // Only "ab" is written, before the NUL: 21 + 2 + 1 = 24.
    EXPECT_EQ(RecordOf(*named).size(), 24u);
}

TEST(PlayerRecord, DamagedRecordsAreRefusedAndChangeNothing) {
    const Bytes good = RecordOf(*Player(5, "Bob"));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes noNul = good;
    noNul[24] = 'x';  // "Bob": 21 + 4 bytes
    Bytes earlyNul = good;
    earlyNul[22] = 0;  // "B\0b\0": the record goes on past its name
    Bytes trailing = good;
    trailing.push_back(7);
    const Case cases[] = {
        {"empty", {}},
        {"21 bytes", Bytes(good.begin(), good.begin() + 21)},
        {"no NUL", noNul},
        {"bytes after the name", earlyNul},
        {"a byte after the NUL", trailing},
    };
    // Each case reads into a fresh player with id 77 and name "kept", so a refused record must
    // leave every field as it was.
    for (const Case& c : cases) {
        Core::SmartPointer<KivPlayer> player = Player(77, "kept");
        EXPECT_FALSE(player->ReadRecord(c.bytes.data(), static_cast<int32_t>(c.bytes.size()))) << c.what;
        EXPECT_EQ(player->GetPlayerID(), 77) << c.what;
        EXPECT_EQ(player->GetName().ToStd(), "kept") << c.what;
    }
    // A null buffer is refused even when its stated size is large enough.
    EXPECT_FALSE(Player(1, "x")->ReadRecord(nullptr, 30));
}

Bytes Discovery(const char* name, const char* id, int32_t players = 1) {
    Bytes bytes;
    // A password-protected session at Loopback(4321) with at most 8 players.
    KivBroadcast::WriteDiscoveryPayload(bytes, NetworkTest::Loopback(4321), 8, players, true, Text(name), Text(id));
    return bytes;
}

TEST(DiscoveryPayload, RoundTripsWithItsLength) {
    const Bytes payload = Discovery("Game", "pyrdon", 3);
    // 31 bytes besides the characters of "Game" (4) and "pyrdon" (6).
    EXPECT_EQ(payload.size(), 31u + 4 + 6);
    KivBroadcast found;
    // Reading a payload resets the age to 0.
    found.SetAge(0.3f);
    ASSERT_TRUE(found.ReadDiscoveryPayload(payload.data(), static_cast<int32_t>(payload.size())));
    EXPECT_EQ(found.GetHostName().ToStd(), "Game");
    EXPECT_EQ(found.GetNetworkId().ToStd(), "pyrdon");
    EXPECT_EQ(found.GetMaxPlayers(), 8);
    EXPECT_EQ(found.GetPlayers(), 3);
    EXPECT_TRUE(found.IsPasswordProtected());
    EXPECT_EQ(found.GetAddress().GetPort(), 4321);
    EXPECT_EQ(found.GetAddress().GetText().ToStd(), "127.0.0.1");
    EXPECT_EQ(found.GetAge(), 0.0f);
}

TEST(DiscoveryPayload, ReadsStayInsideThePayload) {
    const Bytes good = Discovery("Game", "id");
    auto withLength = [&](int32_t length) {
        Bytes bytes = good;
        // Offset 25 holds the name's length, and the name starts at 29. The good payload is 31 + 4
        // + 2 = 37 bytes, so 8 bytes follow offset 29 and a length of 9 overruns them.
        Network::WriteLittleEndianInt32(bytes.data() + 25, length);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        bool read;
        const char* name;
        const char* id;
    };
    Bytes unterminated = good;
    unterminated.pop_back();  // the id's NUL
    const Case cases[] = {
        {"28 bytes", Bytes(good.begin(), good.begin() + 28), false, "", ""},
        {"header only, no name", withLength(0), true, "", "Game"},
        {"name longer than what follows", withLength(static_cast<int32_t>(good.size()) - 29 + 1), false, "", ""},
        {"name as long as the whole payload", withLength(static_cast<int32_t>(good.size())), false, "", ""},
        {"negative name length", withLength(-5), false, "", ""},
        {"id without its NUL ends at the payload's end", unterminated, true, "Game", "id"},
    };
    for (const Case& c : cases) {
        KivBroadcast found;
        EXPECT_EQ(found.ReadDiscoveryPayload(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.read) << c.what;
        if (!c.read) continue;
        EXPECT_EQ(found.GetHostName().ToStd(), c.name) << c.what;
        // Only the id's prefix is compared: with a name length of 0, the id is read from where the
        // name began and runs on past "Game".
        EXPECT_EQ(found.GetNetworkId().ToStd().substr(0, std::strlen(c.id)), c.id) << c.what;
    }
}

TEST(Group, KeepsPlayersSortedByIdWithoutDuplicates) {
    Core::SmartPointer<KivGroup> group(new KivGroup(Text("team"), nullptr));
    Core::SmartPointer<KivPlayer> a = Player(3, "same"), b = Player(1, "same"), c = Player(2, "other");
    // Added as ids 3, 1, 2 and read back as 1, 2, 3.
    EXPECT_TRUE(group->AddPlayer(a.Get()));
    EXPECT_TRUE(group->AddPlayer(b.Get()));
    EXPECT_TRUE(group->AddPlayer(c.Get()));
    // An id already present is refused even under another name, and so is a null player.
    EXPECT_FALSE(group->AddPlayer(Player(2, "again").Get()));
    EXPECT_FALSE(group->AddPlayer(static_cast<KivPlayer*>(nullptr)));
    std::vector<int32_t> ids;
    for (KivPlayer* player : group->GetPlayers()) ids.push_back(player->GetPlayerID());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(group->GetSize(), 3);

    // By name the first in id order goes, and only it.
    EXPECT_TRUE(group->RemovePlayer(Text("same")));
    EXPECT_EQ(group->FindPlayerById(1), nullptr);
    EXPECT_EQ(group->FindPlayerByName(Text("same")), a.Get());
    // No player has id 42, so nothing is removed.
    EXPECT_FALSE(group->RemovePlayer(42));
    // All three players share Loopback(40). With id 1 gone, c (id 2) comes before a (id 3), and c
    // is the one returned.
    EXPECT_EQ(group->FindPlayerByAddress(NetworkTest::Loopback(40)), c.Get());
}

}  // namespace
