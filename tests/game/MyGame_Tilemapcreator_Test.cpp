// The level editor driven as a user drives it: the mouse and the keyboard
// through a fake input source, the cursor on the mouse point, frames stepped
// one by one in the real game under the display, pixels read back. The game
// runs over a folder of its own (GameTest::OwnFolder) whose levelfiles
// folder the tests fill, remove or replace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "core/Core_Object.h"
#include "engine/Engine_Text.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_Tilemapcreator.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_Agentspawn.h"
#include "game/objects/MyGame_Barrel.h"
#include "game/objects/MyGame_Btnselect.h"
#include "game/objects/MyGame_Checkpoint.h"
#include "game/objects/MyGame_CursorClass.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Guitiles.h"
#include "game/objects/MyGame_Heightlabel.h"
#include "game/objects/MyGame_MouseCam.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "game/objects/MyGame_Skybg.h"
#include "game/objects/MyGame_Wall.h"
#include "game/objects/MyGame_Widthlabel.h"
#include "os/OS_Input.h"
#include "os/OS_Path.h"
#include "support/TestSupport_FileSizeLimit.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Brimwork::GameObject;
using CustomLevel::LevelGrid;

std::string ReadText(const fs::path& path) {
    const std::vector<uint8_t> bytes = TestSupport::ReadBytes(path.string());
    return std::string(bytes.begin(), bytes.end());
}

fs::path RealResources() { return GameTest::SHIPPED_RESOURCES; }

// Engine screen points: the mouse in client pixels from the bottom left of
// the 1280 x 720 client area that the fake source reports.
struct Point {
    int32_t x;
    int32_t y;
};

constexpr int VK_BACK = 0x08;

class LevelEditor : public GameTest::RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(RealResources() / "Animations"))
            GTEST_SKIP() << "the generated resources are not built";
        files = std::make_unique<GameTest::OwnFolder>();
    }
    void TearDown() override {
        RunningGame::TearDown();
        files.reset();
    }

    // The editor on the file of that name, settled so that the mouse reads.
    Tilemapcreator* Open(const char* file) {
        if (!game) Start(0);
        game->currentLevelFile = file;
        ChangeTo(0);
        input.ReleaseAll();
        Step(2);
        return Current();
    }
    Tilemapcreator* Current() const { return dynamic_cast<Tilemapcreator*>(game->GetCurrentLevel()); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->UpdateWorld(1.0f / 60.0f);
    }
    // The mouse, and the cursor with it as the cursor places itself: the
    // mouse point less half the viewport.
    void MoveMouse(Point p) {
        input.cursorX = input.client.left + p.x;
        input.cursorY = input.client.top + input.client.height - 1 - p.y;
        // A jump, not a sweep across the panel's buttons on the way.
        if (CursorClass* cursor = GetObjectByName<CursorClass>("cursor")) {
            const Math::Vector2D at(static_cast<float>(p.x) - 640.0f, static_cast<float>(p.y) - 360.0f);
            cursor->SetOldPosition(at);
            cursor->SetPosition(at);
        }
    }
    void Button(int virtualKey, bool down) { input.SetKey(virtualKey, down); }
    // Over the point for a frame, then a press and a release.
    void Click(Point p) {
        MoveMouse(p);
        Step();
        Button(OS::VK_LBUTTON, true);
        Step();
        Button(OS::VK_LBUTTON, false);
        Step();
    }
    static Point OnHud(const GameObject* object) {
        return {static_cast<int32_t>(object->GetPositionX()) + 640, static_cast<int32_t>(object->GetPositionY()) + 360};
    }
    void ClickHud(const char* name) {
        GameObject* object = nullptr;
        std::vector<GameObject*> named;
        Layer(0)->GetGameObjectsByName(name, named);
        for (GameObject* each : named)
            if (each->GetVisible() || !object) object = each;
        ASSERT_NE(object, nullptr) << name;
        Click(OnHud(object));
    }
    void Type(int virtualKey) {
        Button(virtualKey, true);
        Step();
        Button(virtualKey, false);
        Step();
    }
    void TypeText(const std::string& digits) {
        for (char d : digits) Type(d);
    }
    // Clicks the box and, with the cursor kept on it, empties it and types.
    void TypeInto(const char* box, const std::string& digits) {
        ClickHud(box);
        for (int i = 0; i < 4; ++i) Type(VK_BACK);
        TypeText(digits);
    }
    void SetSize(int rows, int columns) {
        TypeInto("textwidth", std::to_string(columns));
        TypeInto("textheight", std::to_string(rows));
        ClickHud("setsize");
    }
    // The mouse over a cell's centre at zoom 0 with the camera at rest.
    static Point Cell(int32_t column, int32_t row) { return {64 * column + 32, 64 * row + 32}; }
    void Paint(Point p, int virtualKey = OS::VK_LBUTTON) {
        MoveMouse(p);
        Step();
        Button(virtualKey, true);
        Step(2);
        Button(virtualKey, false);
        Step();
    }
    // Turns the palette to the page (the arrows from any page).
    void ShowPage(int page) {
        while (Current()->palettePage < page) ClickHud("rightarr");
        while (Current()->palettePage > page) ClickHud("leftarr");
    }
    void Choose(const char* tile, int page) {
        ShowPage(page);
        ClickHud(tile);
        ASSERT_EQ(Current()->selectedTile, tile);
    }

    // The objects standing on grid points in layer 1 (the templates stand
    // far left of the grid), by point.
    std::map<std::pair<int, int>, std::vector<std::string>> Placed() const {
        std::map<std::pair<int, int>, std::vector<std::string>> placed;
        std::vector<GameObject*> objects;
        Layer(1)->GetGameObjects(objects);
        for (GameObject* object : objects) {
            if (object->IsDestroyPending() || object->GetPositionX() < -100.0f) continue;
            if (object == GetObjectByName<Skybg>("skybg")) continue;
            placed[{static_cast<int>(object->GetPositionX()), static_cast<int>(object->GetPositionY())}].push_back(
                object->GetName().ToStd());
        }
        return placed;
    }
    // What Placed should hold for the grid: one object per non-empty cell,
    // named as the editor names the code.
    static std::map<std::pair<int, int>, std::vector<std::string>> Expected(const LevelGrid& grid) {
        std::map<std::pair<int, int>, std::vector<std::string>> expected;
        for (int32_t r = 0; r < grid.GetRows(); ++r)
            for (int32_t c = 0; c < grid.GetColumns(); ++c) {
                const int32_t code = grid.Get(c, r);
                if (code == CustomLevel::TILE_EMPTY || code == CustomLevel::TILE_BACKGROUND) continue;
                expected[{64 * c, 64 * r}].push_back(
                    CustomLevel::GetTileName(CustomLevel::LevelReader::Editor, code));
            }
        return expected;
    }

    std::string Label(const char* name) const { return GetObjectByName<Brimwork::Text>(name)->GetString().ToStd(); }

    TestSupport::FakeInputSource input;
    std::unique_ptr<GameTest::OwnFolder> files;
};

