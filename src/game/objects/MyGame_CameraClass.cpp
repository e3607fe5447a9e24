/*
 * Keeps an agent-following camera in bounds. FollowAgent takes the "agent" position, or keeps the
 * camera's own without one. It raises x and y to at least (900, 505) and caps x only for a field
 * of view of 40 or 70.
 */
#include "game/objects/MyGame_CameraClass.h"

CORE_IMPLEMENT_CLONED_OBJECT(CameraClass, "CameraClass")

#include <algorithm>

#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"

namespace {
constexpr float MIN_X = 900.0f;
constexpr float MIN_Y = 505.0f;
// Right bounds for two particular fields of view; any other has none.
struct RightBound {
    float fieldOfView;
    float maxX;
};
// Example: FOV 70 with the agent at x 5000 gives 4200, while FOV 55 leaves 5000.
constexpr RightBound RIGHT_BOUNDS[] = {{40.0f, 4800.0f}, {70.0f, 4200.0f}};
}  // namespace

void CameraClass::Update(float) { FollowAgent(*this); }

void CameraClass::FollowAgent(Brimwork::Camera& camera) {
    Math::Vector2D position = camera.GetPosition();
    if (const Agent* agent = GetObjectByName<Agent>("agent")) position = agent->GetPosition();
    position.x = std::max(position.x, MIN_X);
    position.y = std::max(position.y, MIN_Y);
    for (const RightBound& bound : RIGHT_BOUNDS)
        if (camera.GetFOV() == bound.fieldOfView) position.x = std::min(position.x, bound.maxX);
    camera.SetPosition(position);
}
