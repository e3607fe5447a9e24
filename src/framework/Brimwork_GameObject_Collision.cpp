#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

// filled in shortly
void GameObject::AddCollision(Collision2D::MainCollisionObject*, int32_t) {}
void GameObject::RemoveCollision() {}
Collision2D::DynamicObject* GameObject::GetDynamicObject() const { return nullptr; }
Collision2D::TileMap* GameObject::GetTileMapCollisionObject() const { return nullptr; }
bool GameObject::ObjectInCollision() const { return false; }
CollisionQuery GameObject::GetCollisionQuery() const { return CollisionQuery(); }

}  // namespace Brimwork
