// Pictures for textures: the first input byte picks the file name's suffix
// (.PNG, .BMP, .JPG, or another one for the raw surface file) and the mip
// chain's switches, the second the largest texture side; the rest is the
// file. Each input is loaded as a surface and as a texture's levels, without
// a GL context. PNG chunks get their checksums set right unless the
// selector's bit 4 says not to, so mutated headers reach the decoder.

#include "fuzz/Fuzz_Harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/OS_Image.h"
#include "renderer/Renderer_PictureCache.h"
#include "renderer/Renderer_Surface.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_TempFolder.h"

namespace {

const char* const kSuffixes[4] = {".PNG", ".bmp", ".Jpg", ".raw"};

std::string WriteInput(const uint8_t* bytes, size_t count, const char* suffix) {
    return Fuzz::WriteScratchFile(std::string("input") + suffix, bytes, count);
}

void CheckSurface(const Renderer::Surface& surface) {
    const int64_t bytes = int64_t(surface.GetWidth()) * surface.GetHeight() * 4;
    if (surface.GetWidth() <= 0 || surface.GetHeight() <= 0 || surface.GetPitch() != surface.GetWidth() * 4 ||
        !surface.GetPixels())
        std::abort();
    // Touch the last pixel: the buffer must hold what the sizes claim.
    volatile uint8_t sink = surface.GetPixels()[bytes - 1];
    (void)sink;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes = TestSupport::ReadBytes(path);
    if (bytes.empty()) std::abort();
    return bytes;
}

// The raw surface file of a surface: format, width, height, pitch, pixels.
std::vector<uint8_t> RawFile(const Renderer::Surface& surface) {
    std::vector<uint8_t> bytes;
    for (int32_t v : {surface.GetFormat(), surface.GetWidth(), surface.GetHeight(), surface.GetPitch()})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
    bytes.insert(bytes.end(), surface.GetPixels(), surface.GetPixels() + size_t(surface.GetPitch()) * surface.GetHeight());
    return bytes;
}

// Recomputes the checksum of every whole chunk after the PNG signature.
void FixPngChecksums(std::vector<uint8_t>& file) {
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint64_t length = (uint64_t(file[at]) << 24) | (uint64_t(file[at + 1]) << 16) |
                                (uint64_t(file[at + 2]) << 8) | file[at + 3];
        if (at + 12 + length > file.size()) break;
        const uint32_t crc = TestSupport::Crc32(&file[at + 4], size_t(length) + 4);
        const size_t where = at + 8 + size_t(length);
        for (int i = 0; i < 4; ++i) file[where + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at = where + 4;
    }
}

std::vector<uint8_t> WithSelector(uint8_t selector, uint8_t largest, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> input{selector, largest};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

}  // namespace

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const uint8_t selector = data[0];
    const bool mipmaps = selector & 4;
    const bool nonPowerOfTwo = selector & 8;
    const int32_t largestSize = int32_t(1) << (data[1] % 15);
    std::vector<uint8_t> file(data + 2, data + size);
    if (!(selector & 16) && file.size() >= 8 && file[0] == 0x89 && file[1] == 'P') FixPngChecksums(file);
    const std::string path = WriteInput(file.data(), file.size(), kSuffixes[selector & 3]);

    {
        Core::SmartPointer<Renderer::Surface> surface(new Renderer::Surface(path.c_str()));
        CheckSurface(*surface);
    }
    std::vector<Core::SmartPointer<Renderer::Surface>> levels;
    int32_t width = 0, height = 0;
    const bool loaded =
        Renderer::LoadImageMipChain(path.c_str(), mipmaps, nonPowerOfTwo, largestSize, levels, width, height);
    if (loaded) {
        if (levels.empty() || levels.size() > 32 || width <= 0 || height <= 0) std::abort();
        for (const auto& level : levels) {
            CheckSurface(*level);
            if (level->GetWidth() > largestSize || level->GetHeight() > largestSize) std::abort();
        }
    }
    // The picture cache hands out the same levels, kept or decoded, and
    // refuses what the loader refuses.
    Renderer::PictureCache cache(size_t(8) << 20);
    for (int pass = 0; pass < 2; ++pass) {
        const auto chain = cache.Load(path.c_str(), mipmaps, nonPowerOfTwo, largestSize);
        if ((chain != nullptr) != loaded) std::abort();
        if (!chain) continue;
        if (chain->levels.size() != levels.size() || chain->width != width || chain->height != height) std::abort();
        for (size_t i = 0; i < levels.size(); ++i) {
            const Renderer::MipLevel& level = chain->levels[i];
            if (level.width != levels[i]->GetWidth() || level.height != levels[i]->GetHeight() ||
                !std::equal(level.pixels.begin(), level.pixels.end(), levels[i]->GetPixels()))
                std::abort();
        }
    }
    if (cache.GetByteCount() > cache.GetByteLimit()) std::abort();
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    // A small picture with opaque, half and fully transparent pixels, so
    // the bleeding and the alpha weighting have work.
    OS::Image picture;
    picture.width = 5;
    picture.height = 3;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            picture.pixels.push_back(static_cast<uint8_t>(40 * x));
            picture.pixels.push_back(static_cast<uint8_t>(80 * y));
            picture.pixels.push_back(static_cast<uint8_t>(200 - 30 * x));
            picture.pixels.push_back(static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : (x % 2 ? 128 : 255)));
        }
    }
    const std::string& directory = Fuzz::ScratchFolder();
    const struct {
        OS::ImageFileKind kind;
        const char* name;
        uint8_t selector;
    } images[] = {{OS::ImageFileKind::PNG, "picture.PNG", 0 | 4},
                  {OS::ImageFileKind::BMP, "picture.bmp", 1 | 4 | 8},
                  {OS::ImageFileKind::JPG, "picture.Jpg", 2}};
    for (const auto& image : images) {
        const std::string path = directory + "/" + image.name;
        if (!OS::WriteImageFile(path, picture, image.kind, 60)) std::abort();
        seeds.Add(image.name, WithSelector(image.selector, 4, FileBytes(path)));
    }
    Core::SmartPointer<Renderer::Surface> surface(Renderer::Surface::FromImage(picture));
    seeds.Add("picture.raw", WithSelector(3, 4, RawFile(*surface)));

    const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    seeds.AddWord(png, sizeof png);
    seeds.AddWord("IHDR");
    seeds.AddWord("IDAT");
    seeds.AddWord("IEND");
    seeds.AddWord("PLTE");
    seeds.AddWord("tRNS");
    seeds.AddWord("BM");
    const uint8_t jpegMarkers[][2] = {{0xFF, 0xD8}, {0xFF, 0xC0}, {0xFF, 0xC2}, {0xFF, 0xC4},
                                      {0xFF, 0xDA}, {0xFF, 0xDB}, {0xFF, 0xD9}};
    for (const auto& marker : jpegMarkers) seeds.AddWord(marker, 2);
}
