/*
 * A single level-selection slot. Each update runs the shared click test with a hover frame,
 * ignoring clicks while the slot is hidden, and counts a click only at full availability opacity.
 * A click sets the game's level file and checkpoint flags, then asks for the tutorial scene or the
 * play scene. Every frame it also steps its two-state slide machine. The plain constructors build
 * a fresh machine, while the copy constructor clones the prototype's machine and points the copy
 * at the new slot. Save and Load handle the sprite first and the machine after.
 */
#include "game/objects/MyGame_Levelselector.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_LevelSelection.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/objects/MyGame_Slide.h"

CORE_IMPLEMENT_CLONED_OBJECT(Levelselector, "Levelselector")
MYGAME_SPRITE_MAKER(Levelselector)

Levelselector::Levelselector() { BuildMachine(); }

Levelselector::Levelselector(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) { BuildMachine(); }

Levelselector::Levelselector(const Levelselector& prototype)
    : Brimwork::Sprite(prototype), dropdownSM(GameMachines::CloneFor(prototype.dropdownSM, this)) {}

Levelselector::~Levelselector() { dropdownSM.Release(); }

void Levelselector::BuildMachine() {
    dropdownSM = Slide::Build<Levelselector>("MOVEDOWN", "NORMAL", true, this);
    dropdownSM->name = "dropdownSM";
}

void Levelselector::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, dropdownSM);
}

void Levelselector::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, dropdownSM);
}

void Levelselector::SlideDown(float dt) {
    (void)dt;
    Slide::Down(*this);
}

void Levelselector::SlideStop(float dt) {
    (void)dt;
    Slide::Stop(*this);
}

bool Levelselector::Always(float dt) {
    (void)dt;
    return true;
}

void Levelselector::Update(float dt) {
    // A dimmed slot still shows its hover frame but never reacts.
    const bool clicked = MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked &&
                         GetOpacity() == LevelSelection::AVAILABLE;
    MyGame* game = GetGame();
    // Without a game instance the click is dropped, but the machine below still steps.
    if (clicked && game) {
        const Core::String& name = GetName();
        // For example, slot "custom3" sets currentLevelFile to "custom3.txt".
        game->currentLevelFile = Core::String(name + ".txt");
        game->respawnAtCheckpoint = false;
        // checkpointMode is written on every click, so choosing any slot other than the checkpoint
        // slot clears it.
        game->checkpointMode = name == CustomLevel::GetSlotName(CHECKPOINT_SLOT);
        // Only the tutorial slot goes to "tutorialevel"; every other slot, the checkpoint slot
        // included, goes to "levelscene".
        game->GoToLevelByName(name == CustomLevel::GetSlotName(TUTORIAL_SLOT) ? "tutorialevel" : "levelscene");
    }
    if (dropdownSM) dropdownSM->Update(dt);
}
