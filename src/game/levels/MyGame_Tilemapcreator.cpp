/*
 * The level editor's behaviour: each frame the heads-up panel is handled first, then painting
 * under the mouse, then typing into the size boxes. PlaceTile keeps the grid of codes and the
 * clones in layer 1 in step: it sets the code and clones the template, and clones are later found
 * again by name and exact cell position to be destroyed. The checkpoint and spawn markers are
 * tracked by their cells, so placing one removes the earlier one once the map is loaded. Save and
 * Load write and read the editor's fields and then the grid, and Load changes the editor's fields
 * only after every check has passed.
 */
#include "game/levels/MyGame_Tilemapcreator.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Text.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "framework/Brimwork_Viewport.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_TilePlacement.h"
#include "game/objects/MyGame_Createtmc.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Guibg.h"
#include "game/objects/MyGame_Guitiles.h"
#include "game/objects/MyGame_Heightlabel.h"
#include "game/objects/MyGame_Instructions.h"
#include "game/objects/MyGame_Leftarr.h"
#include "game/objects/MyGame_Maxmin.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/objects/MyGame_MouseCam.h"
#include "game/objects/MyGame_Rightarr.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_SetSize.h"
#include "game/objects/MyGame_Textheight.h"
#include "game/objects/MyGame_Textwidth.h"
#include "game/objects/MyGame_Widthlabel.h"
#include "pal/PAL_FileSystem.h"
#include "input/Input_Keyboard.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_OBJECT(Tilemapcreator, "Tilemapcreator")

namespace {

using namespace CustomLevel;
using Brimwork::GameObject;

// The palette: the tiles each page shows. Every other palette tile is hidden.
struct PalettePage {
    int32_t page;
    // Pages with fewer than nine tiles leave the rest of the array null, and ShowPalettePage skips
    // those entries.
    const char* tiles[9];
};

// Indexed by page - kPaletteFirstPage, so the rows must stay in page order.
constexpr PalettePage kPalettePages[] = {
    {1, {"bird", "wall", "spikes0", "spikes1", "spikes2", "spikes3", "robot", "barrel", "window"}},
    {2, {"energy", "recover", "flamer", "checkpoint", "refill", "flare", "flare1", "flare2", "flare3"}},
    {3, {"rightwin", "topwin", "agentspawn"}},
};
constexpr int32_t kPaletteFirstPage = 1;
constexpr int32_t kPaletteLastPage = 3;
// Ties the saved page's allowed range to this table, so a page read by Load always names one of
// these rows.
static_assert(SavedRanges::PALETTE_PAGE.low == kPaletteFirstPage && SavedRanges::PALETTE_PAGE.high == kPaletteLastPage);

// The view's world size and the offset of the cell boundaries per zoom step:
// column = (camX - offsetX + mx / viewportWidth x viewX) / 64, the row alike.
// At step 0 one client pixel is one world unit.
struct ZoomStep {
    // Subtracted from the camera's position to give the world point at the view's corner for this
    // step.
    float offsetX;
    float offsetY;
    float viewX;  // 0: the pixel itself
    float viewY;
};
// Example at step 1 with a viewport 1280 wide, the mouse at x 640 and the camera at x 1050: x =
// 640 / 1280 x 2170 = 1085, and (1050 - 1050 + 1085) / 64 = 16.95, which is column 16.
constexpr ZoomStep kZoomSteps[] = {
    {608.0f, 328.0f, 0.0f, 0.0f},
    {1050.0f, 580.0f, 2170.0f, 1300.0f},
    {1650.0f, 920.0f, 3370.0f, 1900.0f},
};

// Toward zero; a value no cell index can hold gives -1, which lies off
// every grid.
int32_t TruncateToCell(float value) {
    const float cell = std::trunc(value);
    // Written as a negated test so that a NaN also fails it; these bounds keep the cast to int32_t
    // within range.
    if (!(cell > -2147483520.0f && cell < 2147483520.0f)) return -1;
    return static_cast<int32_t>(cell);
}

Input::Mouse* GetMouse() { return Input::Mouse::GetInstance(); }

Input::Keyboard* GetKeyboard() {
    MyGame* game = GetGame();
    // Null when there is no game, and HandleDigitInput then does nothing.
    return game ? game->GetKeyboard() : nullptr;
}

// A null object never counts as touched, so callers may pass lookups that found nothing.
bool IsTouched(const GameObject* object) { return object && MenuClick::IsTouchingCursor(*object); }

// The panel's buttons react hidden or shown.
bool IsClicked(const GameObject* object) { return IsTouched(object) && MenuClick::IsButtonTriggered(); }

// Frame 1 while the cursor is on the button, frame 0 otherwise.
void ShowHover(Brimwork::Sprite* button) { MenuClick::ShowHover(*button, IsTouched(button)); }

constexpr int32_t kBackspaceKey = 6;

}  // namespace

