/*
 * Carries out the behaviour both explosive classes share. CheckBlast looks for a "blast" among the
 * object's contacts, takes that blast's velocity and passes it through ThrowVelocity to set the
 * object's own velocity. Explode then spawns the short-lived explosion clone on the play layer.
 */
#include "game/objects/MyGame_Explosive.h"

#include <cmath>

#include "framework/Brimwork_CollisionQuery.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_Explosion.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"

namespace Explosive {

Math::Vector2D ThrowVelocity(const Math::Vector2D& blastVelocity) {
    Math::Vector2D direction = blastVelocity;
    direction.Normalize();
    Math::Vector2D thrown = direction.Reflect(Math::Vector2D(0.0f, 1.0f));
    // Whatever the reflection gives, the throw is turned upward, and a near-flat result is lifted.
    // For example, (1, 0) gets y 0.2, normalises to about (0.981, 0.196) and leaves at about
    // (49.0, 9.8).
    thrown.y = std::fabs(thrown.y);
    if (thrown.y < MIN_LIFT) thrown.y = MIN_LIFT;
    thrown.Normalize();
    return thrown * THROW_SPEED;
}

bool CheckBlast(Brimwork::Sprite& object) {
    const Brimwork::CollisionQuery contacts = object.GetCollisionQuery();
    if (!contacts.IsCollidedWithSprite("blast", true)) return false;
    Math::Vector2D velocity(0.0f, 0.0f);
    const int32_t count = contacts.GetNumberOfCollidedSprites(true);
    for (int32_t i = 0; i < count; ++i) {
        const Brimwork::GameObject* other = contacts.GetCollidedSprite(i, true);
        // Each match overwrites velocity, so the last listed blast wins.
        if (other && other->GetName() == "blast") other->GetVelocity(velocity);
    }
    object.SetVelocity(ThrowVelocity(velocity));
    return true;
}

void Explode(const Brimwork::Sprite& object) {
    const Explosion* prototype = GetObjectByName<Explosion>("explosion");
    // A missing prototype or a failed clone returns null, and nothing is added.
    if (Brimwork::GameObject* blast = GameSpawn::ClonePrototype(prototype, "CExplo", object.GetPosition())) {
        blast->SetLifeTime(EXPLOSION_LIFE);
        GameSpawn::AddToLayer(blast, GameSpawn::PLAY_LAYER);
    }
}

}  // namespace Explosive
