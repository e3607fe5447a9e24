// What a crash leaves of a replay's pair of files at each moment of its
// save: a child process saving the pair is killed at each file-system call
// that changes the folder's names, before and after it, and the folder is
// then looked at as the next save of that name and the game's listing find
// it.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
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


// Saves the pair as the game saves a replay's recording, the two files
// opened as it opens them. The answer: "closed", or "failed" and what the
// failure left of the earlier pair.
std::string SaveAsTheGame(const std::string& start, const std::string& data, const Bytes& startBytes,
                          const Bytes& dataBytes) {
    Core::DiskFile a, b;
    Core::DiskFile::OpenTogether(a, b, start.c_str(), data.c_str());
    a.Write(startBytes.data(), static_cast<int32_t>(startBytes.size()));
    b.Write(dataBytes.data(), static_cast<int32_t>(dataBytes.size()));
    Core::DiskFile::Earlier kept = Core::DiskFile::Earlier::AsItWas;
    if (Core::DiskFile::CloseTogether(a, b, &kept)) return "closed";
    switch (kept) {
        case Core::DiskFile::Earlier::AsItWas: return "failed, earlier as it was";
        case Core::DiskFile::Earlier::SetAside: return "failed, earlier set aside";
        case Core::DiskFile::Earlier::Lost: return "failed, earlier lost";
        case Core::DiskFile::Earlier::None: return "failed, there was no earlier pair";
    }
    return "failed";
}

// Runs work in a child process, as the user nobody when this is root, and
// gives back the text it answered; "died" when it did not end by itself.
std::string AnswerInAChild(bool asNobody, const std::function<std::string()>& work) {
    int said[2];
    if (::pipe(said) != 0) return "pipe";
    const pid_t child = ::fork();
    if (child < 0) return "fork";
    if (child == 0) {
        ::close(said[0]);
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string text = work();
        const ssize_t n = ::write(said[1], text.data(), text.size());
        ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 2);
    }
    ::close(said[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "died";
}

// Runs a save of the pair in a child that dies just before the rename that
// would put a file at the path ending in diesAt (the pair's second
// install): killed between its two installs.
void KillAPairSaveBeforeTheRenameTo(const std::string& start, const std::string& data, const Bytes& startBytes,
                                    const Bytes& dataBytes, const std::string& diesAt) {
    static std::string ending;
    ending = diesAt;
    const std::string answer = AnswerInAChild(false, [&] {
        TestSupport::FileCallKiller::beforeRenameTo = [](const std::string& to) {
            if (to.size() >= ending.size() && to.compare(to.size() - ending.size(), ending.size(), ending) == 0)
                ::raise(SIGKILL);
        };
        return std::string(SavePair(start, data, startBytes, dataBytes) ? "saved" : "failed");
    });
    EXPECT_EQ(answer, "died") << "the save was to die before its rename to " << diesAt;
}

// The folder's entries and what each holds: a file's bytes, a link's text.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : FolderEntries(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            contents[name] = "link to " + std::filesystem::read_symlink(path).string();
        } else if (S_ISREG(st.st_mode)) {
            const Bytes bytes = TestSupport::ReadBytes(path);
            contents[name] = std::string(bytes.begin(), bytes.end());
        } else {
            contents[name] = "not a file";
        }
    }
    return contents;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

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

