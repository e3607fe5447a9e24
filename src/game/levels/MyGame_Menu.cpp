/*
 * Runs the title menu: the timer machine built in the constructor waits out the logo time and then
 * sets logoFading, after which each Update takes a step of opacity off the logo; OnEnd clears
 * showLogo so that OnStart drops the logo on later visits.
 */
#include "game/levels/MyGame_Menu.h"

#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "game/levels/MyGame_MenuMusic.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "input/Input_Keyboard.h"

CORE_IMPLEMENT_OBJECT(Menu, "Menu")

namespace {

constexpr int32_t KEY_ESCAPE = 22;
constexpr int32_t KEY_SPACE = 27;

}  // namespace

Menu::Menu() {
    using Row = GameMachines::StateRow<Menu>;
    using Transition = GameMachines::TransitionRow<Menu>;
    const Row states[] = {
        {"S1", 0.0f, &Menu::StartLogoFade},
        {"timing", LOGO_TIME},
    };
    const Transition transitions[] = {{1, &Menu::Always, 0.0f, 0}};
    timer = GameMachines::Build(states, transitions, 1, this);
}

Menu::~Menu() { timer.Release(); }

void Menu::Save(Core::File& file) {
    Brimwork::Level::Save(file);
    GameMachines::SaveAll(file, timer);
    SavedFields::SaveObject(file, music);
    // Load reads the same four parts in this order.
    SavedFields::Save(file, std::tie(logoFading));
}

void Menu::Load(Core::File& file) {
    Brimwork::Level::Load(file);
    GameMachines::LoadAll(file, timer);
    SavedFields::LoadObject(file, music);
    SavedFields::Load(file, std::tie(logoFading));
}

void Menu::StartLogoFade(float dt) {
    (void)dt;
    logoFading = true;
}

bool Menu::Always(float dt) {
    (void)dt;
    return true;
}

void Menu::OnStart() {
    MyGame* game = GetGame();
    if (game && !game->showLogo) {
        if (Brimwork::Sprite* logo = GetObjectByName<Brimwork::Sprite>("logo")) logo->Destroy();
    }
    // Cleared on every start, so the fade waits for the timer's S1 action to set it.
    logoFading = false;
    music = MenuMusic::Start(*this, "37_-_By_the_Numbers.ogg");
}

void Menu::Update(float dt) {
    if (timer) timer->Update(dt);
    if (logoFading) {
        Brimwork::Sprite* logo = GetObjectByName<Brimwork::Sprite>("logo");
        // From full opacity about 100 steps of 0.01 bring the logo to zero; once it is at or below
        // 0.0001 no further step is taken.
        if (logo && logo->GetOpacity() > 0.0001f) logo->SetOpacity(logo->GetOpacity() - LOGO_FADE_STEP);
    }
    MenuMusic::FollowVolume(music.Get());
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    // Either key removes the logo at once; the lookup by name then finds nothing, so later fade
    // steps do nothing.
    if (keyboard && (keyboard->IsTriggered(KEY_ESCAPE) || keyboard->IsTriggered(KEY_SPACE))) {
        if (Brimwork::Sprite* logo = GetObjectByName<Brimwork::Sprite>("logo")) logo->Destroy();
    }
}

void Menu::OnEnd() {
    if (MyGame* game = GetGame()) game->showLogo = false;
}
