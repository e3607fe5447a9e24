// Tile maps, cells and tiles from real Lua.

#include <memory>

#include "TileMapTestSupport.h"
#include "support/TestSupport_TempFolder.h"

using namespace CollisionTest;

namespace {

// Binds tile maps to a Lua state and checks the script rows against the C++ map: a description
// file is written into a temporary folder, scripts read it by a path kept in the Lua global
// `path`, and each test reads the C++ fields back after the scripts have run.
class TileMapScript : public CollisionFixture {
protected:
    void SetUp() override {
        CollisionFixture::SetUp();
        // The file goes in as "Maps/Level.txt", but the path below uses backslashes and
        // "maps\LEVEL.TXT". The read test still expects 10 columns, so both spellings have to
        // reach the same file.
        folder.Write("Maps/Level.txt", DescriptionText());
        // An engine path: backslashes, and a case that differs from the disk.
        path = folder.Path() + "\\maps\\LEVEL.TXT";
    }

    // A map read through its script row.
    std::unique_ptr<TileMap> ScriptRead(const char* name) {
        // The map is bound as a Lua global before the script line runs. The line reads the Lua
        // global `path`, so callers set it first.
        auto map = std::make_unique<TileMap>();
        lua.SetGlobal(name, *map);
        lua.Run(std::string(name) + ":ReadInformation(path)");
        return map;
    }

