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
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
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
constexpr std::string_view kRecordMagic = "Pyrdon pair save 2";
// A record is far smaller: two members of four short fields each.
constexpr size_t kRecordMax = 4096;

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

// Takes the file's lock for this open file, waiting for it. False, errno
// kept, when the system refuses the lock: the file is then not locked, and
// nothing may act as if it were.
bool Lock(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

void CloseLock(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// ------------------------------------------------------------ folder locks

// The folders whose lock this process holds, each known by its device and
// inode, with the thread that holds it and how many times over.
struct HeldFolder {
    dev_t dev;
    ino_t ino;
    int fd;  // the open folder that holds the lock
    std::thread::id owner;
    int depth;
};

struct FolderLocks {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HeldFolder> held;
};

// Never destroyed: a thread may still take a lock while the process exits.
FolderLocks& Locks() {
    static FolderLocks* locks = new FolderLocks;
    return *locks;
}

// A folder's lock, which a pair save holds from its record's making to its
// removal, a settling of dead pairs while it settles, and a single file's
// install while it settles and renames. It is the folder's own, whatever
// path names the folder ("Saves", "Saves/.", "x/../Saves" are one lock).
// The thread that holds it takes it again freely; another thread of the
// process waits for it as another process does. An error of the system's
// lock (other than an interruption) leaves it not held, with the error.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            m_error = errno != 0 ? errno : EIO;
            if (fd >= 0) ::close(fd);
            return;
        }
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        FolderLocks& locks = Locks();
        const std::thread::id me = std::this_thread::get_id();
        {
            std::unique_lock<std::mutex> guard(locks.mutex);
            for (;;) {
                const auto held = Find(locks);
                if (held == locks.held.end()) break;
                if (held->owner == me) {
                    ++held->depth;
                    ::close(fd);
                    m_held = true;
                    return;
                }
                locks.changed.wait(guard);
            }
            locks.held.push_back({m_dev, m_ino, fd, me, 1});
        }
        if (Lock(fd)) {
            m_held = true;
            return;
        }
        m_error = errno;
        std::lock_guard<std::mutex> guard(locks.mutex);
        locks.held.erase(Find(locks));
        ::close(fd);
        locks.changed.notify_all();
    }
    ~FolderLock() {
        if (!m_held) return;
        FolderLocks& locks = Locks();
        std::lock_guard<std::mutex> guard(locks.mutex);
        const auto held = Find(locks);
        if (--held->depth > 0) return;
        ::close(held->fd);
        locks.held.erase(held);
        locks.changed.notify_all();
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return m_held; }
    int Error() const { return m_error != 0 ? m_error : EIO; }

private:
    std::vector<HeldFolder>::iterator Find(FolderLocks& locks) const {
        return std::find_if(locks.held.begin(), locks.held.end(),
                            [this](const HeldFolder& h) { return h.dev == m_dev && h.ino == m_ino; });
    }

    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_held = false;
    int m_error = 0;
};

void FlushFolder(const std::string& folder) {
    // A folder that cannot be flushed (some file systems refuse) still holds
    // its names.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether two paths name one folder.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && SameFile(sa, sb);
}

// The one lock-then-check: opens the file (for reading or, when it may not
// be read, for writing, which changes nothing in it) and takes its lock
// without waiting. The open descriptor, holding the lock, when the file is
// a regular one of the user running the program that nobody held locked
// and is still the file of that name; -1 otherwise.
int LockIfUnheld(int folder, const char* name) {
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named))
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

