/*
 * Loads pictures in two steps: ReadImageFile pulls the whole file into memory under a byte cap,
 * and DecodeImage turns those bytes into packed RGBA rows; LoadImageFile chains the two. Before
 * SDL_image sees the bytes, ProbeImage reads the type and declared size from the header alone, and
 * sizes beyond kMaxImageSide or kMaxImagePixels are refused. The decoded surface must then match
 * that size. It is converted to RGBA32 when needed and copied row by row to drop SDL's row
 * padding. WriteImageFile goes the other way, wrapping the pixels in an SDL surface and saving it.
 */
#include "os/OS_Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "os/OS_Path.h"

namespace OS {

namespace {

// Files above this size are not pictures the engine draws.
constexpr long kMaxImageFileBytes = 256L * 1024 * 1024;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

uint32_t ReadBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t ReadLE16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The declared size and SDL type name of a PNG, BMP or JPG held in data, read
// from its header alone. False for anything else or a header that is cut off.
bool ProbeImage(const std::vector<uint8_t>& data, int64_t& width, int64_t& height, const char*& type) {
    const size_t n = data.size();
    const uint8_t* p = data.data();
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 8-byte signature is followed by the first chunk's 4-byte length and its type at offset
    // 12, so the IHDR data begins at 16, with width and height as big-endian 32-bit values; 24
    // bytes cover both.
    if (n >= 24 && std::memcmp(p, kPngSignature, 8) == 0) {
        if (std::memcmp(p + 12, "IHDR", 4) != 0) return false;
        width = ReadBE32(p + 16);
        height = ReadBE32(p + 20);
        type = "PNG";
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        const uint32_t headerSize = ReadLE32(p + 14);
        // A 12-byte header holds 16-bit sizes; one of 40 bytes or more holds signed 32-bit sizes.
        // A negative width stays negative here and is refused by DecodeImage.
        if (headerSize == 12) {
            width = ReadLE16(p + 18);
            height = ReadLE16(p + 20);
        } else if (headerSize >= 40) {
            width = int32_t(ReadLE32(p + 18));
            height = int32_t(ReadLE32(p + 22));
            if (height < 0) height = -height;  // rows stored top-down
        } else {
            return false;
        }
        type = "BMP";
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        // Walk the marker segments up to the frame header.
        size_t i = 2;
        // Each step needs a 0xFF and a marker byte. A segment's big-endian length counts its own
        // two bytes, so i + length lands on the next marker.
        while (i + 1 < n) {
            if (p[i] != 0xFF) return false;
            while (i < n && p[i] == 0xFF) ++i;  // fill bytes
            if (i >= n) return false;
            const uint8_t marker = p[i++];
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
            if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the data
            if (i + 2 > n) return false;
            const uint32_t length = ReadBE16(p + i);
            if (length < 2 || i + length > n) return false;
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // The frame segment holds its length, one further byte, then height and width as
                // 16-bit big-endian values, so it needs at least 7 bytes; the check i + length <=
                // n above already keeps all 7 inside data.
                if (length < 7) return false;
                height = ReadBE16(p + i + 3);
                width = ReadBE16(p + i + 5);
                type = "JPG";
                return true;
            }
            i += length;
        }
        return false;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        SetError(error, "cannot open " + path);
        return false;
    }
    // The size comes from seeking to the end, so a file over kMaxImageFileBytes fails before any
    // memory is reserved.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxImageFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(size));
        // An empty file reads as success with no bytes, which DecodeImage then refuses as no known
        // picture; a short read fails.
        ok = size == 0 || std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    if (!ok) SetError(error, "cannot read " + path);
    return ok;
}

}  // namespace

bool LoadImageFile(const std::string& enginePath, Image& image, std::string* error) {
    image = Image();
    std::vector<uint8_t> data;
    // The decode runs only when the read succeeded; either failure leaves image empty, as it was
    // reset above.
    return ReadImageFile(enginePath, data, error) && DecodeImage(data, image, error);
}

