#pragma once
// Objects handed over to a game object, a level or the game by the script
// method "AddManagedObject", each under a name: kept without a reference
// and deleted outright by their holder, whatever their counts say.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Brimwork {

class ManagedObjects {
public:
    ManagedObjects() = default;
    ManagedObjects(const ManagedObjects&) = delete;
    ManagedObjects& operator=(const ManagedObjects&) = delete;
    ~ManagedObjects() { DeleteAll(); }

    // No check for duplicates is made.
    void Add(Core::Object* object, const Core::String& name) {
        m_objects.push_back(object);
        m_names.push_back(name);
    }
    int32_t GetCount() const { return static_cast<int32_t>(m_objects.size()); }
    const std::vector<Core::Object*>& GetObjects() const { return m_objects; }
    const std::vector<Core::String>& GetNames() const { return m_names; }

    // Empties both lists first, so an object that hands over more while it
    // dies does not disturb the walk; then deletes every non-null entry.
    void DeleteAll() {
        std::vector<Core::Object*> objects;
        objects.swap(m_objects);
        m_names.clear();
        for (Core::Object* object : objects) delete object;
    }

private:
    std::vector<Core::Object*> m_objects;
    std::vector<Core::String> m_names;
};

}  // namespace Brimwork