Tilemapcreator::Tilemapcreator() = default;

// The grid's storage goes with the grid.
Tilemapcreator::~Tilemapcreator() = default;

const char* Tilemapcreator::GetTileName(int32_t code) const {
    // Entries stay null until OnStart or Load fill the table.
    return code >= 0 && code < TILE_CODE_COUNT ? tileNames[code] : nullptr;
}

// The fields go out in exactly the order in which Load reads them. The grid's size is written
// again after them, followed by every cell in the order GetCells gives.
void Tilemapcreator::Save(Core::File& file) {
    Brimwork::Level::Save(file);
    // Widened from int8_t so that the saved field is the int32_t that Load reads back.
    int32_t page = palettePage;
    SavedFields::Save(file, std::tie(viewportHeight, viewportWidth, selectedTile, gridRows, gridColumns, m_fileName,
                                     page, cursorOverPanel, loaded, placing, erasing, widthFocus, heightFocus,
                                     spawnCell[0], spawnCell[1], checkpointCell[0], checkpointCell[1]));
    Core::WriteInt32(file, grid.GetRows());
    Core::WriteInt32(file, grid.GetColumns());
    for (int32_t code : grid.GetCells()) Core::WriteInt32(file, code);
}

// Everything is read into locals first, so a damaged stream leaves the editor's own fields as they
// were.
void Tilemapcreator::Load(Core::File& file) {
    Brimwork::Level::Load(file);
    if (file.HasFailed()) return;
    float height = 0.0f, width = 0.0f;
    Core::String tile, fileName;
    int32_t rows = 0, columns = 0, page = 0, spawn[2] = {}, checkpoint[2] = {};
    bool overPanel = false, wasLoaded = false, isPlacing = false, isErasing = false, onWidth = false, onHeight = false;
    SavedFields::Load(file,
                      std::tie(height, width, tile, rows, columns, fileName, page, overPanel, wasLoaded, isPlacing,
                               isErasing, onWidth, onHeight, spawn[0], spawn[1], checkpoint[0], checkpoint[1]),
                      SavedRanges::TILEMAP_CREATOR);
    int32_t gridRowsRead = 0, gridColumnsRead = 0;
    Core::ReadInt32(file, gridRowsRead);
    Core::ReadInt32(file, gridColumnsRead);
    if (file.HasFailed()) return;
    // The grid within the map caps and the stream, of the size the editor's
    // fields give it, as the editor always keeps them; the file a bare name
    // of the level folder, as the selections give it.
    if (!LevelGrid::FitsCaps(gridRowsRead, gridColumnsRead) || gridRowsRead != rows || gridColumnsRead != columns ||
        !file.CanRead(4 * static_cast<int64_t>(gridRowsRead) * gridColumnsRead) ||
        !CustomLevel::IsBareFileName(fileName)) {
        file.SetFailed();
        return;
    }
    LevelGrid read(gridRowsRead, gridColumnsRead);
    // A code outside the tile codes' range ends the reading of that row, and the failure check
    // after the loops decides whether the data is kept.
    for (int32_t row = 0; row < gridRowsRead && !file.HasFailed(); ++row) {
        for (int32_t column = 0; column < gridColumnsRead; ++column) {
            int32_t code = 0;
            Core::ReadInt32(file, code);
            if (!SavedFields::Check(file, SavedRanges::TILE_CODE, code)) break;
            read.Set(column, row, code);
        }
    }
    if (file.HasFailed()) return;

    viewportHeight = height;
    viewportWidth = width;
    selectedTile = tile;
    gridRows = rows;
    gridColumns = columns;
    palettePage = static_cast<int8_t>(page);
    cursorOverPanel = overPanel;
    loaded = wasLoaded;
    placing = isPlacing;
    erasing = isErasing;
    widthFocus = onWidth;
    heightFocus = onHeight;
    spawnCell[0] = spawn[0];
    spawnCell[1] = spawn[1];
    checkpointCell[0] = checkpoint[0];
    checkpointCell[1] = checkpoint[1];
    grid = std::move(read);
    // The name table holds pointers and is not saved, so it is rebuilt from the editor's tile
    // names.
    for (int32_t code = 0; code < TILE_CODE_COUNT; ++code)
        tileNames[code] = CustomLevel::GetTileName(LevelReader::Editor, code);
    const MyGame* game = GetGame();
    m_fileName = fileName;
    // The folder comes from the running game rather than from the save, and filePath is built
    // again from it.
    m_directory = game ? game->GetDirectory() : Core::String();
    filePath = GetLevelFilePath(m_directory, m_fileName);
}

