#pragma once
// The play levels' camera, which follows the player inside the map.

#include "framework/Brimwork_Camera.h"

class LevelCamera : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(LevelCamera)
public:
    explicit LevelCamera(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

protected:
    LevelCamera(const LevelCamera& prototype) : Brimwork::Camera(prototype) {}
};
