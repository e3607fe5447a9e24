// The spatial grid: sizes, cells of points, list growth, static insertion and
// the stream form.

#include <cstring>
#include <set>
#include <utility>

#include "CollisionTestSupport.h"
#include "collision/Collision_CollisionGrid.h"

using namespace CollisionTest;

namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;

// Scans every cell and collects those whose static circle list holds the slot, so a test can
// compare the whole set of cells a shape entered.
Cells CirclesCells(const CollisionGrid& grid, int32_t slot) {
    Cells cells;
    for (int32_t c = 0; c < grid.GetColumns(); ++c)
        for (int32_t r = 0; r < grid.GetRows(); ++r)
            if (grid.GetCell(c, r)->staticCircles.Contains(slot)) cells.insert({c, r});
    return cells;
}

// The same scan over the static line segment lists.
Cells SegmentsCells(const CollisionGrid& grid, int32_t slot) {
    Cells cells;
    for (int32_t c = 0; c < grid.GetColumns(); ++c)
        for (int32_t r = 0; r < grid.GetRows(); ++r)
            if (grid.GetCell(c, r)->staticLineSegments.Contains(slot)) cells.insert({c, r});
    return cells;
}

}  // namespace

TEST_F(CollisionFixture, PartitionSizesAndDefaultGrid) {
    const int32_t layer = engine.AddLayer();
    // A new layer's grid: 640 x 480 at (0, 0), 6 columns, 4 rows, cell 100.
    const CollisionGrid& grid = engine.GetLayer(layer)->GetGrid();
    // grid is a reference to the layer's grid, so after each SetLayerPartition below it shows the
    // rebuilt sizes without being fetched again.
    EXPECT_EQ(grid.GetColumns(), 6);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetCellSize(), 100.0f);
    int32_t column = 0, row = 0;
    // Worked: 620 / 100 = 6.2 and 450 / 100 = 4.5 fall past the last column and row, so the result
    // is held at column 5 and row 3.
    grid.GetCellIndex(620, 450, column, row);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 3);
    // Left of and below the grid, and beyond its far corner.
    grid.GetCellIndex(-50, -1e30f, column, row);
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(0, 0));
    grid.GetCellIndex(1e9f, 1e30f, column, row);
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(5, 3));

    // Worked: 1280 / 100 = 12.8 and 720 / 100 = 7.2 give 13 columns and 8 rows, with a partial
    // cell counting as a whole one.
    engine.SetLayerPartition(layer, Vector2D(0, 0), 1280, 720, 100);
    EXPECT_EQ(grid.GetColumns(), 13);
    EXPECT_EQ(grid.GetRows(), 8);
    // With cell size 50, 1280 / 50 = 25.6 gives 26 columns.
    engine.SetLayerPartition(layer, Vector2D(0, 0), 1280, 720, 20);  // raised to 50
    EXPECT_EQ(grid.GetCellSize(), 50.0f);
    EXPECT_EQ(grid.GetColumns(), 26);
    // A partition the grid refuses leaves it as it was; so does a missing layer.
    engine.SetLayerPartition(layer, Vector2D(0, 0), 2000000000, 720, 50);
    engine.SetLayerPartition(layer, Vector2D(0, 0), -100, 720, 50);
    engine.SetLayerPartition(layer + 1, Vector2D(0, 0), 100, 100, 50);
    EXPECT_EQ(grid.GetColumns(), 26);
}

TEST(CollisionGrid, ListsGrowByTenAndStaticListsRefuseDuplicates) {
    CollisionGrid grid;
    ASSERT_TRUE(grid.Build(Vector2D(0, 0), 300, 300, 3, 3, 100));
    // Eleven slots fill the first ten places and force one growth step of ten, giving capacity 20.
    for (int32_t slot = 1; slot <= 11; ++slot) grid.AddDynamicObject(1, 1, slot);
    const SlotList& dynamic = grid.GetCell(1, 1)->dynamicObjects;
    EXPECT_EQ(dynamic.GetCount(), 11);
    EXPECT_EQ(dynamic.GetCapacity(), 20);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(dynamic[i], i + 1);
    grid.AddDynamicObject(1, 1, 3);
    EXPECT_EQ(dynamic.GetCount(), 12);  // dynamic lists take duplicates
    // Clearing resets only the count; the capacity of 20 stays for reuse.
    grid.ClearDynamicObjects(1, 1);
    EXPECT_EQ(dynamic.GetCount(), 0);
    EXPECT_EQ(dynamic.GetCapacity(), 20);

    // Worked: on a 3 by 3 grid, column 7 is held at 2 and row -4 at 0, so the second call adds the
    // same slot to the same cell and is refused as a duplicate, leaving one entry.
    grid.AddStaticCircle(7, -4, 5);  // clamped into (2, 0)
    grid.AddStaticCircle(2, 0, 5);
    EXPECT_EQ(grid.GetCell(2, 0)->staticCircles.GetCount(), 1);
    EXPECT_EQ(grid.GetCell(2, 0)->staticCircles.GetCapacity(), 10);
    // Out-of-range dynamic appends are ignored, not written past the cells.
    grid.AddDynamicObject(3, 0, 1);
    grid.AddDynamicObject(-1, 0, 1);
}

