#pragma once
// The label beside the level editor's viewport readout.

#include "framework/Brimwork_Text.h"

class viewport0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(viewport0)
public:
    viewport0() = default;
    viewport0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    viewport0(const viewport0& prototype) : Brimwork::Text(prototype) {}
};
