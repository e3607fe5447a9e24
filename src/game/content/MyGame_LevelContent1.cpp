// The title menu: the fading logo on the heads-up layer; in layer 1 the
// background, the five entries, the keyboard arrow, the options panel's two
// toggles (hidden until the panel opens), the cursor and two particle
// systems, the flame and the cursor's sparkle that the cursor clones.
// Layer 2 is empty.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

constexpr ObjectRecord LAYER_0[] = {
    EditorSprite(0, "logo", "Brimwork::Sprite", {Anim("logo", 1, 2, {1.5f, 1.0f})}, {0.0f, 0.0f}, 0.0f, true, 36, 0, 4.0f, false).NoLoop(),  // 1
};

constexpr ObjectRecord LAYER_1[] = {
    EditorSprite(1, "bg", "Brimwork::Sprite", {Anim("MBACKGROUND", 1, 1, {1.0f})}, {0.0f, 0.0f}, 0.0f, true, 37, 0, 4.0f, false),  // 1
    EditorSprite(1, "fsoption", "FullScreenClass", {Anim("FULLSCREEN", 2, 1, {1.0f, 1.0f})}, {258.0f, -51.0f}, 0.0f, false, 38, 0, 4.0f, true).NotPlaying().NoLoop(),  // 2
    EditorSprite(1, "start", "MenuStart", {Anim("START", 2, 1, {1.0f, 1.0f})}, {-78.0f, 87.0f}, 0.0f, true, 39, 0, 4.0f, true).NotPlaying().NoLoop(),  // 3
    EditorSprite(1, "editlevel", "EditLevel", {Anim("EDIT_LEVEL", 2, 1, {1.0f, 1.0f})}, {-79.0f, -3.0f}, 0.0f, true, 40, 0, 4.0f, true).NotPlaying().NoLoop(),  // 4
    EditorSprite(1, "exit", "ExitClass", {Anim("EXIT", 2, 1, {1.0f, 1.0f})}, {-78.0f, -297.0f}, 0.0f, true, 41, 0, 4.0f, true).NotPlaying().NoLoop(),  // 5
    EditorSprite(1, "option", "OptionClass", {Anim("OPTION", 2, 1, {1.0f, 1.0f})}, {-80.0f, -89.0f}, 0.0f, true, 42, 0, 4.0f, true).NotPlaying().NoLoop(),  // 6
    EditorSprite(1, "arrow", "menu_chooser", {Anim("Choose", 1, 1, {1.0f})}, {-170.0f, 88.0f}, 0.0f, true, 43, 0, 4.0f, false).Mass(1.0f),  // 7
    EditorSprite(1, "mute", "muteBtn", {Anim("MUTE", 2, 1, {1.0f, 1.0f})}, {258.0f, -83.0f}, 0.0f, false, 44, 1, 6.0f, true).NotPlaying().NoLoop(),  // 8
    EditorSprite(1, "credit", "CreditBTN", {Anim("CREDITS", 2, 1, {1.0f, 1.0f})}, {-79.0f, -179.0f}, 0.0f, true, 45, 0, 4.0f, true).NotPlaying().NoLoop(),  // 9
    EditorSprite(1, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, {160.0f, 27.0f}, 0.3f, true, 33, 0, 4.0f, false).NotPlaying().NoLoop(),  // 10
    // The texture is named bare here; the creator makes its path.
    MenuParticle(1, "flaming", "Brimwork::ParticleSystem", "Particle_Texture", 60, 256.0f, {0.0f, 0.0f}, PointEmitter({0.0f, 0.0f}, 25.0f, 150.0f), {171.0f, 312.0f}, 0.0f, true)
        .EmissionRate(128.0f, 128.0f).StartColours({1.0f, 1.0f, 0.2f, 1.0f}, {1.0f, 0.0f, 0.2f, 1.0f}).EndColours({1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.6f, 0.0f, 0.0f})
        .ParticleLifetime(0.5f, 1.0f).ParticleSpeed(2.0f, 50.0f).StartScales({0.0f, 0.0f}, {0.0f, 0.0f}).EndScales({2.0f, 2.0f}, {2.0f, 2.0f}),  // 11
    MenuParticle(1, "cursorPS", "Brimwork::ParticleSystem", "Particle_Texture", 20, 256.0f, {0.0f, 0.0f}, PointEmitter({0.0f, 0.0f}, 0.0f, 360.0f), {158.0f, 28.0f}, 0.0f, false)
        .EmissionRate(64.0f, 64.0f).StartColours({0.0f, 1.0f, 1.0f, 1.0f}, {0.2f, 0.6f, 1.0f, 1.0f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f})
        .ParticleLifetime(0.2f, 0.5f).ParticleSpeed(300.0f, 400.0f).StartScales({0.0f, 0.0f}, {0.0f, 0.0f}).EndScales({1.0f, 1.0f}, {1.0f, 1.0f}),  // 12
};

static_assert(std::size(LAYER_0) == 1 && std::size(LAYER_1) == 12);

}  // namespace

constinit const LevelRecords LEVEL_1_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
