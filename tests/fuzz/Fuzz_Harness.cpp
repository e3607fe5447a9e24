#include "fuzz/Fuzz_Harness.h"

#include <cstdio>
#include <cstdlib>

#include "core/Core_CoreSystem.h"
#include "core/Core_File.h"
#include "os/OS_MessageBox.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace Fuzz {

Seeds::Seeds(std::string directory) : m_directory(std::move(directory)), m_written(0), m_ok(true) {}

void Seeds::Add(std::string_view name, const void* bytes, size_t count) {
    std::string safe;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        safe += plain ? c : '_';
    }
    // A running number keeps names that reduce alike apart.
    const std::string path = m_directory + "/seeds/" + std::to_string(m_written++) + "-" + safe;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes, 1, count, out) != count) m_ok = false;
    if (out && std::fclose(out) != 0) m_ok = false;
}

void Seeds::Add(std::string_view name, const Core::MemoryFile& file) { Add(name, TestSupport::Bytes(file)); }

const std::string& ScratchFolder() {
    static TestSupport::TempFolder folder;
    return folder.Path();
}

std::string WriteScratchFile(const std::string& name, const uint8_t* bytes, size_t count) {
    const std::string path = ScratchFolder() + "/" + name;
    TestSupport::WriteBytes(path, bytes, count);  // throws, so the process ends
    return path;
}

void Seeds::AddWord(const void* bytes, size_t count) {
    static const char hex[] = "0123456789abcdef";
    std::string word = "\"";
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = p[i];
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            word += static_cast<char>(b);
        } else {
            word += "\\x";
            word += hex[b >> 4];
            word += hex[b & 15];
        }
    }
    word += "\"";
    m_words.push_back(word);
}

bool Seeds::Finish() {
    if (!m_words.empty()) {
        const std::string path = m_directory + "/dict";
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return false;
        for (const std::string& word : m_words) std::fprintf(out, "%s\n", word.c_str());
        if (std::fclose(out) != 0) m_ok = false;
    }
    if (m_written == 0) m_ok = false;
    return m_ok;
}

}  // namespace Fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The core stays up for the whole process, as under the engine's entry.
    static Core::CoreSystem* core = new Core::CoreSystem();
    (void)core;
    // Objects, levels and games read from the input attach the scripts they
    // name; one that is not there or does not compile asks for the script
    // error box, which under a display would wait for a click. Every target
    // answers at once, as if no box could be shown.
    OS::SetMessageBoxHook([](const OS::MessageBoxRequest&) { return OS::kMessageBoxFailed; });
    if (const char* directory = std::getenv("PYRDON_FUZZ_WRITE_SEEDS")) {
        Fuzz::Seeds seeds(directory);
        FuzzWriteSeeds(seeds);
        const bool ok = seeds.Finish();
        if (!ok) std::fprintf(stderr, "fuzz: could not write the seeds to %s\n", directory);
        std::exit(ok ? 0 : 1);
    }
    if (FuzzInitialize) FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzOne(data, size);
    return 0;
}
