/*
 * A sliding button that counts as touched only while the "cursor" object exists and is visible. It
 * shows its hover frame from that test and sends a level request on a mouse-button trigger. After
 * the click test it steps a two-state slide machine built by Slide::Build. A clone gets its own
 * copy of the prototype's machine, and Save and Load write and read the sprite before the machine.
 */
#include "game/objects/MyGame_LoadLevelButton.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_CursorClass.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/objects/MyGame_Slide.h"

CORE_IMPLEMENT_CLONED_OBJECT(LoadLevelButton, "LoadLevelButton")


LoadLevelButton::LoadLevelButton() { BuildMachine(); }

LoadLevelButton::LoadLevelButton(const LoadLevelButton& prototype)
    : Brimwork::Sprite(prototype), moveSM(GameMachines::CloneFor(prototype.moveSM, this)) {}

LoadLevelButton::~LoadLevelButton() { moveSM.Release(); }

void LoadLevelButton::BuildMachine() {
    moveSM = Slide::Build<LoadLevelButton>("DOWN", "Normal", false, this);
    moveSM->name = "moveSM";
}

void LoadLevelButton::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, moveSM);
}

void LoadLevelButton::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, moveSM);
}

void LoadLevelButton::SlideDown(float dt) {
    (void)dt;
    Slide::Down(*this);
}

void LoadLevelButton::SlideStop(float dt) {
    (void)dt;
    Slide::Stop(*this);
}

bool LoadLevelButton::Always(float dt) {
    (void)dt;
    return true;
}

void LoadLevelButton::Update(float dt) {
    const CursorClass* cursor = GetObjectByName<CursorClass>("cursor");
    // A missing or hidden cursor counts as no touch, so the button shows frame 0 and cannot be
    // clicked.
    const bool touching = MenuClick::IsTouchingCursor(*this) && cursor && cursor->GetVisible();
    MenuClick::ShowHover(*this, touching);
    // No level has this name: the game stays where it is.
    if (touching && MenuClick::IsButtonTriggered()) MenuClick::GoTo("Tutorial");
    // The machine steps on every update after the click test, whether or not a request was sent.
    if (moveSM) moveSM->Update(dt);
}
