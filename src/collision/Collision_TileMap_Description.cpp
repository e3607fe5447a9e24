// The tile-map description file: a labelled text file that the reader does
// not parse but counts through. Where a label stands, a fixed number of
// characters is skipped; then the number that follows is read. A file must
// therefore carry labels of exactly the lengths below, for example
//
//   c: 10                  columns
//   r: 8                   rows
//   dim: 32                side of a cell
//   tilesCount: 1          tiles
//                          one separator character
//   grass                  per tile: a title line,
//   num: 2                 its frame count,
//   durations: 0.5 0.25    three lists of that many entries,
//   imageNumber: 3 4
//   id: 1 2
//                          and one separator character
//   cellsCount: 1          placed cells, one per line as (column,row,tile)
//   (2,5,0)
//
// The file is outside input: counts are bounded by what remains of it, a
// field stops at 12 characters, the grid's sizes are capped, a cell outside
// the grid or naming no tile is skipped, and the end of the file ends the
// read. Files written with CR LF line ends read as with LF alone.

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <string>

#include "collision/Collision_TileMap.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

// Characters taken by each label (and separator) of the layout.
constexpr int32_t kColumnsLabel = 3;
constexpr int32_t kRowsLabel = 3;
constexpr int32_t kDimensionLabel = 5;
constexpr int32_t kTileCountLabel = 12;
constexpr int32_t kSeparator = 1;
constexpr int32_t kFrameCountLabel = 5;
constexpr int32_t kDurationsLabel = 11;
constexpr int32_t kImagesLabel = 13;
constexpr int32_t kIdsLabel = 4;
constexpr int32_t kCellCountLabel = 12;
// A number field ends within this many characters, its terminator included.
constexpr int32_t kFieldLimit = 12;
// The fewest characters a tile block, a frame (its three list entries) and a
// placed cell can take: counts beyond what the rest of the file could hold
// are cut there, so a small file cannot ask for a large allocation.
constexpr int64_t kMinimumTileBlock =
    1 + kFrameCountLabel + 1 + kDurationsLabel + kImagesLabel + kIdsLabel + kSeparator;
constexpr int64_t kMinimumFrame = 3;
constexpr int64_t kMinimumPlacedCell = 5;

// How a number field ended.
enum class Field { Terminated, TooLong, EndOfFile };

// The characters of the file, one at a time.
class DescriptionReader {
public:
    explicit DescriptionReader(Core::File& file) : m_file(file) {}

    // The next character, or -1 at the end of the file. A CR directly before
    // a LF is dropped, as a text-mode read on the original platform did.
    int Next() {
        int c = Raw();
        if (c == '\r') {
            const int following = Raw();
            if (following == '\n') return '\n';
            m_pending = following;
        }
        return c;
    }

    // Characters still unread (bytes: a CR LF pair counts two).
    int64_t Remaining() const {
        const int64_t inFile = m_file.GetRemaining();
        return (inFile > 0 ? inFile : 0) + (m_pending >= 0 ? 1 : 0);
    }

    // False when the file ends first.
    bool Skip(int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (Next() < 0) return false;
        return true;
    }

    // Everything up to and including the next line feed; false at the end.
    bool SkipLine() {
        for (;;) {
            const int c = Next();
            if (c < 0) return false;
            if (c == '\n') return true;
        }
    }

    // Up to kFieldLimit characters, ended by one of the terminators, which is
    // consumed and left out of text.
    Field ReadField(const char* terminators, std::string& text) {
        text.clear();
        for (int32_t i = 0; i < kFieldLimit; ++i) {
            const int c = Next();
            if (c < 0) return Field::EndOfFile;
            for (const char* t = terminators; *t; ++t)
                if (c == *t) return Field::Terminated;
            text.push_back(static_cast<char>(c));
        }
        return Field::TooLong;
    }

    // A whole number ended by a terminator: its value, or `fallback` when the
    // terminator did not come in time. False at the end of the file.
    bool Integer(const char* terminators, int32_t fallback, int32_t& value) {
        switch (ReadField(terminators, m_text)) {
            case Field::Terminated: value = ToInteger(m_text); return true;
            case Field::TooLong: value = fallback; return true;
            default: return false;
        }
    }

    bool Decimal(const char* terminators, float fallback, float& value) {
        switch (ReadField(terminators, m_text)) {
            case Field::Terminated: value = ToDecimal(m_text); return true;
            case Field::TooLong: value = fallback; return true;
            default: return false;
        }
    }

    // As the C library converts: leading white space, a sign, digits up to
    // the first character that does not fit; no number gives 0. Values past
    // the int32 range are held at its ends.
    static int32_t ToInteger(const std::string& text) {
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (value > INT32_MAX) return INT32_MAX;
        if (value < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(value);
    }

    static float ToDecimal(const std::string& text) {
        const double value = std::strtod(text.c_str(), nullptr);
        // Out of the float range the conversion is not defined: go to the
        // infinity it would round to.
        if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
        if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(value);
    }

private:
    int Raw() {
        if (m_pending != kNone) {
            const int c = m_pending;
            m_pending = kNone;
            return c;
        }
        uint8_t byte = 0;
        m_file.Read(&byte, 1);
        return m_file.HasFailed() ? -1 : byte;
    }

    static constexpr int kNone = -2;
    Core::File& m_file;
    int m_pending = kNone;
    std::string m_text;
};

// A count read from the file: negative counts read nothing, and none may ask
// for more entries than the rest of the file or the cap could hold.
int32_t BoundCount(int32_t count, int64_t remaining, int64_t minimumEntry, int32_t cap) {
    if (count <= 0) return 0;
    int64_t bound = remaining / minimumEntry;
    if (bound > cap) bound = cap;
    return count > bound ? static_cast<int32_t>(bound) : count;
}

constexpr const char* kLineEnd = "\n";
constexpr const char* kEntryEnd = " \n";

}  // namespace

