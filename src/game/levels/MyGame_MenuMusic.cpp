/*
 * Builds the menu screens' music sound and keeps its volume in step with the game: Start makes and
 * plays the sound and adds it to layer 1, and FollowVolume is meant for every update.
 */
#include "game/levels/MyGame_MenuMusic.h"

#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Sound.h"
#include "game/levels/MyGame_MyGame.h"

namespace MenuMusic {

namespace {

// The game's usual sound settings.
constexpr float INTENSITY = 10.0f;
constexpr float SPLIT_RATIO = 0.0f;

}  // namespace

Core::SmartPointer<Brimwork::Sound> Start(Brimwork::Level& level, const char* file) {
    MyGame* game = GetGame();
    Brimwork::Layer* layer = level.GetLayer(1);
    // Without a game or a layer 1 no sound is made and the caller gets null, which FollowVolume
    // accepts.
    if (!game || !layer) return nullptr;
    // For example "01_-_Summer_Spice.ogg" gives the game directory +
    // "\Resources\Sounds\01_-_Summer_Spice.ogg".
    Core::SmartPointer<Brimwork::Sound> music(
        CORE_NEW Brimwork::Sound(game->GetDirectory() + "\\Resources\\Sounds\\" + file,
                                 Brimwork::Sound::MODE_LISTENER_RELATIVE, INTENSITY, false, SPLIT_RATIO, false));
    music->SetName("sound1");
    music->SetPositionXY(0.0f, 0.0f);
    music->Play(true);
    music->SetVolume(game->masterVolume);
    music->SetPitch(1.0f);
    music->SetLifeTime(0.0f);
    layer->AddGameObject(music.Get(), false, nullptr);
    return music;
}

void FollowVolume(Brimwork::Sound* music) {
    MyGame* game = GetGame();
    if (music && game) music->SetVolume(game->masterVolume);
}

}  // namespace MenuMusic
