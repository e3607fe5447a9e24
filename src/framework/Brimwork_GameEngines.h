#pragma once
// The engines of the one game as the framework's objects reach them: null
// without a game (objects made outside a game, in tools and tests), and the
// engines ignore the id 0 of an object that has nothing in them.

#include "framework/Brimwork_Game.h"

namespace Brimwork {

inline Collision2D::CollisionEngine* GetGameCollisionEngine() {
    Game* game = Game::GetInstance();
    return game ? game->GetCollisionEngine() : nullptr;
}

inline Physics2D::PhysicsEngine* GetGamePhysicsEngine() {
    Game* game = Game::GetInstance();
    return game ? game->GetPhysicsEngine() : nullptr;
}

}  // namespace Brimwork
