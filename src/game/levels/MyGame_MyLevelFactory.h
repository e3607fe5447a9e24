#pragma once
// The game's level factory: it knows the nine levels by index and name,
// rebuilds the collision actors before every level, builds each level's
// skeleton (level object, three layers, camera, viewport), has the layer
// builders fill the layers from the level content tables and joins the
// objects that follow one another. It also keeps, without references, the
// structure of the level being built and the object each creator made last
// (the prototypes the game's classes clone), until the next level change.

#include <cstdint>

#include "core/Core_String.h"
#include "framework/Brimwork_LevelFactory.h"
#include "game/content/MyGame_CollisionActorTable.h"

namespace Collision2D {
class CollisionActor;
}
namespace LevelContent {
class NetworkRole;
}
namespace Brimwork {
class Camera;
class GameObject;
class Layer;
class Level;
class Viewport;
}  // namespace Brimwork

// The layer builders and collision loaders of one level, named per level
// and layer; each walks its layer's table.
#define MYGAME_LEVEL_BUILDERS(N)                                              \
    void BuildLayer##N##_0() { BuildLayer(N, 0); }                            \
    void BuildLayer##N##_1() { BuildLayer(N, 1); }                            \
    void BuildLayer##N##_2() { BuildLayer(N, 2); }                            \
    void LoadLayerCollisions##N##_0() { LoadLayerCollisions(N, 0); }          \
    void LoadLayerCollisions##N##_1() { LoadLayerCollisions(N, 1); }          \
    void LoadLayerCollisions##N##_2() { LoadLayerCollisions(N, 2); }          \
    Brimwork::Level* CreateLevel##N() { return BuildLevel(N); }

// Not registered: only CreateGame makes one, so no file or peer can.
class MyLevelFactory : public Brimwork::LevelFactory {
public:
    static constexpr uint32_t LEVEL_COUNT = 9;
    static constexpr int32_t LAYER_COUNT = 3;
    // How many objects the level creators make in all levels: one
    // prototype reference each.
    static constexpr int32_t PROTOTYPE_COUNT = 209;

    MyLevelFactory() = default;
    // A factory that goes leaves no reference to the objects of its last
    // level: a later game starts with every prototype reference null.
    ~MyLevelFactory() override;
    const char* GetClassName() const override { return "MyLevelFactory"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(MyLevelFactory)); }

    uint32_t GetLevelCount() override { return LEVEL_COUNT; }
    // Rebuilds the collision actors first, whatever the index; then the
    // level of an index below the count, or null.
    Brimwork::Level* CreateLevel(uint32_t index) override;
    void OnLevelBuilt(int32_t value) override { (void)value; }
    // Forgets every prototype and the old level's structure; the collision
    // actor references stay until the next rebuild.
    void ResetPrototypes() override;
    // Exact, case-sensitive; the index is left alone for an unknown name.
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override;

    // Builds actors 1 to 89 in order, each into its reference and handed
    // to the game, which owns it.
    void CreateCollisionActors();

    // ------------------------------------------------------ level creators
    MYGAME_LEVEL_BUILDERS(0)
    MYGAME_LEVEL_BUILDERS(1)
    MYGAME_LEVEL_BUILDERS(2)
    MYGAME_LEVEL_BUILDERS(3)
    MYGAME_LEVEL_BUILDERS(4)
    MYGAME_LEVEL_BUILDERS(5)
    MYGAME_LEVEL_BUILDERS(6)
    MYGAME_LEVEL_BUILDERS(7)
    MYGAME_LEVEL_BUILDERS(8)

    // The skeleton of a level, its builders in layer order, its mounts.
    Brimwork::Level* BuildLevel(uint32_t index);
    // Runs the layer's creators in table order, then its collision loader.
    void BuildLayer(int32_t level, int32_t layer);
    // Reads the layer's static collision file into its collision layer.
    void LoadLayerCollisions(int32_t level, int32_t layer);

    // ------------------------------------------------------------ access
    // Actor n (1 to 89) at index n - 1; null before the first build.
    Collision2D::CollisionActor* GetCollisionActor(int32_t index) const;
    Brimwork::Camera* GetCamera(uint32_t levelIndex) const;
    Brimwork::Viewport* GetViewport() const { return m_viewport; }
    Brimwork::Layer* GetLayer(int32_t layer) const;
    Brimwork::Level* GetLevel(uint32_t levelIndex) const;

    // The object the creator of that record made last, or null; records
    // are counted from 0 in their layer's creation order.
    static Brimwork::GameObject* GetPrototype(int32_t level, int32_t layer, int32_t record);
    // The same, found by the record's object name (the first record of
    // that name in the layer).
    static Brimwork::GameObject* GetPrototype(int32_t level, int32_t layer, const char* name);
    // Every prototype reference in level, layer and record order.
    static Brimwork::GameObject* GetPrototypeByIndex(int32_t index);
    // Where a layer's records start among all prototype references.
    static int32_t GetPrototypeOffset(int32_t level, int32_t layer);

    // Whose network role the creators ask; null for the game's own.
    void SetNetworkRole(const LevelContent::NetworkRole* role) { m_networkRole = role; }

    // The names of the levels by index.
    static const char* GetLevelName(uint32_t index);

private:
    // The references hold no counts: the game owns the actors and the
    // level, the level its layers and viewport, the layers their objects.
    Collision2D::CollisionActor* m_collisionActors[COLLISION_ACTOR_COUNT] = {};
    Brimwork::Camera* m_cameras[LEVEL_COUNT] = {};
    Brimwork::Viewport* m_viewport = nullptr;
    Brimwork::Layer* m_layers[LAYER_COUNT] = {};
    Brimwork::Level* m_levels[LEVEL_COUNT] = {};
    const LevelContent::NetworkRole* m_networkRole = nullptr;
};

#undef MYGAME_LEVEL_BUILDERS
