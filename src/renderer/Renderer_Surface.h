#pragma once
// An 8-bit RGBA picture in memory, bottom row first as OpenGL takes it, and
// the loaders that fill one from a PNG, BMP or JPG file, from the engine's raw
// surface file or, when nothing can be read, from the built-in checker picture.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace OS {
struct Image;
}

namespace Renderer {

class Surface : public Core::Object {
public:
    // Loads the named picture; never fails (see LoadImageFile, LoadRawFile).
    explicit Surface(const char* fileName);
    explicit Surface(const Core::String& fileName) : Surface(fileName.c_str()) {}
    // A surface of that size with every pixel zero.
    Surface(int32_t width, int32_t height, int32_t format);
    // A surface of format 0 taking over width * height RGBA pixels, bottom
    // row first.
    Surface(int32_t width, int32_t height, std::vector<uint8_t>&& pixels);

    // Turns the surface into the 256 x 256 default picture.
    void MakeCheckerImage();
    // Fills the surface from a file whose name ends in .PNG, .BMP or .JPG in
    // any letter case; false when the name or the decoder refuses it.
    bool LoadImageFile(const char* fileName);
    // Fills the surface from a raw surface file: four little-endian int32
    // (format, width, height, pitch), then the pixels. Taken only when the
    // sizes are positive, the pitch is width * 4 and the pixels exactly fill
    // the rest of the file; otherwise false and the surface is unchanged.
    bool LoadRawFile(const char* fileName);

    // A new surface holding the decoded picture, flipped to bottom row first,
    // its fully transparent pixels bled (see BleedTransparentTexels).
    static Core::SmartPointer<Surface> FromImage(const OS::Image& image);

    int32_t GetFormat() const { return m_format; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetPitch() const { return m_pitch; }
    uint8_t* GetPixels() { return m_pixels.data(); }
    const uint8_t* GetPixels() const { return m_pixels.data(); }
    // True when the surface has pixels and every one has alpha 255.
    bool IsOpaque() const;

private:
    void ConvertFrom(const OS::Image& image);

    int32_t m_format;
    int32_t m_width;
    int32_t m_height;
    int32_t m_pitch;
    std::vector<uint8_t> m_pixels;
};

// True when the name, upper-cased byte by byte, ends in ".PNG", ".BMP" or ".JPG".
bool IsImageFileName(const char* fileName);

// The colour a fully transparent source pixel at (x, y) takes: the truncated
// average colour of its non-transparent neighbours among the eight around it,
// with alpha 0; its own colour when it has none. pixels holds RGBA rows of
// stride bytes in the source's order.
void BleedTransparentTexels(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t x, int32_t y,
                            uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);

// Resamples RGBA rows to another size with a tent filter over alpha-weighted
// colour (clamped at the edges); equal sizes copy exactly.
void ResampleImage(const OS::Image& source, int32_t width, int32_t height, OS::Image& target);

// One level of a texture's mip chain: RGBA rows, bottom row first, bled.
struct MipLevel {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Every level of one picture's texture, as LoadImageMipChain makes them.
struct MipChain {
    int32_t width = 0;  // the decoded picture's size
    int32_t height = 0;
    std::vector<MipLevel> levels;
    bool opaque = false;  // every level has pixels and all of them alpha 255
    // The memory the chain holds, its own record included.
    size_t GetByteCount() const;
};

// The levels of a texture made from a decoded picture (top row first), as
// LoadImageMipChain describes them; no levels for an empty picture.
void BuildMipChain(const OS::Image& source, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize, MipChain& chain);

// LoadImageMipChain's levels as plain pixels; false, with an empty chain,
// when the name is not an image name or the file does not decode.
bool LoadImageMipChain(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize, MipChain& chain);

// Decodes an image file into the levels of a texture: level 0 at the source
// size, or at its nearest powers of two without nonPowerOfTwo, either side
// clamped to largestSize; with mipmaps every further level halves (rounding
// down, at least 1) down to 1 x 1. Each level is resampled from the full
// source and bled. width and height receive the decoded size. False when the
// name is not an image name or the file does not decode.
bool LoadImageMipChain(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize,
                       std::vector<Core::SmartPointer<Surface>>& levels, int32_t& width, int32_t& height);

}  // namespace Renderer
