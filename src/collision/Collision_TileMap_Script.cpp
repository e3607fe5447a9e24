// Script glue of the tile map: how a map travels into a script.

#include <lua.hpp>

#include "collision/Collision_TileMap.h"
#include "script/Lua_ScriptTable.h"

namespace Collision2D {

int32_t TileMap::PushToLua(lua_State* state) { return Script::PushObject(state, this, "CollisionTileMap"); }

}  // namespace Collision2D