// ------------------------------------------------------------ mouse to cell

TEST(TilemapcreatorCell, TheMouseMapsToTheCellOfEachZoomStep) {
    struct Case {
        float camX, camY;
        int32_t zoom, mx, my;
        int32_t column, row;
    };
    const Case cases[] = {
        {608, 328, 0, 0, 0, 0, 0},        // the camera at rest: the bottom-left cell
        {608, 328, 0, 64, 64, 1, 1},
        {608, 328, 0, 63, 63, 0, 0},      // a cell boundary lies half a cell from its centre
        {1050, 580, 1, 1279, 719, 33, 20},  // 1279 / 1280 x 2170 / 64 = 33.88; 719 / 720 x 1300 / 64 = 20.28
        {1050, 580, 1, 0, 0, 0, 0},
        {1650, 920, 2, 0, 0, 0, 0},       // zoom 2 at its lower bounds
        {1650, 920, 2, 1279, 719, 52, 29},  // 3367.4 / 64, 1897.4 / 64
        {1650, 920, 7, 1279, 719, 52, 29},  // any other step counts as 2
        {580, 300, 0, 0, 0, 0, 0},        // less than a cell left of and below the grid: still 0
        {540, 328, 0, 0, 0, -1, 0},       // a whole cell left: off the grid
        {1e12f, 328, 0, 0, 0, -1, 0},     // beyond what an index holds: off every grid
    };
    for (const Case& c : cases) {
        int32_t column = 99, row = 99;
        Tilemapcreator::CellAtMouse(c.camX, c.camY, c.zoom, c.mx, c.my, 1280.0f, 720.0f, column, row);
        EXPECT_EQ(column, c.column) << c.camX << " " << c.zoom << " " << c.mx;
        EXPECT_EQ(row, c.row) << c.camY << " " << c.zoom << " " << c.my;
    }
}

// ------------------------------------------------------------ start