// Makes a new file of the target's own (kind "saving") in the folder and
// takes its lock before anything is written: the open descriptor, with the
// file's path in path; -1 with errno set when it cannot.
int MakeLockedFile(const std::string& folder, std::string_view targetName, std::string& path) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        path = Join(folder, FileName(kNewFile, targetName, RandomPart()));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return -1;
            continue;
        }
        if (!Lock(fd)) {
            const int error = errno;
            ::unlink(path.c_str());
            ::close(fd);
            errno = error;
            return -1;
        }
        // A clean-up that took the file for a dead one in the moment before
        // it was locked has removed it: another name is made.
        struct stat own {};
        if (::fstat(fd, &own) == 0 && own.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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

// A file's identity on its disk.
struct Identity {
    bool known = false;
    uint64_t dev = 0;
    uint64_t ino = 0;
};

Identity IdentityOf(const struct stat& st) { return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

bool IsFile(const struct stat& st, const Identity& id) {
    return id.known && static_cast<uint64_t>(st.st_dev) == id.dev && static_cast<uint64_t>(st.st_ino) == id.ino;
}

// One member of a pair save as its record names it, by names in the
// record's folder: the target, its new file and the name its earlier file
// is moved aside to; and the identities of the new file and of the file
// that was at the target when the record was made (none when none was).
struct Member {
    std::string target;
    std::string newFile;
    std::string aside;
    Identity made;
    Identity earlier;
};

// The record of a pair save: what a settling needs to undo or finish it.
// Its name is the last target's, of kind "paired"; the members' asides
// take the same random part. Its bytes: the magic line, then for each
// member, first and last, four fields each ended by a zero byte: the
// target's name, the new file's name, the new file's identity
// ("device:inode") and the earlier file's ("-" for none).
struct Record {
    std::string folder;
    std::string name;
    std::vector<Member> members;  // first, last: the order of installing

    std::string At(const std::string& entry) const { return Join(folder, entry); }
};

std::string IdentityText(const Identity& id) {
    return id.known ? std::to_string(id.dev) + ":" + std::to_string(id.ino) : std::string("-");
}

bool ReadNumber(std::string_view text, uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

bool ReadIdentity(std::string_view text, Identity& id) {
    id = {};
    if (text == "-") return true;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    id.known = ReadNumber(text.substr(0, colon), id.dev) && ReadNumber(text.substr(colon + 1), id.ino);
    return id.known;
}

std::string RecordBytes(const Record& record) {
    std::string bytes(kRecordMagic);
    bytes += '\n';
    for (const Member& m : record.members) {
        for (const std::string& field : {m.target, m.newFile, IdentityText(m.made), IdentityText(m.earlier)}) {
            bytes += field;
            bytes += '\0';
        }
    }
    return bytes;
}

// Whether the name is one a target of a pair may have: a name in the
// folder itself, not one of a replacement's own files.
bool IsTargetName(std::string_view name) {
    return !name.empty() && name.size() <= kNameMax && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && KindOf(name).empty();
}

// Reads the record of that name in the folder, and answers whether it may
// be trusted as far as the record itself goes: a regular file of the user
// running the program with one link, whose members are in its own folder
// by names of their own form (each new file of its target's, the record of
// the last target's), each with its new file's identity. Whether the files
// it names are what it says is its settling's to prove.
bool ReadRecord(const std::string& folder, const std::string& name, Record& record) {
    const std::string path = Join(folder, name);
    struct stat named {}, opened {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid() ||
        named.st_nlink != 1 || named.st_size > static_cast<off_t>(kRecordMax))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &opened) == 0 && SameFile(named, opened) && S_ISREG(opened.st_mode) &&
              opened.st_uid == ::geteuid() && opened.st_nlink == 1;
    std::string bytes;
    char buffer[1024];
    for (ssize_t n; ok && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<size_t>(n));
        ok = bytes.size() <= kRecordMax;
    }
    ::close(fd);
    const std::string magic = std::string(kRecordMagic) + '\n';
    if (!ok || bytes.compare(0, magic.size(), magic) != 0) return false;
    std::vector<std::string> fields;
    for (size_t at = magic.size(); at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;
        fields.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() != 8) return false;
    record.folder = folder;
    record.name = name;
    record.members.clear();
    const std::string_view random = RandomOf(name);
    for (size_t i = 0; i < fields.size(); i += 4) {
        Member m;
        m.target = fields[i];
        m.newFile = fields[i + 1];
        if (!IsTargetName(m.target) || !IsFileOf(kNewFile, m.newFile, m.target) || !ReadIdentity(fields[i + 2], m.made) ||
            !m.made.known || !ReadIdentity(fields[i + 3], m.earlier))
            return false;
        m.aside = FileName(kAside, m.target, random);
        record.members.push_back(std::move(m));
    }
    return record.members[0].target != record.members[1].target &&
           name == FileName(kRecord, record.members[1].target, random);
}

// The stages of a pair save (the header's P1 to P5) as a settling finds a
// dead one, read from where the files of its record's identities are, and
// what the settling of each may touch. Nothing else is ever moved or
// removed: not a file at a target that is not the dead save's new one, not
// a file of a name without the identity the record holds for it.
enum class PairStage {
    Recorded,        // P1: nothing moved. Touches: the new files, removed.
    LastAside,       // P2: the last's earlier file aside. Touches: it, put
                     // back; the new files, removed.
    FirstAside,      // P3: both earlier files aside. Touches: them, put
                     // back; the new files, removed.
    FirstInstalled,  // P4: the first's new file at its target. Touches: it,
                     // back to its new name and removed; the earlier files,
                     // put back.
    LastInstalled,   // P5: the new pair in place. Touches: the earlier
                     // files aside, removed; nothing at a target.
};

// Where one member's files are, each proven by its identity.
struct Proof {
    bool newAtNewName = false;
    bool newAtTarget = false;
    bool earlierAside = false;
};

// Proves where the member's files are. False when the record and the
// folder disagree: the new file nowhere, or a file at its new name or at
// the aside name that is not the one the record names.
bool Prove(const Record& record, const Member& m, Proof& proof) {
    struct stat st {};
    const auto isNewFile = [&](const struct stat& s) {
        return IsFile(s, m.made) && S_ISREG(s.st_mode) && s.st_uid == ::geteuid() && s.st_nlink == 1;
    };
    if (::lstat(record.At(m.newFile).c_str(), &st) == 0) {
        if (!isNewFile(st)) return false;
        proof.newAtNewName = true;
    }
    proof.newAtTarget = ::lstat(record.At(m.target).c_str(), &st) == 0 && isNewFile(st);
    if (proof.newAtNewName == proof.newAtTarget) return false;
    if (::lstat(record.At(m.aside).c_str(), &st) == 0) {
        if (!IsFile(st, m.earlier)) return false;
        proof.earlierAside = true;
    }
    return true;
}

// The stage, from the proofs of the first member and the last. The last's
// new file goes in only after the first's: with both in, the new pair is
// whole; otherwise whatever of it is in goes back.
PairStage StageOf(const Proof& first, const Proof& last) {
    if (last.newAtTarget && first.newAtTarget) return PairStage::LastInstalled;
    if (first.newAtTarget || last.newAtTarget) return PairStage::FirstInstalled;
    if (first.earlierAside) return PairStage::FirstAside;
    if (last.earlierAside) return PairStage::LastAside;
    return PairStage::Recorded;
}

// Removes the file of that name when it is the one of that identity and
// nobody holds it locked.
void RemoveIfUnheldAndIs(const std::string& folder, const std::string& name, const Identity& id) {
    const int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return;
    int fd = LockIfUnheld(at, name.c_str());
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && IsFile(st, id)) ::unlinkat(at, name.c_str(), 0);
    CloseLock(fd);
    ::close(at);
}

