#pragma once
// A heads-up readout of the player's state in the level editor.

#include "framework/Brimwork_Text.h"

class agentInfo : public Brimwork::Text {
    CORE_DECLARE_OBJECT(agentInfo)
public:
    agentInfo() = default;
    agentInfo(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    agentInfo(const agentInfo& prototype) : Brimwork::Text(prototype) {}
};
