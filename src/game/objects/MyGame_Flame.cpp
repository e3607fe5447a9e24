/*
 * Gives each flame its own clone of the "FlamingParticle" system on start, mounted to the flame
 * and placed on layer 1. It keeps that clone through save and load, and destroys it when the flame
 * ends.
 */
#include "game/objects/MyGame_Flame.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_Spawn.h"
#include "game/objects/MyGame_UIParticle.h"

CORE_IMPLEMENT_CLONED_OBJECT(Flame, "Flame")
MYGAME_SPRITE_MAKER(Flame)

void Flame::OnStart() {
    UIParticle* clone = GameSpawn::Clone(GetObjectByName<UIParticle>("FlamingParticle"));
    // Without the prototype or a clone, flameParticles stays empty and OnEnd has nothing to
    // destroy.
    if (!clone) return;
    flameParticles = clone;
    clone->SetName("ClonePS");
    // The old and current positions are both set to the flame's, so the clone starts with no gap
    // between them.
    clone->SetOldPosition(GetPosition());
    clone->SetPosition(GetPosition());
    clone->SetVisible(true);
    Mount(clone);
    clone->Reset();
    GameSpawn::AddToLayer(clone, 1);
}

void Flame::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    SavedFields::SaveObject(file, flameParticles);
}

void Flame::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    SavedFields::LoadObject(file, flameParticles);
}

void Flame::OnEnd() {
    if (flameParticles) flameParticles->Destroy();
}
