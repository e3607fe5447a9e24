#pragma once
// The platform layer's file-system queries: the executable's name and
// directory (the base of every resource path), directory listings and two
// attribute tests. Paths are engine paths; backslashes are fine.

#include <string>
#include <vector>

namespace PAL {

// The executable's file name.
std::string GetExecutableName();
// The executable's directory, without a trailing separator.
std::string GetExecutableDirectory();

// Appends the name of every entry of the directory, "." and ".." included,
// files and folders alike, ordered by name. A directory that cannot be opened
// leaves the list as it was.
void ListDirectory(const std::string& directory, std::vector<std::string>& list);

// The directory, respectively system, attribute of the path. A path whose
// attributes cannot be read (missing or unreadable) counts as both, which the
// save listing relies on; no existing file is a system file here.
bool IsDirectory(const std::string& path);
bool IsSystemFile(const std::string& path);

}  // namespace PAL
