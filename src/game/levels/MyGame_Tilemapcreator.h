#pragma once
// The level editor. It keeps a custom level as a grid of tile codes and
// shows it by cloning, onto every non-empty cell, the template of layer 1
// that the cell's code names. The user picks a tile from the three-page
// palette of the heads-up panel, paints with the left mouse button and
// erases with the right one, types a new size into the two number boxes
// and saves, which writes the file and returns to the title menu.
//
// Cell (column, row) stands at the world point (64 x column, 64 x row);
// row 0 is the bottom row.

#include <cstdint>

#include "core/Core_String.h"
#include "framework/Brimwork_Level.h"
#include "game/levels/MyGame_CustomLevelFile.h"

class Tilemapcreator : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Tilemapcreator)
public:
    // The tile that painting places when the editor starts.
    static constexpr const char* START_TILE = "wall";
    // Cells are 64 world units square.
    static constexpr int32_t CELL_SIZE = 64;
    // How far "maxmin" moves the panel.
    static constexpr float PANEL_FOLD_DISTANCE = 415.0f;
    // The level the save button leads to: the title menu.
    static constexpr uint32_t AFTER_SAVE_LEVEL = 1;
    // The panel's word that a save failed: a text of layer 0 of this name.
    static constexpr const char* NOT_SAVED_NAME = "notsaved";
    static constexpr const char* NOT_SAVED_TEXT = "Level not saved";
    // Where it stands from the panel's centre, and its size.
    static constexpr float NOT_SAVED_OFFSET_X = 70.0f;
    static constexpr float NOT_SAVED_OFFSET_Y = -185.0f;
    static constexpr float NOT_SAVED_SCALE = 0.6f;

    Tilemapcreator();
    ~Tilemapcreator() override;

    // The level's block, then the editor's state and its grid. The file's
    // folder is the game's own when the saved game is read.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // Takes the viewport's size, empties the grid and the flags, sets the
    // file path from the game's current level file and reads that file when
    // it can be opened.
    void OnStart() override;
    void OnEnd() override {}
    // UpdateHud, PlaceAtMouse, HandleDigitInput, in this order.
    void Update(float dt) override;

    // Reads the file at filePath into the grid and places every cell.
    void LoadMap();
    // Writes the grid to the file, making the levelfiles folder when it is
    // missing. False when the folder cannot be made or the file cannot be
    // written whole: the file stays as it was, the editor keeps the map and
    // says on its panel that the level was not saved.
    bool SaveMap();

    // Puts the tile of that name into the cell: once loaded, what the cell
    // held goes first; a checkpoint or a spawn marker also removes the one
    // placed before it. A name that no tile has leaves the cell empty.
    void PlaceTile(int32_t column, int32_t row, const Core::String& name);
    // Destroys the objects of layer 1 of that name standing exactly at (x, y).
    void RemoveObjectsAt(int64_t x, int64_t y, const Core::String& name);
    // A new grid of that size keeping every cell that still fits at its row
    // and column; the objects of cells cut off are destroyed. The caller
    // stores the new size. Sizes beyond the level files' caps are refused
    // and change nothing (the result says whether the grid was replaced).
    bool ResizeMap(int32_t rows, int32_t columns);
    // Moves and scales "skybg" over the grid.
    void FitBackground();
    // The panel: its touch, the page arrows, the number boxes' focus, the
    // size, save and fold buttons.
    void UpdateHud();
    // Paints or erases the cell under the mouse, then follows the buttons.
    void PlaceAtMouse();
    // Types digits and Backspace into the focused number box.
    void HandleDigitInput();
    // Shows the palette tiles of page 1, 2 or 3 and hides the others.
    void ShowPalettePage(int32_t page);

    // The cell under the mouse (mx, my in client pixels from the bottom
    // left) for a camera at (camX, camY) at zoom step zoom, truncated toward
    // zero; viewportWidth and viewportHeight scale the mouse at steps 1 and
    // 2. A point far beyond what a cell index can hold gives -1.
    static void CellAtMouse(float camX, float camY, int32_t zoom, int32_t mx, int32_t my, float viewportWidth,
                            float viewportHeight, int32_t& column, int32_t& row);

    // The name of a tile code in the editor's table; null for a code that
    // names nothing.
    const char* GetTileName(int32_t code) const;
    const CustomLevel::LevelGrid& GetGrid() const { return grid; }

    // ------------------------------------------------------------- fields
    float viewportHeight = 0.0f;
    float viewportWidth = 0.0f;
    Core::String selectedTile;
    int32_t gridRows = 0;
    int32_t gridColumns = 0;
    // The editor's names of the 23 tile codes (code 4 "barrel").
    const char* tileNames[CustomLevel::TILE_CODE_COUNT] = {};
    CustomLevel::LevelGrid grid;
    Core::String filePath;
    int8_t palettePage = 1;
    bool cursorOverPanel = false;
    bool loaded = false;
    bool placing = false;
    bool erasing = false;
    bool widthFocus = false;
    bool heightFocus = false;
    int32_t spawnCell[2] = {0, 0};       // column, row
    int32_t checkpointCell[2] = {0, 0};  // column, row

private:
    // Removes the marker of that kind placed before and remembers the cell.
    void MoveMarker(int32_t (&cell)[2], int32_t column, int32_t row, const char* name, int32_t code);
    // Empties the cell and destroys its objects.
    void ClearCell(int32_t column, int32_t row);
    // Shows NOT_SAVED_TEXT on the panel, in the lettering of its labels.
    void ShowNotSaved();
    // filePath's parts: the executable's directory and the bare file name.
    Core::String m_directory;
    Core::String m_fileName;
};
