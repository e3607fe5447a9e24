// The level editor's file choice in the real game: slots lit or dimmed by
// whether their file exists, choosing a slot, deleting its file. The cursor
// is put on a widget by moving the widget under it, and mouse button 0 is
// pressed through a fake input source.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "framework/Brimwork_Sound.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_LevelEditSelection.h"
#include "game/objects/MyGame_Btnselect.h"
#include "game/objects/MyGame_CursorClass.h"
#include "game/objects/MyGame_Customfile.h"
#include "game/objects/MyGame_Deletefilebtn.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_InputSource.h"

namespace {

namespace fs = std::filesystem;
using Brimwork::GameObject;

constexpr uint32_t FILE_CHOICE = 5;
constexpr int VK_LBUTTON = 0x01;
constexpr float DT = 1.0f / 60.0f;

fs::path LevelFolder() { return fs::path(PAL::GetExecutableDirectory().ToStd()) / "Resources" / "levelfiles"; }

class FileChoiceInGame : public GameTest::RunningGame {
protected:
    // The game in a folder of its own, whose user slots start empty.
    void SetUp() override {
        GameTest::RunningGame::SetUp();
        if (IsSkipped()) return;
        m_folder = std::make_unique<GameTest::OwnFolder>();
    }
    void TearDown() override {
        GameTest::RunningGame::TearDown();
        m_folder.reset();
    }
    static fs::path SlotPath(int slot) { return LevelFolder() / ("custom" + std::to_string(slot) + ".txt"); }
    static void MakeSlot(int slot) { std::ofstream(SlotPath(slot), std::ios::binary) << "1 1\r\n9Z\r\n"; }

    void Open() {
        Start(1);
        game->currentLevelFile = "custom2.txt";
        ChangeTo(FILE_CHOICE);
        ASSERT_EQ(game->GetCurrentLevelIndex(), FILE_CHOICE);
        Frames(2);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) game->UpdateWorld(DT);
    }
    LevelEditSelection* Choice() const { return dynamic_cast<LevelEditSelection*>(game->GetCurrentLevel()); }
    static Customfile* Slot(int slot) { return GetObjectByName<Customfile>(CustomLevel::GetSlotName(slot)); }

    // Moves the widget under the cursor (and every other widget away), lets
    // the collision pass see the contact, then clicks once.
    void Click(GameObject* widget) {
        ASSERT_NE(widget, nullptr);
        GameObject* cursor = GetObjectByName<CursorClass>("cursor");
        ASSERT_NE(cursor, nullptr);
        std::vector<GameObject*> widgets;
        Layer(0)->GetGameObjects(widgets);
        for (GameObject* other : widgets) {
            if (other == cursor || other->GetName() == "btnselect") continue;
            const Math::Vector2D place = other == widget ? cursor->GetPosition() : Math::Vector2D(5000.0f, 5000.0f);
            other->SetOldPosition(place);
            other->SetPosition(place);
        }
        Frames(2);
        input.SetKey(VK_LBUTTON, true);
        Frames(1);
        input.SetKey(VK_LBUTTON, false);
        Frames(1);
    }

    TestSupport::FakeInputSource input;

private:
    std::unique_ptr<GameTest::OwnFolder> m_folder;
};

TEST_F(FileChoiceInGame, StartingLightsTheSlotsWithAFileAndChoosesCustom5) {
    MakeSlot(6);
    MakeSlot(8);
    Open();
    EXPECT_EQ(game->currentLevelFile, "custom5.txt");
    EXPECT_EQ(Choice()->selectedSlot, "custom5");
    const float expected[] = {0.5f, 1.0f, 0.5f, 1.0f, 0.5f};
    for (int slot = 5; slot <= 9; ++slot) {
        ASSERT_NE(Slot(slot), nullptr);
        EXPECT_EQ(Slot(slot)->GetOpacity(), expected[slot - 5]) << slot;
    }
    Brimwork::Sound* music = Choice()->GetMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetName(), "sound1");
    EXPECT_EQ(music->GetLayer(), Layer(1));
    game->masterVolume = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
}

// Choosing "custom7" moves the frame onto it and makes its file current;
// deleting removes the file and dims the slot; a second click does nothing,
// even once the file is back.
TEST_F(FileChoiceInGame, ChoosingAndDeletingCustom7) {
    MakeSlot(7);
    Open();
    Customfile* slot = Slot(7);
    ASSERT_EQ(slot->GetOpacity(), 1.0f);
    Click(slot);
    EXPECT_EQ(GetObjectByName<Btnselect>("btnselect")->GetPosition(), slot->GetPosition());
    EXPECT_EQ(game->currentLevelFile, "custom7.txt");
    EXPECT_EQ(Choice()->selectedSlot, "custom7");

    Deletefilebtn* remove = GetObjectByName<Deletefilebtn>("deletefilebtn");
    Click(remove);
    EXPECT_FALSE(fs::exists(SlotPath(7)));
    EXPECT_EQ(slot->GetOpacity(), 0.5f);

    MakeSlot(7);
    Click(remove);
    EXPECT_TRUE(fs::exists(SlotPath(7)));
    EXPECT_EQ(slot->GetOpacity(), 0.5f);
    // The choice itself is unchanged.
    EXPECT_EQ(game->currentLevelFile, "custom7.txt");
}

// A dimmed slot can be chosen, and the delete button leaves it alone; a
// hidden slot button ignores clicks.
TEST_F(FileChoiceInGame, DimmedAndHiddenSlots) {
    MakeSlot(6);
    Open();
    Click(Slot(9));
    EXPECT_EQ(game->currentLevelFile, "custom9.txt");
    EXPECT_EQ(Choice()->selectedSlot, "custom9");
    // A file made after the screen started is not known to it.
    MakeSlot(9);
    Click(GetObjectByName<Deletefilebtn>("deletefilebtn"));
    EXPECT_TRUE(fs::exists(SlotPath(9)));
    EXPECT_TRUE(fs::exists(SlotPath(6)));

    Slot(6)->SetVisible(false);
    Click(Slot(6));
    EXPECT_EQ(game->currentLevelFile, "custom9.txt");
}

}  // namespace
