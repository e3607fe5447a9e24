#include "framework/Brimwork_ManagedObjects.h"

#include <unordered_set>

namespace Brimwork {

namespace {

// Every object some holder has, across all holders. Holders live on the main
// thread only, as the scripts that hand objects over do.
std::unordered_set<const Core::Object*>& Held() {
    static auto* held = new std::unordered_set<const Core::Object*>();  // outlives every holder
    return *held;
}

}  // namespace

bool ManagedObjects::Add(Core::Object* object, const Core::String& name) {
    if (object && !Held().insert(object).second) return false;
    m_objects.push_back(object);
    m_names.push_back(name);
    return true;
}

bool ManagedObjects::IsManaged(const Core::Object* object) { return object && Held().count(object) != 0; }

void ManagedObjects::DeleteAll() {
    std::vector<Core::Object*> objects;
    objects.swap(m_objects);
    m_names.clear();
    for (Core::Object* object : objects) {
        if (!object) continue;
        // Let go first: the address may be handed out again by the time the
        // deletion returns.
        Held().erase(object);
        delete object;
    }
}

}  // namespace Brimwork
