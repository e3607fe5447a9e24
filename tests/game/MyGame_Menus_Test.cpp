// The menus and screens in the running game, driven by a hand-worked mouse
// and keyboard: the click test and the buttons, the cursor and its sparkle,
// the title menu's logo, music and keyboard arrow, the level selection's
// slots and slide, and the win and lose screens.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "collision/Collision_DynamicObject.h"
#include "engine/Engine_Sprite.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "game/levels/MyGame_LevelSelection.h"
#include "game/levels/MyGame_Menu.h"
#include "game/objects/MyGame_CursorClass.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Levelselector.h"
#include "game/objects/MyGame_LoadLevelButton.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_MenuBlock.h"
#include "game/objects/MyGame_SpecialAgent.h"
#include "game/objects/MyGame_menu_chooser.h"
#include "game/objects/MyGame_muteBtn.h"
#include "gui/Gui_HUD.h"
#include "os/OS_Input.h"
#include "os/OS_Path.h"
#include "pal/PAL_FileSystem.h"
#include "pal/PAL_Messages.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::GameObject;
namespace fs = std::filesystem;

// Virtual keys of the keys the menus read.
constexpr int VK_W = 0x57;
constexpr int VK_S = 0x53;
constexpr int VK_ENTER = 0x0D;
constexpr int VK_ESCAPE = 0x1B;

// Factory indices of the screens, in the order of the factory's level names. Index 0, the tile map
// creator, is written as EDITOR where a test uses it.
constexpr uint32_t MENU = 1, LEVEL_SELECTION = 2, PLAY = 3, WIN = 4, EDIT_SELECTION = 5, CREDIT = 6, LOSE = 7,
                   TUTORIAL = 8;

// Drives the running game through a fake input source. Each frame is one world update of 1/60 s,
// so 60 frames make one second of game time.
class Menus : public GameTest::RunningGame {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) game->UpdateWorld(DT);
    }
    // A level change as the game makes it, then two updates at rest: the
    // mouse reads nothing after a change until an update finds it where the
    // one before left it.
    void Enter(uint32_t level) {
        if (!game)
            Start(level);
        else
            ChangeTo(level);
        Frames(2);
    }
    // The mouse in client pixels from the bottom-left corner of the
    // 1280 x 720 client area.
    void MouseAtPixel(int x, int y) {
        // The fake source counts y downward from the client's top edge, so the row is flipped. For
        // example, pixel (0, 0) becomes (left, top + 719).
        input.cursorX = input.client.left + x;
        input.cursorY = input.client.top + input.client.height - 1 - y;
    }
    // The mouse over a world point of a screen whose camera stands at the
    // origin; two updates let the cursor get there and the collision pass
    // see it.
    void Hover(float x, float y) {
        // World (0, 0) is pixel (640, 360). For example, world (-78, 87) becomes pixel (562, 447),
        // which is screen row 720 - 1 - 447 = 272 from the top. That matches the cursor test case
        // (562, 272) giving (-78, 87).
        MouseAtPixel(static_cast<int>(std::lround(x)) + 640, static_cast<int>(std::lround(y)) + 360);
        Frames(2);
    }
    void Hover(const GameObject* object) { Hover(object->GetPositionX(), object->GetPositionY()); }
    // The left mouse button is set through the same key table as the keyboard.
    void Button(bool down) { input.SetKey(OS::VK_LBUTTON, down); }
    // Released for one update, then pressed for one; the level change a
    // click asks for is still pending afterwards.
    void Click() {
        // Releasing for one update first makes the following press an edge, so a button already
        // held before still counts as a new press.
        Button(false);
        Frames(1);
        Button(true);
        Frames(1);
        // No update follows the release, so whatever the press asked for is still pending for
        // Pending() to read.
        Button(false);
    }
    // The same for a key.
    void Tap(int key) {
        input.SetKey(key, false);
        Frames(1);
        input.SetKey(key, true);
        Frames(1);
        input.SetKey(key, false);
    }
    // -1 when no change is pending, otherwise the index asked for. Only ChangeTo or Enter carries
    // the change out.
    int32_t Pending() const { return game->IsLevelChangePending() ? static_cast<int32_t>(game->GetPendingLevelIndex()) : -1; }
    // Whether the game has asked to quit; the request is taken off the queue.
    static bool QuitRequested() { return !PAL::PumpMessages(); }
    // Every object of the given name in the given layer of the current level.
    std::vector<GameObject*> Named(uint32_t layer, const char* name) {
        std::vector<GameObject*> found;
        Layer(layer)->GetGameObjectsByName(name, found);
        return found;
    }

    TestSupport::FakeInputSource input;
};

// ------------------------------------------------------------ level content

bool IsHud(GameObject* object) {
    // Only sprites and particle systems are checked. Any other object counts as not heads-up.
    if (auto* sprite = dynamic_cast<Brimwork::Sprite*>(object)) return sprite->GetNode()->IsHUDObject();
    if (auto* particles = dynamic_cast<Brimwork::ParticleSystemBase*>(object)) return particles->IsHUDObject();
    return false;
}

// The objects of the menus and screens as the creators build them, in
// creation order per layer, against the layouts the screens are drawn to.
using ScreenContent = Menus;

