// The game object's saved block: writing it, reading it back into an object
// the class registry made, and checking that what a stream links together
// holds together before anything walks those links.

#include <algorithm>

#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_MainCollisionObject.h"
#include "core/Core_File.h"
#include "framework/Brimwork_GameEngines.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Brimwork {

bool GameObject::SavesManagedObjects() const {
    return m_scriptEnabled && m_script && m_scriptAttached && IsScriptRunning();
}

void GameObject::Save(Core::File& file) {
    Math::WriteVector2D(file, m_position);
    Math::WriteVector2D(file, m_center);
    Core::WriteFloat(file, m_rotationAngle);
    Core::WriteObjectVector(file, m_mounts);
    file.WriteObject(m_mountSupport);
    file.WriteObject(m_layer);
    Core::WriteString(file, m_name);
    Core::WriteFloat(file, m_scaleX);
    Core::WriteFloat(file, m_scaleY);
    Core::WriteFloat(file, m_opacity);
    Math::WriteColor(file, m_modulationColor);
    Core::WriteBool(file, GetVisible());
    Core::WriteFloat(file, m_lifeTime);
    Core::WriteFloat(file, m_age);
    Core::WriteFloat(file, m_zOrder);
    Core::WriteUInt32(file, m_id);
    Core::WriteInt32(file, static_cast<int32_t>(m_collisionId));
    Core::WriteInt32(file, static_cast<int32_t>(m_physicsId));
    Core::WriteBool(file, m_destroyed);
    Core::WriteBool(file, m_destroyPending);
    Core::WriteBool(file, m_transformEnabled);
    Core::WriteBool(file, m_detached);
    Core::WriteBool(file, m_scriptEnabled);
    Core::WriteString(file, m_scriptName);
    Core::WriteBool(file, m_cloneWithScript);
    Core::WriteBool(file, m_scriptAttached);
    if (!SavesManagedObjects()) return;
    // No count and no headers: the script's constructor makes the same
    // objects again when the block is read, and each reads its own part.
    for (Core::Object* object : m_managedObjects.GetObjects()) {
        if (object) object->Save(file);
    }
    CallScriptHook("Save");
}

Core::File& GameObject::ReadObjectList(Core::File& file, std::vector<GameObject*>& list) {
    return Core::ReadObjectVector(file, list);
}

void GameObject::Load(Core::File& file) {
    file.UndoOnFailure(*this, &GameObject::UndoLoad);
    m_loading = true;
    Math::ReadVector2D(file, m_position);
    Math::ReadVector2D(file, m_center);
    Core::ReadFloat(file, m_rotationAngle);
    ReadObjectList(file, m_mounts);
    Core::ReadObjectReference(file, m_mountSupport);
    Core::ReadObjectReference(file, m_layer);
    Core::ReadString(file, m_name);
    Core::ReadFloat(file, m_scaleX);
    Core::ReadFloat(file, m_scaleY);
    Core::ReadFloat(file, m_opacity);
    Math::ReadColor(file, m_modulationColor);
    bool visible = GetVisible();
    Core::ReadBool(file, visible);
    Core::ReadFloat(file, m_lifeTime);
    Core::ReadFloat(file, m_age);
    Core::ReadFloat(file, m_zOrder);
    Core::ReadUInt32(file, m_id);
    int32_t collisionId = 0;
    int32_t physicsId = 0;
    Core::ReadInt32(file, collisionId);
    Core::ReadInt32(file, physicsId);
    Core::ReadBool(file, m_destroyed);
    Core::ReadBool(file, m_destroyPending);
    Core::ReadBool(file, m_transformEnabled);
    Core::ReadBool(file, m_detached);
    Core::ReadBool(file, m_scriptEnabled);
    Core::ReadString(file, m_scriptName);
    Core::ReadBool(file, m_cloneWithScript);
    Core::ReadBool(file, m_scriptAttached);
    m_loading = false;
    if (file.HasFailed()) {
        UndoLoad(*this);
        return;
    }
    m_collisionId = static_cast<uint32_t>(collisionId);
    m_physicsId = static_cast<uint32_t>(physicsId);
    m_sharedScript = nullptr;
    SetVisible(visible);
    if (!LoadedLinksHold()) file.SetFailed();
    if (!file.HasFailed()) RestoreScript(file);
    if (file.HasFailed()) {
        UndoLoad(*this);
        return;
    }
    // The collision engine comes back before the objects, and its objects
    // come back without owners; a detached object has none to claim.
    if (!m_detached) {
        if (Collision2D::CollisionEngine* engine = GetGameCollisionEngine()) {
            if (Collision2D::MainCollisionObject* object = engine->GetObject(m_collisionId)) object->SetOwner(this);
        }
    }
    UpdateTransform();
}

bool GameObject::LoadedLinksHold() const {
    // Each link is checked by whichever of its two ends finishes loading
    // last, when both ends are known: a mount names this object as its
    // support, and the support lists this object among its mounts.
    for (const GameObject* mount : m_mounts) {
        if (!mount) return false;
        if (!mount->m_loading && mount->m_mountSupport != this) return false;
    }
    if (const GameObject* support = m_mountSupport) {
        if (!support->m_loading && std::find(support->m_mounts.begin(), support->m_mounts.end(), this) ==
                                       support->m_mounts.end())
            return false;
        // A support chain that comes back here would move and turn its
        // objects without end.
        if (support->Carries(this)) return false;
    }
    return true;
}

void GameObject::RestoreScript(Core::File& file) {
    if (!m_scriptEnabled || m_scriptName.empty() || !m_scriptAttached) return;
    AttachScript(false);
    if (!IsScriptRunning()) return;
    // The list as the script's constructor left it; each managed object
    // reads its own block, in list order.
    const std::vector<Core::Object*> objects = m_managedObjects.GetObjects();
    for (Core::Object* object : objects) {
        if (!object) continue;
        file.LoadObject(*object);
        if (file.HasFailed()) return;
    }
    CallScriptHook("Load");
}

void GameObject::ReleaseCollisionOwnership() {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    Collision2D::MainCollisionObject* object = engine ? engine->GetObject(m_collisionId) : nullptr;
    if (object && object->GetOwner() == this) object->SetOwner(nullptr);
}

void GameObject::UndoLoad(Core::Object& object) {
    auto& self = static_cast<GameObject&>(object);
    self.m_mounts.clear();
    self.m_mountSupport = nullptr;
    self.m_layer = nullptr;
    // The ids name objects the engines keep for others: the object must
    // neither claim nor remove them when it goes.
    self.ReleaseCollisionOwnership();
    self.m_collisionId = 0;
    self.m_physicsId = 0;
    self.m_loading = false;
}

}  // namespace Brimwork
