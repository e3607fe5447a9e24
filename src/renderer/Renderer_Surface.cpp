#include "renderer/Renderer_Surface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "os/OS_Image.h"
#include "os/OS_Path.h"
#include "pal/PAL_ThreadManager.h"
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

// Writes the picture's rows bottom first into out, each fully transparent
// pixel bled from its neighbours in the picture as given.
void FlipAndBleed(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* out) {
    const int32_t stride = width * 4;
    // The source's bottom row becomes row 0; neighbours are always read from
    // the source, so colour spreads by one pixel only.
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + size_t(y) * size_t(stride);
        std::memcpy(out, row, size_t(stride));
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = out + size_t(x) * 4;
            if (p[3] == 0) BleedTransparentTexels(pixels, width, height, stride, x, y, p[0], p[1], p[2], p[3]);
        }
        out += stride;
    }
}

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

Surface::Surface(int32_t width, int32_t height, std::vector<uint8_t>&& pixels)
    : m_format(0), m_width(width), m_height(height), m_pitch(width * 4), m_pixels(std::move(pixels)) {}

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
    FlipAndBleed(image.pixels.data(), image.width, image.height, m_pixels.data());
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

// Four channels in one register: every lane does exactly the single-precision
// multiply and add a channel of its own would, in the same order, so results
// are those of the per-channel loops, only computed side by side.
typedef float Float4 __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Floats the caller fills completely: no time spent clearing them first.
class FloatBuffer {
public:
    float* Get(size_t count) {
        if (count > m_size) {
            m_data.reset(new float[count]);
            m_size = count;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<float[]> m_data;
    size_t m_size = 0;
};

// The source as floats with colour weighted by alpha, so invisible pixels
// lend no colour; made once for every level of a chain.
void WeightByAlpha(const OS::Image& source, float* weighted) {
    const uint8_t* in = source.pixels.data();
    const size_t count = source.pixels.size() / 4 * 4;
    for (size_t i = 0; i < count; i += 4) {
        const float a = in[i + 3];
        weighted[i] = a * in[i];
        weighted[i + 1] = a * in[i + 1];
        weighted[i + 2] = a * in[i + 2];
        weighted[i + 3] = a;
    }
}

// Working memory of one resampling, kept across the levels of a chain.
struct ResampleScratch {
    FloatBuffer across;
    FloatBuffer sum;
};

// Resamples up to four consecutive rows of the alpha-weighted source across
// to the new width, row first + r going to out[r]. Four rows at once share
// each tap's weight and give the processor four independent sums to work on;
// each sum still adds its taps in order.
void ResampleRowsAcross(const float* weighted, size_t sourceRow, int32_t first, int32_t count, const TapTable& columns,
                        int32_t width, float* const out[4]) {
    const Tap* columnTaps = columns.taps.data();
    const int32_t* columnStart = columns.start.data();
    const float* row = weighted + size_t(first) * sourceRow;
    if (count == 4) {
        for (int32_t x = 0; x < width; ++x) {
            Float4 s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0, s2 = s0, s3 = s0;
            for (int32_t k = columnStart[x]; k < columnStart[x + 1]; ++k) {
                const Tap tap = columnTaps[k];
                const float* p = row + size_t(tap.index) * 4;
                s0 += tap.weight * Load4(p);
                s1 += tap.weight * Load4(p + sourceRow);
                s2 += tap.weight * Load4(p + 2 * sourceRow);
                s3 += tap.weight * Load4(p + 3 * sourceRow);
            }
            Store4(out[0] + size_t(x) * 4, s0);
            Store4(out[1] + size_t(x) * 4, s1);
            Store4(out[2] + size_t(x) * 4, s2);
            Store4(out[3] + size_t(x) * 4, s3);
        }
        return;
    }
    for (int32_t r = 0; r < count; ++r, row += sourceRow) {
        for (int32_t x = 0; x < width; ++x) {
            Float4 s = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int32_t k = columnStart[x]; k < columnStart[x + 1]; ++k) {
                const Tap tap = columnTaps[k];
                s += tap.weight * Load4(row + size_t(tap.index) * 4);
            }
            Store4(out[r] + size_t(x) * 4, s);
        }
    }
}

// Resamples the alpha-weighted source into width x height RGBA bytes at out
// (top row first, like the source). The source must not be empty and the
// sizes must differ from the source's.
void ResampleWeighted(const OS::Image& source, const float* weighted, int32_t width, int32_t height, uint8_t* out,
                      ResampleScratch& scratch) {
    TapTable columns, rows;
    BuildTapTable(source.width, width, columns);
    BuildTapTable(source.height, height, rows);

    // The source rows an output row reads form a range whose ends never move
    // back, so the rows resampled across are kept in a ring just large enough
    // for the widest range and the rows made ahead of it: each is made once,
    // when first needed, and is still in the processor's cache when read.
    int32_t span = 1;
    for (int32_t y = 0; y < height; ++y) {
        int32_t low = source.height, high = -1;
        for (int32_t k = rows.start[size_t(y)]; k < rows.start[size_t(y) + 1]; ++k) {
            low = std::min(low, rows.taps[size_t(k)].index);
            high = std::max(high, rows.taps[size_t(k)].index);
        }
        span = std::max(span, high - low + 1);
    }
    const int32_t ringRows = std::min(span + 3, source.height);
    const size_t acrossRow = size_t(width) * 4;
    float* ring = scratch.across.Get(acrossRow * size_t(ringRows));
    auto ringRow = [&](int32_t r) { return ring + size_t(r % ringRows) * acrossRow; };
    const size_t sourceRow = size_t(source.width) * 4;
    int32_t made = 0;  // rows 0 .. made - 1 have been resampled across

    float* sum = scratch.sum.Get(acrossRow);
    for (int32_t y = 0; y < height; ++y) {
        int32_t k = rows.start[size_t(y)];
        const int32_t end = rows.start[size_t(y) + 1];
        int32_t high = -1;
        for (int32_t t = k; t < end; ++t) high = std::max(high, rows.taps[size_t(t)].index);
        while (made <= high) {
            const int32_t count = std::min(4, source.height - made);
            float* const targets[4] = {ringRow(made), ringRow(made + 1), ringRow(made + 2), ringRow(made + 3)};
            ResampleRowsAcross(weighted, sourceRow, made, count, columns, width, targets);
            made += count;
        }
        if (k == end) {
            std::fill(sum, sum + acrossRow, 0.0f);
        } else {
            // The first tap's product added to zero, as the running sum would.
            const Tap first = rows.taps[size_t(k++)];
            const float* in = ringRow(first.index);
            for (size_t i = 0; i < acrossRow; i += 4)
                Store4(sum + i, Float4{0.0f, 0.0f, 0.0f, 0.0f} + first.weight * Load4(in + i));
        }
        for (; k < end; ++k) {
            const Tap tap = rows.taps[size_t(k)];
            const float* in = ringRow(tap.index);
            for (size_t i = 0; i < acrossRow; i += 4) Store4(sum + i, Load4(sum + i) + tap.weight * Load4(in + i));
        }
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const float* s = sum + size_t(x) * 4;
            if (s[3] > 0.0f) {
                out[0] = ToByte(s[0] / s[3]);
                out[1] = ToByte(s[1] / s[3]);
                out[2] = ToByte(s[2] / s[3]);
            } else {
                out[0] = out[1] = out[2] = 0;
            }
            out[3] = ToByte(s[3]);
        }
    }
}

