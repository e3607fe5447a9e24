#pragma once
// The level editor's label of the typed map width.

#include "framework/Brimwork_Text.h"

class Widthlabel : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Widthlabel)
public:
    Widthlabel() = default;
    Widthlabel(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    Widthlabel(const Widthlabel& prototype) : Brimwork::Text(prototype) {}
};