void Tilemapcreator::OnStart() {
    if (Brimwork::Viewport* viewport = GetViewport(0)) {
        viewportWidth = static_cast<float>(viewport->GetWidth());
        viewportHeight = static_cast<float>(viewport->GetHeight());
    }
    gridRows = 0;
    gridColumns = 0;
    // Emptied before any file is read, so without a readable file the map stays at 0 x 0.
    grid = LevelGrid();
    // loaded stays false while LoadMap runs, so PlaceTile neither clears each cell first nor lets
    // MoveMarker empty the earlier marker cell. During reading that cell is still (0, 0) and may
    // hold a tile from the file.
    cursorOverPanel = loaded = placing = erasing = widthFocus = heightFocus = false;
    palettePage = 1;
    spawnCell[0] = spawnCell[1] = 0;
    checkpointCell[0] = checkpointCell[1] = 0;
    for (int32_t code = 0; code < TILE_CODE_COUNT; ++code)
        tileNames[code] = CustomLevel::GetTileName(LevelReader::Editor, code);

    MyGame* game = GetGame();
    if (game) game->levelActive = false;
    selectedTile = START_TILE;
    m_fileName = game ? game->currentLevelFile : Core::String();
    m_directory = game ? game->GetDirectory() : Core::String();
    filePath = GetLevelFilePath(m_directory, m_fileName);
    // A file that cannot be opened is not read, and the empty map is kept.
    if (Core::DiskFile(filePath, Core::DiskFile::ReadMode).IsOpen()) LoadMap();
    // From here on, painting over a cell destroys what it held and moves the single checkpoint and
    // spawn markers.
    loaded = true;
}

void Tilemapcreator::Update(float dt) {
    (void)dt;
    // UpdateHud runs first because it refreshes cursorOverPanel, which PlaceAtMouse checks in the
    // same frame.
    UpdateHud();
    PlaceAtMouse();
    HandleDigitInput();
}

// ---------------------------------------------------------------- the file

void Tilemapcreator::LoadMap() {
    LevelReadResult read = ReadLevelFile(filePath, LevelReader::Editor);
    // The grid is taken as the reader returned it, and the sizes are derived from it rather than
    // from any other field.
    grid = std::move(read.grid);
    gridRows = grid.GetRows();
    gridColumns = grid.GetColumns();
    if (MyGame* game = GetGame()) {
        game->mapRows = gridRows;
        game->mapColumns = gridColumns;
    }
    // Called after gridRows and gridColumns are set, because the fit reads them.
    FitBackground();
    for (int32_t r = 0; r < gridRows; ++r) {
        for (int32_t c = 0; c < gridColumns; ++c) {
            const int32_t code = grid.Get(c, r);
            // An empty cell has no object to clone.
            if (code == TILE_EMPTY) continue;
            // A code that names nothing empties its cell.
            const char* name = GetTileName(code);
            PlaceTile(c, r, name ? Core::String(name) : Core::String());
        }
    }
}

bool Tilemapcreator::SaveMap() {
    // The file read at the start: filePath, in its folder made when missing.
    std::string failure = "the level has no file name";
    // With no file name, SaveLevelFile is never called and the preset failure text is the one
    // reported.
    if (!m_fileName.empty() && SaveLevelFile(m_directory, m_fileName, grid, &failure)) return true;
    // The file as the system knows it: the user looks for that one.
    std::fprintf(stderr, "The level could not be saved to %s: %s.\n", PAL::GetPlatformPath(filePath).c_str(),
                 failure.c_str());
    ShowNotSaved();
    return false;
}

