// Custom level files: the input is written to a scratch file and read by the
// play, tutorial and editor readers; the grids must agree with each other and
// stay inside the caps. The editor's grid then goes writer -> reader ->
// writer, which must give the same grid (codes that name nothing saved as 0)
// and the same bytes. The seeds are the shipped maps as the writer writes
// them, with a few small maps of the edge cases.

#include "fuzz/Fuzz_Harness.h"

#include <string>
#include <vector>

#include "game/levels/MyGame_CustomLevelFile.h"
#include "pal/PAL_FileSystem.h"

using namespace CustomLevel;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckShape(const LevelReadResult& result) {
    const LevelGrid& grid = result.grid;
    Check(LevelGrid::FitsCaps(grid.GetRows(), grid.GetColumns()));
    Check(grid.GetCells().size() == static_cast<size_t>(grid.GetRows()) * static_cast<size_t>(grid.GetColumns()));
    if (result.hasEndCell) Check(grid.Contains(result.endColumn, result.endRow));
}

LevelGrid Grid(int32_t rows, int32_t columns, const std::vector<int32_t>& cells) {
    LevelGrid grid(rows, columns);
    for (size_t i = 0; i < cells.size(); ++i)
        grid.Set(static_cast<int64_t>(i) % columns, static_cast<int64_t>(i) / columns, cells[i]);
    return grid;
}

}  // namespace

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const Core::String directory = PAL::GetExecutableDirectory();
    for (int32_t slot = 0; slot < SLOT_COUNT; ++slot) {
        if (!SlotFileExists(directory, slot)) continue;
        const LevelReadResult shipped =
            ReadLevelFile(GetLevelFilePath(directory, GetSlotFileName(slot)), LevelReader::Editor);
        const std::string bytes = FormatLevel(shipped.grid);
        seeds.Add(GetSlotName(slot).ToStd(), bytes.data(), bytes.size());
    }
    std::vector<int32_t> every;
    for (int32_t code = 0; code < TILE_CODE_COUNT; ++code) every.push_back(code);
    const std::string made[] = {
        FormatLevel(Grid(2, 3, {1, 0, 9, 9, 9, 16})),
        FormatLevel(Grid(10, 23, every)),
        "2 3\n1 0 9\n9 9 16Z\n",                   // LF line ends
        "3 4\r\n1 2 3 4\r\n5 6 7 8\r\n9Z\r\n",     // a short last row
        "2 2\r\n1 2\r\n3 4\r\n",                   // no "Z"
        std::string("2 3\r\n1 0 9\r\n9 9\0 16Z\r\n", 22),  // NUL in the body
    };
    int index = 0;
    for (const std::string& bytes : made) seeds.Add("made" + std::to_string(index++), bytes.data(), bytes.size());
    for (const char* word : {"Z\r\n", "\r\n", " ", "9999", "4000000", "2147483648", "22", "16"}) seeds.AddWord(word);
    seeds.AddWord("\0", 1);
}

void FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = Fuzz::WriteScratchFile("level.txt", data, size);
    const Core::String enginePath(std::string_view(path.data(), path.size()));
    const LevelReadResult play = ReadLevelFile(enginePath, LevelReader::Play);
    const LevelReadResult tutorial = ReadLevelFile(enginePath, LevelReader::Tutorial);
    const LevelReadResult editor = ReadLevelFile(enginePath, LevelReader::Editor);
    for (const LevelReadResult* result : {&play, &tutorial, &editor}) CheckShape(*result);
    Check(!editor.incomplete && !editor.hasEndCell);
    Check(play.grid == tutorial.grid && play.incomplete == tutorial.incomplete && play.hasEndCell == tutorial.hasEndCell);

    // The play readers keep the end value out of the grid; the editor stores it.
    LevelGrid placed = play.grid;
    if (play.hasEndCell) {
        Check(placed.Get(play.endColumn, play.endRow) == 0);
        placed.Set(play.endColumn, play.endRow, play.endCode);
    }
    Check(placed == editor.grid);

    // Writer -> reader -> writer, for small grids only: at the cell cap one
    // round costs seconds under the sanitizers and finds nothing new.
    if (static_cast<int64_t>(editor.grid.GetRows()) * editor.grid.GetColumns() > 65536) return;
    LevelGrid saved = editor.grid;
    for (int32_t row = 0; row < saved.GetRows(); ++row)
        for (int32_t column = 0; column < saved.GetColumns(); ++column)
            if (!GetTileName(LevelReader::Editor, saved.Get(column, row))) saved.Set(column, row, TILE_EMPTY);
    const std::string written = Fuzz::ScratchFolder() + "/written.txt";
    const Core::String writtenPath(std::string_view(written.data(), written.size()));
    Check(WriteLevelFile(writtenPath, editor.grid));
    const LevelReadResult again = ReadLevelFile(writtenPath, LevelReader::Editor);
    Check(again.grid == saved);
    Check(FormatLevel(again.grid) == FormatLevel(editor.grid));
    if (saved.GetRows() > 0 && saved.GetColumns() > 0) Check(!ReadLevelFile(writtenPath, LevelReader::Play).incomplete);
}
