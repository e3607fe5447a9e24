#pragma once
// Writers of the picture and font files the tests make for themselves, byte
// by byte, so a test can also write them damaged: PNG pictures (stored
// deflate blocks, no compression library needed) and .fbf glyph files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// ----------------------------------------------------------------------- PNG

// The CRC-32 of PNG chunks and zip files, continued from crc.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value);
// Length, type, data and checksum.
void PutPngChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data);
// An RGBA picture of one colour.
std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// ----------------------------------------------------------------- .fbf font

struct GlyphRecord {
    uint16_t code;
    int32_t width, advance, height, reservedA, reservedB;
    float offset;
    int32_t spacing, top;
};

// The glyph file: header length N, N 16-bit characters, eight metrics, then
// the records of 34 bytes (96 in a whole file); all little-endian.
std::vector<uint8_t> GlyphFile(const std::u16string& header, const int32_t metrics[8],
                               const std::vector<GlyphRecord>& glyphs);

}  // namespace TestSupport