TEST_F(ScreenContent, EachScreenHoldsItsObjectsInItsLayers) {
    // Flags for each expected object. COLLIDES: it has a dynamic collision object. BODY: it has a
    // physics body. HIDDEN: it starts invisible. GEOMETRY: its collision type is 1 instead of 0.
    enum Extra : int { NONE = 0, COLLIDES = 1, BODY = 2, HIDDEN = 4, GEOMETRY = 8 };
    struct Object {
        int32_t layer;
        const char* name;
        const char* className;
        float x, y;
        int extra;
    };
    struct Screen {
        uint32_t level;
        // Expected object count of each layer. The counts include the screen's music, which has no
        // entry in the list. Layer 2's camera is added in the check at the end.
        int32_t counts[3];
        std::vector<Object> objects;
    };
    const int C = COLLIDES;
    const Screen screens[] = {
        {MENU,
         {1, 13, 0},  // and the music
         {{0, "logo", "Brimwork::Sprite", 0, 0, C},
          {1, "bg", "Brimwork::Sprite", 0, 0, C},
          {1, "fsoption", "FullScreenClass", 258, -51, C | HIDDEN},
          {1, "start", "MenuStart", -78, 87, C},
          {1, "editlevel", "EditLevel", -79, -3, C},
          {1, "exit", "ExitClass", -78, -297, C},
          {1, "option", "OptionClass", -80, -89, C},
          {1, "arrow", "menu_chooser", -170, 88, C | BODY},
          {1, "mute", "muteBtn", 258, -83, C | HIDDEN | GEOMETRY},
          {1, "credit", "CreditBTN", -79, -179, C},
          {1, "cursor", "CursorClass", 160, 27, C},
          {1, "flaming", "Brimwork::ParticleSystem", 171, 312, NONE},
          {1, "cursorPS", "Brimwork::ParticleSystem", 158, 28, HIDDEN}}},
        {LEVEL_SELECTION,
         {0, 15, 0},  // and the music
         {{1, "bg", "Brimwork::Sprite", 0, -1, C},
          {1, "menublock", "MenuBlock", 24, 301, C | BODY},
          {1, "back", "BackToMenu", -508, -65, C},
          {1, "custom0", "Levelselector", -249, 350, C | BODY},
          {1, "custom1", "Levelselector", -118, 350, C | BODY},
          {1, "custom2", "Levelselector", 10, 350, C | BODY},
          {1, "custom3", "Levelselector", 147, 349, C | BODY},
          {1, "custom4", "Levelselector", 288, 349, C | BODY},
          {1, "custom5", "Levelselector", -253, 213, C | BODY},
          {1, "custom6", "Levelselector", -124, 212, C | BODY},
          {1, "custom7", "Levelselector", 7, 214, C | BODY},
          {1, "custom8", "Levelselector", 142, 213, C | BODY},
          {1, "custom9", "Levelselector", 284, 211, C | BODY},
          {1, "cursor", "CursorClass", 277, 72, C}}},
        {WIN,
         {2, 5, 0},
         {{0, "back", "BackToMenu", 0, 0, C},
          {0, "cursor", "CursorClass", 87, 45, C},
          {1, "bg", "Brimwork::Sprite", 0, 0, C},
          {1, "wintext", "Brimwork::Sprite", 0, 212, C},
          {1, "agent", "SpecialAgent", 217, 3, BODY},
          {1, "flaming", "Brimwork::ParticleSystem", 247, -9, NONE},
          {1, "Cloud_Effect", "Brimwork::ParticleSystem", -561, 15, NONE}}},
        {EDIT_SELECTION,
         {12, 1, 0},  // layer 1: the screen's music
         {{0, "sprite1", "Brimwork::Sprite", 0, 0, C},
          {0, "sprite0", "Brimwork::Sprite", 21, 0, C},
          {0, "deletefilebtn", "Deletefilebtn", -12, -115, C},
          {0, "editmap", "EditMap", 240, -117, C},
          {0, "btnselect", "Btnselect", -281, 14, C},
          {0, "custom5", "Customfile", -280, 13, C},
          {0, "custom6", "Customfile", -146, 15, C},
          {0, "custom7", "Customfile", -13, 14, C},
          {0, "custom8", "Customfile", 133, 13, C},
          {0, "custom9", "Customfile", 262, 15, C},
          {0, "cursor", "CursorClass", 1695, -42, C},
          {0, "back", "BackToMenu", -243, -119, C}}},
        {CREDIT,
         {2, 1, 0},
         {{0, "back", "BackToMenu", -447, -209, C},
          {0, "cursor", "CursorClass", -4, -4, C},
          {1, "credit", "Brimwork::Sprite", 0, 0, C}}},
        {LOSE,
         {3, 3, 0},
         {{0, "back", "BackToMenu", 122, 4, C},
          {0, "resetlevel", "BackToMenu", -147, 1, C},
          {0, "cursor", "CursorClass", 91, 45, C},
          {1, "bg", "Brimwork::Sprite", 0, 0, C},
          {1, "sprite0", "Brimwork::Sprite", 0, 252, C},
          {1, "agent", "SpecialAgent", 684, 48, BODY}}},
    };
    // Start enters the title menu, and every other screen is reached through ChangeTo. Only the
    // current screen's prototypes are checked.
    Start(MENU);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(screen.level));
        if (screen.level != MENU) ChangeTo(screen.level);
        int32_t index[3] = {0, 0, 0};
        for (const Object& o : screen.objects) {
            SCOPED_TRACE(o.name);
            // Made by the creators in this order, placed as drawn.
            GameObject* object =
                MyLevelFactory::GetPrototype(static_cast<int32_t>(screen.level), o.layer, index[o.layer]++);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetName(), o.name);
            EXPECT_STREQ(object->GetClassName(), o.className);
            EXPECT_EQ(object->GetPositionX(), o.x);
            EXPECT_EQ(object->GetPositionY(), o.y);
            // Only objects flagged HIDDEN start invisible. On the menu these are the full-screen
            // toggle, the mute button and the sparkle prototype.
            EXPECT_EQ(object->GetVisible(), (o.extra & HIDDEN) == 0);
            EXPECT_EQ(IsHud(object), o.layer == 0);
            const std::vector<GameObject*> named = Named(static_cast<uint32_t>(o.layer), o.name);
            EXPECT_EQ(named, std::vector<GameObject*>{object}) << "the one of its name in its layer";
            auto* sprite = dynamic_cast<Brimwork::Sprite*>(object);
            Collision2D::DynamicObject* collision = sprite ? sprite->GetDynamicObject() : nullptr;
            EXPECT_EQ(collision != nullptr, (o.extra & COLLIDES) != 0);
            // Every widget meets the cursor by bounding rectangles but "mute".
            if (collision) {
                EXPECT_EQ(collision->GetCollisionType(), (o.extra & GEOMETRY) ? 1 : 0);
            }
            // A physics id of 0 stands for no body. Only BODY objects may have one, and they must
            // be sprites.
            EXPECT_EQ(sprite && sprite->GetPhysicsId() != 0, (o.extra & BODY) != 0);
        }
        // Nothing else: the layers take exactly these (and layer 2 its camera).
        Frames(1);
        for (uint32_t layer = 0; layer < 3; ++layer)
            EXPECT_EQ(Layer(layer)->GetGameObjectsCount(), screen.counts[layer] + (layer == 2 ? 1 : 0)) << layer;
    }
}

