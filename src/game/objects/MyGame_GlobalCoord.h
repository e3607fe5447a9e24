#pragma once
// A readout of world coordinates in the level editor.

#include "framework/Brimwork_Text.h"

class GlobalCoord : public Brimwork::Text {
    CORE_DECLARE_OBJECT(GlobalCoord)
public:
    GlobalCoord() = default;
    GlobalCoord(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    GlobalCoord(const GlobalCoord& prototype) : Brimwork::Text(prototype) {}
};
