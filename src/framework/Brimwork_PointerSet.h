#pragma once
// A set of object addresses in one flat table (open addressing): adding and
// asking cost no allocation per entry and touch neither the heap's nodes nor
// the objects, so that tens of thousands of entries come and go in a frame
// for little. It holds no references.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Brimwork {

template <class T>
class PointerSet {
public:
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    bool Contains(const T* pointer) const {
        if (!pointer || m_keys.empty()) return false;
        return m_keys[Find(pointer)] == pointer;
    }
    // False when it was there already; null is never kept.
    bool Insert(const T* pointer) {
        if (!pointer) return false;
        if (2 * (m_size + 1) > m_keys.size()) Grow();
        const size_t slot = Find(pointer);
        if (m_keys[slot] == pointer) return false;
        m_keys[slot] = pointer;
        ++m_size;
        return true;
    }
    // Room for that many entries without growing.
    void Reserve(size_t count) {
        while (2 * count > m_keys.size()) Grow();
    }
    void Clear() {
        if (m_size == 0) return;
        m_keys.assign(m_keys.size(), nullptr);
        m_size = 0;
    }

private:
    // Fibonacci hashing: the top bits of the product, which every bit of
    // the address stirs.
    size_t Find(const T* pointer) const {
        const size_t mask = m_keys.size() - 1;
        size_t slot = static_cast<size_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)) *
                                          0x9E3779B97F4A7C15ull >> m_shift);
        while (m_keys[slot] && m_keys[slot] != pointer) slot = (slot + 1) & mask;
        return slot;
    }
    void Grow() {
        std::vector<const T*> old;
        old.swap(m_keys);
        m_keys.assign(old.empty() ? 64 : 2 * old.size(), nullptr);
        m_shift = 64;
        for (size_t n = m_keys.size(); n > 1; n /= 2) --m_shift;
        for (const T* pointer : old) {
            if (pointer) m_keys[Find(pointer)] = pointer;
        }
    }

    std::vector<const T*> m_keys;  // a power of two long, at most half full
    size_t m_size = 0;
    unsigned m_shift = 64;
};

}  // namespace Brimwork