// ------------------------------------------------------------- title menu

using TitleMenu = Menus;

TEST_F(TitleMenu, LogoStandsThreeSecondsThenFadesAndIsGoneOnLaterVisits) {
    Start(MENU);
    auto* logo = GetObjectByName<Brimwork::Sprite>("logo");
    ASSERT_NE(logo, nullptr);
    int firstFade = -1;
    float previous = 1.0f;
    // 320 updates cover the three-second stand and the whole fade. At 0.01 per update, the fade
    // from 1 takes about 100 updates.
    for (int update = 1; update <= 320; ++update) {
        Frames(1);
        const float opacity = logo->GetOpacity();
        if (firstFade < 0 && opacity < 1.0f) firstFade = update;
        // While fading, each update lowers the opacity by 0.01 (within 1e-4). Once it is at or
        // below 0.0001 it must not change again.
        if (firstFade > 0 && previous > 0.0001f) {
            EXPECT_NEAR(previous - opacity, 0.01f, 1e-4f) << "update " << update;
        }
        if (firstFade > 0 && previous <= 0.0001f) {
            EXPECT_EQ(opacity, previous) << "the fade ends";
        }
        previous = opacity;
    }
    // 3 s of 1/60 s updates, the first of which only enters the timer.
    EXPECT_GE(firstFade, 180);
    EXPECT_LE(firstFade, 183);
    EXPECT_LE(previous, 0.0001f);
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("logo"), logo) << "the faded logo stays in the level";
    // showLogo stays true while the menu is shown. Leaving the menu clears it, and a later visit
    // builds no logo.
    EXPECT_TRUE(game->showLogo);

    ChangeTo(LEVEL_SELECTION);
    EXPECT_FALSE(game->showLogo) << "leaving the menu marks the logo as seen";
    Enter(MENU);
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("logo"), nullptr);
}

TEST_F(TitleMenu, EscapeInTheFirstSecondsRemovesTheLogo) {
    Enter(MENU);
    Frames(30);
    ASSERT_NE(GetObjectByName<Brimwork::Sprite>("logo"), nullptr);
    // Escape during the stand removes the logo at once. A second Escape with no logo left must
    // neither fail nor ask for a level.
    Tap(VK_ESCAPE);
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("logo"), nullptr);
    Tap(VK_ESCAPE);  // nothing left to remove
    EXPECT_EQ(Pending(), -1);
}

