#pragma once
// The uniform spatial grid of one collision layer. Every cell keeps the slot
// numbers of the dynamic objects whose swept rectangle reaches it (rebuilt
// every pass) and of the static circles and line segments whose outline
// crosses it (entered when the shapes are added), so the pass tests only
// objects that are near each other. Rows grow with y.

#include <cstdint>
#include <vector>

#include "math/Math_Shapes2D.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// A list of slot numbers. The capacity is the list's bookkeeping (it grows by
// 10 when the count reaches it, and is saved); storage is taken as entries
// arrive, so a capacity read from a stream reserves nothing.
class SlotList {
public:
    static constexpr int32_t GROWTH = 10;

    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetCount() const { return m_count; }
    int32_t operator[](int32_t index) const { return m_slots[static_cast<size_t>(index)]; }
    const int32_t* begin() const { return m_slots.data(); }
    const int32_t* end() const { return m_slots.data() + m_count; }

    void Append(int32_t slot);
    // Appends unless the list already holds the slot.
    void AppendUnique(int32_t slot);
    bool Contains(int32_t slot) const;
    // Count 0; the capacity stays.
    void Empty() { m_count = 0; }
    // No entries and no capacity.
    void Reset();

    // capacity, count, then count slot numbers.
    void Save(Core::File& file) const;
    // Needs 0 <= count <= capacity and the entries in the stream; otherwise
    // fails the stream and leaves the list as it was.
    void Load(Core::File& file);

private:
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    std::vector<int32_t> m_slots;
};

struct CollisionGridCell {
    SlotList dynamicObjects;
    SlotList staticCircles;
    SlotList staticLineSegments;
    // In grid coordinates (the origin not added), clockwise around the cell.
    Math::LineSegment2D topEdge;
    Math::LineSegment2D leftEdge;
    Math::LineSegment2D rightEdge;
    Math::LineSegment2D bottomEdge;

    // Sets the four edges of cell (column, row) of size s.
    void SetEdges(int32_t column, int32_t row, float s);
};

class CollisionGrid {
public:
    // The largest grid that Build and Load accept.
    static constexpr int32_t MAX_SIDE = 9999;
    static constexpr int64_t MAX_CELLS = 4000000;

    CollisionGrid() = default;
    ~CollisionGrid() { Clear(); }
    CollisionGrid(const CollisionGrid&) = delete;
    CollisionGrid& operator=(const CollisionGrid&) = delete;

    // Frees the old cells and creates columns x rows fresh ones. Sizes outside
    // 1..MAX_SIDE, more than MAX_CELLS cells or a cell size below 1 are
    // refused (false) and leave the grid as it was.
    bool Build(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
               int32_t cellSize);
    // Frees every cell; the size fields keep their values.
    void Clear();
    bool HasCells() const { return !m_cells.empty(); }

    // The cell of a point: truncated toward zero, raised to 0, lowered to the
    // last column and row. A grid without cells gives -1.
    void GetCellIndex(float x, float y, int32_t& column, int32_t& row) const;
    // The cell at (column, row), or null outside the grid.
    CollisionGridCell* GetCell(int32_t column, int32_t row);
    const CollisionGridCell* GetCell(int32_t column, int32_t row) const;

    void ClearDynamicObjects(int32_t column, int32_t row);
    // Appends without a duplicate test; a cell outside the grid is ignored.
    void AddDynamicObject(int32_t column, int32_t row, int32_t slot);
    // Clamp the cell into the grid (upper bound first), then append unless
    // the list holds the slot.
    void AddStaticCircle(int32_t column, int32_t row, int32_t slot);
    void AddStaticLineSegment(int32_t column, int32_t row, int32_t slot);
    // Empty the static circle or line segment lists of every cell.
    void ClearStaticCircles();
    void ClearStaticLineSegments();

    // Enters a static circle or segment (world coordinates) into the cells
    // its outline crosses.
    void InsertStaticCircle(const Math::Circle2D& circle, int32_t slot);
    void InsertStaticLineSegment(const Math::LineSegment2D& segment, int32_t slot);

    const Math::Vector2D& GetOrigin() const { return m_origin; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    float GetCellSize() const { return m_cellSize; }

    void Save(Core::File& file) const;
    // Reads the stream form into this grid, which it replaces only when the
    // whole form is sound: 1..MAX_SIDE rows and columns, at most MAX_CELLS
    // cells (and as many cell forms as the stream holds), a positive finite
    // cell size, every list with count <= capacity. Otherwise the stream fails
    // and the grid stays as it was.
    void Load(Core::File& file);

private:
    void Clamp(int32_t& column, int32_t& row) const;

    Math::Vector2D m_origin;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    float m_cellSize = 0.0f;
    std::vector<std::vector<CollisionGridCell>> m_cells;  // [column][row]
};

// Truncates toward zero into an int32, saturating; NaN gives 0. Float values
// from a damaged stream or an extreme pose must not make the conversion
// undefined.
int32_t TruncateToInt(double value);

}  // namespace Collision2D
