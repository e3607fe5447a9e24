// Tile maps: the description file, tile animation, placement, clones and the
// byte form.

#include <memory>

#include "TileMapTestSupport.h"
#include "support/TestSupport_TempFolder.h"

using namespace CollisionTest;

namespace {

class TileMapTest : public CollisionFixture {
protected:
    // Writes the text as a file of the test's folder and reads it into map.
    void Read(TileMap& map, const std::string& text, const std::string& name = "map.txt") {
        map.ReadInformation(folder.Write(name, text));
    }

    // What a reader of the map sees: sizes, tiles and every cell.
    static std::string Describe(const TileMap& map) {
        std::string out = std::to_string(map.columns) + "x" + std::to_string(map.rows) + " dim " +
                          std::to_string(map.dimension) + " " + std::to_string(map.width) + "x" +
                          std::to_string(map.height) + " tiles " + std::to_string(map.tileCount) + ":";
        for (const Tile& tile : map.tiles) {
            out += " [";
            for (int32_t i = 0; i < tile.frameCount; ++i)
                out += std::to_string(tile.durations[static_cast<size_t>(i)]) + "/" +
                       std::to_string(tile.images[static_cast<size_t>(i)]) + "/" +
                       std::to_string(tile.ids[static_cast<size_t>(i)]) + " ";
            out += tile.animated ? "on]" : "off]";
        }
        out += " cells:";
        for (int32_t c = 0; c < static_cast<int32_t>(map.cells.size()); ++c)
            for (int32_t r = 0; r < static_cast<int32_t>(map.cells[static_cast<size_t>(c)].size()); ++r) {
                const Cell& cell = map.cells[static_cast<size_t>(c)][static_cast<size_t>(r)];
                if (cell.used || cell.tile || cell.tileIndex != -1)
                    out += " (" + std::to_string(c) + "," + std::to_string(r) + ")=" +
                           std::to_string(cell.tileIndex) + (cell.used ? "u" : "") + "#" +
                           std::to_string(cell.Id());
            }
        return out;
    }

