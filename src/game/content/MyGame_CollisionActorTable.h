#pragma once
// The collision geometry of every game sprite: the game's collision actors,
// rebuilt each time a level is created and deleted when the level goes. The
// level content attaches actor n to a sprite as collision actor index n - 1,
// so the actors must reach their owner complete and in actor order.

#include <cstdint>
#include <functional>
#include <vector>

namespace Collision2D {
class CollisionActor;
}

// How many collision actors the game builds for every level.
constexpr int32_t COLLISION_ACTOR_COUNT = 89;

// Receives each finished actor with its collision actor index (0 for actor 1)
// and takes ownership of it, with its animations, frames and shapes.
using CollisionActorSink = std::function<void(int32_t index, Collision2D::CollisionActor* actor)>;

// Builds the game's actors in actor order, each with one animation per
// sprite animation and one frame per animation frame, every rectangle and
// shape with its mirrored forms, and hands each to the sink once complete.
// If building fails part way, the unfinished actor is freed and the ones
// already handed over stay with the sink's owner.
void CreateCollisionActors(const CollisionActorSink& sink);

// Deletes every actor of the list with its animations, frames and shapes (the
// actor and animation lists do not own what they hold) and empties the list.
void DeleteCollisionActors(std::vector<Collision2D::CollisionActor*>& actors);
