#include "framework/Brimwork_Jukebox.h"

#include "script/Lua_ScriptTable.h"

namespace Brimwork {

CORE_IMPLEMENT_OBJECT(JukeBox, "Brimwork::JukeBox")

int32_t JukeBox::PushToLua(lua_State* state) { return Script::PushObject<JukeBox>(state, this, "JukeBox"); }

}  // namespace Brimwork
