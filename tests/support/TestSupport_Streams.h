#pragma once
// Memory streams in tests: the bytes a stream holds after writing, and a
// stream that reads given bytes.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"

namespace TestSupport {

inline std::vector<uint8_t> Bytes(const Core::MemoryFile& file) {
    const Core::MemoryBuffer& buffer = file.GetBuffer();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline Core::MemoryFile Reader(const std::vector<uint8_t>& bytes) {
    return Core::MemoryFile(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace TestSupport
