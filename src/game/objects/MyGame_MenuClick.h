#pragma once
// The click test shared by every menu widget: a widget is touched while its
// bounding rectangle meets the object named "cursor" in this frame's
// collision results, and clicked when, touched, mouse button 0 went down in
// this update (holding the button does not repeat the click). Widgets with a
// hover look show frame 1 while touched and frame 0 otherwise, before the
// click is tested; some widgets react only while they are shown.

#include <cstdint>

namespace Brimwork {
class GameObject;
class Sprite;
}  // namespace Brimwork

namespace MenuClick {

// Whether the widget shows frame 1 while touched (and 0 otherwise).
enum class Hover : uint8_t { Off, On };
// Whether a hidden widget ignores clicks.
enum class WhenHidden : uint8_t { Reacts, Ignores };

struct Result {
    bool touching = false;
    bool clicked = false;
};

// Whether this frame's collision results hold a bounding-rectangle contact
// of the object with an object named "cursor".
bool IsTouchingCursor(const Brimwork::GameObject& object);

// Whether mouse button 0 went down in this update (false without a mouse).
bool IsButtonTriggered();

// Frame 1 while touching, else frame 0 (not forced).
void ShowHover(Brimwork::Sprite& sprite, bool touching);

// The whole test of one update: touching, the hover frame when asked, and
// the click (visible too when the widget ignores clicks while hidden).
Result Test(Brimwork::Sprite& widget, Hover hover, WhenHidden whenHidden);

// Asks the game for the level of that name (from the next frame on); a name
// no level has changes nothing.
void GoTo(const char* levelName);

}  // namespace MenuClick
