#pragma once
// Pieces the tile-map tests share: description files in the labelled layout,
// maps built in code, and actors with a chosen rectangle and hot spots.

#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "collision/Collision_TileMap.h"

namespace CollisionTest {

// The description of a 10 x 8 map of 32-unit cells with two tiles (tile 0:
// durations 0.5 and 0.25, images 3 and 4, ids 1 and 2; tile 1: one frame of
// 1 s, image 7, id 9) and the placed cells given, written with the line end.
inline std::string DescriptionText(const std::string& cellLines = "(2,5,1)\n(0,0,0)\n", const std::string& eol = "\n",
                                   int cellCount = -1) {
    if (cellCount < 0) {
        cellCount = 0;
        for (char c : cellLines) cellCount += c == '(';
    }
    std::string text = "c: 10\nr: 8\ndim: 32\ntilesCount: 2\n\n"
                       "ground\nnum: 2\ndurations: 0.5 0.25\nimageNumber: 3 4\nid: 1 2\n\n"
                       "spikes\nnum: 1\ndurations: 1\nimageNumber: 7\nid: 9\n\n"
                       "cellsCount: " +
                       std::to_string(cellCount) + "\n" + cellLines;
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += eol;
        else
            out += c;
    }
    return out;
}

// A map of columns x rows cells of the dimension at its position (0, 0),
// with a bounding rectangle over the whole grid and no tiles.
inline TileMap* NewGridMap(int32_t columns, int32_t rows, int32_t dimension) {
    auto* map = new TileMap();
    map->dimension = dimension;
    map->columns = columns;
    map->rows = rows;
    map->width = columns * dimension;
    map->height = rows * dimension;
    map->cells.assign(static_cast<size_t>(columns), std::vector<Cell>(static_cast<size_t>(rows)));
    map->boundingRect = KivRect(static_cast<float>(map->height), 0.0f, static_cast<float>(map->width), 0.0f);
    return map;
}

// Appends a one-frame tile with the id and image and returns its index.
inline int32_t AddTile(TileMap& map, uint8_t id, int32_t image = 0) {
    const float duration = 1.0f;
    map.tiles.emplace_back();
    map.tiles.back().SetFrames(1, &image, &duration, &id);
    map.tileCount = static_cast<int32_t>(map.tiles.size());
    // The tiles may have moved: point every placed cell at its tile again.
    for (auto& column : map.cells)
        for (Cell& cell : column)
            if (cell.tileIndex >= 0) cell.tile = &map.tiles[static_cast<size_t>(cell.tileIndex)];
    return map.tileCount - 1;
}

// Places the tile in the cell and marks it used.
inline void Place(TileMap& map, int32_t column, int32_t row, int32_t tile) {
    Cell& cell = map.cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
    cell.tile = &map.tiles[static_cast<size_t>(tile)];
    cell.tileIndex = tile;
    cell.used = true;
}

// An actor of one frame with the rectangle (in object space) and hot spots.
inline ActorPointer MakeActorWith(const KivRect& rectangle, const std::vector<Vector2D>& hotSpots = {}) {
    ActorPointer actor(new CollisionActor());
    auto* animation = new CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    auto* frame = new CollisionFrame();
    animation->AddCollisionFrame(frame);
    frame->SetBoundingRectangle(rectangle, true);
    for (const Vector2D& spot : hotSpots) frame->AddHotSpot(spot, true);
    return actor;
}

}  // namespace CollisionTest
