#pragma once
// A camera of the level editor's heads-up readouts.

#include "framework/Brimwork_Camera.h"

class CameraClass : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(CameraClass)
public:
    explicit CameraClass(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

protected:
    CameraClass(const CameraClass& prototype) : Brimwork::Camera(prototype) {}
};
