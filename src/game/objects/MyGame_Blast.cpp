/*
 * Runs the player's energy shot. On start it clones the "blast_particle" trail, mounts it and
 * plays the zap. Each update it ends the shot when it leaves viewport 0 or touches a line segment
 * or a named target sprite. Destroy also ends the trail, which Save and Load write after the
 * sprite's block.
 */
#include "game/objects/MyGame_Blast.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_Spawn.h"
#include "game/objects/MyGame_UIParticle.h"

CORE_IMPLEMENT_CLONED_OBJECT(Blast, "Blast")
MYGAME_SPRITE_MAKER(Blast)

namespace {

constexpr const char* ZAP_SOUND = "\\Resources\\Sounds\\62_-_Synth_Energy_Zap_9-_Short_Burst.ogg";

// What stops a shot.
const char* const TARGETS[] = {"robot",  "miniboss", "Appliances", "flare",           "bird",    "skybg",
                               "window", "wall",     "refill",     "energy",          "checkpointclone",
                               "recover", "spikes0", "spikes1",    "spikes2",         "spikes3"};

}  // namespace

// Load reads the same order: the sprite block first, then the trail.
void Blast::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    SavedFields::SaveObject(file, trail);
}

void Blast::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    SavedFields::LoadObject(file, trail);
}

void Blast::OnStart() {
    AttachTrail();
    // Volume 1: the zap sounds even when the game is muted.
    GameSpawn::PlaySoundEffect(ZAP_SOUND, 1.0f, ZAP_LIFETIME);
}

void Blast::AttachTrail() {
    UIParticle* clone = GameSpawn::Clone(GetObjectByName<UIParticle>("blast_particle"));
    // Without a "blast_particle" in the level the shot flies with no trail, and trail stays null.
    if (!clone) return;
    trail = clone;
    // Both positions are set so the clone starts at the shot's point rather than where its
    // prototype stands.
    clone->SetOldPosition(GetPosition());
    clone->SetPosition(GetPosition());
    clone->SetVisible(true);
    Mount(clone);
    GameSpawn::AddToLayer(clone, 1);
}

void Blast::Update(float) {
    // The invisible prototype stays put.
    if (!GetVisible()) return;
    if (!IsInViewport(0)) Destroy();
    CheckHits();
}

void Blast::CheckHits() {
    const Brimwork::CollisionQuery contacts = GetCollisionQuery();
    // Only line segments 0 and 1 are tested.
    if (contacts.IsCollidedWithLineSegment(0) || contacts.IsCollidedWithLineSegment(1)) Destroy();
    for (const char* target : TARGETS)
        if (contacts.IsCollidedWithSprite(target, true)) {
            // Velocity is zeroed before Destroy so the shot stops where it hit.
            SetVelocity(Math::Vector2D(0.0f, 0.0f));
            Destroy();
        }
}

void Blast::Destroy() {
    Brimwork::Sprite::Destroy();
    // The check covers a shot whose trail was never attached.
    if (trail) trail->Destroy();
}
