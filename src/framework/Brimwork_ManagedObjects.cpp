#include "framework/Brimwork_ManagedObjects.h"

#include <algorithm>
#include <unordered_set>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Viewport.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics/Physics_PhysicsEngine.h"

namespace Brimwork {

namespace {

// Every object some holder has, across all holders. Holders live on the main
// thread only, as the scripts that hand objects over do.
std::unordered_set<const Core::Object*>& Held() {
    static auto* held = new std::unordered_set<const Core::Object*>();  // outlives every holder
    return *held;
}

using Parts = std::vector<Core::Object*>;

// What the owner lets go of itself when it goes (it holds a reference to
// each, or deletes it), as far as a script can name it: one of these deleted
// outright by a holder would be freed again by its owner.
void AddOwnParts(Core::Object& owner, Parts& parts) {
    if (auto* game = dynamic_cast<Game*>(&owner)) {
        parts.insert(parts.end(), {game->GetCurrentLevel(), game->GetPhysicsEngine(), game->GetKeyboard(),
                                   game->GetMouse()});
    } else if (auto* level = dynamic_cast<Level*>(&owner)) {
        for (int32_t i = 0; i < level->GetLayersCount(); ++i)
            parts.push_back(level->GetLayer(static_cast<uint32_t>(i)));
        for (int32_t i = 0; i < level->GetViewportsCount(); ++i)
            parts.push_back(level->GetViewport(static_cast<uint32_t>(i)));
        parts.push_back(level->GetJukeBox());
    } else if (auto* layer = dynamic_cast<Layer*>(&owner)) {
        std::vector<GameObject*> objects;
        layer->GetGameObjects(objects);
        parts.insert(parts.end(), objects.begin(), objects.end());
        for (const auto& waiting : layer->GetPendingAdditions()) parts.push_back(waiting.Get());
    } else if (auto* system = dynamic_cast<ParticleSystem*>(&owner)) {
        parts.push_back(system->GetEmitter());
    }
}

// What the owner was handed by "AddManagedObject".
void AddManagedParts(Core::Object& owner, Parts& parts) {
    const ManagedObjects* managed = nullptr;
    if (auto* game = dynamic_cast<Game*>(&owner))
        managed = &game->GetManagedObjects();
    else if (auto* level = dynamic_cast<Level*>(&owner))
        managed = &level->GetManagedObjects();
    else if (auto* object = dynamic_cast<GameObject*>(&owner))
        managed = &object->GetManagedObjects();
    else if (auto* emitter = dynamic_cast<ParticleEmitter*>(&owner))
        managed = &emitter->GetManagedObjects();
    if (managed) parts.insert(parts.end(), managed->GetObjects().begin(), managed->GetObjects().end());
}

// Whether the holder is among what owner keeps, directly or through what it
// keeps in turn: a layer its objects, a level its layers, a particle system
// its emitter, any holder what it was handed.
bool Holds(Core::Object& owner, const Core::Object& holder) {
    std::unordered_set<const Core::Object*> seen{&owner};
    Parts pending{&owner};
    while (!pending.empty()) {
        Core::Object* next = pending.back();
        pending.pop_back();
        Parts parts;
        AddOwnParts(*next, parts);
        AddManagedParts(*next, parts);
        for (Core::Object* part : parts) {
            if (!part) continue;
            if (part == &holder) return true;
            if (seen.insert(part).second) pending.push_back(part);
        }
    }
    return false;
}

}  // namespace

const char* ManagedObjects::Refusal(Core::Object& holder, Core::Object& object) {
    if (&object == &holder) return "AddManagedObject: an object cannot be handed to itself";
    // The game holds every level and, through them, everything in play; a
    // holder deleting it would end the program under its own feet.
    if (dynamic_cast<Game*>(&object) || Holds(object, holder))
        return "AddManagedObject: the object holds its new holder";
    Parts own;
    AddOwnParts(holder, own);
    if (std::find(own.begin(), own.end(), &object) != own.end())
        return "AddManagedObject: the holder already owns the object and deletes it itself";
    return nullptr;
}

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
