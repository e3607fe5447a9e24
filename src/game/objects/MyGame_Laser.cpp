/*
 * On each update in which the laser touches a segment of user id 0, it stops and spawns three
 * "Cground" clones of "ground" behind and below it, each for FIRE_LIFE seconds.
 */
#include "game/objects/MyGame_Laser.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Laser, "Laser")
MYGAME_SPRITE_MAKER(Laser)

#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"

namespace {
// The standing surfaces of a level carry user id 0.
constexpr uint32_t STANDING_SURFACE = 0;
constexpr float FIRE_LIFE = 3.0f;
constexpr float FIRE_DROP = 12.0f;
constexpr float FIRE_OFFSETS[] = {60.0f, 315.0f, 570.0f};
}  // namespace

void Laser::Update(float) {
    if (!GetCollisionQuery().IsCollidedWithLineSegment(STANDING_SURFACE)) return;
    SetVelocity(Math::Vector2D(0.0f, 0.0f));
    const Brimwork::Sprite* ground = GetObjectByName<Brimwork::Sprite>("ground");
    if (!ground) return;
    // For a laser at (1000, 200), fires go at x 940, 685 and 430, all at y 188. This repeats on
    // every update while the contact lasts.
    for (float offset : FIRE_OFFSETS) {
        const Math::Vector2D at(GetPositionX() - offset, GetPositionY() - FIRE_DROP);
        // A failed clone skips only that fire.
        if (Brimwork::GameObject* fire = GameSpawn::ClonePrototype(ground, "Cground", at)) {
            fire->SetLifeTime(FIRE_LIFE);
            GameSpawn::AddToLayer(fire, GameSpawn::PLAY_LAYER);
        }
    }
}
