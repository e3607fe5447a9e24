// The game object's side of collision: attaching and removing its collision
// object by id, and reaching that object and its results.

#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_MainCollisionObject.h"
#include "collision/Collision_TileMap.h"
#include "framework/Brimwork_GameEngines.h"
#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

void GameObject::AddCollision(Collision2D::MainCollisionObject* object, int32_t layer) {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    if (object && engine && engine->GetObject(m_collisionId) == object) return;  // it is ours already
    // An object that another game object holds stays with it: two slots
    // holding one collision object would free it twice.
    if (object && object->GetOwner() && object->GetOwner() != this) return;
    RemoveCollision();
    if (!object || !engine) return;
    object->SetOwner(this);
    m_collisionId = engine->AddObject(object, layer, m_position);
    // Not taken: the collision object stays the caller's, owned by nobody.
    if (m_collisionId == 0) object->SetOwner(nullptr);
}

void GameObject::RemoveCollision() {
    if (m_collisionId == 0) return;
    if (Collision2D::CollisionEngine* engine = GetGameCollisionEngine()) engine->RemoveObject(m_collisionId);
    m_collisionId = 0;
}

Collision2D::DynamicObject* GameObject::GetDynamicObject() const {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    return engine ? engine->GetDynamicObject(m_collisionId) : nullptr;
}

Collision2D::TileMap* GameObject::GetTileMapCollisionObject() const {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    Collision2D::MainCollisionObject* object = engine ? engine->GetObject(m_collisionId) : nullptr;
    if (!object || object->GetKind() != Collision2D::KIND_TILE_MAP) return nullptr;
    return static_cast<Collision2D::TileMap*>(object);
}

bool GameObject::ObjectInCollision() const {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    return engine && engine->ObjectInCollision(m_collisionId);
}

CollisionQuery GameObject::GetCollisionQuery() const {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    return CollisionQuery(engine ? engine->GetCollisionBuffer(m_collisionId) : nullptr);
}

}  // namespace Brimwork
