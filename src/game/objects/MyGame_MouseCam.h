#pragma once
// The level editor's camera, moved with the mouse.

#include "framework/Brimwork_Camera.h"

class MouseCam : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(MouseCam)
public:
    explicit MouseCam(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

protected:
    MouseCam(const MouseCam& prototype) : Brimwork::Camera(prototype) {}
};
