/*
 * Caches decoded mip chains in a most-recently-used list, with a hash map from key to list
 * position. The key combines the resolved path and the load settings. One mutex guards every
 * member; decoding runs outside it.
 */
#include "renderer/Renderer_PictureCache.h"

#include <utility>

#include "os/OS_Image.h"
#include "os/OS_Path.h"

namespace Renderer {

PictureCache& PictureCache::GetGlobal() {
    static PictureCache cache;
    return cache;
}

std::shared_ptr<const MipChain> PictureCache::Load(const char* fileName, bool mipmaps, bool nonPowerOfTwo,
                                                   int32_t largestSize) {
    if (!IsImageFileName(fileName)) return nullptr;
    std::vector<uint8_t> fileBytes;
    // The file is read even on a hit, because its bytes are compared with the kept ones to notice
    // a changed file.
    if (!OS::ReadImageFile(fileName, fileBytes)) return nullptr;
    std::string key = OS::ResolvePath(fileName);
    key += '\n';
    key += mipmaps ? 'm' : '-';
    key += nonPowerOfTwo ? 'n' : '-';
    // For example, mipmaps on, power-of-two only and largest size 256 give the resolved path, a
    // newline, then "m-256", so each combination of settings has its own entry.
    key += std::to_string(largestSize);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_byKey.find(key);
        if (found != m_byKey.end()) {
            if (found->second->fileBytes == fileBytes) {
                // Splice moves the hit to the front without invalidating the iterator stored in
                // m_byKey.
                m_order.splice(m_order.begin(), m_order, found->second);
                ++m_hits;
                return found->second->chain;
            }
            Erase(found->second);  // the file changed since
        }
        // A miss is counted even when decoding below then fails.
        ++m_misses;
    }

    // Decoded without the lock, from the very bytes compared next time.
    OS::Image image;
    if (!OS::DecodeImage(fileBytes, image)) return nullptr;
    auto chain = std::make_shared<MipChain>();
    BuildMipChain(image, mipmaps, nonPowerOfTwo, largestSize, *chain);
    // The key is charged twice because it is stored in both the entry and the map.
    const size_t bytes = chain->GetByteCount() + fileBytes.size() + 2 * key.size() + sizeof(Entry);

    std::lock_guard<std::mutex> lock(m_mutex);
    // Returning an oversized chain here also keeps m_byteLimit - bytes below from wrapping around
    // as unsigned.
    if (bytes > m_byteLimit) return chain;
    auto found = m_byKey.find(key);
    if (found != m_byKey.end()) Erase(found->second);  // another thread kept one meanwhile
    // Evicts from the back until the new entry fits; with a 64 MiB limit, 60 MiB held and a 10 MiB
    // entry, it trims to 54 MiB.
    TrimTo(m_byteLimit - bytes);
    m_order.push_front(Entry{key, std::move(fileBytes), chain, bytes});
    m_byKey.emplace(std::move(key), m_order.begin());
    m_byteCount += bytes;
    return chain;
}

// The key is read from the entry before the list node holding it is erased.
void PictureCache::Erase(Order::iterator it) {
    m_byteCount -= it->bytes;
    m_byKey.erase(it->key);
    m_order.erase(it);
}

void PictureCache::TrimTo(size_t bytes) {
    while (m_byteCount > bytes && !m_order.empty()) Erase(std::prev(m_order.end()));
}

void PictureCache::SetByteLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byteLimit = bytes;
    TrimTo(bytes);
}

size_t PictureCache::GetByteLimit() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_byteLimit;
}

size_t PictureCache::GetByteCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_byteCount;
}

size_t PictureCache::GetEntryCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order.size();
}

uint64_t PictureCache::GetHitCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hits;
}

uint64_t PictureCache::GetMissCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_misses;
}

// Hit and miss counts are left as they are; chains already handed out live on through their
// shared_ptr.
void PictureCache::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_order.clear();
    m_byKey.clear();
    m_byteCount = 0;
}

}  // namespace Renderer