    TestSupport::TempFolder folder;
};

TEST_F(TileMapTest, DescriptionFileGivesSizesTilesAndCells) {
    TileMap map;
    Read(map, DescriptionText());
    EXPECT_EQ(map.columns, 10);
    EXPECT_EQ(map.rows, 8);
    EXPECT_EQ(map.dimension, 32);
    EXPECT_EQ(map.width, 320);
    EXPECT_EQ(map.height, 256);
    ASSERT_EQ(map.tiles.size(), 2u);
    EXPECT_EQ(map.GetCell(2, 5)->Id(), 9);
    EXPECT_EQ(map.GetCell(2, 5)->MyImage(), 7);
    EXPECT_EQ(map.GetCell(2, 5)->tileIndex, 1);
    EXPECT_TRUE(map.IsCellUsed(2, 5));
    EXPECT_EQ(map.GetCell(1, 1)->Id(), NO_TILE_ID);
    EXPECT_EQ(map.GetCell(1, 1)->MyImage(), 0);
    EXPECT_FALSE(map.IsCellUsed(1, 1));

    // Tile 0 shows frame 0 for 0.5 s and frame 1 for 0.25 s; the time past a
    // frame's end is dropped. Tile 1 has one frame and never changes.
    const Cell& animated = *map.GetCell(0, 0);
    EXPECT_EQ(animated.Id(), 1);
    EXPECT_EQ(animated.MyImage(), 3);
    map.Update(0.3f);
    EXPECT_EQ(animated.Id(), 1);
    map.Update(0.3f);
    EXPECT_EQ(animated.Id(), 2);
    EXPECT_EQ(animated.MyImage(), 4);
    EXPECT_EQ(map.tiles[0].elapsed, 0.0f);
    map.Update(0.3f);
    EXPECT_EQ(animated.Id(), 1);
    EXPECT_EQ(map.GetCell(2, 5)->Id(), 9);
    EXPECT_EQ(map.tiles[1].currentFrame, 0);
}

TEST_F(TileMapTest, LineEndsCrLfReadAsLf) {
    TileMap lf, crlf;
    Read(lf, DescriptionText(), "lf.txt");
    Read(crlf, DescriptionText("(2,5,1)\n(0,0,0)\n", "\r\n"), "crlf.txt");
    EXPECT_EQ(Describe(crlf), Describe(lf));
    // A CR that is not before a LF is a character like any other: here it
    // takes the place of the rows label's space.
    TileMap lone;
    Read(lone, "c: 4\nr:\r6\ndim: 8\ntilesCount: 0\n\ncellsCount: 0\n", "lone.txt");
    EXPECT_EQ(lone.rows, 6);
    EXPECT_EQ(lone.dimension, 8);
}

TEST_F(TileMapTest, LaterPlacementOfACellReplacesItsTile) {
    TileMap map;
    Read(map, DescriptionText("(2,5,1)\n(2,5,0)\n"));
    EXPECT_EQ(map.GetCell(2, 5)->tileIndex, 0);
    EXPECT_EQ(map.GetCell(2, 5)->Id(), 1);
    Read(map, DescriptionText(""));  // a count of 0 places nothing
    EXPECT_FALSE(map.IsCellUsed(2, 5));
    EXPECT_EQ(map.GetCell(2, 5)->tile, nullptr);
}

TEST_F(TileMapTest, FilesThatCannotBeUsedLeaveTheMapAsItWas) {
    TileMap map;
    Read(map, DescriptionText());
    const std::string before = Describe(map);
    map.ReadInformation(folder.File("missing.txt"));
    EXPECT_EQ(Describe(map), before);
    map.ReadInformation(folder.Path());  // a folder
    EXPECT_EQ(Describe(map), before);

    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header ends early", "c: 10\nr: 8\ndim: 32\n"},
        {"no columns", "c: 0\nr: 8\ndim: 32\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"negative rows", "c: 10\nr: -8\ndim: 32\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"too many columns", "c: 10000\nr: 8\ndim: 32\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"too many cells", "c: 9999\nr: 9999\ndim: 1\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"dimension 0", "c: 10\nr: 8\ndim: 0\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"width past int32", "c: 9999\nr: 8\ndim: 999999999\ntilesCount: 0\n\ncellsCount: 0\n"},
        {"no number at all", "c: x\nr: 8\ndim: 32\ntilesCount: 0\n\ncellsCount: 0\n"},
    };
    for (const auto& c : cases) {
        Read(map, c.text);
        EXPECT_EQ(Describe(map), before) << c.why;
    }
}

TEST_F(TileMapTest, BadCellsAndCountsAreSkippedOrBounded) {
    // Cells outside the grid, naming no tile or with numbers too long for
    // their field are not placed; the rest are.
    TileMap map;
    Read(map, DescriptionText("(10,0,0)\n(0,8,0)\n(-1,0,0)\n(3,3,2)\n(3,3,-1)\n(123456789012,0,0)\n(4,4,1)\n"));
    EXPECT_EQ(Describe(map), "10x8 dim 32 320x256 tiles 2: [0.500000/3/1 0.250000/4/2 on] [1.000000/7/9 on] "
                             "cells: (4,4)=1u#9");

    // A negative tile count reads no tile, so no cell can name one.
    TileMap none;
    Read(none, "c: 2\nr: 2\ndim: 8\ntilesCount: -3\n\ncellsCount: 1\n(0,0,0)\n");
    EXPECT_EQ(Describe(none), "2x2 dim 8 16x16 tiles 0: cells:");

    // Counts far beyond the file are cut to what it could hold; the read
    // ends with the file.
    TileMap huge;
    Read(huge, "c: 2\nr: 2\ndim: 8\ntilesCount: 2000000000\n\n" + std::string(80, 't') +
                   "\nnum: 2147483647\ndurations: 1 2\n");
    EXPECT_EQ(huge.columns, 2);
    ASSERT_GE(huge.tiles.size(), 1u);
    EXPECT_LE(huge.tiles.size(), 4u);
    EXPECT_EQ(huge.tiles[0].frameCount, 0);  // its lists ended early: it keeps no frames

    // A placed-cell count ended by the file places what is there.
    TileMap cut;
    Read(cut, DescriptionText("(1,1,0)\n(2,2,1)", "\n", 5));
    EXPECT_TRUE(cut.IsCellUsed(1, 1));
    EXPECT_TRUE(cut.IsCellUsed(2, 2));
}

TEST_F(TileMapTest, FieldsTooLongForTwelveCharactersTakeTheValueBefore) {
    // The rows line is too long: rows take the columns' value, and the rest of
    // that line is counted into the next label (" 32" still converts).
    TileMap map;
    Read(map, "c: 6\nr: 123456789012\ndim: 32\ntilesCount: 0\n\ncellsCount: 0\n");
    EXPECT_EQ(map.rows, 6);
    EXPECT_EQ(map.dimension, 32);

    // A list entry too long repeats the previous of its kind (its line end is
    // left over, so the next label here is one character short to match); a
    // tile of no frames needs its labels and never animates.
    TileMap tiles;
    Read(tiles, "c: 2\nr: 2\ndim: 8\ntilesCount: 2\n\n"
                "a\nnum: 0\ndurations: imageNumber: id: \n"
                "b\nnum: 2\ndurations: 0.5 999999999999\nimageNumber:3 4\nid: 1 2\n\n"
                "cellsCount: 1\n(1,1,0)\n");
    ASSERT_EQ(tiles.tiles.size(), 2u);
    EXPECT_EQ(tiles.tiles[0].frameCount, 0);
    EXPECT_EQ(tiles.GetCell(1, 1)->Id(), NO_TILE_ID);
    tiles.Update(5.0f);
    EXPECT_EQ(tiles.tiles[0].currentFrame, 0);
    ASSERT_EQ(tiles.tiles[1].frameCount, 2);
    EXPECT_EQ(tiles.tiles[1].durations[1], 0.5f);
    EXPECT_EQ(tiles.tiles[1].images[1], 4);
    EXPECT_EQ(tiles.tiles[1].ids[1], 2);
}

TEST_F(TileMapTest, PositionIsThePointLessTheCentre) {
    TileMap map;
    map.SetCenter(Vector2D(10, 10));
    map.SetPosition(Vector2D(100, 50));
    EXPECT_EQ(map.position, Vector2D(90, 40));
    map.SetCenter(Vector2D(0, 0));
    EXPECT_EQ(map.position, Vector2D(100, 50));
    map.boundingRect = KivRect(20, 1, 30, 2);
    map.Update(0.0f);
    EXPECT_EQ(map.currentRect, KivRect(70, 101, 130, 52));
}

TEST_F(TileMapTest, CloneKeepsTilesAndPlacedCellsOfItsOwn) {
    auto source = std::make_unique<TileMap>();
    Read(*source, DescriptionText());
    source->Update(0.3f);
    source->Update(0.3f);
    std::unique_ptr<TileMap> clone(source->Clone());
    EXPECT_EQ(clone->serial, source->serial + 1);
    EXPECT_EQ(GetCollisionCounters().tileMapSerial, clone->serial + 1);
    EXPECT_EQ(Describe(*clone), Describe(*source));
    EXPECT_EQ(clone->GetCell(0, 0)->tile, &clone->tiles[0]);
    EXPECT_EQ(clone->GetCell(0, 0)->Id(), 2);  // the animation state came along
    source.reset();
    clone->Update(0.3f);
    EXPECT_EQ(clone->GetCell(0, 0)->Id(), 1);
    EXPECT_EQ(clone->GetCell(2, 5)->MyImage(), 7);
}

TEST_F(TileMapTest, ByteFormRestoresTilesCellsAndTheSerialCounter) {
    TileMap map;
    Read(map, DescriptionText());
    map.Update(0.6f);
    map.boundingRect = KivRect(256, 0, 320, 0);
    map.SetZCollision(12);
    const auto bytes = Bytes([&](Core::File& f) { map.Save(f); });
    const int32_t counter = GetCollisionCounters().tileMapSerial;

    GetCollisionCounters().tileMapSerial = 77;
    TileMap loaded;
    auto in = Reader(bytes);
    loaded.Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(GetCollisionCounters().tileMapSerial, counter);
    EXPECT_EQ(loaded.serial, map.serial);
    EXPECT_EQ(loaded.zCollision, 12);
    EXPECT_EQ(Describe(loaded), Describe(map));
    EXPECT_EQ(loaded.GetCell(2, 5)->tile, &loaded.tiles[1]);
    EXPECT_EQ(loaded.GetCell(3, 3)->tile, nullptr);
    EXPECT_EQ(loaded.GetCell(0, 0)->Id(), 2);
    EXPECT_EQ(Bytes([&](Core::File& f) { loaded.Save(f); }), bytes);
}

TEST_F(TileMapTest, EngineSaveClearLoadKeepsMapsAndTheSerialCounter) {
    engine.AddLayer();
    auto* map = new TileMap();
    Read(*map, DescriptionText());
    map->boundingRect = KivRect(256, 0, 320, 0);
    const uint32_t id = engine.AddObject(map, 0, Vector2D(16, 8));
    Core::Object owner;
    const uint32_t cloneId = engine.CloneObject(id, Vector2D(400, 8), &owner);
    engine.RemoveObject(engine.AddObject(new TileMap(), 0, Vector2D()));
    engine.Update(0.3f);
    const auto bytes = Bytes([&](Core::File& f) { engine.Save(f); });
    const int32_t counter = GetCollisionCounters().tileMapSerial;

    engine.Clear();
    EXPECT_EQ(GetCollisionCounters().tileMapSerial, 1);
    auto in = Reader(bytes);
    engine.Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(Bytes([&](Core::File& f) { engine.Save(f); }), bytes);
    EXPECT_EQ(GetCollisionCounters().tileMapSerial, counter);
    for (uint32_t each : {id, cloneId}) {
        auto* loaded = dynamic_cast<TileMap*>(engine.GetObject(each));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetOwner(), nullptr);
        EXPECT_EQ(loaded->GetCell(2, 5)->tile, &loaded->tiles[1]);
        EXPECT_EQ(loaded->GetCell(0, 0)->tile, &loaded->tiles[0]);
        EXPECT_EQ(loaded->GetCell(5, 5)->tile, nullptr);
    }
    EXPECT_EQ(dynamic_cast<TileMap*>(engine.GetObject(cloneId))->position, Vector2D(400, 8));
    EXPECT_EQ(engine.GetObject(MakeCollisionId(TILE_MAP_BASE + 3, 0, 0)), nullptr);  // removed stays removed
}

