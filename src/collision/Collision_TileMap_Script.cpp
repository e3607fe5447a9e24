// Script glue of the tile map: the rows of "CollisionTileMap", and the cells
// and tiles it hands out ("Cell", "Tile"). Cells and tiles travel as the
// map's own objects: a script must not keep them past the map, or past a
// ReadInformation that rebuilds the grid.

#include <lua.hpp>

#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_ScriptSupport.h"
#include "collision/Collision_TileMap.h"

namespace Collision2D {

using namespace ScriptSupport;

// Binds the tile map, its cells and its tiles to Lua. Each PushToLua hands an object to a script
// under the type name that the tables at the end of this file pair with method and property rows.
// Each Lua-facing method reads its arguments from the stack, calls the C++ member of the same name
// and pushes what that member returns. When arguments are missing, most of these methods push
// nothing and return 0 results, so the script receives no values rather than an error. A cell's
// tile is reached through the pointer that the cell holds.
int32_t TileMap::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionTileMap"); }
int32_t Cell::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Cell"); }
int32_t Tile::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Tile"); }

// ---------------------------------------------------------------- tile and cell

int Tile::CurrentId(lua_State* state) { return PushNumber(state, CurrentId()); }
int Tile::CurrentImage(lua_State* state) { return PushNumber(state, CurrentImage()); }
int Cell::Id(lua_State* state) { return PushNumber(state, Id()); }
int Cell::MyImage(lua_State* state) { return PushNumber(state, MyImage()); }

namespace {

// The member is read as a pointer to the cell's Tile pointer, so a cell with no tile yields nil
// and any other cell yields its tile object.
int32_t GetTileMember(lua_State* state, void* member) {
    Tile* tile = *static_cast<Tile**>(member);
    if (!tile) {
        lua_pushnil(state);
        return 1;
    }
    return tile->PushToLua(state);
}

// Assigning a tile copies its frames and animation state into the cell's
// tile (shared by every cell that holds it). The frames are copied, not
// shared: either tile can go without the other.
int32_t SetTileMember(lua_State* state, void* member) {
    Tile* tile = *static_cast<Tile**>(member);
    const Tile* given = Script::ToObject<Tile>(state, 3);
    // Nothing changes when the cell holds no tile, when the value at stack index 3 is not a Tile,
    // or when the tile would be assigned to itself.
    if (tile && given && tile != given) *tile = *given;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- map

namespace {

// The cell indices at stack index 1 and 2.
bool ReadCellIndices(lua_State* state, int32_t& column, int32_t& row) {
    // With fewer than two arguments the caller returns 0 results, so the script receives no value
    // instead of nil.
    if (!HasArguments(state, 2)) return false;
    column = CheckInt32(state, 1);
    row = CheckInt32(state, 2);
    return true;
}

// The strip queries: (dynamic object, direction) to a new table of ids, or
// nothing with fewer arguments or another kind of first argument.
using StripQuery = void (TileMap::*)(const DynamicObject&, int32_t, std::vector<uint8_t>&) const;

// A pointer to a member function lets both strip queries share the argument checks and the
// building of the result table.
int PushStripQuery(lua_State* state, const TileMap& map, StripQuery query) {
    if (!HasArguments(state, 2)) return 0;
    const DynamicObject* object = Script::ToObject<DynamicObject>(state, 1);
    if (!object) return 0;
    std::vector<uint8_t> ids;
    (map.*query)(*object, CheckInt32(state, 2), ids);
    // Each id becomes a Lua number, and the table keeps the order in which the query appended the
    // ids.
    return PushList(state, ids, [](lua_State* s, uint8_t id) {
        lua_pushnumber(s, id);
        return true;
    });
}

}  // namespace

int TileMap::ReadInformation(lua_State* state) {
    // A path that is not a string is ignored. Taking the length from lua_tolstring keeps every
    // byte of the string, including any zero bytes.
    if (HasArguments(state, 1) && lua_type(state, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char* path = lua_tolstring(state, 1, &length);
        ReadInformation(std::string(path, length));
    }
    return 0;
}

int TileMap::SetPosition(lua_State* state) {
    // The position is applied only when the first argument is a table, since ToPoint reads its
    // coordinates from a table.
    if (lua_istable(state, 1)) SetPosition(ToPoint(state, 1));
    return 0;
}

int TileMap::LuaSetZCollision(lua_State* state) {
    // A negative script value wraps when cast to uint32_t; for example, -1 becomes 0xFFFFFFFF.
    if (HasArguments(state, 1)) SetZCollision(static_cast<uint32_t>(CheckInt32(state, 1)));
    return 0;
}

int TileMap::Dimension(lua_State* state) { return PushNumber(state, dimension); }
int TileMap::Width(lua_State* state) { return PushNumber(state, width); }
int TileMap::Height(lua_State* state) { return PushNumber(state, height); }
int TileMap::NumberOfRows(lua_State* state) { return PushNumber(state, rows); }
int TileMap::NumberOfColumns(lua_State* state) { return PushNumber(state, columns); }

int TileMap::SetBoundingRectangle(lua_State* state) {
    // With fewer than four numbers the rectangle stays as it was. The four values are passed in
    // the order the KivRect constructor takes them.
    if (HasArguments(state, 4))
        boundingRect = KivRect(CheckFloat(state, 1), CheckFloat(state, 2), CheckFloat(state, 3), CheckFloat(state, 4));
    return 0;
}

int TileMap::GetBoundingRectangle(lua_State* state) { return KivRect::PushCopyToLua(state, boundingRect); }
int TileMap::GetCurrentBoundingRectangle(lua_State* state) { return KivRect::PushCopyToLua(state, currentRect); }

// Outside the grid there is no cell: nil.
int TileMap::GetCell(lua_State* state) {
    int32_t column = 0, row = 0;
    if (!ReadCellIndices(state, column, row)) return 0;
    // GetCell returns null for indices outside the grid, which the next lines turn into nil.
    Cell* cell = GetCell(column, row);
    if (!cell) {
        lua_pushnil(state);
        return 1;
    }
    return cell->PushToLua(state);
}

int TileMap::GetCellUsed(lua_State* state) {
    int32_t column = 0, row = 0;
    if (!ReadCellIndices(state, column, row)) return 0;
    return PushBoolean(state, IsCellUsed(column, row));
}

int TileMap::GetCollidedCellId(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // The point comes from stack index 1 and the direction from index 2. The result is NO_TILE_ID
    // when the neighbouring cell is missing or unused.
    const Math::Vector2D point = ToPoint(state, 1);
    return PushNumber(state, GetCollidedCellId(point, CheckInt32(state, 2)));
}

int TileMap::GetCollidedCellsIDWithBoundingRectangle(lua_State* state) {
    return PushStripQuery(state, *this, &TileMap::GetCollidedCellsIDWithBoundingRectangle);
}

int TileMap::GetCollidedCellsIDWithHotSpots(lua_State* state) {
    return PushStripQuery(state, *this, &TileMap::GetCollidedCellsIDWithHotSpots);
}

// ---------------------------------------------------------------- tables

namespace {

using Script::MemberOf;

// Each row pairs a script name with a member function, and the row of nulls ends the table. The
// script name SetZCollision is served by LuaSetZCollision.
const Script::MethodRow<TileMap> kMapMethods[] = {
    {"ReadInformation", &TileMap::ReadInformation},
    {"SetPosition", &TileMap::SetPosition},
    {"SetZCollision", &TileMap::LuaSetZCollision},
    {"Dimension", &TileMap::Dimension},
    {"Width", &TileMap::Width},
    {"Height", &TileMap::Height},
    {"NumberOfRows", &TileMap::NumberOfRows},
    {"NumberOfColumns", &TileMap::NumberOfColumns},
    {"SetBoundingRectangle", &TileMap::SetBoundingRectangle},
    {"GetBoundingRectangle", &TileMap::GetBoundingRectangle},
    {"GetCell", &TileMap::GetCell},
    {"GetCellUsed", &TileMap::GetCellUsed},
    {"GetCollidedCellId", &TileMap::GetCollidedCellId},
    {"GetCollidedCellsIDWithBoundingRectangle", &TileMap::GetCollidedCellsIDWithBoundingRectangle},
    {"GetCollidedCellsIDWithHotSpots", &TileMap::GetCollidedCellsIDWithHotSpots},
    {"GetCurrentBoundingRectangle", &TileMap::GetCurrentBoundingRectangle},
    {nullptr, nullptr},
};
Script::ScriptTable<TileMap> s_mapTable("CollisionTileMap", kMapMethods);

const Script::MethodRow<Cell> kCellMethods[] = {
    {"Id", &Cell::Id},
    {"MyImage", &Cell::MyImage},
    {nullptr, nullptr},
};
// Each property row holds a name, a setter, a getter and the accessor that locates the field
// within a Cell. The row of nulls ends the table.
const Script::PropertyRow<Cell> kCellProperties[] = {
    {"MyTile", &SetTileMember, &GetTileMember, &MemberOf<Cell, &Cell::tile>},
    {"isUsed", &SetBoolMember, &GetBoolMember, &MemberOf<Cell, &Cell::used>},
    {"myTileIndex", &SetIntMember, &GetIntMember, &MemberOf<Cell, &Cell::tileIndex>},
    {nullptr, nullptr, nullptr, nullptr},
};
Script::ScriptTable<Cell> s_cellTable("Cell", kCellMethods, kCellProperties);

const Script::MethodRow<Tile> kTileMethods[] = {
    {"CurrentId", &Tile::CurrentId},
    {"CurrentImage", &Tile::CurrentImage},
    {nullptr, nullptr},
};
// The property isActivated reads and writes the tile's animated flag.
const Script::PropertyRow<Tile> kTileProperties[] = {
    {"isActivated", &SetBoolMember, &GetBoolMember, &MemberOf<Tile, &Tile::animated>},
    {nullptr, nullptr, nullptr, nullptr},
};
Script::ScriptTable<Tile> s_tileTable("Tile", kTileMethods, kTileProperties);

}  // namespace

}  // namespace Collision2D
