#include "os/OS_FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "os/OS_Path.h"

namespace OS {

namespace {

// The kinds of file a replacement makes, by the word its name ends with.
constexpr std::string_view kNewFile = ".saving-";  // the bytes being saved
constexpr std::string_view kAside = ".before-";    // an earlier file a pair moved aside
constexpr std::string_view kRecord = ".paired-";   // a pair save's record
constexpr size_t kKindLength = 8;
static_assert(kNewFile.size() == kKindLength && kAside.size() == kKindLength && kRecord.size() == kKindLength);
constexpr size_t kRandomLength = 6;
constexpr size_t kCheckLength = 11;  // 62^11 > 2^64
// A file name's limit on the system.
constexpr size_t kNameMax = 255;
// A file's name shows as much of the target's name as keeps it within the
// limit (228 bytes), cut before a character rather than inside one; the
// check stands for the whole name.
constexpr size_t kShownMax = kNameMax - (1 + 1 + kCheckLength + kKindLength + kRandomLength);
constexpr int kCreateAttempts = 64;
constexpr int kMaxLinks = 40;
constexpr std::string_view kRecordMagic = "Pyrdon pair save 1";

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

// count letters or digits spelling out x.
std::string Letters(uint64_t x, size_t count) {
    std::string letters;
    for (size_t i = 0; i < count; ++i) {
        letters += kAlphabet[x % 62];
        x /= 62;
    }
    return letters;
}

// Six letters or digits that differ between calls and between processes.
std::string RandomPart() {
    static std::atomic<uint64_t> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t x = Mix((static_cast<uint64_t>(now.tv_sec) << 30) ^ static_cast<uint64_t>(now.tv_nsec) ^
                           (static_cast<uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull));
    return Letters(x, kRandomLength);
}

// The check of a new file's name: the same for the same target name and
// random part in every process and every run.
std::string Check(std::string_view targetName, std::string_view random) {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a, then mixed
    auto add = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    };
    for (char c : targetName) add(static_cast<unsigned char>(c));
    add(0);
    for (char c : random) add(static_cast<unsigned char>(c));
    return Letters(Mix(hash ^ (static_cast<uint64_t>(targetName.size()) << 48)), kCheckLength);
}

// The part of a target's name that its files' names show: at most
// kShownMax bytes, ending before a UTF-8 character rather than inside it, so
// that a file system that checks UTF-8 takes every name made from a name it
// took.
std::string_view Shown(std::string_view targetName) {
    if (targetName.size() <= kShownMax) return targetName;
    size_t cut = kShownMax;
    // Back over continuation bytes (10xxxxxx) to the start of the character.
    while (cut > 0 && (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80) --cut;
    return targetName.substr(0, cut);
}

// "." + the target's name (as much as fits) + "." + check + kind + random
// part.
std::string FileName(std::string_view kind, std::string_view targetName, std::string_view random) {
    std::string name = ".";
    name += Shown(targetName);
    name += '.';
    name += Check(targetName, random);
    name += kind;
    name += random;
    return name;
}

// The kind of a file name of a replacement's form, or empty.
std::string_view KindOf(std::string_view name) {
    const size_t tail = kKindLength + kRandomLength;
    if (name.size() < 2 + tail || name[0] != '.') return {};
    for (char c : name.substr(name.size() - kRandomLength))
        if (!IsLetterOrDigit(c)) return {};
    const std::string_view kind = name.substr(name.size() - tail, kKindLength);
    for (std::string_view known : {kNewFile, kAside, kRecord})
        if (kind == known) return known;
    return {};
}

std::string_view RandomOf(std::string_view name) { return name.substr(name.size() - kRandomLength); }

// Whether the file name is one a replacement of exactly this target gives
// its files of that kind.
bool IsFileOf(std::string_view kind, std::string_view name, std::string_view targetName) {
    return KindOf(name) == kind && name == FileName(kind, targetName, RandomOf(name));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A path's folder and its name in it ("." for a bare name).
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Takes the file's lock for this open file, waiting for it. A file system
// without locks leaves the file unlocked, which no clean-up can take either.
void Lock(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void CloseLock(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The folder's lock, which a pair save holds from its record's making to
// its removal and a settling of dead pairs holds while it settles: -1 when
// the folder cannot be opened.
int LockFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) Lock(fd);
    return fd;
}

void FlushFolder(const std::string& folder) {
    // A folder that cannot be flushed (some file systems refuse) still holds
    // its names.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The one lock-then-check: opens the file (for reading or, when it may not
// be read, for writing, which changes nothing in it) and takes its lock
// without waiting. The open descriptor, holding the lock, when the file is
// a regular one that nobody held locked and is still the file of that name;
// -1 otherwise.
int LockIfUnheld(int folder, const char* name) {
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
        return fd;
    ::close(fd);
    return -1;
}

// Removes the file when nobody holds it locked: a dead replacement's.
void RemoveIfUnheld(int folder, const char* name) {
    int fd = LockIfUnheld(folder, name);
    if (fd < 0) return;
    ::unlinkat(folder, name, 0);
    CloseLock(fd);
}

// The names of the folder's entries for which keep answers true.
template <class Keep>
std::vector<std::string> FolderNames(const std::string& folder, Keep keep) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir))
        if (keep(std::string_view(entry->d_name))) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// What dead replacements of the target left in its folder: new files of its
// own names that nobody holds locked. A replacement under way holds its new
// file locked from its making until it is gone or in place. Files moved
// aside and records are a pair's, settled by SettlePairs.
void RemoveLeftovers(const std::string& folder, std::string_view targetName) {
    const std::vector<std::string> names =
        FolderNames(folder, [targetName](std::string_view name) { return IsFileOf(kNewFile, name, targetName); });
    if (names.empty()) return;
    const int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return;
    for (const std::string& name : names) RemoveIfUnheld(at, name.c_str());
    ::close(at);
}

// Follows the links that the path's last part is, to the file they name,
// whether it is there or not (a link's relative target is taken from the
// link's folder). 0, or the system's error number.
int FollowLinks(std::string& path) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<size_t>(n));
        if (link.empty()) return ENOENT;
        const size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return ELOOP;
}

