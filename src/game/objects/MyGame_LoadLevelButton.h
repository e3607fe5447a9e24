#pragma once
// A sliding button that asks for a level named "Tutorial", which no level
// is, so a click changes nothing. Registered, placed in no level.

#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class LoadLevelButton : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(LoadLevelButton)
public:
    LoadLevelButton();
    ~LoadLevelButton() override;

    // The sprite's part, then the machine's.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // The click test, then one step of the machine.
    void Update(float dt) override;

    // "moveSM": "DOWN" slides down for a second, "Normal" stands still.
    Core::SmartPointer<Brimwork::StateMachine<LoadLevelButton>> moveSM;

    // The machine's actions.
    void SlideDown(float dt);
    void SlideStop(float dt);
    bool Always(float dt);

protected:
    // The clone runs a copy of the machine of its own.
    LoadLevelButton(const LoadLevelButton& prototype);

private:
    void BuildMachine();
};
