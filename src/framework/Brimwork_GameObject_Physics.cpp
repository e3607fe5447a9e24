// A game object's rigid body: made from mass properties, kept in step with
// the object through the body's two callbacks, and steered by id through
// the physics engine.

#include <cmath>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"

namespace Brimwork {

namespace {

// The engine is looked up through the game on every call rather than kept, so each method below
// answers false, zero or nothing when there is no game or the game has no physics engine.
Physics2D::PhysicsEngine* Physics() {
    Game* game = Game::GetInstance();
    return game ? game->GetPhysicsEngine() : nullptr;
}

}  // namespace

// A physics id of 0 means the object has no body, so a second call while a body exists returns
// false and changes nothing. The body gets this object as its callback data and starts at the
// object's current position and angle, so the engine's later moves reach the object through
// BodyPositionCallback.
bool GameObject::AddPhysicalProperties(const Physics2D::MassProperties& massProperties, int32_t integratorKind) {
    if (m_physicsId != 0) return false;
    Physics2D::PhysicsEngine* physics = Physics();
    if (!physics) return false;
    Core::SmartPointer<Physics2D::RigidBody> body(CORE_NEW Physics2D::RigidBody(
        massProperties, integratorKind, &GameObject::BodyPositionCallback, &GameObject::BodyOldPositionCallback, this));
    body->SetPosition(m_position);
    body->SetOrientation(m_rotationAngle);
    // An id of 0 from the engine counts as a refusal; m_physicsId then stays 0, so a later call
    // may try again.
    m_physicsId = physics->AddRigidBody(body);
    return m_physicsId != 0;
}

bool GameObject::RemovePhysicalProperties() {
    if (m_physicsId == 0) return false;
    if (Physics2D::PhysicsEngine* physics = Physics()) physics->RemoveRigidBody(m_physicsId);
    // The id is cleared even when no engine could be reached, so the object never names a body
    // afterwards.
    m_physicsId = 0;
    return true;
}

bool GameObject::SetMassProperties(const Physics2D::MassProperties& massProperties) {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->SetMassProperties(m_physicsId, massProperties);
}

Physics2D::MassProperties GameObject::GetMassProperties() const {
    // Returned unchanged, with zero values, when there is no engine or the engine fills nothing in
    // for this id.
    Physics2D::MassProperties properties(0.0f, 0.0f, Math::Vector2D(0.0f, 0.0f));
    if (Physics2D::PhysicsEngine* physics = Physics()) physics->GetMassProperties(m_physicsId, properties);
    return properties;
}

bool GameObject::GetCenterOfMass(Math::Vector2D& centre) const {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->GetRigidBodyCenterOfMass(m_physicsId, centre);
}

bool GameObject::SetVelocity(const Math::Vector2D& velocity) {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->SetRigidBodyVelocity(m_physicsId, velocity);
}

bool GameObject::GetVelocity(Math::Vector2D& velocity) const {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->GetRigidBodyVelocity(m_physicsId, velocity);
}

bool GameObject::SetAngularVelocity(float degreesPerSecond) {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->SetRigidBodyAngularVelocity(m_physicsId, degreesPerSecond);
}

float GameObject::GetAngularVelocity() const {
    float degreesPerSecond = 0.0f;
    Physics2D::PhysicsEngine* physics = Physics();
    // Zero stands for both a still body and a failed query, so a caller cannot tell the two apart
    // from this result.
    if (!physics || !physics->GetRigidBodyAngularVelocity(m_physicsId, degreesPerSecond)) return 0.0f;
    return degreesPerSecond;
}

bool GameObject::SetSpeed(float speed) {
    Math::Vector2D velocity;
    // Keeps the direction and replaces the length: a velocity of (3, 4) with speed 10 normalizes
    // to (0.6, 0.8) and is set to (6, 8).
    if (!GetVelocity(velocity)) return false;
    // A vector too short to have a direction stays as it is, so a body at
    // rest does not start moving.
    velocity.Normalize();
    return SetVelocity(velocity * speed);
}

bool GameObject::GetSpeed(float& speed) const {
    Math::Vector2D velocity;
    if (!GetVelocity(velocity)) return false;
    speed = velocity.Length();
    return true;
}

bool GameObject::SetVelocityDirection(const Math::Vector2D& direction) {
    Math::Vector2D velocity;
    if (!GetVelocity(velocity)) return false;
    // Keeps the length and replaces the direction: a velocity of (6, 8) has speed 10, and a
    // direction of (0, 2) becomes (0, 1), giving (0, 10).
    const float speed = velocity.Length();
    Math::Vector2D unit = direction;
    unit.Normalize();
    return SetVelocity(unit * speed);
}

bool GameObject::GetVelocityDirection(Math::Vector2D& direction) const {
    Math::Vector2D velocity;
    if (!GetVelocity(velocity)) return false;
    // A body at rest reports the zero vector as its direction.
    velocity.Normalize();
    direction = velocity;
    return true;
}

bool GameObject::AddForce(const Core::SmartPointer<Physics2D::Force>& force) {
    Physics2D::PhysicsEngine* physics = Physics();
    // The id the engine hands back for the new force is dropped here, so this call gives its
    // caller no id to remove that one force with later.
    uint32_t forceId = 0;
    return physics && physics->AddRigidBodyForce(m_physicsId, force, forceId);
}

bool GameObject::RemoveForce(int32_t forceId) {
    Physics2D::PhysicsEngine* physics = Physics();
    // A negative id from a caller becomes a large unsigned one, such as -1 to 4294967295, which
    // the engine must then look up like any other.
    return physics && physics->RemoveRigidBodyForce(m_physicsId, static_cast<uint32_t>(forceId));
}

bool GameObject::RemoveAllForces() {
    Physics2D::PhysicsEngine* physics = Physics();
    return physics && physics->RemoveAllRigidBodyForces(m_physicsId);
}

// Puts both callbacks back on every non-null body in the list; the callback data each body already
// holds is left as it is.
void GameObject::RestoreBodyCallbacks(const std::vector<Core::SmartPointer<Physics2D::RigidBody>>& bodies) {
    for (const Core::SmartPointer<Physics2D::RigidBody>& body : bodies) {
        if (!body) continue;
        body->SetPositionCallback(&GameObject::BodyPositionCallback);
        body->SetOldPositionCallback(&GameObject::BodyOldPositionCallback);
    }
}

// The engine's way of moving the object: the body's position and orientation are copied into the
// object's current position and angle.
void GameObject::BodyPositionCallback(Physics2D::RigidBody* body, void* data) {
    // A restored body may not have found its object again.
    if (!body || !data) return;
    GameObject* owner = static_cast<GameObject*>(data);
    owner->SetPosition(body->GetPosition());
    owner->SetRotationAngle(body->GetOrientation());
}

// Same as BodyPositionCallback, but fills the object's old position and old angle with the body's
// values.
void GameObject::BodyOldPositionCallback(Physics2D::RigidBody* body, void* data) {
    if (!body || !data) return;
    GameObject* owner = static_cast<GameObject*>(data);
    owner->SetOldPosition(body->GetPosition());
    owner->SetOldRotationAngle(body->GetOrientation());
}

}  // namespace Brimwork
