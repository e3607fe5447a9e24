#pragma once
// The label beside the player-state readout of the level editor.

#include "framework/Brimwork_Text.h"

class agentInfo0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(agentInfo0)
public:
    agentInfo0() = default;
    agentInfo0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    agentInfo0(const agentInfo0& prototype) : Brimwork::Text(prototype) {}
};