void Tilemapcreator::ShowNotSaved() {
    // A notice that already exists is only shown again, so repeated failures do not stack copies
    // of it.
    if (Brimwork::Text* shown = GetObjectByName<Brimwork::Text>(NOT_SAVED_NAME)) {
        shown->SetVisible(true);
        return;
    }
    Brimwork::Layer* hud = GetLayer(0);
    if (!hud) return;
    // The panel's lettering: the size labels' font, else the one every
    // text of the levels is made with.
    Core::String font;
    if (Widthlabel* label = GetObjectByName<Widthlabel>("widthlabel"))
        if (const auto labelFont = label->GetNode()->GetFont()) font = labelFont->GetPath();
    if (font.empty()) font = Core::String(m_directory + "\\Resources\\Fonts\\Font0\\Font0");
    Core::SmartPointer<Brimwork::Text> message(CORE_NEW Brimwork::Text(Core::String(NOT_SAVED_TEXT), font));
    message->SetName(NOT_SAVED_NAME);
    // Over the size boxes, where the panel has room; it folds with the panel.
    const Brimwork::Sprite* panel = GetObjectByName<Guibg>("guihud");
    // Without the panel the notice is placed from a fixed point; from (431, 0) it ends up at (361,
    // -185).
    const Math::Vector2D at = panel ? panel->GetPosition() : Math::Vector2D(431.0f, 0.0f);
    message->SetPosition(Math::Vector2D(at.x - NOT_SAVED_OFFSET_X, at.y + NOT_SAVED_OFFSET_Y));
    message->SetScale(NOT_SAVED_SCALE, NOT_SAVED_SCALE);
    message->SetZOrder(0.1f);
    message->SetHUDObject(true);
    hud->AddGameObject(message.Get(), false, nullptr);
}

// ---------------------------------------------------------------- the grid

void Tilemapcreator::PlaceTile(int32_t column, int32_t row, const Core::String& name) {
    // Only after loading: whatever the cell held is destroyed and the cell is emptied before the
    // new tile goes in.
    if (loaded && grid.Get(column, row) != TILE_EMPTY) ClearCell(column, row);
    const int32_t code = GetTileCode(LevelReader::Editor, name.ToStd());
    // A name whose code is not above TILE_EMPTY leaves the cell empty, with no object placed.
    if (code <= TILE_EMPTY) {
        grid.Set(column, row, TILE_EMPTY);
        return;
    }
    // The markers move before the clone is made, so the earlier marker's object is destroyed and
    // the new one survives.
    if (code == TILE_CHECKPOINT) MoveMarker(checkpointCell, column, row, "checkpoint", TILE_CHECKPOINT);
    if (code == TILE_AGENT_SPAWN) MoveMarker(spawnCell, column, row, "agentspawn", TILE_AGENT_SPAWN);
    TilePlacement::SpawnTile(TilePlacement::EditorTable(), column, row, name.ToStd());
    // The code is recorded whether or not SpawnTile produced a clone.
    grid.Set(column, row, code);
}

void Tilemapcreator::MoveMarker(int32_t (&cell)[2], int32_t column, int32_t row, const char* name, int32_t code) {
    if (loaded) {
        // Multiplied in 64 bits so that a large cell index cannot overflow.
        RemoveObjectsAt(CELL_SIZE * int64_t{cell[0]}, CELL_SIZE * int64_t{cell[1]}, name);
        // The old cell is emptied only if it still holds the marker's code, so a tile painted over
        // it since then is kept.
        if (grid.Get(cell[0], cell[1]) == code) grid.Set(cell[0], cell[1], TILE_EMPTY);
    }
    cell[0] = column;
    cell[1] = row;
}

void Tilemapcreator::ClearCell(int32_t column, int32_t row) {
    // A code with no name has no objects to remove, but the cell is emptied anyway.
    if (const char* name = GetTileName(grid.Get(column, row)))
        RemoveObjectsAt(CELL_SIZE * int64_t{column}, CELL_SIZE * int64_t{row}, name);
    grid.Set(column, row, TILE_EMPTY);
}

// Only layer 1 is searched. An object matches only at its exact position, which holds for clones
// placed on multiples of 64, and objects of the same name elsewhere are left alone.
void Tilemapcreator::RemoveObjectsAt(int64_t x, int64_t y, const Core::String& name) {
    Brimwork::Layer* layer = GetLayer(1);
    if (!layer) return;
    std::vector<GameObject*> named;
    layer->GetGameObjectsByName(name, named);
    const Math::Vector2D at(static_cast<float>(x), static_cast<float>(y));
    for (GameObject* object : named)
        if (object->GetPosition() == at) object->Destroy();
}