    TestSupport::TempFolder folder;
    std::string path;
    LuaState lua;
};

TEST_F(TileMapScript, ReadInformationAndTheCellsOfTheMap) {
    // A Lua long-bracket string keeps the backslashes in the path as they are, not as escape
    // sequences.
    lua.Run("path = [[" + path + "]]");
    auto map = ScriptRead("map");
    EXPECT_EQ(lua.Eval("return map:NumberOfColumns() .. 'x' .. map:NumberOfRows() .. ' ' .. map:Dimension() .. ' ' "
                       ".. map:Width() .. 'x' .. map:Height()"),
              "10x8 32 320x256");
    // The description file places cell (2, 5) with tile index 1, whose one frame has id 9 and
    // image 7.
    EXPECT_EQ(lua.Eval("local c = map:GetCell(2, 5) return c:Id() .. ',' .. c:MyImage() .. ',' .. tostring(c.isUsed) "
                       ".. ',' .. c.myTileIndex"),
              "9,7,true,1");
    // An unplaced cell reports NO_TILE_ID (255), image 0 and no tile.
    EXPECT_EQ(lua.Eval("local c = map:GetCell(1, 1) return c:Id() .. ',' .. c:MyImage() .. ',' .. tostring(c.MyTile)"),
              "255,0,nil");
    // Outside the grid there is no cell; too few arguments give nothing.
    EXPECT_EQ(lua.Eval("return tostring(map:GetCell(10, 0)) .. tostring(map:GetCell(0, -1)) .. "
                       "select('#', map:GetCell(1))"),
              "nilnil0");
    // Off the grid, GetCellUsed answers false, while GetCell gives nil.
    EXPECT_EQ(lua.Eval("return tostring(map:GetCellUsed(2, 5)) .. tostring(map:GetCellUsed(1, 1)) .. "
                       "tostring(map:GetCellUsed(99, 99))"),
              "truefalsefalse");

    // Cells and tiles are the map's own: what a script sets, the map has.
    EXPECT_EQ(lua.Eval("local c = map:GetCell(1, 1) c.isUsed = true c.myTileIndex = 0 "
                       "local t = map:GetCell(0, 0).MyTile t.isActivated = false "
                       "return t:CurrentId() .. ',' .. t:CurrentImage() .. ',' .. tostring(t.isActivated)"),
              "1,3,false");
    // The writes made through Lua reached the C++ cells and tiles.
    EXPECT_TRUE(map->IsCellUsed(1, 1));
    EXPECT_EQ(map->GetCell(1, 1)->tileIndex, 0);
    EXPECT_FALSE(map->tiles[0].animated);
    // Tile 0's first frame lasts 0.5 s, so an update of 1 s would pass it. With the tile switched
    // off, the frame stays 0.
    map->Update(1.0f);
    EXPECT_EQ(map->tiles[0].currentFrame, 0);

    // A path that names nothing, or no path, leaves the map.
    EXPECT_EQ(lua.Eval("map:ReadInformation('no such file') map:ReadInformation(7) map:ReadInformation() "
                       "return map:NumberOfColumns()"),
              "10");
}

TEST_F(TileMapScript, AssignedTilesAreCopiesThatOutliveTheirSource) {
    lua.Run("path = [[" + path + "]]");
    auto first = ScriptRead("first");
    auto second = ScriptRead("second");
    auto third = ScriptRead("third");
    // first's tile 0 (cell (0, 0)) takes second's tile 1 (cell (2, 5)).
    EXPECT_EQ(lua.Run("a = first:GetCell(0, 0) a.MyTile = second:GetCell(2, 5).MyTile"), "");
    // Assigning MyTile copies the frame lists, so the two maps hold separate buffers.
    EXPECT_NE(first->tiles[0].ids.data(), second->tiles[1].ids.data());
    second.reset();
    EXPECT_EQ(lua.Eval("return a:Id() .. ',' .. a:MyImage() .. ',' .. a.MyTile:CurrentId()"), "9,7,9");
    // A two-frame tile would change frames after 0.6 s. The copied tile has one frame, so its id
    // stays 9.
    first->Update(0.3f);
    first->Update(0.3f);
    EXPECT_EQ(first->GetCell(0, 0)->Id(), 9);  // one frame now: it stays

    // The other way round: the source stays, the target goes.
    EXPECT_EQ(lua.Run("third:GetCell(0, 0).MyTile = a.MyTile"), "");
    // Freeing the map that took the copy leaves the source cell's tile as it was.
    third.reset();
    EXPECT_EQ(lua.Eval("return a:Id()"), "9");

    // Only a tile is taken, and only by a cell that has one.
    EXPECT_EQ(lua.Run("a.MyTile = 5 a.MyTile = io.stdout first:GetCell(1, 1).MyTile = a.MyTile"), "");
    // A number or another userdata is not taken as a tile. Cell (1, 1) has no tile, so assigning
    // to it changes nothing.
    EXPECT_EQ(first->GetCell(1, 1)->tile, nullptr);
    EXPECT_EQ(lua.Eval("return a:Id()"), "9");
}

TEST_F(TileMapScript, PlacementRectanglesAndZ) {
    TileMap map;
    lua.SetGlobal("map", map);
    // The table form sets the position. A bare number and no argument are ignored.
    EXPECT_EQ(lua.Run("map:SetPosition({X = 5, Y = 6}) map:SetPosition(7) map:SetPosition()"), "");
    EXPECT_EQ(map.position, Vector2D(5, 6));
    // The Z from Lua is not stored as given: 263.7 ends as 7 and 255 as 254.
    lua.Run("map:SetZCollision(263.7)");
    EXPECT_EQ(map.zCollision, 7);
    lua.Run("map:SetZCollision(255)");
    EXPECT_EQ(map.zCollision, 254);
    // The three-argument call is ignored. The rectangle order is top, left, right, bottom.
    lua.Run("map:SetBoundingRectangle(1, 2, 3) map:SetBoundingRectangle(40, 0, 30, -10)");
    EXPECT_EQ(map.boundingRect, KivRect(40, 0, 30, -10));
    // The current rectangle is the bounding rectangle moved by the position: left 0 + 5 = 5, top
    // 40 + 6 = 46.
    map.Update(0.0f);
    EXPECT_EQ(lua.Eval("local r, c = map:GetBoundingRectangle(), map:GetCurrentBoundingRectangle() "
                       "return r.top .. ',' .. r.bottom .. ' ' .. c.left .. ',' .. c.top"),
              "40,-10 5,46");

    // The engine's rows reach a map by its id.
    engine.AddLayer();
    auto* placed = new TileMap();
    const uint32_t id = engine.AddObject(placed, 0, Vector2D(1, 2));
    lua.SetGlobal("engine", engine);
    lua.Run("id = " + std::to_string(id));
    lua.Run("map:SetBoundingRectangle(40, 0, 30, -10)");
    EXPECT_EQ(lua.Eval("engine:SetObjectBoundingRectangle(id, map:GetBoundingRectangle()) "
                       "engine:SetObjectZCollision(id, 9) "
                       "return engine:GetCurrentObjectBoundingRectangle(id).right"),
              "30");
    // Through its id the engine changed the map's Z but kept the position it was placed at.
    EXPECT_EQ(placed->zCollision, 9);
    EXPECT_EQ(placed->position, Vector2D(1, 2));
}

TEST_F(TileMapScript, NeighbourQueries) {
    engine.AddLayer();
    TileMap* map = NewGridMap(10, 8, 32);
    Place(*map, 3, 2, AddTile(*map, 32));
    Place(*map, 2, 2, AddTile(*map, 22));
    engine.AddObject(map, 0, Vector2D(0, 0));
    ActorPointer actor = MakeActorWith(KivRect(10, -10, 10, -10), {Vector2D(0, 0)});
    DynamicObject* object = NewDynamic(actor.get());
    // The box spans x 80..100 and y 50..70.
    engine.AddObject(object, 0, Vector2D(90, 60));  // columns 2..3, rows 1..2
    // The old state equals the placement, so the pass sees no movement.
    object->ResetOldState();
    engine.Update(0.016f);
    lua.SetGlobal("map", *map);
    lua.SetGlobal("o", *object);
    lua.Run("function ids(t) local s = '' for i, v in ipairs(t) do s = s .. v .. ' ' end return s end");

    // Direction 1 goes up, from cell (2, 1) to (2, 2). Direction 9 is not a direction. Direction 4
    // from column 9 would reach column 10, off the grid.
    EXPECT_EQ(lua.Eval("return map:GetCollidedCellId({X = 80, Y = 40}, 1) .. ',' .. "
                       "map:GetCollidedCellId({X = 80, Y = 40}, 9) .. ',' .. map:GetCollidedCellId({X = 310, Y = 40}, 4)"),
              "22,255,255");
    // Up-right lists the top row (22, 32), the right column, where only (3, 2) is placed, and then
    // the corner once more.
    EXPECT_EQ(lua.Eval("return ids(map:GetCollidedCellsIDWithBoundingRectangle(o, 5))"), "22 32 32 32 ");
    // The hot spot is in cell (2, 1). Its up-left neighbour (1, 2) is unplaced and adds nothing;
    // up gives 22.
    EXPECT_EQ(lua.Eval("return ids(map:GetCollidedCellsIDWithHotSpots(o, 7)) .. '|' .. "
                       "ids(map:GetCollidedCellsIDWithHotSpots(o, 1))"),
              "|22 ");
    // Fewer than two arguments, or something else than a dynamic object:
    // nothing.
    EXPECT_EQ(lua.Eval("return select('#', map:GetCollidedCellsIDWithBoundingRectangle(o)) .. "
                       "select('#', map:GetCollidedCellsIDWithHotSpots(map, 1)) .. select('#', map:GetCollidedCellId(3))"),
              "000");
}

}  // namespace
