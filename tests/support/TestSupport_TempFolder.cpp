/*
 * Makes a uniquely named test folder with mkdtemp, removes it recursively only when it made the
 * folder, and writes or reads whole files, throwing when a write fails.
 */
#include "support/TestSupport_TempFolder.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace TestSupport {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pyrdon-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern becomes the new folder's
    // name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder could be made");
    m_path = pattern;
}

TempFolder::TempFolder(const std::string& existing) : m_path(existing), m_owned(false) {}

TempFolder::~TempFolder() {
    if (!m_owned || m_path.empty()) return;
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& contents) const {
    return Write(name, std::vector<uint8_t>(contents.begin(), contents.end()));
}

std::string TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = File(name);
    std::error_code ignored;
    // A failure here shows up as the exception of the write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    WriteBytes(path, bytes);
    return path;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteBytes(path, bytes.data(), bytes.size());
}

void WriteBytes(const std::string& path, const uint8_t* bytes, size_t count) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    // An empty write skips fwrite, so a null pointer from an empty vector is never passed; the
    // close is checked too, since buffered data may fail only when flushed.
    const bool whole = count == 0 || std::fwrite(bytes, 1, count, f) == count;
    if (std::fclose(f) != 0 || !whole) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    return bytes;
}

}  // namespace TestSupport
