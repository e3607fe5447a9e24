#pragma once
// The single entry point of the 2D collision system. The engine owns one
// collision layer per layer of the current level, hands out collision ids for
// the objects added to them, resolves every later operation on an id to the
// layer and object it names, runs the per-frame pass over all layers, and
// writes and reads the whole collision state as one block of a saved game.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision/Collision_CollisionLayer.h"
#include "collision/Collision_KivRect.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

class CollisionBuffer;
class MainCollisionObject;

class CollisionEngine : public Core::Base {
public:
    CollisionEngine() = default;
    CollisionEngine(const CollisionEngine&) = delete;
    CollisionEngine& operator=(const CollisionEngine&) = delete;
    virtual ~CollisionEngine() { Clear(); }

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // Destroys every layer and object; the layer number counter restarts at
    // 0 and the serial counters at 1 (the maximum interpolation value stays).
    void Clear();
    // A new layer's position (its number); -1 once MAX_LAYER_COUNT layers
    // exist, since ids carry the layer in one byte.
    int32_t AddLayer();
    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    CollisionLayer* GetLayer(int32_t layer) const;
    // Rebuilds the layer's grid: cells of at least 50, columns = width / size
    // + 1, rows = height / size + 1. Nothing for a layer that does not exist
    // or sizes the grid refuses.
    void SetLayerPartition(int32_t layer, const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize);

    // The layer takes the object and the id comes back; 0 (the object not
    // taken) for a missing layer or an object the layer refuses.
    uint32_t AddObject(MainCollisionObject* object, int32_t layer, const Math::Vector2D& position);
    // A copy of the object of the id in a new slot of its layer; 0 when the
    // id names nothing.
    uint32_t CloneObject(uint32_t id, const Math::Vector2D& position, Core::Object* owner);
    void RemoveObject(uint32_t id);
    void ClearStaticObjects(int32_t layer);
    // The pass of every layer, in layer order.
    void Update(float dt);

    // Id look-ups: an id that names nothing gives the neutral result.
    MainCollisionObject* GetObject(uint32_t id) const;
    DynamicObject* GetDynamicObject(uint32_t id) const;
    CollisionBuffer* GetCollisionBuffer(uint32_t id) const;
    bool ObjectInCollision(uint32_t id) const;
    void SetObjectPosition(uint32_t id, const Math::Vector2D& point);
    void SetObjectOldPosition(uint32_t id, const Math::Vector2D& point);
    void SetObjectOrientation(uint32_t id, float degrees);
    void SetObjectOldOrientation(uint32_t id, float degrees);
    void SetObjectCenter(uint32_t id, const Math::Vector2D& point);
    // Sets the object's Z and returns the value its script method gives: the
    // id rebuilt from its slot (without the kind's base), its previous Z
    // bits and its layer; 0 for an id that names no kind.
    uint32_t SetObjectZCollision(uint32_t id, uint32_t z);
    void SetObjectBoundingRectangle(uint32_t id, const KivRect& rectangle);
    KivRect GetObjectBoundingRectangle(uint32_t id) const;
    KivRect GetCurrentObjectBoundingRectangle(uint32_t id) const;

    // The layer count, then each layer's block.
    void Save(Core::File& file) const;
    // Appends the stored layers. A damaged block, or more layers than ids can
    // name, fails the stream and leaves the engine and the process-wide
    // counters as they were.
    void Load(Core::File& file);

    // Script bindings (rows of "CollisionEngine"). Those whose engine call
    // takes an id carry a Lua prefix, so that a literal 0 reaches the engine.
    int SetMaximumInterpolationValue(lua_State* state);
    int GetMaximumInterpolationValue(lua_State* state);
    int LuaObjectInCollision(lua_State* state);
    int SetObjectZCollision(lua_State* state);
    int GetObjectZCollision(lua_State* state);
    int SetDynamicObjectCanCollid(lua_State* state);
    int GetDynamicObjectCanCollid(lua_State* state);
    int SetDynamicObjectCollisionType(lua_State* state);
    int GetDynamicObjectCollisionType(lua_State* state);
    int SetDynamicObjectUpdateOnIdle(lua_State* state);
    int GetDynamicObjectUpdateOnIdle(lua_State* state);
    int SetDynamicObjectCollisionThickness(lua_State* state);
    int GetDynamicObjectCollisionThickness(lua_State* state);
    int SetDynamicObjectBoundingRectangleCheckingTileMap(lua_State* state);
    int GetDynamicObjectBoundingRectangleCheckingTileMap(lua_State* state);
    int GetStaticLineSegments(lua_State* state);
    int GetStaticCircles(lua_State* state);
    int GetStaticLineSegmentsNumber(lua_State* state);
    int GetStaticCirclesNumber(lua_State* state);
    int GetDynamicObjectLineSegments(lua_State* state);
    int GetDynamicObjectCircles(lua_State* state);
    int GetDynamicObjectHotSpots(lua_State* state);
    int GetCurrentDynamicObjectLineSegments(lua_State* state);
    int GetCurrentDynamicObjectCircles(lua_State* state);
    int GetCurrentDynamicObjectHotSpots(lua_State* state);
    int SetObjectBoundingRectangle(lua_State* state);
    int LuaGetObjectBoundingRectangle(lua_State* state);
    int LuaGetCurrentObjectBoundingRectangle(lua_State* state);

private:
    // The layer and target of an id; null when its layer does not exist.
    CollisionLayer* Resolve(uint32_t id, CollisionIdTarget& target) const;
    TileMap* GetTileMap(uint32_t id) const;
    // The layer of a script's layer-number argument (taken modulo 256).
    CollisionLayer* LayerArgument(lua_State* state, int index) const;

    std::vector<std::unique_ptr<CollisionLayer>> m_layers;
};

}  // namespace Collision2D
