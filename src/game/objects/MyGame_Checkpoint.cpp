/*
 * A checkpoint post that switches to frame 1 once it touches the "agent" sprite.
 */
#include "game/objects/MyGame_Checkpoint.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Checkpoint, "Checkpoint")
MYGAME_SPRITE_MAKER(Checkpoint)

void Checkpoint::Update(float) {
    // This class never sets the frame back, so once touched it stays on frame 1.
    if (GetCollisionQuery().IsCollidedWithSprite("agent", true)) SetCurrentFrameIndex(1, false);
}
