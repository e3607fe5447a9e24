#pragma once
// The second agent-following camera, identical to CameraClass. No level
// places it; it exists through the class registry only.

#include "framework/Brimwork_Camera.h"

class CameraClass0 : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(CameraClass0)
public:
    explicit CameraClass0(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

    void Update(float dt) override;

protected:
    CameraClass0(const CameraClass0& prototype) : Brimwork::Camera(prototype) {}
};
