/*
 * Registers CameraClass0, whose update runs the shared CameraClass::FollowAgent step.
 */
#include "game/objects/MyGame_CameraClass0.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraClass0, "CameraClass0")

#include "game/objects/MyGame_CameraClass.h"

void CameraClass0::Update(float) { CameraClass::FollowAgent(*this); }