TEST(CollisionGrid, StaticShapesEnterTheCellsTheirOutlineCrosses) {
    CollisionGrid grid;
    ASSERT_TRUE(grid.Build(Vector2D(0, 0), 640, 480, 4, 6, 100));
    grid.InsertStaticLineSegment(Math::LineSegment2D(Vector2D(10, 10), Vector2D(290, 10)), 1);
    // The segment at y = 10 runs from x 10 to 290, through the first three columns of row 0.
    EXPECT_EQ(SegmentsCells(grid, 1), (Cells{{0, 0}, {1, 0}, {2, 0}}));
    grid.InsertStaticLineSegment(Math::LineSegment2D(Vector2D(150, 150), Vector2D(250, 350)), 2);
    // Worked: the segment y = 150 + 2(x - 150) crosses y = 200 at x = 175 into (1, 2), x = 200 at
    // y = 250 into (2, 2), and y = 300 at x = 225 into (2, 3).
    EXPECT_EQ(SegmentsCells(grid, 2), (Cells{{1, 1}, {1, 2}, {2, 2}, {2, 3}}));

    grid.InsertStaticCircle(Math::Circle2D(Vector2D(250, 250), 100), 3);
    // Cell (2, 2) spans 200..300 both ways, and its farthest corner is about 70.7 from the center,
    // inside the radius of 100, so the outline never crosses it and the cell is left out.
    EXPECT_EQ(CirclesCells(grid, 3), (Cells{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));

    // Relative to the origin.
    CollisionGrid moved;
    ASSERT_TRUE(moved.Build(Vector2D(-1000, -1000), 640, 480, 4, 6, 100));
    moved.InsertStaticLineSegment(Math::LineSegment2D(Vector2D(-990, -990), Vector2D(-710, -990)), 1);
    // With the origin at (-1000, -1000), the shifted segment lands in the same cells as the first
    // segment above.
    EXPECT_EQ(SegmentsCells(moved, 1), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(CollisionGrid, StreamFormRoundTripsAndDamageIsRefused) {
    CollisionGrid grid;
    ASSERT_TRUE(grid.Build(Vector2D(5, -5), 200, 100, 2, 3, 100));
    for (int32_t slot = 1; slot <= 12; ++slot) grid.AddDynamicObject(2, 1, slot);
    grid.AddStaticCircle(0, 0, 4);
    grid.AddStaticLineSegment(1, 1, 9);
    const auto bytes = Bytes([&](Core::File& f) { grid.Save(f); });
    // The size adds a fixed header, six cells of fixed size (3 columns by 2 rows) and 4 bytes for
    // each stored slot: 12 dynamic, 1 circle and 1 segment.
    ASSERT_EQ(bytes.size(), 8u + 16 + 4 + 6 * (3 * 8 + 64) + (12 + 1 + 1) * 4);

    CollisionGrid loaded;
    auto file = Reader(bytes);
    loaded.Load(file);
    ASSERT_FALSE(file.HasFailed());
    // Saving the loaded grid must give the same bytes, which checks every stored field at once.
    EXPECT_EQ(Bytes([&](Core::File& f) { loaded.Save(f); }), bytes);
    // The loaded list keeps the stored capacity of 20 rather than sizing itself to its 12 entries.
    EXPECT_EQ(loaded.GetCell(2, 1)->dynamicObjects.GetCapacity(), 20);
    EXPECT_EQ(loaded.GetCell(1, 1)->bottomEdge.A, Vector2D(200, 100));

    // Sizes the loader refuses: each fails the stream and leaves the grid.
    auto patched = [&](size_t offset, int32_t value) {
        auto copy = bytes;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    // As the labels show, offsets 16, 20 and 24 hold rows, columns and cell size, and 32 holds a
    // count in the first list; 9999 rows would need 29997 cells, far more than the stream holds.
    const std::vector<std::vector<uint8_t>> damaged = {
        patched(16, 0),            // rows 0
        patched(20, 10000),        // columns beyond 9999
        patched(16, 9999),         // 9999 x 3 cells the stream does not hold
        patched(24, 0x7FC00000),   // cell size NaN
        patched(32, 5),            // count 5 > capacity 0
        patched(32, -1),           // negative count
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),  // truncated
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        CollisionGrid target;
        // Each target starts as a 1 by 1 grid, so a refused load can be told apart from one that
        // was partly applied.
        ASSERT_TRUE(target.Build(Vector2D(0, 0), 100, 100, 1, 1, 100));
        auto in = Reader(damaged[i]);
        target.Load(in);
        EXPECT_TRUE(in.HasFailed()) << i;
        EXPECT_EQ(target.GetColumns(), 1) << i;
        EXPECT_EQ(target.GetRows(), 1) << i;
    }
}
