#include "game/levels/MyGame_Menu.h"

CORE_IMPLEMENT_OBJECT(Menu, "Menu")