// Settles the pair save of the record, whose save is dead (the folder's
// lock is held), from the stage its files prove. True when the record is
// gone: the earlier pair back, or the new pair whole and the earlier files
// removed. A record whose files do not prove a stage is left as it is.
bool Settle(const Record& record) {
    Proof proofs[2];
    for (size_t i = 0; i < 2; ++i)
        if (!Prove(record, record.members[i], proofs[i])) return false;
    const PairStage stage = StageOf(proofs[0], proofs[1]);
    if (stage == PairStage::LastInstalled) {
        for (size_t i = 0; i < 2; ++i)
            if (proofs[i].earlierAside) ::unlink(record.At(record.members[i].aside).c_str());
        return ::unlink(record.At(record.name).c_str()) == 0 || errno == ENOENT;
    }
    // Back to P0, each stage undoing its own steps and those before it:
    // the installed new file to its new name; then the earlier files to
    // their targets, the last one, which lists the pair, last. A target
    // that another save filled since holds that save's file: the earlier
    // one behind it goes, as that save's install would have removed it.
    switch (stage) {
        case PairStage::FirstInstalled:
            for (size_t i = 2; i-- > 0;) {
                const Member& m = record.members[i];
                if (proofs[i].newAtTarget && MoveTo(record.At(m.target), record.At(m.newFile)) != 0) return false;
            }
            [[fallthrough]];
        case PairStage::FirstAside:
        case PairStage::LastAside:
            for (size_t i = 0; i < 2; ++i) {
                const Member& m = record.members[i];
                if (!proofs[i].earlierAside) continue;
                const int error = MoveTo(record.At(m.aside), record.At(m.target));
                if (error == EEXIST) {
                    ::unlink(record.At(m.aside).c_str());
                } else if (error != 0) {
                    return false;
                }
            }
            [[fallthrough]];
        case PairStage::Recorded:
        case PairStage::LastInstalled:
            break;
    }
    FlushFolder(record.folder);
    if (::unlink(record.At(record.name).c_str()) != 0 && errno != ENOENT) return false;
    // The dead save's new files are left-overs now.
    for (const Member& m : record.members) RemoveIfUnheldAndIs(record.folder, m.newFile, m.made);
    return true;
}

