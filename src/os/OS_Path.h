#pragma once
// File-system paths at the boundary to the operating system. Engine strings
// keep backslashes; every open, stat, list and remove goes through ResolvePath,
// which turns them into slashes and, when the exact path does not exist, finds
// each component case-insensitively.

#include <string>

namespace OS {

// The native path for an engine path. When no case-insensitive match exists
// for a component, the remainder is kept as given (so a new file can be made).
std::string ResolvePath(const std::string& enginePath);

// The directory of the running executable, without a trailing separator.
std::string GetExecutableDirectory();
// Tests that run the game over files of their own (level files written and
// removed beside the generated pictures) set a folder to stand for the
// executable's directory; an empty one brings the real directory back.
void SetExecutableDirectoryOverride(const std::string& directory);
// The file name of the running executable.
std::string GetExecutableName();

}  // namespace OS
