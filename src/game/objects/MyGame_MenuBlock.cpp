/*
 * The panel's whole behavior is a two-state slide machine from Slide::Build, stepped once per
 * update. The plain constructors build a fresh machine. The copy constructor clones the
 * prototype's machine and points the copy at the new panel, so each instance moves on its own.
 * Save and Load must keep the same order: sprite first, then machine.
 */
#include "game/objects/MyGame_MenuBlock.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Slide.h"

CORE_IMPLEMENT_CLONED_OBJECT(MenuBlock, "MenuBlock")
MYGAME_SPRITE_MAKER(MenuBlock)

MenuBlock::MenuBlock() { BuildMachine(); }

MenuBlock::MenuBlock(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) { BuildMachine(); }

MenuBlock::MenuBlock(const MenuBlock& prototype)
    : Brimwork::Sprite(prototype), dropdown(GameMachines::CloneFor(prototype.dropdown, this)) {}

MenuBlock::~MenuBlock() { dropdown.Release(); }

void MenuBlock::BuildMachine() {
    dropdown = Slide::Build<MenuBlock>("MOVEDOWN", "NORMAL", true, this);
    dropdown->name = "dropdown";
}

void MenuBlock::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, dropdown);
}

void MenuBlock::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, dropdown);
}

void MenuBlock::SlideDown(float dt) {
    (void)dt;
    Slide::Down(*this);
}

void MenuBlock::SlideStop(float dt) {
    (void)dt;
    Slide::Stop(*this);
}

bool MenuBlock::Always(float dt) {
    (void)dt;
    return true;
}

void MenuBlock::Update(float dt) {
    if (dropdown) dropdown->Update(dt);
}
