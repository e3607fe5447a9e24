#pragma once
// The label beside the level editor's scale readout.

#include "framework/Brimwork_Text.h"

class scale0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(scale0)
public:
    scale0() = default;
    scale0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    scale0(const scale0& prototype) : Brimwork::Text(prototype) {}
};
