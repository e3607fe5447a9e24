#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/OS_FileSystem.h"
#include "os/OS_Path.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_TempFolder.h"

namespace {

namespace fs = std::filesystem;

using TempDirectory = TestSupport::TempFolder;

std::string ReadAll(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PAL_FileSystem, ListDirectoryAppendsDotEntriesAndNamesInPlatformOrder) {
    TempDirectory dir;
    for (const char* name : {"b.txt", "_x", "A.txt", "c"}) dir.Write(name, "x");
    fs::create_directory(fs::path(dir.Path()) / "Sub");

    std::vector<Core::String> list{"kept"};
    PAL::ListDirectory(dir.Path(), list);
    // Upper-case folding puts "_" after the letters, as the original platform does.
    EXPECT_EQ(list, (std::vector<Core::String>{"kept", ".", "..", "A.txt", "b.txt", "c", "Sub", "_x"}));

    std::vector<Core::String> two;
    TempDirectory pair;
    pair.Write("one", "1");
    pair.Write("two", "2");
    PAL::ListDirectory(pair.Path(), two);
    EXPECT_EQ(two, (std::vector<Core::String>{".", "..", "one", "two"}));
}

TEST(PAL_FileSystem, ListingAMissingDirectoryLeavesTheListAsItWas) {
    TempDirectory dir;
    std::vector<Core::String> list{"a", "b"};
    PAL::ListDirectory(dir.Path() + "\\missing", list);
    EXPECT_EQ(list, (std::vector<Core::String>{"a", "b"}));
    PAL::ListDirectory("", list);
    EXPECT_EQ(list.size(), 2u);
}

TEST(PAL_FileSystem, OnlyBareFileNamesPass) {
    const struct {
        std::string name;
        bool bare;
    } cases[] = {
        {"robot.lua", true},       {"..lua", true},     {"a b", true},
        {"", false},               {".", false},        {"..", false},
        {"../robot.lua", false},   {"..\\robot.lua", false}, {"sub/robot.lua", false},
        {"/etc/passwd", false},    {"C:\\x", false},   {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(PAL::IsBareFileName(c.name), c.bare) << c.name;
}

// The names a save gives the new file it writes before it takes the
// target's place: recognised exactly, so that no saved game, replay or level
// of a user's own naming is taken for one.
TEST(PAL_FileSystem, ReplacementFileNamesAreRecognisedExactly) {
    const struct {
        std::string name;
        bool replacement;
    } cases[] = {
        {".slot.saving-Ab3dE9", true},
        {".custom5.txt.saving-000000", true},
        {".a.saving-zzzzzz", true},
        {".x y.saving-Q0q0Q0", true},
        {"slot.saving-Ab3dE9", false},    // no leading dot
        {".slot.saving-Ab3dE", false},    // five letters
        {".slot.saving-Ab3dE99", false},  // seven
        {".slot.saving-Ab3d-9", false},
        {".slot.savingAb3dE9x", false},
        {".run_replayData.Q0q0Q0Q0Q0Q.before-Ab3dE9", true},  // an earlier file a pair moved aside
        {".run_replayData.Q0q0Q0Q0Q0Q.paired-Ab3dE9", true},  // a pair save's record
        {".slot.before-Ab3dE", false},
        {".slot.pairing-Ab3dE9", false},
        {".saving-Ab3dE9", false},  // no target name
        {".slot", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PAL::IsReplacementFileName(c.name), c.replacement) << c.name;
}

TEST(PAL_FileSystem, AttributeTests) {
    TempDirectory dir;
    dir.Write("Saves/slot1.sav", "data");
    struct Case {
        std::string path;
        bool directory;
        bool system;
    } cases[] = {
        {dir.Path() + "\\Saves", true, false},
        {dir.Path() + "\\saves\\SLOT1.sav", false, false},
        {dir.Path() + "\\Saves\\missing.sav", true, true},  // unreadable attributes count as both
        {dir.Path() + "\\nothing\\at\\all", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PAL::IsDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(PAL::IsSystemFile(c.path), c.system) << c.path;
    }
    EXPECT_EQ(OS::GetFileAttributes(dir.Path() + "\\Saves\\slot1.sav"), OS::kAttributeNormal);
    EXPECT_EQ(OS::GetFileAttributes(dir.Path() + "\\nope"), OS::kInvalidAttributes);
}

TEST(PAL_FileSystem, BackslashedPathsOfAnyCaseReachTheSameFile) {
    TempDirectory dir;
    dir.Write("Resources/X/y.png", "picture bytes");
    const std::string native = dir.Path() + "/Resources/X/y.png";
    for (const std::string& engine : {dir.Path() + "\\Resources\\X\\y.png", dir.Path() + "\\resources\\x\\Y.png",
                                      dir.Path() + "\\RESOURCES\\X\\Y.PNG"}) {
        EXPECT_EQ(OS::ResolvePath(engine), native) << engine;
        EXPECT_EQ(ReadAll(OS::ResolvePath(engine)), "picture bytes") << engine;
        EXPECT_FALSE(PAL::IsDirectory(engine)) << engine;
    }
    std::vector<Core::String> list;
    PAL::ListDirectory(dir.Path() + "\\resources\\x", list);
    EXPECT_EQ(list, (std::vector<Core::String>{".", "..", "y.png"}));
}

// An entry of the exact spelling is the one, a link dangling or not
// included; only a name of no exact entry is matched ignoring case, and of
// several entries that match, the first in a listing's order is taken
// whatever order they were made in (the folder's own order follows that).
TEST(PAL_FileSystem, AnExactEntryWinsAndCaseVariantsResolveToOneEntry) {
    TempDirectory dir;
    dir.Write("SLOT", "USER FILE");
    ASSERT_EQ(::symlink("other/real", (dir.Path() + "/slot").c_str()), 0);  // dangling
    EXPECT_EQ(OS::ResolvePath(dir.Path() + "\\slot"), dir.Path() + "/slot");
    EXPECT_EQ(OS::ResolvePath(dir.Path() + "\\SLOT"), dir.Path() + "/SLOT");
    EXPECT_EQ(OS::ResolvePath(dir.Path() + "\\Slot"), dir.Path() + "/SLOT");

    const std::vector<std::string> variants{"sAVE", "Save", "SAVE", "save1", "SAVe"};
    for (size_t shift = 0; shift < variants.size(); ++shift) {
        SCOPED_TRACE(shift);
        TempDirectory folder;
        for (size_t i = 0; i < variants.size(); ++i) folder.Write(variants[(i + shift) % variants.size()], "x");
        for (const char* asked : {"save", "SaVe"})
            EXPECT_EQ(OS::ResolvePath(folder.Path() + "\\" + asked), folder.Path() + "/SAVE") << asked;
    }
}

TEST(PAL_FileSystem, CreateDirectoryMakesOneMissingFolderUnderAnyCaseOfItsParent) {
    TempDirectory dir;
    dir.Write("Resources/file", "x");
    // The parent is found whatever its case; the new folder keeps the name as given.
    EXPECT_TRUE(PAL::CreateDirectory(dir.Path() + "\\resources\\levelfiles\\"));
    EXPECT_TRUE(fs::is_directory(fs::path(dir.Path()) / "Resources" / "levelfiles"));
    EXPECT_TRUE(PAL::CreateDirectory(dir.Path() + "\\Resources\\levelfiles"));  // already there
    struct Case {
        std::string path;
        const char* why;
    } refused[] = {
        {dir.Path() + "\\Resources\\file", "a plain file of that name"},
        {dir.Path() + "\\missing\\child", "no parent"},
        {"", "no path"},
    };
    for (const Case& c : refused) EXPECT_FALSE(PAL::CreateDirectory(c.path)) << c.why;
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir.Path()) / "Resources" / "file"));
}

TEST(PAL_FileSystem, DeleteFileRemovesOnlyAnExistingFileUnderAnyCase) {
    TempDirectory dir;
    dir.Write("Resources/levelfiles/custom3.txt", "2 2");
    dir.Write("Resources/levelfiles/keep/x", "x");
    EXPECT_TRUE(PAL::DeleteFile(dir.Path() + "\\resources\\LevelFiles\\custom3.txt"));
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "Resources" / "levelfiles" / "custom3.txt"));
    struct Case {
        std::string path;
        const char* why;
    } refused[] = {
        {dir.Path() + "\\Resources\\levelfiles\\custom3.txt", "already gone"},
        {dir.Path() + "\\Resources\\levelfiles\\keep", "a folder"},
        {"", "no path"},
    };
    for (const Case& c : refused) EXPECT_FALSE(PAL::DeleteFile(c.path)) << c.why;
    EXPECT_TRUE(fs::is_directory(fs::path(dir.Path()) / "Resources" / "levelfiles" / "keep"));
}

TEST(PAL_FileSystem, ExecutableNameAndDirectory) {
    const Core::String name = PAL::GetExecutableName();
    const Core::String directory = PAL::GetExecutableDirectory();
    EXPECT_EQ(name, "test_pal");
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory.back(), '/');
    EXPECT_TRUE(PAL::IsDirectory(directory));
    std::vector<Core::String> list;
    PAL::ListDirectory(directory, list);
    EXPECT_NE(std::find(list.begin(), list.end(), name), list.end());
}

// A test may stand the program in a folder of its own; clearing the
// override gives the executable's directory back.
TEST(PAL_FileSystem, ExecutableDirectoryOverrideIsAnsweredUntilCleared) {
    const Core::String own = PAL::GetExecutableDirectory();
    OS::SetExecutableDirectoryOverride("/tmp/elsewhere");
    EXPECT_EQ(PAL::GetExecutableDirectory(), "/tmp/elsewhere");
    EXPECT_EQ(PAL::GetExecutableName(), "test_pal");
    OS::SetExecutableDirectoryOverride("");
    EXPECT_EQ(PAL::GetExecutableDirectory(), own);
}

}  // namespace