TEST_F(TitleMenu, ArrowWalksTheRowsWithWAndSAndActsOnEnter) {
    Enter(MENU);
    auto* arrow = GetObjectByName<menu_chooser>("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->selection, 0);
    // The row heights match the y positions of start, editlevel, option, credit and exit in the
    // content table. The arrow keeps its placed height of 88 until a key moves it.
    EXPECT_EQ(std::vector<int32_t>(arrow->rowY, arrow->rowY + 5), (std::vector<int32_t>{87, -3, -89, -179, -297}));
    EXPECT_EQ(arrow->GetPositionY(), 88.0f) << "it stays where it was placed until a key moves it";
    const auto fsoption = [] { return GetObjectByName<GameObject>("fsoption"); };

    // The selection stops at both ends: W on row 0 and S on row 4 leave it where it is.
    Tap(VK_W);
    EXPECT_EQ(arrow->selection, 0) << "W on the top row";
    EXPECT_EQ(arrow->GetPositionY(), 88.0f);
    Tap(VK_S);
    Tap(VK_S);
    EXPECT_EQ(arrow->selection, 2);
    EXPECT_EQ(arrow->GetPositionY(), -89.0f);
    EXPECT_EQ(arrow->GetPositionX(), -170.0f);
    ASSERT_FALSE(fsoption()->GetVisible());
    // On row 2, the options row, each Enter flips the visibility of the full-screen toggle.
    Tap(VK_ENTER);
    EXPECT_TRUE(fsoption()->GetVisible()) << "Enter on the options row shows the full-screen toggle";
    Tap(VK_ENTER);
    EXPECT_FALSE(fsoption()->GetVisible()) << "and hides it again";
    // S moves the arrow to row 3, the credits row, where Enter neither changes level nor quits.
    Tap(VK_S);
    Tap(VK_ENTER);
    EXPECT_EQ(Pending(), -1) << "the credits row has no keyboard action";
    EXPECT_FALSE(QuitRequested());
    Tap(VK_S);
    Tap(VK_S);
    EXPECT_EQ(arrow->selection, 4) << "S on the bottom row";
    EXPECT_EQ(arrow->GetPositionY(), -297.0f);
    Tap(VK_ENTER);
    EXPECT_TRUE(QuitRequested()) << "Enter on exit quits";
    // Four W from row 4 bring the arrow to row 0, at 87 (the start button's height) rather than
    // its placed 88.
    for (int i = 0; i < 4; ++i) Tap(VK_W);
    EXPECT_EQ(arrow->selection, 0);
    EXPECT_EQ(arrow->GetPositionY(), 87.0f);
    Tap(VK_ENTER);
    EXPECT_EQ(Pending(), static_cast<int32_t>(LEVEL_SELECTION));
    ChangeTo(LEVEL_SELECTION);
    EXPECT_EQ(game->GetCurrentLevel()->GetName(), "levelSelection");

    // W and Enter in one update act on the row above.
    Enter(MENU);
    // The arrow stands on row 1 here. Pressing W and Enter in the same update asks for the level
    // selection, which is row 0's action, so the move is applied before Enter is read.
    Tap(VK_S);
    input.SetKey(VK_W, true);
    input.SetKey(VK_ENTER, true);
    Frames(1);
    EXPECT_EQ(Pending(), static_cast<int32_t>(LEVEL_SELECTION));
    // ReleaseAll clears the held keys so they do not carry over into the next screen.
    input.ReleaseAll();

    // An entry it does not find leaves that row at the arrow's own height.
    ChangeTo(MENU);
    // The credit button is renamed after a fresh menu is built, and the arrow reads its rows
    // during the two updates that follow. The credit row's lookup then fails, and that row takes
    // the arrow's own height, 88. The arrow is fetched again because the level is new.
    GetObjectByName<GameObject>("credit")->SetName("credits");
    Frames(2);
    arrow = GetObjectByName<menu_chooser>("arrow");
    EXPECT_EQ(std::vector<int32_t>(arrow->rowY, arrow->rowY + 5), (std::vector<int32_t>{87, -3, -89, 88, -297}));
    // Three S from row 0 land on row 3, whose height is now 88.
    for (int i = 0; i < 3; ++i) Tap(VK_S);
    EXPECT_EQ(arrow->GetPositionY(), 88.0f);
}

TEST_F(TitleMenu, MuteClicksSilenceAndRestoreTheMusicFromTheNextUpdate) {
    Enter(MENU);
    // The menu level holds its music through a smart pointer. The same sound is the only object
    // named "sound1" in layer 1.
    auto* menu = dynamic_cast<Menu*>(game->GetCurrentLevel());
    ASSERT_NE(menu, nullptr);
    Brimwork::Sound* music = menu->music.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetName(), "sound1");
    EXPECT_TRUE(music->GetFileName().ends_with("37_-_By_the_Numbers.ogg")) << music->GetFileName();
    EXPECT_FALSE(music->GetLooping());
    EXPECT_EQ(music->GetVolume(), 1.0f);
    EXPECT_EQ(Named(1, "sound1"), std::vector<GameObject*>{music});

    auto* mute = GetObjectByName<muteBtn>("mute");
    ASSERT_NE(mute, nullptr);
    // Clicking the mute button while it is still hidden leaves the volume at 1.
    Hover(mute);
    Click();
    EXPECT_EQ(game->masterVolume, 1.0f) << "hidden until the options panel opens";
    mute->SetVisible(true);
    Frames(1);  // the button seen up

    struct Step {
        float volume;
        uint32_t frame;
    };
    // For each step, a press is held for one update and then released for one. The press sets
    // masterVolume and the button's frame (1 when muted, 0 when not) in that update. The music's
    // volume follows only on the next update.
    for (const Step& step : {Step{0.0f, 1}, Step{1.0f, 0}}) {
        SCOPED_TRACE(step.volume);
        const float before = music->GetVolume();
        Button(true);
        Frames(1);
        EXPECT_EQ(game->masterVolume, step.volume);
        EXPECT_EQ(mute->GetCurrentFrameIndex(), step.frame);
        EXPECT_EQ(music->GetVolume(), before) << "the level's update came before the click";
        Button(false);
        Frames(1);
        EXPECT_EQ(music->GetVolume(), step.volume);
    }
    // A barely audible volume is not muted: the click mutes it.
    game->masterVolume = 0.0001f;
    Click();
    EXPECT_EQ(game->masterVolume, 0.0f);
    game->masterVolume = 0.00009f;
    Click();
    EXPECT_EQ(game->masterVolume, 1.0f);

    // A new visit shows frame 0 whatever the volume; the music starts at it.
    game->masterVolume = 0.0f;
    // Entering with the volume at 0 shows frame 0 on the button even though muted, while the music
    // starts at volume 0.
    Enter(MENU);
    EXPECT_EQ(GetObjectByName<muteBtn>("mute")->GetCurrentFrameIndex(), 0u);
    EXPECT_EQ(dynamic_cast<Menu*>(game->GetCurrentLevel())->music->GetVolume(), 0.0f);
}

