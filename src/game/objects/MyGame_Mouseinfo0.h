#pragma once
// The label beside the level editor's mouse readout.

#include "framework/Brimwork_Text.h"

class Mouseinfo0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Mouseinfo0)
public:
    Mouseinfo0() = default;
    Mouseinfo0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    Mouseinfo0(const Mouseinfo0& prototype) : Brimwork::Text(prototype) {}
};
