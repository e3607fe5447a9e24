#pragma once
// The level editor's camera: after Space it scrolls while the mouse is near
// an edge of the window, and the numeric-pad keys zoom it out in three steps
// (a wider field of view and larger lower bounds).

#include <cstdint>

#include "framework/Brimwork_Camera.h"

class MouseCam : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(MouseCam)
public:
    // Key codes of the engine's key table the camera reacts to.
    static constexpr int32_t KEY_TOGGLE_EDGE_SCROLL = 27;  // Space
    static constexpr int32_t KEY_ZOOM_OUT = 94;            // numeric-pad add
    static constexpr int32_t KEY_ZOOM_IN = 96;             // numeric-pad subtract
    static constexpr int32_t MAX_ZOOM_LEVEL = 2;
    // How near (pixels) the mouse must come to an edge to scroll.
    static constexpr int32_t EDGE_MARGIN = 50;

    explicit MouseCam(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

    // The camera's block, then the view's size, the edge scroll and the zoom.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // Size of viewport 0 of the current level, for the edge test.
    float viewportHeight = 0.0f;
    float viewportWidth = 0.0f;
    bool edgeScroll = false;
    // 0, 1 or 2: the field of view is 45 + 25 x zoomLevel.
    int32_t zoomLevel = 0;

protected:
    MouseCam(const MouseCam& prototype) : Brimwork::Camera(prototype) {}
};