// ------------------------------------------------------------ click test

using MenuButtons = Menus;

// A click counts only as a press edge while touching the button. A button already held when the
// cursor arrives does nothing; a release followed by a press does.
TEST_F(MenuButtons, PressingWhileMovingOntoStartDoesNothingUntilPressedAgain) {
    Enter(MENU);
    auto* start = GetObjectByName<Brimwork::Sprite>("start");
    // A point away from every menu button, where the hold begins.
    Hover(400.0f, -250.0f);
    Button(true);
    Frames(1);
    Hover(start);
    EXPECT_EQ(start->GetCurrentFrameIndex(), 1u) << "hovered";
    EXPECT_EQ(Pending(), -1) << "held, not pressed, while touching";
    Button(false);
    Frames(1);
    EXPECT_EQ(Pending(), -1);
    Button(true);
    Frames(1);
    EXPECT_EQ(Pending(), static_cast<int32_t>(LEVEL_SELECTION));
    Button(false);
    Hover(400.0f, -250.0f);
    // Moving off the button puts it back on frame 0.
    EXPECT_EQ(start->GetCurrentFrameIndex(), 0u);
}

// Which buttons of the title menu react while hidden.
TEST_F(MenuButtons, OnlySomeButtonsReactWhileHidden) {
    struct Case {
        const char* name;
        int32_t level;  // the level asked for, -1 for none
        bool quits;
    };
    // While hidden, credit, start and editlevel still ask for their screens, but exit neither
    // quits nor asks for one. The part after the loop shows that a shown exit does quit.
    const Case cases[] = {
        {"exit", -1, false},
        {"credit", static_cast<int32_t>(CREDIT), false},
        {"start", static_cast<int32_t>(LEVEL_SELECTION), false},
        {"editlevel", static_cast<int32_t>(EDIT_SELECTION), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(MENU);
        GameObject* button = GetObjectByName<GameObject>(c.name);
        ASSERT_NE(button, nullptr);
        button->SetVisible(false);
        Hover(button);
        Click();
        EXPECT_EQ(Pending(), c.level);
        EXPECT_EQ(QuitRequested(), c.quits);
    }
    // Shown, exit quits.
    Enter(MENU);
    Hover(GetObjectByName<GameObject>("exit"));
    Click();
    EXPECT_TRUE(QuitRequested());
}

TEST_F(MenuButtons, ACursorTouchingTwoButtonsClicksBoth) {
    Enter(MENU);
    auto* mute = GetObjectByName<GameObject>("mute");
    mute->SetVisible(true);
    Frames(1);  // the button seen up
    // Moving credit onto the shown mute button makes one click reach both: the volume mutes and
    // the credits are asked for.
    GetObjectByName<GameObject>("credit")->SetPosition(mute->GetPosition());
    Hover(mute);
    Click();
    EXPECT_EQ(game->masterVolume, 0.0f);
    EXPECT_EQ(Pending(), static_cast<int32_t>(CREDIT));
}

// The frame tells what the next click does: frame 1 in full screen (a click
// goes windowed), frame 0 windowed; a hidden toggle does nothing. The game's
// frame has the display's size here, as the game's own settings have, so
// that full screen shows it as it is and the toggle stays where the mouse
// is put (a smaller frame would be scaled up, its toggle out of the picture).
TEST_F(MenuButtons, FullScreenToggleSwitchesTheWindowAndItsFrame) {
    // Set before Enter, so the game is built with these settings.
    settings = {1280, 720, 60, 0, false, false};
    Enter(MENU);
    GameObject* toggle = GetObjectByName<GameObject>("fsoption");
    auto* sprite = dynamic_cast<Brimwork::Sprite*>(toggle);
    ASSERT_NE(sprite, nullptr);
    ASSERT_FALSE(game->IsFullScreen());
    Hover(toggle);
    // The hidden toggle ignores the click. Once shown, each click flips full screen: the frame is
    // 0 after switching to full screen and 1 after switching back.
    Click();
    EXPECT_FALSE(game->IsFullScreen()) << "hidden";
    toggle->SetVisible(true);
    Click();
    EXPECT_TRUE(game->IsFullScreen());
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
    Click();
    EXPECT_FALSE(game->IsFullScreen());
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1u);
}

