#include "framework/Brimwork_Viewport.h"

#include "script/Lua_ScriptTable.h"

namespace Brimwork {

CORE_IMPLEMENT_OBJECT(Viewport, "Brimwork::Viewport")

int32_t Viewport::PushToLua(lua_State* state) { return Script::PushObject<Viewport>(state, this, "Viewport"); }

}  // namespace Brimwork
