/*
 * Moves the menu arrow between the y positions of five named menu entries and runs the chosen
 * entry's action on Enter. OnStart fills rowY from the entries' positions, Update changes
 * selection by key and JumpToSelection places the arrow there. Save and Load carry selection and
 * rowY after the sprite block, in the same order.
 */
#include "game/objects/MyGame_menu_chooser.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_CreditBTN.h"
#include "game/objects/MyGame_EditLevel.h"
#include "game/objects/MyGame_ExitClass.h"
#include "game/objects/MyGame_FullScreenClass.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/objects/MyGame_MenuStart.h"
#include "game/objects/MyGame_OptionClass.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "input/Input_Keyboard.h"

CORE_IMPLEMENT_CLONED_OBJECT(menu_chooser, "menu_chooser")
MYGAME_SPRITE_MAKER(menu_chooser)

namespace {

// Leaves y unchanged when no object of that name and type exists.
template <class Entry>
void TakeRowY(const char* name, int32_t& y) {
    // Truncated toward zero.
    if (const Entry* entry = GetObjectByName<Entry>(name)) y = static_cast<int32_t>(entry->GetPositionY());
}

}  // namespace

// Save and Load tie exactly five rows, so changing ROW_COUNT means changing both lists.
static_assert(menu_chooser::ROW_COUNT == 5, "the saved rows");

void menu_chooser::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    SavedFields::Save(file, std::tie(selection, rowY[0], rowY[1], rowY[2], rowY[3], rowY[4]));
}

void menu_chooser::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    SavedFields::Load(file, std::tie(selection, rowY[0], rowY[1], rowY[2], rowY[3], rowY[4]),
                      SavedRanges::MENU_CHOOSER);
}

void menu_chooser::OnStart() {
    selection = 0;
    for (int32_t& y : rowY) y = static_cast<int32_t>(GetPositionY());
    TakeRowY<MenuStart>("start", rowY[0]);
    TakeRowY<EditLevel>("editlevel", rowY[1]);
    TakeRowY<OptionClass>("option", rowY[2]);
    TakeRowY<CreditBTN>("credit", rowY[3]);
    TakeRowY<ExitClass>("exit", rowY[4]);
}

void menu_chooser::JumpToSelection() {
    // No swept collision test on the way.
    SetOldPositionXY(GetPositionX(), static_cast<float>(rowY[selection]));
    // Only y changes; x stays. rowY is indexed by selection, which Update keeps within 0 to
    // ROW_COUNT - 1.
    SetPositionXY(GetPositionX(), static_cast<float>(rowY[selection]));
}

void menu_chooser::Update(float dt) {
    (void)dt;
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    if (!keyboard) return;
    // No wrap: W on row 0 does nothing.
    if (keyboard->IsTriggered(KEY_UP) && selection > 0) {
        --selection;
        JumpToSelection();
    }
    // With ROW_COUNT 5, S stops at row 4.
    if (keyboard->IsTriggered(KEY_DOWN) && selection < ROW_COUNT - 1) {
        ++selection;
        JumpToSelection();
    }
    // Movement is handled first, so S and Enter in one frame also act on the row below.
    if (!keyboard->IsTriggered(KEY_ENTER)) return;
    // Looked up on every Enter whatever the row; only row 2 uses it, and a missing panel makes
    // that row do nothing.
    FullScreenClass* fullScreen = GetObjectByName<FullScreenClass>("fsoption");
    switch (selection) {
        // Rows 0 and 1 pass their target names to MenuClick::GoTo.
        case 0: MenuClick::GoTo("levelSelection"); break;
        case 1: MenuClick::GoTo("leveleditselection"); break;
        case 2:
            if (fullScreen) fullScreen->SetVisible(!fullScreen->GetVisible());
            break;
        case 3:
            // The credits entry has no keyboard action; a click on it does.
            break;
        case 4:
            // Without a game, the exit row does nothing.
            if (MyGame* game = GetGame()) game->Exit();
            break;
        default: break;
    }
}