// Cases around a pair save, each a row: what the save answers, and what
// the folder holds after it and after the game's listing settled it. The
// new pair lands whole under one spelling of its name, a file of a save
// completed later is never undone, a file written in place takes no part
// in the save's record, and a failure says truly what became of the
// earlier replay.
TEST(DiskFileCrash, APairSaveLandsWholeUnderOneSpellingAndSaysWhatBecameOfTheEarlierPair) {
    const Bytes oldStart = Pattern(3000, 1), oldData = Pattern(100, 2);
    const Bytes deadStart = Pattern(2500, 3), deadData = Pattern(60, 4);
    const Bytes newStart = Pattern(2200, 5), newData = Pattern(70, 6);
    using Contents = std::map<std::string, std::string>;
    struct Row {
        const char* what;
        // Makes what is there before the save and saves; the save's answer.
        std::function<std::string(const TestSupport::TempFolder&)> save;
        std::string answer;
        // What the folder holds after a listing, hidden files of a killed
        // save's bytes (left to the next save of their names) aside.
        std::function<Contents(const TestSupport::TempFolder&)> after;
    };
    const bool root = ::geteuid() == 0;
    const Row rows[] = {
        {"a data file that is a link to a device, saved by a user who is not root",
         [&](const TestSupport::TempFolder& folder) {
             ::chmod(folder.Path().c_str(), 0777);
             ::symlink("/dev/null", folder.File("run_replayData").c_str());
             return AnswerInAChild(true, [&] {
                 return SaveAsTheGame(folder.File("run_gameSaved"), folder.File("run_replayData"), newStart, newData);
             });
         },
         "closed",
         [&](const TestSupport::TempFolder&) {
             return Contents{{"run_gameSaved", Text(newStart)}, {"run_replayData", "link to /dev/null"}};
         }},
        {"a first replay of its name, the folder turning read-only between the two installs",
         [&](const TestSupport::TempFolder& folder) {
             if (root) ::chown(folder.Path().c_str(), 65534, 65534);
             static std::string readOnly;
             readOnly = folder.Path();
             const std::string answer = AnswerInAChild(true, [&] {
                 TestSupport::FileCallKiller::beforeRenameTo = [](const std::string& to) {
                     const std::string data = "/run_replayData";
                     if (to.size() > data.size() && to.compare(to.size() - data.size(), data.size(), data) == 0)
                         ::chmod(readOnly.c_str(), 0555);
                 };
                 return SaveAsTheGame(readOnly + "/run_gameSaved", readOnly + "/run_replayData", newStart, newData);
             });
             ::chmod(folder.Path().c_str(), 0755);
             // The listing of the user who saved settles what is left.
             AnswerInAChild(true, [&] {
                 OS::SettleDeadPairs(readOnly);
                 return std::string();
             });
             return answer;
         },
         "failed, there was no earlier pair",
         [&](const TestSupport::TempFolder&) { return Contents{}; }},
        {"a save of run after a save of Run died between its installs",
         [&](const TestSupport::TempFolder& folder) {
             folder.Write("Run_gameSaved", oldStart);
             folder.Write("Run_replayData", oldData);
             KillAPairSaveBeforeTheRenameTo(folder.File("Run_gameSaved"), folder.File("Run_replayData"), deadStart,
                                            deadData, "/Run_replayData");
             return SaveAsTheGame(folder.File("run_gameSaved"), folder.File("run_replayData"), newStart, newData);
         },
         "closed",
         [&](const TestSupport::TempFolder&) {
             return Contents{{"Run_gameSaved", Text(newStart)}, {"Run_replayData", Text(newData)}};
         }},
        {"a save of run whose data file is a dangling link, beside a whole replay RUN",
         [&](const TestSupport::TempFolder& folder) {
             folder.Write("RUN_gameSaved", oldStart);
             folder.Write("RUN_replayData", oldData);
             ::symlink("lost", folder.File("run_replayData").c_str());
             return SaveAsTheGame(folder.File("run_gameSaved"), folder.File("run_replayData"), newStart, newData);
         },
         "closed",
         [&](const TestSupport::TempFolder&) {
             return Contents{{"RUN_gameSaved", Text(oldStart)},
                             {"RUN_replayData", Text(oldData)},
                             {"lost", Text(newData)},
                             {"run_gameSaved", Text(newStart)},
                             {"run_replayData", "link to lost"}};
         }},
        {"a start state that is a link into another folder: no record can name both, and nothing moves",
         [&](const TestSupport::TempFolder& folder) {
             std::filesystem::create_directory(folder.File("elsewhere"));
             folder.Write("elsewhere/x", oldStart);
             folder.Write("run_replayData", oldData);
             ::symlink("elsewhere/x", folder.File("run_gameSaved").c_str());
             return SaveAsTheGame(folder.File("run_gameSaved"), folder.File("run_replayData"), newStart, newData);
         },
         "failed, earlier as it was",
         [&](const TestSupport::TempFolder& folder) {
             EXPECT_EQ(Read(folder.File("elsewhere/x")), Member(oldStart));
             return Contents{{"elsewhere", "not a file"},
                             {"run_gameSaved", "link to elsewhere/x"},
                             {"run_replayData", Text(oldData)}};
         }},
        {"a data file saved alone while a pair save of its name dies between its installs",
         [&](const TestSupport::TempFolder& folder) {
             folder.Write("run_gameSaved", oldStart);
             folder.Write("run_replayData", oldData);
             // The lone save begins before the pair's and ends after it died.
             Core::DiskFile alone(folder.File("run_replayData").c_str(), Core::DiskFile::WriteMode);
             alone.Write(newData.data(), static_cast<int32_t>(newData.size()));
             KillAPairSaveBeforeTheRenameTo(folder.File("run_gameSaved"), folder.File("run_replayData"), deadStart,
                                            deadData, "/run_replayData");
             return std::string(alone.Close() ? "closed" : "failed");
         },
         "closed",
         [&](const TestSupport::TempFolder&) {
             return Contents{{"run_gameSaved", Text(oldStart)}, {"run_replayData", Text(newData)}};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TestSupport::TempFolder folder;
        EXPECT_EQ(row.save(folder), row.answer);
        // No record of the save anywhere, the root folder included.
        for (const std::string& name : FolderEntries("/")) EXPECT_EQ(name.find(".paired-"), std::string::npos) << name;
        OS::SettleDeadPairs(folder.Path());
        Contents now = FolderContents(folder.Path());
        std::erase_if(now, [](const auto& entry) { return entry.first.find(".saving-") != std::string::npos; });
        // Each file's bytes by the generation they are.
        const std::map<std::string, std::string> labels = {
            {Text(oldStart), "earlier start"}, {Text(oldData), "earlier data"}, {Text(deadStart), "dead save's start"},
            {Text(deadData), "dead save's data"}, {Text(newStart), "new start"}, {Text(newData), "new data"}};
        const auto labelled = [&](Contents contents) {
            for (auto& [name, held] : contents)
                if (const auto label = labels.find(held); label != labels.end()) held = label->second;
            return contents;
        };
        EXPECT_EQ(labelled(now), labelled(row.after(folder)));
    }
}

// A pair save whose start state is a link naming its file through the
// folder's own name in another spelling ("./x", "../<folder>/x",
// "sub/../x"), beside the record of a dead save: the save and a listing in
// another process both end.
TEST(DiskFileCrash, APairSaveThroughALinkOfAnotherSpellingOfItsFolderEnds) {
    const Bytes oldStart = Pattern(3000, 1), oldData = Pattern(100, 2);
    const Bytes newStart = Pattern(2200, 5), newData = Pattern(70, 6);
    for (const std::string spelling : {"./x", "../FOLDER/x", "sub/../x"}) {
        SCOPED_TRACE(spelling);
        const TestSupport::TempFolder folder;
        std::filesystem::create_directory(folder.File("sub"));
        const std::string folderName = std::filesystem::path(folder.Path()).filename();
        std::string link = spelling;
        if (const size_t at = link.find("FOLDER"); at != std::string::npos) link.replace(at, 6, folderName);
        // A dead save of another replay left its record.
        folder.Write("other_gameSaved", oldStart);
        folder.Write("other_replayData", oldData);
        KillAPairSaveBeforeTheRenameTo(folder.File("other_gameSaved"), folder.File("other_replayData"), newStart,
                                       newData, "/other_replayData");
        folder.Write("x", oldStart);
        ASSERT_EQ(::symlink(link.c_str(), folder.File("run_gameSaved").c_str()), 0);
        // Each in a child, within a generous guard against a hang (each takes
        // milliseconds): the save, then a listing while the save runs on or
        // after it ended.
        const auto within = [](pid_t child, int seconds, int& status) {
            for (const time_t until = ::time(nullptr) + seconds; ::time(nullptr) < until;) {
                if (::waitpid(child, &status, WNOHANG) == child) return true;
                ::usleep(2000);
            }
            return false;
        };
        struct Child {
            pid_t pid;
            int status;
            bool ended;
        };
        Child children[2] = {};
        children[0].pid = ::fork();
        ASSERT_GE(children[0].pid, 0);
        if (children[0].pid == 0)
            ::_exit(SavePair(folder.File("run_gameSaved"), folder.File("run_replayData"), newStart, newData) ? 0 : 1);
        children[0].ended = within(children[0].pid, 30, children[0].status);
        children[1].pid = ::fork();
        ASSERT_GE(children[1].pid, 0);
        if (children[1].pid == 0) {
            OS::SettleDeadPairs(folder.Path());
            ::_exit(0);
        }
        children[1].ended = within(children[1].pid, 10, children[1].status);
        for (Child& c : children) {
            if (c.ended) continue;
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, &c.status, 0);
        }
        EXPECT_TRUE(children[0].ended) << "the save hung";
        EXPECT_TRUE(children[1].ended) << "the listing hung";
        EXPECT_TRUE(children[0].ended && WIFEXITED(children[0].status) && WEXITSTATUS(children[0].status) == 0);
        if (children[0].ended) {
            EXPECT_EQ(Read(folder.File("x")), Member(newStart));
            EXPECT_EQ(Read(folder.File("run_replayData")), Member(newData));
        }
    }
}