// Settles the records of dead pair saves in the folder: every one, or only
// those that name the target (a name in the folder) when one is given. The
// folder's lock is taken only when there is a record to settle; with it
// held, no pair save of the folder is under way, so every record found is a
// dead save's. Without it (the system refused the lock) nothing is settled.
void SettlePairs(const std::string& folder, std::string_view targetName) {
    const auto isRecord = [](std::string_view name) { return KindOf(name) == kRecord; };
    if (FolderNames(folder, isRecord).empty()) return;
    const FolderLock lock(folder);
    if (!lock.Held()) return;
    for (const std::string& name : FolderNames(folder, isRecord)) {
        Record record;
        if (!ReadRecord(folder, name, record)) continue;  // not a record to trust: left alone
        bool named = targetName.empty();
        for (const Member& m : record.members) named = named || m.target == targetName;
        if (named) Settle(record);
    }
}

// An engine path's folder, resolved as ResolvePath resolves it (empty for
// a bare name, the working folder), and its name in it.
void SplitEnginePath(const std::string& enginePath, std::string& folder, std::string& name) {
    std::string path = enginePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
        return;
    }
    name = path.substr(slash + 1);
    folder = slash == 0 ? std::string("/") : ResolvePath(path.substr(0, slash));
}

// Settles every dead pair of the folder that an engine path names a file
// in: what one moved aside is back (or gone) before any name of the folder
// is looked up.
void SettleFolderOf(const std::string& enginePath) {
    std::string folder, name;
    SplitEnginePath(enginePath, folder, name);
    SettlePairs(folder.empty() ? std::string(".") : folder, {});
}

// The native paths of a pair's two engine paths, resolved as one: where an
// entry of either's exact spelling exists, both take their exact
// spellings; otherwise each takes the spelling on the disk of the other's
// case-insensitive match for the part of the name they share (the last's,
// the data file that lists the pair, first), so that both land under one
// spelling and a pair of another spelling is left whole.
void ResolvePair(const std::string& engineFirst, const std::string& engineLast, std::string& first, std::string& last) {
    std::string folder, otherFolder, a, b;
    SplitEnginePath(engineFirst, folder, a);
    SplitEnginePath(engineLast, otherFolder, b);
    SettlePairs(folder.empty() ? std::string(".") : folder, {});
    if (otherFolder != folder || !IsTargetName(a) || !IsTargetName(b) || a == b) {
        SettlePairs(otherFolder.empty() ? std::string(".") : otherFolder, {});
        first = ResolvePath(engineFirst);
        last = ResolvePath(engineLast);
        return;
    }
    const auto at = [&folder](const std::string& name) { return folder.empty() ? name : Join(folder, name); };
    if (!Exists(at(a)) && !Exists(at(b))) {
        size_t shared = 0;
        while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
        const std::string matchA = FindEntryIgnoringCase(folder, a);
        const std::string matchB = FindEntryIgnoringCase(folder, b);
        // strcasecmp matches bytes one for one: a match is as long as its name.
        if (!matchB.empty()) {
            const std::string spelled = matchB.substr(0, shared) + a.substr(shared);
            const bool matchSpelledAlike = !matchA.empty() && matchA.compare(0, shared, matchB, 0, shared) == 0;
            a = Exists(at(spelled)) || !matchSpelledAlike ? spelled : matchA;
            b = matchB;
        } else if (!matchA.empty()) {
            b = matchA.substr(0, shared) + b.substr(shared);
            a = matchA;
        }
    }
    first = at(a);
    last = at(b);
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
    // A pair save of the folder that died may have moved files aside: they
    // are back (or gone) before the name is looked up.
    SettleFolderOf(enginePath);
    return BeginAt(ResolvePath(enginePath));
}

