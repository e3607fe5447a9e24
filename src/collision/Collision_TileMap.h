#pragma once
// A static collision object made of a grid of square cells, each of which
// may hold one of the map's animated tiles; a cell's current tile id is what
// contacts report. Tile maps live in a collision layer as objects of kind 6:
// the layer's pass advances their tiles and tests dynamic objects against
// them, recording the cells an object's rectangle or hot spots entered or
// touch. A map is filled from a labelled text file or from its byte form.
// Cells are stored column-major, y grows upward.

#include <cstdint>
#include <string>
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
class TMAP_C;

// The id of a cell without a tile.
constexpr uint8_t NO_TILE_ID = 255;

// collisionSide of a tile-map contact entry: the side of the object that met
// the cell (so the direction it moved), the corner it passed exactly through,
// or a hot spot resting in a used cell. A corner is the sum of its two sides.
enum TileMapSide : int32_t {
    TILE_SIDE_IN_PLACE = 0,
    TILE_SIDE_RIGHT = 1,   // moving right: the cell's left face; normal (-1, 0)
    TILE_SIDE_LEFT = 2,    // moving left: the cell's right face; normal (1, 0)
    TILE_SIDE_TOP = 3,     // moving up: the cell's bottom face; normal (0, -1)
    TILE_SIDE_BOTTOM = 6,  // moving down: the cell's top face; normal (0, 1)
    TILE_SIDE_RIGHT_TOP = 4,
    TILE_SIDE_LEFT_TOP = 5,
    TILE_SIDE_RIGHT_BOTTOM = 7,
    TILE_SIDE_LEFT_BOTTOM = 8,
};

// Directions of the cell queries: the neighbour of a point's cell, or the
// strips of an object's rectangle (up = the top row, right = the right
// column, up-right = both).
enum CellDirection : int32_t {
    CELL_UP = 1,
    CELL_DOWN = 2,
    CELL_LEFT = 3,
    CELL_RIGHT = 4,
    CELL_UP_RIGHT = 5,
    CELL_DOWN_RIGHT = 6,
    CELL_UP_LEFT = 7,
    CELL_DOWN_LEFT = 8,
};

// An animation of frames, each with a duration, an image number and an id.
struct Tile {
    std::vector<int32_t> images;
    std::vector<float> durations;
    std::vector<uint8_t> ids;  // NO_TILE_ID stands for no tile
    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    float elapsed = 0.0f;
    bool animated = false;  // scripts: "isActivated"

    int32_t PushToLua(lua_State* state);

    // Copies count frames, starts at frame 0 and animates. A negative count
    // or a missing array gives no frames.
    void SetFrames(int32_t count, const int32_t* newImages, const float* newDurations, const uint8_t* newIds);
    // Advances by dt seconds: at most one frame change per call, the time
    // beyond the frame's duration dropped.
    void Update(float dt);
    // The current frame's id and image; NO_TILE_ID and 0 without frames.
    uint8_t CurrentId() const;
    int32_t CurrentImage() const;

    // Script rows of "Tile".
    int CurrentId(lua_State* state);
    int CurrentImage(lua_State* state);
};

struct Cell {
    Tile* tile = nullptr;  // not owned: a tile of the map
    bool used = false;     // scripts: "isUsed"
    int32_t tileIndex = -1;  // scripts: "myTileIndex"

    int32_t PushToLua(lua_State* state);

    // The tile's current id; NO_TILE_ID without a tile.
    uint8_t Id() const;
    // The tile's current image; 0 without a tile.
    int32_t MyImage() const;

    // Script rows of "Cell".
    int Id(lua_State* state);
    int MyImage(lua_State* state);
};

class TileMap : public MainCollisionObject {
public:
    // Sizes a stream or a description file may give: tiles, frames per tile,
    // and the grid's sides and cells (as for the layer grid).
    static constexpr int32_t MAX_LOADED_TILES = 65536;
    static constexpr int32_t MAX_LOADED_TILE_FRAMES = 65536;
    static constexpr int32_t MAX_SIDE = 9999;
    static constexpr int64_t MAX_CELLS = 4000000;

    // Kind 6, the serial from the process-wide counter, which grows.
    TileMap();
    // Copies the placement, the sizes, the tiles with their frames and the
    // placed cells; takes a new serial.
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

