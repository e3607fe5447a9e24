#include "framework/Brimwork_GameObject.h"

#include <algorithm>
#include <cmath>

#include "collision/Collision_CollisionEngine.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameEngines.h"
#include "framework/Brimwork_Layer.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "network/Brimwork_KivNet.h"
#include "script/Lua_ScriptCall.h"
#include "physics/Physics_MassProperties.h"
#include "physics/Physics_PhysicsEngine.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

// Ids fix the order in which a layer starts and updates its objects.
uint32_t s_idCounter = 0;

// A support chain longer than this can only come from damaged data; walking
// it further would not end.
constexpr int32_t MAX_SUPPORT_CHAIN = 1 << 20;

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(GameObject, "Brimwork::GameObject")

GameObject::GameObject() : m_transformationNode(CORE_NEW Engine::TransformationGroup()), m_id(s_idCounter++) {}

GameObject::GameObject(const GameObject& prototype)
    : Core::Object(prototype),
      m_scriptName(prototype.m_scriptName),
      m_scriptEnabled(prototype.m_scriptEnabled),
      m_scriptAttached(prototype.m_scriptAttached),
      m_transformationNode(CORE_NEW Engine::TransformationGroup()),
      m_position(prototype.m_position),
      m_center(prototype.m_center),
      m_rotationAngle(prototype.m_rotationAngle),
      m_name(prototype.m_name),
      m_scaleX(prototype.m_scaleX),
      m_scaleY(prototype.m_scaleY),
      m_opacity(prototype.m_opacity),
      m_modulationColor(prototype.m_modulationColor),
      m_lifeTime(prototype.m_lifeTime),
      m_age(prototype.m_age),
      m_zOrder(prototype.m_zOrder),
      m_id(s_idCounter++),
      m_destroyed(prototype.m_destroyed),
      m_destroyPending(prototype.m_destroyPending),
      m_transformEnabled(prototype.m_transformEnabled),
      m_detached(prototype.m_detached) {
    m_transformationNode->SetVisible(prototype.GetVisible(), true);
    if (Collision2D::CollisionEngine* collision = GetGameCollisionEngine())
        m_collisionId = collision->CloneObject(prototype.m_collisionId, m_position, this);
    if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine())
        m_physicsId = physics->CloneRigidBody(prototype.m_physicsId, this);
    m_sharedScript = prototype.m_script;
    if (prototype.m_scriptEnabled && prototype.m_script) {
        // The code itself is loaded later, from the shared script, by the
        // script method that asked for the clone.
        m_cloneWithScript = true;
        m_script = LuaScript::Create();
        lua_State* state = m_script ? m_script->GetState() : nullptr;
        const std::vector<Core::Object*>& objects = prototype.m_managedObjects.GetObjects();
        const std::vector<Core::String>& names = prototype.m_managedObjects.GetNames();
        for (size_t i = 0; i < objects.size(); ++i) {
            Core::Object* copy = objects[i] ? objects[i]->CreateInstance() : nullptr;
            m_managedObjects.Add(copy, names[i]);
            if (!copy || !state || !lua_checkstack(state, 1)) continue;
            if (copy->PushToLua(state) != 1) continue;
            Script::SetGlobal(state, names[i].c_str());
        }
    }
}

GameObject::~GameObject() {
    Detach();
    // An object detached earlier (or loaded as detached) may have been
    // linked by mounting since.
    UnlinkMounts();
    // A detached object has no collision object or script; one loaded as
    // detached may still hold them.
    ReleaseCollisionOwnership();
    if (m_script) {
        LuaScript::Destroy(m_script);
        m_script = nullptr;
    }
}

int32_t GameObject::PushToLua(lua_State* state) { return Script::PushObject<GameObject>(state, this, "GameObject"); }

void GameObject::ResetIdCounter() { s_idCounter = 0; }

uint32_t GameObject::GetIdCounter() { return s_idCounter; }

void GameObject::SetIdCounter(uint32_t value) { s_idCounter = value; }

bool GameObject::IsNetworkReplica() const {
    if (!IsNetworkObject()) return false;
    Game* game = Game::GetInstance();
    KivNet* network = game ? game->GetNetworkEngine() : nullptr;
    return !(network && network->IsServer());
}

void GameObject::SetName(const Core::String& name) {
    if (name == m_name) return;
    if (m_layer) m_layer->RenameGameObject(this, m_name, name);
    m_name = name;
}

void GameObject::UpdateInternal(float dt) {
    Game* game = Game::GetInstance();
    KivNet* network = game ? game->GetNetworkEngine() : nullptr;
    if (network && network->IsNetworkGame() && IsNetworkObject() && !network->IsServer()) {
        // A replica halves its distance to what the server sent, once per
        // frame whatever dt is; its lifetime belongs to the server.
        const Math::Vector2D d = m_networkTargetPosition - m_position;
        if (d.Length() > 0.0f) m_position = m_position + d * 0.5f;
        const float a = m_networkTargetAngle - m_rotationAngle;
        if (std::fabs(a) > 0.0f) m_rotationAngle = m_rotationAngle + a * 0.5f;
        SetRotationAngle(m_rotationAngle);
        SetPosition(m_position);
    } else {
        if (m_lifeTime > 0.0f) {
            m_age += dt;
            if (m_age > m_lifeTime) {
                Destroy();
                return;
            }
        }
        Update(dt);
    }
    SyncSceneNode(dt);
}

