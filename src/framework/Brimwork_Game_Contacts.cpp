// The game's contact builder: after the collision pass it turns each body's
// collision results into this frame's physics contacts.

#include "framework/Brimwork_Game.h"
#include "physics/Physics_PhysicsEngine.h"

namespace Brimwork {

// filled in shortly
void Game::BuildContacts(Physics2D::PhysicsEngine*, void*) {}

}  // namespace Brimwork