// Renames without replacing what is at the new name. 0, or the system's
// error number (EEXIST when something is there).
int MoveTo(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // A file system that cannot refuse to replace: looked at first instead.
    if (errno == EINVAL || errno == ENOSYS) {
        if (Exists(to)) return EEXIST;
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    }
    return errno;
}

// ------------------------------------------------------------ a pair's record

// One member of a pair save as its record names it: the target, the new
// file and the name the earlier file is moved aside to, all native paths.
// A member written in place (a device) has no new file and is left out.
struct Member {
    std::string target;
    std::string newFile;
    std::string aside;
};

// The record of a pair save: what a settling needs to undo or finish it.
// Its name is the last target's, of kind "paired"; the members' asides
// take the same random part. Its bytes: the magic line, then for each
// member its target and new file, each ended by a zero byte; paths in the
// record's folder by their names, others whole.
struct Record {
    std::string path;
    std::vector<Member> members;  // in the order they are installed
};

std::string RelativeTo(const std::string& folder, const std::string& path) {
    std::string inFolder, name;
    SplitPath(path, inFolder, name);
    return inFolder == folder ? name : path;
}

std::string FromRecord(const std::string& folder, const std::string& entry) {
    return !entry.empty() && entry[0] == '/' ? entry : Join(folder, entry);
}

std::string Bytes(const Record& record) {
    std::string folder, name;
    SplitPath(record.path, folder, name);
    std::string bytes(kRecordMagic);
    bytes += '\n';
    for (const Member& m : record.members) {
        bytes += RelativeTo(folder, m.target);
        bytes += '\0';
        bytes += RelativeTo(folder, m.newFile);
        bytes += '\0';
    }
    return bytes;
}

// Reads the record at path and checks that each file it names is one of its
// target's own names of its kind, beside its target, and that the record is
// the last target's. False when it is not a whole record of that form.
bool ReadRecord(const std::string& path, Record& record) {
    std::string folder, name;
    SplitPath(path, folder, name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < 65536;)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    const std::string magic = std::string(kRecordMagic) + '\n';
    if (bytes.compare(0, magic.size(), magic) != 0) return false;
    std::vector<std::string> entries;
    size_t at = magic.size();
    while (at < bytes.size()) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;
        entries.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    if (entries.empty() || entries.size() % 2 != 0 || entries.size() > 4) return false;
    record.path = path;
    record.members.clear();
    const std::string_view random = RandomOf(name);
    for (size_t i = 0; i < entries.size(); i += 2) {
        Member m;
        m.target = FromRecord(folder, entries[i]);
        m.newFile = FromRecord(folder, entries[i + 1]);
        std::string targetFolder, targetName, newFolder, newName;
        SplitPath(m.target, targetFolder, targetName);
        SplitPath(m.newFile, newFolder, newName);
        if (newFolder != targetFolder || !IsFileOf(kNewFile, newName, targetName)) return false;
        m.aside = Join(targetFolder, FileName(kAside, targetName, random));
        record.members.push_back(std::move(m));
    }
    std::string lastFolder, lastName;
    SplitPath(record.members.back().target, lastFolder, lastName);
    return lastFolder == folder && name == FileName(kRecord, lastName, random);
}

