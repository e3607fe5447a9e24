#pragma once
// One layer of a level: it owns its game objects, keeps them ordered by id
// and indexed by name, lets them join and leave only at the start of its
// per-frame update, runs the per-frame passes over them, carries a
// transformation node (depth, scale and turn of the whole layer) and one
// collision layer with the static shapes, and saves and loads itself.
//
// An object is in exactly one of three states here: pending addition (in
// the additions list and the name index), live (in the id map and the name
// index) or pending removal (in the id map and the removals list, no longer
// in the name index).

#include <cstdint>
#include <map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_IndexedList.h"
#include "framework/Brimwork_PointerSet.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Engine {
class TransformationGroup;
}

namespace Brimwork {

class Circle;
class GameObject;
class KivPlayer;
class Line;

class Layer : public Core::Object {
    CORE_DECLARE_OBJECT(Layer)
public:
    using ObjectList = std::vector<Core::SmartPointer<GameObject>>;
    // A list that takes an object out without a walk over it, for the name
    // index, whose lists objects leave one by one.
    using IndexedObjectList = IndexedList<GameObject>;

    // The form the class registry makes for loading: z order 0, no
    // collision layer (a loaded layer reads its collision number).
    Layer();
    // A layer at that depth with a collision layer of the game's collision
    // engine.
    explicit Layer(float zOrder);
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Reads what Save wrote. A damaged stream fails and leaves the layer
    // usable; the objects read so far stay.
    void Load(Core::File& file) override;

    // Called by Update before the objects' updates; empty here.
    virtual void OnUpdate(float dt) { (void)dt; }
    // Detaches every live object and clears the static shapes; once only.
    virtual void Unload();

    // ------------------------------------------------------------ properties
    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    void SetZOrder(float zOrder);
    float GetZOrder() const { return m_zOrder; }
    void SetScale(float x, float y);
    Math::Vector2D GetScale() const { return Math::Vector2D(m_scaleX, m_scaleY); }
    void SetRotation(float degrees);
    float GetRotation() const { return m_rotation; }
    void SetIndex(uint32_t index) { m_index = index; }
    uint32_t GetIndex() const { return m_index; }
    uint8_t GetCollisionId() const { return m_collisionId; }
    // The group's local matrix: T(0, 0, z) x Rz(rotation) x S(sx, sy, 1).
    void UpdateTransform();
    // Rebuilds the collision layer's grid and keeps the four values.
    void SetCollisionPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize);
    const Math::Vector2D& GetPartitionOrigin() const { return m_partitionOrigin; }
    int32_t GetPartitionWidth() const { return m_partitionWidth; }
    int32_t GetPartitionHeight() const { return m_partitionHeight; }
    int32_t GetPartitionCellSize() const { return m_partitionCellSize; }
    Engine::TransformationGroup* GetGroup() const { return m_group.Get(); }

