// The GUI root's block in a saved game: byte-identical round trips, the
// pointer put back where it was, and damaged blocks that fail cleanly.

#include "GuiDamagedRoots.h"
#include "GuiTestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/Gui_Cursor.h"
#include "gui/Gui_Devices.h"
#include "support/TestSupport_Streams.h"

namespace {

using TestSupport::Bytes;

class PersistenceTest : public GuiTest::Root {
protected:
    // Two trees with every role taken and a pending destroy.
    void Build() {
        GUI::Control* a = AddTop("a", 0, 0, 100, 100);
        GUI::Control* a1 = AddChild(a, "a1", 10, 10, 30, 30);
        AddChild(a1, "a11", 0, 0, 10, 10)->SetClipMode(GUI::CLIP_NONE);
        AddChild(a, "a2", 50, 10, 30, 30)->SetText("second");
        GUI::Control* b = AddTop("b", 150, 0, 100, 100);
        GUI::Control* b1 = AddChild(b, "b1", 5, 5, 20, 20);
        b1->SetTabStop(false);
        b1->SetUserData(a);
        b1->SetOpacity(0.5f);
        MoveMouse(20, 20);
        Frames(2);
        Click();
        MoveMouse(160, 10);
        SetButton(0, true);
        Frame();
        hud->SetModalForm(b);
        a->Destroy();
    }
    std::vector<uint8_t> Save() {
        Core::MemoryFile file;
        hud->Save(file);
        return Bytes(file);
    }
};

TEST_F(PersistenceTest, SaveClearLoadSaveGivesTheSameBytesAndPutsThePointerBack) {
    Build();
    const std::vector<uint8_t> first = Save();
    const Math::Vector2D saved = GUI::GetMousePosition();
    hud->Clear();
    EXPECT_TRUE(hud->GetForms().empty());
    MoveMouse(300, 200);
    mouse->Update();

    Core::MemoryFile in(first.data(), static_cast<int32_t>(first.size()));
    hud->Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_FALSE(hud->IsLoading());
    EXPECT_EQ(GUI::GetMousePosition(), saved);
    EXPECT_EQ(source.cursorX, 160);
    EXPECT_EQ(source.cursorY, 239 - 10);
    EXPECT_EQ(Save(), first);

    // The press on a brought it to the front; b's requests are pending.
    ASSERT_EQ(hud->GetForms().size(), 2u);
    GUI::Control* a = hud->GetForms()[1].Get();
    GUI::Control* b = hud->GetForms()[0].Get();
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(hud->GetModalForm(), b);
    EXPECT_EQ(hud->GetFormToFront(), b);
    EXPECT_EQ(hud->GetControls().size(), 6u);
    EXPECT_EQ(hud->GetPendingDestroys().size(), 1u);
    GUI::Control* b1 = b->GetChild(0);
    EXPECT_EQ(b1->GetUserData(), a);
    EXPECT_EQ(b1->GetParent(), b);
    EXPECT_EQ(b1->GetOpacity(), 0.5f);
    // The loaded trees run on.
    SetButton(0, false);
    Frames(3);
    EXPECT_EQ(hud->GetForms().size(), 1u);
}

TEST_F(PersistenceTest, EveryTruncationFailsCleanlyAndLeavesTheRootEmpty) {
    Build();
    const std::vector<uint8_t> whole = Save();
    hud->Clear();
    for (size_t length = 0; length < whole.size(); length += (length < 200 ? 1 : 7)) {
        Core::MemoryFile in(whole.data(), static_cast<int32_t>(length));
        hud->Load(in);
        ASSERT_TRUE(in.HasFailed()) << length;
        EXPECT_TRUE(hud->GetForms().empty()) << length;
        EXPECT_TRUE(hud->GetControls().empty()) << length;
        EXPECT_EQ(hud->GetActiveForm(), nullptr) << length;
        EXPECT_FALSE(hud->IsLoading()) << length;
        Frame();
    }
}

// 1,500 rounds of one to three flipped bits, each loaded and run for two
// frames. The checked build takes minutes over them, so they run as shares of
// 300 rounds that test entries of their own can take side by side; each
// share goes on with the one sequence of flips where the share before it
// ended.
constexpr int FLIP_ROUNDS = 1500;
constexpr int FLIP_SHARES = 5;

class PersistenceFlips : public PersistenceTest, public ::testing::WithParamInterface<int> {};

TEST_P(PersistenceFlips, FlippedBytesNeverLeaveARootThatCannotRun) {
    Build();
    const std::vector<uint8_t> whole = Save();
    hud->Clear();
    uint32_t random = 12345;
    auto next = [&random] { return random = random * 1103515245u + 12345u; };
    const int first = GetParam() * (FLIP_ROUNDS / FLIP_SHARES);
    for (int round = 0; round < first; ++round)
        for (int flips = 1 + static_cast<int>(next() % 3); flips > 0; --flips) next(), next();
    for (int round = first; round < first + FLIP_ROUNDS / FLIP_SHARES; ++round) {
        std::vector<uint8_t> bytes = whole;
        for (int flips = 1 + static_cast<int>(next() % 3); flips > 0; --flips)
            bytes[(next() >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << ((next() >> 4) % 8));
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        hud->Load(in);
        if (in.HasFailed()) {
            EXPECT_TRUE(hud->GetForms().empty()) << round;
        }
        Frames(2);
        Save();
        hud->Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, PersistenceFlips, ::testing::Range(0, FLIP_SHARES));

// A failed load frees every control it made, once, also controls that hold
// each other through their user data (a child naming its tree's top, a
// control naming itself), which letting go of the lists alone would leave
// alive; the root's cursors stay as they were.
TEST_F(PersistenceTest, AFailedLoadFreesEveryControlItMadeLoopsIncluded) {
    GUI::Control* a = AddTop("a", 0, 0, 100, 100);
    GUI::Control* a1 = AddChild(a, "a1", 10, 10, 30, 30);
    a1->SetUserData(a);
    AddChild(a1, "a11", 0, 0, 10, 10)->SetUserData(a1);
    GUI::Control* b = AddTop("b", 150, 0, 100, 100);
    b->SetUserData(b);
    Frames(2);
    const std::vector<uint8_t> whole = Save();
    // Loops made here are the test's to break before the root lets go.
    a1->SetUserData(static_cast<Core::Object*>(nullptr));
    a->GetChild(0)->GetChild(0)->SetUserData(static_cast<Core::Object*>(nullptr));
    b->SetUserData(static_cast<Core::Object*>(nullptr));
    hud->Clear();
    GUI::Cursor* cursor = hud->GetDefaultCursor();
    for (size_t length = 0; length < whole.size(); length += (length < 300 ? 1 : 5)) {
        GUI::Cursor* shown = hud->GetCursorManager()->GetCursor();
        const int32_t live = Core::Object::GetLiveCount();
        Core::MemoryFile in(whole.data(), static_cast<int32_t>(length));
        hud->Load(in);
        ASSERT_TRUE(in.HasFailed()) << length;
        EXPECT_EQ(Core::Object::GetLiveCount(), live) << length;
        EXPECT_TRUE(hud->GetForms().empty()) << length;
        EXPECT_EQ(hud->GetDefaultCursor(), cursor) << length;
        EXPECT_EQ(hud->GetCursorManager()->GetCursor(), shown) << length;
        Frame();
    }
}

// Blocks the fuzzer found: each fails, frees what it made and leaves a root
// that runs on.
TEST_F(PersistenceTest, DamagedBlocksFoundByFuzzingFreeWhatTheyMade) {
    struct Case {
        const char* what;
        const uint8_t* bytes;
        size_t size;
    } cases[] = {
        {"loops in whole trees, damage after them", GuiTest::kDamagedRootLoopInFirstTree,
         sizeof GuiTest::kDamagedRootLoopInFirstTree},
        {"second tree cut", GuiTest::kDamagedRootSecondTreeCut, sizeof GuiTest::kDamagedRootSecondTreeCut},
        {"first tree cut", GuiTest::kDamagedRootFirstTreeCut, sizeof GuiTest::kDamagedRootFirstTreeCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t live = Core::Object::GetLiveCount();
        Core::MemoryFile in(c.bytes, static_cast<int32_t>(c.size));
        hud->Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(Core::Object::GetLiveCount(), live);
        EXPECT_TRUE(hud->GetForms().empty());
        EXPECT_TRUE(hud->GetControls().empty());
        Frames(2);
    }
}

// A control's saved data with the children list and the parent reference
// replaced; the rest as a fresh control saves it.
struct ControlRecord {
    std::vector<uint8_t> children;  // count and references
    std::vector<uint8_t> parent;    // one reference
    int32_t cursorId;               // the id its cursor takes in the stream
};

std::vector<uint8_t> Reference(int32_t id, bool first, const ControlRecord* record = nullptr);

std::vector<uint8_t> Record(const ControlRecord& record) {
    Core::ObjectPointer fresh(Core::CreateObjectByName("GUI::Control"));
    Core::MemoryFile file;
    fresh->Save(file);
    std::vector<uint8_t> save = Bytes(file);
    // The cursor is the fresh stream's object 1; give it its id in ours.
    const std::string cursorClass = "GUI::Cursor";
    auto at = std::search(save.begin(), save.end(), cursorClass.begin(), cursorClass.end());
    const int32_t id = record.cursorId;
    std::memcpy(&*(at + static_cast<std::ptrdiff_t>(cursorClass.size())), &id, 4);
    // position 8, four rectangles 64, children count 4, pending count 4, parent 1.
    std::vector<uint8_t> out(save.begin(), save.begin() + 72);
    out.insert(out.end(), record.children.begin(), record.children.end());
    out.insert(out.end(), save.begin() + 76, save.begin() + 80);
    out.insert(out.end(), record.parent.begin(), record.parent.end());
    out.insert(out.end(), save.begin() + 81, save.end());
    return out;
}

std::vector<uint8_t> Reference(int32_t id, bool first, const ControlRecord* record) {
    Core::MemoryFile file;
    Core::WriteByte(file, 1);
    Core::WriteString(file, "GUI::Control");
    Core::WriteInt32(file, id);
    std::vector<uint8_t> out = Bytes(file);
    if (first) {
        const std::vector<uint8_t> body = Record(*record);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

std::vector<uint8_t> Count(int32_t n, std::vector<std::vector<uint8_t>> entries) {
    Core::MemoryFile file;
    Core::WriteInt32(file, n);
    std::vector<uint8_t> out = Bytes(file);
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

TEST(ControlStream, LoopsInATreeFailTheStream) {
    const std::vector<uint8_t> none = {0};
    // A control listed among its own children.
    ControlRecord self{Count(1, {Reference(1, false)}), none, 2};
    // A child whose children list holds its parent.
    ControlRecord innerLoop{Count(1, {Reference(1, false)}), Reference(1, false), 3};
    ControlRecord outerLoop{Count(1, {Reference(2, true, &innerLoop)}), none, 4};
    // Two controls each naming the other as parent.
    ControlRecord child{Count(0, {}), Reference(1, false), 3};
    ControlRecord parentLoop{Count(1, {Reference(2, true, &child)}), Reference(2, false), 4};
    // A well-formed parent and child, for contrast.
    ControlRecord goodChild{Count(0, {}), Reference(1, false), 3};
    ControlRecord good{Count(1, {Reference(2, true, &goodChild)}), none, 4};

    struct Case {
        const char* name;
        const ControlRecord* record;
        bool fails;
    } cases[] = {{"self", &self, true}, {"child holds parent", &outerLoop, true},
                 {"parents loop", &parentLoop, true}, {"tree", &good, false}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Reference(1, true, c.record);
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::ObjectPointer object(in.ReadObject());
        EXPECT_EQ(in.HasFailed(), c.fails) << c.name;
        auto* control = dynamic_cast<GUI::Control*>(object.Get());
        if (!control) continue;
        if (c.fails) {
            EXPECT_EQ(control->GetChildCount(), 0) << c.name;
            EXPECT_EQ(control->GetParent(), nullptr) << c.name;
        } else {
            ASSERT_EQ(control->GetChildCount(), 1) << c.name;
            EXPECT_EQ(control->GetChild(0)->GetParent(), control) << c.name;
        }
        control->ResetDepth();
        control->RefreshRectangles();
    }
}

}  // namespace
