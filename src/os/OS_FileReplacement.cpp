#include "os/OS_FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "os/OS_Path.h"

namespace OS {

namespace {

constexpr std::string_view kMarker = ".saving-";
constexpr size_t kRandomLength = 6;
constexpr size_t kCheckLength = 11;  // 62^11 > 2^64
// A file name's limit on the system.
constexpr size_t kNameMax = 255;
// The new file's name shows as much of the target's name as keeps it within
// the limit; the check stands for the whole name.
constexpr size_t kShownMax = kNameMax - (1 + 1 + kCheckLength + kMarker.size() + kRandomLength);
constexpr int kCreateAttempts = 64;
constexpr int kMaxLinks = 40;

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

// "." + the target's name (as much as fits) + "." + check + ".saving-" +
// random part.
std::string NewFileName(std::string_view targetName, std::string_view random) {
    std::string name = ".";
    name += targetName.substr(0, kShownMax);
    name += '.';
    name += Check(targetName, random);
    name += kMarker;
    name += random;
    return name;
}

// Whether the file name is one a replacement of exactly this target gives
// its files.
bool IsNewFileOf(std::string_view name, std::string_view targetName) {
    if (!IsReplacementFileName(name)) return false;
    return name == NewFileName(targetName, name.substr(name.size() - kRandomLength));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

void FlushFolder(const std::string& folder) {
    // A folder that cannot be flushed (some file systems refuse) still holds
    // its names.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Opens a file of the folder to lock it, for reading or, when it may not be
// read, for writing (which changes nothing in it).
int OpenToLock(int folder, const char* name) {
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd;
}

// What dead replacements of the target left in its folder: files of its
// own names that nobody holds locked. A replacement under way holds its
// files locked from their making until they are gone or in place.
void RemoveLeftovers(const std::string& folder, std::string_view targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int at = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        if (!IsNewFileOf(entry->d_name, targetName)) continue;
        const int fd = OpenToLock(at, entry->d_name);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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

}  // namespace

bool IsReplacementFileName(std::string_view name) {
    const size_t tail = kMarker.size() + kRandomLength;
    if (name.size() < 2 + tail || name[0] != '.') return false;
    for (char c : name.substr(name.size() - kRandomLength))
        if (!IsLetterOrDigit(c)) return false;
    return name.substr(name.size() - tail, kMarker.size()) == kMarker;
}

FileReplacement::~FileReplacement() {
    Discard();
    if (!m_aside.empty()) PutBack();
    CloseLock(m_asideLock);
}

void FileReplacement::Fail(int error) {
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

void FileReplacement::NoteError(int error) { Fail(error); }

std::string FileReplacement::NewFileBeside() const {
    const size_t slash = m_target.rfind('/');
    return m_target.substr(0, slash == std::string::npos ? 0 : slash + 1) + NewFileName(m_name, RandomPart());
}

bool FileReplacement::Begin(const std::string& enginePath) {
    Discard();
    if (!m_aside.empty()) PutBack();
    CloseLock(m_asideLock);
    m_error = 0;
    m_finished = false;
    m_installed = false;
    m_inPlace = false;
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
        m_inPlace = true;
        return true;
    }
    if (exists) {
        // The folder would let a rename replace a file that its user may not
        // write; the file's own permission decides, as for a write in place.
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
            Fail(errno);
            return false;
        }
    }
    const size_t slash = m_target.rfind('/');
    m_name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : m_target.substr(0, slash));
    if (m_name.empty() || m_name == "." || m_name == "..") {
        Fail(EISDIR);
        return false;
    }
    RemoveLeftovers(m_folder, m_name);

    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        m_temporary = NewFileBeside();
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
    // A file written in place kept its permissions; the new one takes them,
    // or is not put in place.
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
        Fail(errno);
        ::close(fd);
        Discard();
        return false;
    }
    // The lock lasts beyond the stream's close, until the file is in place.
    m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_lock < 0) {
        Fail(errno);
        ::close(fd);
        Discard();
        return false;
    }
    m_stream = ::fdopen(fd, "wb");
    if (!m_stream) {
        Fail(errno);
        ::close(fd);
        Discard();
        return false;
    }
    return true;
}

