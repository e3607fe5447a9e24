/*
 * Beyond the shared registration macros, Window has only its Update: a collision test against the
 * sprite named "agent", a lookup of that agent's thrust flag, then the shatter and the removal
 * check.
 */
#include "game/objects/MyGame_Window.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Window, "Window")
MYGAME_SPRITE_MAKER(Window)

#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"

void Window::Update(float) {
    if (GetCollisionQuery().IsCollidedWithSprite("agent", true)) {
        const Agent* agent = GetObjectByName<Agent>("agent");
        // Only a dash breaks the glass; walking or flying into it does not.
        if (agent && agent->thrustRequested) {
            const MyGame* game = GetGame();
            // Without a game the sound plays at volume 0.
            GameSpawn::PlaySoundEffect("\\Resources\\Sounds\\52_glass.ogg", game ? game->masterVolume : 0.0f,
                                       GLASS_SOUND_LIFE);
            SetCurrentAnimationIndex(ANIMATION_SHATTER, false);
            Play(true);
        }
    }
    // Checked every frame whatever the collision, so removal happens even after the agent has
    // moved away.
    if (GetCurrentAnimationIndex() == ANIMATION_SHATTER && IsEndOfAnimation()) Destroy();
}