// Settles the pair save of the record, whose save is dead (the folder's
// lock is held), from whatever stage it died in. True when the record is
// gone: the earlier pair back, or the new pair whole and the earlier files
// removed.
bool Settle(const Record& record) {
    bool allInstalled = true;
    for (const Member& m : record.members) allInstalled = allInstalled && !Exists(m.newFile);
    std::string folder, name;
    SplitPath(record.path, folder, name);
    if (allInstalled) {
        // P5: the new pair is whole. What was moved aside goes only while
        // every target of the pair is there.
        for (const Member& m : record.members)
            if (!Exists(m.target)) return false;
        for (const Member& m : record.members) ::unlink(m.aside.c_str());
        return ::unlink(record.path.c_str()) == 0 || errno == ENOENT;
    }
    // P1 to P4: the installed new files back to their new names, last
    // first; then the earlier files back to their targets, the last one,
    // which lists the pair, last.
    for (auto m = record.members.rbegin(); m != record.members.rend(); ++m)
        if (!Exists(m->newFile) && MoveTo(m->target, m->newFile) != 0) return false;
    for (const Member& m : record.members)
        if (Exists(m.aside) && MoveTo(m.aside, m.target) != 0) return false;
    FlushFolder(folder);
    if (::unlink(record.path.c_str()) != 0 && errno != ENOENT) return false;
    // The dead save's new files are left-overs now.
    for (const Member& m : record.members) {
        std::string newFolder, newName;
        SplitPath(m.newFile, newFolder, newName);
        const int at = ::open(newFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (at < 0) continue;
        RemoveIfUnheld(at, newName.c_str());
        ::close(at);
    }
    return true;
}

// Settles the records of dead pair saves in the folder: every one, or only
// those that name the target (a name in the folder) when one is given. The
// folder's lock is taken only when there is a record to settle; with it
// held, no pair save of the folder is under way, so every record found is a
// dead save's. lockHeld: the caller holds it already.
void SettlePairs(const std::string& folder, std::string_view targetName, bool lockHeld = false) {
    const auto isRecord = [](std::string_view name) { return KindOf(name) == kRecord; };
    if (FolderNames(folder, isRecord).empty()) return;
    const int lock = lockHeld ? -1 : LockFolder(folder);
    for (const std::string& name : FolderNames(folder, isRecord)) {
        Record record;
        if (!ReadRecord(Join(folder, name), record)) continue;  // not a whole record: left alone
        bool named = targetName.empty();
        for (const Member& m : record.members) named = named || m.target == Join(folder, targetName);
        if (named) Settle(record);
    }
    if (lock >= 0) ::close(lock);
}

}  // namespace

bool IsReplacementFileName(std::string_view name) { return !KindOf(name).empty(); }

void SettleDeadPairs(const std::string& engineFolder) {
    const std::string folder = ResolvePath(engineFolder);
    if (!folder.empty()) SettlePairs(folder, {});
}

FileReplacement::~FileReplacement() { Reset(); }

