#pragma once
// The panel behind the level selection's slots; it slides into place with
// them during its first second.

#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class MenuBlock : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(MenuBlock)
public:
    MenuBlock();
    explicit MenuBlock(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~MenuBlock() override;

    // The sprite's part, then the machine's.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // The click test, then one step of the machine.
    void Update(float dt) override;

    // "dropdown": "MOVEDOWN" slides down for a second, "NORMAL" stands still.
    Core::SmartPointer<Brimwork::StateMachine<MenuBlock>> dropdown;

    // The machine's actions.
    void SlideDown(float dt);
    void SlideStop(float dt);
    bool Always(float dt);

protected:
    // The clone runs a copy of the machine of its own.
    MenuBlock(const MenuBlock& prototype);

private:
    void BuildMachine();
};