void GameObject::Destroy() {
    if (m_destroyed || m_destroyPending) return;
    // The one hook that runs whether or not the script is enabled.
    CallScriptHook("Destroy");
    m_destroyPending = true;
    // A network object may be refused by its layer; the pending flag stays
    // either way, so the object is asked for only once.
    if (m_layer) m_layer->RemoveGameObject(this);
}

void GameObject::UnlinkMounts() {
    for (GameObject* mount : m_mounts) {
        if (mount && mount->m_mountSupport == this) mount->m_mountSupport = nullptr;
    }
    m_mounts.clear();
    if (m_mountSupport && m_mountSupport != this) {
        // Every entry goes: a support must not keep a pointer to an object
        // that is about to die, however often it was mounted there.
        std::vector<GameObject*>& list = m_mountSupport->m_mounts;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_mountSupport = nullptr;
}

void GameObject::Detach() {
    if (m_detached) return;
    m_layer = nullptr;
    m_destroyed = true;
    UnlinkMounts();
    if (Game::GetInstance()) {
        RemoveCollision();
        if (m_physicsId != 0) {
            if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine()) physics->RemoveRigidBody(m_physicsId);
            m_physicsId = 0;
        }
    }
    if (m_script) {
        LuaScript::Destroy(m_script);
        m_script = nullptr;
    }
    m_managedObjects.DeleteAll();
    m_detached = true;
}

void GameObject::DropMount(GameObject* object) {
    auto it = std::find(m_mounts.begin(), m_mounts.end(), object);
    if (it != m_mounts.end()) m_mounts.erase(it);
}

bool GameObject::Carries(const GameObject* object) const {
    // The supports of this object, from itself upwards: object among them
    // would carry this one, and mounting it here would close a loop.
    const GameObject* support = this;
    for (int32_t steps = 0; support && steps < MAX_SUPPORT_CHAIN; ++steps) {
        if (support == object) return true;
        support = support->m_mountSupport;
    }
    return support != nullptr;
}

bool GameObject::Mount(GameObject* object) {
    if (!object || Carries(object)) return false;
    if (object->m_mountSupport && object->m_mountSupport != this) {
        object->m_mountSupport->DropMount(object);
    }
    m_mounts.push_back(object);
    object->m_mountSupport = this;
    return true;
}

void GameObject::UnMount(GameObject* object) {
    if (!object || object == this) return;
    auto it = std::find(m_mounts.begin(), m_mounts.end(), object);
    if (it == m_mounts.end()) return;
    m_mounts.erase(it);
    // An object mounted twice is still carried by its second entry: it keeps
    // its support, so that its detaching can take that entry out too.
    if (std::find(m_mounts.begin(), m_mounts.end(), object) == m_mounts.end()) object->m_mountSupport = nullptr;
}

GameObject* GameObject::GetMount(int32_t index) const {
    if (index < 0 || index >= GetMountsCount()) return nullptr;
    return m_mounts[static_cast<size_t>(index)];
}

// ------------------------------------------------------------------ place

void GameObject::MoveTo(const Math::Vector2D& position, bool asOld) {
    const Math::Vector2D d = position - m_position;
    m_position = position;
    if (Collision2D::CollisionEngine* collision = GetGameCollisionEngine()) {
        if (asOld)
            collision->SetObjectOldPosition(m_collisionId, position);
        else
            collision->SetObjectPosition(m_collisionId, position);
    }
    if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine()) physics->SetRigidBodyPosition(m_physicsId, position);
    for (size_t i = 0; i < m_mounts.size(); ++i) m_mounts[i]->MoveWithSupport(m_position, d, 0.0f);
    UpdateTransform();
}

void GameObject::TurnTo(float degrees, bool asOld) {
    const float da = degrees - m_rotationAngle;
    m_rotationAngle = degrees;
    if (Collision2D::CollisionEngine* collision = GetGameCollisionEngine()) {
        if (asOld)
            collision->SetObjectOldOrientation(m_collisionId, degrees);
        else
            collision->SetObjectOrientation(m_collisionId, degrees);
    }
    if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine()) physics->SetRigidBodyOrientation(m_physicsId, degrees);
    for (size_t i = 0; i < m_mounts.size(); ++i) m_mounts[i]->MoveWithSupport(m_position, Math::Vector2D(0.0f, 0.0f), da);
    UpdateTransform();
}

void GameObject::SetPosition(const Math::Vector2D& position) { MoveTo(position, false); }

void GameObject::SetOldPosition(const Math::Vector2D& position) { MoveTo(position, true); }

void GameObject::SetRotationAngle(float degrees) { TurnTo(degrees, false); }

void GameObject::SetOldRotationAngle(float degrees) { TurnTo(degrees, true); }

