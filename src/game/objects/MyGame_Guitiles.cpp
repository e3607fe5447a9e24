/*
 * Runs a palette tile's cursor test on each update. The tile lights under the cursor, and a click
 * on a visible tile moves the "btnselect" frame onto it and sets the editor level's selectedTile
 * to the tile's name.
 */
#include "game/objects/MyGame_Guitiles.h"

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_Tilemapcreator.h"
#include "game/objects/MyGame_Btnselect.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(Guitiles, "Guitiles")
MYGAME_SPRITE_MAKER(Guitiles)

void Guitiles::Update(float dt) {
    (void)dt;
    // The palette's pictures have one frame; the highlight stays once lit.
    const bool touching = MenuClick::IsTouchingCursor(*this);
    if (touching) SetCurrentFrameIndex(1, false);
    // Visibility is tested after the highlight, so a hidden tile can still light but never takes
    // the click.
    if (!touching || !MenuClick::IsButtonTriggered() || !GetVisible()) return;
    if (Btnselect* frame = GetObjectByName<Btnselect>("btnselect")) frame->SetPosition(GetPosition());
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    // When the current level is not a Tilemapcreator, the frame has still moved but no tile is
    // selected.
    if (auto* editor = dynamic_cast<Tilemapcreator*>(game ? game->GetCurrentLevel() : nullptr))
        editor->selectedTile = GetName();
}