void TileMap::ReadInformation(const std::string& path) {
    Core::DiskFile file(Core::String(path), Core::DiskFile::ReadMode);
    // Only a regular file: a pipe or a device could feed the reader forever.
    if (!file.IsOpen() || file.HasFailed() || file.GetRemaining() < 0) return;
    DescriptionReader reader(file);

    // The header. Until it is whole and sound the map is left as it was. A
    // number whose line is too long takes a value read before it.
    int32_t newColumns = 0, newRows = 0, newDimension = 0, newTileCount = 0;
    if (!reader.Skip(kColumnsLabel) || !reader.Integer(kLineEnd, 0, newColumns) || !reader.Skip(kRowsLabel) ||
        !reader.Integer(kLineEnd, newColumns, newRows) || !reader.Skip(kDimensionLabel) ||
        !reader.Integer(kLineEnd, newColumns, newDimension) || !reader.Skip(kTileCountLabel) ||
        !reader.Integer(kLineEnd, tileCount, newTileCount) || !reader.Skip(kSeparator))
        return;
    const int64_t newWidth = static_cast<int64_t>(newColumns) * newDimension;
    const int64_t newHeight = static_cast<int64_t>(newRows) * newDimension;
    if (newColumns < 1 || newColumns > MAX_SIDE || newRows < 1 || newRows > MAX_SIDE ||
        static_cast<int64_t>(newColumns) * newRows > MAX_CELLS || newDimension < 1 || newWidth > INT32_MAX ||
        newHeight > INT32_MAX)
        return;
    newTileCount = BoundCount(newTileCount, reader.Remaining(), kMinimumTileBlock, MAX_LOADED_TILES);

    dimension = newDimension;
    width = static_cast<int32_t>(newWidth);
    height = static_cast<int32_t>(newHeight);
    rows = newRows;
    columns = newColumns;
    tileCount = newTileCount;
    tiles.assign(static_cast<size_t>(newTileCount), Tile());
    cells.assign(static_cast<size_t>(newColumns), std::vector<Cell>(static_cast<size_t>(newRows)));

    // The tiles. A value whose field is too long repeats the last of its
    // kind (0 before the first).
    int32_t lastFrameCount = 0, lastImage = 0, lastId = 0;
    float lastDuration = 0.0f;
    std::vector<int32_t> images;
    std::vector<float> durations;
    std::vector<uint8_t> ids;
    const auto readTile = [&](Tile& tile) {
        int32_t frames = 0;
        if (!reader.SkipLine() || !reader.Skip(kFrameCountLabel) || !reader.Integer(kLineEnd, lastFrameCount, frames))
            return false;
        lastFrameCount = frames;
        frames = BoundCount(frames, reader.Remaining(), kMinimumFrame, MAX_LOADED_TILE_FRAMES);
        images.clear();
        durations.clear();
        ids.clear();
        if (!reader.Skip(kDurationsLabel)) return false;
        for (int32_t i = 0; i < frames; ++i) {
            if (!reader.Decimal(kEntryEnd, lastDuration, lastDuration)) return false;
            durations.push_back(lastDuration);
        }
        if (!reader.Skip(kImagesLabel)) return false;
        for (int32_t i = 0; i < frames; ++i) {
            if (!reader.Integer(kEntryEnd, lastImage, lastImage)) return false;
            images.push_back(lastImage);
        }
        if (!reader.Skip(kIdsLabel)) return false;
        for (int32_t i = 0; i < frames; ++i) {
            if (!reader.Integer(kEntryEnd, lastId, lastId)) return false;
            ids.push_back(static_cast<uint8_t>(lastId & 0xFF));  // an id keeps its low byte
        }
        tile.SetFrames(frames, images.data(), durations.data(), ids.data());
        return reader.Skip(kSeparator);
    };
    for (Tile& tile : tiles)
        if (!readTile(tile)) return;

    // The placed cells; a count too long for its field means every tile.
    int32_t placed = 0;
    if (!reader.Skip(kCellCountLabel) || !reader.Integer(kLineEnd, newTileCount, placed)) return;
    placed = BoundCount(placed, reader.Remaining(), kMinimumPlacedCell, INT32_MAX);
    for (int32_t i = 0; i < placed; ++i) {
        std::string text;
        int32_t values[3] = {0, 0, 0};
        bool sound = true;
        if (!reader.Skip(1)) return;
        const char* terminators[3] = {",", ",", ")"};
        for (int32_t k = 0; k < 3; ++k) {
            const Field field = reader.ReadField(terminators[k], text);
            if (field == Field::EndOfFile) return;
            if (field == Field::TooLong) sound = false;
            values[k] = DescriptionReader::ToInteger(text);
        }
        const int32_t column = values[0], row = values[1], index = values[2];
        // A cell outside the grid, or naming no tile, is not placed.
        if (sound && IsValidCell(column, row) && index >= 0 && index < tileCount) {
            Cell& cell = cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
            cell.tile = &tiles[static_cast<size_t>(index)];
            cell.tileIndex = index;
            cell.used = true;
        }
        if (!reader.Skip(1)) return;
    }
}

}  // namespace Collision2D
