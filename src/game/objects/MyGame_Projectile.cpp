#include "game/objects/MyGame_Projectile.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Projectile, "Projectile")
MYGAME_SPRITE_MAKER(Projectile)

#include "game/objects/MyGame_Spawn.h"

namespace {
// Static lines of both user ids end a shot: standing surfaces (0) and walls
// or ceilings (1).
constexpr uint32_t STATIC_LINE_IDS[] = {0, 1};
// The scenery a shot ends on, in the order it is checked.
constexpr const char* BLOCKING_NAMES[] = {"Appliances", "box",     "skybg",   "wall",    "refill",
                                          "energy",     "checkpointclone",   "recover", "spikes0",
                                          "spikes1",    "spikes2", "spikes3", "window"};
}  // namespace

void Projectile::Update(float) {
    const Brimwork::CollisionQuery contacts = GetCollisionQuery();
    const auto stop = [this] {
        SetVelocity(Math::Vector2D(0.0f, 0.0f));
        Destroy();
    };
    // Also for the hidden prototype: a shipped level keeps it clear of the
    // player and of static lines.
    if (contacts.IsCollidedWithSprite("agent", true)) stop();
    for (uint32_t id : STATIC_LINE_IDS)
        if (contacts.IsCollidedWithLineSegment(id)) {
            stop();
            break;
        }
    if (!GetVisible()) return;
    if (!IsInViewport(0)) Destroy();
    for (const char* name : BLOCKING_NAMES)
        if (contacts.IsCollidedWithSprite(name, true)) stop();
}
