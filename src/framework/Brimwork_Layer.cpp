#include "framework/Brimwork_Layer.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionLayer.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Id.h"
#include "collision/Collision_Shapes.h"
#include "core/Core_File.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Line.h"
#include "framework/Brimwork_NetObjects.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Shapes2D.h"
#include "network/Brimwork_KivNet.h"

namespace Brimwork {

namespace {

Collision2D::CollisionEngine* CollisionEngineOfGame() {
    Game* game = Game::GetInstance();
    return game ? game->GetCollisionEngine() : nullptr;
}

KivNet* NetworkOfGame() {
    Game* game = Game::GetInstance();
    return game ? game->GetNetworkEngine() : nullptr;
}

NetObjects* NetObjectsOfGame() {
    Game* game = Game::GetInstance();
    return game ? game->GetNetObjects() : nullptr;
}

}  // namespace

CORE_IMPLEMENT_OBJECT(Layer, "Brimwork::Layer")

Layer::Layer() : m_group(CORE_NEW Engine::TransformationGroup()) { UpdateTransform(); }

Layer::Layer(float zOrder) : m_group(CORE_NEW Engine::TransformationGroup()), m_zOrder(zOrder) {
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        const int32_t number = collision->AddLayer();
        // Ids hold the layer in one byte: past the last one there is none.
        if (number >= 0) m_collisionId = static_cast<uint8_t>(number);
    }
    UpdateTransform();
}

Layer::~Layer() {
    Unload();
    // Objects still waiting to join (or left by an unloaded layer) must not
    // name the layer once it is gone.
    for (const auto& object : m_pendingAdditions) {
        if (object->GetLayer() == this) object->SetLayer(nullptr);
    }
    for (const auto& [id, object] : m_objects) {
        if (object->GetLayer() == this) object->SetLayer(nullptr);
    }
}

// ------------------------------------------------------------------ properties

void Layer::SetZOrder(float zOrder) {
    m_zOrder = zOrder;
    UpdateTransform();
}

void Layer::SetScale(float x, float y) {
    m_scaleX = x;
    m_scaleY = y;
    UpdateTransform();
}

void Layer::SetRotation(float degrees) {
    m_rotation = degrees;
    UpdateTransform();
}

void Layer::UpdateTransform() {
    using Math::Matrix4x4;
    m_group->SetLocalMatrix(Matrix4x4::Translation(0.0f, 0.0f, m_zOrder) * Matrix4x4::RotationZ(m_rotation) *
                            Matrix4x4::Scaling(m_scaleX, m_scaleY, 1.0f));
}

void Layer::SetCollisionPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize) {
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame())
        collision->SetLayerPartition(m_collisionId, origin, width, height, cellSize);
    m_partitionOrigin = origin;
    m_partitionWidth = width;
    m_partitionHeight = height;
    m_partitionCellSize = cellSize;
}

// --------------------------------------------------------------------- objects

void Layer::AddGameObject(GameObject* object, bool network, KivPlayer* player) {
    if (!object || object->GetLayer() || object->IsDestroyed()) return;
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        const uint32_t id = object->GetCollisionId();
        collision->SetObjectPosition(id, object->GetPosition());
        collision->SetObjectOrientation(id, object->GetRotationAngle());
        // A dynamic object of this layer must not sweep from where it stood
        // before it joined.
        uint32_t lowPart = 0;
        uint8_t layer = 0;
        uint8_t z = 0;
        Collision2D::SplitCollisionId(id, lowPart, layer, z);
        if (id != 0 && lowPart > Collision2D::DYNAMIC_OBJECT_BASE) {
            Collision2D::CollisionLayer* own = collision->GetLayer(m_collisionId);
            const int32_t slot = static_cast<int32_t>(lowPart - Collision2D::DYNAMIC_OBJECT_BASE);
            if (own) {
                if (Collision2D::DynamicObject* dynamic = own->GetDynamicObject(slot)) dynamic->ResetOldState();
            }
        }
    }
    if (network) {
        NetObjects* objects = NetObjectsOfGame();
        if (!objects || !objects->AddNetObject(object, static_cast<int32_t>(m_index), player)) return;
    }
    InsertGameObject(object);
}

