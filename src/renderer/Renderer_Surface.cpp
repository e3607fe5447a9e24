#include "renderer/Renderer_Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/OS_Image.h"
#include "os/OS_Path.h"
#include "renderer/Renderer_PowerOfTwo.h"

namespace Renderer {

namespace {

int32_t ReadLE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

// One source sample of an output sample and its weight.
struct Tap {
    int32_t index;
    float weight;
};

// For every output sample along one axis, the source samples of a tent filter
// as wide as the scale (bilinear when enlarging), weights summing to 1.
void BuildTaps(int32_t in, int32_t out, std::vector<std::vector<Tap>>& taps) {
    taps.assign(size_t(out), {});
    const double scale = double(in) / double(out);
    const double radius = std::max(1.0, scale);
    for (int32_t o = 0; o < out; ++o) {
        std::vector<Tap>& list = taps[size_t(o)];
        if (in == out) {
            list.push_back({o, 1.0f});
            continue;
        }
        const double centre = (o + 0.5) * scale - 0.5;
        const int64_t first = int64_t(std::ceil(centre - radius));
        const int64_t last = int64_t(std::floor(centre + radius));
        double sum = 0.0;
        std::vector<double> weights;
        for (int64_t s = first; s <= last; ++s) {
            const double w = 1.0 - std::fabs(double(s) - centre) / radius;
            if (w <= 0.0) continue;
            list.push_back({int32_t(std::clamp<int64_t>(s, 0, in - 1)), 0.0f});
            weights.push_back(w);
            sum += w;
        }
        for (size_t i = 0; i < list.size(); ++i) list[i].weight = float(weights[i] / sum);
    }
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); }

}  // namespace

Surface::Surface(const char* fileName) : m_format(0), m_width(0), m_height(0), m_pitch(0) {
    if (LoadImageFile(fileName)) return;
    if (fileName && fileName[0] != '\0' && LoadRawFile(fileName)) return;
    MakeCheckerImage();
}

Surface::Surface(int32_t width, int32_t height, int32_t format)
    : m_format(format),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pitch(m_width * 4),
      m_pixels(size_t(m_width) * size_t(m_height) * 4, 0) {}