TEST_F(TileMapTest, DamagedByteFormsFailOrLoadAUsableMap) {
    TileMap map;
    Read(map, DescriptionText());
    const auto bytes = Bytes([&](Core::File& f) { map.Save(f); });
    TileMap target;
    const auto before = Bytes([&](Core::File& f) { target.Save(f); });
    for (size_t size = 0; size < bytes.size(); size += 5) {
        auto in = Reader(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        target.Load(in);
        ASSERT_TRUE(in.HasFailed()) << size;
        ASSERT_EQ(Bytes([&](Core::File& f) { target.Save(f); }), before) << size;
    }
    ActorPointer actor = MakeActorWith(KivRect(10, -10, 10, -10), {Vector2D(0, 0)});
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            auto damaged = bytes;
            damaged[i] ^= flip;
            auto in = Reader(damaged);
            TileMap loaded;
            loaded.Load(in);
            if (in.HasFailed()) continue;
            // Whatever loaded can be animated, tested and queried.
            loaded.Update(0.3f);
            DynamicObject object;
            object.AttachCollisionActor(actor.get(), 0, 0);
            object.SetPosition(Vector2D(70, 170));
            object.UpdateGeometry();
            loaded.CheckCollision(&object, 0);
            object.SetBoundingRectangleCheckingTileMap(false);
            loaded.CheckCollision(&object, 0);
            std::vector<uint8_t> ids;
            loaded.GetCollidedCellsIDWithBoundingRectangle(object, CELL_UP_RIGHT, ids);
            for (int32_t c = 0; c < loaded.columns; ++c)
                for (int32_t r = 0; r < loaded.rows; ++r) (void)loaded.GetCell(c, r)->Id();
        }
    }
}

}  // namespace