TEST_F(LevelEditor, StartsOnAnEmptyMapWithTheWallSelectedAndThePanelAsBuilt) {
    Start(0);
    Tilemapcreator* editor = Current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedTile, "wall");
    EXPECT_EQ(editor->palettePage, 1);
    EXPECT_EQ(editor->viewportWidth, 1280.0f);
    EXPECT_EQ(editor->viewportHeight, 720.0f);
    EXPECT_EQ(editor->gridRows, 0);
    EXPECT_EQ(editor->gridColumns, 0);
    EXPECT_TRUE(editor->loaded);
    EXPECT_FALSE(game->levelActive);
    EXPECT_EQ(editor->filePath.ToStd(), game->GetDirectory().ToStd() + "\\resources\\levelfiles\\custom5.txt");
    EXPECT_STREQ(editor->tileNames[4], "barrel");
    EXPECT_STREQ(editor->tileNames[22], "flare3");
    // The selection frame stands on the selected tile.
    Btnselect* frame = GetObjectByName<Btnselect>("btnselect");
    Guitiles* wall = GetObjectByName<Guitiles>("wall");
    ASSERT_TRUE(frame && wall);
    EXPECT_EQ(frame->GetPosition(), Math::Vector2D(306.0f, 236.0f));
    EXPECT_NEAR(frame->GetPositionX(), wall->GetPositionX(), 1.0f);
    EXPECT_NEAR(frame->GetPositionY(), wall->GetPositionY(), 1.0f);
    // The templates are found by class past the palette tiles of their names.
    EXPECT_EQ(GetObjectByName<RobotBirdAI>("bird")->GetLayer(), Layer(1));
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("bird"), GetObjectByName<Guitiles>("bird"));
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("bgtile"), nullptr);
}

// "maxmin" folds the whole panel 415 to the right, hiding the instructions,
// and unfolds it again.
TEST_F(LevelEditor, TheFoldButtonMovesThePanelAndHidesTheInstructions) {
    Open("custom6.txt");
    std::vector<GameObject*> panel;
    Layer(0)->GetGameObjects(panel);
    std::map<GameObject*, Math::Vector2D> before;
    for (GameObject* object : panel) before[object] = object->GetPosition();
    auto* fold = GetObjectByName<Brimwork::Sprite>("maxmin");
    auto* instructions = GetObjectByName<Brimwork::Sprite>("instructions");
    instructions->SetVisible(true);

    ClickHud("maxmin");
    EXPECT_EQ(fold->GetCurrentFrameIndex(), 1u);
    EXPECT_FALSE(instructions->GetVisible());
    for (GameObject* object : panel) {
        if (object->GetName() == "cursor") continue;  // it follows the mouse
        EXPECT_EQ(object->GetPositionX(), before[object].x + 415.0f) << object->GetName().ToStd();
        EXPECT_EQ(object->GetPositionY(), before[object].y) << object->GetName().ToStd();
    }
    // Folded, the panel no longer covers the map where it stood.
    EXPECT_EQ(fold->GetPositionX(), 625.0f);

    ClickHud("maxmin");
    EXPECT_EQ(fold->GetCurrentFrameIndex(), 0u);
    EXPECT_FALSE(instructions->GetVisible()) << "unfolding does not show them";
    for (GameObject* object : panel) {
        if (object->GetName() == "cursor") continue;
        EXPECT_EQ(object->GetPosition(), before[object]) << object->GetName().ToStd();
    }
}

// ------------------------------------------------------------ typing sizes

TEST_F(LevelEditor, DigitsGoToTheFocusedBoxAndStopAtFourCharacters) {
    Open("custom6.txt");
    // No box focused: digits change nothing.
    MoveMouse(Cell(3, 3));
    TypeText("12");
    EXPECT_EQ(Label("widthlabel"), "");
    EXPECT_EQ(Label("heightlabel"), "");

    ClickHud("textwidth");
    ASSERT_TRUE(Current()->widthFocus);
    TypeText("12345");
    EXPECT_EQ(Label("widthlabel"), "1234") << "the fifth digit is refused";
    Type(VK_BACK);
    EXPECT_EQ(Label("widthlabel"), "123");
    for (int i = 0; i < 3; ++i) Type(VK_BACK);
    EXPECT_EQ(Label("widthlabel"), "");

    // Leading zeros keep the value below 1000, but not the text below 5.
    TypeText("000000");
    EXPECT_EQ(Label("widthlabel"), "0000");
    for (int i = 0; i < 4; ++i) Type(VK_BACK);
    EXPECT_EQ(Label("widthlabel"), "");
    // Several digit keys in one update go in ascending order, up to 4 characters.
    TypeText("99");
    for (int key : {'3', '1', '2'}) Button(key, true);
    Step();
    for (int key : {'3', '1', '2'}) Button(key, false);
    Step();
    EXPECT_EQ(Label("widthlabel"), "9912");
    EXPECT_EQ(Label("heightlabel"), "");

    // Leaving the box takes the focus away.
    MoveMouse(Cell(3, 3));
    Step(2);
    EXPECT_FALSE(Current()->widthFocus);
    Type(VK_BACK);
    TypeText("7");
    EXPECT_EQ(Label("widthlabel"), "9912");
}

// ------------------------------------------------------------ resizing

