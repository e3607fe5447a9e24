#pragma once
// The developer readouts' texts: each function prints what one family of
// Text classes shows (a class and its twin share one) and leaves the text as
// it was when the object it reads is missing.

#include <cstdint>

namespace Brimwork {
class Text;
}

namespace Readouts {

// "agent x:" x "agent y:" y
void ShowAgentPosition(Brimwork::Text& text);
// "Cam X: " x "Cam Y: " y of the camera "agentCamera".
void ShowAgentCamera(Brimwork::Text& text);
// Moves the text to the cursor, then the view's half size, the cursor and
// its own x.
void ShowCoordinates(Brimwork::Text& text);
// "Energy :" and the energy truncated toward zero.
void ShowEnergy(Brimwork::Text& text);
// "yMove:" and the agent's jet thrust.
void ShowJetThrust(Brimwork::Text& text);
// "Mouse x:" x "Mouse y:" y in whole pixels.
void ShowMouse(Brimwork::Text& text);
// The energy gauge's horizontal scale.
void ShowGaugeScale(Brimwork::Text& text);
// "vp.X : " width "vp.Y : " height of viewport 0.
void ShowViewport(Brimwork::Text& text);

// The editor's cursor readout: what the "mousecam" camera sees under the
// cursor, with the resolution and viewport sizes given.
struct Sizes {
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t resolutionHeight = 0;
    int32_t resolutionWidth = 0;
};
void ShowEditorCursor(Brimwork::Text& text, const Sizes& sizes);
// The current game's resolution and viewport 0 of its level; zeros for what
// is missing.
Sizes ReadSizes();

}  // namespace Readouts