// The editor's and the file choice's own buttons: "editmap" reacts while
// hidden, "info" and "backtmc" only while shown.
TEST_F(MenuButtons, EditorButtonsLeaveOrShowTheInstructions) {
    // Index 0 is the tile map creator.
    constexpr uint32_t EDITOR = 0;
    Enter(EDIT_SELECTION);
    GameObject* editmap = GetObjectByName<GameObject>("editmap");
    // editmap asks for the editor even while hidden.
    editmap->SetVisible(false);
    Hover(editmap);
    Click();
    EXPECT_EQ(Pending(), static_cast<int32_t>(EDITOR));

    Enter(EDITOR);
    GameObject* panel = GetObjectByName<GameObject>("instructions");
    GameObject* info = GetObjectByName<GameObject>("info");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(info, nullptr);
    ASSERT_FALSE(panel->GetVisible());
    // The cursor stays over info for all three clicks. Each click on the shown button flips the
    // instructions panel, and the click on the hidden one leaves it closed.
    Hover(info);
    for (bool shown : {true, false}) {
        Click();
        EXPECT_EQ(panel->GetVisible(), shown);
    }
    info->SetVisible(false);
    Click();
    EXPECT_FALSE(panel->GetVisible()) << "a hidden info button does nothing";
    GameObject* back = GetObjectByName<GameObject>("backtmc");
    // backtmc asks for the edit selection only while shown.
    back->SetVisible(false);
    Hover(back);
    Click();
    EXPECT_EQ(Pending(), -1);
    back->SetVisible(true);
    Click();
    EXPECT_EQ(Pending(), static_cast<int32_t>(EDIT_SELECTION));
}

// ------------------------------------------------------------------ cursor

using Cursor = Menus;

TEST_F(Cursor, FollowsTheMouseOverTheWholeViewportClampedToIt) {
    Enter(MENU);
    auto* cursor = GetObjectByName<CursorClass>("cursor");
    ASSERT_NE(cursor, nullptr);
    // While a CursorClass object exists the HUD's cursor is hidden. Destroying that object and
    // running one update shows the HUD cursor again.
    EXPECT_FALSE(GUI::GetHUD()->IsCursorVisible()) << "the GUI's own cursor is hidden while a cursor object is there";
    struct Case {
        int32_t screenX, screenY;  // relative to the client area's top-left corner
        float x, y;
    };
    // Screen (640, 359) is world (0, 0). Positions outside the client area clamp to -640..639 and
    // -360..359; for example, (5000, -300) gives (639, 359) and (-40, 900) gives (-640, -360).
    const Case cases[] = {
        {0, 719, -640, -360}, {1279, 0, 639, 359},     {640, 359, 0, 0},
        {5000, -300, 639, 359}, {-40, 900, -640, -360}, {562, 272, -78, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenX) + ", " + std::to_string(c.screenY));
        input.cursorX = input.client.left + c.screenX;
        input.cursorY = input.client.top + c.screenY;
        Frames(1);
        EXPECT_EQ(cursor->GetPositionX(), c.x);
        EXPECT_EQ(cursor->GetPositionY(), c.y);
    }
    cursor->Destroy();
    Frames(1);
    EXPECT_TRUE(GUI::GetHUD()->IsCursorVisible()) << "and shown again when it goes";
}

TEST_F(Cursor, HoldingTheButtonForASecondKeepsAboutThirtySparklesAlive) {
    Enter(MENU);
    Hover(100.0f, -200.0f);
    // Each sparkle is a clone named "ClonePS", and there are none before the press.
    EXPECT_TRUE(Named(1, "ClonePS").empty());
    Button(true);
    // 60 held updates make one second, and each clone lives 0.5 s, which is 30 updates. A clone
    // made on every update leaves about 30 alive; the bounds 28..32 allow slack at the edges.
    Frames(60);
    const std::vector<GameObject*> sparkles = Named(1, "ClonePS");
    EXPECT_GE(sparkles.size(), 28u);
    EXPECT_LE(sparkles.size(), 32u);
    for (GameObject* sparkle : sparkles) {
        EXPECT_STREQ(sparkle->GetClassName(), "Brimwork::ParticleSystem");
        EXPECT_TRUE(sparkle->GetVisible());
        EXPECT_EQ(sparkle->GetLifeTime(), 0.5f);
        // Clones appear at the cursor, which is over the hovered point (100, -200).
        EXPECT_EQ(sparkle->GetPositionX(), 100.0f);
        EXPECT_EQ(sparkle->GetPositionY(), -200.0f);
    }
    EXPECT_FALSE(GetObjectByName<GameObject>("cursorPS")->GetVisible()) << "the prototype stays hidden";
    Button(false);
    // 40 updates outlast the 30-update lifetime, so every clone is gone.
    Frames(40);
    EXPECT_TRUE(Named(1, "ClonePS").empty()) << "each lives half a second";

    // The level selection has no sparkle to clone; its cursor still follows.
    Enter(LEVEL_SELECTION);
    // The button is pressed before the hover, so the cursor moves while held. The level selection
    // has no cursorPS, so no clone appears.
    Button(true);
    Hover(-300.0f, 100.0f);
    Frames(10);
    EXPECT_TRUE(Named(1, "ClonePS").empty());
    EXPECT_EQ(GetObjectByName<CursorClass>("cursor")->GetPositionX(), -300.0f);
}

// ---------------------------------------------------------- level selection

using GameTest::OwnFolder;

using LevelSelectionScreen = Menus;

