#pragma once
// Stream helpers of the particle tests: a memory stream's bytes, and an
// object read back from bytes that must hold exactly it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "support/TestSupport_Streams.h"

namespace ParticleTest {

using TestSupport::Bytes;

// The bytes of one object reference to object.
inline std::vector<uint8_t> WrittenObject(Core::Object* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    return Bytes(out);
}

// Reads one object reference of class T from bytes; the read must succeed
// and use every byte.
template <class T>
Core::SmartPointer<T> ReadWhole(const std::vector<uint8_t>& bytes) {
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    Core::SmartPointer<T> object(Core::ReadObjectOf<T>(in));
    EXPECT_TRUE(object);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    return object;
}

}  // namespace ParticleTest