bool FileReplacement::BeginTogether(FileReplacement& first, FileReplacement& last, const std::string& engineFirst,
                                    const std::string& engineLast) {
    for (FileReplacement* f : {&first, &last}) {
        f->Reset();
        f->m_error = 0;
    }
    std::string a, b;
    ResolvePair(engineFirst, engineLast, a, b);
    const bool firstBegun = first.BeginAt(a);
    const bool lastBegun = last.BeginAt(b);
    return firstBegun && lastBegun;
}

bool FileReplacement::BeginAt(const std::string& native) {
    m_target = native;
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
    // A pair save of this name that died (in the folder a link led to)
    // puts its earlier pair back first, or finishes; then what dead saves
    // of this name left goes.
    SettlePairs(m_folder, m_name);
    RemoveLeftovers(m_folder, m_name);

    const int fd = MakeLockedFile(m_folder, m_name, m_temporary);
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
    {
        // Under the folder's lock a dead pair save naming the target is
        // settled before the rename, so that no settling after it takes
        // this file's place for its own. Where the system refuses the lock
        // nothing is settled, and the file goes in by a plain rename.
        const FolderLock lock(m_folder);
        if (lock.Held()) SettlePairs(m_folder, m_name);
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            Fail(errno);
            Reset();
            return false;
        }
    }
    m_stage = Stage::Installed;
    // The rename itself reaches the disk with the folder.
    FlushFolder(m_folder);
    Reset();
    return true;
}

// A pair save: the stages P1 to P6 of the header's table, each step one
// routine, and the way back from each. Both members are new files of one
// folder (the caller has seen to it) and the folder's lock is held.
struct PairSave {
    FileReplacement* files[2];  // first, last: the order of installing
    Record record;
    bool recorded = false;
    bool aside[2] = {false, false};  // moved aside (P2, P3)
    bool installed[2] = {false, false};

    PairSave(FileReplacement& first, FileReplacement& last) : files{&first, &last} {}

    const std::string& Folder() const { return files[1]->m_folder; }
    // A member's file of that name, by the member's own spelling of the folder.
    std::string At(int i, const std::string& name) const { return Join(files[i]->m_folder, name); }
    Member& MemberOf(int i) { return record.members[static_cast<size_t>(i)]; }
    void Flush() const { FlushFolder(Folder()); }

