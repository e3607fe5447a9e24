#include "game/objects/MyGame_CameraInfo0.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraInfo0, "CameraInfo0")
MYGAME_TEXT_MAKER(CameraInfo0)
