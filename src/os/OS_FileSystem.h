#pragma once
// Directory listings and file attributes at the boundary to the operating
// system. Every path is an engine path (backslashes allowed) and goes through
// ResolvePath first.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace OS {

// Attribute bits, numbered as the engine's file code expects them.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeNormal = 0x80;
// Answer for a path whose attributes cannot be read: every bit set.
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// The attributes of the path, or kInvalidAttributes (with the last error set)
// when it does not exist or cannot be examined. No file here has the system
// bit; names starting with "." are hidden.
uint32_t GetFileAttributes(const std::string& enginePath);

// The size in bytes of the regular file an open stream reads; -1 when the
// stream is something else (a pipe, a device) or cannot be examined.
int64_t GetStreamFileSize(std::FILE* stream);

// True when the path names an existing directory.
bool IsDirectory(const std::string& enginePath);

// Makes the directory named by the path; its parent must exist. True when
// the path names a directory afterwards, made now or before; false, with the
// last error set, when it cannot be made (a file of that name, no parent,
// no permission).
bool CreateDirectory(const std::string& enginePath);

// Removes the regular file named by the path (a folder is never removed
// here). False, with the last error set, when there is no such file or it
// cannot be removed.
bool DeleteFile(const std::string& enginePath);

// Every entry name of the directory, "." and ".." first, the rest ordered by
// name without regard to case (as the original platform lists them), so that
// listings are the same on every machine. False, with names untouched and the
// last error set, when the directory cannot be opened.
bool ListDirectory(const std::string& enginePath, std::vector<std::string>& names);

// The order ListDirectory uses: "." and ".." first, then names compared with
// letters folded to upper case, ties broken by the exact bytes.
bool DirectoryNameLess(const std::string& a, const std::string& b);

}  // namespace OS