void FileReplacement::Fail(int error) {
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

void FileReplacement::NoteError(int error) { Fail(error); }

void FileReplacement::Reset() {
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
    if (m_stage == Stage::Writing || m_stage == Stage::Finished) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    CloseLock(m_lock);
    m_stage = Stage::Idle;
}

void FileReplacement::Discard() { Reset(); }

bool FileReplacement::Begin(const std::string& enginePath) {
    Reset();
    m_error = 0;
    m_target = ResolvePath(enginePath);
    if (m_target.empty()) {
        Fail(ENOENT);
        return false;
    }
    // A link is followed: the file it names is replaced, or made when it is
    // missing, and the link stays, as when the file was written through it.
    if (const int error = FollowLinks(m_target)) {
        Fail(error);
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        Fail(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe holds no earlier bytes to keep, and must not be
        // renamed over: it is written in place.
        m_stream = std::fopen(m_target.c_str(), "wb");
        if (!m_stream) {
            Fail(errno);
            return false;
        }
        m_stage = Stage::WritingInPlace;
        return true;
    }
    // The folder would let a rename replace a file that its user may not
    // write; the file's own permission decides, as for a write in place.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(errno);
        return false;
    }
    SplitPath(m_target, m_folder, m_name);
    if (m_name.empty() || m_name == "." || m_name == "..") {
        Fail(EISDIR);
        return false;
    }
    // A pair save of this name that died puts its earlier pair back first
    // (or finishes), then what dead saves of this name left goes.
    SettlePairs(m_folder, m_name);
    RemoveLeftovers(m_folder, m_name);

    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        m_temporary = Join(m_folder, FileName(kNewFile, m_name, RandomPart()));
        fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        // Locked before anything is written; a clean-up that took the file
        // for a dead one in the moment before has removed it, and another
        // name is made.
        Lock(fd);
        struct stat own {};
        if (::fstat(fd, &own) == 0 && own.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) {
        Fail(errno);
        m_temporary.clear();
        return false;
    }
    m_stage = Stage::Writing;
    // The lock lasts beyond the stream's close, until the file is in place.
    m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A file written in place kept its permissions; the new one takes them,
    // or is not put in place.
    if (m_lock < 0 || (exists && ::fchmod(fd, st.st_mode & 07777) != 0) || !(m_stream = ::fdopen(fd, "wb"))) {
        Fail(errno);
        ::close(fd);
        Reset();
        return false;
    }
    return true;
}

bool FileReplacement::Finish() {
    const bool inPlace = m_stage == Stage::WritingInPlace;
    if (m_stage != Stage::Writing && !inPlace) {
        Fail(EBADF);
        Reset();
        return false;
    }
    if (m_error == 0 && std::fflush(m_stream) != 0) Fail(errno);
    if (m_error == 0 && !inPlace && ::fsync(::fileno(m_stream)) != 0) Fail(errno);
    // The stream is gone after fclose whatever it answers.
    if (std::fclose(m_stream) != 0) Fail(errno);
    m_stream = nullptr;
    if (m_error != 0) {
        Reset();
        return false;
    }
    m_stage = inPlace ? Stage::FinishedInPlace : Stage::Finished;
    return true;
}

bool FileReplacement::Install() {
    if (m_stage == Stage::FinishedInPlace) {
        m_stage = Stage::Idle;
        return true;
    }
    if (m_stage != Stage::Finished) {
        Fail(EBADF);
        Reset();
        return false;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Fail(errno);
        Reset();
        return false;
    }
    m_stage = Stage::Installed;
    // The rename itself reaches the disk with the folder.
    FlushFolder(m_folder);
    Reset();
    return true;
}

// A pair save: the stages P1 to P6 of the header's table, each step one
// routine, and the way back from each.
struct PairSave {
    FileReplacement* files[2];  // first, last: the order of installing
    Record record;
    std::vector<std::string> folders;  // the members' folders, each once
    int index[2] = {-1, -1};           // in the record's members; -1 when written in place
    bool aside[2] = {false, false};    // moved aside (P2, P3)
    bool installed[2] = {false, false};

    PairSave(FileReplacement& first, FileReplacement& last) : files{&first, &last} {
        int members = 0;
        for (int i = 0; i < 2; ++i) {
            const FileReplacement& f = *files[i];
            if (f.m_stage != FileReplacement::Stage::Finished) continue;
            index[i] = members++;
            if (std::find(folders.begin(), folders.end(), f.m_folder) == folders.end()) folders.push_back(f.m_folder);
        }
    }

    void FlushFolders() const {
        for (const std::string& folder : folders) FlushFolder(folder);
    }
    bool InPair(int i) const { return index[i] >= 0; }

    // P1: the record, on the disk with its name before anything moves.
    bool Write() {
        FileReplacement& last = *files[1];
        const std::string& folder = last.m_folder;
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            const std::string random = RandomPart();
            record.path = Join(folder, FileName(kRecord, last.m_name, random));
            record.members.clear();
            bool free = true;
            for (int i = 0; i < 2; ++i) {
                if (!InPair(i)) continue;
                const FileReplacement& f = *files[i];
                record.members.push_back({f.m_target, f.m_temporary, Join(f.m_folder, FileName(kAside, f.m_name, random))});
                free = free && !Exists(record.members.back().aside);
            }
            if (!free) continue;
            const int fd = ::open(record.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                last.Fail(errno);
                return false;
            }
            const std::string bytes = Bytes(record);
            const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                                 ::fsync(fd) == 0;
            const int error = errno;
            ::close(fd);
            if (!written) {
                last.Fail(error);
                ::unlink(record.path.c_str());
                record.path.clear();
                return false;
            }
            FlushFolders();
            return true;
        }
        last.Fail(EEXIST);
        record.path.clear();
        return false;
    }

    Member& MemberOf(int i) { return record.members[static_cast<size_t>(index[i])]; }

    // P2, P3: the earlier file to its "before" name; a missing one is no
    // failure.
    bool MoveAside(int i) {
        if (!InPair(i)) return true;
        const int error = MoveTo(MemberOf(i).target, MemberOf(i).aside);
        if (error == ENOENT) return true;
        if (error != 0) {
            files[i]->Fail(error);
            return false;
        }
        aside[i] = true;
        return true;
    }

    // P4, P5: the new file to its target; its lock stays until the pair is
    // settled.
    bool Install(int i) {
        if (!InPair(i)) return true;
        FileReplacement& f = *files[i];
        if (::rename(f.m_temporary.c_str(), f.m_target.c_str()) != 0) {
            f.Fail(errno);
            return false;
        }
        installed[i] = true;
        f.m_stage = FileReplacement::Stage::Installed;
        return true;
    }

    // P6: what was moved aside and the record go.
    void Drop() {
        for (int i = 0; i < 2; ++i)
            if (aside[i]) ::unlink(MemberOf(i).aside.c_str());
        ::unlink(record.path.c_str());
        for (FileReplacement* f : files) f->Reset();
    }

    // From any stage back to P0, through the stages backwards: false, with
    // the record left for a settling, when a step cannot be undone.
    bool Undo() {
        for (int i = 1; i >= 0; --i) {
            if (!installed[i]) continue;
            if (MoveTo(MemberOf(i).target, MemberOf(i).newFile) != 0) return false;
            installed[i] = false;
            files[i]->m_stage = FileReplacement::Stage::Finished;
        }
        for (int i = 0; i < 2; ++i) {
            if (!aside[i]) continue;
            if (MoveTo(MemberOf(i).aside, MemberOf(i).target) != 0) return false;
            aside[i] = false;
        }
        FlushFolders();
        if (!record.path.empty()) ::unlink(record.path.c_str());
        return true;
    }

    // What a failed save leaves of the earlier pair. When a step cannot be
    // undone, the new files stay where they are, for the settling that the
    // record asks for to read the stage from.
    FileReplacement::Earlier EarlierNow() {
        if (Undo()) return FileReplacement::Earlier::AsItWas;
        for (FileReplacement* f : files) {
            f->m_temporary.clear();
            f->m_stage = FileReplacement::Stage::Idle;
        }
        for (int i = 0; i < 2; ++i)
            if (aside[i] && !Exists(MemberOf(i).aside)) return FileReplacement::Earlier::Lost;
        return FileReplacement::Earlier::SetAside;
    }
};