bool AllOpaque(const std::vector<uint8_t>& pixels) {
    if (pixels.empty()) return false;
    for (size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 255) return false;
    }
    return true;
}

}  // namespace

void ResampleImage(const OS::Image& source, int32_t width, int32_t height, OS::Image& target) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    target.width = width;
    target.height = height;
    if (source.width <= 0 || source.height <= 0) {
        target.pixels.assign(size_t(width) * size_t(height) * 4, 0);
        return;
    }
    if (width == source.width && height == source.height) {
        target.pixels = source.pixels;
        return;
    }
    std::unique_ptr<float[]> weighted(new float[source.pixels.size()]);
    WeightByAlpha(source, weighted.get());
    target.pixels.resize(size_t(width) * size_t(height) * 4);
    ResampleScratch scratch;
    ResampleWeighted(source, weighted.get(), width, height, target.pixels.data(), scratch);
}

size_t MipChain::GetByteCount() const {
    size_t bytes = sizeof(MipChain);
    for (const MipLevel& level : levels) bytes += sizeof(MipLevel) + level.pixels.size();
    return bytes;
}

namespace {

// Makes the levels of one chain, each from the whole source alone, so a level
// comes out the same whichever thread makes it and in whatever order.
class LevelBuilder {
public:
    LevelBuilder(const OS::Image& source, const float* weighted, MipChain& chain)
        : m_source(source), m_weighted(weighted), m_chain(chain), m_opaque(chain.levels.size(), 0) {}

    // Takes levels not yet taken until none is left.
    void Run() {
        ResampleScratch scratch;
        std::vector<uint8_t> resampled;
        for (;;) {
            const size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_chain.levels.size()) return;
            MipLevel& level = m_chain.levels[i];
            level.pixels.resize(size_t(level.width) * size_t(level.height) * 4);
            const uint8_t* pixels = m_source.pixels.data();
            if (level.width != m_source.width || level.height != m_source.height) {
                resampled.resize(level.pixels.size());
                ResampleWeighted(m_source, m_weighted, level.width, level.height, resampled.data(), scratch);
                pixels = resampled.data();
            }
            FlipAndBleed(pixels, level.width, level.height, level.pixels.data());
            m_opaque[i] = AllOpaque(level.pixels);
        }
    }

