/*
 * Maps engine paths to native ones. ResolvePath turns backslashes into slashes and returns the
 * path at once when that exact entry exists. Otherwise it rebuilds the path one component at a
 * time, asking FindEntryIgnoringCase for a differently cased entry wherever the exact spelling is
 * absent. Once a component has no match at all, the rest of the path is appended as given. The
 * executable's directory and name come from the /proc/self/exe link, and the directory can be
 * replaced by a process-wide override.
 */
#include "os/OS_Path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "os/OS_FileSystem.h"

namespace OS {

namespace {

// Whether an entry of exactly that spelling is there, whatever it is: a
// link, dangling or not, is one (lstat, not stat).
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FindEntryIgnoringCase(const std::string& directory, const std::string& name) {
    // An empty directory lists the working folder. Every entry is compared, so the result does not
    // depend on readdir's order: a later match replaces the kept one only when DirectoryNameLess
    // puts it first.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::string();
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || DirectoryNameLess(entry->d_name, found)))
            found = entry->d_name;
    }
    ::closedir(dir);
    return found;
}

std::string ResolvePath(const std::string& enginePath) {
    std::string path = enginePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    // An empty path comes back empty, and a path whose exact spelling exists skips the walk below.
    if (path.empty() || Exists(path)) return path;

    // Walk the components, matching each one case-insensitively.
    std::vector<std::string> parts;
    size_t start = 0;
    const bool absolute = path[0] == '/';
    // The <= makes a trailing slash give an empty last part and a leading slash an empty first
    // one: "/Data/Maps/" splits into "", "Data", "Maps", "". The empty parts are skipped below.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;
        std::string candidate = result.empty() || result.back() == '/' ? result + part : result + "/" + part;
        // After the first component with no match, matching stays false, so later components are
        // appended without a lookup. "." and ".." are always kept as written.
        if (matching && !Exists(candidate) && part != "." && part != "..") {
            std::string match = FindEntryIgnoringCase(result.empty() ? "." : result, part);
            if (!match.empty())
                candidate = result.empty() || result.back() == '/' ? result + match : result + "/" + match;
            else
                matching = false;
        }
        result = candidate;
    }
    // Puts back the trailing slash that was lost when the empty last part was skipped.
    if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

namespace {

std::string& DirectoryOverride() {
    static std::string directory;
    return directory;
}

}  // namespace

void SetExecutableDirectoryOverride(const std::string& directory) { DirectoryOverride() = directory; }

std::string GetExecutableDirectory() {
    if (!DirectoryOverride().empty()) return DirectoryOverride();
    std::string path;
    char buffer[4096];
    // readlink writes no terminator, so one byte of the buffer is kept free for the one written
    // below.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return ".";
    buffer[n] = '\0';
    path = buffer;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // An executable in the root directory gives "/" rather than an empty string.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string GetExecutableName() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return std::string();
    buffer[n] = '\0';
    std::string path = buffer;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace OS
