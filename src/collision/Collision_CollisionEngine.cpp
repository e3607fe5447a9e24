/*
 * Maps collision ids onto layers and their objects. Resolve decodes an id into a kind, layer
 * number, slot and Z, and most operations then dispatch on the kind to the layer's matching table.
 * The engine owns its layers through unique_ptr, so Clear and destruction free them. It shares the
 * process-wide collision counters, which Clear resets and a failed Load restores. Setters and
 * getters that act on dynamic objects also take tile maps where both kinds accept the call, and
 * give a neutral result when the id names neither.
 */
#include "collision/Collision_CollisionEngine.h"

#include "collision/Collision_Counters.h"
#include "collision/Collision_Id.h"
#include "core/Core_File.h"

namespace Collision2D {

void CollisionEngine::Clear() {
    // The layers and their objects are destroyed before the counters restart, so ids handed out
    // afterwards count again from these values.
    m_layers.clear();
    CollisionCounters& counters = GetCollisionCounters();
    counters.layerNumber = 0;
    counters.staticCircleSerial = 1;
    counters.staticLineSegmentSerial = 1;
    counters.tileMapSerial = 1;
}

int32_t CollisionEngine::AddLayer() {
    if (m_layers.size() >= static_cast<size_t>(MAX_LAYER_COUNT)) return -1;
    m_layers.push_back(std::make_unique<CollisionLayer>());
    // The index after push_back is the size minus 1, so the first layer gets number 0.
    return static_cast<int32_t>(m_layers.size()) - 1;
}

CollisionLayer* CollisionEngine::GetLayer(int32_t layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= m_layers.size()) return nullptr;
    return m_layers[static_cast<size_t>(layer)].get();
}

void CollisionEngine::SetLayerPartition(int32_t layer, const Math::Vector2D& origin, int32_t width, int32_t height,
                                        int32_t cellSize) {
    CollisionLayer* target = GetLayer(layer);
    if (!target) return;
    // For example, width 1000, height 600 and cellSize 30 raise the cell size to 50. That gives
    // 600 / 50 + 1 = 13 rows and 1000 / 50 + 1 = 21 columns; the + 1 keeps room for a partly
    // covered last cell.
    const int32_t size = cellSize < 50 ? 50 : cellSize;
    target->SetPartition(origin, width, height, height / size + 1, width / size + 1, size);
}

uint32_t CollisionEngine::AddObject(MainCollisionObject* object, int32_t layer, const Math::Vector2D& position) {
    CollisionLayer* target = GetLayer(layer);
    return target ? target->AddObject(object, position) : 0;
}

CollisionLayer* CollisionEngine::Resolve(uint32_t id, CollisionIdTarget& target) const {
    // ResolveCollisionId fills target from the id. A failed decode, or a layer number past the
    // end, gives null, and callers then do nothing.
    if (!ResolveCollisionId(id, target)) return nullptr;
    return GetLayer(target.layer);
}

uint32_t CollisionEngine::CloneObject(uint32_t id, const Math::Vector2D& position, Core::Object* owner) {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    // Only the id's low 16 bits are passed to the layer.
    return layer ? layer->CloneObject(id & 0xFFFFu, position, owner) : 0;
}

void CollisionEngine::RemoveObject(uint32_t id) {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    if (!layer) return;
    // Unknown kinds are ignored, just like ids whose layer is missing.
    switch (target.kind) {
        case KIND_DYNAMIC_OBJECT: layer->RemoveDynamicObject(target.slot); break;
        case KIND_STATIC_CIRCLE: layer->RemoveStaticCircle(target.slot); break;
        case KIND_STATIC_LINE_SEGMENT: layer->RemoveStaticLineSegment(target.slot); break;
        case KIND_TILE_MAP: layer->RemoveTileMap(target.slot); break;
        default: break;
    }
}

void CollisionEngine::ClearStaticObjects(int32_t layer) {
    // Only the static circles and segments go; dynamic objects and tile maps in the layer stay.
    if (CollisionLayer* target = GetLayer(layer)) {
        target->DeleteStaticCircles();
        target->DeleteStaticLineSegments();
    }
}

void CollisionEngine::Update(float dt) {
    for (auto& layer : m_layers) layer->Update(dt);
}

MainCollisionObject* CollisionEngine::GetObject(uint32_t id) const {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    if (!layer) return nullptr;
    // Each kind looks in its own table, so the same slot number in another kind is never read.
    switch (target.kind) {
        case KIND_DYNAMIC_OBJECT: return layer->GetDynamicObject(target.slot);
        case KIND_STATIC_CIRCLE: return layer->GetStaticCircle(target.slot);
        case KIND_STATIC_LINE_SEGMENT: return layer->GetStaticLineSegment(target.slot);
        case KIND_TILE_MAP: return layer->GetTileMap(target.slot);
        default: return nullptr;
    }
}

DynamicObject* CollisionEngine::GetDynamicObject(uint32_t id) const {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    // The kind test matters: a static object's id carries a slot too, and without the test that
    // slot would be read from the dynamic table.
    return layer && target.kind == KIND_DYNAMIC_OBJECT ? layer->GetDynamicObject(target.slot) : nullptr;
}

TileMap* CollisionEngine::GetTileMap(uint32_t id) const {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    return layer && target.kind == KIND_TILE_MAP ? layer->GetTileMap(target.slot) : nullptr;
}

