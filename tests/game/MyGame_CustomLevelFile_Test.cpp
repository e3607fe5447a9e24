// Custom level files on disk: the writer's exact bytes, the shared reader in
// its play, tutorial and editor kinds over well-formed and damaged files,
// the tile tables, the slots and their probe, saving into a missing folder
// and failed saves, and the shipped maps read and rewritten byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/levels/MyGame_CustomLevelFile.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_TempFolder.h"

using namespace CustomLevel;

namespace {

namespace fs = std::filesystem;

// Copies the bytes unchanged, so CR, LF and NUL bytes take part in string comparisons.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ReadText(const std::string& path) { return Text(TestSupport::ReadBytes(path)); }

Core::String Engine(const std::string& path) { return Core::String(std::string_view(path)); }

// Fills cells row by row: index i goes to column i % columns and row i / columns, so for a 2 x 3
// grid index 5 lands at column 2, row 1. Cells not listed keep the grid's default value, which the
// "multi-digit counts" case relies on to get all zeros.
LevelGrid Grid(int32_t rows, int32_t columns, const std::vector<int32_t>& cells) {
    LevelGrid grid(rows, columns);
    for (size_t i = 0; i < cells.size(); ++i)
        grid.Set(static_cast<int64_t>(i) % columns, static_cast<int64_t>(i) / columns, cells[i]);
    return grid;
}

// Gives labels for failure messages; the return after the switch covers a value that matches none
// of the three kinds.
const char* ReaderName(LevelReader reader) {
    switch (reader) {
    case LevelReader::Play: return "play";
    case LevelReader::Tutorial: return "tutorial";
    case LevelReader::Editor: return "editor";
    }
    return "?";
}

constexpr LevelReader kReaders[] = {LevelReader::Play, LevelReader::Tutorial, LevelReader::Editor};

// ---------------------------------------------------------------- writer

TEST(CustomLevelFile, WriterGivesTheExactBytes) {
    // The expected bytes follow one layout: "rows columns" and CRLF, then each row's values
    // separated by single spaces and ending in CRLF, with "Z" placed directly after the very last
    // value.
    struct Case {
        const char* name;
        LevelGrid grid;
        std::string bytes;
    } cases[] = {
        {"the 2 x 3 example", Grid(2, 3, {1, 0, 9, 9, 9, 16}), "2 3\r\n1 0 9\r\n9 9 16Z\r\n"},
        {"one cell", Grid(1, 1, {0}), "1 1\r\n0Z\r\n"},
        {"one column", Grid(3, 1, {22, 0, 18}), "3 1\r\n22\r\n0\r\n18Z\r\n"},
        {"multi-digit counts", Grid(10, 12, {}),
         "10 12\r\n" + [] {
             std::string rows;
             for (int r = 0; r < 10; ++r) {
                 for (int c = 0; c < 12; ++c) rows += c == 0 ? "0" : " 0";
                 rows += r == 9 ? "Z\r\n" : "\r\n";
             }
             return rows;
         }()},
        // Codes that name nothing are saved as empty cells, not as their low
        // byte: 260 and -252 would otherwise come back as a barrel (4).
        {"codes outside 0..22", Grid(1, 5, {-1, 23, 260, -252, 300}), "1 5\r\n0 0 0 0 0Z\r\n"},
        {"no cells", LevelGrid(), "0 0\r\n"},
        // No last cell, so no "Z": the play levels will call it incomplete.
        {"rows without columns", LevelGrid(2, 0), "2 0\r\n\r\n\r\n"},
    };
    // Every case writes the same out.txt, so each write must replace the previous case's longer or
    // shorter file completely.
    TestSupport::TempFolder folder;
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLevel(c.grid), c.bytes) << c.name;
        const std::string path = folder.File("out.txt");
        ASSERT_TRUE(WriteLevelFile(Engine(path), c.grid)) << c.name;
        EXPECT_EQ(ReadText(path), c.bytes) << c.name;
    }
    // 5 bytes of header, 7 of the first row and 9 of "9 9 16Z\r\n" make 21.
    EXPECT_EQ(FormatLevel(Grid(2, 3, {1, 0, 9, 9, 9, 16})).size(), 21u);
}

// ---------------------------------------------------------------- reader

