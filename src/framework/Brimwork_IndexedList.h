#pragma once
// Objects in the order they were appended, holding a reference to each,
// with an index from each object to its entries: finding an object, or
// taking all its entries out of a long list, walks nothing, and the other
// entries keep their order. An object may be listed more than once.

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/Core_Object.h"

namespace Brimwork {

template <class T>
class IndexedList {
public:
    using Entries = std::list<Core::SmartPointer<T>>;
    using const_iterator = typename Entries::const_iterator;

    IndexedList() = default;
    IndexedList(const IndexedList& other) { *this = other; }
    IndexedList& operator=(const IndexedList& other) {
        if (this == &other) return *this;
        clear();
        for (const auto& object : other) push_back(object);
        return *this;
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void push_back(const Core::SmartPointer<T>& object) {
        auto place = m_entries.insert(m_entries.end(), object);
        m_places.emplace(object.Get(), place);
    }
    void emplace_back(T* object) { push_back(Core::SmartPointer<T>(object)); }

    bool Contains(const T* object) const { return m_places.find(object) != m_places.end(); }

    // Takes out every entry of the object; answers how many there were. The
    // entries' references go only once the list is whole again.
    size_t EraseAll(const T* object) {
        auto [first, last] = m_places.equal_range(object);
        if (first == last) return 0;
        Entries leaving;
        size_t count = 0;
        for (auto it = first; it != last; ++it, ++count) leaving.splice(leaving.end(), m_entries, it->second);
        m_places.erase(first, last);
        return count;
    }

    // Takes out every entry of the objects in the set (anything that answers
    // Contains), in one pass over the list: for many objects leaving at once.
    template <class Set>
    void EraseEach(const Set& leaving) {
        size_t count = 0;
        for (const auto& entry : m_entries) count += leaving.Contains(entry.Get()) ? 1 : 0;
        if (count == 0) return;
        if (2 * count < m_entries.size()) {
            std::vector<const T*> erased;
            for (const auto& entry : m_entries)
                if (leaving.Contains(entry.Get())) erased.push_back(entry.Get());
            for (const T* object : erased) EraseAll(object);
            return;
        }
        // Most go: the rest make a new list, and the old entries go with it.
        IndexedList kept;
        for (const auto& entry : m_entries)
            if (!leaving.Contains(entry.Get())) kept.push_back(entry);
        m_entries.swap(kept.m_entries);
        m_places.swap(kept.m_places);
    }

    void clear() {
        Entries leaving;
        leaving.swap(m_entries);
        m_places.clear();
    }

private:
    Entries m_entries;
    std::unordered_multimap<const T*, typename Entries::iterator> m_places;
};

}  // namespace Brimwork
