/*
 * Engine-path wrappers over POSIX file calls: each resolves its path with ResolvePath, treats an
 * empty result as a missing file (ENOENT) and records failures through SetLastError or
 * RecordErrno. Listings come back sorted by DirectoryNameLess, which puts "." and ".." first and
 * orders the rest ignoring ASCII case.
 */
#include "os/OS_FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/OS_Error.h"
#include "os/OS_Path.h"

namespace OS {

namespace {

// "." ranks 0, ".." ranks 1 and any other name 2, so the two dot entries sort ahead of every name.
int DotRank(const std::string& name) {
    if (name == ".") return 0;
    if (name == "..") return 1;
    return 2;
}

// Only ASCII a to z are raised; other bytes, those above 127 included, stay as they are.
unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

std::string BaseName(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    // Trailing slashes are skipped first, so "a/b/" gives "b"; a path of slashes alone gives an
    // empty name.
    size_t start = path.find_last_of('/', end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return end > start ? path.substr(start, end - start) : std::string();
}

}  // namespace

bool DirectoryNameLess(const std::string& a, const std::string& b) {
    const int ra = DotRank(a), rb = DotRank(b);
    if (ra != rb) return ra < rb;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = Upper(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Upper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    // Equal ignoring case up to the shorter length: the shorter sorts first; at equal lengths, as
    // "AB" and "ab", the plain byte compare puts "AB" first.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

uint32_t GetFileAttributes(const std::string& enginePath) {
    const std::string path = ResolvePath(enginePath);
    struct stat st;
    if (path.empty()) {
        SetLastError(ENOENT);
        return kInvalidAttributes;
    }
    if (::stat(path.c_str(), &st) != 0) {
        RecordErrno();
        return kInvalidAttributes;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
    // Read-only only when no one has a write bit, whoever runs the program.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
    const std::string name = BaseName(path);
    // A dot-led name counts as hidden; the size check leaves "." out, and ".." is left out by
    // name.
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kAttributeHidden;
    return attributes == 0 ? kAttributeNormal : attributes;
}

int64_t GetStreamFileSize(std::FILE* stream) {
    struct stat st;
    // -1 for a null stream, a failed fstat or a file that is not regular, such as a pipe.
    if (!stream || ::fstat(::fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool IsDirectory(const std::string& enginePath) {
    const std::string path = ResolvePath(enginePath);
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& enginePath) {
    std::string path = ResolvePath(enginePath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) {
        SetLastError(ENOENT);
        return false;
    }
    struct stat st;
    // stat follows links, so a link to a folder already counts as the folder.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // Someone else may have made it meanwhile; a file of that name stays a failure.
    const int error = errno;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = error;
    RecordErrno();
    return false;
}

bool DeleteFile(const std::string& enginePath) {
    const std::string path = ResolvePath(enginePath);
    struct stat st;
    // lstat looks at a link itself, so a link is refused below with EPERM rather than its file
    // removed.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        SetLastError(ENOENT);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetLastError(S_ISDIR(st.st_mode) ? EISDIR : EPERM);
        return false;
    }
    if (::unlink(path.c_str()) == 0) return true;
    RecordErrno();
    return false;
}

bool ListDirectory(const std::string& enginePath, std::vector<std::string>& names) {
    const std::string path = ResolvePath(enginePath);
    if (path.empty()) {
        SetLastError(ENOENT);
        return false;
    }
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        RecordErrno();
        return false;
    }
    std::vector<std::string> found;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) found.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(found.begin(), found.end(), DirectoryNameLess);
    // Only the new names are sorted; they go after whatever the caller's vector already holds.
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

}  // namespace OS