struct ReadCase {
    // The end-cell fields default to zero so cases without an end cell can leave them out.
    const char* name;
    std::string bytes;
    LevelReader reader;
    int32_t rows;
    int32_t columns;
    std::vector<int32_t> cells;  // row by row
    bool incomplete;
    bool hasEndCell = false;
    int32_t endColumn = 0;
    int32_t endRow = 0;
    int32_t endCode = 0;
};

// End-cell values are compared only when both sides have one; a missing end cell is reported once,
// by the hasEndCell check, not again through meaningless coordinates.
void ExpectRead(const ReadCase& c, const LevelReadResult& got) {
    SCOPED_TRACE(std::string(c.name) + " / " + ReaderName(c.reader));
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.grid.GetRows(), c.rows);
    EXPECT_EQ(got.grid.GetColumns(), c.columns);
    EXPECT_EQ(got.grid.GetCells(), c.cells);
    EXPECT_EQ(got.incomplete, c.incomplete);
    EXPECT_EQ(got.hasEndCell, c.hasEndCell);
    if (c.hasEndCell && got.hasEndCell) {
        EXPECT_EQ(got.endColumn, c.endColumn);
        EXPECT_EQ(got.endRow, c.endRow);
        EXPECT_EQ(got.endCode, c.endCode);
    }
}

const LevelReader P = LevelReader::Play;
const LevelReader T = LevelReader::Tutorial;
const LevelReader E = LevelReader::Editor;

// Turns each '@' into a NUL byte, since a NUL written inside the literal would cut the std::string
// built from it short.
std::string WithNul(std::string text) {
    for (char& c : text)
        if (c == '@') c = '\0';
    return text;
}

// Play and Tutorial hold back the cell followed by "Z": it is reported as endColumn, endRow and
// endCode, and its grid cell stays 0. Editor stores it in the grid. In the example, 16 is at
// column 2, row 1.
TEST(CustomLevelFile, ReaderKindsOverWellFormedAndDamagedFiles) {
    const std::string example = "2 3\r\n1 0 9\r\n9 9 16Z\r\n";
    const std::string lfOnly = "2 3\n1 0 9\n9 9 16Z\n";
    const std::string shortRow = "3 4\r\n1 2 3 4\r\n5 6 7 8\r\n9Z\r\n";
    const std::string longRow = "2 2\r\n1 2 3\r\n4 5 6 7Z\r\n";
    const std::string noEnd = "2 2\r\n1 2\r\n3 4\r\n";
    const std::string cutValue = "2 2\r\n1 2\r\n3 4";
    const std::string nulHeader = WithNul("2 3@\r\n1 0 9\r\n9 9 16Z\r\n");
    const std::string nulBody = WithNul("2 3\r\n1 0 9\r\n9 9@ 16Z\r\n");
    const std::string badCodes = "1 3\r\n99 300 4Z\r\n";
    // The twenty-digit value is expected to come back as 2147483647, the largest 32-bit signed
    // value, and not wrapped.
    const std::string hugeCode = "1 2\r\n99999999999999999999 5Z\r\n";
    const std::string skipped = "ZZ1x2 junk2Z 3\r\n1a1\tb 2 3\r\n4 5Zq 6\r\n";
    const std::string doubleSpace = "2  3\r\n1 2 3\r\n";
    const std::vector<int32_t> none;

    const ReadCase cases[] = {
        // The example: play places 16 first and keeps its cell 0; the editor stores it.
        {"example", example, P, 2, 3, {1, 0, 9, 9, 9, 0}, false, true, 2, 1, 16},
        {"example", example, T, 2, 3, {1, 0, 9, 9, 9, 0}, false, true, 2, 1, 16},
        {"example", example, E, 2, 3, {1, 0, 9, 9, 9, 16}, false},
        {"LF line ends", lfOnly, P, 2, 3, {1, 0, 9, 9, 9, 0}, false, true, 2, 1, 16},
        {"LF line ends", lfOnly, E, 2, 3, {1, 0, 9, 9, 9, 16}, false},
        // A third line with one value, then "Z".
        {"short last row", shortRow, P, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, false, true, 0, 2, 9},
        {"short last row", shortRow, E, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, false},
        // Values beyond the last column are dropped, the one before "Z" too.
        {"extra values", longRow, P, 2, 2, {1, 2, 4, 5}, false},
        {"extra values", longRow, E, 2, 2, {1, 2, 4, 5}, false},
        {"no Z", noEnd, P, 2, 2, {1, 2, 3, 4}, true},
        {"no Z", noEnd, T, 2, 2, {1, 2, 3, 4}, true},
        {"no Z", noEnd, E, 2, 2, {1, 2, 3, 4}, false},
        // A value the file ends inside is lost.
        {"value cut by the end", cutValue, P, 2, 2, {1, 2, 3, 0}, true},
        {"value cut by the end", cutValue, E, 2, 2, {1, 2, 3, 0}, false},
        // NUL ends the header before its LF: C stays 0, the body is read into no cells.
        {"NUL in the header", nulHeader, P, 2, 0, none, true},
        {"NUL in the header", nulHeader, E, 2, 0, none, false},
        {"NUL in the body", nulBody, P, 2, 3, {1, 0, 9, 9, 0, 0}, true},
        {"NUL in the body", nulBody, E, 2, 3, {1, 0, 9, 9, 0, 0}, false},
        // Stored as read; no name belongs to them (see the table test).
        {"codes 99 and 300", badCodes, P, 1, 3, {99, 300, 0}, false, true, 2, 0, 4},
        {"codes 99 and 300", badCodes, E, 1, 3, {99, 300, 4}, false},
        {"a number beyond 32 bits", hugeCode, E, 1, 2, {2147483647, 5}, false},
        // Other bytes are skipped without ending a value; "Z" counts only in the body.
        {"skipped bytes", skipped, E, 2, 3, {11, 2, 3, 4, 5, 0}, false},
        {"skipped bytes", skipped, P, 2, 3, {11, 2, 3, 4, 0, 0}, false, true, 1, 1, 5},
        // Two spaces in the header make R zero.
        {"two spaces", doubleSpace, E, 0, 3, none, false},
        {"empty file", "", P, 0, 0, none, true},
        {"empty file", "", E, 0, 0, none, false},
    };
    // All cases reuse level.txt in one folder, so each one depends on the write replacing the
    // previous contents.
    TestSupport::TempFolder folder;
    for (const ReadCase& c : cases) {
        const std::string path = folder.Write("level.txt", c.bytes);
        ExpectRead(c, ReadLevelFile(Engine(path), c.reader));
    }
}

