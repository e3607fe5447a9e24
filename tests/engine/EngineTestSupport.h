/*
 * Provides the shared pieces for the engine tests, in two groups. The first is a lazily built
 * window and OpenGL renderer that every GL test of one program reuses, plus a read-back of its
 * back buffer with a colour-tolerance check. The second is in-memory writers for the two fixture
 * formats the tests need, an uncompressed RGBA PNG and the .fbf glyph file, which WriteBytes then
 * puts on disk inside a TempDirectory.
 */
#pragma once
// Shared pieces of the engine tests: one window and OpenGL device for a whole
// test program, pixel read-back, and writers for the fixture files (PNG
// pictures and .fbf glyph files) that the tests make for themselves.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_IRenderer.h"

namespace EngineTest {

using Pixel = std::array<int, 3>;

// A window and device shared by every GL test of the program: a context
// costs more than the tests that use it. Null without a display.
class Device {
public:
    static constexpr int32_t WIDTH = 320;
    static constexpr int32_t HEIGHT = 240;

    // The function-local static is built on the first call and lives until program exit, so every
    // test after the first gets the same renderer; when video cannot start, the pointer stays
    // empty and callers see null.
    static Renderer::IRenderer* Get() {
        static Device device;
        return device.m_renderer.Get();
    }

private:
    Device() {
        if (!OS::InitializeVideo()) return;
        m_holder = new Renderer::AdapterHolder();
        m_window = new PAL::Window(WIDTH, HEIGHT);
        m_window->SetVisible(true);
        Renderer::DisplaySettings settings(WIDTH, HEIGHT);
        settings.window = m_window;
        settings.fullScreen = false;
        settings.verticalSync = false;
        m_renderer = Renderer::CreateRenderer(settings);
    }
    // The renderer is released before the window and adapter holder it was created over are
    // deleted.
    ~Device() {
        m_renderer.Release();
        delete m_window;
        delete m_holder;
    }
    Renderer::AdapterHolder* m_holder = nullptr;
    PAL::Window* m_window = nullptr;
    Core::SmartPointer<Renderer::IRenderer> m_renderer;
};

// The back buffer as RGB rows, bottom row first.
class FrameBuffer {
public:
    explicit FrameBuffer(Renderer::IRenderer* renderer) {
        const Renderer::DisplaySettings settings = renderer->GetDisplaySettings();
        m_width = settings.width;
        m_height = settings.height;
        renderer->ReadFrameBuffer(m_bytes);
        // The stride comes from the bytes actually read, so row padding is allowed: for 320×240
        // with 960-byte rows, stride is 960 and pixel (2, 1) starts at 960 + 6 = 966.
        m_stride = m_height > 0 ? static_cast<int32_t>(m_bytes.size()) / m_height : 0;
    }
    Pixel At(int32_t x, int32_t y) const {
        // Coordinates outside the buffer give -1 in every channel, which Near never matches
        // against a real 0–255 colour with the default tolerance.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {-1, -1, -1};
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_stride) + static_cast<size_t>(x) * 3;
        return {m_bytes[i], m_bytes[i + 1], m_bytes[i + 2]};
    }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
};

// True when each channel differs by at most tolerance in either direction.
inline bool Near(const Pixel& a, const Pixel& b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance) return false;
    }
    return true;
}

inline std::string ToString(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// A fresh directory under the system's temporary directory, removed at the end.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/pyrdon-engine-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "/tmp";
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // An empty vector writes nothing, leaving a zero-length file.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// ----------------------------------------------------------------- PNG writer

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    // The PNG chunk CRC, computed bit by bit; the mask 0u - (crc & 1u) is all ones only when the
    // low bit is set, so the polynomial is applied just then.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The CRC covers the four type bytes and the data but not the length field.
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// An RGBA picture of one colour, stored uncompressed (deflate stored blocks).
inline std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Each row is one filter byte followed by width RGBA pixels.
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int32_t x = 0; x < width; ++x) {
            raw.push_back(r);
            raw.push_back(g);
            raw.push_back(b);
            raw.push_back(a);
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // The offset == 0 test makes an empty picture still emit one final stored block of length 0.
    // Blocks hold at most 65535 bytes because the stored length is 16 bits: 512×512 gives 512 rows
    // of 2049 bytes, 1,049,088 in all, so 16 full blocks and a last one of 528.
    for (size_t offset = 0; offset < raw.size() || offset == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n & 0xFF));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The stored block's length is followed by its one's complement, both little-endian.
        z.push_back(static_cast<uint8_t>(~n & 0xFF));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                 raw.begin() + static_cast<std::ptrdiff_t>(offset + n));
        offset += n;
        if (last) break;
    }
    // The zlib stream ends with the Adler-32 of the raw rows, written big-endian.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t byte : raw) {
        s1 = (s1 + byte) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    PutBigEndian(z, (s2 << 16) | s1);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 6 (RGBA), then default compression, filter and no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// ------------------------------------------------------------ .fbf writer

struct GlyphRecord {
    uint16_t code;
    int32_t width, advance, height, reservedA, reservedB;
    float offset;
    int32_t spacing, top;
};

inline void PutLittle(std::vector<uint8_t>& out, const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    // Values are copied in host byte order, which is why the writer relies on little-endian
    // machines.
    out.insert(out.end(), bytes, bytes + size);  // the test machines are little-endian
}

// The glyph file: header length N, N 16-bit characters, eight metrics, 96
// records of 34 bytes.
inline std::vector<uint8_t> GlyphFile(const std::u16string& header, const int32_t metrics[8],
                                      const std::vector<GlyphRecord>& glyphs) {
    // The size is 4 + 2N + 32 + 34 per record. With an empty header and 96 records that is 4 + 32
    // + 3264 = 3300 bytes, so the cell-size metric, the fourth one, lands at byte 16 and the first
    // record at 36.
    std::vector<uint8_t> out;
    const uint32_t n = static_cast<uint32_t>(header.size());
    PutLittle(out, &n, 4);
    for (char16_t c : header) PutLittle(out, &c, 2);
    for (int i = 0; i < 8; ++i) PutLittle(out, &metrics[i], 4);
    // Fields are written one by one, so the file holds no struct padding and each record is
    // exactly 34 bytes.
    for (const GlyphRecord& g : glyphs) {
        PutLittle(out, &g.code, 2);
        PutLittle(out, &g.width, 4);
        PutLittle(out, &g.advance, 4);
        PutLittle(out, &g.height, 4);
        PutLittle(out, &g.reservedA, 4);
        PutLittle(out, &g.reservedB, 4);
        PutLittle(out, &g.offset, 4);
        PutLittle(out, &g.spacing, 4);
        PutLittle(out, &g.top, 4);
    }
    return out;
}

}  // namespace EngineTest