namespace {

// atan2 takes (y, x); the angle lies in (-180, 180] and (0, 0) gives 0.
float DirectionAngle(float x, float y) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 57.29578);
}

}  // namespace

void GameObject::SetDirection(float x, float y) { SetRotationAngle(DirectionAngle(x, y)); }

void GameObject::SetDirectionX(float x) { SetRotationAngle(DirectionAngle(x, GetDirection().y)); }

void GameObject::SetDirectionY(float y) { SetRotationAngle(DirectionAngle(GetDirection().x, y)); }

Math::Vector2D GameObject::GetDirection() const {
    const double a = static_cast<double>(m_rotationAngle * 0.017453292f);
    return Math::Vector2D(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
}

void GameObject::MoveWithSupport(const Math::Vector2D& s, const Math::Vector2D& d, float da) {
    Collision2D::CollisionEngine* collision = GetGameCollisionEngine();
    Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine();
    if (da != 0.0f) {
        const Math::Matrix4x4 turn = Math::Matrix4x4::Translation(s.x, s.y, 0.0f) * Math::Matrix4x4::RotationZ(da) *
                                     Math::Matrix4x4::Translation(-s.x, -s.y, 0.0f);
        const Math::Vector4D p = turn * Math::Vector4D(m_position.x, m_position.y, 0.0f, 1.0f);
        m_position = Math::Vector2D(p.x, p.y);
        m_rotationAngle += da;
        if (collision) collision->SetObjectOrientation(m_collisionId, m_rotationAngle);
        if (physics) physics->SetRigidBodyOrientation(m_physicsId, m_rotationAngle);
    }
    // A mount always takes a current position, even when its support was
    // given an old one.
    m_position = m_position + d;
    if (collision) collision->SetObjectPosition(m_collisionId, m_position);
    if (physics) physics->SetRigidBodyPosition(m_physicsId, m_position);
    for (size_t i = 0; i < m_mounts.size(); ++i) m_mounts[i]->MoveWithSupport(s, d, da);
    UpdateTransform();
}

void GameObject::SetScale(float x, float y) {
    m_scaleX = x;
    m_scaleY = y;
    UpdateTransform();
}

void GameObject::SetScaleX(float x) {
    m_scaleX = x;
    UpdateTransform();
}

void GameObject::SetScaleY(float y) {
    m_scaleY = y;
    UpdateTransform();
}

void GameObject::SetCenter(const Math::Vector2D& center) {
    m_center = center;
    if (Collision2D::CollisionEngine* collision = GetGameCollisionEngine()) collision->SetObjectCenter(m_collisionId, center);
    if (m_physicsId != 0) {
        if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine()) {
            Physics2D::MassProperties properties(0.0f, 0.0f, Math::Vector2D(0.0f, 0.0f));
            if (physics->GetMassProperties(m_physicsId, properties)) {
                properties.SetCenterOfMass(center);
                physics->SetMassProperties(m_physicsId, properties);
            }
        }
    }
    UpdateTransform();
}

void GameObject::UpdateTransform() {
    if (!m_transformEnabled || !m_transformationNode) return;
    m_transformationNode->SetLocalMatrix(
        ComposeTransform(m_position, m_center, m_rotationAngle, m_scaleX, m_scaleY, m_zOrder));
}

Math::Matrix4x4 GameObject::ComposeTransform(const Math::Vector2D& position, const Math::Vector2D& center,
                                             float degrees, float scaleX, float scaleY, float z) {
    // T(p - c, z) x T(c) x Rz(a) x T(-c) x S(sx, sy, 1), the products taken
    // left to right, written out: the terms the general product multiplies
    // by an exact 0 are left out, and every sum starts at 0 and adds its
    // terms in the general product's order, so finite inputs give the same
    // bits at a fraction of the cost (the transform pass runs this for every
    // object every frame).
    const Math::Matrix4x4 rotation = Math::Matrix4x4::RotationZ(degrees);
    const float c = 0.0f + rotation.m[0];
    const float s = 0.0f + rotation.m[1];
    const float ns = 0.0f + rotation.m[4];
    const float a = position.x - center.x;
    const float b = position.y - center.y;
    const float x1 = 0.0f + ((0.0f + center.x) + a);
    const float y1 = 0.0f + ((0.0f + center.y) + b);
    const float z1 = 0.0f + (0.0f + z);
    Math::Matrix4x4 result;
    float* m = result.m;
    m[0] = 0.0f + c * scaleX;
    m[1] = 0.0f + s * scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = 0.0f + ns * scaleY;
    m[5] = 0.0f + c * scaleY;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = 1.0f;
    m[11] = 0.0f;
    m[12] = ((0.0f + c * -center.x) + ns * -center.y) + x1;
    m[13] = ((0.0f + s * -center.x) + c * -center.y) + y1;
    m[14] = 0.0f + z1;
    m[15] = 1.0f;
    return result;
}

void GameObject::SetVisible(bool visible) {
    if (m_transformationNode) m_transformationNode->SetVisible(visible, true);
}

bool GameObject::GetVisible() const { return m_transformationNode && m_transformationNode->IsVisible(); }

}  // namespace Brimwork