// A header is accepted only if each side is at most 9999 and rows times columns is at most
// 4,000,000. Products that wrap in 32 bits, such as 65536 x 65536 giving 0, must still be
// rejected.
TEST(CustomLevelFile, HeadersBeyondTheCapsReadAsEmptyAndIncomplete) {
    struct Case {
        const char* header;
        bool accepted;
    } cases[] = {
        {"9999 400", true},               // 3,999,600 cells: inside
        {"2000 2000", true},              // exactly 4,000,000
        {"10000 3", false},               // a side beyond 9999
        {"3 10000", false},
        {"2001 2000", false},             // 4,002,000 cells
        {"65536 65536", false},           // 2^32 cells: wraps to 0 in 32 bits
        {"46341 46341", false},           // above 2^31 cells
        {"99999999999999999999999 2", false},
        {"4294967298 2", false},          // 2 in 32 bits
    };
    TestSupport::TempFolder folder;
    for (const Case& c : cases) {
        // Every header gets the same body, so an accepted grid always has 1 at column 1 of row 0.
        const std::string path = folder.Write("big.txt", std::string(c.header) + "\r\n0 1 2Z\r\n");
        for (LevelReader reader : kReaders) {
            SCOPED_TRACE(std::string(c.header) + " / " + ReaderName(reader));
            const LevelReadResult got = ReadLevelFile(Engine(path), reader);
            if (c.accepted) {
                EXPECT_GT(got.grid.GetRows(), 0);
                // The cell vector must be exactly rows times columns, e.g. 9999 x 400 gives
                // 3,999,600 entries.
                EXPECT_EQ(got.grid.GetCells().size(),
                          static_cast<size_t>(got.grid.GetRows()) * static_cast<size_t>(got.grid.GetColumns()));
                EXPECT_EQ(got.grid.Get(1, 0), 1);
                EXPECT_FALSE(got.incomplete);
            } else {
                EXPECT_EQ(got.grid.GetRows(), 0);
                EXPECT_EQ(got.grid.GetColumns(), 0);
                EXPECT_TRUE(got.grid.GetCells().empty());
                EXPECT_FALSE(got.hasEndCell);
                // A rejected header gives an empty grid with no end cell; only the play and
                // tutorial kinds also flag it as incomplete.
                EXPECT_EQ(got.incomplete, reader != LevelReader::Editor);
            }
        }
    }
}