TEST_F(LevelEditor, SetSizeResizesTheGridAndFitsTheBackground) {
    Tilemapcreator* editor = Open("custom6.txt");
    const int32_t rowsBefore = game->mapRows;
    SetSize(10, 12);
    EXPECT_EQ(editor->gridRows, 10);
    EXPECT_EQ(editor->gridColumns, 12);
    EXPECT_EQ(editor->GetGrid(), LevelGrid(10, 12));
    Skybg* sky = GetObjectByName<Skybg>("skybg");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetPosition(), Math::Vector2D(352.0f, 288.0f));
    EXPECT_EQ(sky->GetScaleX(), 12.0f);
    EXPECT_EQ(sky->GetScaleY(), 10.0f);
    EXPECT_EQ(game->mapRows, rowsBefore) << "the game's map size is the play level's";

    // Paint the top-right cell and one that stays; shrink; grow again.
    Paint(Cell(11, 9));
    Paint(Cell(2, 2));
    EXPECT_EQ(Placed().size(), 2u);
    SetSize(5, 6);
    Step();
    EXPECT_EQ(editor->gridRows, 5);
    EXPECT_EQ(Placed(), (std::map<std::pair<int, int>, std::vector<std::string>>{{{128, 128}, {"wall"}}}))
        << "the cut-off cell's wall is destroyed";
    SetSize(10, 12);
    Step();
    EXPECT_EQ(editor->GetGrid().Get(11, 9), 0) << "cells brought back are empty";
    EXPECT_EQ(editor->GetGrid().Get(2, 2), CustomLevel::TILE_WALL);
    EXPECT_EQ(Placed().size(), 1u);

    // A size beyond the level files' caps is refused whole.
    SetSize(9999, 9999);
    EXPECT_EQ(editor->gridRows, 10);
    EXPECT_EQ(editor->gridColumns, 12);
    EXPECT_EQ(editor->GetGrid().GetRows(), 10);
}

// ------------------------------------------------------------ palette

TEST_F(LevelEditor, ThePaletteTurnsItsPagesAndSelectsOnlyTheShownTile) {
    Tilemapcreator* editor = Open("custom6.txt");
    const auto visible = [](const char* name) { return GetObjectByName<Guitiles>(name)->GetVisible(); };
    const auto arrowShown = [](const char* name) { return GetObjectByName<Brimwork::Sprite>(name)->GetVisible(); };
    EXPECT_FALSE(arrowShown("leftarr"));
    EXPECT_TRUE(visible("spikes0"));
    EXPECT_FALSE(visible("flare2"));

    // A click on the slot that "spikes0" shares with hidden "flare2".
    ClickHud("spikes0");
    EXPECT_EQ(editor->selectedTile, "spikes0");

    ClickHud("rightarr");
    EXPECT_EQ(editor->palettePage, 2);
    EXPECT_TRUE(arrowShown("leftarr"));
    EXPECT_TRUE(visible("flare2"));
    EXPECT_FALSE(visible("spikes0"));
    // The same slot now selects the tile shown there.
    ClickHud("flare2");
    EXPECT_EQ(editor->selectedTile, "flare2");
    EXPECT_EQ(GetObjectByName<Btnselect>("btnselect")->GetPosition(), Math::Vector2D(306.0f, 127.0f));

    // A tile lights up under the cursor and stays lit after it.
    auto* checkpoint = GetObjectByName<Guitiles>("checkpoint");
    EXPECT_EQ(checkpoint->GetCurrentFrameIndex(), 0u);
    MoveMouse(OnHud(checkpoint));
    Step(2);
    EXPECT_EQ(checkpoint->GetCurrentFrameIndex(), 1u);
    MoveMouse(Cell(2, 2));
    Step(2);
    EXPECT_EQ(checkpoint->GetCurrentFrameIndex(), 1u);
    EXPECT_EQ(editor->selectedTile, "flare2") << "hovering selects nothing";

    ClickHud("rightarr");
    EXPECT_EQ(editor->palettePage, 3);
    EXPECT_FALSE(arrowShown("rightarr"));
    for (const char* tile : {"rightwin", "topwin", "agentspawn"}) EXPECT_TRUE(visible(tile)) << tile;
    for (const char* tile : {"wall", "flare2", "checkpoint", "flare3"}) EXPECT_FALSE(visible(tile)) << tile;
    // Turning the page leaves the selection alone.
    EXPECT_EQ(editor->selectedTile, "flare2");

    ClickHud("leftarr");
    ClickHud("leftarr");
    EXPECT_EQ(editor->palettePage, 1);
    EXPECT_FALSE(arrowShown("leftarr"));
    EXPECT_TRUE(arrowShown("rightarr"));
    EXPECT_TRUE(visible("wall"));
}

// ------------------------------------------------------------ painting