void Surface::MakeCheckerImage() {
    m_format = 0;
    m_width = 256;
    m_height = 256;
    m_pitch = 1024;
    m_pixels.assign(size_t(256) * 256 * 4, 0);
    uint8_t* p = m_pixels.data();
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x, p += 4) {
            const uint8_t v = static_cast<uint8_t>(x ^ y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

bool Surface::LoadImageFile(const char* fileName) {
    if (!IsImageFileName(fileName)) return false;
    OS::Image image;
    if (!OS::LoadImageFile(fileName, image)) return false;
    ConvertFrom(image);
    return true;
}

bool Surface::LoadRawFile(const char* fileName) {
    if (!fileName || fileName[0] == '\0') return false;
    FILE* file = std::fopen(OS::ResolvePath(fileName).c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long fileSize = ok ? std::ftell(file) : -1;
    uint8_t header[16];
    ok = ok && fileSize >= 16 && std::fseek(file, 0, SEEK_SET) == 0 && std::fread(header, 1, 16, file) == 16;
    const int32_t format = ok ? ReadLE32(header) : 0;
    const int32_t width = ok ? ReadLE32(header + 4) : 0;
    const int32_t height = ok ? ReadLE32(header + 8) : 0;
    const int32_t pitch = ok ? ReadLE32(header + 12) : 0;
    // The header decides the allocation, so it must describe exactly this file.
    ok = ok && width > 0 && height > 0 && width <= OS::kMaxImageSide && height <= OS::kMaxImageSide &&
         int64_t(width) * height <= OS::kMaxImagePixels && int64_t(pitch) == int64_t(width) * 4 &&
         16 + int64_t(width) * height * 4 == int64_t(fileSize);
    std::vector<uint8_t> pixels;
    if (ok) {
        pixels.resize(size_t(width) * size_t(height) * 4);
        ok = std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size();
    }
    std::fclose(file);
    if (!ok) return false;
    m_format = format;
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    m_pixels.swap(pixels);
    return true;
}

Core::SmartPointer<Surface> Surface::FromImage(const OS::Image& image) {
    Core::SmartPointer<Surface> surface(new Surface(image.width, image.height, 0));
    surface->ConvertFrom(image);
    return surface;
}

void Surface::ConvertFrom(const OS::Image& image) {
    m_format = 0;
    m_width = image.width;
    m_height = image.height;
    m_pitch = image.width * 4;
    m_pixels.resize(size_t(m_width) * size_t(m_height) * 4);
    uint8_t* out = m_pixels.data();
    const int32_t stride = image.width * 4;
    // The source's bottom row becomes row 0; neighbours are always read from
    // the source, so colour spreads by one pixel only.
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = image.pixels.data() + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < image.width; ++x, out += 4) {
            uint8_t r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2], a = row[x * 4 + 3];
            if (a == 0) BleedTransparentTexels(image.pixels.data(), image.width, image.height, stride, x, y, r, g, b, a);
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
}

bool IsImageFileName(const char* fileName) {
    if (!fileName) return false;
    const size_t length = std::strlen(fileName);
    if (length < 4) return false;
    char suffix[5];
    for (size_t i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(fileName[length - 4 + i]);
        suffix[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
    }
    suffix[4] = '\0';
    return std::strcmp(suffix, ".PNG") == 0 || std::strcmp(suffix, ".BMP") == 0 || std::strcmp(suffix, ".JPG") == 0;
}

void BleedTransparentTexels(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t x, int32_t y,
                            uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    float sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, count = 0.0f;
    for (const auto& offset : kOffsets) {
        const int32_t nx = x + offset[0];
        const int32_t ny = y + offset[1];
        if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
        const uint8_t* p = pixels + size_t(ny) * size_t(stride) + size_t(nx) * 4;
        if (p[3] == 0) continue;
        sumR += p[0];
        sumG += p[1];
        sumB += p[2];
        count += 1.0f;
    }
    const uint8_t* own = pixels + size_t(y) * size_t(stride) + size_t(x) * 4;
    if (count == 0.0f) {
        r = own[0];
        g = own[1];
        b = own[2];
        a = own[3];
        return;
    }
    r = static_cast<uint8_t>(int(sumR / count));
    g = static_cast<uint8_t>(int(sumG / count));
    b = static_cast<uint8_t>(int(sumB / count));
    a = 0;
}

namespace {

// Every output sample's taps of one axis in one list: output o reads
// taps[start[o]] up to taps[start[o + 1]].
struct TapTable {
    std::vector<int32_t> start;
    std::vector<Tap> taps;
};

void BuildTapTable(int32_t in, int32_t out, TapTable& table) {
    std::vector<std::vector<Tap>> lists;
    BuildTaps(in, out, lists);
    table.start.assign(1, 0);
    table.taps.clear();
    for (const std::vector<Tap>& list : lists) {
        table.taps.insert(table.taps.end(), list.begin(), list.end());
        table.start.push_back(int32_t(table.taps.size()));
    }
}

// The source as floats with colour weighted by alpha, so invisible pixels
// lend no colour; made once for every level of a chain.
void WeightByAlpha(const OS::Image& source, std::vector<float>& weighted) {
    weighted.resize(source.pixels.size());
    for (size_t i = 0; i + 3 < source.pixels.size(); i += 4) {
        const float a = source.pixels[i + 3];
        weighted[i] = a * source.pixels[i];
        weighted[i + 1] = a * source.pixels[i + 1];
        weighted[i + 2] = a * source.pixels[i + 2];
        weighted[i + 3] = a;
    }
}

void ResampleWeighted(const OS::Image& source, const std::vector<float>& weighted, int32_t width, int32_t height,
                      OS::Image& target) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    target.width = width;
    target.height = height;
    target.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    if (source.width <= 0 || source.height <= 0) return;
    if (width == source.width && height == source.height) {
        target.pixels = source.pixels;
        return;
    }
    TapTable columns, rows;
    BuildTapTable(source.width, width, columns);
    BuildTapTable(source.height, height, rows);

    std::vector<float> across(size_t(width) * size_t(source.height) * 4);
    for (int32_t y = 0; y < source.height; ++y) {
        const float* row = weighted.data() + size_t(y) * size_t(source.width) * 4;
        float* out = across.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int32_t k = columns.start[size_t(x)]; k < columns.start[size_t(x) + 1]; ++k) {
                const Tap tap = columns.taps[size_t(k)];
                const float* p = row + size_t(tap.index) * 4;
                r += tap.weight * p[0];
                g += tap.weight * p[1];
                b += tap.weight * p[2];
                a += tap.weight * p[3];
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    uint8_t* out = target.pixels.data();
    std::vector<float> sum(size_t(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int32_t k = rows.start[size_t(y)]; k < rows.start[size_t(y) + 1]; ++k) {
            const Tap tap = rows.taps[size_t(k)];
            const float* in = across.data() + size_t(tap.index) * size_t(width) * 4;
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += tap.weight * in[i];
        }
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const float* s = sum.data() + size_t(x) * 4;
            if (s[3] > 0.0f) {
                out[0] = ToByte(s[0] / s[3]);
                out[1] = ToByte(s[1] / s[3]);
                out[2] = ToByte(s[2] / s[3]);
            }
            out[3] = ToByte(s[3]);
        }
    }
}

}  // namespace

void ResampleImage(const OS::Image& source, int32_t width, int32_t height, OS::Image& target) {
    std::vector<float> weighted;
    WeightByAlpha(source, weighted);
    ResampleWeighted(source, weighted, width, height, target);
}

bool LoadImageMipChain(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize,
                       std::vector<Core::SmartPointer<Surface>>& levels, int32_t& width, int32_t& height) {
    levels.clear();
    width = 0;
    height = 0;
    if (!IsImageFileName(fileName)) return false;
    OS::Image source;
    if (!OS::LoadImageFile(fileName, source)) return false;
    width = source.width;
    height = source.height;

    int32_t targetWidth = nonPowerOfTwo ? source.width : NearestPowerOfTwo(source.width);
    int32_t targetHeight = nonPowerOfTwo ? source.height : NearestPowerOfTwo(source.height);
    if (targetWidth > largestSize) targetWidth = largestSize;
    if (targetHeight > largestSize) targetHeight = largestSize;

    // Every level is drawn from the whole source, not from the level before.
    std::vector<float> weighted;
    WeightByAlpha(source, weighted);
    OS::Image level;
    for (int i = 0;; ++i) {
        const float scale = std::ldexp(1.0f, i);
        const int32_t levelWidth = std::max(int32_t(std::floor(float(targetWidth) / scale)), int32_t(1));
        const int32_t levelHeight = std::max(int32_t(std::floor(float(targetHeight) / scale)), int32_t(1));
        ResampleWeighted(source, weighted, levelWidth, levelHeight, level);
        levels.push_back(Surface::FromImage(level));
        if (!mipmaps || (levelWidth == 1 && levelHeight == 1)) break;
    }
    return true;
}

bool Surface::IsOpaque() const {
    if (m_pixels.empty()) return false;
    // RGBA, four bytes a pixel: alpha is every fourth byte.
    for (size_t i = 3; i < m_pixels.size(); i += 4) {
        if (m_pixels[i] != 255) return false;
    }
    return true;
}

}  // namespace Renderer