CollisionBuffer* CollisionEngine::GetCollisionBuffer(uint32_t id) const {
    DynamicObject* object = GetDynamicObject(id);
    // Only dynamic objects give a buffer here, so any other id yields null, and ObjectInCollision
    // then answers false.
    return object ? &object->GetCollisionBuffer() : nullptr;
}

bool CollisionEngine::ObjectInCollision(uint32_t id) const {
    const CollisionBuffer* buffer = GetCollisionBuffer(id);
    return buffer && buffer->HasResults();
}

void CollisionEngine::SetObjectPosition(uint32_t id, const Math::Vector2D& point) {
    // Dynamic objects are tried first, then tile maps; ids of static shapes change nothing.
    if (DynamicObject* object = GetDynamicObject(id)) object->SetPosition(point);
    else if (TileMap* map = GetTileMap(id)) map->SetPosition(point);
}

void CollisionEngine::SetObjectOldPosition(uint32_t id, const Math::Vector2D& point) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOldPosition(point);
}

void CollisionEngine::SetObjectOrientation(uint32_t id, float degrees) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOrientation(degrees);
}

void CollisionEngine::SetObjectOldOrientation(uint32_t id, float degrees) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOldOrientation(degrees);
}

void CollisionEngine::SetObjectCenter(uint32_t id, const Math::Vector2D& point) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetCenter(point);
    else if (TileMap* map = GetTileMap(id)) map->SetCenter(point);
}

uint32_t CollisionEngine::SetObjectZCollision(uint32_t id, uint32_t z) {
    CollisionIdTarget target;
    CollisionLayer* layer = Resolve(id, target);
    if (layer) {
        switch (target.kind) {
            case KIND_DYNAMIC_OBJECT:
                if (DynamicObject* object = layer->GetDynamicObject(target.slot)) object->SetZCollision(z);
                break;
            case KIND_STATIC_CIRCLE:
                if (StaticCollisionCircle* circle = layer->GetStaticCircle(target.slot)) circle->SetZCollision(z);
                break;
            case KIND_STATIC_LINE_SEGMENT:
                if (StaticCollisionLineSegment* segment = layer->GetStaticLineSegment(target.slot))
                    segment->SetZCollision(z);
                break;
            case KIND_TILE_MAP:
                if (TileMap* map = layer->GetTileMap(target.slot)) map->SetZCollision(z);
                break;
            default: break;
        }
    }
    // The result is built even when the layer does not exist, as long as the id decoded to a kind.
    // It uses target.z from the incoming id, not the new z.
    if (target.kind == KIND_UNSET) return 0;
    return MakeCollisionId(static_cast<uint32_t>(target.slot), target.layer, target.z);
}

void CollisionEngine::SetObjectBoundingRectangle(uint32_t id, const KivRect& rectangle) {
    // A dynamic object's stored rectangle is set directly, while a tile map gets its current
    // rectangle. GetCurrentObjectBoundingRectangle reads that back, not
    // GetObjectBoundingRectangle.
    if (DynamicObject* object = GetDynamicObject(id)) object->boundingRectangle = rectangle;
    else if (TileMap* map = GetTileMap(id)) map->SetCurrentRectangle(rectangle);
}

KivRect CollisionEngine::GetObjectBoundingRectangle(uint32_t id) const {
    if (const DynamicObject* object = GetDynamicObject(id)) return object->GetBoundingRectangle();
    if (const TileMap* map = GetTileMap(id)) return map->GetBoundingRectangle();
    // An id naming neither kind gives a default KivRect.
    return KivRect();
}

KivRect CollisionEngine::GetCurrentObjectBoundingRectangle(uint32_t id) const {
    if (const DynamicObject* object = GetDynamicObject(id)) return object->GetCurrentBoundingRectangle();
    if (const TileMap* map = GetTileMap(id)) return map->GetCurrentRectangle();
    return KivRect();
}

void CollisionEngine::Save(Core::File& file) const {
    // Layer order is kept, since a layer's number is its position in m_layers.
    Core::WriteInt32(file, static_cast<int32_t>(m_layers.size()));
    for (const auto& layer : m_layers) layer->Save(file);
}

void CollisionEngine::Load(Core::File& file) {
    // The smallest layer block: four empty free lists, four tables with no
    // objects, the two numbers, rectangle, point and a one-cell grid.
    constexpr int64_t kMinimumLayerBytes = 4 * 4 + 4 * 8 + 2 + 16 + 8 + 28 + 88;
    // The minimum adds up to 16 + 32 + 2 + 16 + 8 + 28 + 88 = 190 bytes per layer. room caps the
    // count at the layer numbers still free, so when every number is used, any count above 0 is
    // refused.
    const int32_t room = MAX_LAYER_COUNT - GetLayerCount();
    int32_t count = 0;
    if (!Core::ReadCount(file, count, kMinimumLayerBytes, room)) return;
    // Loading a layer can change the process-wide counters, so they are copied first and put back
    // if any layer fails.
    const CollisionCounters before = GetCollisionCounters();
    std::vector<std::unique_ptr<CollisionLayer>> loaded;
    for (int32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<CollisionLayer>(CollisionLayer::LoadForm{});
        layer->Load(file);
        // On failure the layers read so far are freed along with loaded, and m_layers is
        // untouched.
        if (file.HasFailed()) {
            GetCollisionCounters() = before;
            return;
        }
        loaded.push_back(std::move(layer));
    }
    // Layers join the engine only after every block has been read, appended after any existing
    // layers.
    for (auto& layer : loaded) m_layers.push_back(std::move(layer));
}

}  // namespace Collision2D