TEST_F(LevelEditor, OneSpawnMarkerAtATimeCheckpointsApartAndRightDragErases) {
    Tilemapcreator* editor = Open("custom6.txt");
    SetSize(10, 12);
    Choose("agentspawn", 3);
    Paint(Cell(1, 1));
    Paint(Cell(4, 2));
    Step();
    EXPECT_EQ(editor->GetGrid().Get(1, 1), 0) << "the first marker's code goes";
    EXPECT_EQ(editor->GetGrid().Get(4, 2), CustomLevel::TILE_AGENT_SPAWN);
    EXPECT_EQ(Placed(), (std::map<std::pair<int, int>, std::vector<std::string>>{{{256, 128}, {"agentspawn"}}}));
    std::vector<GameObject*> markers;
    Layer(1)->GetGameObjectsByName("agentspawn", markers);
    EXPECT_EQ(markers.size(), 2u) << "the template and one marker";
    EXPECT_NE(dynamic_cast<Agentspawn*>(markers.back()), nullptr);

    Choose("checkpoint", 2);
    Paint(Cell(6, 2));
    Paint(Cell(7, 2));
    Step();
    EXPECT_EQ(editor->GetGrid().Get(4, 2), CustomLevel::TILE_AGENT_SPAWN) << "a checkpoint leaves the marker";
    EXPECT_EQ(editor->GetGrid().Get(6, 2), 0);
    EXPECT_EQ(editor->GetGrid().Get(7, 2), CustomLevel::TILE_CHECKPOINT);

    // Walls painted with a drag along row 0.
    Choose("wall", 1);
    MoveMouse(Cell(0, 0));
    Step();
    Button(OS::VK_LBUTTON, true);
    Step();  // painting starts in the update after the press
    for (int c = 0; c < 6; ++c) {
        MoveMouse(Cell(c, 0));
        Step();
    }
    Button(OS::VK_LBUTTON, false);
    Step();
    for (int c = 0; c < 6; ++c) EXPECT_EQ(editor->GetGrid().Get(c, 0), CustomLevel::TILE_WALL) << c;

    // The right button held from cell 1 to cell 4 of row 0 empties them.
    MoveMouse(Cell(1, 0));
    Step();
    Button(OS::VK_RBUTTON, true);
    Step();
    for (int c = 1; c <= 4; ++c) {
        MoveMouse(Cell(c, 0));
        Step();
    }
    Button(OS::VK_RBUTTON, false);
    Step(2);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(editor->GetGrid().Get(c, 0), c >= 1 && c <= 4 ? 0 : CustomLevel::TILE_WALL) << c;
    EXPECT_EQ(Placed(), Expected(editor->GetGrid()));

    // Over the panel neither button does anything.
    const Point panel = OnHud(GetObjectByName<Brimwork::Sprite>("guihud"));
    Paint(panel, OS::VK_RBUTTON);
    Paint(panel);
    EXPECT_EQ(Placed(), Expected(editor->GetGrid()));
}

// Painted cells show on screen: the sky of the grid, a wall where one is
// painted, the sky again once it is erased.
TEST_F(LevelEditor, PaintedCellsShowOnTheScreen) {
    Tilemapcreator* editor = Open("custom6.txt");
    SetSize(10, 12);
    MouseCam* camera = GetObjectByName<MouseCam>("mousecam");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetPosition(), Math::Vector2D(608.0f, 328.0f));
    // The window is 320 x 240 and shows the viewport's bottom-left corner:
    // cell (1, 1) stands at window pixel (96, 96).
    const auto pixel = [&] { return TestSupport::FrameBuffer(game->GetRenderer()).At(96, 96); };
    MoveMouse(Cell(8, 8));
    Step();
    const TestSupport::Pixel sky = pixel();
    EXPECT_TRUE(TestSupport::Near(sky, {120, 180, 240}, 25)) << TestSupport::ToString(sky);
    Paint(Cell(1, 1));
    MoveMouse(Cell(8, 8));
    Step();
    const TestSupport::Pixel wall = pixel();
    EXPECT_FALSE(TestSupport::Near(wall, sky, 12)) << TestSupport::ToString(wall);
    EXPECT_EQ(editor->GetGrid().Get(1, 1), CustomLevel::TILE_WALL);
    Paint(Cell(1, 1), OS::VK_RBUTTON);
    MoveMouse(Cell(8, 8));
    Step(2);
    EXPECT_TRUE(TestSupport::Near(pixel(), sky, 3)) << TestSupport::ToString(pixel());
}

