#pragma once
// A camera that follows the player ("agent") with fixed lower bounds. No
// level places it; it exists through the class registry only.

#include "framework/Brimwork_Camera.h"

class CameraClass : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(CameraClass)
public:
    explicit CameraClass(float fieldOfView = DEFAULT_FIELD_OF_VIEW) : Brimwork::Camera(fieldOfView) {}

    void Update(float dt) override;
    // The follow step both agent cameras share.
    static void FollowAgent(Brimwork::Camera& camera);

protected:
    CameraClass(const CameraClass& prototype) : Brimwork::Camera(prototype) {}
};
