#pragma once
// The "Clone" script method shared by the game-object kinds (sprites, texts,
// sound objects, cameras, particle systems): each kind's own binding calls
// this with itself as the prototype.

#include <cstdint>

struct lua_State;

namespace Brimwork {

class GameObject;

// Makes a clone through the prototype's CreateInstance. When the clone has
// a script of its own, the clone becomes that script's global "self" and the
// prototype's compiled chunk runs again on it. Pushes the clone and returns
// 1; the clone joins no layer here. The pushed value holds one reference, so
// a clone that the script drops without adding it anywhere is freed when
// the value is collected. A prototype that makes no clone pushes nil.
int32_t PushScriptClone(lua_State* state, GameObject& prototype);

}  // namespace Brimwork
