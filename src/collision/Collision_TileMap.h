#pragma once
// A static collision object made of a grid of square cells, each of which
// may hold one of the map's animated tiles; a cell's current tile id is what
// contacts report. Tile maps live in a collision layer as objects of kind 6:
// the layer's pass advances their tiles and tests dynamic objects against
// them. Cells are stored column-major, y grows upward.

#include <cstdint>
#include <vector>

#include "collision/Collision_KivRect.h"
#include "collision/Collision_MainCollisionObject.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Core {
class File;
}

namespace Collision2D {

class DynamicObject;

// An animation of frames, each with a duration, an image number and an id.
struct Tile {
    std::vector<int32_t> images;
    std::vector<float> durations;
    std::vector<uint8_t> ids;  // 255 stands for no tile
    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    float elapsed = 0.0f;
    bool animated = false;

    // Advances by dt seconds: at most one frame change per call.
    void Update(float dt);
};

struct Cell {
    Tile* tile = nullptr;  // not owned: a tile of the map
    bool used = false;
    int32_t tileIndex = -1;

    // The tile's current id; 255 without a tile.
    uint8_t Id() const;
};

class TileMap : public MainCollisionObject {
public:
    // Sizes a stream may give: tiles, frames per tile, and the grid's sides
    // and cells (as for the layer grid).
    static constexpr int32_t MAX_LOADED_TILES = 65536;
    static constexpr int32_t MAX_LOADED_TILE_FRAMES = 65536;
    static constexpr int32_t MAX_SIDE = 9999;
    static constexpr int64_t MAX_CELLS = 4000000;

    // Kind 6, the serial from the process-wide counter, which grows.
    TileMap();
    // Copies the placement and sizes, takes a new serial, and makes default
    // tiles and unused cells of the same sizes.
    TileMap(const TileMap& other);
    TileMap& operator=(const TileMap&) = delete;

    int32_t PushToLua(lua_State* state) override;
    TileMap* Clone() const { return new TileMap(*this); }

    void SetPosition(const Math::Vector2D& point) { position = point - center; }
    void SetCenter(const Math::Vector2D& point);
    void SetZCollision(uint32_t z) { zCollision = StoredZCollision(z); }
    KivRect GetBoundingRectangle() const { return boundingRect; }
    KivRect GetCurrentRectangle() const { return currentRect; }
    void SetCurrentRectangle(const KivRect& rectangle) { currentRect = rectangle; }

    // Advances the tile animations and places the rectangle at the position.
    void Update(float dt);
    // The test of a dynamic object against the map, filling its tile-map
    // contacts. Still to come: it records nothing yet.
    void CheckCollision(DynamicObject* object, uint8_t layerIndex);

    bool IsValidCell(int32_t column, int32_t row) const;
    bool IsCellUsed(int32_t column, int32_t row) const;

    // kind; the serial counter; serial; rectangle; position; Z; the six sizes;
    // the tiles; the cells column by column (tile index, used).
    void Save(Core::File& file) const;
    // Reads that form; sizes beyond the caps or the stream, tile indices
    // outside the tiles, or a wrong kind fail the stream.
    void Load(Core::File& file);

    std::vector<Tile> tiles;
    KivRect currentRect;
    int32_t serial = 0;
    KivRect boundingRect;
    Math::Vector2D position;
    Math::Vector2D center;
    uint8_t zCollision = 0;
    int32_t dimension = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t tileCount = 0;
    std::vector<std::vector<Cell>> cells;  // [column][row]
};

}  // namespace Collision2D
