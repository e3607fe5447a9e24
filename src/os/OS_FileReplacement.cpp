#include "os/OS_FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "os/OS_Path.h"

namespace OS {

namespace {

constexpr std::string_view kMarker = ".saving-";
constexpr size_t kRandomLength = 6;
// Keeps the new file's name within the system's 255 bytes whatever the
// target's name.
constexpr size_t kTargetNameKept = 200;
constexpr int kCreateAttempts = 64;

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The target name a replacement's file name stands for; empty when the name
// is none.
std::string_view TargetOf(std::string_view name) {
    const size_t tail = kMarker.size() + kRandomLength;
    if (name.size() < 2 + tail || name[0] != '.') return {};
    const std::string_view random = name.substr(name.size() - kRandomLength);
    for (char c : random)
        if (!IsLetterOrDigit(c)) return {};
    if (name.substr(name.size() - tail, kMarker.size()) != kMarker) return {};
    return name.substr(1, name.size() - 1 - tail);
}

std::string_view KeptPart(std::string_view targetName) { return targetName.substr(0, kTargetNameKept); }

// Six letters or digits that differ between calls and between processes.
std::string RandomPart() {
    static std::atomic<uint64_t> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = (static_cast<uint64_t>(now.tv_sec) << 30) ^ static_cast<uint64_t>(now.tv_nsec) ^
                 (static_cast<uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // A mix so that neighbouring inputs give unrelated names.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string random;
    for (size_t i = 0; i < kRandomLength; ++i) {
        random += kAlphabet[x % 62];
        x /= 62;
    }
    return random;
}

// What dead replacements of the target left in its folder.
void RemoveLeftovers(const std::string& folder, std::string_view targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string_view kept = KeptPart(targetName);
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        const std::string_view target = TargetOf(name);
        if (target.empty() || target != kept) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool IsReplacementFileName(std::string_view name) { return !TargetOf(name).empty(); }

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Fail(int error) {
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

void FileReplacement::NoteError(int error) { Fail(error); }

bool FileReplacement::Begin(const std::string& enginePath) {
    Discard();
    m_error = 0;
    m_finished = false;
    m_inPlace = false;
    m_target = ResolvePath(enginePath);
    // A link is followed: the file it names is replaced and the link stays,
    // as when the file was written through it.
    struct stat st {};
    if (!m_target.empty() && ::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(m_target.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    const bool exists = !m_target.empty() && ::stat(m_target.c_str(), &st) == 0;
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
    const size_t slash = m_target.rfind('/');
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : m_target.substr(0, slash));
    if (name.empty() || name == "." || name == "..") {
        Fail(m_target.empty() ? ENOENT : EISDIR);
        return false;
    }
    RemoveLeftovers(m_folder, name);

    const std::string prefix = m_target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                               std::string(KeptPart(name)) + std::string(kMarker);
    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        m_temporary = prefix + RandomPart();
        fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Fail(errno);
        m_temporary.clear();
        return false;
    }
    // A file written in place kept its permissions; the new one takes them.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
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
    // The rename itself reaches the disk with the folder. A folder that
    // cannot be flushed (some file systems refuse) still holds the file.
    const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool FileReplacement::RemoveTarget() {
    if (m_inPlace) return true;
    if (m_target.empty()) return false;
    if (::unlink(m_target.c_str()) == 0 || errno == ENOENT) return true;
    Fail(errno);
    return false;
}

void FileReplacement::Discard() {
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_finished = false;
}

}  // namespace OS
