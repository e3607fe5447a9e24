#pragma once
// The title menu's keyboard arrow: W and S move it among the five entries
// (start, edit level, options, credits, exit), Enter acts on the chosen one.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"

class menu_chooser : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(menu_chooser)
public:
    static constexpr int32_t ROW_COUNT = 5;
    // Engine key codes.
    static constexpr int32_t KEY_UP = 75;     // W
    static constexpr int32_t KEY_DOWN = 71;   // S
    static constexpr int32_t KEY_ENTER = 9;

    menu_chooser() = default;
    explicit menu_chooser(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The sprite's block, then the selection and the rows' y.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Row 0; each row's y from its entry, a missing entry's row at the
    // arrow's own y. The arrow stays where it was placed.
    void OnStart() override;
    // W, then S, then Enter: W and Enter together act on the row above.
    void Update(float dt) override;

    int32_t selection = 0;
    int32_t rowY[ROW_COUNT] = {};

protected:
    // The fields start afresh: OnStart sets them.
    menu_chooser(const menu_chooser& prototype) : Brimwork::Sprite(prototype) {}

private:
    void JumpToSelection();
};
