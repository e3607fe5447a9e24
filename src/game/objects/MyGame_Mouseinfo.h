#pragma once
// A readout of the mouse in the level editor.

#include "framework/Brimwork_Text.h"

class Mouseinfo : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Mouseinfo)
public:
    Mouseinfo() = default;
    Mouseinfo(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    Mouseinfo(const Mouseinfo& prototype) : Brimwork::Text(prototype) {}
};