// Pressing on the map, releasing over the panel and coming back paints
// without a button held, until a release is seen off the panel.
TEST_F(LevelEditor, AReleaseOverThePanelLeavesPaintingOn) {
    Tilemapcreator* editor = Open("custom6.txt");
    SetSize(10, 12);
    MoveMouse(Cell(2, 2));
    Step();
    Button(OS::VK_LBUTTON, true);
    Step();
    MoveMouse(OnHud(GetObjectByName<Brimwork::Sprite>("guihud")));
    Step(2);
    Button(OS::VK_LBUTTON, false);
    Step(2);
    EXPECT_TRUE(editor->placing);
    MoveMouse(Cell(5, 5));
    Step(2);
    EXPECT_EQ(editor->GetGrid().Get(5, 5), CustomLevel::TILE_WALL);
}

// ------------------------------------------------------------ saving

TEST_F(LevelEditor, SaveNeedsTenByTenThenWritesTheFileAndOpensTheMenu) {
    Tilemapcreator* editor = Open("custom7.txt");
    SetSize(9, 20);
    ClickHud("createtmc");
    EXPECT_EQ(game->GetCurrentLevel(), editor);
    EXPECT_FALSE(fs::exists(files->LevelFile("custom7.txt")));

    SetSize(10, 10);
    Paint(Cell(3, 4));
    const std::string expected = CustomLevel::FormatLevel(editor->GetGrid());
    ClickHud("createtmc");
    EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
    EXPECT_EQ(ReadText(files->LevelFile("custom7.txt")), expected);
}

TEST_F(LevelEditor, SavingMakesAMissingLevelfilesFolder) {
    Tilemapcreator* editor = Open("custom8.txt");
    fs::remove_all(files->LevelFolder());
    SetSize(10, 10);
    const std::string expected = CustomLevel::FormatLevel(editor->GetGrid());
    ClickHud("createtmc");
    EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
    EXPECT_EQ(ReadText(files->LevelFile("custom8.txt")), expected);
}

// A save that cannot reach its file stays in the editor with everything as
// it was: the grid, the clones, and the plain file standing where the
// levelfiles folder belongs.
TEST_F(LevelEditor, AFailedSaveStaysInTheEditor) {
    Tilemapcreator* editor = Open("custom9.txt");
    SetSize(10, 10);
    Paint(Cell(1, 1));
    fs::remove_all(files->LevelFolder());
    TestSupport::WriteBytes(files->LevelFolder().string(), {'n', 'o'});
    const LevelGrid before = editor->GetGrid();
    const auto placed = Placed();
    ClickHud("createtmc");
    Step(2);
    EXPECT_EQ(game->GetCurrentLevel(), editor);
    EXPECT_FALSE(game->IsLevelChangePending());
    EXPECT_EQ(editor->GetGrid(), before);
    EXPECT_EQ(Placed(), placed);
    EXPECT_EQ(ReadText(files->LevelFolder()), "no");
}

// A save that cannot be written whole (the file-size limit stands in for a
// nearly full disk) over a level the user made leaves that level byte for
// byte, keeps the grown map in the editor and says on the panel, in the
// panel's own lettering, that the level was not saved. Once there is room
// the next click saves the map whole and leaves for the menu.
TEST_F(LevelEditor, AFailedSaveOverALevelKeepsItByteForByteAndSaysSo) {
    LevelGrid earlier(30, 60);
    for (int32_t c = 0; c < 60; ++c) earlier.Set(c, 0, CustomLevel::TILE_WALL);
    for (int32_t r = 1; r < 30; r += 3) earlier.Set(r, r, CustomLevel::TILE_ROBOT);
    const std::string earlierText = CustomLevel::FormatLevel(earlier);
    files->WriteLevel("custom5.txt", earlierText);
    Tilemapcreator* editor = Open("custom5.txt");
    ASSERT_EQ(editor->GetGrid(), earlier);
    SetSize(40, 80);
    Paint(Cell(3, 3));
    const LevelGrid grown = editor->GetGrid();
    ASSERT_EQ(grown.GetRows(), 40);
    ASSERT_GT(CustomLevel::FormatLevel(grown).size(), 4096u);
    testing::internal::CaptureStderr();
    {
        const TestSupport::FileSizeLimit full(4096);
        ClickHud("createtmc");
        Step(2);
    }
    // The terminal names the file as the system has it.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The level could not be saved to " + files->LevelFile("custom5.txt").string() + ": "),
              std::string::npos)
        << said;
    EXPECT_EQ(game->GetCurrentLevel(), editor);
    EXPECT_FALSE(game->IsLevelChangePending());
    const std::string now = ReadText(files->LevelFile("custom5.txt"));
    EXPECT_EQ(now, earlierText) << "size now " << now.size() << " of " << earlierText.size();
    EXPECT_EQ(editor->GetGrid(), grown);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(files->LevelFolder())) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"custom5.txt"});

    Brimwork::Text* message = GetObjectByName<Brimwork::Text>(Tilemapcreator::NOT_SAVED_NAME);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->GetVisible());
    EXPECT_TRUE(message->IsHUDObject());
    EXPECT_EQ(message->GetString(), Tilemapcreator::NOT_SAVED_TEXT);
    EXPECT_EQ(message->GetLayer(), Layer(0));
    const Brimwork::Text* label = GetObjectByName<Widthlabel>("widthlabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(message->GetNode()->GetFont().Get(), label->GetNode()->GetFont().Get());

    ClickHud("createtmc");
    EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
    EXPECT_EQ(ReadText(files->LevelFile("custom5.txt")), CustomLevel::FormatLevel(grown));
}

