/*
 * Registers Tutoriallevel with the object system under the name "Tutoriallevel".
 */
#include "game/levels/MyGame_Tutoriallevel.h"

CORE_IMPLEMENT_OBJECT(Tutoriallevel, "Tutoriallevel")
