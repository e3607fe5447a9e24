#include "game/levels/MyGame_TilePlacement.h"

#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_Agentspawn.h"
#include "game/objects/MyGame_Barrel.h"
#include "game/objects/MyGame_Checkpoint.h"
#include "game/objects/MyGame_Flare.h"
#include "game/objects/MyGame_FlareTrap.h"
#include "game/objects/MyGame_Objects.h"
#include "game/objects/MyGame_Rightwin.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "game/objects/MyGame_Skybg.h"
#include "game/objects/MyGame_Spawn.h"
#include "game/objects/MyGame_Spikes.h"
#include "game/objects/MyGame_Topwin.h"
#include "game/objects/MyGame_Wall.h"
#include "game/objects/MyGame_Window.h"

namespace TilePlacement {

namespace {

using Brimwork::Sprite;

// The play levels' placement: the order in which names are compared, the
// class each prototype is looked up as (so the heads-up "energy" gauge is
// never taken for the pick-up), and the two renamed clones by which the
// level finds the player's start again.
constexpr Row kPlayTable[] = {
    {"robot", &LookupAs<RobotAI>, nullptr},
    {"bird", &LookupAs<RobotBirdAI>, nullptr},
    {"Appliances", &LookupAs<Sprite>, nullptr},
    {"energy", &LookupAs<Objects>, nullptr},
    {"recover", &LookupAs<Objects>, nullptr},
    {"flamer", &LookupAs<Objects>, nullptr},
    {"flare", &LookupAs<FlareTrap>, nullptr},
    {"wall", &LookupAs<Sprite>, nullptr},
    {"bgtile", &LookupAs<Sprite>, nullptr},
    {"window", &LookupAs<Window>, nullptr},
    {"spikes0", &LookupAs<Sprite>, nullptr},
    {"spikes1", &LookupAs<Sprite>, nullptr},
    {"spikes2", &LookupAs<Sprite>, nullptr},
    {"spikes3", &LookupAs<Sprite>, nullptr},
    {"checkpoint", &LookupAs<Sprite>, "checkpointclone"},
    {"refill", &LookupAs<Sprite>, nullptr},
    {"rightwin", &LookupAs<Sprite>, nullptr},
    {"topwin", &LookupAs<Sprite>, nullptr},
    {"flare1", &LookupAs<FlareTrap>, nullptr},
    {"flare2", &LookupAs<FlareTrap>, nullptr},
    {"flare3", &LookupAs<FlareTrap>, nullptr},
    {"agentspawn", &LookupAs<Agentspawn>, "agentspawnclone"},
};

// The editor's placement, by its names of the tile codes 1 to 22: each
// template is looked up as its own class, so the palette's tiles of the same
// names are passed over. The level holds no "bgtile".
constexpr Row kEditorTable[] = {
    {"agentspawn", &LookupAs<Agentspawn>, "agentspawn"},
    {"robot", &LookupAs<RobotAI>, nullptr},
    {"bird", &LookupAs<RobotBirdAI>, nullptr},
    {"barrel", &LookupAs<Barrel>, nullptr},
    {"energy", &LookupAs<Objects>, nullptr},
    {"recover", &LookupAs<Objects>, nullptr},
    {"flamer", &LookupAs<Objects>, nullptr},
    {"flare", &LookupAs<Flare>, nullptr},
    {"wall", &LookupAs<Wall>, nullptr},
    {"bgtile", &LookupAs<Sprite>, nullptr},
    {"window", &LookupAs<Window>, nullptr},
    {"spikes0", &LookupAs<Spikes>, nullptr},
    {"spikes1", &LookupAs<Spikes>, nullptr},
    {"spikes2", &LookupAs<Spikes>, nullptr},
    {"spikes3", &LookupAs<Spikes>, nullptr},
    {"checkpoint", &LookupAs<Checkpoint>, nullptr},
    {"refill", &LookupAs<Objects>, nullptr},
    {"rightwin", &LookupAs<Rightwin>, nullptr},
    {"topwin", &LookupAs<Topwin>, nullptr},
    {"flare1", &LookupAs<Flare>, nullptr},
    {"flare2", &LookupAs<Flare>, nullptr},
    {"flare3", &LookupAs<Flare>, nullptr},
};

}  // namespace

Math::Vector2D CellPosition(int32_t column, int32_t row) {
    // In 64 bits: a cell index from a damaged map cannot overflow here.
    return Math::Vector2D(static_cast<float>(int64_t{CELL_SIZE} * column), static_cast<float>(int64_t{CELL_SIZE} * row));
}

std::span<const Row> PlayTable() { return kPlayTable; }

std::span<const Row> EditorTable() { return kEditorTable; }

const Row* FindRow(std::span<const Row> table, std::string_view name) {
    for (const Row& row : table)
        if (name == row.tileName) return &row;
    return nullptr;
}

Brimwork::GameObject* SpawnTile(std::span<const Row> table, int32_t column, int32_t row, std::string_view name) {
    const Row* entry = FindRow(table, name);
    if (!entry) return nullptr;
    Brimwork::GameObject* prototype = entry->lookup(Core::String(name));
    if (!prototype || !prototype->GetLayer()) return nullptr;
    // The clone keeps the prototype's name unless the row renames it.
    const Core::String cloneName = entry->cloneName ? Core::String(entry->cloneName) : prototype->GetName();
    // Held while it joins: a clone the layer refuses is released here.
    const Core::SmartPointer<Brimwork::GameObject> clone(
        GameSpawn::ClonePrototype(prototype, cloneName, CellPosition(column, row)));
    if (!clone) return nullptr;
    prototype->GetLayer()->AddGameObject(clone.Get(), false);
    return clone->GetLayer() ? clone.Get() : nullptr;
}

bool FitBackground(int32_t rows, int32_t columns, bool resizeCollisionBox) {
    if (rows <= 0 || columns <= 0) return false;
    Skybg* background = GetObjectByName<Skybg>("skybg");
    if (!background) return false;
    const float half = static_cast<float>(CELL_SIZE / 2);
    background->SetPositionXY(half * static_cast<float>(columns) - half, half * static_cast<float>(rows) - half);
    background->SetScale(static_cast<float>(columns), static_cast<float>(rows));
    if (resizeCollisionBox) background->ResizeCollisionBox(columns, rows);
    return true;
}

}  // namespace TilePlacement
