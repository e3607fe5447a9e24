#pragma once
// The frame every fuzz target shares: libFuzzer calls FuzzOne with each
// input; run with PYRDON_FUZZ_WRITE_SEEDS=<dir>, the target instead writes
// its seed corpus (valid files made by the engine's own writers) and a
// dictionary of tokens the mutator cannot easily guess, then exits. Message
// boxes (a script that does not compile) are answered at once, never shown.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Core {
class MemoryFile;
}

namespace Fuzz {

class Seeds {
public:
    explicit Seeds(std::string directory);

    // One corpus file; the name is reduced to a safe file name.
    void Add(std::string_view name, const void* bytes, size_t count);
    void Add(std::string_view name, const std::vector<uint8_t>& bytes) { Add(name, bytes.data(), bytes.size()); }
    void Add(std::string_view name, const Core::MemoryFile& file);
    // One dictionary token, any bytes.
    void AddWord(const void* bytes, size_t count);
    void AddWord(std::string_view word) { AddWord(word.data(), word.size()); }

    // Writes the dictionary; false when any file could not be written.
    bool Finish();

private:
    std::string m_directory;
    std::vector<std::string> m_words;
    int m_written;
    bool m_ok;
};

// A scratch folder of the process, removed at its normal exit.
const std::string& ScratchFolder();
// Writes the bytes to that file of the scratch folder and returns its path;
// the process ends when it cannot, since every later input would test nothing.
std::string WriteScratchFile(const std::string& name, const uint8_t* bytes, size_t count);

}  // namespace Fuzz

// Defined by each target.
void FuzzWriteSeeds(Fuzz::Seeds& seeds);
void FuzzOne(const uint8_t* data, size_t size);
// Optional: one-time set-up before the first input (not when writing seeds),
// outside the per-input leak checks.
__attribute__((weak)) void FuzzInitialize();
