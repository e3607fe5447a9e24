/*
 * Builds test files byte by byte. SolidPng lays out raw RGBA rows, wraps them in an uncompressed
 * zlib stream and frames that with PutPngChunk, which uses Crc32 and PutBigEndian32. GlyphFile
 * writes a .fbf glyph file field by field through a little-endian helper. Every function only
 * appends to or returns a byte vector and keeps no state.
 */
#include "support/TestSupport_FixtureFiles.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // The input and the result are both inverted, so a run can be continued: passing an earlier
    // result as crc gives the same value as one call over the joined bytes.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The expression 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
        // so the reflected polynomial is folded in only then, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutPngChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The checksum covers the type and the data but not the length.
    PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int32_t x = 0; x < width; ++x) raw.insert(raw.end(), {r, g, b, a});
    }
    // zlib stream of stored blocks of at most 65535 bytes.
    std::vector<uint8_t> z = {0x78, 0x01};
    // The offset == 0 test gives an empty picture (width or height 0) one final block of length 0.
    // A 2 x 2 picture has 18 raw bytes (two rows of 1 + 8) in one block: 01, then 12 00, then ED
    // FF, then the bytes.
    for (size_t offset = 0; offset < raw.size() || offset == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n & 0xFF));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n & 0xFF));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                 raw.begin() + static_cast<std::ptrdiff_t>(offset + n));
        offset += n;
        if (last) break;
    }
    // Adler-32 of the uncompressed bytes, appended big-endian after the last block to end the zlib
    // stream.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t byte : raw) {
        s1 = (s1 + byte) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    PutBigEndian32(z, (s2 << 16) | s1);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    PutPngChunk(png, "IHDR", header);
    PutPngChunk(png, "IDAT", z);
    PutPngChunk(png, "IEND", {});
    return png;
}

namespace {

template <class T>
void PutLittle(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // every machine the tests run on is little-endian
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

std::vector<uint8_t> GlyphFile(const std::u16string& header, const int32_t metrics[8],
                               const std::vector<GlyphRecord>& glyphs) {
    std::vector<uint8_t> out;
    PutLittle(out, static_cast<uint32_t>(header.size()));
    for (char16_t c : header) PutLittle(out, static_cast<uint16_t>(c));
    for (int i = 0; i < 8; ++i) PutLittle(out, metrics[i]);
    // Fields are written one by one, so the struct's padding never reaches the file.
    for (const GlyphRecord& g : glyphs) {
        PutLittle(out, g.code);
        PutLittle(out, g.width);
        PutLittle(out, g.advance);
        PutLittle(out, g.height);
        PutLittle(out, g.reservedA);
        PutLittle(out, g.reservedB);
        PutLittle(out, g.offset);
        PutLittle(out, g.spacing);
        PutLittle(out, g.top);
    }
    return out;
}

}  // namespace TestSupport
