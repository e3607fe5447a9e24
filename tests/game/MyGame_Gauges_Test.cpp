// The energy gauge and the text readouts of the player's state, and the
// title menu's options entry.

#include <gtest/gtest.h>

#include <string>

#include "PlayerTestSupport.h"
#include "core/Core_String.h"
#include "framework/Brimwork_Text.h"
#include "game/objects/MyGame_Energy.h"
#include "game/objects/MyGame_EnergyBar.h"
#include "game/objects/MyGame_FullScreenClass.h"
#include "game/objects/MyGame_Fileread.h"
#include "game/objects/MyGame_OptionClass.h"
#include "game/objects/MyGame_muteBtn.h"
#include "input/Input_Mouse.h"
#include "os/OS_Input.h"

namespace {

using namespace GameTest;
using Core::FloatToString;
using Core::IntToString;

class GaugesInGame : public PlayerInGame {
protected:
    Energy* Fill() const { return GetObjectByName<Energy>("energy"); }
    EnergyBar* Bar() const { return GetObjectByName<EnergyBar>("energybar"); }
    // A readout of that registered class, added to the heads-up layer.
    Brimwork::Text* Readout(const char* className) {
        auto* text = dynamic_cast<Brimwork::Text*>(Core::CreateObjectByName(className));
        if (text) Layer(0)->AddGameObject(text, false, nullptr);
        return text;
    }
};

// The fill is energy / maximum x tank size, the bar the tank size.
TEST_F(GaugesInGame, TheFillAndTheBarScaleWithTheEnergyAndTheTank) {
    StartPlay();
    StandOnFloor();
    ASSERT_NE(Fill(), nullptr);
    ASSERT_NE(Bar(), nullptr);
    // The heads-up layer updates first: the gauges show the state the
    // agent left at the end of the last frame.
    agent->energy = 450.0f;
    agent->refillEnabled = false;
    Step();
    EXPECT_FLOAT_EQ(Fill()->GetScaleX(), 0.5625f);
    EXPECT_FLOAT_EQ(Bar()->GetScaleX(), 1.0f);

    // One tank, then a refill that fills it.
    WalkInto("energy");
    Place(agent, STAGE_X, FLOOR_Y + STAND_HEIGHT);
    Step();
    WalkInto("refill");
    Step();
    ASSERT_EQ(agent->maxEnergy, 1000);
    ASSERT_FLOAT_EQ(agent->energy, 1000.0f);
    EXPECT_FLOAT_EQ(Fill()->GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(Bar()->GetScaleX(), 2.0f);
}

// Every readout that reads the player, the cursor, the gauge or the view,
// with its exact text ("%f", "%i").
TEST_F(GaugesInGame, ReadoutsPrintTheirValuesExactly) {
    input.client = {0, 0, SMALL_WINDOW.width, SMALL_WINDOW.height};
    input.cursorX = 100;
    input.cursorY = SMALL_WINDOW.height - 1 - 40;  // 40 up from the bottom
    StartPlay();
    Fly();
    agent->energy = 449.9f;
    input.SetKey(KEY_W, true);
    Step();
    input.SetKey(KEY_W, false);
    agent->energy = 449.9f;
    const Math::Vector2D at = agent->GetPosition();
    const int32_t yMove = agent->yMove;
    ASSERT_EQ(yMove, 200);
    const char* const classes[] = {"agentInfo",  "agentInfo0", "getenergy", "getenergy0", "jetpackstatus",
                                   "jetpackstatus0", "Mouseinfo", "Mouseinfo0", "scale",     "scale0",
                                   "viewport",   "viewport0",  "CameraInfo", "CameraInfo0", "GlobalCoord",
                                   "GlobalCoord0", "Textfromfile", "Heightlabel", "Fileread", "coordinates"};
    std::vector<Brimwork::Text*> texts;
    for (const char* name : classes) {
        texts.push_back(Readout(name));
        ASSERT_NE(texts.back(), nullptr) << name;
    }
    Step();
    const std::string agentText = std::string("agent x:") + FloatToString(at.x).c_str() + "agent y:" +
                                  FloatToString(at.y).c_str();
    const std::string scaleText = FloatToString(Fill()->GetScaleX()).c_str();
    const std::string expected[] = {
        agentText, agentText, "Energy :449", "Energy :449",
        "",  // looks the agent up and shows nothing
        "yMove:200", "Mouse x:100Mouse y:40", "Mouse x:100Mouse y:40", scaleText, scaleText,
        "vp.X : 1280vp.Y : 720", "vp.X : 1280vp.Y : 720",
        "", "",  // no camera "agentCamera" in the play level
        "", "", "", "",
        "",  // no "mousecam" in the play level
        "viewport width : 640.000000viewport height: 360.000000\nMouse X : 100Mouse y : 40\n my position: "
        "-540.000000",
    };
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->GetString(), expected[i]) << classes[i];
    EXPECT_EQ(texts.back()->GetPositionX(), 100.0f - 640.0f);
    EXPECT_EQ(texts.back()->GetPositionY(), 40.0f - 360.0f);
    auto* fileread = dynamic_cast<Fileread*>(texts[18]);
    ASSERT_NE(fileread, nullptr);
    EXPECT_EQ(fileread->resolutionWidth, SMALL_WINDOW.width);
    EXPECT_EQ(fileread->resolutionHeight, SMALL_WINDOW.height);
    EXPECT_EQ(fileread->viewportWidth, 1280);
    EXPECT_EQ(fileread->viewportHeight, 720);
}

// Without a player the gauges and the player's readouts stay as they are.
TEST_F(GaugesInGame, WithoutTheAgentNothingChanges) {
    Start(MyGame::START_LEVEL_INDEX);
    Step();
    auto* fill = dynamic_cast<Energy*>(Core::CreateObjectByName("Energy"));
    ASSERT_NE(fill, nullptr);
    fill->SetScaleX(0.25f);
    Layer(0)->AddGameObject(fill, false, nullptr);
    Brimwork::Text* readout = Readout("getenergy");
    readout->SetText("unchanged");
    Step(2);
    EXPECT_EQ(fill->GetScaleX(), 0.25f);
    EXPECT_EQ(readout->GetString(), "unchanged");
}

// ------------------------------------------------------------ options

// The entry lights up under the cursor; a click opens the panel (both
// toggles visible), the next closes it; a held button toggles once.
TEST_F(GaugesInGame, TheOptionEntryTogglesThePanelOncePerClick) {
    Start(MyGame::START_LEVEL_INDEX);
    Step();
    auto* option = GetObjectByName<OptionClass>("option");
    auto* fullScreen = GetObjectByName<FullScreenClass>("fsoption");
    auto* mute = GetObjectByName<muteBtn>("mute");
    auto* cursor = GetObjectByName<Brimwork::Sprite>("cursor");
    ASSERT_TRUE(option && fullScreen && mute && cursor);
    ASSERT_FALSE(fullScreen->GetVisible());
    ASSERT_FALSE(mute->GetVisible());
    // The cursor object is put on the entry, and kept there, by hand.
    auto frame = [&](bool onEntry) {
        const Math::Vector2D where = onEntry ? option->GetPosition() : Math::Vector2D(-600.0f, 300.0f);
        cursor->SetOldPosition(where);
        cursor->SetPosition(where);
        Step();
    };
    frame(false);
    EXPECT_EQ(option->GetCurrentFrameIndex(), 0u);
    frame(true);
    frame(true);
    EXPECT_EQ(option->GetCurrentFrameIndex(), 1u) << "highlighted under the cursor";
    EXPECT_FALSE(fullScreen->GetVisible());

    input.SetKey(OS::VK_LBUTTON, true);
    for (int held = 0; held < 10; ++held) {
        frame(true);
        EXPECT_TRUE(fullScreen->GetVisible()) << held;
        EXPECT_TRUE(mute->GetVisible()) << held;
    }
    input.SetKey(OS::VK_LBUTTON, false);
    frame(true);
    input.SetKey(OS::VK_LBUTTON, true);
    frame(true);
    input.SetKey(OS::VK_LBUTTON, false);
    EXPECT_FALSE(fullScreen->GetVisible());
    EXPECT_FALSE(mute->GetVisible());

    // The panel follows "fsoption": a "mute" shown by other means stays.
    mute->SetVisible(true);
    frame(true);
    input.SetKey(OS::VK_LBUTTON, true);
    frame(true);
    input.SetKey(OS::VK_LBUTTON, false);
    EXPECT_TRUE(fullScreen->GetVisible());
    EXPECT_TRUE(mute->GetVisible());

    // The entry reads the contacts of the last pass: one frame later.
    frame(false);
    frame(false);
    EXPECT_EQ(option->GetCurrentFrameIndex(), 0u);
}

}  // namespace