bool FileReplacement::Finish() {
    if (!m_stream) {
        Fail(EBADF);
        Discard();
        return false;
    }
    if (m_error == 0 && std::fflush(m_stream) != 0) Fail(errno);
    if (m_error == 0 && !m_inPlace && ::fsync(::fileno(m_stream)) != 0) Fail(errno);
    // The stream is gone after fclose whatever it answers.
    if (std::fclose(m_stream) != 0) Fail(errno);
    m_stream = nullptr;
    if (m_error != 0) {
        Discard();
        return false;
    }
    m_finished = true;
    return true;
}

bool FileReplacement::Install() {
    if (m_finished && m_inPlace) {
        m_finished = false;
        return true;
    }
    if (!m_finished || m_temporary.empty()) {
        Fail(EBADF);
        Discard();
        return false;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    m_temporary.clear();
    m_finished = false;
    m_installed = true;
    CloseLock(m_lock);
    // The rename itself reaches the disk with the folder.
    FlushFolder(m_folder);
    return true;
}

bool FileReplacement::MoveTargetAside() {
    if (m_inPlace) return true;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // Locked before it takes a name of this target's own, so that no
        // clean-up takes it for a dead one's.
        const int fd = OpenToLock(AT_FDCWD, m_target.c_str());
        if (fd < 0) {
            if (errno == ENOENT) return true;
            Fail(errno);
            return false;
        }
        // Only another program locks the target; it keeps clean-ups away
        // as well.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::lstat(m_target.c_str(), &named) != 0 || !SameFile(held, named)) {
            ::close(fd);
            continue;  // replaced in the meantime: once more
        }
        int moved = -1;
        for (int tries = 0; tries < kCreateAttempts && moved != 0; ++tries) {
            m_aside = NewFileBeside();
            moved = ::renameat2(AT_FDCWD, m_target.c_str(), AT_FDCWD, m_aside.c_str(), RENAME_NOREPLACE);
            // A file system that cannot refuse to replace: the random name
            // is new all the same.
            if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) moved = ::rename(m_target.c_str(), m_aside.c_str());
            if (moved != 0 && errno != EEXIST) break;
        }
        if (moved != 0) {
            Fail(errno);
            m_aside.clear();
            ::close(fd);
            return false;
        }
        m_asideLock = fd;
        return true;
    }
    Fail(EAGAIN);
    return false;
}

bool FileReplacement::PutBack() {
    bool ok = true;
    if (!m_aside.empty()) {
        if (::rename(m_aside.c_str(), m_target.c_str()) != 0) {
            Fail(errno);
            ok = false;
        }
    } else if (m_installed && ::unlink(m_target.c_str()) != 0 && errno != ENOENT) {
        Fail(errno);
        ok = false;
    }
    m_aside.clear();
    m_installed = false;
    CloseLock(m_asideLock);
    FlushFolder(m_folder);
    return ok;
}

void FileReplacement::DropAside() {
    if (!m_aside.empty()) ::unlink(m_aside.c_str());
    m_aside.clear();
    m_installed = false;
    CloseLock(m_asideLock);
}

bool FileReplacement::InstallTogether(FileReplacement& first, FileReplacement& last, bool& earlierKept) {
    earlierKept = true;
    // One pair of a folder at a time, so that two of one name never mix
    // their members.
    const int folder = ::open(last.m_folder.empty() ? "." : last.m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) Lock(folder);
    bool ok = last.MoveTargetAside() && first.MoveTargetAside();
    ok = ok && first.Install();
    ok = ok && last.Install();
    if (ok) {
        first.DropAside();
        last.DropAside();
    } else {
        first.Discard();
        last.Discard();
        // The marking file comes back last.
        const bool firstBack = first.PutBack();
        const bool lastBack = last.PutBack();
        earlierKept = firstBack && lastBack;
    }
    if (folder >= 0) ::close(folder);
    return ok;
}

void FileReplacement::Discard() {
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_finished = false;
    CloseLock(m_lock);
}

}  // namespace OS