    // --------------------------------------------------------------- objects
    // Queues the object to join at the next update. Refused for null, for an
    // object already in a layer and for a destroyed one; a network object is
    // refused when the network manager does not take it.
    void AddGameObject(GameObject* object, bool network = false, KivPlayer* player = nullptr);
    // Queues the object to leave at the next update. A network object
    // leaves only on the server, once the network layer has told the peers.
    void RemoveGameObject(GameObject* object);
    // Queues a network copy to leave, as the server told this peer; nothing
    // for one already queued.
    void RemoveNetworkReplica(GameObject* object);
    // The same for many copies at once (a session's end, a new object list):
    // one pass over the name index for all of them.
    void RemoveNetworkReplicas(const std::vector<GameObject*>& objects);
    void RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName);
    // Live objects in ascending id; pending additions are not included.
    void GetGameObjects(std::vector<GameObject*>& list) const;
    // The objects of that name in insertion order, pending additions
    // included, pending removals not.
    void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& list) const;
    // A new object of a network prototype's class; only on a network server.
    GameObject* AddNetworkGameObject(const Core::String& baseName, KivPlayer* player);
    int32_t GetGameObjectsCount() const { return static_cast<int32_t>(m_objects.size()); }
    size_t GetPendingAdditionsCount() const { return m_pendingAdditions.size(); }
    size_t GetPendingRemovalsCount() const { return m_pendingRemovals.size(); }

    // ---------------------------------------------------------------- passes
    // Additions (OnStart), removals (OnEnd, Detach), the hook, then every
    // object's UpdateInternal in ascending id.
    void Update(float dt);
    void PostUpdate(float dt);
    void LateUpdate(float dt);
    void UpdateTransforms();
    void EndObjects();

    // --------------------------------------------------- static collision data
    uint32_t AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId);
    uint32_t AddStaticCircle(const Math::Vector2D& centre, float radius, uint8_t z, uint32_t userId);
    // Adds the shapes of a per-layer static collision file to the collision
    // layer, segments first, each kind in file order. False when the file
    // does not open or a value does not parse: the read stops there, and the
    // shapes of the records read before it stay.
    bool ReadStaticCollisionFile(const Core::String& path);
    // Shows the static shapes as circle and line objects of this layer, or
    // destroys those objects.
    void SetVisibleCollisionData(bool visible);
    bool GetVisibleCollisionData() const { return m_collisionDataVisible; }
    void SetCollisionDataColor(const Math::Color& color);
    const Math::Color& GetCollisionDataColor() const { return m_collisionDataColor; }
    void SetLayerPartitionColor(const Math::Color& color);
    const Math::Color& GetLayerPartitionColor() const { return m_partitionColor; }
    size_t GetCollisionDisplayCount() const { return m_collisionCircles.size() + m_collisionLines.size(); }

    // ---------------------------------------------------------- script methods
    int32_t SetName(lua_State* state);
    int32_t GetName(lua_State* state);
    int32_t SetZOrder(lua_State* state);
    int32_t GetZOrder(lua_State* state);
    int32_t SetScale(lua_State* state);
    int32_t GetScale(lua_State* state);
    int32_t SetRotation(lua_State* state);
    int32_t GetRotation(lua_State* state);
    int32_t GetIndex(lua_State* state);
    int32_t GetLayerCollision(lua_State* state);
    int32_t AddGameObject(lua_State* state);
    int32_t AddNetworkGameObject(lua_State* state);
    int32_t RemoveGameObject(lua_State* state);
    int32_t AddCollisionData(lua_State* state);
    int32_t ReadInformation_StaticCollision(lua_State* state);
    int32_t SetCollisionProperties(lua_State* state);
    int32_t GetCollisionId(lua_State* state);
    int32_t GetGameObjects(lua_State* state);
    int32_t GetGameObjectsCount(lua_State* state);
    int32_t SetVisibleCollisionData(lua_State* state);
    int32_t GetVisibleCollisionData(lua_State* state);
    int32_t SetCollisionDataColor(lua_State* state);
    int32_t GetCollisionDataColor(lua_State* state);
    int32_t SetLayerPartitionColor(lua_State* state);

    // ------------------------------------------------ sprite contacts
    // The object of that id in the id index (live and leaving objects), or
    // null; objects waiting to join are not in it.
    GameObject* FindGameObjectById(uint32_t id) const {
        auto it = m_objects.find(id);
        return it == m_objects.end() ? nullptr : it->second.Get();
    }

    // ------------------------------------------------ saved games
    // The objects waiting to join at the next update, in the order given.
    const ObjectList& GetPendingAdditions() const { return m_pendingAdditions; }

private:
    void InsertGameObject(GameObject* object);
    void QueueRemoval(GameObject* object);
    // After a load: whether the loaded sets are consistent (each object once,
    // in no other layer, no waiting object taking a live one's id); if so,
    // each object is told it belongs to this layer.
    bool ClaimLoadedObjects();
    void EraseFromNameIndex(GameObject* object, const Core::String& name);
    // Calls visit on every live object in ascending id, holding a reference
    // across each call. The map may change under a hook; the walk notices
    // by the map's version and goes on from the next id.
    template <class Visit>
    void ForEachObject(Visit visit);

    Core::SmartPointer<Engine::TransformationGroup> m_group;
    ObjectList m_pendingAdditions;
    ObjectList m_pendingRemovals;
    std::map<uint32_t, Core::SmartPointer<GameObject>> m_objects;
    // Changes with every insertion into and erasure from m_objects.
    uint64_t m_objectsVersion = 0;
    // What QueueRemoval queued since the last update: a copy is queued once
    // however often its host names it, without a walk over the queue.
    PointerSet<GameObject> m_queuedRemovals;
    std::map<Core::String, IndexedObjectList> m_nameIndex;
    Core::String m_name;
    float m_zOrder = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    uint32_t m_index = 0;
    bool m_unloaded = false;
    uint8_t m_collisionId = 0;
    // The display objects of the static shapes, held so that they cannot
    // outlive their entry here.
    std::vector<Core::SmartPointer<Line>> m_collisionLines;
    std::vector<Core::SmartPointer<Circle>> m_collisionCircles;
    std::vector<Core::SmartPointer<GameObject>> m_partitionObjects;
    // The first static-shape slots not yet shown.
    int32_t m_nextCircleSlot = 1;
    int32_t m_nextLineSlot = 1;
    bool m_collisionDataVisible = false;
    bool m_partitionVisible = false;
    Math::Color m_collisionDataColor{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color m_partitionColor{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Vector2D m_partitionOrigin{0.0f, 0.0f};
    int32_t m_partitionWidth = 1;
    int32_t m_partitionHeight = 1;
    int32_t m_partitionCellSize = 1;
};

}  // namespace Brimwork
