#include "game/levels/MyGame_CustomLevelFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>

#include "core/Core_File.h"
#include "pal/PAL_FileSystem.h"

namespace CustomLevel {

namespace {

// ---------------------------------------------------------------- tables

struct TileRow {
    int32_t code;
    const char* editorName;
    const char* playName;
};

// The two levels' tables differ only in code 4.
constexpr TileRow kTiles[] = {
    {TILE_EMPTY, "test", "test"},
    {TILE_AGENT_SPAWN, "agentspawn", "agentspawn"},
    {TILE_ROBOT, "robot", "robot"},
    {TILE_BIRD, "bird", "bird"},
    {TILE_BARREL, "barrel", "Appliances"},
    {TILE_ENERGY, "energy", "energy"},
    {TILE_RECOVER, "recover", "recover"},
    {TILE_FLAMER, "flamer", "flamer"},
    {TILE_FLARE, "flare", "flare"},
    {TILE_WALL, "wall", "wall"},
    {TILE_BACKGROUND, "bgtile", "bgtile"},
    {TILE_WINDOW, "window", "window"},
    {TILE_SPIKES0, "spikes0", "spikes0"},
    {TILE_SPIKES1, "spikes1", "spikes1"},
    {TILE_SPIKES2, "spikes2", "spikes2"},
    {TILE_SPIKES3, "spikes3", "spikes3"},
    {TILE_CHECKPOINT, "checkpoint", "checkpoint"},
    {TILE_REFILL, "refill", "refill"},
    {TILE_RIGHT_WIN, "rightwin", "rightwin"},
    {TILE_TOP_WIN, "topwin", "topwin"},
    {TILE_FLARE1, "flare1", "flare1"},
    {TILE_FLARE2, "flare2", "flare2"},
    {TILE_FLARE3, "flare3", "flare3"},
};

constexpr bool Same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Index = code, every code once; the two tables name the same codes except 4.
constexpr bool CheckTiles() {
    if (std::size(kTiles) != TILE_CODE_COUNT) return false;
    for (int32_t i = 0; i < TILE_CODE_COUNT; ++i) {
        if (kTiles[i].code != i) return false;
        if (Same(kTiles[i].editorName, kTiles[i].playName) != (i != TILE_BARREL)) return false;
    }
    return true;
}
static_assert(CheckTiles());
static_assert(Same(kTiles[TILE_BARREL].playName, "Appliances") && Same(kTiles[TILE_CHECKPOINT].editorName, "checkpoint") &&
              Same(kTiles[TILE_FLARE3].playName, "flare3"));

constexpr SlotRole kSlotRoles[SLOT_COUNT] = {
    SLOT_TUTORIAL, SLOT_PLAY, SLOT_PLAY, SLOT_PLAY, SLOT_CHECKPOINT_PLAY,
    SLOT_USER,     SLOT_USER, SLOT_USER, SLOT_USER, SLOT_USER,
};
static_assert(kSlotRoles[FIRST_USER_SLOT] == SLOT_USER && kSlotRoles[FIRST_USER_SLOT - 1] != SLOT_USER &&
              kSlotRoles[LAST_USER_SLOT] == SLOT_USER && LAST_USER_SLOT == SLOT_COUNT - 1);

constexpr std::string_view kLevelFolder = "\\resources\\levelfiles";

// ---------------------------------------------------------------- reading

// Numbers are built in 64 bits and stop growing here, so no digit string can
// overflow; anything this large is beyond every cap and every code.
constexpr int64_t kValueCeiling = int64_t{1} << 32;

int64_t AddDigit(int64_t value, uint8_t byte) { return std::min(value * 10 + (byte - '0'), kValueCeiling); }

int32_t ToCode(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Hands out the stream's bytes one at a time, fetched in blocks where the
// stream can tell how many remain, so a large map does not cost one virtual
// read per byte.
class ByteSource {
public:
    explicit ByteSource(Core::File& file) : m_file(file) {}

    // False at the end of the data (or once the stream has failed).
    bool Next(uint8_t& byte) {
        if (m_position == m_count && !Refill()) return false;
        byte = m_buffer[m_position++];
        return true;
    }

private:
    bool Refill() {
        if (m_file.HasFailed()) return false;
        const int64_t remaining = m_file.GetRemaining();
        if (remaining == 0) return false;
        // A stream that cannot tell is read a byte at a time: a read it
        // cannot satisfy does not say how much it delivered.
        const int64_t count = remaining < 0 ? 1 : std::min<int64_t>(remaining, static_cast<int64_t>(m_buffer.size()));
        m_file.Read(m_buffer.data(), static_cast<int32_t>(count));
        if (m_file.HasFailed()) return false;
        m_position = 0;
        m_count = static_cast<size_t>(count);
        return true;
    }

    Core::File& m_file;
    std::array<uint8_t, 4096> m_buffer{};
    size_t m_position = 0;
    size_t m_count = 0;
};

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// What ended a value.
enum class Stop { Space, LineFeed, Z, Nul, EndOfData };

// Builds one value from its decimal digits up to the byte that ends it; other
// bytes (CR among them) are skipped and do not end it. "Z" ends a value only
// where zEnds is set (the body); elsewhere it is skipped too.
Stop ReadValue(ByteSource& source, bool zEnds, int64_t& value) {
    value = 0;
    uint8_t byte = 0;
    while (source.Next(byte)) {
        if (IsDigit(byte)) {
            value = AddDigit(value, byte);
        } else if (byte == ' ') {
            return Stop::Space;
        } else if (byte == '\n') {
            return Stop::LineFeed;
        } else if (byte == 0) {
            return Stop::Nul;
        } else if (byte == 'Z' && zEnds) {
            return Stop::Z;
        }
    }
    return Stop::EndOfData;
}

// ---------------------------------------------------------------- writing

void AppendNumber(std::string& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

// ---------------------------------------------------------------- tile codes

const char* GetTileName(LevelReader reader, int32_t code) {
    if (code < 0 || code >= TILE_CODE_COUNT) return nullptr;
    const TileRow& row = kTiles[code];
    return reader == LevelReader::Editor ? row.editorName : row.playName;
}

int32_t GetTileCode(LevelReader reader, std::string_view name) {
    for (int32_t code = 0; code < TILE_CODE_COUNT; ++code)
        if (name == GetTileName(reader, code)) return code;
    return -1;
}

// ---------------------------------------------------------------- slots

SlotRole GetSlotRole(int32_t slot) { return slot >= 0 && slot < SLOT_COUNT ? kSlotRoles[slot] : SLOT_NONE; }

bool IsEditableSlot(int32_t slot) { return GetSlotRole(slot) == SLOT_USER; }

Core::String GetSlotName(int32_t slot) {
    if (GetSlotRole(slot) == SLOT_NONE) return Core::String();
    Core::String name("custom");
    name += static_cast<char>('0' + slot);
    return name;
}

Core::String GetSlotFileName(int32_t slot) {
    Core::String name = GetSlotName(slot);
    if (!name.empty()) name += ".txt";
    return name;
}

Core::String GetLevelFolder(const Core::String& directory) {
    Core::String folder = directory;
    folder += kLevelFolder;
    return folder;
}

Core::String GetLevelFilePath(const Core::String& directory, const Core::String& fileName) {
    Core::String path = GetLevelFolder(directory);
    path += '\\';
    path += fileName;
    return path;
}

bool IsBareFileName(const Core::String& fileName) {
    const std::string_view name(fileName.data(), fileName.size());
    return name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool SlotFileExists(const Core::String& directory, int32_t slot) {
    if (GetSlotRole(slot) == SLOT_NONE) return false;
    Core::DiskFile file(GetLevelFilePath(directory, GetSlotFileName(slot)), Core::DiskFile::ReadMode);
    return file.IsOpen();
}

// ---------------------------------------------------------------- the grid

LevelGrid::LevelGrid(int32_t rows, int32_t columns) {
    if (!FitsCaps(rows, columns)) return;
    m_rows = rows;
    m_columns = columns;
    m_cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0);
}

bool LevelGrid::FitsCaps(int64_t rows, int64_t columns) {
    return rows >= 0 && columns >= 0 && rows <= MAX_GRID_SIDE && columns <= MAX_GRID_SIDE &&
           rows * columns <= MAX_GRID_CELLS;
}

int32_t LevelGrid::Get(int64_t column, int64_t row) const {
    return Contains(column, row) ? m_cells[static_cast<size_t>(row * m_columns + column)] : 0;
}

void LevelGrid::Set(int64_t column, int64_t row, int32_t code) {
    if (Contains(column, row)) m_cells[static_cast<size_t>(row * m_columns + column)] = code;
}

Core::String EditSizeText(const Core::String& text, uint32_t digitKeys, bool backspace) {
    Core::String edited = text;
    if (edited.ToInt() < 1000) {
        for (int32_t digit = 0; digit <= 9; ++digit)
            if ((digitKeys >> digit) & 1u && edited.size() < MAX_SIZE_TEXT_LENGTH) edited += static_cast<char>('0' + digit);
    }
    if (backspace) {
        const int32_t value = edited.ToInt() / 10;
        if (value == 0) {
            edited.clear();
        } else if (value >= 1 && value <= MAX_GRID_SIDE) {
            edited = Core::IntToString(value);
        }
    }
    return edited;
}

// ---------------------------------------------------------------- reading

LevelReadResult ReadLevel(Core::File& file, LevelReader reader) {
    const bool play = reader != LevelReader::Editor;
    LevelReadResult result;
    result.opened = true;
    ByteSource source(file);
    int64_t value = 0;

    // Header: a space stores the value as R, LF stores it as C and ends the
    // header. A NUL or the end of the data ends it with C still 0, so the
    // body could store nothing and is not read.
    int64_t rows = 0;
    int64_t columns = 0;
    Stop stop;
    while ((stop = ReadValue(source, false, value)) == Stop::Space) rows = value;
    if (stop == Stop::LineFeed) columns = value;
    if (!LevelGrid::FitsCaps(rows, columns)) {
        // Such a header is damage, not a map: read it as an empty file.
        result.incomplete = play;
        return result;
    }
    result.grid = LevelGrid(static_cast<int32_t>(rows), static_cast<int32_t>(columns));

    // Body: a space stores the value and moves one column on, LF stores it
    // and moves to the next row, "Z" ends the data.
    int64_t row = 0;
    int64_t column = 0;
    while (stop == Stop::LineFeed || stop == Stop::Space) {
        stop = ReadValue(source, true, value);
        if (stop == Stop::Space) {
            result.grid.Set(column++, row, ToCode(value));
        } else if (stop == Stop::LineFeed) {
            result.grid.Set(column, row++, ToCode(value));
            column = 0;
        }
    }
    if (stop == Stop::Z) {
        if (!play) {
            result.grid.Set(column, row, ToCode(value));
        } else if (result.grid.Contains(column, row)) {
            result.hasEndCell = true;
            result.endColumn = static_cast<int32_t>(column);
            result.endRow = static_cast<int32_t>(row);
            result.endCode = ToCode(value);
        }
    }
    // A NUL anywhere ends the data, so any stop but "Z" means it ended early.
    result.incomplete = play && stop != Stop::Z;
    return result;
}

LevelReadResult ReadLevelFile(const Core::String& path, LevelReader reader) {
    Core::DiskFile file(path, Core::DiskFile::ReadMode);
    if (!file.IsOpen()) {
        LevelReadResult result;
        result.incomplete = reader != LevelReader::Editor;
        return result;
    }
    return ReadLevel(file, reader);
}

// ---------------------------------------------------------------- writing

std::string FormatLevel(const LevelGrid& grid) {
    const int32_t rows = grid.GetRows();
    const int32_t columns = grid.GetColumns();
    std::string out;
    // At most two digits, a separator and the line ends per cell.
    out.reserve(16 + grid.GetCells().size() * 3 + static_cast<size_t>(rows) * 2);
    AppendNumber(out, rows);
    out += ' ';
    AppendNumber(out, columns);
    out += "\r\n";
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t code = grid.Get(c, r);
            AppendNumber(out, code >= 0 && code < TILE_CODE_COUNT ? code : TILE_EMPTY);
            if (r == rows - 1 && c == columns - 1) {
                out += 'Z';
            } else if (c != columns - 1) {
                out += ' ';
            }
        }
        out += "\r\n";
    }
    return out;
}

bool WriteLevelFile(const Core::String& path, const LevelGrid& grid, std::string* failure) {
    const std::string bytes = FormatLevel(grid);
    Core::DiskFile file(path, Core::DiskFile::WriteMode);
    // The caps keep a map far below 2 GiB, the most one write takes.
    if (file.IsOpen()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (file.Close()) return true;
    if (failure) *failure = file.GetFailureText();
    return false;
}

bool SaveLevelFile(const Core::String& directory, const Core::String& fileName, const LevelGrid& grid,
                   std::string* failure) {
    if (!PAL::CreateDirectory(GetLevelFolder(directory))) {
        if (failure) *failure = "the levelfiles folder could not be made";
        return false;
    }
    return WriteLevelFile(GetLevelFilePath(directory, fileName), grid, failure);
}

}  // namespace CustomLevel
