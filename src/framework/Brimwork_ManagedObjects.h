#pragma once
// Objects handed over to a game object, an emitter, a level or the game by
// the script method "AddManagedObject", each under a name: kept without a
// reference and deleted outright by their holder, whatever their counts say.
// An object has one holder at most: deleted by two, or twice by one, it would
// be freed twice.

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

    // Takes the object unless some holder (this one or another) already
    // has it; answers whether it was taken. A null entry is kept as given.
    bool Add(Core::Object* object, const Core::String& name);
    int32_t GetCount() const { return static_cast<int32_t>(m_objects.size()); }
    const std::vector<Core::Object*>& GetObjects() const { return m_objects; }
    const std::vector<Core::String>& GetNames() const { return m_names; }

    // Whether some holder has the object.
    static bool IsManaged(const Core::Object* object);

    // Why the holder must not be handed the object, or null when it may be.
    // Refused: the holder itself and whatever holds it, through any chain
    // (its layer, its level, the game, the particle system of an emitter,
    // a holder it was handed), which the holder would delete while they
    // still run it or hold it; and what the holder already lets go of itself
    // (a level's layers, viewports and jukebox, a particle system's emitter,
    // the game's level, engines and devices), which would be freed twice.
    // Anything else is taken: whoever hands it over answers for it.
    static const char* Refusal(Core::Object& holder, Core::Object& object);

    // Empties both lists first, so an object that hands over more while it
    // dies does not disturb the walk; then deletes every non-null entry.
    void DeleteAll();

private:
    std::vector<Core::Object*> m_objects;
    std::vector<Core::String> m_names;
};

}  // namespace Brimwork
