#pragma once
// A readout of the camera's position in the level editor.

#include "framework/Brimwork_Text.h"

class CameraInfo : public Brimwork::Text {
    CORE_DECLARE_OBJECT(CameraInfo)
public:
    CameraInfo() = default;
    CameraInfo(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    CameraInfo(const CameraInfo& prototype) : Brimwork::Text(prototype) {}
};
