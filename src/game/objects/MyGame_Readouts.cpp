/*
 * Fills the developer readouts' texts from the agent, the cameras, the mouse, the energy gauge and
 * viewport 0 of the current level. Each Show function finds its source by name or by singleton,
 * returns early if the source is missing, and otherwise replaces the whole text. ReadSizes gathers
 * the resolution and viewport sizes that ShowEditorCursor needs to turn the cursor into a tile
 * column and row. Truncate keeps every float-to-int conversion defined.
 */
#include "game/objects/MyGame_Readouts.h"

#include <cmath>

#include "core/Core_String.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Text.h"
#include "framework/Brimwork_Viewport.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_CameraClass.h"
#include "game/objects/MyGame_Energy.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MouseCam.h"
#include "input/Input_Mouse.h"

namespace Readouts {

namespace {

using Core::FloatToString;
using Core::IntToString;

// The editor's view spans 1216 x 656 world units; tiles are 64 units.
constexpr float VIEW_WIDTH = 1216.0f;
constexpr float VIEW_HEIGHT = 656.0f;
// This is 1/64, which turns world units into tiles of 64 units.
constexpr float TILE_FRACTION = 0.015625f;
// This is pi/180; std::tan takes radians, while the camera's FOV is given in degrees.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Returns viewport 0 of the current level, or null if there is no game or no current level; every
// caller treats null as nothing to show.
Brimwork::Viewport* CurrentViewport() {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    return level ? level->GetViewport(0) : nullptr;
}

// Truncated toward zero, as the readouts print a float as an int; values
// outside the int range print as 0 rather than as undefined behaviour.
int32_t Truncate(float value) {
    // 2147483520 is the largest float below 2^31, so any magnitude under it fits in int32. NaN
    // fails the comparison and also gives 0. For example, 3.9 gives 3 and -3.9 gives -3.
    if (!(std::fabs(value) < 2147483520.0f)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

void ShowAgentPosition(Brimwork::Text& text) {
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    text.SetText(Core::String("agent x:") + FloatToString(agent->GetPositionX()) + "agent y:" +
                 FloatToString(agent->GetPositionY()));
}

void ShowAgentCamera(Brimwork::Text& text) {
    const CameraClass* camera = GetObjectByName<CameraClass>("agentCamera");
    if (!camera) return;
    text.SetText(Core::String("Cam X: ") + FloatToString(camera->GetPositionX()) + "Cam Y: " +
                 FloatToString(camera->GetPositionY()));
}

void ShowCoordinates(Brimwork::Text& text) {
    Brimwork::Viewport* viewport = CurrentViewport();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!viewport || !mouse) return;
    // These are half the viewport's size in pixels, used both as the offset of the text from the
    // cursor and as the printed sizes.
    const float halfWidth = static_cast<float>(viewport->GetWidth()) / 2.0f;
    const float halfHeight = static_cast<float>(viewport->GetHeight()) / 2.0f;
    const Math::Vector2D cursor = mouse->GetPosition();
    // The text sits at the cursor moved back by half the viewport. For example, a cursor at (600,
    // 300) in a 1200 x 600 viewport puts the text at (0, 0).
    text.SetPosition(Math::Vector2D(cursor.x - halfWidth, cursor.y - halfHeight));
    // "my position" is read after SetPosition, so it prints the new x.
    text.SetText(Core::String("viewport width : ") + FloatToString(halfWidth) + "viewport height: " +
                 FloatToString(halfHeight) + "\nMouse X : " + IntToString(mouse->GetPositionX()) + "Mouse y : " +
                 IntToString(mouse->GetPositionY()) + "\n my position: " + FloatToString(text.GetPositionX()));
}

void ShowEnergy(Brimwork::Text& text) {
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    // Energy is a float, so 799.7 prints as 799, and a value too large for an int prints as 0.
    text.SetText(Core::String("Energy :") + IntToString(Truncate(agent->energy)));
}

void ShowJetThrust(Brimwork::Text& text) {
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    text.SetText(Core::String("yMove:") + IntToString(agent->yMove));
}

void ShowMouse(Brimwork::Text& text) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!mouse) return;
    text.SetText(Core::String("Mouse x:") + IntToString(mouse->GetPositionX()) + "Mouse y:" +
                 IntToString(mouse->GetPositionY()));
}

void ShowGaugeScale(Brimwork::Text& text) {
    const Energy* gauge = GetObjectByName<Energy>("energy");
    if (!gauge) return;
    // The gauge is found by the name "energy", and its x scale is printed as a float without a
    // label.
    text.SetText(FloatToString(gauge->GetScaleX()));
}

void ShowViewport(Brimwork::Text& text) {
    Brimwork::Viewport* viewport = CurrentViewport();
    if (!viewport) return;
    text.SetText(Core::String("vp.X : ") + IntToString(viewport->GetWidth()) + "vp.Y : " +
                 IntToString(viewport->GetHeight()));
}

Sizes ReadSizes() {
    // Each field stays 0 if its source is missing. The viewport part needs a game too, because
    // CurrentViewport goes through the game.
    Sizes sizes;
    if (const Brimwork::Game* game = Brimwork::Game::GetInstance()) {
        sizes.resolutionWidth = game->GetResolutionWidth();
        sizes.resolutionHeight = game->GetResolutionHeight();
    }
    if (Brimwork::Viewport* viewport = CurrentViewport()) {
        sizes.viewportWidth = viewport->GetWidth();
        sizes.viewportHeight = viewport->GetHeight();
    }
    return sizes;
}

void ShowEditorCursor(Brimwork::Text& text, const Sizes& sizes) {
    const MouseCam* camera = GetObjectByName<MouseCam>("mousecam");
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!camera || !mouse) return;
    const float mx = static_cast<float>(mouse->GetPositionX());
    const float my = static_cast<float>(mouse->GetPositionY());
    const float cx = camera->GetPositionX();
    const float cy = camera->GetPositionY();
    const float fov = camera->GetFOV();
    // t is the tangent of half the camera's field of view, taken from FOV in degrees.
    const float t = std::tan(fov / 2.0f * DEGREES_TO_RADIANS);
    const auto viewportWidth = static_cast<float>(sizes.viewportWidth);
    const auto viewportHeight = static_cast<float>(sizes.viewportHeight);
    const auto resolutionHeight = static_cast<float>(sizes.resolutionHeight);
    // The cursor's share of the viewport is scaled to the 1216-unit view, offset by the camera's x
    // less half the view, then split into 64-unit tiles. For example, a cursor at 304 in a
    // 1216-wide viewport with the camera at 1000 gives 304 + 1000 - 608 = 696, so column 10. A
    // viewport width of 0 gives inf or NaN, which prints as 0.
    const int32_t column = Truncate((mx / viewportWidth * VIEW_WIDTH + cx - VIEW_WIDTH / 2.0f) * TILE_FRACTION);
    // This is the same mapping vertically, over the 656-unit view height, with the camera's y.
    const int32_t row = Truncate((my / viewportHeight * VIEW_HEIGHT + cy - VIEW_HEIGHT / 2.0f) * TILE_FRACTION);
    // The two "FOV from" figures are printed as computed here: the resolution height over 2t, and
    // 2t times the viewport height.
    text.SetText(Core::String("MouseX : ") + FloatToString(mx) + "MouseY : " + FloatToString(my) + "\nCameraX : " +
                 FloatToString(cx) + "CameraY : " + FloatToString(cy) + "\nCameraCalcX : " + IntToString(column) +
                 "CameraCalcY : " + IntToString(row) + "\n ResoHeight : " + IntToString(sizes.resolutionHeight) +
                 " resoWidth : " + IntToString(sizes.resolutionWidth) + "\n vpHeight : " +
                 IntToString(sizes.viewportHeight) + " vpWidth : " + IntToString(sizes.viewportWidth) +
                 "\n FOV from reso : " + FloatToString(resolutionHeight / (2.0f * t)) + " FOV from VP : " +
                 FloatToString(2.0f * t * viewportHeight) + "FOV IS: " + FloatToString(fov));
}

}  // namespace Readouts