    bool AllLevelsOpaque() const {
        return std::all_of(m_opaque.begin(), m_opaque.end(), [](uint8_t opaque) { return opaque != 0; });
    }

private:
    const OS::Image& m_source;
    const float* m_weighted;
    MipChain& m_chain;
    std::vector<uint8_t> m_opaque;  // one flag per level, each written by one thread
    std::atomic<size_t> m_next{0};
};

// Helper threads for the levels of large pictures: one chain at a time uses
// them; a chain built meanwhile on another thread is built on that thread.
struct LevelHelpers {
    static constexpr unsigned kMostHelpers = 3;
    std::mutex busy;
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;
    PAL::ThreadManager threads;

    static LevelHelpers& Get() {
        static LevelHelpers helpers;
        return helpers;
    }

    static void Body(PAL::Thread* thread) {
        static_cast<LevelBuilder*>(thread->GetUserData())->Run();
        LevelHelpers& helpers = Get();
        std::lock_guard<std::mutex> lock(helpers.mutex);
        --helpers.running;
        helpers.finished.notify_all();
    }

    // Runs the builder on this thread and up to count helpers; returns when
    // every level is made.
    void Run(LevelBuilder& builder, unsigned count) {
        std::unique_lock<std::mutex> alone(busy, std::try_to_lock);
        if (alone.owns_lock()) {
            for (unsigned i = 0; i < count; ++i) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++running;
                }
                const int32_t priority = PAL::ThreadManager::GetPriority(PAL::ThreadManager::PRIORITY_NORMAL);
                if (!threads.CreateThread(&Body, nullptr, &builder, priority, true)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    --running;
                    break;
                }
            }
        }
        builder.Run();
        if (!alone.owns_lock()) return;
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return running == 0; });
    }
};

// Below this many resampled pixels a chain is made on the calling thread
// alone: starting helpers would cost more than they save.
constexpr int64_t kPixelsWorthHelpers = int64_t(1) << 18;

}  // namespace

void BuildMipChain(const OS::Image& source, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize, MipChain& chain) {
    chain = MipChain();
    chain.width = source.width;
    chain.height = source.height;
    if (source.width <= 0 || source.height <= 0) return;

    int32_t targetWidth = nonPowerOfTwo ? source.width : NearestPowerOfTwo(source.width);
    int32_t targetHeight = nonPowerOfTwo ? source.height : NearestPowerOfTwo(source.height);
    if (targetWidth > largestSize) targetWidth = largestSize;
    if (targetHeight > largestSize) targetHeight = largestSize;

    unsigned resampledLevels = 0;
    for (int i = 0;; ++i) {
        const float scale = std::ldexp(1.0f, i);
        const int32_t levelWidth = std::max(int32_t(std::floor(float(targetWidth) / scale)), int32_t(1));
        const int32_t levelHeight = std::max(int32_t(std::floor(float(targetHeight) / scale)), int32_t(1));
        chain.levels.push_back({levelWidth, levelHeight, {}});
        if (levelWidth != source.width || levelHeight != source.height) ++resampledLevels;
        if (!mipmaps || (levelWidth == 1 && levelHeight == 1)) break;
    }

    // Every level is drawn from the whole source, not from the level before.
    std::unique_ptr<float[]> weighted;
    if (resampledLevels > 0) {
        weighted.reset(new float[source.pixels.size()]);
        WeightByAlpha(source, weighted.get());
    }
    LevelBuilder builder(source, weighted.get(), chain);
    // Resampling reads the whole source once per level.
    const int64_t work = int64_t(source.width) * source.height * resampledLevels;
    unsigned helpers = 0;
    if (resampledLevels >= 2 && work >= kPixelsWorthHelpers) {
        const unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
        helpers = std::min({resampledLevels - 1, processors - 1, LevelHelpers::kMostHelpers});
    }
    if (helpers == 0)
        builder.Run();
    else
        LevelHelpers::Get().Run(builder, helpers);
    chain.opaque = builder.AllLevelsOpaque();
}

bool LoadImageMipChain(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize, MipChain& chain) {
    chain = MipChain();
    if (!IsImageFileName(fileName)) return false;
    OS::Image source;
    if (!OS::LoadImageFile(fileName, source)) return false;
    BuildMipChain(source, mipmaps, nonPowerOfTwo, largestSize, chain);
    return true;
}

bool LoadImageMipChain(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize,
                       std::vector<Core::SmartPointer<Surface>>& levels, int32_t& width, int32_t& height) {
    levels.clear();
    MipChain chain;
    const bool loaded = LoadImageMipChain(fileName, mipmaps, nonPowerOfTwo, largestSize, chain);
    width = chain.width;
    height = chain.height;
    if (!loaded) return false;
    for (MipLevel& level : chain.levels) {
        levels.push_back(Core::SmartPointer<Surface>(new Surface(level.width, level.height, std::move(level.pixels))));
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
