/*
 * Declares getenergy0: it forwards construction and prototype copies to Brimwork::Text and
 * overrides Update, which calls Readouts::ShowEnergy each frame.
 */
#pragma once
// The label beside the level editor's energy readout.

#include "framework/Brimwork_Text.h"

class getenergy0 : public Brimwork::Text {
    CORE_DECLARE_OBJECT(getenergy0)
public:
    getenergy0() = default;
    getenergy0(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    void Update(float dt) override;

protected:
    getenergy0(const getenergy0& prototype) : Brimwork::Text(prototype) {}
};