void Layer::InsertGameObject(GameObject* object) {
    object->SetLayer(this);
    m_pendingAdditions.emplace_back(object);
    m_nameIndex[object->GetName()].emplace_back(object);
}

void Layer::RemoveGameObject(GameObject* object) {
    if (!object || object->GetLayer() != this || object->IsDestroyed()) return;
    // Only the server removes a network object, once the peers are told.
    if (object->IsNetworkObject()) {
        KivNet* manager = NetworkOfGame();
        NetObjects* objects = NetObjectsOfGame();
        if (!manager || !manager->IsServer() || !objects || !objects->RemoveNetObject(object)) return;
    }
    QueueRemoval(object);
}

void Layer::RemoveNetworkReplica(GameObject* object) {
    if (!object || object->GetLayer() != this || object->IsDestroyed()) return;
    if (m_queuedRemovals.Contains(object)) return;
    QueueRemoval(object);
}

void Layer::RemoveNetworkReplicas(const std::vector<GameObject*>& objects) {
    // Room made first: a list that grows copies its references, and each copy
    // touches its object.
    PointerSet<GameObject> leaving;
    leaving.Reserve(objects.size());
    m_queuedRemovals.Reserve(m_queuedRemovals.size() + objects.size());
    m_pendingRemovals.reserve(m_pendingRemovals.size() + objects.size());
    for (GameObject* object : objects) {
        if (!object || object->GetLayer() != this || object->IsDestroyed() || !m_queuedRemovals.Insert(object))
            continue;
        m_pendingRemovals.emplace_back(object);
        leaving.Insert(object);
    }
    if (leaving.empty()) return;
    for (auto& [name, list] : m_nameIndex) list.EraseEach(leaving);
}

void Layer::QueueRemoval(GameObject* object) {
    m_pendingRemovals.emplace_back(object);
    m_queuedRemovals.Insert(object);
    EraseFromNameIndex(object, object->GetName());
}

void Layer::EraseFromNameIndex(GameObject* object, const Core::String& name) {
    auto it = m_nameIndex.find(name);
    if (it != m_nameIndex.end()) it->second.EraseAll(object);
}

void Layer::RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName) {
    EraseFromNameIndex(object, oldName);
    m_nameIndex[newName].emplace_back(object);
}

void Layer::GetGameObjects(std::vector<GameObject*>& list) const {
    list.clear();
    list.reserve(m_objects.size());
    for (const auto& [id, object] : m_objects) list.push_back(object.Get());
}

void Layer::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& list) const {
    list.clear();
    auto it = m_nameIndex.find(name);
    if (it == m_nameIndex.end()) return;
    for (const auto& object : it->second) list.push_back(object.Get());
}

GameObject* Layer::AddNetworkGameObject(const Core::String& baseName, KivPlayer* player) {
    KivNet* manager = NetworkOfGame();
    if (!manager || !manager->IsNetworkGame() || !manager->IsServer()) return nullptr;
    NetObjects* objects = NetObjectsOfGame();
    GameObject* prototype = objects ? objects->FindBaseNetObject(baseName) : nullptr;
    if (!prototype) return nullptr;
    Core::SmartPointer<GameObject> copy(dynamic_cast<GameObject*>(prototype->CreateInstance()));
    if (!copy) return nullptr;
    copy->SetNetworkPrototypeName(prototype->GetNetworkPrototypeName());
    AddGameObject(copy.Get(), true, player);
    // The layer holds it when it was taken; a refused copy goes.
    return copy->GetLayer() == this ? copy.Get() : nullptr;
}

// ---------------------------------------------------------------------- passes

template <class Visit>
void Layer::ForEachObject(Visit visit) {
    auto it = m_objects.begin();
    while (it != m_objects.end()) {
        const uint32_t id = it->first;
        const uint64_t version = m_objectsVersion;
        Core::SmartPointer<GameObject> object = it->second;
        visit(object.Get());
        // A hook that changed the map may have invalidated the iterator: the
        // walk then finds its place again by id.
        it = version == m_objectsVersion ? std::next(it) : m_objects.upper_bound(id);
    }
}