TEST_F(LevelSelectionScreen, OnlySlotsWithAFileAreLitAndReact) {
    // OwnFolder({0, 5}) is set up so that, as the test checks, only slots 0 and 5 are lit and
    // react.
    OwnFolder folder({0, 5});
    Enter(LEVEL_SELECTION);
    // Entering the level selection sets currentLevelFile to custom1.txt before any slot is chosen.
    EXPECT_EQ(game->currentLevelFile, "custom1.txt");
    auto* selection = dynamic_cast<LevelSelection*>(game->GetCurrentLevel());
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->music, nullptr);
    EXPECT_TRUE(selection->music->GetFileName().ends_with("01_-_Summer_Spice.ogg"));
    // 70 updates let the slide finish, so the slots stand still before they are hovered.
    Frames(70);
    // The unlit slots are visited first, then 5 and 0, because a lit click leaves the screen and
    // it has to be entered again.
    for (int slot : {1, 2, 3, 4, 6, 7, 8, 9, 5, 0}) {
        const std::string name = "custom" + std::to_string(slot);
        SCOPED_TRACE(name);
        auto* button = GetObjectByName<Levelselector>(name.c_str());
        ASSERT_NE(button, nullptr);
        const bool lit = slot == 0 || slot == 5;
        // Lit slots have opacity 1 and the rest 0.5. Every slot shows frame 1 while hovered.
        EXPECT_EQ(button->GetOpacity(), lit ? 1.0f : 0.5f);
        Hover(button);
        EXPECT_EQ(button->GetCurrentFrameIndex(), 1u) << "hovered, lit or not";
        // Both checkpoint flags are set before each click. A click on slot 0 or 5 must clear both,
        // and a click on an unlit slot must leave checkpointMode set.
        game->checkpointMode = true;
        game->respawnAtCheckpoint = true;
        Click();
        if (!lit) {
            EXPECT_EQ(Pending(), -1);
            EXPECT_EQ(game->currentLevelFile, "custom1.txt");
            EXPECT_TRUE(game->checkpointMode);
            continue;
        }
        EXPECT_EQ(game->currentLevelFile, (name + ".txt").c_str());
        // Slot 0 plays in the tutorial level, and the other lit slot in the play level.
        EXPECT_EQ(Pending(), static_cast<int32_t>(slot == 0 ? TUTORIAL : PLAY));
        EXPECT_FALSE(game->checkpointMode);
        EXPECT_FALSE(game->respawnAtCheckpoint);
        Enter(LEVEL_SELECTION);
        Frames(70);
    }
}

TEST_F(LevelSelectionScreen, SlotFourPlaysWithCheckpointsAndBackKeepsSlotOne) {
    // Only slot 4 is set up to react. It is clicked before its slide has ended.
    OwnFolder folder({4});
    Enter(LEVEL_SELECTION);
    auto* slot4 = GetObjectByName<Levelselector>("custom4");
    // Clicked while it still slides: the same as standing.
    Hover(slot4);
    game->respawnAtCheckpoint = true;
    Click();
    EXPECT_EQ(game->currentLevelFile, "custom4.txt");
    // Slot 4 turns checkpoint mode on but still clears respawnAtCheckpoint.
    EXPECT_TRUE(game->checkpointMode);
    EXPECT_FALSE(game->respawnAtCheckpoint);
    EXPECT_EQ(Pending(), static_cast<int32_t>(PLAY));

    Enter(LEVEL_SELECTION);
    Hover(GetObjectByName<GameObject>("back"));
    Click();
    EXPECT_EQ(Pending(), static_cast<int32_t>(MENU));
    Enter(MENU);
    // After going back to the menu, currentLevelFile is custom1.txt, the value the second visit to
    // the level selection set.
    EXPECT_EQ(game->currentLevelFile, "custom1.txt");
}

TEST_F(LevelSelectionScreen, SlotsAndPanelSlideDownForASecondThenStandStill) {
    Enter(LEVEL_SELECTION);
    // The panel and all ten slots start with velocity (0, -25), and they stop after about a
    // second.
    std::vector<GameObject*> sliding{GetObjectByName<MenuBlock>("menublock")};
    for (int slot = 0; slot < 10; ++slot)
        sliding.push_back(GetObjectByName<Levelselector>(("custom" + std::to_string(slot)).c_str()));
    std::vector<float> start;
    for (GameObject* object : sliding) {
        ASSERT_NE(object, nullptr);
        Math::Vector2D velocity;
        ASSERT_TRUE(object->GetVelocity(velocity));
        EXPECT_EQ(velocity.x, 0.0f);
        EXPECT_EQ(velocity.y, -25.0f) << object->GetName();
        start.push_back(object->GetPositionY());
    }
    Frames(70);
    std::vector<float> settled;
    for (size_t i = 0; i < sliding.size(); ++i) {
        SCOPED_TRACE(sliding[i]->GetName());
        Math::Vector2D velocity;
        ASSERT_TRUE(sliding[i]->GetVelocity(velocity));
        EXPECT_EQ(velocity.y, 0.0f);
        EXPECT_EQ(velocity.x, 0.0f);
        // The body's velocity is in physics units: times the scale in world
        // units, for about a second.
        EXPECT_NEAR(start[i] - sliding[i]->GetPositionY(), 25.0f * MyGame::PHYSICS_SCALE, 25.0f * MyGame::PHYSICS_SCALE / 30.0f);
        // All eleven objects must drop exactly as far as the panel.
        EXPECT_EQ(start[i] - sliding[i]->GetPositionY(), start[0] - sliding[0]->GetPositionY()) << "all alike";
        settled.push_back(sliding[i]->GetPositionY());
    }
    // Another second of updates must not move any of them.
    Frames(60);
    for (size_t i = 0; i < sliding.size(); ++i) EXPECT_EQ(sliding[i]->GetPositionY(), settled[i]) << sliding[i]->GetName();
}

