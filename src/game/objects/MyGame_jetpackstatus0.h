/*
 * Declares jetpackstatus0: it forwards construction and prototype copies to Brimwork::Text and
 * overrides Update, which calls Readouts::ShowJetThrust on every frame.
 */
#pragma once
// The label beside the level editor's jet-pack readout.

#include "framework/Brimwork_Text.h"

class jetpackstatus0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(jetpackstatus0)
public:
    jetpackstatus0() = default;
    jetpackstatus0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    jetpackstatus0(const jetpackstatus0& prototype) : Brimwork::Text(prototype) {}
};