void Layer::Update(float dt) {
    // Additions: the count is read anew each time, so objects added by an
    // OnStart join in the same pass.
    for (size_t i = 0; i < m_pendingAdditions.size(); ++i) {
        Core::SmartPointer<GameObject> object = m_pendingAdditions[i];
        auto existing = m_objects.find(object->GetID());
        if (existing != m_objects.end() && existing->second.Get() != object.Get()) {
            // Two live objects under one id would leave one of them unreachable
            // by the passes while it still holds its node and engine ids.
            assert(!"a layer holds a live object with that id");
            EraseFromNameIndex(object.Get(), object->GetName());
            object->SetLayer(nullptr);
            continue;
        }
        m_group->AddChild(Core::SmartPointer<Engine::Node>(object->GetTransformationNode()));
        m_objects[object->GetID()] = object;
        ++m_objectsVersion;
        object->OnStart();
    }
    m_pendingAdditions.clear();

    // Removals, in rounds: the nodes of every object queued so far leave the
    // group in one pass (one at a time, each would walk the group's list and
    // close it up: many leaving a long list would cost its square), then each
    // object in turn leaves the id map and gets OnEnd and Detach. Objects
    // those hooks queue make the next round.
    for (size_t next = 0; next < m_pendingRemovals.size();) {
        const size_t end = m_pendingRemovals.size();
        std::vector<Engine::Node*> nodes;
        nodes.reserve(end - next);
        for (size_t i = next; i < end; ++i) nodes.push_back(m_pendingRemovals[i]->GetTransformationNode());
        m_group->RemoveChildren(nodes);
        for (size_t i = next; i < end; ++i) {
            Core::SmartPointer<GameObject> object = m_pendingRemovals[i];
            auto existing = m_objects.find(object->GetID());
            if (existing != m_objects.end() && existing->second.Get() == object.Get()) {
                m_objects.erase(existing);
                ++m_objectsVersion;
            }
            object->OnEnd();
            object->Detach();
        }
        next = end;
    }
    m_pendingRemovals.clear();
    m_queuedRemovals.Clear();

    OnUpdate(dt);
    ForEachObject([dt](GameObject* object) { object->UpdateInternal(dt); });
}

void Layer::PostUpdate(float dt) {
    ForEachObject([dt](GameObject* object) {
        if (!object->IsNetworkReplica()) object->PostUpdate(dt);
    });
}

void Layer::LateUpdate(float dt) {
    ForEachObject([dt](GameObject* object) {
        if (!object->IsNetworkReplica()) object->LateUpdate(dt);
    });
}

void Layer::UpdateTransforms() {
    ForEachObject([](GameObject* object) { object->UpdateTransform(); });
}

void Layer::EndObjects() {
    ForEachObject([](GameObject* object) { object->OnEnd(); });
}

void Layer::Unload() {
    if (m_unloaded) return;
    ForEachObject([](GameObject* object) { object->Detach(); });
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) collision->ClearStaticObjects(m_collisionId);
    m_unloaded = true;
}

// ------------------------------------------------------- static collision data

uint32_t Layer::AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId) {
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    if (!collision) return 0;
    auto* segment = new Collision2D::StaticCollisionLineSegment();
    segment->SetLineSegment(new Math::LineSegment2D(a, b));
    segment->SetZCollision(z);
    segment->SetUserId(userId);
    const uint32_t id = collision->AddObject(segment, m_collisionId, Math::Vector2D(0.0f, 0.0f));
    if (id == 0) delete segment;  // not taken
    return id;
}

uint32_t Layer::AddStaticCircle(const Math::Vector2D& centre, float radius, uint8_t z, uint32_t userId) {
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    if (!collision) return 0;
    auto* circle = new Collision2D::StaticCollisionCircle();
    circle->SetCircle(new Math::Circle2D(centre, radius));
    circle->SetZCollision(z);
    circle->SetUserId(userId);
    const uint32_t id = collision->AddObject(circle, m_collisionId, Math::Vector2D(0.0f, 0.0f));
    if (id == 0) delete circle;  // not taken
    return id;
}

