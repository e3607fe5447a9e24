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
#include "framework/Brimwork_CollisionQuery.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector2D.h"
#include "network/Brimwork_KivComponentManager.h"
#include "network/Brimwork_NetObjectID.h"
#include "physics/Physics_MassProperties.h"

class LuaScript;

namespace Collision2D {
class DynamicObject;
class MainCollisionObject;
class TileMap;
}  // namespace Collision2D

namespace Core {
class File;
}

namespace Engine {
class TransformationGroup;
}
namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input
namespace Physics2D {
class Force;
class RigidBody;
}  // namespace Physics2D

namespace Brimwork {

class KivPlayer;
class Layer;

class GameObject : public Core::Object {
    CORE_DECLARE_OBJECT(GameObject)
public:
    // Game objects, and every class derived from them, are what a network
    // peer may ask this program to create.
    static constexpr uint32_t CLASS_FAMILY = Core::CLASS_FAMILY_NETWORK_OBJECT;

    // Takes the next object id and makes the transformation node.
    GameObject();
    ~GameObject() override;
    GameObject& operator=(const GameObject&) = delete;

    LuaScript* GetScriptEngine() override { return m_script; }
    int32_t PushToLua(lua_State* state) override;

    // ------------------------------------------------ the hooks, in slot order
    // Asks the layer to drop the object at its next update; once only.
    virtual void Destroy();
    virtual void ReservedHook0() {}
    // The creation block: what a peer needs to build its copy. A block the
    // object cannot take (a script name that is not a bare file name) fails
    // the stream; the kinds append their own fields.
    virtual void NetworkSave(Core::File& file);
    virtual void NetworkLoad(Core::File& file);
    virtual bool ReservedQuery() { return true; }
    // The sync block: the changing state at every send tick. A replica
    // takes the position and angle as targets it approaches frame by frame.
    virtual void NetworkSyncSend(Core::File& file);
    virtual void NetworkSyncReceive(Core::File& file);
    // Call the script's "OnStart", "OnEnd" and "Update" (with dt) when the
    // script is enabled and running.
    virtual void OnStart();
    virtual void OnEnd();
    // The layer's per-frame entry: lifetime, then Update and SyncSceneNode.
    virtual void UpdateInternal(float dt);
    virtual void Update(float dt);
    // A fresh component manager; answers whether this program is the server.
    virtual bool InitNetworkComponents();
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

    // ------------------------------------------------------------- network
    NetObjectID* GetNetworkId() const { return m_networkId.Get(); }
    // Replaces the identity (null makes the object a plain one again).
    void SetNetworkId(NetObjectID* id);
    // The name of the base object peers copy this object from.
    const Core::String& GetNetworkPrototypeName() const { return m_networkPrototypeName; }
    void SetNetworkPrototypeName(const Core::String& name) { m_networkPrototypeName = name; }
    // The message buffer a network hook of this object is writing or
    // reading, for the script rows; null outside the hooks.
    Core::File* GetNetworkFile() const { return m_networkFile; }
    void SetNetworkFile(Core::File* file) { m_networkFile = file; }
    const Math::Vector2D& GetNetworkTargetPosition() const { return m_networkTargetPosition; }
    float GetNetworkTargetAngle() const { return m_networkTargetAngle; }
    KivComponentManager* GetComponentManager() const { return m_componentManager.Get(); }
    // The player of the owner id, when the network manager knows it.
    KivPlayer* GetNetworkOwner() const;
    // The same object number under another owner (null: the local player);
    // false without an identity or without such a player. Nothing is sent.
    bool ChangeNetworkOwner(KivPlayer* player);
    // On a server, the owner's devices for an object a remote or local
    // player owns; the application's own devices in every other case.
    Input::Keyboard* GetNetworkKeyboard() const;
    Input::Mouse* GetNetworkMouse() const;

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
    const ManagedObjects& GetManagedObjects() const { return m_managedObjects; }

