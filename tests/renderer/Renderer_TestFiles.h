#pragma once
// Fixture files for the renderer tests: a scratch folder removed at the end,
// pictures written through the OS layer and raw bytes written as given.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/OS_Image.h"

namespace RendererTest {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pyrdon-renderer-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