// ------------------------------------------------------------ round trip

// A map made by hand with every tile the palette offers goes to its file
// exactly as the writer formats the grid, comes back the same in the
// editor, and plays on the same cells.
TEST_F(LevelEditor, APaintedMapSavesByteForByteReopensTheSameAndPlays) {
    Tilemapcreator* editor = Open("custom6.txt");
    EXPECT_EQ(editor->gridRows, 0) << "the slot has no file";
    SetSize(10, 12);
    LevelGrid expected(10, 12);

    Choose("wall", 1);
    MoveMouse(Cell(0, 0));
    Step();
    Button(OS::VK_LBUTTON, true);
    Step();
    for (int c = 0; c < 12; ++c) {
        MoveMouse(Cell(c, 0));
        Step();
        expected.Set(c, 0, CustomLevel::TILE_WALL);
    }
    Button(OS::VK_LBUTTON, false);
    Step();

    struct Tile {
        const char* name;
        int page;
        int32_t column, row;
    };
    const Tile tiles[] = {
        {"agentspawn", 3, 1, 1}, {"rightwin", 3, 11, 1}, {"topwin", 3, 10, 9},
        {"bird", 1, 2, 6},       {"spikes0", 1, 2, 1},   {"spikes1", 1, 3, 1},  {"spikes2", 1, 4, 1},
        {"spikes3", 1, 5, 1},    {"robot", 1, 6, 1},     {"barrel", 1, 7, 1},   {"window", 1, 8, 3},
        {"energy", 2, 2, 4},     {"recover", 2, 3, 4},   {"flamer", 2, 4, 4},   {"checkpoint", 2, 5, 4},
        {"refill", 2, 6, 4},     {"flare", 2, 1, 7},     {"flare1", 2, 2, 8},   {"flare2", 2, 3, 8},
        {"flare3", 2, 4, 8},
    };
    for (const Tile& t : tiles) {
        Choose(t.name, t.page);
        Paint(Cell(t.column, t.row));
        expected.Set(t.column, t.row, CustomLevel::GetTileCode(CustomLevel::LevelReader::Editor, t.name));
    }
    Choose("wall", 1);
    Paint(Cell(9, 5));
    expected.Set(9, 5, CustomLevel::TILE_WALL);
    Step();
    ASSERT_EQ(CustomLevel::FormatLevel(editor->GetGrid()), CustomLevel::FormatLevel(expected));
    EXPECT_EQ(expected.Get(7, 1), CustomLevel::TILE_BARREL);
    EXPECT_EQ(Placed(), Expected(expected));

    ClickHud("createtmc");
    ASSERT_EQ(game->GetCurrentLevelIndex(), 1u);
    const std::string saved = ReadText(files->LevelFile("custom6.txt"));
    EXPECT_EQ(saved, CustomLevel::FormatLevel(expected));
    EXPECT_EQ(saved.substr(0, 7), "10 12\r\n");

    editor = Open("custom6.txt");
    EXPECT_EQ(editor->gridRows, 10);
    EXPECT_EQ(editor->gridColumns, 12);
    EXPECT_EQ(game->mapRows, 10);
    EXPECT_EQ(game->mapColumns, 12);
    EXPECT_EQ(editor->GetGrid(), expected);
    Step();
    EXPECT_EQ(Placed(), Expected(expected));
    // The barrel is the editor's `Barrel`, cloned from its template.
    std::vector<GameObject*> barrels;
    Layer(1)->GetGameObjectsByName("barrel", barrels);
    ASSERT_EQ(barrels.size(), 2u);
    EXPECT_NE(dynamic_cast<Barrel*>(barrels.back()), nullptr);
    EXPECT_EQ(barrels.back()->GetPosition(), Math::Vector2D(448.0f, 64.0f));

    // The play level reads the same file: a clone of its own prototype on
    // every cell (the barrel as its "Appliances"), the player on the marker
    // once the loading time of 2.5 s is over.
    ChangeTo(MyGame::PLAY_LEVEL_INDEX);
    for (int32_t r = 0; r < expected.GetRows(); ++r) {
        for (int32_t c = 0; c < expected.GetColumns(); ++c) {
            const int32_t code = expected.Get(c, r);
            if (code == CustomLevel::TILE_EMPTY) continue;
            const std::string name = code == CustomLevel::TILE_AGENT_SPAWN ? "agentspawnclone"
                                     : code == CustomLevel::TILE_CHECKPOINT
                                         ? "checkpointclone"
                                         : CustomLevel::GetTileName(CustomLevel::LevelReader::Play, code);
            std::vector<GameObject*> named;
            Layer(1)->GetGameObjectsByName(name.c_str(), named);
            const Math::Vector2D at(64.0f * static_cast<float>(c), 64.0f * static_cast<float>(r));
            EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const GameObject* o) { return o->GetPosition() == at; }))
                << name << " at column " << c << ", row " << r;
        }
    }
    std::vector<GameObject*> appliances;
    Layer(1)->GetGameObjectsByName("Appliances", appliances);
    EXPECT_TRUE(std::any_of(appliances.begin(), appliances.end(),
                            [](const GameObject* o) { return o->GetPosition() == Math::Vector2D(448.0f, 64.0f); }));
    for (int frame = 0; frame <= 20; ++frame) game->UpdateWorld(0.125f);
    Agent* agent = GetObjectByName<Agent>("agent");
    ASSERT_NE(agent, nullptr);
    EXPECT_NEAR(agent->GetPositionX(), 64.0f, 1.0f);
    EXPECT_NEAR(agent->GetPositionY(), 64.0f, 1.0f);
}

