#pragma once
// A second camera of the level editor's heads-up readouts.

#include "framework/Brimwork_Camera.h"

class CameraClass0 : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(CameraClass0)
public:
    explicit CameraClass0(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

protected:
    CameraClass0(const CameraClass0& prototype) : Brimwork::Camera(prototype) {}
};