    // Fills the map from a description file (an engine path). A file that
    // cannot be opened, or whose header is incomplete or gives sizes outside
    // the caps, leaves the map as it was; otherwise the map takes the sizes
    // and fresh tiles and cells, and the read stops at the end of the file.
    void ReadInformation(const std::string& path);

    bool IsValidCell(int32_t column, int32_t row) const;
    bool IsCellUsed(int32_t column, int32_t row) const;
    // The cell, or null outside the grid.
    Cell* GetCell(int32_t column, int32_t row);
    const Cell* GetCell(int32_t column, int32_t row) const;

    // --- tests of the layer pass (the object's tile-map contacts)
    // The rectangle test when the object's tile-map flag is set, else the
    // hot-spot test; a contact gets this map's id and advances the object's
    // used count of tile-map records.
    void CheckCollision(DynamicObject* object, uint8_t layerIndex);
    // New entries for the cells the rectangle's moving sides entered, then
    // static entries along its other sides. True on any entry.
    bool CheckBoundingRectangle(DynamicObject& object);
    // Static entries for the used cells along one side (1, 2, 3 or 6) of the
    // object's present rectangle.
    void ScanEdge(DynamicObject& object, int32_t side, bool& contact);
    // New entries for the cells the hot spots entered (across faces or
    // exactly through corners), static ones where they rest.
    bool CheckHotSpots(DynamicObject& object);
    void CheckHotSpotInPlace(DynamicObject& object, int32_t index, bool& contact);

    // --- cell queries of scripts
    // The id of the point's neighbour in the direction; NO_TILE_ID when it
    // is outside the grid, unused, or the direction is not 1 to 8.
    uint8_t GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const;
    // The ids of the used cells along the strips of the object's present
    // rectangle that the direction names; the list is emptied first.
    void GetCollidedCellsIDWithBoundingRectangle(const DynamicObject& object, int32_t direction,
                                                 std::vector<uint8_t>& list) const;
    // Appends GetCollidedCellId of each present hot spot, NO_TILE_ID left out.
    void GetCollidedCellsIDWithHotSpots(const DynamicObject& object, int32_t direction,
                                        std::vector<uint8_t>& list) const;

    // kind; the serial counter; serial; rectangle; position; Z; the six sizes;
    // the tiles; the cells column by column (tile index, used).
    void Save(Core::File& file) const;
    // Reads that form; sizes beyond the caps or the stream, tile indices
    // outside the tiles, or a wrong kind fail the stream.
    void Load(Core::File& file);

    // --- script rows of "CollisionTileMap" (LuaSetZCollision is named apart
    // from SetZCollision(uint32_t), so that SetZCollision(0) is the engine call)
    int ReadInformation(lua_State* state);
    int SetPosition(lua_State* state);
    int LuaSetZCollision(lua_State* state);
    int Dimension(lua_State* state);
    int Width(lua_State* state);
    int Height(lua_State* state);
    int NumberOfRows(lua_State* state);
    int NumberOfColumns(lua_State* state);
    int SetBoundingRectangle(lua_State* state);
    int GetBoundingRectangle(lua_State* state);
    int GetCell(lua_State* state);
    int GetCellUsed(lua_State* state);
    int GetCollidedCellId(lua_State* state);
    int GetCollidedCellsIDWithBoundingRectangle(lua_State* state);
    int GetCollidedCellsIDWithHotSpots(lua_State* state);
    int GetCurrentBoundingRectangle(lua_State* state);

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

private:
    // The cell index of a world coordinate: (coordinate - map position) /
    // dimension, truncated toward zero.
    int32_t ColumnOf(float x) const;
    int32_t RowOf(float y) const;
    // Both indices brought into the grid (a hot spot off the map meets the
    // nearest border cell).
    void ClampToGrid(int32_t& column, int32_t& row) const;
    // The cell when it is in the grid and used, else null.
    const Cell* UsedCell(int32_t column, int32_t row) const;
    // Calls visit(column, row, cell) for every used cell of the block,
    // columns outer and rows inner, in ascending order; only the part of the
    // block inside the grid is walked.
    template <class Visit>
    void VisitUsedCells(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
                        Visit visit) const;
    // The record the tests of this pass write into: the object's current
    // tile-map record, its owner set to this map's.
    TMAP_C& BeginRecord(DynamicObject& object) const;
    // The hot spots of the object's present frame that both world lists hold.
    static int32_t HotSpotCount(const DynamicObject& object);
};

}  // namespace Collision2D
