#pragma once
// The level editor's label of the typed map height.

#include "framework/Brimwork_Text.h"

class Heightlabel : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Heightlabel)
public:
    Heightlabel() = default;
    Heightlabel(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    Heightlabel(const Heightlabel& prototype) : Brimwork::Text(prototype) {}
};
