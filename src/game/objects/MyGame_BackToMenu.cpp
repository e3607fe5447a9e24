#include "game/objects/MyGame_BackToMenu.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/levels/MyGame_MyGame.h"

CORE_IMPLEMENT_CLONED_OBJECT(BackToMenu, "BackToMenu")
MYGAME_SPRITE_MAKER(BackToMenu)

// What a click does depends on the button's own object name; any other
// name does nothing but the hover frames.
void BackToMenu::Update(float dt) {
    (void)dt;
    if (!MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked) return;
    MyGame* game = GetGame();
    if (!game) return;
    const Core::String& name = GetName();
    if (name == "back") {
        game->GoToLevel(MyGame::START_LEVEL_INDEX);
    } else if (name == "restart") {
        game->RestartLevel();
    } else if (name == "resetlevel") {
        // The level just lost is played again from its file.
        game->GoToLevelByName(game->currentLevelFile == "custom0.txt" ? "tutorialevel" : "levelscene");
    }
}