bool ReadImageFile(const std::string& enginePath, std::vector<uint8_t>& data, std::string* error) {
    data.clear();
    if (ReadWholeFile(ResolvePath(enginePath), data, error)) return true;
    // ReadWholeFile may already have resized data before a short read, so data is cleared again to
    // leave nothing behind.
    data.clear();
    return false;
}

bool DecodeImage(const std::vector<uint8_t>& data, Image& image, std::string* error) {
    image = Image();

    int64_t width = 0, height = 0;
    const char* type = nullptr;
    if (!ProbeImage(data, width, height, type)) {
        SetError(error, "not a PNG, BMP or JPG picture");
        return false;
    }
    // Example: 16384 x 1024 is exactly 16,777,216 pixels and passes, while 16384 x 1025 exceeds
    // kMaxImagePixels and is refused even though each side is within kMaxImageSide. The product is
    // only reached once both sides are at most 16384, so it cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        SetError(error, "picture size out of range");
        return false;
    }

    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), int(data.size()));
    if (!stream) {
        SetError(error, SDL_GetError());
        return false;
    }
    // With the free flag set, SDL_image closes the stream itself, so no path below closes it.
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, type);
    if (!decoded) {
        SetError(error, IMG_GetError());
        return false;
    }
    // A picture decoded straight to RGBA without a colour key is used as it
    // is: converting it would only copy it.
    SDL_Surface* rgba = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_HasColorKey(decoded)) {
        rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        // The original surface is freed whether or not conversion succeeded; a failed conversion
        // leaves rgba null, which the next check catches.
        SDL_FreeSurface(decoded);
    }
    if (!rgba) {
        SetError(error, SDL_GetError());
        return false;
    }
    // The decoder must agree with the header that was checked.
    if (rgba->w != width || rgba->h != height) {
        SDL_FreeSurface(rgba);
        SetError(error, "decoded size differs from the header");
        return false;
    }

    image.width = rgba->w;
    image.height = rgba->h;
    // Example: a picture 3 pixels wide gives rowBytes 12, while the surface's pitch may be larger.
    // Copying each row from its pitch offset drops that padding, so the image rows come out
    // packed.
    const size_t rowBytes = size_t(rgba->w) * 4;
    image.pixels.resize(rowBytes * size_t(rgba->h));
    // Surfaces that need no locking count as locked. A failed lock skips the copy, and the image
    // is reset below once the surface is freed.
    const bool locked = SDL_MUSTLOCK(rgba) ? SDL_LockSurface(rgba) == 0 : true;
    if (locked) {
        const uint8_t* source = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(image.pixels.data() + rowBytes * size_t(y), source + size_t(rgba->pitch) * size_t(y), rowBytes);
        if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    if (!locked) {
        image = Image();
        SetError(error, "cannot lock the decoded picture");
        return false;
    }
    return true;
}

bool WriteImageFile(const std::string& enginePath, const Image& image, ImageFileKind kind, int quality) {
    // Refuses an empty picture, or one whose pixel vector is not exactly width * height * 4 bytes,
    // because the surface below reads rows of width * 4 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;
    // SDL's call takes a non-const pixel pointer, hence the const_cast; the pitch is width * 4,
    // matching the packed rows.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const std::string path = ResolvePath(enginePath);
    int status = -1;
    switch (kind) {
        case ImageFileKind::PNG:
            status = IMG_SavePNG(surface, path.c_str());
            break;
        case ImageFileKind::BMP: {
            // BMP is written from a 24-bit conversion without alpha. If that conversion fails,
            // status stays -1 and the call answers false.
            SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGR24, 0);
            if (rgb) {
                status = SDL_SaveBMP(rgb, path.c_str());
                SDL_FreeSurface(rgb);
            }
            break;
        }
        case ImageFileKind::JPG:
            // quality is passed to SDL_image unchanged.
            status = IMG_SaveJPG(surface, path.c_str(), quality);
            break;
    }
    SDL_FreeSurface(surface);
    return status == 0;
}

}  // namespace OS
