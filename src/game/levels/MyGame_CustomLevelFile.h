#pragma once
// Custom level files: the small text maps that the level editor writes and
// the play level, the tutorial and the editor read. Here live the ten slot
// names and their roles, the paths, the tile-code tables, the probe that
// tells which slots have a file, the writer, and one reader shared by the
// three levels (a reader kind selects their few differences). The levels
// turn the cells into objects; nothing here knows about game objects.
//
// Format: "R C" CR LF, then R row lines from the bottom row up, C decimal
// codes separated by single spaces, CR LF after each line, except that the
// last code of the last row is followed by "Z" and then CR LF:
//   "2 3\r\n1 0 9\r\n9 9 16Z\r\n"
// The files come from outside, so the reader bounds everything it allocates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core_String.h"

namespace Core {
class File;
}

namespace CustomLevel {

// ---------------------------------------------------------------- tile codes

// The code of a cell; it selects the prototype cloned into the cell.
enum TileCode : int32_t {
    TILE_EMPTY = 0,
    TILE_AGENT_SPAWN = 1,
    TILE_ROBOT = 2,
    TILE_BIRD = 3,
    TILE_BARREL = 4,  // the editor's barrel, the play levels' appliance
    TILE_ENERGY = 5,
    TILE_RECOVER = 6,
    TILE_FLAMER = 7,
    TILE_FLARE = 8,
    TILE_WALL = 9,
    TILE_BACKGROUND = 10,  // stored and saved, but no level holds its prototype
    TILE_WINDOW = 11,
    TILE_SPIKES0 = 12,
    TILE_SPIKES1 = 13,
    TILE_SPIKES2 = 14,
    TILE_SPIKES3 = 15,
    TILE_CHECKPOINT = 16,
    TILE_REFILL = 17,
    TILE_RIGHT_WIN = 18,
    TILE_TOP_WIN = 19,
    TILE_FLARE1 = 20,
    TILE_FLARE2 = 21,
    TILE_FLARE3 = 22,
};
inline constexpr int32_t TILE_CODE_COUNT = 23;

// Who reads a file. The play level and the tutorial read alike and name
// code 4 "Appliances"; the editor names it "barrel" and reads differently
// (see LevelReadResult).
enum class LevelReader : int32_t { Play = 0, Tutorial = 1, Editor = 2 };

// The name of the code in the reader's table: the name of the prototype its
// cells clone ("test" for the empty code 0). Null for a code outside
// 0..22, which names nothing and places nothing.
const char* GetTileName(LevelReader reader, int32_t code);
// The code the reader's table gives that name, or -1 for a name it lacks.
int32_t GetTileCode(LevelReader reader, std::string_view name);

// ---------------------------------------------------------------- slots

inline constexpr int32_t SLOT_COUNT = 10;
inline constexpr int32_t FIRST_USER_SLOT = 5;
inline constexpr int32_t LAST_USER_SLOT = 9;
// The file the game starts with and the file choice resets to.
inline constexpr const char* START_LEVEL_FILE = "custom5.txt";

enum SlotRole : int32_t {
    SLOT_NONE = -1,           // not a slot number
    SLOT_TUTORIAL = 0,        // "custom0": started as the tutorial level
    SLOT_PLAY = 1,            // "custom1" to "custom3": played, not editable
    SLOT_CHECKPOINT_PLAY = 2, // "custom4": played in checkpoint mode, not editable
    SLOT_USER = 3,            // "custom5" to "custom9": the user's, editable and deletable
};
SlotRole GetSlotRole(int32_t slot);
// Only the user's slots are offered for editing and deleting.
bool IsEditableSlot(int32_t slot);

// "custom" + the digit: the slot's name on the screens and its button's
// object name. Empty for a number outside 0..9.
Core::String GetSlotName(int32_t slot);
// The slot's name + ".txt"; empty for a number outside 0..9.
Core::String GetSlotFileName(int32_t slot);

// The folder of the level files below the executable's directory (given
// without a trailing backslash): directory + "\resources\levelfiles".
Core::String GetLevelFolder(const Core::String& directory);
// directory + "\resources\levelfiles\" + fileName, fileName being a bare
// name such as "custom5.txt".
Core::String GetLevelFilePath(const Core::String& directory, const Core::String& fileName);
// Whether the name is a file of the level folder itself (no folder part, not
// "." or ".."), as the selections give it: what a saved game names must be.
bool IsBareFileName(const Core::String& fileName);

// The slot probe: whether the slot's file can be opened for reading. Nothing
// is read; a number outside 0..9 has no file.
bool SlotFileExists(const Core::String& directory, int32_t slot);

// ---------------------------------------------------------------- the grid

// Bounds on what a file may ask for: a side of at most 9999 cells and at
// most 4,000,000 cells in all (16 MB of codes).
inline constexpr int32_t MAX_GRID_SIDE = 9999;
inline constexpr int64_t MAX_GRID_CELLS = 4'000'000;

// A map: rows x columns 32-bit codes held row by row, row 0 at the bottom.
// Cells are addressed (column, row), as the levels place them; a cell
// outside the grid reads as 0 and ignores stores.
class LevelGrid {
public:
    LevelGrid() = default;
    // All cells 0. Sizes that FitsCaps refuses give a 0 x 0 grid.
    LevelGrid(int32_t rows, int32_t columns);

