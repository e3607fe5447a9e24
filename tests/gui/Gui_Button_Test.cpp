// Buttons and radio buttons with the generated skins: what a disabled
// button shows and ignores, where its text and its arrow go, and how a
// group of radio buttons keeps one checked.

#include "GuiDeviceSupport.h"

#include <algorithm>

#include "engine/Engine_StringRenderContext.h"
#include "engine/Engine_TextRenderContext.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_RadioButton.h"
#include "input/Input_KeyTable.h"
#include "os/OS_Input.h"

namespace {

using Core::SmartPointer;
using GUI::Button;
using GUI::RadioButton;

class ButtonTest : public GuiTest::DeviceRoot {
protected:
    void SetUp() override {
        GuiTest::DeviceRoot::SetUp();
        // The base's GTEST_SKIP returns only from the base's SetUp, so this override must test
        // IsSkipped itself before it looks for the generated skins; a test without a display is
        // skipped once, for that reason alone.
        if (!IsSkipped() && !GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
    }
    // A named button placed as a top-level form of the root, sized w x h with its corner at (x, y)
    // in GUI coordinates, whose origin is at the bottom left.
    Button* AddButton(const char* name, float x, float y, float w, float h) {
        auto* button = CORE_NEW Button();
        button->SetName(Core::String(name));
        button->SetControlSize(w, h);
        button->SetPosition(x, y);
        hud->AddForm(button);
        return button;
    }
    // The record the skin image currently shows; the tests below expect 0 for an enabled button at
    // rest and 4 for a disabled one.
    int32_t Record(Button* button) { return button->GetSkinImage()->GetState(); }
};

// A disabled button shows record 4 with its text in grey (172, 168, 153 out of 255) but still laid
// out, and raises none of the five hooked events, whether the root drives it or its handlers are
// called directly.
TEST_F(ButtonTest, ADisabledButtonShowsRecordFourInGreyAndIgnoresTheMouse) {
    Button* button = AddButton("b", 20, 20, 100, 30);
    button->SetText(Core::String("Disabled"));
    GuiTest::EventLog events(log);
    events.Listen(button, {GUI::EVENT_CLICK, GUI::EVENT_MOUSE_ENTER, GUI::EVENT_MOUSE_LEAVE, GUI::EVENT_MOUSE_DOWN,
                           GUI::EVENT_MOUSE_UP});
    button->SetEnabled(false);
    Frame();
    EXPECT_EQ(Record(button), 4);
    const Math::Color grey = button->GetTextContext()->color;
    EXPECT_FLOAT_EQ(grey.r, 172.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.g, 168.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.b, 153.0f / 255.0f);
    ASSERT_FALSE(button->GetTextContext()->positions.empty());

    // Through the root (which never finds a disabled control under the
    // mouse) and called directly: nothing is raised and the look stays.
    MoveMouse(50, 30);
    // The pointer at (50, 30) lies inside the button's rectangle, which spans x 20..120 and y
    // 20..50.
    Frames(2);
    Click();
    MoveMouse(200, 200);
    Frames(2);
    const GUI::MouseEvent press{GUI::MOUSE_EVENT_LEFT, 0, 0, 50, 30};
    button->OnMouseEnter();
    button->OnMouseDown(press);
    button->OnMouseUp(press);
    button->OnClick();
    button->OnMouseLeave();
    Frame();
    // Empty: none of the five events listened to fired.
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(button->GetVisualState(), GUI::BUTTON_DISABLED);
    EXPECT_EQ(Record(button), 4);

    // Enabling again brings back record 0 and white text, checked here through the red channel.
    button->SetEnabled(true);
    Frame();
    EXPECT_EQ(Record(button), 0);
    EXPECT_EQ(button->GetTextContext()->color.r, 1.0f);
}

// The 60-wide button at x 20 has its centre slice at x 24 with width 52, so the slice ends at 76.
// The text is laid out from 24 + 2 = 26, and whatever would pass 76 is cut.
TEST_F(ButtonTest, TextWiderThanTheCentreStartsTwoRightOfItsLeftEdgeAndIsCut) {
    Button* button = AddButton("b", 20, 20, 60, 25);
    const Core::String text("A text far wider than the button");
    button->SetText(text);
    Frame();
    const GUI::TRectangle& centre = button->GetSkinImage()->GetSlice(GUI::GuiImage::SLICE_CENTRE);
    EXPECT_EQ(centre.x, 24.0f);
    EXPECT_EQ(centre.width, 52.0f);
    const auto& drawn = button->GetTextContext()->positions;
    ASSERT_FALSE(drawn.empty());

    // The same text laid out uncut from the left edge of the centre + 2.
    SmartPointer<Engine::StringRenderContext> free(CORE_NEW Engine::StringRenderContext());
    // The root's graphics is reset first, so nothing left set while the button drew carries over
    // into the reference layout.
    graphics().Reset();
    graphics().DrawText(*free, centre.x + 2, drawn[0].y, text, button->GetFont());
    EXPECT_EQ(drawn[0].x, free->positions[0].x);
    // The greatest x over all of a text's quad corners, which is its right edge.
    auto right = [](const std::vector<Math::Vector3D>& corners) {
        float most = corners[0].x;
        for (const auto& corner : corners) most = std::max(most, corner.x);
        return most;
    };
    // Uncut, the text reaches past 76; in the button it ends exactly on 76, so the drawn text was
    // cut at the centre's right edge.
    EXPECT_GT(right(free->positions), centre.x + centre.width);
    EXPECT_EQ(right(drawn), centre.x + centre.width);
}

// The arrow is a 16-wide picture centred in the 40 x 20 button at (100, 100). Its corner 0 sits at
// 100 + (40 - 16) / 2 = 112 and 100 + (20 - 16) / 2 = 102, and the opposite corner 2 sits 16
// further on, at (128, 118).
TEST_F(ButtonTest, TheArrowOfAFocusGoesToParentButtonIsCentredAndNoWiderThanItsPicture) {
    Button* button = AddButton("b", 100, 100, 40, 20);
    Frame();
    EXPECT_EQ(queue.GetOverlayCount(), 9u);  // the skin alone
    // Flush draws and clears the skin's overlays before the arrow is turned on.
    Flush();
    button->SetFocusGoesToParent(true);
    Frame();
    ASSERT_TRUE(button->GetArrowPicture());
    ASSERT_EQ(button->GetArrowPicture()->GetWidth(), 16);
    const Engine::TextRenderContext* arrow = button->GetArrowContext();
    ASSERT_TRUE(arrow->visible);
    EXPECT_EQ(arrow->corners[0].x, 112.0f);
    EXPECT_EQ(arrow->corners[0].y, 102.0f);
    EXPECT_EQ(arrow->corners[2].x, 128.0f);
    EXPECT_EQ(arrow->corners[2].y, 118.0f);
    EXPECT_FLOAT_EQ(arrow->depth, button->GetDepth() + Button::ARROW_DEPTH_OFFSET);
}

// A child's skin image is placed at its absolute position: the parent at (50, 60) plus the offset
// (10, 20) gives (60, 80).
TEST_F(ButtonTest, AChildButtonMovedWithSetPositionDrawsItsSkinWhereItIs) {
    GuiTest::Recorder* parent = AddTop("parent", 50, 60, 200, 100);
    auto* button = CORE_NEW Button();
    parent->AddControl(button);
    button->SetPosition(10, 20);
    EXPECT_EQ(button->GetSkinImage()->GetPosition(), Math::Vector2D(60, 80));
    EXPECT_EQ(button->GetSkinImage()->GetPosition(), button->GetAbsolutePosition());
}

// ------------------------------------------------------------ radio buttons

class RadioTest : public GuiTest::Root {
protected:
    // A plain 200 x 200 control at the origin groups three radios, r0 to r2, placed at (10, 10),
    // (10, 30) and (10, 50). Each radio hands its checked event to the shared log as "rN:checked".
    void SetUp() override {
        GuiTest::Root::SetUp();
        if (!GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
        group = CORE_NEW GUI::Control(Math::Vector2D(), 200, 200);
        hud->AddForm(group);
        for (int i = 0; i < 3; ++i) {
            radios[i] = CORE_NEW RadioButton();
            radios[i]->SetName(Core::String("r" + std::to_string(i)));
            radios[i]->SetPosition(10, 10 + 20.0f * i);
            radios[i]->AddCheckedEventHandler(
                new GUI::MemberFunction1Param<GuiTest::EventLog, GUI::Control*>(&events, &GuiTest::EventLog::Checked));
            group->AddControl(radios[i]);
        }
    }
    // One flag per radio in order; for example, "010" means only r1 is checked.
    std::string Checked() const {
        std::string flags;
        for (RadioButton* radio : radios) flags += radio->GetChecked() ? "1" : "0";
        return flags;
    }

    // Built on the base's log, which exists before this member is constructed.
    GuiTest::EventLog events{log};
    GUI::Control* group = nullptr;
    RadioButton* radios[3] = {};
};

// The first update checks the first enabled radio, here r1 because r0 is disabled. Unchecking r1
// afterwards leaves all three unchecked, since later updates do not repeat the check.
TEST_F(RadioTest, TheFirstUpdateChecksTheFirstEnabledButton) {
    radios[0]->SetEnabled(false);
    Frame();
    EXPECT_EQ(Checked(), "010");
    EXPECT_EQ(TakeLog(), "r1:checked");
    // Only the first update looks.
    radios[1]->SetChecked(false);
    Frames(2);
    EXPECT_EQ(Checked(), "000");
}

TEST_F(RadioTest, CheckingOneUnchecksTheOthersWithOneEvent) {
    Frame();
    EXPECT_EQ(Checked(), "100");
    TakeLog();
    // The first update also focused the first one: checked and focused.
    EXPECT_EQ(radios[0]->GetSkinImage()->GetState(), radios[0]->RecordOf(GUI::RADIO_FOCUSED));
    // For this radio, the checked-and-focused look is record 5.
    EXPECT_EQ(radios[0]->RecordOf(GUI::RADIO_FOCUSED), 5);

    radios[2]->SetChecked(true);
    EXPECT_EQ(Checked(), "001");
    EXPECT_EQ(TakeLog(), "r2:checked");
    EXPECT_EQ(radios[0]->GetSkinImage()->GetState(), 0);  // unchecked, focused
    EXPECT_EQ(radios[2]->GetSkinImage()->GetState(), 6);  // checked, normal

    // Checking the radio that is already checked raises nothing, and unchecking it raises nothing
    // either and leaves none checked; only a change to checked raises the event.
    radios[2]->SetChecked(true);
    EXPECT_EQ(TakeLog(), "");
    radios[2]->SetChecked(false);
    EXPECT_EQ(Checked(), "000");
    EXPECT_EQ(TakeLog(), "");

    // A click checks; one without a parent touches nobody else.
    MoveMouse(15, 35);
    Frames(2);
    Click();
    EXPECT_EQ(Checked(), "010");
    EXPECT_EQ(TakeLog(), "r1:checked");
    // A radio that belongs to no group and is held only by the smart pointer; checking it leaves
    // the group's flags as they were.
    SmartPointer<RadioButton> alone(CORE_NEW RadioButton());
    alone->SetChecked(true);
    EXPECT_TRUE(alone->GetChecked());
    EXPECT_EQ(Checked(), "010");
}

}  // namespace