void Layer::SetVisibleCollisionData(bool visible) {
    m_collisionDataVisible = visible;
    if (!visible) {
        for (auto& circle : m_collisionCircles) circle->Destroy();
        for (auto& line : m_collisionLines) line->Destroy();
        m_collisionCircles.clear();
        m_collisionLines.clear();
        m_nextCircleSlot = 1;
        m_nextLineSlot = 1;
        return;
    }
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    Collision2D::CollisionLayer* shapes = collision ? collision->GetLayer(m_collisionId) : nullptr;
    if (!shapes) return;
    // Shapes already shown are not shown twice. Slots emptied by a removal
    // hold no shape and get no display object: the walk asks for each slot,
    // passes over what is not there, and resumes after the last slot it saw
    // (not after as many slots as it has display objects).
    const int32_t circleCount = shapes->staticCircles.count;
    for (int32_t slot = m_nextCircleSlot; slot < circleCount; ++slot) {
        Collision2D::StaticCollisionCircle* shape = shapes->GetStaticCircle(slot);
        if (!shape || !shape->GetCircle()) continue;
        Core::SmartPointer<Circle> display(CORE_NEW Circle(shape->GetCircle()->radius));
        display->SetPosition(shape->GetCircle()->center);
        display->SetVisible(true);
        display->SetModulationColor(m_collisionDataColor);
        m_collisionCircles.push_back(display);
        AddGameObject(display.Get());
    }
    m_nextCircleSlot = std::max(m_nextCircleSlot, circleCount);
    const int32_t lineCount = shapes->staticLineSegments.count;
    for (int32_t slot = m_nextLineSlot; slot < lineCount; ++slot) {
        Collision2D::StaticCollisionLineSegment* shape = shapes->GetStaticLineSegment(slot);
        if (!shape || !shape->GetLineSegment()) continue;
        Core::SmartPointer<Line> display(CORE_NEW Line(shape->GetLineSegment()->A, shape->GetLineSegment()->B));
        display->SetVisible(true);
        display->SetModulationColor(m_collisionDataColor);
        m_collisionLines.push_back(display);
        AddGameObject(display.Get());
    }
    m_nextLineSlot = std::max(m_nextLineSlot, lineCount);
}

void Layer::SetCollisionDataColor(const Math::Color& color) {
    m_collisionDataColor = color;
    for (auto& circle : m_collisionCircles) circle->SetModulationColor(color);
    for (auto& line : m_collisionLines) line->SetModulationColor(color);
}

void Layer::SetLayerPartitionColor(const Math::Color& color) {
    m_partitionColor = color;
    for (auto& object : m_partitionObjects) object->SetModulationColor(color);
}

// ------------------------------------------------------------------- streams

namespace {

template <class List>
void WriteObjectList(Core::File& file, const List& list) {
    Core::WriteInt32(file, static_cast<int32_t>(list.size()));
    for (const auto& object : list) file.WriteObject(object.Get());
}

// Reads an int32 count and that many object references, each a game
// object; false (the stream failed) on a bad count or a foreign class.
template <class List>
bool ReadObjectList(Core::File& file, List& list) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count)) return false;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        Core::SmartPointer<GameObject> object;
        Core::ReadObjectPointer(file, object);
        if (object) list.push_back(object);
    }
    return !file.HasFailed();
}

}  // namespace

