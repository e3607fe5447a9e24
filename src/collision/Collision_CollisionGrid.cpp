/*
 * Implements the uniform grid that sorts a layer's shapes into square cells. Build validates the
 * size and creates cells stored column by column, each with four edge segments in grid
 * coordinates. GetCellIndex turns a world point into a clamped cell. Static circles are entered by
 * sampling points around their outline, and static segments by testing every cell in their
 * bounding range against the segment. Save writes a header followed by every cell. Load checks the
 * header and the stream length, reads into locals, and replaces the grid only once every cell has
 * been read.
 */
#include "collision/Collision_CollisionGrid.h"

#include <cmath>
#include <limits>

#include "core/Core_File.h"

namespace Collision2D {

// NaN is tested first because every comparison with NaN is false, so it would otherwise reach the
// cast. The bounds are compared as doubles, so 3e9 gives INT32_MAX, and -2.7 truncates to -2.
int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- SlotList

void SlotList::Append(int32_t slot) {
    // Capacity is counted separately from storage. With count 0 and capacity 0, the first append
    // raises capacity to 10, and the eleventh raises it to 20. Entries left behind by Empty are
    // overwritten in place before the vector grows.
    if (m_count >= m_capacity) m_capacity += GROWTH;
    if (static_cast<size_t>(m_count) < m_slots.size())
        m_slots[static_cast<size_t>(m_count)] = slot;
    else
        m_slots.push_back(slot);
    ++m_count;
}

void SlotList::AppendUnique(int32_t slot) {
    // Contains scans linearly, so each unique append costs time proportional to the list length.
    if (!Contains(slot)) Append(slot);
}

bool SlotList::Contains(int32_t slot) const {
    // Iteration stops at m_count, so stale entries kept after Empty are never seen.
    for (int32_t entry : *this)
        if (entry == slot) return true;
    return false;
}

void SlotList::Reset() {
    // Unlike Empty, Reset also drops the stored entries and returns capacity to 0.
    m_capacity = 0;
    m_count = 0;
    m_slots.clear();
}

void SlotList::Save(Core::File& file) const {
    // The stream form is capacity, count, then one int32 for each live entry.
    Core::WriteInt32(file, m_capacity);
    Core::WriteInt32(file, m_count);
    for (int32_t slot : *this) Core::WriteInt32(file, slot);
}

void SlotList::Load(Core::File& file) {
    int32_t capacity = 0;
    Core::ReadInt32(file, capacity);
    int32_t count = 0;
    // A failed count read, or a capacity below the count, fails the stream before anything is
    // allocated.
    if (!Core::ReadCount(file, count, 4) || capacity < count) {
        file.SetFailed();
        return;
    }
    // Entries are read into a local vector so that a failure partway through leaves the list
    // unchanged.
    std::vector<int32_t> slots(static_cast<size_t>(count));
    for (int32_t& slot : slots) Core::ReadInt32(file, slot);
    if (file.HasFailed()) return;
    m_capacity = capacity;
    m_count = count;
    m_slots = std::move(slots);
}

// ---------------------------------------------------------------- cells

void CollisionGridCell::SetEdges(int32_t column, int32_t row, float s) {
    // For example, column 2, row 1 and s = 100 give top (200,200)-(300,200), left
    // (200,100)-(200,200), right (300,200)-(300,100) and bottom (300,100)-(200,100). The top edge
    // has the larger y, because rows grow with y.
    const float c = static_cast<float>(column), r = static_cast<float>(row);
    using Math::Vector2D;
    topEdge = Math::LineSegment2D(Vector2D(c * s, (r + 1) * s), Vector2D((c + 1) * s, (r + 1) * s));
    leftEdge = Math::LineSegment2D(Vector2D(c * s, r * s), Vector2D(c * s, (r + 1) * s));
    rightEdge = Math::LineSegment2D(Vector2D((c + 1) * s, (r + 1) * s), Vector2D((c + 1) * s, r * s));
    bottomEdge = Math::LineSegment2D(Vector2D((c + 1) * s, r * s), Vector2D(c * s, r * s));
}

// ---------------------------------------------------------------- grid

bool CollisionGrid::Build(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
                          int32_t cellSize) {
    // Every check runs before Clear, so a refused call leaves the old cells. The product is taken
    // in int64 so that 9999 x 9999 = 99,980,001 cannot overflow and is refused against MAX_CELLS.
    // Width and height are stored without any check.
    if (rows < 1 || rows > MAX_SIDE || columns < 1 || columns > MAX_SIDE ||
        static_cast<int64_t>(rows) * columns > MAX_CELLS || cellSize < 1)
        return false;
    Clear();
    m_origin = origin;
    m_width = width;
    m_height = height;
    m_rows = rows;
    m_columns = columns;
    m_cellSize = static_cast<float>(cellSize);
    // Cells are indexed [column][row], and each cell's edges are set from its own indices.
    m_cells.resize(static_cast<size_t>(columns));
    for (int32_t c = 0; c < columns; ++c) {
        m_cells[static_cast<size_t>(c)].resize(static_cast<size_t>(rows));
        for (int32_t r = 0; r < rows; ++r) m_cells[static_cast<size_t>(c)][static_cast<size_t>(r)].SetEdges(c, r, m_cellSize);
    }
    return true;
}

void CollisionGrid::Clear() {
    // shrink_to_fit also releases the vector's capacity. Afterwards every GetCell returns null,
    // while m_rows and m_columns keep their old values.
    m_cells.clear();
    m_cells.shrink_to_fit();
}

void CollisionGrid::GetCellIndex(float x, float y, int32_t& column, int32_t& row) const {
    // The point is made relative to the origin, divided by the cell size and truncated toward
    // zero. With origin 0 and cell size 100, x = 250 gives column 2 and x = -50 gives -0.5, which
    // becomes 0. A zero cell size produces inf or NaN, which TruncateToInt still converts without
    // undefined behavior.
    column = TruncateToInt((static_cast<double>(x) - m_origin.x) / m_cellSize);
    row = TruncateToInt((static_cast<double>(y) - m_origin.y) / m_cellSize);
    // The lower clamp runs before the upper one, so a column count of 0 leaves -1.
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    if (column >= m_columns) column = m_columns - 1;
    if (row >= m_rows) row = m_rows - 1;
}

CollisionGridCell* CollisionGrid::GetCell(int32_t column, int32_t row) {
    // The bounds come from the vectors themselves rather than from m_columns and m_rows, so a
    // cleared grid answers null everywhere.
    if (column < 0 || row < 0 || column >= static_cast<int32_t>(m_cells.size())) return nullptr;
    auto& cells = m_cells[static_cast<size_t>(column)];
    if (row >= static_cast<int32_t>(cells.size())) return nullptr;
    return &cells[static_cast<size_t>(row)];
}

const CollisionGridCell* CollisionGrid::GetCell(int32_t column, int32_t row) const {
    // This shares the bounds checks of the non-const overload, which modifies nothing.
    return const_cast<CollisionGrid*>(this)->GetCell(column, row);
}

void CollisionGrid::Clamp(int32_t& column, int32_t& row) const {
    // The upper clamp comes first, so with zero columns the column goes to -1 and then back to 0.
    // GetCell then rejects it.
    if (column > m_columns - 1) column = m_columns - 1;
    if (row > m_rows - 1) row = m_rows - 1;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
}

void CollisionGrid::ClearDynamicObjects(int32_t column, int32_t row) {
    // Empty keeps the list's capacity, so the same storage is reused on every pass.
    if (CollisionGridCell* cell = GetCell(column, row)) cell->dynamicObjects.Empty();
}

void CollisionGrid::AddDynamicObject(int32_t column, int32_t row, int32_t slot) {
    // There is no duplicate test. EnterDynamicObjects visits each cell only once per object.
    if (CollisionGridCell* cell = GetCell(column, row)) cell->dynamicObjects.Append(slot);
}

void CollisionGrid::AddStaticCircle(int32_t column, int32_t row, int32_t slot) {
    Clamp(column, row);
    // The clamp moves outline points that fall outside the grid into the border cells instead of
    // dropping them.
    if (CollisionGridCell* cell = GetCell(column, row)) cell->staticCircles.AppendUnique(slot);
}

void CollisionGrid::AddStaticLineSegment(int32_t column, int32_t row, int32_t slot) {
    Clamp(column, row);
    if (CollisionGridCell* cell = GetCell(column, row)) cell->staticLineSegments.AppendUnique(slot);
}

void CollisionGrid::ClearStaticCircles() {
    for (auto& column : m_cells)
        for (CollisionGridCell& cell : column) cell.staticCircles.Reset();
}

void CollisionGrid::ClearStaticLineSegments() {
    for (auto& column : m_cells)
        for (CollisionGridCell& cell : column) cell.staticLineSegments.Reset();
}

void CollisionGrid::InsertStaticCircle(const Math::Circle2D& circle, int32_t slot) {
    if (!HasCells()) return;
    // Positions are relative to the origin, matching the grid-coordinate cell edges.
    const double cx = static_cast<double>(circle.center.x) - m_origin.x;
    const double cy = static_cast<double>(circle.center.y) - m_origin.y;
    const double r = circle.radius;
    // One sample per degree: 361 samples, as the float angle steps past 2 pi
    // only after its 361st value.
    int32_t lastColumn = 0, lastRow = 0;
    // The first flag forces the first sample to be entered, even when it lands in cell (0,0),
    // which matches the initial last values.
    bool first = true;
    for (float a = 0.0f; static_cast<double>(a) < 6.283185307179586; a += 0.0174532924f) {
        // Adding 0.5 before truncating rounds positive values, so 12.6 becomes 13, but -12.6
        // becomes -12.
        const int32_t x = TruncateToInt(cx + std::cos(static_cast<double>(a)) * r + 0.5);
        const int32_t y = TruncateToInt(cy + std::sin(static_cast<double>(a)) * r + 0.5);
        const int32_t column = TruncateToInt(static_cast<double>(static_cast<float>(x) / m_cellSize));
        const int32_t row = TruncateToInt(static_cast<double>(static_cast<float>(y) / m_cellSize));
        // Only a change of cell triggers an add, and AppendUnique also discards a cell revisited
        // later. For example, center (150,150), radius 30 and cell size 100 keep every sample in
        // column 1, row 1, giving a single entry. Cells lying wholly inside a circle are never
        // entered.
        if (first || column != lastColumn || row != lastRow) AddStaticCircle(column, row, slot);
        first = false;
        lastColumn = column;
        lastRow = row;
    }
}

void CollisionGrid::InsertStaticLineSegment(const Math::LineSegment2D& segment, int32_t slot) {
    if (!HasCells()) return;
    const Math::Vector2D a = segment.A - m_origin, b = segment.B - m_origin;
    const Math::LineSegment2D local(a, b);
    // The range is taken from the endpoints' cells, truncated toward zero, so -50 with cell size
    // 100 maps to 0.
    auto cellOf = [this](float value) { return TruncateToInt(static_cast<double>(value / m_cellSize)); };
    int32_t firstColumn = cellOf(a.x < b.x ? a.x : b.x), lastColumn = cellOf(a.x < b.x ? b.x : a.x);
    int32_t firstRow = cellOf(a.y < b.y ? a.y : b.y), lastRow = cellOf(a.y < b.y ? b.y : a.y);
    // Only the outer ends are clamped, so a first column past the grid gives an empty loop, and
    // GetCell guards any remaining cells.
    if (firstColumn < 0) firstColumn = 0;
    if (firstRow < 0) firstRow = 0;
    if (lastColumn > m_columns - 1) lastColumn = m_columns - 1;
    if (lastRow > m_rows - 1) lastRow = m_rows - 1;
    auto inside = [this](const Math::Vector2D& p, int32_t column, int32_t row) {
        const float left = static_cast<float>(column) * m_cellSize, right = static_cast<float>(column + 1) * m_cellSize;
        const float bottom = static_cast<float>(row) * m_cellSize, top = static_cast<float>(row + 1) * m_cellSize;
        // The bounds are inclusive, so an endpoint on a shared border counts for both cells.
        return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top;
    };
    auto meets = [&local](const Math::LineSegment2D& edge) {
        const int32_t code = local.TestIntersection(edge);
        // Overlap counts as well, so a segment lying along a cell edge is entered in that cell.
        return code == Math::SHAPE_ONE_POINT || code == Math::SHAPE_OVERLAP;
    };
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const CollisionGridCell* cell = GetCell(column, row);
            if (!cell) continue;
            // For example, (50,50)-(250,50) with cell size 100 covers columns 0 to 2 of row 0.
            // Column 0 holds A, column 2 holds B, and column 1 is crossed at its left edge, so all
            // three cells receive the slot.
            if (inside(a, column, row) || inside(b, column, row) || meets(cell->topEdge) || meets(cell->leftEdge) ||
                meets(cell->rightEdge) || meets(cell->bottomEdge))
                AddStaticLineSegment(column, row, slot);
        }
    }
}

