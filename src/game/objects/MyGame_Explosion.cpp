/*
 * Starts an explosion effect. On start it clones the "expl" particle system, mounts it on the
 * explosion with PARTICLE_LIFETIME and adds it to layer 1. It then plays the explosion sound at
 * volume 1 for SOUND_LIFETIME.
 */
#include "game/objects/MyGame_Explosion.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"
#include "game/objects/MyGame_UIParticle.h"

CORE_IMPLEMENT_CLONED_OBJECT(Explosion, "Explosion")
MYGAME_SPRITE_MAKER(Explosion)

void Explosion::OnStart() {
    AttachParticles();
    PlaySound();
}

void Explosion::AttachParticles() {
    UIParticle* clone = GameSpawn::Clone(GetObjectByName<UIParticle>("expl"));
    // With no "expl" in the level there are no particles, but OnStart still plays the sound.
    if (!clone) return;
    clone->SetVisible(true);
    clone->SetPosition(GetPosition());
    clone->SetLifeTime(PARTICLE_LIFETIME);
    Mount(clone);
    GameSpawn::AddToLayer(clone, 1);
}

void Explosion::PlaySound() {
    GameSpawn::PlaySoundEffect("\\Resources\\Sounds\\explosion_sound.ogg", 1.0f, SOUND_LIFETIME);
}
