/*
 * Keeps a weapon arm beside the "agent" sprite and turns it toward the mouse. Aim converts the
 * mouse position from screen pixels to world coordinates through the "levelcamera" and the
 * resolution saved at start. Each update first moves and turns the arm, then fires. A blast clone
 * is fired on one button; a flame clone plus its sound is fired on the other, only while the agent
 * has the flamer.
 */
#include "game/objects/MyGame_Arm.h"

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_Blast.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Flame.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_LevelCamera.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Spawn.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_CLONED_OBJECT(Arm, "Arm")
MYGAME_SPRITE_MAKER(Arm)

namespace {

constexpr const char* FLAME_SOUND = "\\Resources\\Sounds\\74_-_Small_Flame_Thrower-_Short_Burst_Fire.ogg";

}  // namespace

// Load reads the same two fields, in the same order.
void Arm::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    SavedFields::Save(file, std::tie(resolutionHeight, resolutionWidth));
}

void Arm::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    SavedFields::Load(file, std::tie(resolutionHeight, resolutionWidth), SavedRanges::ARM);
}

// A missing game leaves the resolution at 0, and Aim then returns a zero direction.
void Arm::OnStart() {
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    resolutionHeight = game ? game->GetResolutionHeight() : 0;
    resolutionWidth = game ? game->GetResolutionWidth() : 0;
    if (const Agent* agent = GetObjectByName<Agent>("agent"))
        SetPositionXY(agent->GetPositionX(), agent->GetPositionY() + HEIGHT_OFFSET);
}

// The arm moves before firing, so shots leave from this frame's position.
void Arm::Update(float) {
    FollowAgent();
    Fire();
}

Math::Vector2D Arm::Aim() const {
    const LevelCamera* camera = GetObjectByName<LevelCamera>("levelcamera");
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!camera || !mouse) return Math::Vector2D(0.0f, 0.0f);
    const Math::Vector2D& c = camera->GetPosition();
    // A zero resolution divides to an infinity or a NaN, which the
    // normalisation below cannot mend: such an arm does not aim.
    if (resolutionWidth == 0 || resolutionHeight == 0) return Math::Vector2D(0.0f, 0.0f);
    // At a resolution width of 1280, mouse x 640 and camera x 500, wx = 0.5 * VIEW_WIDTH + 500 -
    // VIEW_WIDTH / 2 = 500, the camera's centre.
    const float wx = static_cast<float>(mouse->GetPositionX()) / static_cast<float>(resolutionWidth) * VIEW_WIDTH +
                     (c.x - VIEW_WIDTH / 2.0f);
    const float wy = static_cast<float>(mouse->GetPositionY()) / static_cast<float>(resolutionHeight) * VIEW_HEIGHT +
                     (c.y - VIEW_HEIGHT / 2.0f);
    Math::Vector2D d(wx - GetPositionX(), wy - GetPositionY());
    d.Normalize();
    return d;
}

// While facing left, the direction is negated along with the flip and the arm moves SIDE_OFFSET to
// the agent's right. Otherwise it sits SIDE_OFFSET to the left. Without an agent it only turns.
void Arm::FollowAgent() {
    Math::Vector2D d = Aim();
    if (const Agent* agent = GetObjectByName<Agent>("agent")) {
        if (agent->facingLeft) {
            d = Math::Vector2D(-d.x, -d.y);
            SetFlipHorizontal(true);
            SetPositionX(agent->GetPositionX() + SIDE_OFFSET);
        } else {
            SetFlipHorizontal(false);
            SetPositionX(agent->GetPositionX() - SIDE_OFFSET);
        }
        SetPositionY(agent->GetPositionY() + HEIGHT_OFFSET);
    }
    d.Normalize();
    SetDirection(d.x, d.y);
}

void Arm::Fire() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!mouse) return;
    // Each click fires one blast.
    if (mouse->IsTriggered(BLAST_BUTTON)) FireBlast();
    if (mouse->IsTriggered(FLAME_BUTTON)) {
        const Agent* agent = GetObjectByName<Agent>("agent");
        if (agent && agent->hasFlamer) {
            FireFlame();
            PlayFlameSound();
        }
    }
}

// Uses Aim, not the arm's own direction, so the shot heads for the mouse even when the arm's drawn
// direction is negated. It does nothing without a "blast" prototype.
void Arm::FireBlast() {
    Blast* blast = GameSpawn::Clone(GetObjectByName<Blast>("blast"));
    if (!blast) return;
    const Math::Vector2D d = Aim();
    blast->SetVisible(true);
    blast->SetPosition(GetPosition());
    blast->SetDirection(d.x, d.y);
    blast->SetVelocity(Math::Vector2D(d.x * SHOT_SPEED, d.y * SHOT_SPEED));
    GameSpawn::AddToLayer(blast, 1);
}

// hasFlamer is checked again, so a direct call fires nothing without the flamer. Setting the old
// position too starts the flame at the arm.
void Arm::FireFlame() {
    Flame* prototype = GetObjectByName<Flame>("flame");
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!prototype || !agent || !agent->hasFlamer) return;
    const Math::Vector2D d = Aim();
    Flame* flame = GameSpawn::Clone(prototype);
    if (!flame) return;
    flame->SetVisible(true);
    flame->SetOldPosition(GetPosition());
    flame->SetPosition(GetPosition());
    flame->SetDirection(d.x, d.y);
    flame->SetVelocity(Math::Vector2D(d.x * SHOT_SPEED, d.y * SHOT_SPEED));
    flame->SetLifeTime(FLAME_LIFETIME);
    GameSpawn::AddToLayer(flame, 1);
}

void Arm::PlayFlameSound() {
    // Plays at the game's master volume, or at 0 when no game is found.
    const MyGame* game = GetGame();
    GameSpawn::PlaySoundEffect(FLAME_SOUND, game ? game->masterVolume : 0.0f, FLAME_SOUND_LIFETIME);
}