bool FileReplacement::InstallTogether(FileReplacement& first, FileReplacement& last, Earlier& earlier) {
    earlier = Earlier::AsItWas;
    for (FileReplacement* f : {&first, &last}) {
        if (f->m_stage != Stage::Finished && f->m_stage != Stage::FinishedInPlace) {
            f->Fail(EBADF);
            first.Reset();
            last.Reset();
            return false;
        }
    }
    PairSave pair(first, last);
    if (pair.folders.empty()) {
        // Both written in place: nothing to install.
        first.Reset();
        last.Reset();
        return true;
    }
    // One pair of a folder at a time, so that two of one name never mix
    // their members; a dead one of these names is settled first.
    const std::string locked = last.m_stage == Stage::Finished ? last.m_folder : first.m_folder;
    const int lock = LockFolder(locked);
    for (FileReplacement* f : {&first, &last})
        if (f->m_stage == Stage::Finished) SettlePairs(f->m_folder, f->m_name, f->m_folder == locked);
    // The last's target, which lists the pair, is moved aside first and
    // its new file comes last, so the pair never shows a new member beside
    // an earlier one; the folder is flushed between the moves and the
    // installs, so that no install reaches the disk before a move.
    bool ok = pair.Write() && pair.MoveAside(1) && pair.MoveAside(0);
    if (ok) pair.FlushFolders();
    ok = ok && pair.Install(0) && pair.Install(1);
    if (ok) {
        pair.FlushFolders();
        pair.Drop();
    } else {
        earlier = pair.EarlierNow();
        first.Reset();
        last.Reset();
    }
    if (lock >= 0) ::close(lock);
    return ok;
}

}  // namespace OS