    // 0 <= rows, columns <= MAX_GRID_SIDE and rows x columns <= MAX_GRID_CELLS,
    // computed in 64 bits.
    static bool FitsCaps(int64_t rows, int64_t columns);

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    bool Contains(int64_t column, int64_t row) const {
        return column >= 0 && row >= 0 && column < m_columns && row < m_rows;
    }
    int32_t Get(int64_t column, int64_t row) const;
    void Set(int64_t column, int64_t row, int32_t code);
    // Row by row, index row x columns + column.
    const std::vector<int32_t>& GetCells() const { return m_cells; }

    bool operator==(const LevelGrid& other) const = default;

private:
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::vector<int32_t> m_cells;
};

// The editor's size boxes: the text of a box after one update of typing.
// digitKeys has bit d set when the key of digit d went down in the update.
// While the text's value (its leading digits) is below 1000, those digits
// are appended in ascending order, but the text stops at four characters,
// so neither several keys at once nor leading zeros pass 9999 or grow it.
// Backspace then divides the value by 10: 0 empties the text.
inline constexpr size_t MAX_SIZE_TEXT_LENGTH = 4;
Core::String EditSizeText(const Core::String& text, uint32_t digitKeys, bool backspace);

// ---------------------------------------------------------------- reading

// What a reader got from a file.
//
// Common to all readers: the header's R and C give a grid of R x C zeros
// (a header that ends before its LF leaves C at 0); values beyond the grid
// are dropped; the data ends at "Z", at a NUL byte or at the end of the
// file; a value not yet ended by a space, LF or "Z" at that point is lost.
// A header beyond the caps gives an empty 0 x 0 grid and nothing more is
// read. Numbers too large for 32 bits read as 2147483647 (a code that names
// nothing).
//
// Play and tutorial: the value just before "Z" is not stored; it is handed
// back as the end cell, to be placed before the rest of the grid. The data
// counts as incomplete when a NUL byte came, when the file ended before "Z",
// when it could not be opened, or when its header was beyond the caps.
//
// Editor: the value before "Z" is stored like any other and nothing is
// ever flagged incomplete.
struct LevelReadResult {
    LevelGrid grid;
    bool opened = false;
    bool incomplete = false;
    // The end cell of the play readers: only when "Z" ended the data on a
    // cell inside the grid.
    bool hasEndCell = false;
    int32_t endColumn = 0;
    int32_t endRow = 0;
    int32_t endCode = 0;
};

// Reads the file at the path (an engine path, any case, backslashes).
LevelReadResult ReadLevelFile(const Core::String& path, LevelReader reader);
// The same over any stream, read from its current position; opened is true.
LevelReadResult ReadLevel(Core::File& file, LevelReader reader);

// ---------------------------------------------------------------- writing

// The file's bytes for the grid. A code outside 0..22 is written as 0, so a
// saved file holds only codes that name something. A grid without columns
// has no last cell and so no "Z".
std::string FormatLevel(const LevelGrid& grid);

// Replaces the file at the path with the grid's bytes, whole or not at all.
// False, with the reason in failure when one is given, when the bytes do not
// all reach the disk; a file already there then stays exactly as it was.
bool WriteLevelFile(const Core::String& path, const LevelGrid& grid, std::string* failure = nullptr);

// Saves the grid as directory + "\resources\levelfiles\" + fileName, making
// the levelfiles folder first when it is missing. False, with the reason in
// failure, when the folder cannot be made or the file not written.
bool SaveLevelFile(const Core::String& directory, const Core::String& fileName, const LevelGrid& grid,
                   std::string* failure = nullptr);

}  // namespace CustomLevel
