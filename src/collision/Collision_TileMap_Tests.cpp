// The tile-map tests of the layer pass and the cell queries of scripts. A
// test walks only the cells an object's rectangle or hot spots crossed or
// touch (never the whole grid) and appends one entry per used cell to the
// object's current tile-map record.

#include <algorithm>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionGrid.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Id.h"
#include "collision/Collision_TileMap.h"

namespace Collision2D {

namespace {

// The static sides the rectangle test scans after its new entries, by code
// (horizontal code + vertical code); 0 ends a row. The sides that moved into
// new cells already have their entries.
constexpr int32_t kStaticScans[9][4] = {
    /* 0: at rest       */ {TILE_SIDE_BOTTOM, TILE_SIDE_TOP, TILE_SIDE_LEFT, TILE_SIDE_RIGHT},
    /* 1: right         */ {TILE_SIDE_TOP, TILE_SIDE_LEFT, TILE_SIDE_BOTTOM, 0},
    /* 2: left          */ {TILE_SIDE_TOP, TILE_SIDE_RIGHT, TILE_SIDE_BOTTOM, 0},
    /* 3: up            */ {TILE_SIDE_RIGHT, TILE_SIDE_LEFT, TILE_SIDE_BOTTOM, 0},
    /* 4: right and up  */ {TILE_SIDE_LEFT, TILE_SIDE_BOTTOM, 0, 0},
    /* 5: left and up   */ {TILE_SIDE_RIGHT, TILE_SIDE_BOTTOM, 0, 0},
    /* 6: down          */ {TILE_SIDE_TOP, TILE_SIDE_LEFT, TILE_SIDE_RIGHT, 0},
    /* 7: right, down   */ {TILE_SIDE_TOP, TILE_SIDE_LEFT, 0, 0},
    /* 8: left, down    */ {TILE_SIDE_TOP, TILE_SIDE_RIGHT, 0, 0},
};
// Tests dynamic objects against the tile map's grid and answers the grid queries that scripts
// make. CheckCollision chooses either the bounding-rectangle test or the hot-spot test. Each test
// converts world coordinates to cell indices with ColumnOf and RowOf, then walks only the cells
// involved through VisitUsedCells or UsedCell. It adds new entries, with a placed position and a
// normal, for faces that were crossed, and static entries for sides that are only touched. Entries
// go into the record that BeginRecord stamps. When any contact was found, CheckCollision gives
// that record its id and only then moves the buffer on to the next record.
static_assert(kStaticScans[TILE_SIDE_RIGHT + TILE_SIDE_TOP][0] == TILE_SIDE_LEFT);
// Both asserts tie the row labels above to the side constants: if RIGHT plus TOP or LEFT plus
// BOTTOM stopped indexing the row its label names, the build would fail.
static_assert(kStaticScans[TILE_SIDE_LEFT + TILE_SIDE_BOTTOM][1] == TILE_SIDE_RIGHT);

// The normal of a new entry: pointing back out of the face (or corner) met.
Math::Vector2D SideNormal(int32_t side) {
    // Sides without a face, such as TILE_SIDE_IN_PLACE or 0, get a default-constructed vector.
    switch (side) {
        case TILE_SIDE_RIGHT: return Math::Vector2D(-1.0f, 0.0f);
        case TILE_SIDE_LEFT: return Math::Vector2D(1.0f, 0.0f);
        case TILE_SIDE_TOP: return Math::Vector2D(0.0f, -1.0f);
        case TILE_SIDE_BOTTOM: return Math::Vector2D(0.0f, 1.0f);
        case TILE_SIDE_RIGHT_TOP: return Math::Vector2D(-1.0f, -1.0f);
        case TILE_SIDE_LEFT_TOP: return Math::Vector2D(1.0f, -1.0f);
        case TILE_SIDE_RIGHT_BOTTOM: return Math::Vector2D(-1.0f, 1.0f);
        case TILE_SIDE_LEFT_BOTTOM: return Math::Vector2D(1.0f, 1.0f);
        default: return Math::Vector2D();
    }
}

// Builds one new entry: the id comes from the cell, the normal comes from the side through
// SideNormal, and the position is the placement the caller computed.
void AddNewEntry(TMAP_C& record, const Cell& cell, int32_t column, int32_t row, int32_t side, int32_t hotSpotIndex,
                 const Math::Vector2D& position, float zAngle) {
    TMAP_DATA entry;
    entry.id = cell.Id();
    entry.cellX = column;
    entry.cellY = row;
    entry.collisionSide = side;
    entry.hotSpotIndex = hotSpotIndex;
    entry.position = position;
    entry.normal = SideNormal(side);
    entry.zAngle = zAngle;
    record.AddNewEntry(entry);
}

// The horizontal and the vertical code of a move from one cell to another.
int32_t HorizontalCode(int32_t from, int32_t to) {
    // For example, going from column 3 to column 5 gives TILE_SIDE_RIGHT, and staying in the same
    // column gives 0.
    return from < to ? TILE_SIDE_RIGHT : (from > to ? TILE_SIDE_LEFT : 0);
}
// A rising row index counts as TILE_SIDE_TOP; for example, going from row 2 to row 1 gives
// TILE_SIDE_BOTTOM.
int32_t VerticalCode(int32_t from, int32_t to) { return from < to ? TILE_SIDE_TOP : (from > to ? TILE_SIDE_BOTTOM : 0); }

}  // namespace

// ---------------------------------------------------------------- helpers

int32_t TileMap::ColumnOf(float x) const {
    // The coordinate is made relative to the map, then divided by the cell size. For example, x =
    // 70 with the map at 0 and cells of 32 gives 2.1875, which is column 2.
    return TruncateToInt(static_cast<double>((x - position.x) / static_cast<float>(dimension)));
}

int32_t TileMap::RowOf(float y) const {
    return TruncateToInt(static_cast<double>((y - position.y) / static_cast<float>(dimension)));
}

// Pulls each index onto the nearest cell at the edge of the grid; for example, column -3 becomes
// 0, and column 15 becomes 9 in a 10-column grid. With no columns at all, both indices come out as
// -1.
void TileMap::ClampToGrid(int32_t& column, int32_t& row) const {
    const auto columnCount = static_cast<int32_t>(cells.size());
    column = std::min(std::max(column, 0), columnCount - 1);
    const auto rowCount = columnCount > 0 ? static_cast<int32_t>(cells[static_cast<size_t>(column)].size()) : 0;
    row = std::min(std::max(row, 0), rowCount - 1);
}

// Returns null both for cells off the grid and for cells that are not used, so callers only need
// one check.
const Cell* TileMap::UsedCell(int32_t column, int32_t row) const {
    const Cell* cell = GetCell(column, row);
    return cell && cell->used ? cell : nullptr;
}

template <class Visit>
void TileMap::VisitUsedCells(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
                             Visit visit) const {
    // Indices from extreme coordinates saturate; only the grid's part of the
    // block is walked, so the work stays within the strip's cells.
    const auto columnCount = static_cast<int32_t>(cells.size());
    // The block is clipped to the grid, and each column uses its own row count. If the first index
    // exceeds the last, nothing is visited.
    lastColumn = std::min(lastColumn, columnCount - 1);
    for (int32_t column = std::max(firstColumn, 0); column <= lastColumn; ++column) {
        const auto& cellsOfColumn = cells[static_cast<size_t>(column)];
        const int32_t top = std::min(lastRow, static_cast<int32_t>(cellsOfColumn.size()) - 1);
        for (int32_t row = std::max(firstRow, 0); row <= top; ++row) {
            const Cell& cell = cellsOfColumn[static_cast<size_t>(row)];
            if (cell.used) visit(column, row, cell);
        }
    }
}

// The entries of one test go into the buffer's current record. Without a contact the buffer is not
// advanced, so the same record is current again on the next call.
TMAP_C& TileMap::BeginRecord(DynamicObject& object) const {
    TMAP_C& record = object.GetCollisionBuffer().tileMapContacts.Current();
    record.owner = owner;
    return record;
}

int32_t TileMap::HotSpotCount(const DynamicObject& object) {
    const CollisionFrame* frame = object.GetCurrentFrame();
    if (!frame) return 0;
    // Taking the smallest of the three list sizes keeps every hot-spot index within each list. An
    // object without a current frame has no hot spots.
    const size_t count = std::min({frame->hotSpotList.size(), object.oldWorldHotSpots.size(),
                                   object.currentWorldHotSpots.size()});
    return static_cast<int32_t>(count);
}

// ---------------------------------------------------------------- the pass

void TileMap::CheckCollision(DynamicObject* object, uint8_t layerIndex) {
    if (!object) return;
    // The object's flag decides whether its bounding rectangle or its hot spots are tested.
    const bool contact =
        object->GetBoundingRectangleCheckingTileMap() ? CheckBoundingRectangle(*object) : CheckHotSpots(*object);
    if (!contact) return;
    CollisionBuffer& buffer = object->GetCollisionBuffer();
    // Serials keep growing with every map made; the id has 16 bits for them.
    const uint32_t lowPart = (static_cast<uint32_t>(serial) + TILE_MAP_BASE) & 0xFFFFu;
    buffer.tileMapContacts.Current().id = static_cast<int32_t>(MakeCollisionId(lowPart, layerIndex, zCollision));
    // The id is written only when there was a contact, just before the buffer moves on, so a
    // record without contacts is never handed on.
    buffer.NextTileMapContact();
}

// Adds static entries, without any placed position, for the used cells lying along one side of the
// current rectangle. For example, the right side covers the right edge's column across the rows
// from bottom to top.
void TileMap::ScanEdge(DynamicObject& object, int32_t side, bool& contact) {
    TMAP_C& record = object.GetCollisionBuffer().tileMapContacts.Current();
    const KivRect& rectangle = object.currentBoundingRectangle;
    const int32_t left = ColumnOf(rectangle.left), right = ColumnOf(rectangle.right);
    const int32_t top = RowOf(rectangle.top), bottom = RowOf(rectangle.bottom);
    const auto add = [&](int32_t column, int32_t row, const Cell& cell) {
        record.AddStaticEntry(cell.Id(), column, row, side, 0);
        contact = true;
    };
    switch (side) {
        case TILE_SIDE_RIGHT: VisitUsedCells(right, right, bottom, top, add); break;
        case TILE_SIDE_LEFT: VisitUsedCells(left, left, bottom, top, add); break;
        case TILE_SIDE_TOP: VisitUsedCells(left, right, top, top, add); break;
        case TILE_SIDE_BOTTOM: VisitUsedCells(left, right, bottom, bottom, add); break;
        default: break;
    }
}

bool TileMap::CheckBoundingRectangle(DynamicObject& object) {
    TMAP_C& record = BeginRecord(object);
    bool contact = false;
    const KivRect& before = object.oldBoundingRectangle;
    const KivRect& now = object.currentBoundingRectangle;
    // These are the cell spans of the rectangle at the previous position and at the current one.
    const int32_t oldLeft = ColumnOf(before.left), oldRight = ColumnOf(before.right);
    const int32_t oldTop = RowOf(before.top), oldBottom = RowOf(before.bottom);
    const int32_t newLeft = ColumnOf(now.left), newRight = ColumnOf(now.right);
    const int32_t newTop = RowOf(now.top), newBottom = RowOf(now.bottom);

    // Where each side lies from the object's position, in map units.
    const Math::Vector2D p = object.position;
    // Each offset keeps the map position subtracted, so adding a face coordinate measured in map
    // units yields a world position.
    const float offRight = now.right - p.x - position.x;
    const float offLeft = now.left - p.x - position.x;
    const float offTop = now.top - p.y - position.y;
    const float offBottom = now.bottom - p.y - position.y;

    // Only one horizontal direction is reported. If the rectangle grows on both sides, RIGHT wins
    // because it is tested first.
    const int32_t h = oldRight < newRight ? TILE_SIDE_RIGHT : (oldLeft > newLeft ? TILE_SIDE_LEFT : 0);
    const int32_t v = oldTop < newTop ? TILE_SIDE_TOP : (oldBottom > newBottom ? TILE_SIDE_BOTTOM : 0);
    const int32_t code = h + v;
    // Moving across both, each strip covers the cells the other side left.
    const bool both = h != 0 && v != 0;
    // When the move is diagonal, the strips use the old spans, so the two strips do not overlap at
    // the corner cell.
    const int32_t stripBottom = both ? oldBottom : newBottom, stripTop = both ? oldTop : newTop;
    const int32_t stripLeft = both ? oldLeft : newLeft, stripRight = both ? oldRight : newRight;
    const float size = static_cast<float>(dimension);

    // New entries place the object so that the moving side lies on the face
    // of the cell it entered, keeping its other coordinate.
    const auto addColumnStrip = [&](int32_t column, float x) {
        VisitUsedCells(column, column, stripBottom, stripTop, [&](int32_t c, int32_t r, const Cell& cell) {
            AddNewEntry(record, cell, c, r, h, 0, Math::Vector2D(x, p.y), 0.0f);
            contact = true;
        });
    };
    const auto addRowStrip = [&](int32_t row, float y) {
        VisitUsedCells(stripLeft, stripRight, row, row, [&](int32_t c, int32_t r, const Cell& cell) {
            AddNewEntry(record, cell, c, r, v, 0, Math::Vector2D(p.x, y), 0.0f);
            contact = true;
        });
    };
    // Example: with the map at 0, cells of 32, p.x = 100 and a right edge at 110, offRight is 10
    // and newRight is 3. The object is placed at x = 96 - 10 = 86, which puts its right edge on
    // the left face of column 3.
    if (h == TILE_SIDE_RIGHT) addColumnStrip(newRight, static_cast<float>(newRight) * size - offRight);
    if (h == TILE_SIDE_LEFT) addColumnStrip(newLeft, (static_cast<float>(newLeft) + 1.0f) * size - offLeft);
    if (v == TILE_SIDE_TOP) addRowStrip(newTop, static_cast<float>(newTop) * size - offTop);
    if (v == TILE_SIDE_BOTTOM) addRowStrip(newBottom, (static_cast<float>(newBottom) + 1.0f) * size - offBottom);

    // The side code, from 0 to 8, selects the table row. The sides in that row get static entries,
    // and a 0 ends the row early.
    for (int32_t side : kStaticScans[code]) {
        if (side == 0) break;
        ScanEdge(object, side, contact);
    }
    return contact;
}

void TileMap::CheckHotSpotInPlace(DynamicObject& object, int32_t index, bool& contact) {
    // An index beyond the hot spots that all three lists share adds nothing.
    if (index < 0 || index >= HotSpotCount(object)) return;
    const Math::Vector2D& spot = object.currentWorldHotSpots[static_cast<size_t>(index)];
    int32_t column = ColumnOf(spot.x), row = RowOf(spot.y);
    // Clamping makes a hot spot outside the map test the nearest cell at the edge of the grid.
    ClampToGrid(column, row);
    if (const Cell* cell = UsedCell(column, row)) {
        object.GetCollisionBuffer().tileMapContacts.Current().AddStaticEntry(cell->Id(), column, row,
                                                                             TILE_SIDE_IN_PLACE, index);
        contact = true;
    }
}

bool TileMap::CheckHotSpots(DynamicObject& object) {
    TMAP_C& record = BeginRecord(object);
    bool contact = false;
    const Math::Vector2D p0 = object.oldPosition, p1 = object.position;
    const Math::Vector2D d = p1 - p0;
    const float zAngle = object.oldOrientation;
    const float size = static_cast<float>(dimension);
    const int32_t count = HotSpotCount(object);

    // Where each hot spot lies from the object's position.
    std::vector<Math::Vector2D> offsets(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        offsets[static_cast<size_t>(k)] = object.currentWorldHotSpots[static_cast<size_t>(k)] - p1;

    for (int32_t k = 0; k < count; ++k) {
        const Math::Vector2D& before = object.oldWorldHotSpots[static_cast<size_t>(k)];
        const Math::Vector2D& now = object.currentWorldHotSpots[static_cast<size_t>(k)];
        const Math::Vector2D& offset = offsets[static_cast<size_t>(k)];
        int32_t oldColumn = ColumnOf(before.x), oldRow = RowOf(before.y);
        int32_t newColumn = ColumnOf(now.x), newRow = RowOf(now.y);
        // After clamping, a hot spot moving along outside the grid shows no change of cell.
        ClampToGrid(oldColumn, oldRow);
        ClampToGrid(newColumn, newRow);
        const int32_t h = HorizontalCode(oldColumn, newColumn);
        const int32_t v = VerticalCode(oldRow, newRow);

        // Only used cells add entries. Each entry records the hot-spot index k and the orientation
        // from before the move.
        const auto add = [&](int32_t column, int32_t row, int32_t side, const Math::Vector2D& at) {
            if (const Cell* cell = UsedCell(column, row)) {
                AddNewEntry(record, *cell, column, row, side, k, at, zAngle);
                contact = true;
            }
        };

        if (h == 0 && v == 0) {
            CheckHotSpotInPlace(object, k, contact);
            continue;
        }
        if (v == 0) {
            // A move to the right meets the new cell's left face at newColumn * size, and a move
            // to the left meets its right face at (newColumn + 1) * size.
            const float face = h == TILE_SIDE_RIGHT ? static_cast<float>(newColumn) : static_cast<float>(newColumn) + 1.0f;
            add(newColumn, newRow, h, Math::Vector2D(position.x + face * size - offset.x, p1.y));
            continue;
        }
        if (h == 0) {
            const float face = v == TILE_SIDE_TOP ? static_cast<float>(newRow) : static_cast<float>(newRow) + 1.0f;
            add(newColumn, newRow, v, Math::Vector2D(p1.x, position.y + face * size - offset.y));
            continue;
        }

        // Across both: which boundary of the new cell's facing corner the
        // object's path meets first decides the order of the two faces.
        const float cornerX = (h == TILE_SIDE_RIGHT ? static_cast<float>(newColumn) : static_cast<float>(newColumn) + 1.0f) * size;
        const float cornerY = (v == TILE_SIDE_TOP ? static_cast<float>(newRow) : static_cast<float>(newRow) + 1.0f) * size;
        // c is the cross product of the corner's offset from p0 with the move d. Example: an
        // offset of (1, 1) and d = (2, 1) give c = 1*1 - 1*2 = -1. For a move right and up, a
        // negative c sets verticalFirst, and indeed the path reaches the vertical line at half the
        // corner's height.
        const float c = (cornerX - p0.x) * d.y - (cornerY - p0.y) * d.x;
        const int32_t code = h + v;
        // A path without one component (a crossing made by turning alone, or
        // by a move along one axis) has no slope to place a face contact on:
        // it counts as passing through the corner.
        if (c == 0.0f || d.x == 0.0f || d.y == 0.0f) {
            // The corner entry carries the combined code, and its normal points out diagonally
            // from the corner.
            add(newColumn, newRow, code,
                Math::Vector2D(position.x + cornerX - offset.x, position.y + cornerY - offset.y));
            continue;
        }
        const bool verticalFirst = (code == TILE_SIDE_RIGHT_TOP || code == TILE_SIDE_LEFT_BOTTOM) ? c < 0.0f : c > 0.0f;
        const float faceX = position.x + cornerX - offset.x;
        // These are the points where the line from p0 along d reaches the vertical face and the
        // horizontal face. The earlier check keeps d.x and d.y away from zero, so neither division
        // is by zero.
        const Math::Vector2D onVertical(faceX, p0.y + (faceX - p0.x) * d.y / d.x);
        const float faceY = position.y + cornerY - offset.y;
        const Math::Vector2D onHorizontal(p0.x + (faceY - p0.y) * d.x / d.y, faceY);
        // The face met first is tested in the cell between the old and new cells, for example
        // (newColumn, oldRow), before the new cell itself is tested.
        if (verticalFirst) {
            add(newColumn, oldRow, h, onVertical);
            add(newColumn, newRow, v, onHorizontal);
        } else {
            add(oldColumn, newRow, v, onHorizontal);
            add(newColumn, newRow, h, onVertical);
        }
    }
    return contact;
}

// ---------------------------------------------------------------- queries

uint8_t TileMap::GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const {
    // Unlike the hot-spot tests, these indices are not clamped, so a point off the map finds no
    // cell.
    int32_t column = ColumnOf(point.x), row = RowOf(point.y);
    // Saturated indices stay saturated: their neighbours are off the grid.
    const auto step = [](int32_t value, int32_t by) {
        const int64_t moved = static_cast<int64_t>(value) + by;
        // Stepping is done in 64 bits and clamped back; for example, INT32_MAX + 1 stays at
        // INT32_MAX.
        return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
    };
    switch (direction) {
        case CELL_UP: row = step(row, 1); break;
        case CELL_DOWN: row = step(row, -1); break;
        case CELL_LEFT: column = step(column, -1); break;
        case CELL_RIGHT: column = step(column, 1); break;
        case CELL_UP_RIGHT: column = step(column, 1), row = step(row, 1); break;
        case CELL_DOWN_RIGHT: column = step(column, 1), row = step(row, -1); break;
        case CELL_UP_LEFT: column = step(column, -1), row = step(row, 1); break;
        case CELL_DOWN_LEFT: column = step(column, -1), row = step(row, -1); break;
        // An unknown direction gives NO_TILE_ID without looking at any cell.
        default: return NO_TILE_ID;
    }
    const Cell* cell = UsedCell(column, row);
    return cell ? cell->Id() : NO_TILE_ID;
}

void TileMap::GetCollidedCellsIDWithBoundingRectangle(const DynamicObject& object, int32_t direction,
                                                      std::vector<uint8_t>& list) const {
    // This query starts from an empty list, whereas the hot-spot query appends to whatever the
    // list already holds.
    list.clear();
    const KivRect& rectangle = object.currentBoundingRectangle;
    const int32_t left = ColumnOf(rectangle.left), right = ColumnOf(rectangle.right);
    const int32_t top = RowOf(rectangle.top), bottom = RowOf(rectangle.bottom);
    const auto append = [&](int32_t, int32_t, const Cell& cell) { list.push_back(cell.Id()); };
    const auto row = [&](int32_t r) { VisitUsedCells(left, right, r, r, append); };
    const auto column = [&](int32_t c) { VisitUsedCells(c, c, bottom, top, append); };
    // The diagonal directions walk a row and a column, then add the cell
    // where the two meet once more.
    const auto corner = [&](int32_t c, int32_t r) {
        if (const Cell* cell = UsedCell(c, r)) list.push_back(cell->Id());
    };
    switch (direction) {
        case CELL_UP: row(top); break;
        case CELL_DOWN: row(bottom); break;
        case CELL_LEFT: column(left); break;
        case CELL_RIGHT: column(right); break;
        // The cell at (right, top) lies in both the row and the column, so when it is used its id
        // appears three times.
        case CELL_UP_RIGHT: row(top), column(right), corner(right, top); break;
        case CELL_DOWN_RIGHT: row(bottom), column(right), corner(right, bottom); break;
        case CELL_UP_LEFT: row(top), column(left), corner(left, top); break;
        case CELL_DOWN_LEFT: row(bottom), column(left), corner(left, bottom); break;
        default: break;
    }
}

void TileMap::GetCollidedCellsIDWithHotSpots(const DynamicObject& object, int32_t direction,
                                             std::vector<uint8_t>& list) const {
    const int32_t count = HotSpotCount(object);
    for (int32_t k = 0; k < count; ++k) {
        // Each hot spot contributes the id of its neighbouring cell in the given direction, so hot
        // spots that share a cell repeat that cell's id.
        const uint8_t id = GetCollidedCellId(object.currentWorldHotSpots[static_cast<size_t>(k)], direction);
        if (id != NO_TILE_ID) list.push_back(id);
    }
}

}  // namespace Collision2D
