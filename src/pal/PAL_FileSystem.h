#pragma once
// The platform layer's file-system queries: the executable's name and
// directory (the base of every resource path), directory listings and two
// attribute tests. Paths are engine paths; backslashes are fine.

#include <string_view>
#include <vector>

#include "core/Core_String.h"

namespace PAL {

// The executable's file name.
Core::String GetExecutableName();
// The executable's directory, without a trailing separator.
Core::String GetExecutableDirectory();

// Whether the name can only name an entry of a folder itself, whatever folder
// it is joined to: not empty, not "." or "..", without a separator ("/" or
// "\") or a zero byte. Names from scripts, saved games and peers pass it
// before they become paths.
bool IsBareFileName(std::string_view name);

// Appends the name of every entry of the directory, "." and ".." included,
// files and folders alike, ordered by name. A directory that cannot be opened
// leaves the list as it was.
void ListDirectory(std::string_view directory, std::vector<Core::String>& list);

// The directory, respectively system, attribute of the path. A path whose
// attributes cannot be read (missing or unreadable) counts as both, which the
// save listing relies on; no existing file is a system file here.
bool IsDirectory(std::string_view path);
bool IsSystemFile(std::string_view path);

// True only for a directory that exists (unlike IsDirectory, a missing path
// is not one).
bool IsExistingDirectory(std::string_view path);

// The path of the file the platform opens for an engine path (its own
// separators, the spelling found on disk): what a message shows the user.
Core::String GetPlatformPath(std::string_view path);

// Makes the directory (its parent must exist). True when the path is a
// directory afterwards, made now or before.
bool CreateDirectory(std::string_view path);

// Removes the file (never a folder). True when it was removed.
bool DeleteFile(std::string_view path);

// Whether the name is the temporary one of a file being written to replace
// another whole (Core::DiskFile), or one that a crash left half written:
// never a file of the program's own.
bool IsReplacementFileName(std::string_view name);

// Settles what saves of pairs of files (a replay's) that died in their
// middle left in the folder: the earlier pair is put back where the new one
// was not yet whole, the files set aside are removed where it was. A
// listing of saves calls it first, so that it lists every pair whole.
void SettleInterruptedSaves(std::string_view folder);

}  // namespace PAL