// Opening fails because the file was never created in the fresh folder.
TEST(CustomLevelFile, AFileThatCannotBeOpenedReadsAsEmpty) {
    TestSupport::TempFolder folder;
    for (LevelReader reader : kReaders) {
        const LevelReadResult got = ReadLevelFile(Engine(folder.EnginePath("missing.txt")), reader);
        EXPECT_FALSE(got.opened) << ReaderName(reader);
        EXPECT_EQ(got.grid, LevelGrid()) << ReaderName(reader);
        // Only the play levels keep a flag for it; the editor probes first.
        EXPECT_EQ(got.incomplete, reader != LevelReader::Editor) << ReaderName(reader);
    }
}

// Codes cycle through every valid tile code: cell (r, c) holds (r * 17 + c) % TILE_CODE_COUNT, and
// the 204 cells cover all codes more than once.
TEST(CustomLevelFile, WriterAndEditorReaderRoundTrip) {
    LevelGrid grid(12, 17);
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < 17; ++c) grid.Set(c, r, (r * 17 + c) % TILE_CODE_COUNT);
    TestSupport::TempFolder folder;
    const std::string path = folder.File("round.txt");
    ASSERT_TRUE(WriteLevelFile(Engine(path), grid));
    const LevelReadResult editor = ReadLevelFile(Engine(path), LevelReader::Editor);
    EXPECT_EQ(editor.grid, grid);
    const LevelReadResult play = ReadLevelFile(Engine(path), LevelReader::Play);
    ASSERT_TRUE(play.hasEndCell);
    // The end cell is the last written value, at column 16, row 11.
    EXPECT_EQ(play.endCode, grid.Get(16, 11));
    LevelGrid withEnd = play.grid;
    // Putting the held-back end cell back into the play grid must give exactly what the editor
    // reads.
    withEnd.Set(play.endColumn, play.endRow, play.endCode);
    EXPECT_EQ(withEnd, grid);
    EXPECT_FALSE(play.incomplete);
}

// ---------------------------------------------------------------- tables

TEST(CustomLevelFile, TileTablesNameCodesZeroToTwentyTwoOnly) {
    // The array index is the tile code, so names[4] is the barrel; Play and Tutorial use
    // "Appliances" for that code and share every other name with Editor.
    const char* names[] = {"test",    "agentspawn", "robot",   "bird",     "barrel",     "energy",
                           "recover", "flamer",     "flare",   "wall",     "bgtile",     "window",
                           "spikes0", "spikes1",    "spikes2", "spikes3",  "checkpoint", "refill",
                           "rightwin", "topwin",    "flare1",  "flare2",   "flare3"};
    for (int32_t code = 0; code < TILE_CODE_COUNT; ++code) {
        // Holding the expected name in a std::string makes EXPECT_EQ compare text and not
        // pointers.
        const std::string play = code == TILE_BARREL ? "Appliances" : names[code];
        EXPECT_STREQ(GetTileName(LevelReader::Editor, code), names[code]);
        EXPECT_EQ(GetTileName(LevelReader::Play, code), play);
        EXPECT_EQ(GetTileName(LevelReader::Tutorial, code), play);
        EXPECT_EQ(GetTileCode(LevelReader::Editor, names[code]), code);
        EXPECT_EQ(GetTileCode(LevelReader::Play, play), code);
    }
    // Any code outside 0..22 has no name in any kind.
    for (int32_t code : {-1, 23, 99, 255, 300, 2147483647})
        for (LevelReader reader : kReaders) EXPECT_EQ(GetTileName(reader, code), nullptr) << code;
    // Each kind looks names up only in its own table, and the lookup is case-sensitive; a name
    // that is not found gives -1.
    EXPECT_EQ(GetTileCode(LevelReader::Editor, "Appliances"), -1);
    EXPECT_EQ(GetTileCode(LevelReader::Play, "barrel"), -1);
    EXPECT_EQ(GetTileCode(LevelReader::Play, "Wall"), -1);  // exact comparison
}

