#pragma once
// A fresh folder under the system's temporary directory for a test's own
// files, removed with its contents at the end; and plain byte file helpers.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class TempFolder {
public:
    // Throws std::runtime_error when no folder can be made, so a test never
    // writes its files somewhere else.
    TempFolder();
    // Adopts a folder made by a parent process; it is left in place.
    explicit TempFolder(const std::string& existing);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The file's path with '/' (for the OS layer and the standard library).
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The same file as the engine writes paths, with '\'.
    std::string EnginePath(const std::string& name) const { return m_path + "\\" + name; }

    // Writes the file (making the folders of a relative name such as
    // "a/b.txt") and returns File(name).
    std::string Write(const std::string& name, const std::string& contents) const;
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_path;
    bool m_owned = true;
};

// Throws std::runtime_error when the file cannot be written whole: a fixture
// that is not there must not pass for a damaged one.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteBytes(const std::string& path, const uint8_t* bytes, size_t count);
// Empty when the file cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace TestSupport
