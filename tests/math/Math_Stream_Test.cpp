/*
 * Checks the exact little-endian bytes written for Vector2D, Color, Matrix3 and Matrix4x4,
 * bit-exact round trips of awkward float values through write and then read, and what reads do
 * when the input runs short. AppendLE and FromBits convert between floats and their bit patterns
 * independently of the code under test, so the expected bytes do not depend on the writers being
 * tested.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "math/Math_Color.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector2D.h"
#include "support/TestSupport_Streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// memcpy reinterprets the bits without the aliasing issues of a pointer cast, and leaves NaN
// payloads unchanged.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Values whose bits a sloppy copy would change: NaN payloads, negative
// zero, the smallest subnormal, infinity.
const uint32_t kAwkward[] = {0x7FC12345u, 0xFFA00001u, 0x80000000u, 0x00000001u, 0x7F800000u, 0xFF7FFFFFu,
                             0x3F800000u, 0xC0490FDBu, 0x00800000u};

// Least significant byte first: shifting by 0, 8, 16 and 24 yields the little-endian order the
// writers must produce.
void AppendLE(Bytes& bytes, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace

TEST(MathStreams, GoldenForms) {
    Core::MemoryFile file;
    Math::Vector2D(1.0f, -2.0f).Save(file);
    EXPECT_EQ(TestSupport::Bytes(file), (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}));

    Core::MemoryFile colour;
    Math::WriteColor(colour, Math::Color(0.0f, 0.5f, 1.0f, 0.25f));
    EXPECT_EQ(TestSupport::Bytes(colour),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3E}));

    Math::Matrix3 m3;
    // Elements 1 to 9 go in index order, so the expected bytes also fix the stream order as m[0]
    // to m[8].
    for (int i = 0; i < 9; ++i) m3.m[i] = static_cast<float>(i + 1);
    Core::MemoryFile matrix3;
    m3.Save(matrix3);
    Bytes expected3;
    for (int i = 0; i < 9; ++i) AppendLE(expected3, static_cast<float>(i + 1));
    EXPECT_EQ(TestSupport::Bytes(matrix3), expected3);
    EXPECT_EQ(expected3.size(), 36u);
    EXPECT_EQ(Bytes(expected3.begin() + 8, expected3.begin() + 12), (Bytes{0, 0, 0x40, 0x40}));  // element 2 = 3.0

    Core::MemoryFile matrix4;
    Math::WriteMatrix4x4(matrix4, Math::Matrix4x4::Translation(1.0f, 2.0f, 3.0f));
    Bytes expected4;
    // The translation sits in elements 12, 13 and 14, so bytes 48 to 51 hold element 12.
    const float identityWithTranslation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (float f : identityWithTranslation) AppendLE(expected4, f);
    EXPECT_EQ(TestSupport::Bytes(matrix4), expected4);
    EXPECT_EQ(Bytes(expected4.begin() + 48, expected4.begin() + 52), (Bytes{0, 0, 0x80, 0x3F}));
}

// Every awkward value goes into all four types at once, and the writes total 8 + 16 + 36 + 64 =
// 124 bytes.
TEST(MathStreams, RoundTripsAreBitExact) {
    for (uint32_t bits : kAwkward) {
        const float f = FromBits(bits);
        Core::MemoryFile file;
        Math::Vector2D v(f, -f);
        Math::Color c(f, 0.5f, f, -0.0f);
        Math::Matrix3 m3;
        Math::Matrix4x4 m4;
        for (int i = 0; i < 9; ++i) m3.m[i] = (i % 2) ? f : static_cast<float>(i);
        for (int i = 0; i < 16; ++i) m4.m[i] = (i % 3) ? f : -static_cast<float>(i);
        Math::WriteVector2D(file, v);
        Math::WriteColor(file, c);
        m3.Save(file);
        Math::WriteMatrix4x4(file, m4);
        EXPECT_EQ(file.GetBuffer().GetSize(), 8 + 16 + 36 + 64);

        // A second MemoryFile over the written bytes reads them back from the start.
        Core::MemoryFile in(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
        Math::Vector2D v2;
        Math::Color c2;
        Math::Matrix3 m3b;
        Math::Matrix4x4 m4b;
        Math::ReadVector2D(in, v2);
        Math::ReadColor(in, c2);
        m3b.Load(in);
        Math::ReadMatrix4x4(in, m4b);
        EXPECT_FALSE(in.HasFailed());
        // memcmp compares raw bits, because == would fail for NaN and would treat -0 and +0 as
        // equal.
        EXPECT_EQ(std::memcmp(&v, &v2, sizeof v), 0) << std::hex << bits;
        EXPECT_EQ(std::memcmp(&c, &c2, sizeof c), 0) << std::hex << bits;
        EXPECT_EQ(std::memcmp(m3.m, m3b.m, sizeof m3.m), 0) << std::hex << bits;
        EXPECT_EQ(std::memcmp(m4.m, m4b.m, sizeof m4.m), 0) << std::hex << bits;
    }
}

// Six bytes cover x but not y. The vector is read field by field, so x takes the new value, y
// keeps 6, and the stream is marked failed.
TEST(MathStreams, TruncatedReadsKeepValuesAndFail) {
    const Bytes six = {0, 0, 0x80, 0x3F, 0, 0};
    Core::MemoryFile in(six.data(), 6);
    Math::Vector2D v(5.0f, 6.0f);
    v.Load(in);
    EXPECT_EQ(v, Math::Vector2D(1.0f, 6.0f));  // x arrived, y kept
    EXPECT_TRUE(in.HasFailed());

    // One byte short of a full 4x4 matrix; the matrix must stay as it was.
    Bytes almost(63, 0x11);
    Core::MemoryFile in4(almost.data(), 63);
    Math::Matrix4x4 m = Math::Matrix4x4::Translation(1, 2, 3);
    Math::ReadMatrix4x4(in4, m);
    EXPECT_EQ(m, Math::Matrix4x4::Translation(1, 2, 3));  // read in one piece: all or nothing
    EXPECT_TRUE(in4.HasFailed());

    // With no bytes at all, the colour stays as it was and the stream is marked failed.
    Core::MemoryFile empty;
    Math::Color c(1, 2, 3, 4);
    Math::ReadColor(empty, c);
    EXPECT_EQ(c, Math::Color(1, 2, 3, 4));
    EXPECT_TRUE(empty.HasFailed());
}
