#pragma once
// Image files at the boundary to the operating system: PNG, BMP and JPG
// pictures decoded to 8-bit RGBA, and written back for tools and tests. The
// declared size of a file is checked before anything is decoded, so a hostile
// header cannot ask for a huge allocation.

#include <cstdint>
#include <string>
#include <vector>

namespace OS {

// 8-bit RGBA pixels, R first; row 0 is the top row of the picture, as the
// file stores it. Rows are packed with no gap: width * 4 bytes each.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

enum class ImageFileKind { PNG, BMP, JPG };

// Largest side and pixel count a decoded picture may have.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

// Decodes the engine path (resolved with ResolvePath) when its contents are a
// PNG, BMP or JPG picture of an accepted size. On failure the image is left
// empty and, when error is given, it receives the reason.
bool LoadImageFile(const std::string& enginePath, Image& image, std::string* error = nullptr);

// LoadImageFile in two steps: the whole file read (up to a size no picture
// the engine draws exceeds), then its bytes decoded.
bool ReadImageFile(const std::string& enginePath, std::vector<uint8_t>& data, std::string* error = nullptr);
bool DecodeImage(const std::vector<uint8_t>& data, Image& image, std::string* error = nullptr);

// Writes the picture as the named kind. BMP and JPG keep no alpha; quality
// (1..100) applies to JPG only.
bool WriteImageFile(const std::string& enginePath, const Image& image, ImageFileKind kind, int quality = 95);

}  // namespace OS
