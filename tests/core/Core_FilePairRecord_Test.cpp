// A pair save's record found in a folder is outside input: records the
// program did not write, or that do not match the files they name, make the
// game's listing move or remove nothing. And saves and listings of several
// processes killed at random leave every replay's pair whole.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Core_File.h"
#include "os/OS_FileReplacement.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The names a replacement gives its files, as anyone who reads the
// program's files can make them: a fixed hash of the target's name and a
// random part.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

std::string Letters(uint64_t x, size_t count) {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string letters;
    for (size_t i = 0; i < count; ++i) {
        letters += alphabet[x % 62];
        x /= 62;
    }
    return letters;
}

std::string ForgedName(std::string_view kind, std::string_view target, std::string_view random) {
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    };
    for (char c : target) add(static_cast<unsigned char>(c));
    add(0);
    for (char c : random) add(static_cast<unsigned char>(c));
    return "." + std::string(target) + "." + Letters(Mix(hash ^ (static_cast<uint64_t>(target.size()) << 48)), 11) +
           std::string(kind) + std::string(random);
}

// One member of a forged record: its target and new file as the record
// names them, the new file's identity and the earlier file's.
struct ForgedMember {
    std::string target;
    std::string newFile;
    std::string made;
    std::string earlier;
};

// The bytes of a record naming the members.
std::string RecordBytes(const std::vector<ForgedMember>& members) {
    std::string bytes = "Pyrdon pair save 2\n";
    for (const ForgedMember& m : members) {
        for (const std::string& field : {m.target, m.newFile, m.made, m.earlier}) {
            bytes += field;
            bytes += '\0';
        }
    }
    return bytes;
}

// A file's identity as a record writes it: "device:inode".
std::string IdentityOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

void WriteText(const std::string& path, const std::string& text) {
    TestSupport::WriteBytes(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The identity of no file of the folder: a new file that is missing.
std::string NoFileOf(const std::string& folder) {
    struct stat st {};
    ::stat(folder.c_str(), &st);
    return std::to_string(st.st_dev) + ":999999999";
}

// What a folder holds, below it too: each entry's kind, bytes (a file's) or
// text (a link's), owner and mode.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> held;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode) + " ";
        if (S_ISLNK(st.st_mode)) {
            what += "link to " + std::filesystem::read_symlink(path).string();
        } else if (S_ISREG(st.st_mode)) {
            const Bytes bytes = TestSupport::ReadBytes(path);
            what += std::string(bytes.begin(), bytes.end());
        }
        held[path.substr(folder.size())] = what;
    }
    return held;
}

}  // namespace