bool Tilemapcreator::ResizeMap(int32_t rows, int32_t columns) {
    // A refused size returns before anything is touched, so the grid, the objects and the sizes
    // all stay as they were.
    if (!LevelGrid::FitsCaps(rows, columns)) return false;
    LevelGrid resized(rows, columns);
    const int32_t oldRows = grid.GetRows();
    const int32_t oldColumns = grid.GetColumns();
    for (int32_t r = 0; r < oldRows; ++r) {
        for (int32_t c = 0; c < oldColumns; ++c) {
            const int32_t code = grid.Get(c, r);
            // Cells keep their column and row. Shrinking 20 rows to 10 keeps rows 0 to 9, the
            // bottom ones, and destroys the objects of rows 10 to 19.
            if (resized.Contains(c, r)) {
                resized.Set(c, r, code);
            } else if (const char* name = GetTileName(code)) {
                RemoveObjectsAt(CELL_SIZE * int64_t{c}, CELL_SIZE * int64_t{r}, name);
            }
        }
    }
    grid = std::move(resized);
    return true;
}

void Tilemapcreator::FitBackground() {
    // The editor's sky has no collision box to fit.
    TilePlacement::FitBackground(gridRows, gridColumns, false);
}

// ---------------------------------------------------------------- the panel

void Tilemapcreator::ShowPalettePage(int32_t page) {
    // A page outside 1 to 3 changes nothing.
    if (page < kPaletteFirstPage || page > kPaletteLastPage) return;
    const PalettePage& shown = kPalettePages[page - kPaletteFirstPage];
    for (const PalettePage& each : kPalettePages) {
        for (const char* tile : each.tiles) {
            if (!tile) continue;
            // Each tile of every page is set, visible only on the shown page. The lookup as
            // Guitiles leaves the layer-1 templates of the same names untouched.
            if (Guitiles* object = GetObjectByName<Guitiles>(tile)) object->SetVisible(each.page == shown.page);
        }
    }
}

void Tilemapcreator::UpdateHud() {
    // Without a panel, the value from the last frame that had one is kept.
    if (Guibg* panel = GetObjectByName<Guibg>("guihud")) cursorOverPanel = IsTouched(panel);

    Rightarr* right = GetObjectByName<Rightarr>("rightarr");
    Leftarr* left = GetObjectByName<Leftarr>("leftarr");
    // Example: on page 2, clicking the right arrow shows page 3, hides the right arrow and shows
    // the left one.
    if (right && left) {
        if (IsClicked(right)) {
            if (palettePage < kPaletteLastPage) {
                ++palettePage;
                ShowPalettePage(palettePage);
                left->SetVisible(true);
            }
            // Tested after the step, so the arrow hides in the same frame in which the last page
            // is reached.
            if (palettePage == kPaletteLastPage) right->SetVisible(false);
        }
        if (IsClicked(left)) {
            if (palettePage > kPaletteFirstPage) {
                --palettePage;
                ShowPalettePage(palettePage);
                right->SetVisible(true);
            }
            if (palettePage == kPaletteFirstPage) left->SetVisible(false);
        }
    }

    // A box keeps the focus only while the cursor stays on it.
    const auto focus = [](GameObject* box, bool& flag) {
        if (!box) return;
        // A click gives the box the focus; moving the cursor off the box takes the focus away.
        if (IsClicked(box))
            flag = true;
        else if (!IsTouched(box))
            flag = false;
    };
    focus(GetObjectByName<Textwidth>("textwidth"), widthFocus);
    focus(GetObjectByName<Textheight>("textheight"), heightFocus);

    if (SetSize* setSize = GetObjectByName<SetSize>("setsize")) {
        ShowHover(setSize);
        if (IsClicked(setSize)) {
            Heightlabel* height = GetObjectByName<Heightlabel>("heightlabel");
            Widthlabel* width = GetObjectByName<Widthlabel>("widthlabel");
            if (height && width) {
                const int32_t rows = height->GetString().ToInt();
                const int32_t columns = width->GetString().ToInt();
                // The editor's sizes and the background change only when the new grid was
                // accepted.
                if (ResizeMap(rows, columns)) {
                    gridColumns = columns;
                    gridRows = rows;
                    FitBackground();
                }
            }
        }
    }

    if (Createtmc* save = GetObjectByName<Createtmc>("createtmc")) {
        ShowHover(save);
        // Saving needs the size fields to be at least 10 x 10.
        if (IsClicked(save) && gridColumns >= 10 && gridRows >= 10) {
            // A map that did not reach its file stays in the editor.
            if (SaveMap())
                if (MyGame* game = GetGame()) game->GoToLevel(AFTER_SAVE_LEVEL);
        }
    }

    Maxmin* fold = GetObjectByName<Maxmin>("maxmin");
    if (fold && IsClicked(fold)) {
        // Frame 0 moves every object of layer 0, the notice included, by +415 and shows frame 1;
        // frame 1 moves them back and shows frame 0. The instructions are hidden on a frame-0 fold
        // and are not shown again here.
        const uint32_t frame = fold->GetCurrentFrameIndex();
        if (frame == 0 || frame == 1) {
            const float shift = frame == 0 ? PANEL_FOLD_DISTANCE : -PANEL_FOLD_DISTANCE;
            std::vector<GameObject*> panel;
            if (Brimwork::Layer* hud = GetLayer(0)) hud->GetGameObjects(panel);
            for (GameObject* object : panel) object->SetPositionX(object->GetPositionX() + shift);
            fold->SetCurrentFrameIndex(frame == 0 ? 1 : 0, false);
            if (frame == 0)
                if (Instructions* instructions = GetObjectByName<Instructions>("instructions"))
                    instructions->SetVisible(false);
        }
    }
}

