#include "game/objects/MyGame_CameraClass.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraClass, "CameraClass")