// No cell count is written. Load rebuilds it as rows x columns, in the same column-major order
// used here.
void CollisionGrid::Save(Core::File& file) const {
    m_origin.Save(file);
    Core::WriteInt32(file, m_width);
    Core::WriteInt32(file, m_height);
    Core::WriteInt32(file, m_rows);
    Core::WriteInt32(file, m_columns);
    Core::WriteFloat(file, m_cellSize);
    for (const auto& column : m_cells) {
        for (const CollisionGridCell& cell : column) {
            cell.dynamicObjects.Save(file);
            cell.staticCircles.Save(file);
            cell.staticLineSegments.Save(file);
            cell.topEdge.Save(file);
            cell.leftEdge.Save(file);
            cell.rightEdge.Save(file);
            cell.bottomEdge.Save(file);
        }
    }
}

void CollisionGrid::Load(Core::File& file) {
    // The smallest stream form of a cell: three empty lists and four edges.
    constexpr int64_t kMinimumCellBytes = 3 * 8 + 4 * 16;
    Math::Vector2D origin;
    int32_t width = 0, height = 0, rows = 0, columns = 0;
    float cellSize = 0.0f;
    origin.Load(file);
    Core::ReadInt32(file, width);
    Core::ReadInt32(file, height);
    Core::ReadInt32(file, rows);
    Core::ReadInt32(file, columns);
    Core::ReadFloat(file, cellSize);
    // A failed header read returns before any validation, and the grid is left untouched.
    if (file.HasFailed()) return;
    const int64_t cellCount = static_cast<int64_t>(rows) * columns;
    if (rows < 1 || rows > MAX_SIDE || columns < 1 || columns > MAX_SIDE || cellCount > MAX_CELLS ||
        !file.CanRead(cellCount * kMinimumCellBytes) || !std::isfinite(cellSize) || !(cellSize > 0.0f)) {
        file.SetFailed();
        return;
    }
    std::vector<std::vector<CollisionGridCell>> cells(static_cast<size_t>(columns));
    for (auto& column : cells) {
        column.resize(static_cast<size_t>(rows));
        for (CollisionGridCell& cell : column) {
            cell.dynamicObjects.Load(file);
            cell.staticCircles.Load(file);
            cell.staticLineSegments.Load(file);
            cell.topEdge.Load(file);
            cell.leftEdge.Load(file);
            cell.rightEdge.Load(file);
            cell.bottomEdge.Load(file);
            // Returning here discards the local cells, so the grid keeps its previous contents.
            if (file.HasFailed()) return;
        }
    }
    // The commit happens only after every cell has loaded.
    m_origin = origin;
    m_width = width;
    m_height = height;
    m_rows = rows;
    m_columns = columns;
    m_cellSize = cellSize;
    m_cells = std::move(cells);
}

}  // namespace Collision2D
