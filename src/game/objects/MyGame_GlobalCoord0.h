#pragma once
// The label beside the level editor's world-coordinates readout.

#include "framework/Brimwork_Text.h"

class GlobalCoord0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(GlobalCoord0)
public:
    GlobalCoord0() = default;
    GlobalCoord0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    GlobalCoord0(const GlobalCoord0& prototype) : Brimwork::Text(prototype) {}
};