    // ------------------------------------------------------------- position
    // Every move or turn reaches the collision object and the body by id
    // (the engines ignore id 0), then the mounted objects, then the node.
    // Moves the object, its collision object, its body and what is mounted on it.
    void SetPosition(const Math::Vector2D& position);
    void SetPositionXY(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    void SetPositionX(float x) { SetPosition(Math::Vector2D(x, m_position.y)); }
    void SetPositionY(float y) { SetPosition(Math::Vector2D(m_position.x, y)); }
    // As SetPosition, but the collision object takes the point as its old
    // position; the body and the mounts still take a current one.
    void SetOldPosition(const Math::Vector2D& position);
    void SetOldPositionXY(float x, float y) { SetOldPosition(Math::Vector2D(x, y)); }
    const Math::Vector2D& GetPosition() const { return m_position; }
    void GetPosition(float& x, float& y) const {
        x = m_position.x;
        y = m_position.y;
    }
    float GetPositionX() const { return m_position.x; }
    float GetPositionY() const { return m_position.y; }

    // ------------------------------------------------------------- rotation
    // Degrees; mounted objects turn about this object's position.
    void SetRotationAngle(float degrees);
    // As SetRotationAngle, but the collision object takes the angle as its
    // old orientation.
    void SetOldRotationAngle(float degrees);
    float GetRotationAngle() const { return m_rotationAngle; }
    // The angle of (x, y), in (-180, 180]; (0, 0) gives 0.
    void SetDirection(float x, float y);
    // Replaces one component of the current direction, then as SetDirection.
    void SetDirectionX(float x);
    void SetDirectionY(float y);
    // (cos a, sin a) of the rotation angle; not stored.
    Math::Vector2D GetDirection() const;
    float GetDirectionX() const { return GetDirection().x; }
    float GetDirectionY() const { return GetDirection().y; }
    // The step by which a mounted object follows its support s: turned
    // about s by da degrees, then moved by d; its own mounts follow with
    // the same s, so a whole chain turns about its first support.
    void MoveWithSupport(const Math::Vector2D& s, const Math::Vector2D& d, float da);

    // ------------------------------------------------- scale, centre, depth
    void SetScale(float x, float y);
    void SetScaleX(float x);
    void SetScaleY(float y);
    void GetScale(float& x, float& y) const {
        x = m_scaleX;
        y = m_scaleY;
    }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    // The point of the object's own frame that stands at its position and
    // about which it turns; the body's centre of mass follows it, its mass
    // and inertia stay.
    void SetCenter(const Math::Vector2D& center);
    void SetCenterX(float x) { SetCenter(Math::Vector2D(x, m_center.y)); }
    void SetCenterY(float y) { SetCenter(Math::Vector2D(m_center.x, y)); }
    const Math::Vector2D& GetCenter() const { return m_center; }
    float GetCenterX() const { return m_center.x; }
    float GetCenterY() const { return m_center.y; }
    // The node takes it at the next UpdateTransform (at the latest in the
    // frame's transform pass).
    void SetZOrder(float z) { m_zOrder = z; }
    float GetZOrder() const { return m_zOrder; }

    // ------------------------------------------------------------ appearance
    // Stored only: the kinds copy them to their drawable nodes each frame.
    void SetModulationColor(const Math::Color& color) { m_modulationColor = color; }
    void SetModulationR(float r) { m_modulationColor.r = r; }
    void SetModulationG(float g) { m_modulationColor.g = g; }
    void SetModulationB(float b) { m_modulationColor.b = b; }
    const Math::Color& GetModulationColor() const { return m_modulationColor; }
    float GetModulationR() const { return m_modulationColor.r; }
    float GetModulationG() const { return m_modulationColor.g; }
    float GetModulationB() const { return m_modulationColor.b; }
    // Not clamped.
    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetOpacity() const { return m_opacity; }
    // The transformation node's flag, given to every node below it.
    void SetVisible(bool visible);
    bool GetVisible() const;

    // ------------------------------------------------------------ transform
    // The node's local matrix from position, centre, angle, scale and z;
    // nothing while transforms are disabled.
    void UpdateTransform();
    // T(p - c, z) x T(c) x Rz(degrees) x T(-c) x S(sx, sy, 1).
    static Math::Matrix4x4 ComposeTransform(const Math::Vector2D& position, const Math::Vector2D& center,
                                            float degrees, float scaleX, float scaleY, float z);
    bool GetTransformEnabled() const { return m_transformEnabled; }
    Engine::TransformationGroup* GetTransformationNode() const { return m_transformationNode.Get(); }

    uint32_t GetCollisionId() const { return m_collisionId; }
    void SetCollisionId(uint32_t id) { m_collisionId = id; }
    uint32_t GetPhysicsId() const { return m_physicsId; }
    void SetPhysicsId(uint32_t id) { m_physicsId = id; }

    // ------------------------------------------------ persistence and collision
    // The object's saved block; the kinds append their own fields after it.
    void Save(Core::File& file) override;
    // Reads the block Save wrote into an object made by the class registry.
    // The collision object and the body come back with the engines' own
    // saved state; the object becomes the owner of its collision object
    // again. A damaged block (counts beyond the stream, mounts that do not
    // name their support, a support chain that closes on itself) fails the
    // stream and leaves the object unlinked.
    void Load(Core::File& file) override;
    // An int32 count, then that many object references, into list (replaced
    // entry by entry). A count the rest of the stream cannot hold fails it
    // and leaves the list empty.
    static Core::File& ReadObjectList(Core::File& file, std::vector<GameObject*>& list);

    // Gives the collision object (a dynamic object or a tile map) to the
    // game's collision engine in that collision layer, with this object as
    // its owner; a collision object the object already has is removed first.
    // The id is 0 when the layer does not exist.
    void AddCollision(Collision2D::MainCollisionObject* object, int32_t layer);
    // Removes the collision object from the engine; the id becomes 0, since
    // the engine hands the freed slot to the next object it takes.
    void RemoveCollision();
    // The collision object of the id when it is a dynamic object (or a tile
    // map); null otherwise or without a game.
    Collision2D::DynamicObject* GetDynamicObject() const;
    Collision2D::TileMap* GetTileMapCollisionObject() const;
    // Whether the last collision pass left any result for the object.
    bool ObjectInCollision() const;
    // A query over the results of the last collision pass; an empty one
    // without a dynamic collision object. It must not outlive the collision
    // object.
    CollisionQuery GetCollisionQuery() const;

    // ------------------------------------------------ physics
    // Thin layers over the physics engine's operations by body id: without
    // a body every one answers false, zero or nothing and changes nothing.
    // Velocities are in the game's units, angles in degrees.

    // Gives the object a body made from the mass properties with the
    // integrator of the kind (Physics2D::IntegratorKind: 1 Heun, 2 fourth-order
    // Runge-Kutta, 3 none, any other value Euler), placed at the object's
    // position and angle. False, with nothing changed, when it has one.
    bool AddPhysicalProperties(const Physics2D::MassProperties& massProperties, int32_t integratorKind);
    bool RemovePhysicalProperties();
    bool SetMassProperties(const Physics2D::MassProperties& massProperties);
    // A copy of the body's values; all zero without a body.
    Physics2D::MassProperties GetMassProperties() const;
    // In world coordinates.
    bool GetCenterOfMass(Math::Vector2D& centre) const;
    bool SetVelocity(const Math::Vector2D& velocity);
    bool GetVelocity(Math::Vector2D& velocity) const;
    bool SetAngularVelocity(float degreesPerSecond);
    float GetAngularVelocity() const;
    // Keeps the direction of motion; a body at rest stays at rest.
    bool SetSpeed(float speed);
    bool GetSpeed(float& speed) const;
    // Keeps the speed and turns the motion towards direction.
    bool SetVelocityDirection(const Math::Vector2D& direction);
    // The velocity normalised; false without a body.
    bool GetVelocityDirection(Math::Vector2D& direction) const;
    // The engine takes its own reference; the force id it gives is not
    // passed on.
    bool AddForce(const Core::SmartPointer<Physics2D::Force>& force);
    bool RemoveForce(int32_t forceId);
    bool RemoveAllForces();
    // Gives every body of the list (null entries skipped) the object's two
    // callbacks; a restored game sets their owners afterwards.
    static void RestoreBodyCallbacks(const std::vector<Core::SmartPointer<Physics2D::RigidBody>>& bodies);
    // The body's callbacks (data is the owning object; a body without an
    // owner is skipped): after integration the object takes the body's
    // position and angle; after a correction it takes them as its old ones.
    static void BodyPositionCallback(Physics2D::RigidBody* body, void* data);
    static void BodyOldPositionCallback(Physics2D::RigidBody* body, void* data);

    // ------------------------------------------------ saved games
    // The id the next object takes: a restored game goes on from its saved
    // counter.
    static void SetIdCounter(uint32_t value);

    // ---------------------------------------------------------------- scripts
    // Gives the object its script: the file "\Resources\Scripts\" + the
    // script name below the game's directory. A file another script already
    // runs is not read again: its compiled code is shared. "self" names the
    // object before any of the script's code runs; unless loading, the
    // script's "Constructor" runs once it has started. A name that is not a
    // bare file name attaches nothing, so names from saved or received data
    // cannot reach files outside the scripts folder.
    void AttachScript(bool loading);
    // The same for a script name a peer sent: only a bare file name of a file
    // that exists in the scripts folder is attached, and a script that does
    // not compile is left idle without a word: a peer never stops the game.
    // False for a name that is not a bare file name.
    bool AttachPeerScript(bool loading);
    // Whether the script's chunk has been started.
    bool IsScriptRunning() const;
    void SetScriptName(const Core::String& name) { m_scriptName = name; }
    const Core::String& GetScriptName() const { return m_scriptName; }
    bool IsScriptEnabled() const { return m_scriptEnabled; }
    bool IsScriptAttached() const { return m_scriptAttached; }
    bool IsClonedWithScript() const { return m_cloneWithScript; }
    LuaScript* GetSharedScript() const { return m_sharedScript; }
    // Calls the global function of the running script (with a number or an
    // object as its one argument); a function the script lacks, or an error
    // it raises, changes nothing. The callers check scriptEnabled.
    void CallScriptHook(const char* name);
    void CallScriptHook(const char* name, float argument);
    void CallScriptHook(const char* name, Core::Object* argument);

    // The rows of the "GameObject" script table, in table order; the kinds'
    // tables repeat them. Argument 1 is the first argument after the object.
    int32_t LuaObjectFunction(lua_State* state);
    int32_t LuaAddManagedObject(lua_State* state);
    int32_t LuaMount(lua_State* state);
    int32_t LuaGetMount(lua_State* state);
    int32_t LuaUnMount(lua_State* state);
    int32_t LuaGetMountsCount(lua_State* state);
    int32_t LuaIsMounted(lua_State* state);
    int32_t LuaGetMountSupport(lua_State* state);
    int32_t LuaGetLayer(lua_State* state);
    int32_t LuaSetName(lua_State* state);
    int32_t LuaGetName(lua_State* state);
    int32_t LuaGetID(lua_State* state);
    int32_t LuaSetLifeTime(lua_State* state);
    int32_t LuaGetLifeTime(lua_State* state);
    int32_t LuaGetAge(lua_State* state);
    int32_t LuaResetAge(lua_State* state);
    int32_t LuaSetVisible(lua_State* state);
    int32_t LuaGetVisible(lua_State* state);
    int32_t LuaDestroy(lua_State* state);
    int32_t LuaIsDestroyed(lua_State* state);
    int32_t LuaSetPosition(lua_State* state);
    int32_t LuaSetPositionX(lua_State* state);
    int32_t LuaSetPositionY(lua_State* state);
    int32_t LuaGetPosition(lua_State* state);
    int32_t LuaGetPositionX(lua_State* state);
    int32_t LuaGetPositionY(lua_State* state);
    int32_t LuaSetOldPosition(lua_State* state);
    int32_t LuaSetZOrder(lua_State* state);
    int32_t LuaGetZOrder(lua_State* state);
    int32_t LuaSetRotationAngle(lua_State* state);
    int32_t LuaSetOldRotationAngle(lua_State* state);
    int32_t LuaGetRotationAngle(lua_State* state);
    int32_t LuaSetDirection(lua_State* state);
    int32_t LuaSetDirectionX(lua_State* state);
    int32_t LuaSetDirectionY(lua_State* state);
    int32_t LuaGetDirection(lua_State* state);
    int32_t LuaGetDirectionX(lua_State* state);
    int32_t LuaGetDirectionY(lua_State* state);
    int32_t LuaSetScale(lua_State* state);
    int32_t LuaSetScaleX(lua_State* state);
    int32_t LuaSetScaleY(lua_State* state);
    int32_t LuaGetScale(lua_State* state);
    int32_t LuaGetScaleX(lua_State* state);
    int32_t LuaGetScaleY(lua_State* state);
    int32_t LuaSetCenter(lua_State* state);
    int32_t LuaSetCenterX(lua_State* state);
    int32_t LuaSetCenterY(lua_State* state);
    int32_t LuaGetCenter(lua_State* state);
    int32_t LuaGetCenterX(lua_State* state);
    int32_t LuaGetCenterY(lua_State* state);
    int32_t LuaSetModulationColor(lua_State* state);
    int32_t LuaSetModulationR(lua_State* state);
    int32_t LuaSetModulationG(lua_State* state);
    int32_t LuaSetModulationB(lua_State* state);
    int32_t LuaGetModulationColor(lua_State* state);
    int32_t LuaGetModulationR(lua_State* state);
    int32_t LuaGetModulationG(lua_State* state);
    int32_t LuaGetModulationB(lua_State* state);
    int32_t LuaSetOpacity(lua_State* state);
    int32_t LuaGetOpacity(lua_State* state);
    int32_t LuaAddCollision(lua_State* state);
    int32_t LuaRemoveCollision(lua_State* state);
    int32_t LuaObjectInCollision(lua_State* state);
    int32_t LuaGetCollisionId(lua_State* state);
    int32_t LuaGetCollisionObject(lua_State* state);
    int32_t LuaGetTileMapCollisionObject(lua_State* state);
    int32_t LuaAddPhysicalProperties(lua_State* state);
    int32_t LuaRemovePhysicalProperties(lua_State* state);
    int32_t LuaSetMassProperties(lua_State* state);
    int32_t LuaGetMassProperties(lua_State* state);
    int32_t LuaGetCenterOfMass(lua_State* state);
    int32_t LuaSetVelocity(lua_State* state);
    int32_t LuaGetVelocity(lua_State* state);
    int32_t LuaSetAngularVelocity(lua_State* state);
    int32_t LuaGetAngularVelocity(lua_State* state);
    int32_t LuaSetSpeed(lua_State* state);
    int32_t LuaGetSpeed(lua_State* state);
    int32_t LuaSetVelocityDirection(lua_State* state);
    int32_t LuaGetVelocityDirection(lua_State* state);
    int32_t LuaAddForce(lua_State* state);
    int32_t LuaRemoveForce(lua_State* state);
    int32_t LuaRemoveAllForces(lua_State* state);
    int32_t LuaGetPhysicsId(lua_State* state);
    int32_t LuaGetNetworkKeyboard(lua_State* state);
    int32_t LuaGetNetworkMouse(lua_State* state);
    int32_t LuaGetNetworkOwner(lua_State* state);
    int32_t LuaChangeNetworkOwner(lua_State* state);
    int32_t LuaGetNumberOfCollidedSprites(lua_State* state);
    int32_t LuaGetNumberOfCollidedCircles(lua_State* state);
    int32_t LuaGetNumberOfCollidedLineSegments(lua_State* state);
    int32_t LuaGetNumberOfCollidedTileMaps(lua_State* state);
    int32_t LuaGetCollidedSprite(lua_State* state);
    int32_t LuaGetCollidedTileMap(lua_State* state);
    int32_t LuaIsCollidedWithSprite(lua_State* state);
    int32_t LuaIsCollidedWithSpriteLineSegment(lua_State* state);
    int32_t LuaIsCollidedWithSpriteCircle(lua_State* state);
    int32_t LuaIsCollidedWithLineSegment(lua_State* state);
    int32_t LuaIsCollidedWithCircle(lua_State* state);
    int32_t LuaIsCollidedWithTileMap(lua_State* state);
    int32_t LuaIsMyLineSegmentCollided(lua_State* state);
    int32_t LuaIsMyCircleCollided(lua_State* state);
    int32_t LuaGetTileMapNewEntriesUsingBoundingRectangle(lua_State* state);
    int32_t LuaGetTileMapStaticEntriesUsingBoundingRectangle(lua_State* state);
    int32_t LuaGetTileMapNewEntriesUsingHotSpot(lua_State* state);
    int32_t LuaGetTileMapStaticEntriesUsingHotSpot(lua_State* state);
    int32_t LuaGetCollidedCircleData(lua_State* state);
    int32_t LuaGetCollidedLineSegmentData(lua_State* state);
    int32_t LuaGetCollidedTileMapData(lua_State* state);
    int32_t LuaGetCollidedSpriteData(lua_State* state);
    int32_t LuaSetScript(lua_State* state);
    int32_t LuaRunScript(lua_State* state);
    // The kinds' network-data rows: the values a script adds to the network
    // message being written, and reads from the one being read. Nothing while
    // no network message is in progress.
    int32_t LuaSaveNetworkData(lua_State* state);
    int32_t LuaLoadNetworkData(lua_State* state);
    // The tagged value list of those rows: an int32 count, then per value a
    // tag string and its data. Writing takes stack slots first..last; a
    // table without a string "className" raises a script error. Reading is
    // bounded by what the stream holds and pushes one value per entry (nil
    // for kinds that carry no data); it answers the number pushed.
    static void WriteScriptValues(lua_State* state, int32_t first, int32_t last, Core::File& file);
    static int32_t ReadScriptValues(lua_State* state, Core::File& file);

    // ------------------------------------------------ clone hook (sound, text)
    // Calls the global function "OnClone" of this object's script with the
    // given object as its one argument, when scripts are enabled and the
    // script runs; an error in it is ignored.
    void CallOnClone(GameObject* argument);

protected:
    // A clone of the prototype (CreateInstance): a new id and node, its own
    // copies of the prototype's collision object and body, the prototype's
    // place, look, lifetime and flags; in no layer, carrying nothing.
    GameObject(const GameObject& prototype);
    // What the kinds' SyncSceneNode gives their drawable node each frame.
    void CopyAppearance(Math::Color& color, float& opacity) const {
        color = m_modulationColor;
        opacity = m_opacity;
    }

    ManagedObjects m_managedObjects;
    bool m_cloneWithScript = false;
    LuaScript* m_sharedScript = nullptr;
    LuaScript* m_script = nullptr;
    Core::String m_scriptName;
    bool m_scriptEnabled = false;
    bool m_scriptAttached = false;
    Core::SmartPointer<Engine::TransformationGroup> m_transformationNode;
    // The network identity; null for an object that is not synchronised.
    Core::SmartPointer<NetObjectID> m_networkId;
    Core::SmartPointer<KivComponentManager> m_componentManager;
    Core::File* m_networkFile = nullptr;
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

    // ------------------------------------------------ persistence and collision
    // Set while the object's Load runs: links to an object still loading are
    // checked when that one ends.
    bool m_loading = false;

private:
    // Cuts the mounting links both ways: no support or mount keeps a pointer
    // to this object.
    void UnlinkMounts();
    // The moves and turns of the setters; asOld gives the collision object
    // the value as its old position or orientation.
    void MoveTo(const Math::Vector2D& position, bool asOld);
    // AttachScript's work; quiet leaves a script that does not compile idle
    // instead of showing the error and quitting.
    void AttachScriptFile(bool loading, bool quiet);
    // The head of the creation and sync blocks.
    void WritePlacement(Core::File& file) const;
    void TurnTo(float degrees, bool asOld);
    // Removes the first entry of object from the mounts list.
    void DropMount(GameObject* object);
    // Whether object is this one or carries it, directly or through mounts.
    bool Carries(const GameObject* object) const;

    // ------------------------------------------------ persistence and collision
    // Whether the saved block carries the managed objects' blocks: a running
    // script that was attached and is enabled.
    bool SavesManagedObjects() const;
    // The script part of loading: the script attached again, the managed
    // objects' blocks and the script's "Load".
    void RestoreScript(Core::File& file);
    // Whether the loaded mounts and support agree with the objects they name
    // that have finished loading, and the support chain stays open.
    bool LoadedLinksHold() const;
    // Cuts what a failed load linked: the mounts, the support, the layer and
    // the engine ids, which name objects of other owners.
    static void UndoLoad(Core::Object& object);
    // Clears the owner of the collision object of the id when it is this
    // object, so that no collision object names an object that is gone.
    void ReleaseCollisionOwnership();
};

}  // namespace Brimwork
