#pragma once
// A text readout of the custom level file in the level editor.

#include "framework/Brimwork_Text.h"

class Fileread : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Fileread)
public:
    Fileread() = default;
    Fileread(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    Fileread(const Fileread& prototype) : Brimwork::Text(prototype) {}
};
