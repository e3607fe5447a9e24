#pragma once
// A text readout of the custom level file in the level editor.

#include <cstdint>

#include "framework/Brimwork_Text.h"

class Fileread : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Fileread)
public:
    Fileread() = default;
    Fileread(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

    // The text's block, then the sizes it took.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Takes the resolution and the viewport's size once.
    void OnStart() override;
    void Update(float dt) override;

    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t resolutionHeight = 0;
    int32_t resolutionWidth = 0;

protected:
    Fileread(const Fileread& prototype) : Brimwork::Text(prototype) {}
};