// Records that the program did not write, or whose files are not what they
// say, planted in a saves folder beside a user's files: after the game's
// listing every file the test made is where it was, byte for byte, the
// records included. Each record has the shape that would make a trusting
// listing undo a dead save: the identity it holds for its first new file
// is that of the file at the first target (as if installed), its last new
// file is there.
TEST(DiskFilePairRecord, ARecordTheProgramCannotTrustMovesAndRemovesNothing) {
    const bool root = ::geteuid() == 0;
    const std::string random = "Qx7Kp2";
    struct Row {
        const char* what;
        mode_t folderMode;
        bool otherUser;  // the record (and the new file) made by another user
        // The record's members and how it is put in the folder.
        std::function<void(const TestSupport::TempFolder& top, const std::string& saves)> plant;
    };
    // A record of the data file run_replayData in saves, naming first as its
    // first member (its new file the file at that path, or made, the one
    // of that identity); the last's new file is made.
    auto plantRecord = [&](const std::string& saves, const std::string& firstTarget, const std::string& firstNew,
                           const std::string& recordPath, std::string made = "") {
        const std::string lastNew = ForgedName(".saving-", "run_replayData", "aB3dE9");
        WriteText(saves + "/" + lastNew, "new data");
        const std::string firstPath = firstTarget[0] == '/' ? firstTarget : saves + "/" + firstTarget;
        if (made.empty()) made = IdentityOf(firstPath);
        WriteText(recordPath, RecordBytes({{firstTarget, firstNew, made, "-"},
                                           {"run_replayData", lastNew, IdentityOf(saves + "/" + lastNew),
                                            IdentityOf(saves + "/run_replayData")}}));
    };
    const std::string recordName = ForgedName(".paired-", "run_replayData", random);
    const Row rows[] = {
        {"a first member outside the folder", 0755, false,
         [&](const TestSupport::TempFolder& top, const std::string& saves) {
             const std::string victim = top.File("home/thesis.odt");
             plantRecord(saves, victim, top.File("home/" + ForgedName(".saving-", "thesis.odt", "zZ9yY8")),
                         saves + "/" + recordName);
         }},
        {"the user's own save named as a target, its new file missing", 0755, false,
         [&](const TestSupport::TempFolder&, const std::string& saves) {
             plantRecord(saves, "mygame", ForgedName(".saving-", "mygame", "zZ9yY8"), saves + "/" + recordName,
                         NoFileOf(saves));
         }},
        {"a missing new file", 0755, false,
         [&](const TestSupport::TempFolder&, const std::string& saves) {
             plantRecord(saves, "run_gameSaved", ForgedName(".saving-", "run_gameSaved", "zZ9yY8"),
                         saves + "/" + recordName, NoFileOf(saves));
         }},
        {"a new file whose identity is not the record's", 0755, false,
         [&](const TestSupport::TempFolder&, const std::string& saves) {
             const std::string firstNew = ForgedName(".saving-", "run_gameSaved", "zZ9yY8");
             WriteText(saves + "/" + firstNew, "another file");
             plantRecord(saves, "run_gameSaved", firstNew, saves + "/" + recordName);
         }},
        {"a record of another user in a folder all may write", 0777, true,
         [&](const TestSupport::TempFolder&, const std::string& saves) {
             plantRecord(saves, "mygame", ForgedName(".saving-", "mygame", "zZ9yY8"), saves + "/" + recordName);
         }},
        {"a record of another user in a folder all may write, with the sticky bit", 01777, true,
         [&](const TestSupport::TempFolder&, const std::string& saves) {
             plantRecord(saves, "mygame", ForgedName(".saving-", "mygame", "zZ9yY8"), saves + "/" + recordName);
         }},
        {"a record that is a link", 0755, false,
         [&](const TestSupport::TempFolder& top, const std::string& saves) {
             plantRecord(saves, "run_gameSaved", ForgedName(".saving-", "run_gameSaved", "zZ9yY8"),
                         top.File("elsewhere"));
             ::symlink(top.File("elsewhere").c_str(), (saves + "/" + recordName).c_str());
         }},
        {"a record with a second link", 0755, false,
         [&](const TestSupport::TempFolder& top, const std::string& saves) {
             plantRecord(saves, "run_gameSaved", ForgedName(".saving-", "run_gameSaved", "zZ9yY8"),
                         saves + "/" + recordName);
             ::link((saves + "/" + recordName).c_str(), top.File("second").c_str());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.otherUser && !root) {
            std::printf("row skipped: another user's files are made as root\n");
            continue;
        }
        const TestSupport::TempFolder top;
        const std::string saves = top.File("Saves");
        top.Write("home/thesis.odt", std::string("the user's thesis"));
        top.Write("Saves/mygame", std::string("the user's own saved game"));
        top.Write("Saves/run_gameSaved", std::string("the replay's start state"));
        top.Write("Saves/run_replayData", std::string("the replay's data"));
        row.plant(top, saves);
        ASSERT_EQ(::chmod(saves.c_str(), row.folderMode), 0);
        if (row.otherUser) {
            for (const auto& entry : std::filesystem::directory_iterator(saves)) {
                const std::string name = entry.path().filename();
                if (name[0] == '.') {
                    ASSERT_EQ(::lchown(entry.path().c_str(), 12345, 12345), 0);
                }
            }
        }
        const auto before = Snapshot(top.Path());
        OS::SettleDeadPairs(saves);
        EXPECT_EQ(Snapshot(top.Path()), before);
    }
}

namespace {

// A replay's generation: its two files name the saving process and a
// count, and each has a length and bytes of its own made from them, so a
// file of one generation is told from another's and from a cut one.
Bytes Generation(uint32_t writer, uint32_t count, bool start) {
    const size_t size = (start ? 1500 : 90) + (writer * 131 + count * 17) % 700;
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(writer * 29 + count * 7 + i * (start ? 3 : 5));
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(writer >> (8 * i));
        bytes[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(count >> (8 * i));
    }
    return bytes;
}

// The generation a file holds whole, or "" when it holds none.
std::string WholeGeneration(const Bytes& bytes, bool start) {
    if (bytes.size() < 8) return "";
    uint32_t writer = 0, count = 0;
    for (int i = 0; i < 4; ++i) {
        writer |= static_cast<uint32_t>(bytes[static_cast<size_t>(i)]) << (8 * i);
        count |= static_cast<uint32_t>(bytes[static_cast<size_t>(4 + i)]) << (8 * i);
    }
    if (bytes != Generation(writer, count, start)) return "";
    return std::to_string(writer) + "/" + std::to_string(count);
}

// A process that saves the replays "a" and "b" of the folder in turn, each
// as the game saves a recording, and lists the folder between saves, until
// it is killed (or has done a bounded number).
[[noreturn]] void SaveAndListUntilKilled(const std::string& folder, uint32_t writer) {
    for (uint32_t count = 1; count < 100000; ++count) {
        const std::string name = count % 2 ? "a" : "b";
        {
            Core::DiskFile data((folder + "/" + name + "_replayData").c_str(), Core::DiskFile::WriteMode);
            Core::DiskFile start((folder + "/" + name + "_gameSaved").c_str(), Core::DiskFile::WriteMode);
            const Bytes s = Generation(writer, count, true), d = Generation(writer, count, false);
            start.Write(s.data(), static_cast<int32_t>(s.size()));
            data.Write(d.data(), static_cast<int32_t>(d.size()));
            Core::DiskFile::CloseTogether(start, data);
        }
        if (count % 3 == 0) OS::SettleDeadPairs(folder);
    }
    ::_exit(0);
}

}  // namespace

// Two processes save and list replays of one folder at once and are killed
// at random moments, a few hundred times: afterwards a listing leaves no
// record, and each replay's two files hold one generation, whole.
TEST(DiskFilePairRecord, SavesAndListingsKilledAtRandomLeaveEveryPairWhole) {
    const TestSupport::TempFolder folder;
    std::mt19937 random(20261216);
    constexpr int kRounds = 300;
    pid_t children[2] = {-1, -1};
    uint32_t writer = 1;
    auto start = [&](int slot) {
        const uint32_t w = writer++;
        const pid_t child = ::fork();
        if (child == 0) SaveAndListUntilKilled(folder.Path(), w);
        children[slot] = child;
    };
    start(0);
    start(1);
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int rounds = 0;
    for (; rounds < kRounds && std::chrono::steady_clock::now() < guard; ++rounds) {
        const int slot = static_cast<int>(random() % 2);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        ::kill(children[slot], SIGKILL);
        int status = 0;
        ::waitpid(children[slot], &status, 0);
        start(slot);
    }
    for (pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(rounds, kRounds) << "the rounds ran past the guard";
    OS::SettleDeadPairs(folder.Path());
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename();
        EXPECT_EQ(name.find(".paired-"), std::string::npos) << "a record is left: " << name;
        EXPECT_EQ(name.find(".before-"), std::string::npos) << "an earlier file is left aside: " << name;
    }
    for (const std::string name : {"a", "b"}) {
        SCOPED_TRACE(name);
        const Bytes s = TestSupport::ReadBytes(folder.File(name + "_gameSaved"));
        const Bytes d = TestSupport::ReadBytes(folder.File(name + "_replayData"));
        if (s.empty() && d.empty()) continue;  // never saved whole
        const std::string generation = WholeGeneration(s, true);
        EXPECT_NE(generation, "") << "the start state is cut or of no generation";
        EXPECT_EQ(WholeGeneration(d, false), generation) << "the data file is of another generation";
    }
}
