/*
 * Builds levels on request: it dispatches an index to its creator and assembles the level, its
 * three layers, camera and viewport from the level table row. It then runs each layer's object
 * creators from the content tables and mounts objects onto their supports. Every object a creator
 * makes is written into a file-wide reference array. That array is shared by all factory
 * instances, and each layer's slot range is a prefix sum computed once from the record counts.
 * CreateLevel always rebuilds the collision actors before building, so creators find fresh actors
 * in the context.
 */
#include "game/levels/MyGame_MyLevelFactory.h"

#include <cstring>
#include <string>

#include "collision/Collision_CollisionActor.h"
#include "core/Core_Object.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Viewport.h"
#include "game/content/MyGame_LevelContent.h"
#include "game/content/MyGame_ObjectCreator.h"
#include "game/levels/MyGame_LevelTable.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace {

using LevelTable::LEVELS;

// One reference per creator of every level and layer, in table order;
// the layers own the objects.
Brimwork::GameObject* s_prototypes[MyLevelFactory::PROTOTYPE_COUNT] = {};

// Where each layer's references start; computed once from the tables.
struct PrototypeOffsets {
    // Running sum in level-major, then layer order. Example: if level 0's layers hold 3, 5 and 2
    // records, start[0] is {0, 3, 8} and start[1][0] is 10.
    int32_t start[LevelContent::LEVEL_COUNT][LevelContent::LAYERS_PER_LEVEL] = {};
    int32_t total = 0;
    PrototypeOffsets() {
        for (int32_t level = 0; level < LevelContent::LEVEL_COUNT; ++level)
            for (int32_t layer = 0; layer < LevelContent::LAYERS_PER_LEVEL; ++layer) {
                start[level][layer] = total;
                total += static_cast<int32_t>(LevelContent::GetLayerRecords(level, layer).size());
            }
    }
};

const PrototypeOffsets& Offsets() {
    // Built on first use, once, from the content tables. Later changes to those tables are never
    // reflected.
    static const PrototypeOffsets offsets;
    return offsets;
}

bool ValidLayer(int32_t level, int32_t layer) {
    return level >= 0 && level < LevelContent::LEVEL_COUNT && layer >= 0 && layer < LevelContent::LAYERS_PER_LEVEL;
}

}  // namespace

MyLevelFactory::~MyLevelFactory() {
    // The array is static, so this clears the references for any later factory too. It releases
    // nothing, because the layers own the objects.
    for (Brimwork::GameObject*& prototype : s_prototypes) prototype = nullptr;
}

// ----------------------------------------------------------------- levels

const char* MyLevelFactory::GetLevelName(uint32_t index) { return index < LEVEL_COUNT ? LEVELS[index].name : nullptr; }

// Linear scan by exact name. The first matching row wins.
bool MyLevelFactory::GetLevelIndex(const Core::String& name, uint32_t& index) {
    for (uint32_t i = 0; i < LEVEL_COUNT; ++i) {
        if (name == LEVELS[i].name) {
            index = i;
            return true;
        }
    }
    return false;
}

void MyLevelFactory::CreateCollisionActors() {
    ::CreateCollisionActors([this](int32_t index, Collision2D::CollisionActor* actor) {
        // An actor whose index has no slot is deleted at once rather than kept unreferenced.
        if (index < 0 || index >= COLLISION_ACTOR_COUNT) {
            Collision2D::DeleteCollisionActor(actor);
            return;
        }
        m_collisionActors[index] = actor;
        if (Brimwork::Game* game = Brimwork::Game::GetInstance()) {
            game->AddCollisionAssets(actor);
        } else {
            // Nobody to own it: not kept, so nothing refers to a freed actor.
            m_collisionActors[index] = nullptr;
            Collision2D::DeleteCollisionActor(actor);
        }
    });
}

Brimwork::Level* MyLevelFactory::CreateLevel(uint32_t index) {
    // Runs even for an index that then yields null, and overwrites the previous actor references.
    CreateCollisionActors();
    switch (index) {
        case 0: return CreateLevel0();
        case 1: return CreateLevel1();
        case 2: return CreateLevel2();
        case 3: return CreateLevel3();
        case 4: return CreateLevel4();
        case 5: return CreateLevel5();
        case 6: return CreateLevel6();
        case 7: return CreateLevel7();
        case 8: return CreateLevel8();
        // Indices 0 to 8 each reach BuildLevel through the macro-generated CreateLevelN.
        default: return nullptr;
    }
}

