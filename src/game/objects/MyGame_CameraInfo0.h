/*
 * Declares a text object that overrides its update so the readout helper refreshes it every frame.
 */
#pragma once
// The label beside the level editor's camera readout.

#include "framework/Brimwork_Text.h"

class CameraInfo0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(CameraInfo0)
public:
    CameraInfo0() = default;
    CameraInfo0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    // Runs each frame, so the shown text follows the camera.
    void Update(float dt) override;

protected:
    CameraInfo0(const CameraInfo0& prototype) : Brimwork::Text(prototype) {}
};