// Sliding objects made by cloning, or by the registry, run machines of
// their own from their own first state.
TEST_F(LevelSelectionScreen, ClonesRunTheirOwnSlide) {
    Enter(LEVEL_SELECTION);
    auto* slot = GetObjectByName<Levelselector>("custom3");
    Frames(70);
    // After the slide, the original slot's machine is in its NORMAL state.
    ASSERT_STREQ(GameMachines::CurrentStateName(slot->dropdownSM), "NORMAL");
    // The clone gets its own dropdownSM, owned by the clone, instead of sharing the original's
    // machine.
    Core::SmartPointer<Levelselector> clone(dynamic_cast<Levelselector*>(slot->CreateInstance()));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->dropdownSM.Get(), slot->dropdownSM.Get());
    EXPECT_EQ(clone->dropdownSM->GetOwner(), clone.Get());
    EXPECT_EQ(clone->dropdownSM->name, "dropdownSM");

    // An object made by class name gets its own moveSM as well, owned by that object.
    Core::SmartPointer<Core::Object> made(Core::CreateObjectByName("LoadLevelButton"));
    auto* button = dynamic_cast<LoadLevelButton*>(made.Get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->moveSM->name, "moveSM");
    EXPECT_EQ(button->moveSM->GetOwner(), button);
    // The first update enters DOWN. After 61 more, just over a second, the machine is in Normal.
    button->moveSM->Update(DT);
    EXPECT_STREQ(GameMachines::CurrentStateName(button->moveSM), "DOWN");
    for (int i = 0; i < 61; ++i) button->moveSM->Update(DT);
    EXPECT_STREQ(GameMachines::CurrentStateName(button->moveSM), "Normal");
}

// ---------------------------------------------------------- end screens

using EndScreens = Menus;

TEST_F(EndScreens, TheFigureDriftsItsFirstSecondThenSwaysInPlace) {
    Start(MENU);
    for (uint32_t level : {WIN, LOSE}) {
        SCOPED_TRACE(level);
        ChangeTo(level);
        // After one update the agent already drifts left faster than 2 and bobs, while
        // holdPosition is still 0. It becomes 1 on the second update.
        Frames(1);
        auto* agent = GetObjectByName<SpecialAgent>("agent");
        ASSERT_NE(agent, nullptr);
        Math::Vector2D velocity;
        ASSERT_TRUE(agent->GetVelocity(velocity));
        EXPECT_LT(velocity.x, -2.0f) << "drifting left";
        EXPECT_NE(velocity.y, 0.0f) << "and bobbing";
        EXPECT_EQ(agent->holdPosition, 0) << "its start came after the screen's first update";
        Frames(1);
        EXPECT_EQ(agent->holdPosition, 1);
        // 90 more updates put the agent halfway through its second state, with velocity (±2, 0).
        // Sixty updates later the horizontal velocity has the opposite sign.
        Frames(90);  // halfway through its second state
        ASSERT_TRUE(agent->GetVelocity(velocity));
        EXPECT_EQ(std::fabs(velocity.x), 2.0f);
        EXPECT_EQ(velocity.y, 0.0f);
        const float way = velocity.x;
        Frames(60);
        ASSERT_TRUE(agent->GetVelocity(velocity));
        EXPECT_EQ(velocity.x, -way) << "the other way after a second";
        EXPECT_EQ(velocity.y, 0.0f);
    }
}

TEST_F(EndScreens, ResetLevelPlaysTheLostLevelAgainAndBackGoesToTheMenu) {
    struct Case {
        uint32_t level;
        const char* button;
        const char* file;
        uint32_t target;
    };
    // resetlevel replays the level named by currentLevelFile: custom0.txt goes to the tutorial and
    // custom3.txt to the play level. back always asks for the menu.
    const Case cases[] = {
        {LOSE, "resetlevel", "custom0.txt", TUTORIAL}, {LOSE, "resetlevel", "custom3.txt", PLAY},
        {LOSE, "back", "custom3.txt", MENU},           {WIN, "back", "custom3.txt", MENU},
        {CREDIT, "back", "custom3.txt", MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(MyLevelFactory::GetLevelName(c.level)) + " " + c.button + " " + c.file);
        Enter(c.level);
        game->currentLevelFile = c.file;
        GameObject* button = GetObjectByName<GameObject>(c.button);
        ASSERT_NE(button, nullptr);
        Hover(button);
        // A hovered button shows frame 1 before the click.
        EXPECT_EQ(dynamic_cast<Brimwork::Sprite*>(button)->GetCurrentFrameIndex(), 1u);
        Click();
        EXPECT_EQ(Pending(), static_cast<int32_t>(c.target));
    }
    // A "restart" button builds the current level again.
    Enter(LOSE);
    GameObject* reset = GetObjectByName<GameObject>("resetlevel");
    // Renamed to "restart", the same button asks for the current screen, LOSE, to be built again.
    reset->SetName("restart");
    Hover(reset);
    Click();
    EXPECT_EQ(Pending(), static_cast<int32_t>(LOSE));
}

}  // namespace
