// What a crash leaves of a replay's pair of files at each moment of its
// save: a child process saving the pair is killed at each file-system call
// that changes the folder's names, before and after it, and the folder is
// then looked at as the next save of that name and the game's listing find
// it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "os/OS_FileReplacement.h"
#include "support/TestSupport_FileCallKiller.h"
#include "support/TestSupport_FileSizeLimit.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Member = std::optional<Bytes>;  // a file's bytes, or none there

Bytes Pattern(size_t count, uint8_t seed) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

Member Read(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return TestSupport::ReadBytes(path);
}

void Put(const TestSupport::TempFolder& folder, const std::string& name, const Member& bytes) {
    if (bytes) folder.Write(name, *bytes);
}

std::string Show(const Member& m, const Member& earlier, const Member& next) {
    if (!m) return "none";
    if (earlier && *m == *earlier) return "earlier";
    if (next && *m == *next) return "new";
    return std::to_string(m->size()) + " other bytes";
}

// Saves the pair as the game saves a replay: the start state first, the
// data file, which lists the replay, last. True when both took their places.
bool SavePair(const std::string& start, const std::string& data, const Bytes& startBytes, const Bytes& dataBytes) {
    Core::DiskFile a(start.c_str(), Core::DiskFile::WriteMode);
    Core::DiskFile b(data.c_str(), Core::DiskFile::WriteMode);
    a.Write(startBytes.data(), static_cast<int32_t>(startBytes.size()));
    b.Write(dataBytes.data(), static_cast<int32_t>(dataBytes.size()));
    return Core::DiskFile::CloseTogether(a, b);
}

// Runs a save of the pair in a child that dies at the call numbered at (of
// those on the folder), before or after it. False when the save ran whole
// without reaching that call.
bool KillAPairSaveAt(const std::string& folder, const std::string& start, const std::string& data, const Bytes& startBytes,
                     const Bytes& dataBytes, int at, bool after) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork";
        return false;
    }
    if (child == 0) {
        TestSupport::FileCallKiller::Arm(folder, at, after);
        const bool saved = SavePair(start, data, startBytes, dataBytes);
        TestSupport::FileCallKiller::Arm("", -1, false);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid";
        return false;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return false;
}

}  // namespace

// At every call of a replay's save that changes the folder, before it and
// after it, a kill leaves what the next save of that name finds to be the
// earlier pair or the new one, whole: a next save that fails (the size
// limit stands in for a full disk) leaves one of the two byte for byte at
// both names, and no hidden file beside them; whether the earlier replay
// had both files, only its data file or only a start state. A settling of
// the folder (what the game's listing does first) leaves the same, with no
// earlier file or record of the pair hidden beside it.
TEST(DiskFileCrash, AKillAtAnyMomentOfAPairSaveLeavesTheEarlierPairOrTheNewOneWhole) {
    struct Earlier {
        const char* what;
        bool start;
        bool data;
    };
    const Bytes oldStart = Pattern(3000, 1), oldData = Pattern(100, 2);
    const Bytes newStart = Pattern(2500, 3), newData = Pattern(60, 4);
    int killed = 0;
    for (const bool listing : {false, true})
    for (const Earlier& e : {Earlier{"both files", true, true}, Earlier{"only a data file", false, true},
                             Earlier{"only a start state", true, false}}) {
        const Member earlierStart = e.start ? Member(oldStart) : std::nullopt;
        const Member earlierData = e.data ? Member(oldData) : std::nullopt;
        for (const bool after : {false, true}) {
            for (int at = 0; at < 64; ++at) {
                SCOPED_TRACE(std::string(listing ? "listed, " : "saved again, ") + e.what +
                             (after ? ", killed after call " : ", killed before call ") + std::to_string(at));
                const TestSupport::TempFolder folder;
                const std::string start = folder.File("run_gameSaved");
                const std::string data = folder.File("run_replayData");
                Put(folder, "run_gameSaved", earlierStart);
                Put(folder, "run_replayData", earlierData);
                if (!KillAPairSaveAt(folder.Path(), start, data, newStart, newData, at, after)) {
                    // The save ran whole: the new pair is in place.
                    EXPECT_EQ(Read(start), Member(newStart));
                    EXPECT_EQ(Read(data), Member(newData));
                    break;
                }
                ++killed;
                if (listing) {
                    OS::SettleDeadPairs(folder.Path());
                } else {
                    // The next save of that name, failing.
                    const TestSupport::FileSizeLimit full(4096);
                    EXPECT_FALSE(SavePair(start, data, Pattern(8000, 5), Pattern(50, 6)));
                }
                const Member startNow = Read(start), dataNow = Read(data);
                const bool earlierWhole = startNow == earlierStart && dataNow == earlierData;
                const bool newWhole = startNow == Member(newStart) && dataNow == Member(newData);
                EXPECT_TRUE(earlierWhole || newWhole)
                    << "start: " << Show(startNow, earlierStart, newStart) << ", data: " << Show(dataNow, earlierData, newData);
                std::vector<std::string> names;
                if (startNow) names.push_back("run_gameSaved");
                if (dataNow) names.push_back("run_replayData");
                std::vector<std::string> entries = FolderEntries(folder.Path());
                // A settling leaves the killed save's new files to the next
                // save of their names: copies of no file the user had.
                if (listing)
                    std::erase_if(entries, [](const std::string& n) { return n.find(".saving-") != std::string::npos; });
                EXPECT_EQ(entries, names);
            }
        }
    }
    // The save has calls to be killed at.
    EXPECT_GE(killed, 2 * 3 * 2 * 3);
}