Brimwork::Level* MyLevelFactory::BuildLevel(uint32_t index) {
    if (index >= LEVEL_COUNT) return nullptr;
    const LevelTable::LevelRow& row = LEVELS[index];

    auto* level = dynamic_cast<Brimwork::Level*>(Core::CreateObjectByName(row.levelClass));
    if (!level) return nullptr;
    // Recorded before the layers exist. The camera failure path below clears it again.
    m_levels[index] = level;
    level->SetName(row.name);
    level->SetClearBackBuffer(false);

    for (int32_t i = 0; i < LAYER_COUNT; ++i) {
        auto* layer = CORE_NEW Brimwork::Layer(LevelTable::LAYER_Z[i]);
        m_layers[i] = layer;
        // Layer 0 is named after the level plus the heads-up suffix; the others take their fixed
        // table names.
        layer->SetName(i == 0 ? Core::String(row.name) + LevelTable::HUD_SUFFIX : Core::String(LevelTable::LAYER_NAMES[i]));
        // The heads-up layer keeps the layer defaults.
        if (i != 0) {
            layer->SetScale(1.0f, 1.0f);
            layer->SetRotation(0.0f);
        }
        const LevelTable::Partition& grid = row.partitions[i];
        layer->SetCollisionPartition(Math::Vector2D(grid.x, grid.y), grid.width, grid.height,
                                     LevelTable::PARTITION_CELL_SIZE);
    }

    Core::Object* made = Core::CreateObjectByName(row.cameraClass);
    auto* camera = dynamic_cast<Brimwork::Camera*>(made);
    // On failure the layers are first handed to the level, so dropping the level's smart pointer
    // releases them along with it.
    if (!camera) {
        if (made) made->ReleaseReference();
        // Owns its layers once they are added; release them with it.
        for (Brimwork::Layer* layer : m_layers) level->AddLayer(layer);
        Core::SmartPointer<Brimwork::Level> drop(level);
        m_levels[index] = nullptr;
        return nullptr;
    }
    m_cameras[index] = camera;
    camera->SetFOV(LevelTable::CAMERA_FIELD_OF_VIEW);
    camera->SetName(row.cameraName);
    camera->SetPosition(Math::Vector2D(0.0f, 0.0f));
    // The camera lives in layer 2 as an ordinary game object.
    m_layers[2]->AddGameObject(camera, false, nullptr);

    // Only one viewport reference is held, and each build overwrites it.
    m_viewport = CORE_NEW Brimwork::Viewport(0, 0, LevelTable::VIEWPORT_WIDTH, LevelTable::VIEWPORT_HEIGHT);
    m_viewport->SetClearColor(LevelTable::ClearColour());
    m_viewport->SetCamera(camera);

    // The layers join the level before any creator runs, so created objects go into layers that
    // already belong to the level.
    for (Brimwork::Layer* layer : m_layers) level->AddLayer(layer);
    level->AddViewport(m_viewport);

    for (int32_t layer = 0; layer < LAYER_COUNT; ++layer) BuildLayer(static_cast<int32_t>(index), layer);

    // Mounts run after all three layers are built, so a support and its object may come from
    // different layers. A mount whose either reference is null is skipped.
    for (const LevelTable::Mount& mount : LevelTable::MOUNTS) {
        if (mount.level != index) continue;
        Brimwork::GameObject* support = GetPrototype(static_cast<int32_t>(index), mount.supportLayer, mount.support);
        Brimwork::GameObject* object = GetPrototype(static_cast<int32_t>(index), mount.objectLayer, mount.object);
        if (support && object) support->Mount(object);
    }

    OnLevelBuilt(static_cast<int32_t>(index));
    return m_levels[index];
}

