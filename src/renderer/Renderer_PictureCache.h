#pragma once
// The mip chains of the pictures textures were made from, kept for the whole
// process so that a texture made again from an unchanged file (the next level
// using the same picture, a reload) skips decoding and resampling. Textures
// themselves are still made and deleted when the engine asks; only their
// pixel data outlives them here. An entry is used only while the file it
// was made from still holds exactly the same bytes (compared in full: a
// modification time can miss a rewrite within the clock's granularity). The
// cache holds at most its byte limit, the kept file bytes included, dropping
// the least recently used chains first.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderer/Renderer_Surface.h"

namespace Renderer {

class PictureCache {
public:
    // Room for every picture of the game with its mip levels (about 46 MiB)
    // and some to spare.
    static constexpr size_t kDefaultByteLimit = size_t(64) << 20;

    explicit PictureCache(size_t byteLimit = kDefaultByteLimit) : m_byteLimit(byteLimit) {}
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The one the textures use.
    static PictureCache& GetGlobal();

    // The chain LoadImageMipChain makes of the file with these settings:
    // the kept one when the file's bytes are unchanged, else decoded now and
    // kept.
    // Null when the name is not an image name or the file does not decode.
    std::shared_ptr<const MipChain> Load(const char* fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize);

    // Drops chains until the cache holds no more than the limit; a chain
    // larger than the limit is handed out but never kept.
    void SetByteLimit(size_t bytes);
    size_t GetByteLimit() const;
    size_t GetByteCount() const;
    size_t GetEntryCount() const;
    // Loads answered from the cache and loads that decoded.
    uint64_t GetHitCount() const;
    uint64_t GetMissCount() const;
    void Clear();

private:
    struct Entry {
        std::string key;
        std::vector<uint8_t> fileBytes;
        std::shared_ptr<const MipChain> chain;
        size_t bytes = 0;
    };
    using Order = std::list<Entry>;  // most recently used first

    void Erase(Order::iterator it);
    void TrimTo(size_t bytes);

    mutable std::mutex m_mutex;
    Order m_order;
    std::unordered_map<std::string, Order::iterator> m_byKey;
    size_t m_byteLimit;
    size_t m_byteCount = 0;
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};

}  // namespace Renderer
