#include "game/levels/MyGame_WinLevel.h"

CORE_IMPLEMENT_OBJECT(WinLevel, "WinLevel")
