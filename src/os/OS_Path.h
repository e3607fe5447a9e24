#pragma once
// File-system paths at the boundary to the operating system. Engine strings
// keep backslashes; every open, stat, list and remove goes through ResolvePath,
// which turns them into slashes and, where no entry of a component's exact
// spelling exists, finds it case-insensitively. An entry of the exact
// spelling is the one, whatever it is (a link, dangling or not, included);
// of several that match ignoring case, the first in a listing's order.

#include <string>

namespace OS {

// The native path for an engine path. When no case-insensitive match exists
// for a component, the remainder is kept as given (so a new file can be made).
std::string ResolvePath(const std::string& enginePath);

// The entry of the directory (a native path; "" for the working folder)
// whose name equals name ignoring case, or "". Of several, the first in the
// order listings give (DirectoryNameLess), the same one every time whatever
// order the folder holds them in.
std::string FindEntryIgnoringCase(const std::string& directory, const std::string& name);

// The directory of the running executable, without a trailing separator,
// or the folder set by SetExecutableDirectoryOverride.
std::string GetExecutableDirectory();
// For tests that stand the program in a folder of their own (its own level
// files beside links to the shipped resources): a non-empty directory is
// answered by GetExecutableDirectory from then on; empty restores the
// executable's own. Main thread only.
void SetExecutableDirectoryOverride(const std::string& directory);
// The file name of the running executable.
std::string GetExecutableName();

}  // namespace OS
