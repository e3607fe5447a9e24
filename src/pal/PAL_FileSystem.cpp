/*
 * Forwards the engine's file-system queries to the OS layer, turning string views into std::string
 * for each call and results into Core::String; each function is a single call, and failures come
 * back as the OS layer reports them.
 */
#include "pal/PAL_FileSystem.h"

#include "os/OS_FileReplacement.h"
#include "os/OS_FileSystem.h"
#include "os/OS_Path.h"

namespace PAL {

Core::String GetExecutableName() { return Core::String(std::string_view(OS::GetExecutableName())); }

Core::String GetExecutableDirectory() { return Core::String(std::string_view(OS::GetExecutableDirectory())); }

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The view is three bytes long so that it holds the zero byte, which a plain literal would end
    // before. So "a/b", "a\b" and a name holding a zero byte all fail.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void ListDirectory(std::string_view directory, std::vector<Core::String>& list) {
    std::vector<std::string> names;
    // A failed listing returns before anything is appended, so the caller's list keeps its earlier
    // entries.
    if (!OS::ListDirectory(std::string(directory), names)) return;
    for (const std::string& name : names) list.emplace_back(std::string_view(name));
}

bool IsDirectory(std::string_view path) {
    // Each test reads the attribute bits and checks a single flag.
    return (OS::GetFileAttributes(std::string(path)) & OS::kAttributeDirectory) != 0;
}

bool IsSystemFile(std::string_view path) {
    return (OS::GetFileAttributes(std::string(path)) & OS::kAttributeSystem) != 0;
}

bool IsExistingDirectory(std::string_view path) { return OS::IsDirectory(std::string(path)); }

Core::String GetPlatformPath(std::string_view path) { return Core::String(OS::ResolvePath(std::string(path))); }

bool CreateDirectory(std::string_view path) { return OS::CreateDirectory(std::string(path)); }

bool DeleteFile(std::string_view path) { return OS::DeleteFile(std::string(path)); }

bool IsReplacementFileName(std::string_view name) { return OS::IsReplacementFileName(name); }

void SettleInterruptedSaves(std::string_view folder) { OS::SettleDeadPairs(std::string(folder)); }

}  // namespace PAL
