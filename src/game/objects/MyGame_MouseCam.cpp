/*
 * Moves the editor camera once per update. It applies an optional mouse-driven edge scroll, sets
 * the field of view from the current zoom level, then clamps the position to stay at or above a
 * lower corner that depends on the zoom. OnStart reads the viewport size that the edge test needs
 * and resets the scroll and the zoom. Save and Load put four fields after the camera's block, in
 * one shared order.
 */
#include "game/objects/MyGame_MouseCam.h"

#include <algorithm>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Viewport.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_CLONED_OBJECT(MouseCam, "MouseCam")

namespace {
constexpr float SCROLL_STEP = 30.0f;
constexpr float BASE_FIELD_OF_VIEW = 45.0f;
constexpr float FIELD_OF_VIEW_STEP = 25.0f;

// The smallest camera position at each zoom level: the wider the view, the
// farther from the map's corner.
struct LowerBound {
    float x;
    float y;
};
// There is one entry per zoom level 0 to 2, indexed by zoomLevel.
constexpr LowerBound LOWER_BOUNDS[MouseCam::MAX_ZOOM_LEVEL + 1] = {{608.0f, 328.0f}, {1050.0f, 580.0f},
                                                                   {1650.0f, 920.0f}};
}  // namespace

void MouseCam::Save(Core::File& file) {
    Brimwork::Camera::Save(file);
    SavedFields::Save(file, std::tie(viewportHeight, viewportWidth, edgeScroll, zoomLevel));
}

void MouseCam::Load(Core::File& file) {
    Brimwork::Camera::Load(file);
    SavedFields::Load(file, std::tie(viewportHeight, viewportWidth, edgeScroll, zoomLevel), SavedRanges::MOUSE_CAM);
}

void MouseCam::OnStart() {
    viewportHeight = 0.0f;
    viewportWidth = 0.0f;
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    if (Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr) {
        if (const Brimwork::Viewport* viewport = level->GetViewport(0)) {
            viewportHeight = static_cast<float>(viewport->GetHeight());
            viewportWidth = static_cast<float>(viewport->GetWidth());
        }
    }
    edgeScroll = false;
    zoomLevel = 0;
}

void MouseCam::Update(float) {
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // Keys count only on the update they are triggered, so each press gives one toggle or one zoom
    // step; without a keyboard no key counts.
    const auto triggered = [keyboard](int32_t key) { return keyboard && keyboard->IsTriggered(key); };

    if (triggered(KEY_TOGGLE_EDGE_SCROLL)) edgeScroll = !edgeScroll;
    // Scroll speed grows with zoom: 30 per update at level 0 and 90 at level 2.
    const float step = SCROLL_STEP * static_cast<float>(zoomLevel + 1);
    Math::Vector2D position = GetPosition();
    if (edgeScroll && mouse) {
        const auto mx = static_cast<float>(mouse->GetPositionX());
        const auto my = static_cast<float>(mouse->GetPositionY());
        const auto margin = static_cast<float>(EDGE_MARGIN);
        if (mx < margin) position.x -= step;
        // The edge test compares against the viewport 0 size read in OnStart.
        if (mx > viewportWidth - margin) position.x += step;
        if (my < margin) position.y -= step;
        if (my > viewportHeight - margin) position.y += step;
    }
    // The view widens a frame after the key, while the bounds change at once.
    SetFOV(BASE_FIELD_OF_VIEW + FIELD_OF_VIEW_STEP * static_cast<float>(zoomLevel));
    if (triggered(KEY_ZOOM_OUT) && zoomLevel < MAX_ZOOM_LEVEL) ++zoomLevel;
    if (triggered(KEY_ZOOM_IN) && zoomLevel > 0) --zoomLevel;
    // The clamp keeps a loaded zoomLevel outside 0 to 2 from reading past the table. For example,
    // at zoom 1 an x of 900 is raised to 1050.
    const LowerBound& bound = LOWER_BOUNDS[std::clamp(zoomLevel, 0, MAX_ZOOM_LEVEL)];
    position.x = std::max(position.x, bound.x);
    position.y = std::max(position.y, bound.y);
    SetPosition(position);
}
