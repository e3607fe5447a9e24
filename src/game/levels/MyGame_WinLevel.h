#pragma once
// The win screen, and the lose screen: in every update the figure "agent"
// is told to hold its position, so that after its first second (before it
// has started, its own start clears the flag) it sways in place.

#include "framework/Brimwork_Level.h"

class WinLevel : public Brimwork::Level {
    CORE_DECLARE_OBJECT(WinLevel)
public:
    WinLevel() = default;

    // No script hooks: the game gives its levels none.
    void OnStart() override {}
    void OnEnd() override {}
    void Update(float dt) override;
};
