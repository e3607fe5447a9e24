#pragma once
// The slide of the level selection's panel and buttons: each moves down at
// SPEED units per second during its first second in the level, then stands
// still. The machine's enter actions set the object's body velocity, so a
// sliding object needs a physics body.

#include "framework/Brimwork_GameObject.h"
#include "game/objects/MyGame_Machine.h"
#include "math/Math_Vector2D.h"

namespace Slide {

inline constexpr float SPEED = 25.0f;
inline constexpr float DURATION = 1.0f;

inline void Down(Brimwork::GameObject& object) { object.SetVelocity(Math::Vector2D(0.0f, -SPEED)); }
inline void Stop(Brimwork::GameObject& object) { object.SetVelocity(Math::Vector2D(0.0f, 0.0f)); }

// "moving" (DURATION, enter: slide) then "standing" (enter: stop), with one
// always-true transition between them; initial is the moving state's index.
// Owner supplies SlideDown, SlideStop and Always.
template <class Owner>
Brimwork::StateMachine<Owner>* Build(const char* moving, const char* standing, bool movingFirst, Owner* owner) {
    using Row = GameMachines::StateRow<Owner>;
    using Transition = GameMachines::TransitionRow<Owner>;
    const Row movingRow{moving, DURATION, &Owner::SlideDown};
    const Row standingRow{standing, 0.0f, &Owner::SlideStop};
    if (movingFirst) {
        const Row states[] = {movingRow, standingRow};
        const Transition transitions[] = {{0, &Owner::Always, 0.0f, 1}};
        return GameMachines::Build(states, transitions, 0, owner);
    }
    const Row states[] = {standingRow, movingRow};
    const Transition transitions[] = {{1, &Owner::Always, 0.0f, 0}};
    return GameMachines::Build(states, transitions, 1, owner);
}

}  // namespace Slide
