#pragma once
// The one creator behind every layer builder: it turns an object record
// into a complete game object (animations, the object of its class, its
// collision object, its settings in a fixed order, its body) and hands it
// to the layer, which starts it at its next update.

#include <cstdint>

#include "game/content/MyGame_ObjectRecord.h"

namespace Collision2D {
class CollisionActor;
}
namespace Brimwork {
class GameObject;
class Layer;
}  // namespace Brimwork

namespace LevelContent {

// The program's part in a network game. On a client, the server owns
// collision and physics: sprites get neither a collision object nor a body.
class NetworkRole {
public:
    virtual ~NetworkRole() = default;
    virtual bool IsNetworkGame() const = 0;
    virtual bool IsServer() const = 0;
};

// What the game's network manager answers; a program without a game is not
// in a network game.
const NetworkRole& GameNetworkRole();

struct CreatorContext {
    // The layer the object joins and whose collision layer takes its
    // collision object.
    Brimwork::Layer* layer = nullptr;
    // The collision actors by index (COLLISION_ACTOR_COUNT entries); a
    // record whose actor is missing gets no collision object.
    Collision2D::CollisionActor* const* actors = nullptr;
    // Receives the new object as soon as it exists (no reference).
    Brimwork::GameObject** prototype = nullptr;
    // Null: the game's own role.
    const NetworkRole* role = nullptr;
};

// Builds the record's object and adds it to the layer; answers it, or null
// when the record names a class that cannot be built.
Brimwork::GameObject* CreateObject(const ObjectRecord& record, const CreatorContext& context);

// Hears the name of each call a creator makes on the objects it builds,
// just before the call; lets tools and tests follow the fixed order.
using CreatorObserver = void (*)(const char* call);
void SetCreatorObserver(CreatorObserver observer);

// The path of a particle texture: names written without an extension are
// pictures in PNG.
const char* ParticleTextureSuffix(const char* texture);

}  // namespace LevelContent
