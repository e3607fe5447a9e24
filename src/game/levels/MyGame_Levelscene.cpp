/*
 * Registers Levelscene, the play level that reads files as the Play reader.
 */
#include "game/levels/MyGame_Levelscene.h"

CORE_IMPLEMENT_OBJECT(Levelscene, "Levelscene")
