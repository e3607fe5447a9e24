/*
 * Declares coordinates0: it forwards construction and prototype copies to Brimwork::Text and
 * overrides Update, which calls Readouts::ShowCoordinates each frame.
 */
#pragma once
// The label beside the level editor's coordinates readout.

#include "framework/Brimwork_Text.h"

class coordinates0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(coordinates0)
public:
    coordinates0() = default;
    coordinates0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    coordinates0(const coordinates0& prototype) : Brimwork::Text(prototype) {}
};
