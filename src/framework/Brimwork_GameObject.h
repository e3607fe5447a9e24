#pragma once
// The base of every object that lives in a level: a name, an id from one
// process-wide counter, the layer that owns and updates it, a transformation
// node in the scene graph, and (by id) a collision object and a rigid body.
// It fixes the order of the hooks a layer calls (start, update, post and late
// update, end, detach), counts a limited lifetime, and carries objects
// mounted on it and objects handed to it for safe keeping.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector2D.h"

class LuaScript;

namespace Engine {
class TransformationGroup;
}

namespace Brimwork {

class Layer;

class GameObject : public Core::Object {
    CORE_DECLARE_OBJECT(GameObject)
public:
    // Takes the next object id and makes the transformation node.
    GameObject();
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    LuaScript* GetScriptEngine() override { return m_script; }
    int32_t PushToLua(lua_State* state) override;

    // ------------------------------------------------ the hooks, in slot order
    // Asks the layer to drop the object at its next update; once only.
    virtual void Destroy();
    virtual void ReservedHook0() {}
    virtual void NetworkSave() {}
    virtual void NetworkLoad() {}
    virtual bool ReservedQuery() { return true; }
    virtual void NetworkSyncSend() {}
    virtual void NetworkSyncReceive() {}
    virtual void OnStart() {}
    virtual void OnEnd() {}
    // The layer's per-frame entry: lifetime, then Update and SyncSceneNode.
    virtual void UpdateInternal(float dt);
    virtual void Update(float dt) { (void)dt; }
    virtual void InitNetworkComponents() {}
    // Cuts the object loose from its layer, mounts, engines and managed
    // objects; once only.
    virtual void Detach();
    virtual void PostUpdate(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void ReservedHook1(float dt) { (void)dt; }
    virtual void SyncSceneNode(float dt) { (void)dt; }
    virtual void ReservedHook2() {}

    // --------------------------------------------------------------- identity
    uint32_t GetID() const { return m_id; }
    // Moves the object in its layer's name index first, so look-ups by name
    // never see a stale entry.
    void SetName(const Core::String& name);
    const Core::String& GetName() const { return m_name; }
    Layer* GetLayer() const { return m_layer; }
    // The layer sets it when it takes the object and clears it on detaching.
    void SetLayer(Layer* layer) { m_layer = layer; }
    static void ResetIdCounter();
    static uint32_t GetIdCounter();

    // An object with a network identity; replicated objects carry one.
    bool IsNetworkObject() const { return static_cast<bool>(m_networkId); }
    // Its state comes from the server: a network object in a program that is
    // not the server. Never so in a single-player run.
    bool IsNetworkReplica() const;

    // --------------------------------------------------------------- lifetime
    // Seconds; 0 or less is unlimited. The age is not reset.
    void SetLifeTime(float seconds) { m_lifeTime = seconds; }
    float GetLifeTime() const { return m_lifeTime; }
    float GetAge() const { return m_age; }
    void ResetAge() { m_age = 0.0f; }

    // True only once the layer has detached the object, not while the
    // removal is pending.
    bool IsDestroyed() const { return m_destroyed; }
    bool IsDestroyPending() const { return m_destroyPending; }
    bool IsDetached() const { return m_detached; }

    // --------------------------------------------------------------- mounting
    // Mounts the object on this one: it leaves a previous support first, and
    // a mount that would make a support carry itself (A on B, then B on A) is
    // refused. Mounting an object twice on the same support lists it twice.
    // Answers whether the object was mounted.
    bool Mount(GameObject* object);
    // Removes the object's first entry; its support is cleared once no
    // entry of it is left.
    void UnMount(GameObject* object);
    // Null for an index outside the list.
    GameObject* GetMount(int32_t index) const;
    int32_t GetMountsCount() const { return static_cast<int32_t>(m_mounts.size()); }
    bool IsMounted() const { return m_mountSupport != nullptr; }
    GameObject* GetMountSupport() const { return m_mountSupport; }

    // -------------------------------------------------------- managed objects
    // The object keeps it without a reference and deletes it when detached.
    void AddManagedObject(Core::Object* object, const Core::String& name) { m_managedObjects.Add(object, name); }
    int32_t GetManagedObjectsCount() const { return m_managedObjects.GetCount(); }

    // ------------------------------------------------- place and scene node
    const Math::Vector2D& GetPosition() const { return m_position; }
    float GetRotationAngle() const { return m_rotationAngle; }
    // Moves the object, its collision object, its body and what is mounted on it.
    void SetPosition(const Math::Vector2D& position);
    // Turns the object; mounted objects turn about its position.
    void SetRotationAngle(float degrees);
    // The step by which a mounted object follows its support s: turned
    // about s by da degrees, then moved by d; its own mounts follow.
    void MoveWithSupport(const Math::Vector2D& s, const Math::Vector2D& d, float da);
    // The node's local matrix from position, centre, angle, scale and z.
    void UpdateTransform();
    // T(p - c, z) x T(c) x Rz(degrees) x T(-c) x S(sx, sy, 1).
    static Math::Matrix4x4 ComposeTransform(const Math::Vector2D& position, const Math::Vector2D& center,
                                            float degrees, float scaleX, float scaleY, float z);
    void SetModulationColor(const Math::Color& color) { m_modulationColor = color; }
    const Math::Color& GetModulationColor() const { return m_modulationColor; }
    void SetZOrder(float z) { m_zOrder = z; }
    float GetZOrder() const { return m_zOrder; }
    void SetVisible(bool visible);
    bool GetVisible() const;
    Engine::TransformationGroup* GetTransformationNode() const { return m_transformationNode.Get(); }

    uint32_t GetCollisionId() const { return m_collisionId; }
    void SetCollisionId(uint32_t id) { m_collisionId = id; }
    uint32_t GetPhysicsId() const { return m_physicsId; }
    void SetPhysicsId(uint32_t id) { m_physicsId = id; }

protected:
    ManagedObjects m_managedObjects;
    bool m_cloneWithScript = false;
    LuaScript* m_sharedScript = nullptr;
    LuaScript* m_script = nullptr;
    Core::String m_scriptName;
    bool m_scriptEnabled = false;
    bool m_scriptAttached = false;
    Core::SmartPointer<Engine::TransformationGroup> m_transformationNode;
    // The network identity; null for an object that is not synchronised.
    Core::SmartPointer<Core::Object> m_networkId;
    Math::Vector2D m_position{0.0f, 0.0f};
    Math::Vector2D m_center{0.0f, 0.0f};
    float m_rotationAngle = 0.0f;
    std::vector<GameObject*> m_mounts;  // not counted
    GameObject* m_mountSupport = nullptr;  // not counted
    Layer* m_layer = nullptr;  // not counted: the layer holds the object
    Core::String m_name;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_opacity = 1.0f;
    Math::Color m_modulationColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_lifeTime = 0.0f;
    float m_age = 0.0f;
    float m_zOrder = 0.0f;
    uint32_t m_id;
    uint32_t m_collisionId = 0;
    uint32_t m_physicsId = 0;
    bool m_destroyed = false;
    bool m_destroyPending = false;
    bool m_transformEnabled = true;
    bool m_detached = false;
    Math::Vector2D m_networkTargetPosition{0.0f, 0.0f};
    float m_networkTargetAngle = 0.0f;
    bool m_networkTargetPending = false;
    Core::String m_networkPrototypeName{"0"};

private:
    // Removes the first entry of object from the mounts list.
    void DropMount(GameObject* object);
    // Whether object is this one or carries it, directly or through mounts.
    bool Carries(const GameObject* object) const;
};

}  // namespace Brimwork