// Every shipped map, opened and saved without an edit, is written back byte
// for byte.
TEST_F(LevelEditor, OpeningAndSavingAShippedMapRewritesItUnchanged) {
    for (int slot = 0; slot <= 4; ++slot) {
        const std::string name = CustomLevel::GetSlotFileName(slot).ToStd();
        SCOPED_TRACE(name);
        const std::string shipped = ReadText(RealResources() / "levelfiles" / name);
        ASSERT_FALSE(shipped.empty());
        files->WriteLevel(name, shipped);
        Tilemapcreator* editor = Open(name.c_str());
        ASSERT_GE(editor->gridRows, 10);
        ASSERT_GE(editor->gridColumns, 10);
        fs::remove(files->LevelFile(name));
        ClickHud("createtmc");
        ASSERT_EQ(game->GetCurrentLevelIndex(), 1u);
        EXPECT_EQ(ReadText(files->LevelFile(name)), shipped);
    }
}

// ------------------------------------------------------------ loading

// A file holding codes that name nothing (and more than one marker of a
// kind): nothing is placed for them and the next save writes them as empty.
TEST_F(LevelEditor, CodesThatNameNothingLoadAsEmptyCells) {
    files->WriteLevel("custom5.txt", "2 3\r\n1 23 9\r\n255 1 16Z\r\n");
    Tilemapcreator* editor = Open("custom5.txt");
    Step();
    LevelGrid expected(2, 3);
    expected.Set(0, 0, 1);
    expected.Set(2, 0, 9);
    expected.Set(1, 1, 1);
    expected.Set(2, 1, 16);
    EXPECT_EQ(editor->GetGrid(), expected);
    EXPECT_EQ(Placed(), Expected(expected)) << "both spawn markers of the file are kept";
    EXPECT_EQ(CustomLevel::FormatLevel(editor->GetGrid()), "2 3\r\n1 0 9\r\n0 1 16Z\r\n");
    // The next marker placed removes only the one loaded last.
    editor->PlaceTile(0, 1, "agentspawn");
    Step();
    EXPECT_EQ(editor->GetGrid().Get(0, 0), 1);
    EXPECT_EQ(editor->GetGrid().Get(1, 1), 0);
    EXPECT_EQ(editor->GetGrid().Get(0, 1), 1);
}

// Ten visits to the editor on a loaded map, each with painting: the objects
// of one visit all go with it (the sanitizer tree checks the memory).
TEST_F(LevelEditor, TenVisitsLeaveNothingBehind) {
    files->WriteLevel("custom5.txt", CustomLevel::FormatLevel([] {
                          LevelGrid grid(12, 14);
                          for (int32_t c = 0; c < 14; ++c) grid.Set(c, 0, CustomLevel::TILE_WALL);
                          grid.Set(2, 1, CustomLevel::TILE_AGENT_SPAWN);
                          grid.Set(5, 3, CustomLevel::TILE_ROBOT);
                          return grid;
                      }()));
    int32_t liveAfterFirst = 0;
    for (int visit = 0; visit < 10; ++visit) {
        Tilemapcreator* editor = Open("custom5.txt");
        ASSERT_EQ(editor->gridColumns, 14);
        Paint(Cell(3, 3));
        ChangeTo(1);
        if (visit == 0) liveAfterFirst = Core::Object::GetLiveCount();
    }
    EXPECT_EQ(Core::Object::GetLiveCount(), liveAfterFirst);
}

}  // namespace
