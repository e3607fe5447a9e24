#include "game/objects/MyGame_miniBossHP.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(miniBossHP, "miniBossHP")
MYGAME_SPRITE_MAKER(miniBossHP)

#include <cmath>

#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MiniBossAI.h"

namespace {
constexpr float BAR_HEIGHT_ABOVE_BOSS = 150.0f;
// A scale this close to 0 would make the bar vanish for good.
constexpr float SMALLEST_SCALE = 0.0001f;
}  // namespace

void miniBossHP::Update(float) {
    const MiniBossAI* boss = GetObjectByName<MiniBossAI>("miniboss");
    if (!boss) return;
    SetPosition(Math::Vector2D(boss->GetPositionX(), boss->GetPositionY() + BAR_HEIGHT_ABOVE_BOSS));
    const float share = static_cast<float>(boss->hitPoints) / static_cast<float>(boss->maxHitPoints);
    // A zero maximum gives no finite share: the bar keeps its scale.
    if (std::isfinite(share) && std::fabs(share) > SMALLEST_SCALE) SetScaleX(share);
}
