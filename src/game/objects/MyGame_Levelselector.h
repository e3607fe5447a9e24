#pragma once
// One slot of the level selection, "custom0" to "custom9": a click on an
// available slot (opacity exactly 1.0, shown) makes its file the current
// level file and starts the tutorial (slot 0) or the play level, slot 4 with
// checkpoints. It slides into place during its first second.

#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class Levelselector : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Levelselector)
public:
    // The slot started as the tutorial, and the one played with checkpoints.
    static constexpr int32_t TUTORIAL_SLOT = 0;
    static constexpr int32_t CHECKPOINT_SLOT = 4;

    Levelselector();
    explicit Levelselector(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~Levelselector() override;

    // The sprite's part, then the machine's.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // The click test, then one step of the machine.
    void Update(float dt) override;

    // "dropdownSM": "MOVEDOWN" slides down for a second, "NORMAL" stands still.
    Core::SmartPointer<Brimwork::StateMachine<Levelselector>> dropdownSM;

    // The machine's actions.
    void SlideDown(float dt);
    void SlideStop(float dt);
    bool Always(float dt);

protected:
    // The clone runs a copy of the machine of its own.
    Levelselector(const Levelselector& prototype);

private:
    void BuildMachine();
};