    // P1: the record, on the disk whole before it takes its name, and with
    // its name before anything moves. Its bytes go to a new file of the
    // last target's own (locked, so no clean-up takes it for a dead one),
    // which a rename that replaces nothing makes the record.
    bool Write() {
        FileReplacement& last = *files[1];
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            const std::string random = RandomPart();
            record.folder = Folder();
            record.name = FileName(kRecord, last.m_name, random);
            record.members.clear();
            bool free = !Exists(record.At(record.name));
            for (int i = 0; i < 2; ++i) {
                const FileReplacement& f = *files[i];
                Member m;
                std::string folder;
                SplitPath(f.m_temporary, folder, m.newFile);
                m.target = f.m_name;
                m.aside = FileName(kAside, f.m_name, random);
                struct stat st {};
                if (::fstat(f.m_lock, &st) != 0) {
                    files[i]->Fail(errno);
                    return false;
                }
                m.made = IdentityOf(st);
                if (::lstat(f.m_target.c_str(), &st) == 0) m.earlier = IdentityOf(st);
                free = free && !Exists(At(i, m.aside));
                record.members.push_back(std::move(m));
            }
            if (!free) continue;
            std::string whole;
            const int fd = MakeLockedFile(Folder(), last.m_name, whole);
            if (fd < 0) {
                last.Fail(errno);
                return false;
            }
            const std::string bytes = RecordBytes(record);
            int error = 0;
            if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
                error = errno != 0 ? errno : EIO;
            if (error == 0) error = MoveTo(whole, record.At(record.name));
            if (error != 0) ::unlink(whole.c_str());
            ::close(fd);
            if (error == EEXIST) continue;
            if (error != 0) {
                last.Fail(error);
                return false;
            }
            recorded = true;
            Flush();
            return true;
        }
        last.Fail(EEXIST);
        return false;
    }

    // P2, P3: the earlier file to its "before" name; a missing one is no
    // failure.
    bool MoveAside(int i) {
        const int error = MoveTo(files[i]->m_target, At(i, MemberOf(i).aside));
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
            if (aside[i]) ::unlink(At(i, MemberOf(i).aside).c_str());
        ::unlink(record.At(record.name).c_str());
        for (FileReplacement* f : files) f->Reset();
    }

    // From any stage back to P0, through the stages backwards: false, with
    // the record left for a settling, when a step cannot be undone.
    bool Undo() {
        for (int i = 1; i >= 0; --i) {
            if (!installed[i]) continue;
            if (MoveTo(files[i]->m_target, files[i]->m_temporary) != 0) return false;
            installed[i] = false;
            files[i]->m_stage = FileReplacement::Stage::Finished;
        }
        for (int i = 0; i < 2; ++i) {
            if (!aside[i]) continue;
            if (MoveTo(At(i, MemberOf(i).aside), files[i]->m_target) != 0) return false;
            aside[i] = false;
        }
        Flush();
        if (recorded) ::unlink(record.At(record.name).c_str());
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
        bool setAside = false;
        for (int i = 0; i < 2; ++i) {
            if (!aside[i]) continue;
            if (!Exists(At(i, MemberOf(i).aside))) return FileReplacement::Earlier::Lost;
            setAside = true;
        }
        // Both earlier files are moved aside before anything is installed,
        // and only an install can fail to be undone before them: with none
        // aside, neither target held a file.
        return setAside ? FileReplacement::Earlier::SetAside : FileReplacement::Earlier::None;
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
    if (first.m_stage == Stage::FinishedInPlace || last.m_stage == Stage::FinishedInPlace) {
        // A member written in place has its bytes at its target already
        // and takes no part in a record: what is left is one file to
        // install alone, or none.
        const bool firstInstalled = first.Install();
        const bool lastInstalled = last.Install();
        first.Reset();
        last.Reset();
        return firstInstalled && lastInstalled;
    }
    // A record lies in the folder of the files it names: a pair across two
    // folders cannot have one, and is refused.
    if (!SameFolder(first.m_folder, last.m_folder)) {
        last.Fail(EXDEV);
        first.Reset();
        last.Reset();
        return false;
    }
    // One pair of a folder at a time, so that two of one name never mix
    // their members; a save that cannot take the lock does not go on.
    const FolderLock lock(last.m_folder);
    if (!lock.Held()) {
        last.Fail(lock.Error());
        first.Reset();
        last.Reset();
        return false;
    }
    // Every dead pair of the folder is settled first.
    SettlePairs(last.m_folder, {});
    PairSave pair(first, last);
    // The last's target, which lists the pair, is moved aside first and
    // its new file comes last, so the pair never shows a new member beside
    // an earlier one; the folder is flushed between the moves and the
    // installs, so that no install reaches the disk before a move.
    bool ok = pair.Write() && pair.MoveAside(1) && pair.MoveAside(0);
    if (ok) pair.Flush();
    ok = ok && pair.Install(0) && pair.Install(1);
    if (ok) {
        pair.Flush();
        pair.Drop();
    } else {
        earlier = pair.EarlierNow();
        first.Reset();
        last.Reset();
    }
    return ok;
}

}  // namespace OS
