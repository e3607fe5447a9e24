/*
 * Registers CameraInfo0 as a class and text maker; each update hands it to
 * Readouts::ShowAgentCamera.
 */
#include "game/objects/MyGame_CameraInfo0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraInfo0, "CameraInfo0")
MYGAME_TEXT_MAKER(CameraInfo0)

void CameraInfo0::Update(float) { Readouts::ShowAgentCamera(*this); }
