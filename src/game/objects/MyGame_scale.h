#pragma once
// A readout of the scale in the level editor.

#include "framework/Brimwork_Text.h"

class scale : public Brimwork::Text {
    CORE_DECLARE_OBJECT(scale)
public:
    scale() = default;
    scale(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    scale(const scale& prototype) : Brimwork::Text(prototype) {}
};
