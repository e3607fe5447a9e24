/*
 * Animates tiles frame by frame, looks up grid cells, places the map and copies it, and writes and
 * reads its byte form. Tiles own their frame arrays, and each cell refers to one tile of the same
 * map both by a raw pointer and by tileIndex, so copying and loading must rebuild the pointers.
 * Update advances every tile, then derives currentRect from boundingRect shifted by position. Load
 * reads into a scratch map and copies it into this one only after every check has passed.
 */
#include "collision/Collision_TileMap.h"

#include "collision/Collision_Counters.h"
#include "core/Core_File.h"

namespace Collision2D {

void Tile::SetFrames(int32_t count, const int32_t* newImages, const float* newDurations, const uint8_t* newIds) {
    // Any bad input gives zero frames. Otherwise each array must hold at least count entries,
    // since count elements are copied from each.
    if (count < 0 || !newImages || !newDurations || !newIds) count = 0;
    const auto n = static_cast<size_t>(count);
    images.assign(newImages, newImages + n);
    durations.assign(newDurations, newDurations + n);
    ids.assign(newIds, newIds + n);
    frameCount = count;
    currentFrame = 0;
    elapsed = 0.0f;
    // Set even with zero or one frame; Update then returns at once because frameCount is at most
    // 1.
    animated = true;
}

void Tile::Update(float dt) {
    // An out-of-range currentFrame stops the animation instead of indexing past the arrays.
    // Example: durations {0.1, 0.2}, frame 0, dt 0.15: elapsed becomes 0.15, which reaches 0.1, so
    // frame 1 starts with elapsed 0.
    if (!animated || frameCount <= 1 || currentFrame < 0 || currentFrame >= frameCount) return;
    elapsed += dt;
    if (durations[static_cast<size_t>(currentFrame)] <= elapsed) {
        elapsed = 0.0f;
        // After the last frame the animation wraps to frame 0.
        currentFrame = (currentFrame + 1) % frameCount;
    }
}

uint8_t Tile::CurrentId() const {
    if (currentFrame < 0 || currentFrame >= frameCount) return NO_TILE_ID;
    return ids[static_cast<size_t>(currentFrame)];
}

int32_t Tile::CurrentImage() const {
    if (currentFrame < 0 || currentFrame >= frameCount) return 0;
    return images[static_cast<size_t>(currentFrame)];
}

uint8_t Cell::Id() const { return tile ? tile->CurrentId() : NO_TILE_ID; }

int32_t Cell::MyImage() const { return tile ? tile->CurrentImage() : 0; }

TileMap::TileMap() {
    kind = KIND_TILE_MAP;
    // Post-increment: the map takes the counter's present value and the counter moves on.
    serial = GetCollisionCounters().tileMapSerial++;
}

TileMap::TileMap(const TileMap& other)
    : MainCollisionObject(other),
      tiles(other.tiles),
      boundingRect(other.boundingRect),
      position(other.position),
      center(other.center),
      zCollision(other.zCollision),
      dimension(other.dimension),
      width(other.width),
      height(other.height),
      rows(other.rows),
      columns(other.columns),
      tileCount(other.tileCount),
      cells(other.cells) {
    kind = KIND_TILE_MAP;
    serial = GetCollisionCounters().tileMapSerial++;
    // The copied cells point at the source's tiles: point them at our own.
    for (auto& column : cells)
        for (Cell& cell : column)
            if (cell.tile) cell.tile = &tiles[static_cast<size_t>(cell.tile - other.tiles.data())];
}

void TileMap::SetCenter(const Math::Vector2D& point) {
    // position + center stays the same, so the placed point does not move. Example: position (10,
    // 0), center (2, 0), SetCenter(5, 0) gives position (7, 0), still summing to 12. This uses the
    // old center, so it must precede the assignment.
    position = position + center - point;
    center = point;
}

void TileMap::Update(float dt) {
    for (Tile& tile : tiles) tile.Update(dt);
    // The arguments are given as top, left, right, bottom. The rectangle moves with position, not
    // with center.
    currentRect = KivRect(boundingRect.top + position.y, boundingRect.left + position.x, boundingRect.right + position.x,
                          boundingRect.bottom + position.y);
}

bool TileMap::IsValidCell(int32_t column, int32_t row) const {
    // The row is checked against its own column's size, so the test holds even if columns differ
    // in length.
    return column >= 0 && row >= 0 && column < static_cast<int32_t>(cells.size()) &&
           row < static_cast<int32_t>(cells[static_cast<size_t>(column)].size());
}

bool TileMap::IsCellUsed(int32_t column, int32_t row) const {
    const Cell* cell = GetCell(column, row);
    return cell && cell->used;
}

Cell* TileMap::GetCell(int32_t column, int32_t row) {
    return IsValidCell(column, row) ? &cells[static_cast<size_t>(column)][static_cast<size_t>(row)] : nullptr;
}

const Cell* TileMap::GetCell(int32_t column, int32_t row) const {
    return IsValidCell(column, row) ? &cells[static_cast<size_t>(column)][static_cast<size_t>(row)] : nullptr;
}

void TileMap::Save(Core::File& file) const {
    MainCollisionObject::Save(file);
    // The process-wide serial counter goes into the stream, so Load can restore it along with this
    // map's serial.
    Core::WriteInt32(file, GetCollisionCounters().tileMapSerial);
    Core::WriteInt32(file, serial);
    boundingRect.Save(file);
    position.Save(file);
    Core::WriteByte(file, zCollision);
    // The row and column counts come from the grid's vectors, not from the rows and columns
    // fields. The six sizes are written in the order Load reads them.
    for (int32_t size : {dimension, width, height, static_cast<int32_t>(cells.empty() ? 0 : cells.front().size()),
                         static_cast<int32_t>(cells.size()), static_cast<int32_t>(tiles.size())})
        Core::WriteInt32(file, size);
    for (const Tile& tile : tiles) {
        Core::WriteInt32(file, tile.frameCount);
        for (int32_t i = 0; i < tile.frameCount; ++i) {
            Core::WriteInt32(file, tile.images[static_cast<size_t>(i)]);
            Core::WriteFloat(file, tile.durations[static_cast<size_t>(i)]);
            Core::WriteByte(file, tile.ids[static_cast<size_t>(i)]);
        }
        Core::WriteInt32(file, tile.currentFrame);
        Core::WriteFloat(file, tile.elapsed);
        Core::WriteBool(file, tile.animated);
    }
    for (const auto& column : cells)
        for (const Cell& cell : column) {
            // Only tileIndex is written; Load rebuilds each cell's tile pointer from it.
            Core::WriteInt32(file, cell.tileIndex);
            Core::WriteBool(file, cell.used);
        }
}

void TileMap::Load(Core::File& file) {
    // The scratch map must not use up a serial number.
    const int32_t serialBefore = GetCollisionCounters().tileMapSerial;
    TileMap loaded;
    GetCollisionCounters().tileMapSerial = serialBefore;
    loaded.MainCollisionObject::Load(file);
    int32_t counter = 0;
    Core::ReadInt32(file, counter);
    Core::ReadInt32(file, loaded.serial);
    loaded.boundingRect.Load(file);
    loaded.position.Load(file);
    uint8_t z = 0;
    Core::ReadByte(file, z);
    // The stored Z goes through the same 255-to-254 rule as SetZCollision.
    loaded.zCollision = StoredZCollision(z);
    Core::ReadInt32(file, loaded.dimension);
    Core::ReadInt32(file, loaded.width);
    Core::ReadInt32(file, loaded.height);
    Core::ReadInt32(file, loaded.rows);
    Core::ReadInt32(file, loaded.columns);
    // Stops before any size read from the stream is used.
    if (file.HasFailed()) return;
    // The product is formed before the sides are range-checked, so both may still be as large as
    // 2^31 - 1; 64 bits keep it from overflowing.
    const int64_t cellCount = static_cast<int64_t>(loaded.rows) * loaded.columns;
    if (loaded.kind != KIND_TILE_MAP || loaded.rows < 0 || loaded.rows > MAX_SIDE || loaded.columns < 0 ||
        loaded.columns > MAX_SIDE || cellCount > MAX_CELLS) {
        file.SetFailed();
        return;
    }
    // Fails on a tile count beyond the cap or the remaining stream, before anything is allocated
    // for it.
    if (!Core::ReadCount(file, loaded.tileCount, 13, MAX_LOADED_TILES)) return;
    loaded.tiles.resize(static_cast<size_t>(loaded.tileCount));
    for (Tile& tile : loaded.tiles) {
        if (!Core::ReadCount(file, tile.frameCount, 9, MAX_LOADED_TILE_FRAMES)) return;
        tile.images.resize(static_cast<size_t>(tile.frameCount));
        tile.durations.resize(static_cast<size_t>(tile.frameCount));
        tile.ids.resize(static_cast<size_t>(tile.frameCount));
        for (int32_t i = 0; i < tile.frameCount; ++i) {
            Core::ReadInt32(file, tile.images[static_cast<size_t>(i)]);
            Core::ReadFloat(file, tile.durations[static_cast<size_t>(i)]);
            Core::ReadByte(file, tile.ids[static_cast<size_t>(i)]);
        }
        Core::ReadInt32(file, tile.currentFrame);
        Core::ReadFloat(file, tile.elapsed);
        Core::ReadBool(file, tile.animated);
        if (file.HasFailed()) return;
        // A tile without frames may keep any currentFrame, since the Tile methods check the range
        // themselves.
        if (tile.frameCount > 0 && (tile.currentFrame < 0 || tile.currentFrame >= tile.frameCount)) {
            file.SetFailed();
            return;
        }
    }
    // The remaining stream is checked before the grid is allocated, so a large declared grid in a
    // short stream fails without allocating it.
    if (!file.CanRead(cellCount * 5)) {
        file.SetFailed();
        return;
    }
    // One vector of rows cells per column, filled column by column in the same order Save writes
    // them.
    loaded.cells.assign(static_cast<size_t>(loaded.columns), std::vector<Cell>(static_cast<size_t>(loaded.rows)));
    for (auto& column : loaded.cells)
        for (Cell& cell : column) {
            Core::ReadInt32(file, cell.tileIndex);
            Core::ReadBool(file, cell.used);
            // -1 means no tile; any other index must name one of the loaded tiles.
            if (cell.tileIndex < -1 || cell.tileIndex >= loaded.tileCount) {
                file.SetFailed();
                return;
            }
        }
    if (file.HasFailed()) return;
    // Committing starts here: the counter and all fields change only after a fully checked read.
    GetCollisionCounters().tileMapSerial = counter;
    kind = loaded.kind;
    owner = nullptr;
    serial = loaded.serial;
    boundingRect = loaded.boundingRect;
    position = loaded.position;
    zCollision = loaded.zCollision;
    dimension = loaded.dimension;
    width = loaded.width;
    height = loaded.height;
    rows = loaded.rows;
    columns = loaded.columns;
    tileCount = loaded.tileCount;
    tiles = std::move(loaded.tiles);
    cells = std::move(loaded.cells);
    // The pointers are set after the move, from tileIndex, so they point into this map's own
    // tiles; index -1 gives null.
    for (auto& column : cells)
        for (Cell& cell : column) cell.tile = cell.tileIndex >= 0 ? &tiles[static_cast<size_t>(cell.tileIndex)] : nullptr;
}

}  // namespace Collision2D
