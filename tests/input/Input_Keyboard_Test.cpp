/*
 * Checks the keyboard input layer with gtest: the fixed table from engine key codes to virtual
 * keys, the scancode translation, and a KeyboardImp that reads key states from a FakeInputSource
 * on each Update. Most tests make a fresh source and keyboard, call Update once with no key held
 * so the release latch opens, then set keys and call Update again. StateFlags renders a key's
 * record as a string of letters, empty when the key is idle. Live keyboards from Create sample the
 * source and hand out changes and snapshots; remote ones from CreateRemote never sample and take
 * state in through ApplyChanges and ApplySnapshot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/Input_KeyTable.h"
#include "input/Input_KeyboardImp.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"

using Input::KeyboardImp;
using Input::KeyRecord;

namespace {

using TestSupport::FakeInputSource;
using TestSupport::StateFlags;

using Release = TestSupport::ReleaseObject;
using KeyboardPtr = std::unique_ptr<KeyboardImp, Release>;

constexpr int VK_A = 0x41;
constexpr int VK_D = 0x44;
// Engine code of D: codes 53 to 78 rise strictly from 0x41 to 0x5A with no repeats between them,
// so 56 maps to 0x44, VK_D.
constexpr int KEY_D = 56;

}  // namespace

// Spot checks at the edges of each run of codes; -1 and 196, one step past the last checked row,
// both answer -1.
TEST(EngineKeyTable, RunsMapToTheirVirtualKeys) {
    struct Case {
        int engine;
        int vk;
    } cases[] = {
        {0, 0x01},   {5, 0x06},   {6, 0x08},   {7, 0x09},   {8, 0x0C},   {9, 0x0D},   {10, 0x10},
        {15, 0x15},  {16, 0x15},  {17, 0x15},  {18, 0x17},  {20, 0x19},  {21, 0x19},  {22, 0x1B},
        {27, 0x20},  {28, 0x21},  {35, 0x28},  {43, 0x30},  {52, 0x39},  {53, 0x41},  {78, 0x5A},
        {81, 0x5D},  {82, 0x5F},  {83, 0x60},  {92, 0x69},  {93, 0x6A},  {98, 0x6F},  {99, 0x70},
        {122, 0x87}, {123, 0x90}, {125, 0x92}, {126, 0x92}, {130, 0x96}, {131, 0xA0}, {132, 0xA1},
        {154, 0xB7}, {155, 0xBA}, {161, 0xC0}, {162, 0xDB}, {166, 0xDF}, {167, 0xE1}, {173, 0xE7},
        {174, 0xE9}, {187, 0xF6}, {195, 0xFE},
    };
    for (const Case& c : cases) EXPECT_EQ(Input::EngineKeyToVirtualKey(c.engine), c.vk) << "engine code " << c.engine;
    EXPECT_EQ(Input::EngineKeyToVirtualKey(-1), -1);
    EXPECT_EQ(Input::EngineKeyToVirtualKey(196), -1);
}

// Traced on the rows above: 15, 16 and 17 all give 0x15 (two repeats), 20 and 21 give 0x19 and 125
// and 126 give 0x92 (one each), four in all; ASSERT_GE stops at the first code whose key would go
// down.
TEST(EngineKeyTable, AscendingWithRepeatsOnlyWhereNamed) {
    int repeats = 0;
    for (int code = 1; code < Input::ENGINE_KEY_COUNT; ++code) {
        int prev = Input::EngineKeyToVirtualKey(code - 1), cur = Input::EngineKeyToVirtualKey(code);
        ASSERT_GE(cur, prev) << code;
        if (cur == prev) ++repeats;
    }
    EXPECT_EQ(repeats, 4);  // 0x15 twice more, 0x19 and 0x92 once more
}

TEST(Scancodes, TranslateToUsLayoutVirtualKeys) {
    // SDL scancodes are USB usage ids: 4 is A, 30 is 1, 39 is 0, 41 escape,
    // 44 space, 51 semicolon, 225 left shift, 229 right shift, 89 keypad 1.
    struct Case {
        int scancode;
        int vk;
    } cases[] = {{4, 0x41},  {29, 0x5A},  {30, 0x31},  {39, 0x30},  {40, 0x0D}, {41, 0x1B}, {44, 0x20},
                 {51, 0xBA}, {57, 0x14},  {58, 0x70},  {80, 0x25},  {83, 0x90}, {89, 0x61}, {98, 0x60},
                 {225, 0xA0}, {229, 0xA1}, {224, 0xA2}, {0, 0},     {-5, 0},    {100000, 0}};
    // A scancode with no row answers 0 (here 0, a negative one and one far past any row), where
    // the engine table answers -1.
    for (const Case& c : cases) EXPECT_EQ(OS::ScancodeToVirtualKey(c.scancode), c.vk) << "scancode " << c.scancode;
}

// Traced: a held key is PTD on its first update and P after that, U on the one update after
// release, then empty; a key pressed again right after its U update counts as new again.
TEST(Keyboard, FlagsAcrossUpdates) {
    struct Case {
        const char* name;
        std::vector<bool> down;  // key A down in each update
        std::vector<std::string> flags;
    } cases[] = {
        {"held three updates", {true, true, true, false, false}, {"PTD", "P", "P", "U", ""}},
        {"tapped", {true, false, false}, {"PTD", "U", ""}},
        {"re-pressed right after release", {true, false, true, true, false}, {"PTD", "U", "PTD", "P", "U"}},
        {"never down", {false, false}, {"", ""}},
    };
    // A fresh source and keyboard per case, so no record or latch state carries from one case to
    // the next.
    for (const Case& c : cases) {
        FakeInputSource source;
        KeyboardPtr k(KeyboardImp::Create());
        k->Update();  // no key down: the release latch opens
        for (size_t i = 0; i < c.down.size(); ++i) {
            source.SetKey(VK_A, c.down[i]);
            k->Update();
            EXPECT_EQ(StateFlags(*k, Input::KEY_A), c.flags[i]) << c.name << ", update " << i + 1;
        }
    }
}

// Only the state present when Update runs is read, so a press and release between two updates
// leaves A idle.
TEST(Keyboard, KeyPressedAndReleasedBetweenUpdatesIsNeverSeen) {
    FakeInputSource source;
    KeyboardPtr k(KeyboardImp::Create());
    k->Update();
    source.SetKey(VK_A, true);
    source.SetKey(VK_A, false);
    k->Update();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "");
}

// The keyboard is created while A is held, so the latch stays shut through five updates; only the
// update that sees every key up opens it, and the next press is then new.
TEST(Keyboard, ReleaseLatchWaitsForEveryKeyUp) {
    FakeInputSource source;
    source.SetKey(VK_A, true);
    KeyboardPtr k(KeyboardImp::Create());
    for (int i = 0; i < 5; ++i) {
        k->Update();
        EXPECT_FALSE(k->IsPressed(Input::KEY_A));
    }
    source.SetKey(VK_A, false);
    k->Update();  // every key up: the latch opens and this update samples
    source.SetKey(VK_A, true);
    k->Update();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "PTD");
}

// The latch also watches mouse buttons read through the same source: a held left button keeps A
// unreported.
TEST(Keyboard, ReleaseLatchCountsMouseButtons) {
    FakeInputSource source;
    source.SetKey(OS::VK_LBUTTON, true);
    KeyboardPtr k(KeyboardImp::Create());
    source.SetKey(VK_A, true);
    k->Update();
    EXPECT_FALSE(k->IsPressed(Input::KEY_A));
}

// The latch opens on its own even if the key is never released: updates 1 to 120 report nothing,
// and update 121 sees A as new because no record was set while latched.
TEST(Keyboard, ReleaseLatchGivesUpAfter120Updates) {
    FakeInputSource source;
    source.SetKey(VK_A, true);
    KeyboardPtr k(KeyboardImp::Create());
    for (int i = 1; i <= 120; ++i) {
        k->Update();
        ASSERT_FALSE(k->IsPressed(Input::KEY_A)) << "update " << i;
    }
    k->Update();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "PTD");  // the 121st samples normally
}

TEST(Keyboard, WaitForReleaseClearsAndRearms) {
    FakeInputSource source;
    KeyboardPtr k(KeyboardImp::Create());
    k->Update();
    source.SetKey(VK_A, true);
    k->Update();
    ASSERT_TRUE(k->IsPressed(Input::KEY_A));

    // WaitForRelease clears the records at once; the Update after it stays latched because A is
    // still held.
    k->WaitForRelease();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "");
    k->Update();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "");
    // While the latch holds, the change export matches the idle records.
    std::vector<uint8_t> keys;
    std::vector<KeyRecord> records;
    EXPECT_FALSE(k->GetChanges(keys, records));

    // CancelWaitForRelease opens the latch without a key-up, so the next Update compares the held
    // A with its cleared record.
    k->CancelWaitForRelease();
    k->Update();
    EXPECT_EQ(StateFlags(*k, Input::KEY_A), "PTD");  // cleared records: a held key is new again
}

TEST(Keyboard, GetPressedScansFromCode6Upwards) {
    FakeInputSource source;
    KeyboardPtr k(KeyboardImp::Create());
    k->Update();
    int32_t code = -1;
    EXPECT_FALSE(k->GetPressed(code));
    EXPECT_FALSE(k->AnyKey());

    // Left button is engine code 0 (virtual key 0x01 in the table), below the scan start, so
    // GetPressed and AnyKey still find nothing.
    source.SetKey(OS::VK_LBUTTON, true);  // engine code 0 is never reported
    k->Update();
    EXPECT_FALSE(k->GetPressed(code));
    EXPECT_FALSE(k->AnyKey());

    source.SetKey(VK_A, true);
    source.SetKey(VK_D, true);
    k->Update();
    // With A (53) and D (56) both down, the upward scan stops at 53 for both GetPressed and
    // GetTriggered.
    ASSERT_TRUE(k->GetPressed(code));
    EXPECT_EQ(code, Input::KEY_A);
    ASSERT_TRUE(k->GetTriggered(code));
    EXPECT_EQ(code, Input::KEY_A);
    EXPECT_TRUE(k->AnyKey());

    source.SetKey(VK_A, false);
    k->Update();
    // After A is released the scan passes 53 and finds D at 56.
    ASSERT_TRUE(k->GetPressed(code));
    EXPECT_EQ(code, KEY_D);
    EXPECT_FALSE(k->GetTriggered(code));  // D is held, no longer new
}

// Every virtual key 0 to 254 is down, yet codes outside the table still give no flags and no
// character.
TEST(Keyboard, CodesOutsideTheTableAnswerNothing) {
    FakeInputSource source;
    KeyboardPtr k(KeyboardImp::Create());
    k->Update();
    source.ReleaseAll();
    for (int vk = 0; vk < 255; ++vk) source.SetKey(vk, true);
    k->Update();
    for (int code : {-1, 196, 1000, -100000}) {
        EXPECT_EQ(StateFlags(*k, code), "") << code;
        EXPECT_EQ(k->GetKeyAsChar(code), 0) << code;
    }
}

// Traced from the cases: shift and caps lock each flip a letter's case and cancel out together;
// caps lock leaves the digit row alone; keypad codes 83 to 92 and 97 give characters only with num
// lock, while 93, 94, 96 and 98 do not need it; shift leaves keypad digits as they are.
TEST(Keyboard, KeyAsCharacter) {
    struct Case {
        int code;
        bool shift, caps, numLock;
        int expected;
    } cases[] = {
        {53, false, false, false, 'a'}, {53, true, false, false, 'A'}, {53, false, true, false, 'A'},
        {53, true, true, false, 'a'},   {78, false, false, false, 'z'}, {43, false, false, false, '0'},
        {44, true, false, false, '!'},  {44, true, true, false, '!'},   {52, true, false, false, '('},
        {45, true, false, false, '@'},  {49, true, false, false, '^'},  {44, false, true, false, '1'},
        {7, true, false, false, 9},     {9, false, false, false, 10},   {27, true, false, false, ' '},
        {83, false, false, true, '0'},  {92, true, false, true, '9'},   {83, false, false, false, 0},
        {97, false, false, true, '.'},  {97, false, false, false, 0},   {93, false, false, false, '*'},
        {94, false, false, false, '+'}, {96, false, false, false, '-'}, {98, true, false, false, '/'},
        {155, false, false, false, ';'}, {155, true, false, false, ':'}, {156, true, false, false, '+'},
        {157, true, false, false, '<'}, {158, true, false, false, '_'}, {159, false, false, false, '.'},
        {160, true, false, false, '?'}, {161, false, false, false, '`'}, {161, true, false, false, '~'},
        {162, true, false, false, '{'}, {163, false, false, false, '\\'}, {163, true, false, false, '|'},
        {164, false, false, false, ']'}, {165, false, false, false, '\''}, {165, true, false, false, '"'},
        {95, false, false, true, 0},    {22, false, false, false, 0},   {0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        FakeInputSource source;
        KeyboardPtr k(KeyboardImp::Create());
        k->Update();
        // Shift is held on the right shift key, so the right key alone is enough for the shifted
        // forms.
        source.SetKey(OS::VK_RSHIFT, c.shift);
        source.SetToggled(OS::VK_CAPITAL, c.caps);
        source.SetToggled(OS::VK_NUMLOCK, c.numLock);
        k->Update();
        EXPECT_EQ(k->GetKeyAsChar(c.code), c.expected)
            << "code " << c.code << " shift " << c.shift << " caps " << c.caps << " num " << c.numLock;
    }
}

TEST(Keyboard, ChangeListHoldsDownAndReleasedKeys) {
    FakeInputSource source;
    KeyboardPtr k(KeyboardImp::Create());
    k->Update();
    // Seeded with 99 to show that a false GetChanges leaves the key list as it was.
    std::vector<uint8_t> keys{99};
    std::vector<KeyRecord> records;
    EXPECT_FALSE(k->GetChanges(keys, records));
    EXPECT_EQ(keys, std::vector<uint8_t>{99});  // untouched

    source.SetKey(VK_D, true);
    source.SetKey(VK_A, true);
    for (int i = 0; i < 2; ++i) {
        k->Update();
        ASSERT_TRUE(k->GetChanges(keys, records));
        EXPECT_EQ(keys, (std::vector<uint8_t>{VK_A, VK_D}));  // ascending, in every update
        ASSERT_EQ(records.size(), 2u);
        // Triggered is set only on the update A first goes down; on the second update A is still
        // listed but no longer new.
        EXPECT_EQ(records[0].triggered, i == 0 ? 1 : 0);
    }
    source.SetKey(VK_A, false);
    source.SetKey(VK_D, false);
    k->Update();
    // Released keys stay in the list for their one up update; records[1] is D's, listed after A.
    ASSERT_TRUE(k->GetChanges(keys, records));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(records[1].up, 1);
    k->Update();
    // One update later both keys are idle and drop out, so the list is empty and GetChanges is
    // false.
    EXPECT_FALSE(k->GetChanges(keys, records));
}

TEST(Keyboard, ApplyChangesReplacesEveryRecord) {
    FakeInputSource source;
    KeyboardPtr live(KeyboardImp::Create());
    KeyboardPtr replay(KeyboardImp::CreateRemote());
    live->Update();
    source.SetKey(VK_A, true);
    live->Update();
    std::vector<uint8_t> keys;
    std::vector<KeyRecord> records;
    ASSERT_TRUE(live->GetChanges(keys, records));

    for (KeyboardImp* k : {replay.get(), live.get()}) {  // both modes accept changes
        // A first applied list that sets D, then the real one: D ends idle, so each apply replaces
        // every record rather than merging.
        k->ApplyChanges({VK_D}, {KeyRecord{1, 0, 1, 0, 0}});
        k->ApplyChanges(keys, records);
        EXPECT_EQ(StateFlags(*k, Input::KEY_A), "PTD");
        EXPECT_EQ(StateFlags(*k, KEY_D), "");
    }

    // A damaged list pair: the key list is longer than the record list.
    replay->ApplyChanges({VK_A, VK_D, 0xFF}, {KeyRecord{1, 0, 1, 0, 0}});
    // Keys and records pair up by index until the record list runs out: A gets the one record,
    // which renders as P, while D and 0xFF are left idle.
    EXPECT_EQ(StateFlags(*replay, Input::KEY_A), "P");
    EXPECT_EQ(StateFlags(*replay, KEY_D), "");
    // No records at all leaves every key idle, including A.
    replay->ApplyChanges({VK_A}, {});
    EXPECT_EQ(StateFlags(*replay, Input::KEY_A), "");
}

TEST(Keyboard, SnapshotByteForm) {
    FakeInputSource source;
    KeyboardPtr live(KeyboardImp::Create());
    live->Update();
    // Start from a non-null pointer and -1 so the checks show GetSnapshot writing nullptr and 0
    // when no key has a record.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(1);
    int32_t size = -1;
    live->GetSnapshot(bytes, size);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);

    source.SetKey(VK_A, true);
    live->Update();
    live->GetSnapshot(bytes, size);
    // One held key gives one 12-byte entry.
    ASSERT_EQ(size, 12);
    const std::vector<uint8_t> expected{1, 1, 1, 1, 0, 0, 0, 0, 0x41, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), expected);

    // Released keys stay in the snapshot for their one "up" update.
    source.SetKey(VK_A, false);
    source.SetKey(OS::VK_RSHIFT, true);
    live->Update();
    live->GetSnapshot(bytes, size);
    // Two entries of 12 bytes, in ascending virtual-key order: A (0x41) in its up update, then
    // right shift (0xA1) as new.
    ASSERT_EQ(size, 24);
    const std::vector<uint8_t> both{0, 0, 0, 0, 1, 0, 0, 0, 0x41, 0, 0, 0,
                                    1, 1, 1, 1, 0, 0, 0, 0, 0xA1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), both);
}

TEST(Keyboard, SnapshotReachesRemoteKeyboardsOnly) {
    FakeInputSource source;
    KeyboardPtr live(KeyboardImp::Create());
    KeyboardPtr remote(KeyboardImp::CreateRemote());
    live->Update();
    source.SetKey(VK_A, true);
    live->Update();
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    live->GetSnapshot(bytes, size);
    std::vector<uint8_t> message(bytes, bytes + size);

    remote->ApplySnapshot(message.data(), static_cast<int32_t>(message.size()));
    EXPECT_EQ(StateFlags(*remote, Input::KEY_A), "PTD");
    remote->GetSnapshot(bytes, size);  // a remote keyboard gives none
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    remote->Update();  // and never samples the hardware
    EXPECT_EQ(StateFlags(*remote, Input::KEY_A), "PTD");

    std::vector<uint8_t> other{1, 0, 1, 0, 0, 0, 0, 0, VK_D, 0, 0, 0};
    // A live keyboard ignores snapshots: D stays idle and A keeps its sampled flags.
    live->ApplySnapshot(other.data(), 12);
    EXPECT_EQ(StateFlags(*live, KEY_D), "");
    EXPECT_EQ(StateFlags(*live, Input::KEY_A), "PTD");

    // A new snapshot replaces every key; an empty one clears them.
    remote->ApplySnapshot(other.data(), 12);
    EXPECT_EQ(StateFlags(*remote, Input::KEY_A), "");
    EXPECT_EQ(StateFlags(*remote, KEY_D), "P");
    // A null buffer counts as empty even with a size of 12, and clears every key.
    remote->ApplySnapshot(nullptr, 12);
    EXPECT_EQ(StateFlags(*remote, KEY_D), "");
}

TEST(Keyboard, DamagedSnapshotsFromPeers) {
    FakeInputSource source;
    KeyboardPtr remote(KeyboardImp::CreateRemote());
    std::vector<uint8_t> entries{
        1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0,     // key 256: names nothing
        1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,  // key -1
        1, 0, 0, 0, 0, 0, 0, 0, 0x41, 0, 0, 0,        // A
        1, 0, 0, 0, 0, 0, 0, 0, 0x44, 0, 0,           // a cut entry (D)
    };
    // 47 bytes hold three whole entries and an 11-byte tail; entries naming keys 256 and -1 and
    // the cut tail are dropped, so only A is set.
    remote->ApplySnapshot(entries.data(), static_cast<int32_t>(entries.size()));
    EXPECT_TRUE(remote->IsPressed(Input::KEY_A));
    EXPECT_FALSE(remote->IsPressed(KEY_D));
    for (int vk = 0; vk < 256; ++vk) {
        if (vk != 0x41) {
            // Key -1 is not cut down to 0xFF: every key but A, including 0xFF, stays idle.
            EXPECT_TRUE(remote->GetRecord(vk).IsIdle()) << vk;
        }
    }
    // A negative size is handled like an empty snapshot and clears A.
    remote->ApplySnapshot(entries.data(), -12);
    EXPECT_FALSE(remote->IsPressed(Input::KEY_A));
}

// GetInstance gives the live keyboard even when a remote one is made after it, and nullptr once
// the live one is released.
TEST(Keyboard, ReplayEndKeyAndLiveInstance) {
    FakeInputSource source;
    EXPECT_EQ(Input::Keyboard::GetInstance(), nullptr);
    {
        KeyboardPtr live(KeyboardImp::Create());
        KeyboardPtr remote(KeyboardImp::CreateRemote());
        EXPECT_EQ(Input::Keyboard::GetInstance(), live.get());
        EXPECT_EQ(live->GetReplayEndKey(), Input::KEY_ESCAPE);
        live->SetReplayEndKey(27);
        EXPECT_EQ(live->GetReplayEndKey(), 27);
        EXPECT_EQ(remote->GetMode(), KeyboardImp::REMOTE);
    }
    EXPECT_EQ(Input::Keyboard::GetInstance(), nullptr);
}
