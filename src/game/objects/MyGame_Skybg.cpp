/*
 * Reshapes the background's collision frame to the map's outer bounds, a rectangle centred on the
 * object. A map of columns x rows tiles gives a box of columns x 64 by rows x 64 units.
 */
#include "game/objects/MyGame_Skybg.h"

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_KivRect.h"
#include "collision/Collision_Shapes.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "math/Math_Shapes2D.h"

CORE_IMPLEMENT_CLONED_OBJECT(Skybg, "Skybg")
MYGAME_SPRITE_MAKER(Skybg)

namespace {
// Half of a 64-unit tile, so columns x HALF_TILE is half the map's width.
constexpr float HALF_TILE = 32.0f;
}

void Skybg::ResizeCollisionBox(int32_t columns, int32_t rows) {
    Collision2D::DynamicObject* object = GetDynamicObject();
    Collision2D::CollisionFrame* frame = object ? object->GetCurrentFrame() : nullptr;
    if (!frame) return;
    const float halfWidth = HALF_TILE * static_cast<float>(columns);
    const float halfHeight = HALF_TILE * static_cast<float>(rows);
    // For example, 10 columns by 6 rows give halfWidth 320 and halfHeight 192, so the box spans
    // -320 to 320 by -192 to 192.
    object->SetBoundingRectangle(Collision2D::KivRect(halfHeight, -halfWidth, halfWidth, -halfHeight), true);
    const Math::Vector2D topRight(halfWidth, halfHeight), topLeft(-halfWidth, halfHeight);
    const Math::Vector2D bottomLeft(-halfWidth, -halfHeight), bottomRight(halfWidth, -halfHeight);
    const Math::LineSegment2D sides[4] = {
        {topRight, topLeft}, {topLeft, bottomLeft}, {bottomRight, topRight}, {bottomLeft, bottomRight}};
    // In a frame with fewer than four segments only those are reshaped, and a null segment is
    // skipped.
    for (size_t i = 0; i < 4 && i < frame->segmentList.size(); ++i)
        if (frame->segmentList[i]) frame->segmentList[i]->SetForms(sides[i], true);
}
