#pragma once
// A readout of the player's energy in the level editor.

#include "framework/Brimwork_Text.h"

class getenergy : public Brimwork::Text {
    CORE_DECLARE_OBJECT(getenergy)
public:
    getenergy() = default;
    getenergy(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    getenergy(const getenergy& prototype) : Brimwork::Text(prototype) {}
};
