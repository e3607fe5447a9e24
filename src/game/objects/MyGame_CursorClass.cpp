/*
 * Drives the cursor sprite that follows the mouse. OnStart hides the HUD cursor and OnEnd shows it
 * again, so the two pair up over the sprite's life. Each update turns the mouse pixel into a world
 * point by subtracting half the size of viewport 0 and moves the sprite there. While the left
 * button is pressed it also clones the level's "cursorPS" particle system into layer 1 at that
 * point.
 */
#include "game/objects/MyGame_CursorClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Viewport.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "gui/Gui_HUD.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_CLONED_OBJECT(CursorClass, "CursorClass")
MYGAME_SPRITE_MAKER(CursorClass)

void CursorClass::OnStart() {
    if (GUI::HUD* hud = GUI::GetHUD()) hud->SetCursorVisible(false);
}

void CursorClass::OnEnd() {
    if (GUI::HUD* hud = GUI::GetHUD()) hud->SetCursorVisible(true);
}

void CursorClass::Update(float dt) {
    (void)dt;
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    Brimwork::Viewport* viewport = level ? level->GetViewport(0) : nullptr;
    // Without a mouse or viewport 0 the sprite stays where it was.
    if (!mouse || !viewport) return;

    // The world point under the mouse for a camera at (0, 0), where every
    // menu's camera stands; the camera's own position is not looked at.
    const Math::Vector2D pixel = mouse->GetPosition();
    // Example: on a 1280 by 720 viewport, a mouse at (640, 360) gives (0, 0), and a mouse at (0,
    // 0) gives (-640, -360).
    const Math::Vector2D point(pixel.x - static_cast<float>(viewport->GetWidth()) * 0.5f,
                               pixel.y - static_cast<float>(viewport->GetHeight()) * 0.5f);
    SetPosition(point);

    Brimwork::ParticleSystem* sparkle = GetObjectByName<Brimwork::ParticleSystem>("cursorPS");
    Brimwork::Layer* layer = level->GetLayer(1);
    // A sparkle needs all three: the "cursorPS" prototype, layer 1 and a pressed left button.
    if (!sparkle || !layer || !mouse->IsPressed(Input::Mouse::LEFT)) return;
    // If CreateInstance gives something other than a particle system, the cast yields null and
    // nothing spawns.
    Core::SmartPointer<Brimwork::ParticleSystem> clone(dynamic_cast<Brimwork::ParticleSystem*>(sparkle->CreateInstance()));
    if (!clone) return;
    clone->SetName("ClonePS");
    clone->SetOldPosition(point);
    clone->SetPosition(point);
    clone->SetVisible(true);
    clone->SetLifeTime(SPARKLE_LIFETIME);
    clone->Reset();
    // A new sparkle is added on every update while the button stays pressed.
    layer->AddGameObject(clone.Get(), false, nullptr);
}