void Layer::Save(Core::File& file) {
    Core::WriteString(file, m_name);
    Core::WriteFloat(file, m_zOrder);
    Core::WriteFloat(file, m_scaleX);
    Core::WriteFloat(file, m_scaleY);
    Core::WriteFloat(file, m_rotation);
    Core::WriteInt32(file, static_cast<int32_t>(m_index));
    Core::WriteBool(file, m_unloaded);
    Core::WriteByte(file, m_collisionId);
    Core::WriteInt32(file, static_cast<int32_t>(m_nameIndex.size()));
    for (const auto& [name, list] : m_nameIndex) {
        Core::WriteString(file, name);
        WriteObjectList(file, list);
    }
    Core::WriteInt32(file, static_cast<int32_t>(m_objects.size()));
    for (const auto& [id, object] : m_objects) {
        Core::WriteUInt32(file, id);
        file.WriteObject(object.Get());
    }
    WriteObjectList(file, m_pendingAdditions);
    WriteObjectList(file, m_pendingRemovals);
    Core::WriteBool(file, m_collisionDataVisible);
    Core::WriteBool(file, m_partitionVisible);
    Math::WriteColor(file, m_collisionDataColor);
    Math::WriteColor(file, m_partitionColor);
    Math::WriteVector2D(file, m_partitionOrigin);
    Core::WriteInt32(file, m_partitionWidth);
    Core::WriteInt32(file, m_partitionHeight);
    Core::WriteInt32(file, m_partitionCellSize);
}

bool Layer::ClaimLoadedObjects() {
    // Each object lives here once: live, or waiting to join. A waiting one
    // must not take the id of another live object, or the update that adds
    // it would leave one of the two unreachable.
    std::vector<GameObject*> members;
    std::unordered_set<const GameObject*> seen;
    for (const auto& [id, object] : m_objects) members.push_back(object.Get());
    for (const auto& object : m_pendingAdditions) {
        members.push_back(object.Get());
        auto live = m_objects.find(object->GetID());
        if (live != m_objects.end() && live->second.Get() != object.Get()) return false;
    }
    // Its objects name this layer (a loaded object may name it already); one
    // that names another layer is damage. Leaving ones are objects of this
    // layer too.
    for (GameObject* object : members) {
        if (!seen.insert(object).second) return false;
        if (object->GetLayer() && object->GetLayer() != this) return false;
    }
    for (const auto& object : m_pendingRemovals) {
        if (seen.count(object.Get()) == 0) return false;
    }
    for (GameObject* object : members) object->SetLayer(this);
    return true;
}

void Layer::Load(Core::File& file) {
    Core::ReadString(file, m_name);
    Core::ReadFloat(file, m_zOrder);
    Core::ReadFloat(file, m_scaleX);
    Core::ReadFloat(file, m_scaleY);
    Core::ReadFloat(file, m_rotation);
    int32_t index = 0;
    Core::ReadInt32(file, index);
    m_index = static_cast<uint32_t>(index);
    UpdateTransform();
    Core::ReadBool(file, m_unloaded);
    Core::ReadByte(file, m_collisionId);

    // Every name and every object takes at least a length or a presence byte.
    int32_t names = 0;
    if (!Core::ReadCount(file, names, 5)) return;
    for (int32_t i = 0; i < names; ++i) {
        Core::String name;
        Core::ReadString(file, name);
        auto& list = m_nameIndex[name];
        if (!ReadObjectList(file, list)) return;
    }
    int32_t count = 0;
    if (!Core::ReadCount(file, count, 5)) return;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        Core::ReadUInt32(file, id);
        Core::SmartPointer<GameObject> object;
        Core::ReadObjectPointer(file, object);
        if (file.HasFailed()) return;
        if (!object) continue;
        // One id names one live object: a repeated id is damage.
        if (m_objects.count(id) != 0) {
            file.SetFailed();
            return;
        }
        m_objects[id] = object;
        ++m_objectsVersion;
        m_group->AddChild(Core::SmartPointer<Engine::Node>(object->GetTransformationNode()));
    }
    if (!ReadObjectList(file, m_pendingAdditions)) return;
    if (!ReadObjectList(file, m_pendingRemovals)) return;
    if (!ClaimLoadedObjects()) {
        file.SetFailed();
        return;
    }
    Core::ReadBool(file, m_collisionDataVisible);
    Core::ReadBool(file, m_partitionVisible);
    Math::ReadColor(file, m_collisionDataColor);
    Math::ReadColor(file, m_partitionColor);
    Math::ReadVector2D(file, m_partitionOrigin);
    Core::ReadInt32(file, m_partitionWidth);
    Core::ReadInt32(file, m_partitionHeight);
    Core::ReadInt32(file, m_partitionCellSize);
}

}  // namespace Brimwork
