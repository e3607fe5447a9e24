#pragma once
// Fixture pictures for the renderer tests: images for the OS layer's
// writers, and raw surface files byte by byte. Folders and byte files come
// from the shared kit (support/TestSupport_TempFolder.h).

#include <cstdint>
#include <vector>

#include "os/OS_Image.h"
#include "support/TestSupport_TempFolder.h"

namespace RendererTest {

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture given top row first, as files store it.
inline OS::Image MakeImage(int32_t width, int32_t height, const std::vector<Rgba>& pixels) {
    OS::Image image;
    image.width = width;
    image.height = height;
    for (const Rgba& p : pixels) image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b, p.a});
    return image;
}

// A picture of one colour per quarter: top-left, top-right, bottom-left, bottom-right.
inline OS::Image MakeQuarters(int32_t width, int32_t height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                              Rgba bottomRight) {
    std::vector<Rgba> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            pixels.push_back(bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft));
        }
    return MakeImage(width, height, pixels);
}

// Four little-endian int32 fields, then the pixel bytes.
inline std::vector<uint8_t> RawSurfaceBytes(int32_t format, int32_t width, int32_t height, int32_t pitch,
                                            const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes;
    for (int32_t v : {format, width, height, pitch})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

}  // namespace RendererTest
