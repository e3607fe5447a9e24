/*
 * Declares the coordinates text object: it forwards construction and prototype copies to
 * Brimwork::Text and overrides Update, which calls Readouts::ShowCoordinates each frame.
 */
#pragma once
// A readout of coordinates in the level editor.

#include "framework/Brimwork_Text.h"

class coordinates : public Brimwork::Text {
    CORE_DECLARE_OBJECT(coordinates)
public:
    coordinates() = default;
    coordinates(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    coordinates(const coordinates& prototype) : Brimwork::Text(prototype) {}
};
