#include "game/objects/MyGame_MouseCam.h"

CORE_IMPLEMENT_CLONED_OBJECT(MouseCam, "MouseCam")