// ---------------------------------------------------------------- the mouse

void Tilemapcreator::CellAtMouse(float camX, float camY, int32_t zoom, int32_t mx, int32_t my, float viewportWidth,
                                 float viewportHeight, int32_t& column, int32_t& row) {
    // Any zoom other than 0 or 1 uses the last step.
    const ZoomStep& step = kZoomSteps[zoom == 0 ? 0 : zoom == 1 ? 1 : 2];
    constexpr float s = 1.0f / CELL_SIZE;
    // At step 0 the pixel itself is used, since viewX is 0 there.
    const float x = step.viewX == 0.0f ? static_cast<float>(mx) : static_cast<float>(mx) / viewportWidth * step.viewX;
    const float y = step.viewY == 0.0f ? static_cast<float>(my) : static_cast<float>(my) / viewportHeight * step.viewY;
    column = TruncateToCell((camX - step.offsetX + x) * s);
    row = TruncateToCell((camY - step.offsetY + y) * s);
}

void Tilemapcreator::PlaceAtMouse() {
    if (cursorOverPanel) return;
    MouseCam* camera = GetObjectByName<MouseCam>("mousecam");
    Input::Mouse* mouse = GetMouse();
    if (!camera || !mouse) return;
    int32_t column = 0;
    int32_t row = 0;
    CellAtMouse(camera->GetPositionX(), camera->GetPositionY(), camera->zoomLevel, mouse->GetPositionX(),
                mouse->GetPositionY(), viewportWidth, viewportHeight, column, row);
    // The grid's own size: the cell is the grid's whatever the fields say.
    const bool inGrid = grid.Contains(column, row);
    // The flags come from earlier frames: a press sets placing only after this test, so painting
    // starts on the next frame.
    if (placing && inGrid) PlaceTile(column, row, selectedTile);
    // When both flags are set, the cell is painted and then erased in the same frame.
    if (erasing && inGrid) ClearCell(column, row);

    if (mouse->IsDown(Input::Mouse::LEFT)) placing = true;
    if (mouse->IsUp(Input::Mouse::LEFT)) placing = false;
    if (mouse->IsDown(Input::Mouse::RIGHT)) erasing = true;
    if (mouse->IsUp(Input::Mouse::RIGHT)) erasing = false;
}

// ---------------------------------------------------------------- the keys

void Tilemapcreator::HandleDigitInput() {
    Brimwork::Text* label = nullptr;
    // The height box takes precedence when both boxes have the focus.
    if (heightFocus)
        label = GetObjectByName<Heightlabel>("heightlabel");
    else if (widthFocus)
        label = GetObjectByName<Widthlabel>("widthlabel");
    Input::Keyboard* keyboard = GetKeyboard();
    if (!label || !keyboard) return;
    uint32_t digits = 0;
    for (int32_t digit = 0; digit <= 9; ++digit)
        if (keyboard->IsTriggered(Input::KEY_0 + digit)) digits |= 1u << digit;
    const bool backspace = keyboard->IsTriggered(kBackspaceKey);
    if (!digits && !backspace) return;
    const Core::String& text = label->GetString();
    const Core::String edited = EditSizeText(text, digits, backspace);
    // The label is set only when the edit changed its text.
    if (edited != text) label->SetText(edited);
}
