#pragma once
// The music of the menu screens: one sound made on the spot in layer 1 of
// the level, played once from the start at the game's volume, and kept at
// that volume in every update so that muting takes effect at once.

#include "core/Core_Object.h"

namespace Brimwork {
class Level;
class Sound;
}  // namespace Brimwork

namespace MenuMusic {

// The sound of "\Resources\Sounds\" + file, named "sound1", at (0, 0),
// relative to the listener, not looping, playing at the game's volume with
// pitch 1 and no lifetime, added to layer 1 of the level. Null when the
// level has no layer 1.
Core::SmartPointer<Brimwork::Sound> Start(Brimwork::Level& level, const char* file);

// Gives the sound the game's volume; nothing for null.
void FollowVolume(Brimwork::Sound* music);

}  // namespace MenuMusic
