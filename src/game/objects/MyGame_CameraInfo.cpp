/*
 * Registers CameraInfo as a class and as a text maker from text and font.
 */
#include "game/objects/MyGame_CameraInfo.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraInfo, "CameraInfo")
MYGAME_TEXT_MAKER(CameraInfo)
