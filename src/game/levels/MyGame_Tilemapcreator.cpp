#include "game/levels/MyGame_Tilemapcreator.h"

CORE_IMPLEMENT_OBJECT(Tilemapcreator, "Tilemapcreator")
