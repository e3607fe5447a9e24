#pragma once
// A readout of the jet pack in the level editor.

#include "framework/Brimwork_Text.h"

class jetpackstatus : public Brimwork::Text {
    CORE_DECLARE_OBJECT(jetpackstatus)
public:
    jetpackstatus() = default;
    jetpackstatus(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    // Looks the agent up and shows nothing.
    void Update(float dt) override;

protected:
    jetpackstatus(const jetpackstatus& prototype) : Brimwork::Text(prototype) {}
};
