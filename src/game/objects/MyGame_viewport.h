#pragma once
// A readout of the viewport in the level editor.

#include "framework/Brimwork_Text.h"

class viewport : public Brimwork::Text {
    CORE_DECLARE_OBJECT(viewport)
public:
    viewport() = default;
    viewport(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    viewport(const viewport& prototype) : Brimwork::Text(prototype) {}
};