TEST(CustomLevelFile, SizeTextStopsAtFourCharacters) {
    // Builds the key mask with bit d set for digit d, e.g. keys({3, 4, 5}) is 8 + 16 + 32 = 56.
    auto keys = [](std::initializer_list<int> digits) {
        uint32_t mask = 0;
        for (int d : digits) mask |= 1u << d;
        return mask;
    };
    struct Case {
        const char* before;
        uint32_t digits;
        bool backspace;
        const char* after;
    } cases[] = {
        {"", keys({1}), false, "1"},
        {"123", keys({4}), false, "1234"},
        {"1234", keys({5}), false, "1234"},      // the value is no longer below 1000
        {"1234", 0, true, "123"},
        {"1", 0, true, ""},
        {"", 0, true, ""},
        {"12", keys({3, 4, 5}), false, "1234"},  // several keys in one update, in ascending order
        {"12", keys({9, 0}), false, "1209"},
        {"000", keys({0}), false, "0000"},       // leading zeros keep the value below 1000
        {"0000", keys({7}), false, "0000"},
        {"0000", 0, true, ""},
        {"999", keys({9}), true, "999"},         // typed, then erased in the same update
        {"abcd", keys({1}), false, "abcd"},      // any text stops at four characters
        {"ab", keys({1}), false, "ab1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditSizeText(c.before, c.digits, c.backspace), std::string(c.after)) << c.before << " " << c.digits;
}

// ---------------------------------------------------------------- slots

TEST(CustomLevelFile, SlotsNamesAndRoles) {
    // Slot 0 is the tutorial, 1 to 3 are play levels, 4 is the checkpoint level, and only 5 to 9
    // are user slots the editor may change.
    const SlotRole roles[] = {SLOT_TUTORIAL, SLOT_PLAY, SLOT_PLAY, SLOT_PLAY, SLOT_CHECKPOINT_PLAY,
                              SLOT_USER,     SLOT_USER, SLOT_USER, SLOT_USER, SLOT_USER};
    for (int32_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::string name = "custom" + std::to_string(slot);
        EXPECT_EQ(GetSlotName(slot), name);
        EXPECT_EQ(GetSlotFileName(slot), name + ".txt");
        EXPECT_EQ(GetSlotRole(slot), roles[slot]) << slot;
        EXPECT_EQ(IsEditableSlot(slot), slot >= 5) << slot;
    }
    // Out-of-range slots give empty names and SLOT_NONE and are never editable.
    for (int32_t slot : {-1, 10, 100}) {
        EXPECT_TRUE(GetSlotName(slot).empty());
        EXPECT_TRUE(GetSlotFileName(slot).empty());
        EXPECT_EQ(GetSlotRole(slot), SLOT_NONE);
        EXPECT_FALSE(IsEditableSlot(slot));
    }
    EXPECT_EQ(GetSlotFileName(5), START_LEVEL_FILE);
    // The path is joined with backslashes under lower-case "resources\levelfiles".
    EXPECT_EQ(GetLevelFilePath("C:\\game", "custom5.txt"), "C:\\game\\resources\\levelfiles\\custom5.txt");
}

// The files are written under "Resources/LevelFiles" in mixed case. custom7 is empty but still
// counts, and custom10 exists but slot 10 is out of range, so only slots 3 and 7 report true.
TEST(CustomLevelFile, ProbeFindsTheSlotsWithAFileWhateverTheFolderCase) {
    TestSupport::TempFolder folder;
    const Core::String directory = Engine(folder.Path());
    EXPECT_FALSE(SlotFileExists(directory, 5));  // no folder at all
    folder.Write("Resources/LevelFiles/custom3.txt", "2 3\r\n1 0 9\r\n9 9 16Z\r\n");
    folder.Write("Resources/LevelFiles/custom7.txt", "");
    folder.Write("Resources/LevelFiles/custom10.txt", "");
    for (int32_t slot = -1; slot <= 10; ++slot) EXPECT_EQ(SlotFileExists(directory, slot), slot == 3 || slot == 7) << slot;
    // The readers reach the same files through the engine's lower-case path.
    const LevelReadResult got = ReadLevelFile(GetLevelFilePath(directory, GetSlotFileName(3)), LevelReader::Editor);
    EXPECT_EQ(got.grid, Grid(2, 3, {1, 0, 9, 9, 9, 16}));
}

// ---------------------------------------------------------------- saving

TEST(CustomLevelFile, SavingMakesTheMissingFolderAndReplacesOldFiles) {
    // "Resources" already exists while "levelfiles" does not, so saving must create only the
    // missing inner folder.
    TestSupport::TempFolder folder;
    folder.Write("Resources/keep", "x");
    const Core::String directory = Engine(folder.Path());
    const LevelGrid grid = Grid(2, 3, {1, 0, 9, 9, 9, 16});
    ASSERT_TRUE(SaveLevelFile(directory, "custom6.txt", grid));
    EXPECT_TRUE(fs::is_directory(fs::path(folder.Path()) / "Resources" / "levelfiles"));
    EXPECT_EQ(ReadText(folder.File("Resources/levelfiles/custom6.txt")), "2 3\r\n1 0 9\r\n9 9 16Z\r\n");
    EXPECT_TRUE(SlotFileExists(directory, 6));

    // A longer file already there is replaced whole.
    folder.Write("Resources/levelfiles/custom7.txt", std::string(500, '9'));
    ASSERT_TRUE(SaveLevelFile(directory, "custom7.txt", Grid(1, 1, {9})));
    EXPECT_EQ(ReadText(folder.File("Resources/levelfiles/custom7.txt")), "1 1\r\n9Z\r\n");
}

TEST(CustomLevelFile, FailedSavesReportFailure) {
    const LevelGrid grid = Grid(1, 1, {9});
    {
        // The levelfiles folder replaced by a plain file.
        TestSupport::TempFolder folder;
        // Saving must fail without touching the file that sits where the folder should be.
        folder.Write("Resources/levelfiles", "not a folder");
        EXPECT_FALSE(SaveLevelFile(Engine(folder.Path()), "custom5.txt", grid));
        EXPECT_EQ(ReadText(folder.File("Resources/levelfiles")), "not a folder");
    }
    {
        // The file's name taken by a folder.
        TestSupport::TempFolder folder;
        // A folder at the target name makes opening the file for writing fail.
        fs::create_directories(fs::path(folder.Path()) / "Resources" / "levelfiles" / "custom5.txt");
        EXPECT_FALSE(SaveLevelFile(Engine(folder.Path()), "custom5.txt", grid));
    }
    // This runs only on systems that have /dev/full; elsewhere the check is skipped silently.
    if (fs::exists("/dev/full")) {
        // Opens and takes the bytes into its buffer, but nothing reaches a disk.
        EXPECT_FALSE(WriteLevelFile("/dev/full", grid));
    }
}

// ---------------------------------------------------------------- shipped maps

TEST(CustomLevelFile, ShippedMapsReadInEveryKindAndRewriteByteForByte) {
    const Core::String directory = PAL::GetExecutableDirectory();
    // The maps come from the build's resources next to the executable, so without slot 0 the whole
    // test is skipped, not failed.
    if (!SlotFileExists(directory, 0)) GTEST_SKIP() << "the generated resources are not built";
    for (int32_t slot = 0; slot <= 4; ++slot) {
        SCOPED_TRACE(GetSlotFileName(slot).ToStd());
        // Once slot 0 is present, all five shipped slots 0 to 4 must be present too.
        ASSERT_TRUE(SlotFileExists(directory, slot));
        const Core::String path = GetLevelFilePath(directory, GetSlotFileName(slot));
        const LevelReadResult editor = ReadLevelFile(path, LevelReader::Editor);
        EXPECT_GE(editor.grid.GetRows(), 10);
        EXPECT_GE(editor.grid.GetColumns(), 10);
        // Every stored code in a shipped map must have a Play name, so no shipped map holds codes
        // outside 0..22.
        for (int32_t code : editor.grid.GetCells()) EXPECT_NE(GetTileName(LevelReader::Play, code), nullptr) << code;
        for (LevelReader reader : {LevelReader::Play, LevelReader::Tutorial}) {
            const LevelReadResult play = ReadLevelFile(path, reader);
            EXPECT_FALSE(play.incomplete);
            ASSERT_TRUE(play.hasEndCell);
            // In every shipped map the end cell is the bottom-right cell.
            EXPECT_EQ(play.endColumn, editor.grid.GetColumns() - 1);
            EXPECT_EQ(play.endRow, editor.grid.GetRows() - 1);
            LevelGrid whole = play.grid;
            whole.Set(play.endColumn, play.endRow, play.endCode);
            EXPECT_EQ(whole, editor.grid);
        }
        // The raw file is read through the "Resources/levelfiles/" path, and writing the editor
        // grid back out must give the same bytes, CRLFs and the final "Z" included.
        const std::string shipped = ReadText(PAL::GetExecutableDirectory().ToStd() + "/Resources/levelfiles/" +
                                             GetSlotFileName(slot).ToStd());
        EXPECT_EQ(FormatLevel(editor.grid), shipped);
    }
}

}  // namespace