void MyLevelFactory::BuildLayer(int32_t level, int32_t layer) {
    if (!ValidLayer(level, layer)) return;
    const std::span<const LevelContent::ObjectRecord> records = LevelContent::GetLayerRecords(level, layer);
    const int32_t offset = Offsets().start[level][layer];
    LevelContent::CreatorContext context;
    context.layer = m_layers[layer];
    context.actors = m_collisionActors;
    context.role = m_networkRole;
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t slot = offset + static_cast<int32_t>(i);
        // The reference is written as soon as the object exists, before
        // anything else is done with it.
        context.prototype = slot < PROTOTYPE_COUNT ? &s_prototypes[slot] : nullptr;
        LevelContent::CreateObject(records[i], context);
    }
    // Static shapes are read after the layer's objects exist.
    LoadLayerCollisions(level, layer);
}

void MyLevelFactory::LoadLayerCollisions(int32_t level, int32_t layer) {
    if (!ValidLayer(level, layer) || !m_layers[layer]) return;
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    // With no game instance the directory is empty, and the path is used as the bare relative file
    // name.
    const Core::String directory = game ? game->GetDirectory() : Core::String();
    // Example: level 2, layer 1 reads "\Resources\Layers Collisions\level2_layer1.txt" under the
    // game directory.
    const std::string file = "\\Resources\\Layers Collisions\\level" + std::to_string(level) + "_layer" +
                             std::to_string(layer) + ".txt";
    // A missing file adds nothing; the layer stays without static shapes.
    m_layers[layer]->ReadStaticCollisionFile(directory + file.c_str());
}

// Only forgets the pointers; nothing is released, because owners elsewhere hold the objects.
void MyLevelFactory::ResetPrototypes() {
    for (Brimwork::GameObject*& prototype : s_prototypes) prototype = nullptr;
    for (Brimwork::Camera*& camera : m_cameras) camera = nullptr;
    m_viewport = nullptr;
    for (Brimwork::Layer*& layer : m_layers) layer = nullptr;
    for (Brimwork::Level*& level : m_levels) level = nullptr;
}

// ----------------------------------------------------------------- access

Collision2D::CollisionActor* MyLevelFactory::GetCollisionActor(int32_t index) const {
    // Out-of-range indices give null rather than reading past the array.
    return index >= 0 && index < COLLISION_ACTOR_COUNT ? m_collisionActors[index] : nullptr;
}

Brimwork::Camera* MyLevelFactory::GetCamera(uint32_t levelIndex) const {
    return levelIndex < LEVEL_COUNT ? m_cameras[levelIndex] : nullptr;
}

Brimwork::Layer* MyLevelFactory::GetLayer(int32_t layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? m_layers[layer] : nullptr;
}

Brimwork::Level* MyLevelFactory::GetLevel(uint32_t levelIndex) const {
    return levelIndex < LEVEL_COUNT ? m_levels[levelIndex] : nullptr;
}

// -1 marks an invalid level or layer, since 0 is a valid offset.
int32_t MyLevelFactory::GetPrototypeOffset(int32_t level, int32_t layer) {
    return ValidLayer(level, layer) ? Offsets().start[level][layer] : -1;
}

Brimwork::GameObject* MyLevelFactory::GetPrototypeByIndex(int32_t index) {
    return index >= 0 && index < PROTOTYPE_COUNT ? s_prototypes[index] : nullptr;
}

Brimwork::GameObject* MyLevelFactory::GetPrototype(int32_t level, int32_t layer, int32_t record) {
    if (!ValidLayer(level, layer)) return nullptr;
    // Bounding the record by this layer's own count keeps it from reaching into the next layer's
    // slots.
    const auto count = static_cast<int32_t>(LevelContent::GetLayerRecords(level, layer).size());
    if (record < 0 || record >= count) return nullptr;
    return GetPrototypeByIndex(Offsets().start[level][layer] + record);
}

Brimwork::GameObject* MyLevelFactory::GetPrototype(int32_t level, int32_t layer, const char* name) {
    if (!ValidLayer(level, layer) || !name) return nullptr;
    const std::span<const LevelContent::ObjectRecord> records = LevelContent::GetLayerRecords(level, layer);
    // Names compare case-sensitively, and the first record of that name in table order wins.
    for (size_t i = 0; i < records.size(); ++i)
        if (std::strcmp(LevelContent::NameOf(records[i]), name) == 0)
            return GetPrototype(level, layer, static_cast<int32_t>(i));
    return nullptr;
}
