#pragma once
// Turning the cells of a custom level map into objects. A level keeps one
// prototype of every kind of tile in a layer; a cell becomes a clone of the
// prototype that the level's placement table names for the cell's tile,
// standing on the cell's point, in the prototype's layer. The play level,
// the tutorial and the editor differ only in their tables (which class a
// prototype is looked up as, which clones are renamed), so they share the
// routine here; the background fit is shared the same way.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/Core_String.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "math/Math_Vector2D.h"

namespace TilePlacement {

// Cells are 64 x 64 world units; the cell (column, row) stands for the
// point (64 x column, 64 x row), row 0 at the bottom.
inline constexpr int32_t CELL_SIZE = 64;
Math::Vector2D CellPosition(int32_t column, int32_t row);

// Finds the prototype of a name as one class (GetObjectByName of that class).
using PrototypeLookup = Brimwork::GameObject* (*)(const Core::String& name);
template <class T>
Brimwork::GameObject* LookupAs(const Core::String& name) {
    return GetObjectByName<T>(name);
}

// One row of a placement table: the tile name, the class its prototype is
// looked up as, and the name its clones receive (null: they keep the
// prototype's name, which is the tile name).
struct Row {
    const char* tileName;
    PrototypeLookup lookup;
    const char* cloneName;
};

// The play level's and the tutorial's table, in the order their placement
// compares names. "test" (code 0) has no row: it places nothing.
std::span<const Row> PlayTable();
// The editor's table: its own name of code 4 ("barrel") and each template
// looked up as its own class.
std::span<const Row> EditorTable();

// The row of the name (exact comparison), or null.
const Row* FindRow(std::span<const Row> table, std::string_view name);

// Places one cell: finds the prototype of the name as its row says, clones
// it, renames the clone where the row says so, puts it on the cell's point
// (old position first, so its collision object does not sweep there from
// the prototype's place) and adds it to the prototype's layer, where it
// starts at that layer's next update. Returns the clone, or null when the
// name has no row or no prototype exists.
Brimwork::GameObject* SpawnTile(std::span<const Row> table, int32_t column, int32_t row, std::string_view name);

// Stretches the background "skybg" (a Skybg) over a rows x columns grid:
// centred on the grid, scaled (columns, rows), one cell per picture at
// scale 1. The play levels also fit its collision box to the grid. False
// (nothing done) when a size is 0 or less or there is no background.
bool FitBackground(int32_t rows, int32_t columns, bool resizeCollisionBox);

}  // namespace TilePlacement
