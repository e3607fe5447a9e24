#pragma once
// The title menu: plays its music once at the game's volume (and follows
// the volume in every update), shows the title logo on the first visit of a
// run and fades it out after three seconds; Escape or Space removes the logo
// at once.

#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_StateMachine.h"

namespace Brimwork {
class Sound;
}

class Menu : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Menu)
public:
    // How long the logo stands before it fades, and how much opacity it
    // loses in each update after that.
    static constexpr float LOGO_TIME = 3.0f;
    static constexpr float LOGO_FADE_STEP = 0.01f;

    Menu();
    ~Menu() override;

    // The level's part, the timer machine's state, then the music and the
    // logo's fade.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    void OnStart() override;
    void Update(float dt) override;
    // The logo has been seen: later visits of this run go without it.
    void OnEnd() override;

    // Held so that the level never looks at a freed object; the layer
    // plays and ends it.
    Core::SmartPointer<Brimwork::Sound> music;
    bool logoFading = false;
    // "timer": "timing" for LOGO_TIME, then "S1", which starts the fade.
    Core::SmartPointer<Brimwork::StateMachine<Menu>> timer;

private:
    void StartLogoFade(float dt);
    bool Always(float dt);
};
