// Forms with the generated skin: the default layout, the close button's
// size and place, the two tints on the device, the modal flash, closing,
// a saved form with its controls, and the GUI classes the registry makes.

#include "GuiDeviceSupport.h"

#include <cstring>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_Paths.h"
#include "gui/Gui_RadioButton.h"

namespace {

using Core::SmartPointer;
using GUI::Form;
using GUI::NRectangle;
using TestSupport::Pixel;

// Compares with NRectangle's own equality; on a mismatch it prints the label and the actual origin
// and size, so a failing check shows which rectangle was wrong and by how much.
void ExpectRectangle(const NRectangle& actual, const NRectangle& expected, const std::string& what) {
    EXPECT_EQ(actual, expected) << what << ": " << actual.x << "," << actual.y << " " << actual.width << "x"
                                << actual.height;
}

// Every test here draws or lays out forms with the generated skin. Each test depends on the device
// root's SetUp having run first.
class FormTest : public GuiTest::DeviceRoot {
protected:
    void SetUp() override {
        GuiTest::DeviceRoot::SetUp();
        // The IsSkipped check keeps a test the base SetUp already skipped from being skipped a
        // second time with a different reason.
        if (!IsSkipped() && !GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
    }
    // A 200 x 150 form at (x, y), added to the root.
    Form* AddWindow(const char* name, float x, float y) {
        auto* form = CORE_NEW Form();
        form->SetName(Core::String(name));
        form->SetControlSize(200, 150);
        form->SetPosition(x, y);
        // Handing the form to the root is what makes it take part in each Frame's updates,
        // activation and drawing; the tests keep only the raw pointer that is returned.
        hud->AddForm(form);
        return form;
    }
};

// Coordinates grow upward from the form's bottom-left, so the caption sits at the top (y 256 - 32
// = 224) and the bottom border at y 0.
TEST_F(FormTest, ANewFormHasItsDefaultLayout) {
    SmartPointer<Form> form(CORE_NEW Form());
    EXPECT_EQ(form->GetPosition(), Math::Vector2D());
    EXPECT_EQ(form->GetWidth(), 256.0f);
    EXPECT_EQ(form->GetHeight(), 256.0f);
    EXPECT_EQ(form->GetCaptionHeight(), 32.0f);
    // The borders are 8 wide and the caption is 32 high. Width 256 - 2 * 8 = 240, height 256 - 8 -
    // 32 = 216, origin (8, 8) above the bottom border.
    ExpectRectangle(form->GetClientRectangle(), NRectangle(8, 8, 240, 216), "client");
    GUI::Button* close = form->GetCloseButton();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->GetParent(), form.Get());
    // The side is the caption less 2, which is 30, clamped to 20. The top-right corner is 2 inside
    // the form's (254, 254), so the origin is 254 - 20 = 234 on both axes.
    ExpectRectangle(close->GetRectangle(), NRectangle(234, 234, 20, 20), "close button");
    EXPECT_EQ(close->GetName(), "CloseCloseClose");
    EXPECT_FALSE(close->GetTabStop());
    EXPECT_FALSE(close->GetEnterClicks());
    EXPECT_EQ(close->GetClipMode(), GUI::CLIP_PARENT);
    // The form maps the button's normal, pressed and hovered states onto its own skin records.
    EXPECT_EQ(close->GetSkinImage()->GetState(), Form::SKIN_CLOSE_NORMAL);
    EXPECT_EQ(close->GetStateRecord(GUI::BUTTON_PRESSED), Form::SKIN_CLOSE_PRESSED);
    EXPECT_EQ(close->GetStateRecord(GUI::BUTTON_HOVERED), Form::SKIN_CLOSE_HOVERED);
    // Exactly one click handler is hooked at construction; the saved-form test checks that loading
    // does not add a second one.
    EXPECT_EQ(close->GetEventList(GUI::EVENT_CLICK).size(), 1u);
    EXPECT_EQ(form->GetPictureName(), GUI::GetSkinImageFile(Core::String("Gray.png")));
    EXPECT_EQ(form->GetFontName(), "DefaultFont");
    // Each frame piece is paired with its expected place and its skin record. The side borders
    // fill the 216 units between the bottom border (y 8) and the caption.
    const struct {
        GUI::GuiImage* image;
        NRectangle place;
        int32_t record;
    } images[] = {{form->GetCaptionImage(), {0, 224, 256, 32}, Form::SKIN_CAPTION},
                  {form->GetBottomBorderImage(), {0, 0, 256, 8}, Form::SKIN_BOTTOM_BORDER},
                  {form->GetLeftBorderImage(), {0, 8, 8, 216}, Form::SKIN_LEFT_BORDER},
                  {form->GetRightBorderImage(), {248, 8, 8, 216}, Form::SKIN_RIGHT_BORDER}};
    for (const auto& i : images) {
        ASSERT_TRUE(i.image);
        ExpectRectangle(NRectangle(i.image->GetPosition().x, i.image->GetPosition().y, i.image->GetWidth(),
                                   i.image->GetHeight()),
                        i.place, "image of record " + std::to_string(i.record));
        EXPECT_EQ(i.image->GetState(), i.record);
    }
}

// The cases cover the plain rule (10 gives 8), both clamps (0 and 2 give 2; 22 and 40 give 20) and
// the edges themselves.
TEST_F(FormTest, TheCloseButtonIsTheCaptionLessTwoWithinTwoToTwenty) {
    const struct {
        float caption, side;
    } cases[] = {{10, 8}, {2, 2}, {40, 20}, {0, 2}, {22, 20}};
    for (const auto& c : cases) {
        SmartPointer<Form> form(CORE_NEW Form());
        form->SetPosition(30, 40);
        form->SetCaptionHeight(c.caption);
        const NRectangle& button = form->GetCloseButton()->GetRectangle();
        EXPECT_EQ(button.width, c.side) << "caption " << c.caption;
        EXPECT_EQ(button.height, c.side) << "caption " << c.caption;
        // Its top-right corner stays 2 units inside the form's.
        EXPECT_EQ(button.GetRight(), 30 + 256 - 2.0f) << "caption " << c.caption;
        EXPECT_EQ(button.GetTop(), 40 + 256 - 2.0f) << "caption " << c.caption;
        EXPECT_EQ(form->GetCaptionImage()->GetHeight(), c.caption);
    }
}

TEST_F(FormTest, ActiveAndInactiveTintsShowOnTheBorders) {
    // The skin's left border, read from the picture, as the tint modulates it.
    OS::Image skin;
    // The skin is read from disk so the expected colour follows the picture instead of a fixed
    // value.
    ASSERT_TRUE(OS::LoadImageFile(PAL::GetExecutableDirectory().ToStd() +
                                      "/Resources/Skins/DefaultFormSkin/DefaultFormSkin.png",
                                  skin));
    // The rows in memory run from the top, at 4 bytes per pixel, so row height - 1 - v holds the
    // texel v units up from the bottom.
    auto texel = [&](int u, int v) {  // v from the bottom
        const uint8_t* p = &skin.pixels[4 * ((skin.height - 1 - v) * skin.width + u)];
        return Pixel{p[0], p[1], p[2]};
    };
    // A plain stretch of the left border's centre column.
    const Pixel border = texel(4, 100);
    // The column must be uniform, because the screen pixel maps to some point along the stretched
    // border and the test cannot know exactly which one.
    ASSERT_EQ(texel(3, 60), border);
    ASSERT_EQ(texel(5, 150), border);
    // Modulation scales each 0..255 channel by the tint's channel over 255, truncating as integer
    // division does.
    auto tinted = [&](int r, int g, int b) {
        return Pixel{border[0] * r / 255, border[1] * g / 255, border[2] * b / 255};
    };

    Form* first = AddWindow("first", 20, 20);
    Frame();
    EXPECT_EQ(hud->GetActiveForm(), first);
    // The form is at (20, 20), so screen x 24 is 4 units in, the centre column of the 8-wide left
    // border. Screen y 80 is 60 up, inside the border's span.
    ExpectPixel(Flush(), 24, 80, tinted(2, 106, 254), "active left border");

    // The later form takes activation, so the first one is drawn with its inactive tint.
    AddWindow("second", 100, 40);
    Frame();
    EXPECT_NE(hud->GetActiveForm(), first);
    ExpectPixel(Flush(), 24, 80, tinted(129, 169, 232), "inactive left border");
}

TEST_F(FormTest, AModalActiveFormFlashesOnAPressOutsideAndActivatesNothingElse) {
    Form* other = AddWindow("other", 110, 20);
    Form* modal = AddWindow("modal", 0, 20);
    modal->SetModal(true);
    EXPECT_EQ(hud->GetModalForm(), modal);
    Frame();
    // Screen x 250 lies beyond the modal form's span of 0..200 and inside the other form's span of
    // 110..310.
    MoveMouse(250, 60);  // on the other form only
    Frames(2);
    EXPECT_EQ(Under(), "other");
    // The press lands on the other form. The modal form stays active, gets attention, keeps the
    // focus from the other form and moves to the end of the form list.
    Click();
    EXPECT_EQ(hud->GetActiveForm(), modal);
    EXPECT_TRUE(modal->HasAttention());
    EXPECT_NE(hud->GetFocusedControl(), other);
    EXPECT_EQ(hud->GetForms().back().Get(), modal);

    // The colour flips every 0.1 s while the flash lasts (0.8 s); the two
    // frames of the click (0.1 s) showed the first inactive phase.
    const Math::Color inactive = modal->GetInactiveModulationColor();
    const Math::Color active = modal->GetModulationColor();
    auto shown = [&] { return modal->GetCaptionImage()->GetModulationColor(); };
    std::string phases;
    // Each frame of 0.06 s records the caption's tint by its red channel: i for inactive, a for
    // active, ? for neither. The loop stops once attention ends, and the cap of 20 frames bounds
    // it if attention never ends.
    for (int i = 0; i < 20 && modal->HasAttention(); ++i) {
        Frame(0.06f);
        phases += shown().r == inactive.r ? "i" : shown().r == active.r ? "a" : "?";
    }
    EXPECT_FALSE(modal->HasAttention());
    EXPECT_EQ(phases, "aa" "ii" "aa" "ii" "aa" "i" "a");
    // When the flash ends the active tint is left in place.
    EXPECT_EQ(shown().r, active.r);
    modal->SetModal(false);
    EXPECT_EQ(hud->GetModalForm(), nullptr);
}

TEST_F(FormTest, TheCloseButtonRemovesItsFormAtTheNextUpdate) {
    Form* form = AddWindow("form", 20, 20);
    Frame();
    const NRectangle& close = form->GetCloseButton()->GetRectangle();
    // The point is 5 units inside the button's origin, so it is on the button and not on the
    // caption around it.
    MoveMouse(static_cast<int>(close.x + 5), static_cast<int>(close.y + 5));
    Frames(2);
    ASSERT_EQ(hud->GetControlUnderMouse(), form->GetCloseButton());
    EXPECT_EQ(form->GetCloseButton()->GetSkinImage()->GetState(), Form::SKIN_CLOSE_HOVERED);
    SetButton(0, true);
    Frame();
    // While the button is held down, the pressed skin state replaces the hovered one.
    EXPECT_EQ(form->GetCloseButton()->GetSkinImage()->GetState(), Form::SKIN_CLOSE_PRESSED);
    SetButton(0, false);
    Frame();
    // The release raises the click, but the form is still listed during that update; it leaves
    // only at the next one.
    ASSERT_EQ(hud->GetForms().size(), 1u);
    Frame();
    EXPECT_TRUE(hud->GetForms().empty());
}

// A control whose Load makes a button by class name while the root loads.
class LoadProbe : public GUI::Control {
    // The probe is registered under its own class name so that the root's Load can recreate it
    // from the saved stream.
    CORE_DECLARE_OBJECT(LoadProbe)
public:
    // This runs inside the root's Load, after the base part of the probe has been read. It records
    // whether a button made by name at that moment has no skin image and no arrow context yet.
    void Load(Core::File& file) override {
        GUI::Control::Load(file);
        SmartPointer<GUI::Button> button(static_cast<GUI::Button*>(Core::CreateObjectByName("GUI::Button")));
        bareWhileLoading = button && !button->GetSkinImage() && !button->GetArrowContext();
    }
    // The flag is static so the test can read it after the probe made by the load is gone. It is
    // reset before each load.
    static inline bool bareWhileLoading = false;
};
CORE_IMPLEMENT_OBJECT(LoadProbe, "GuiTest::LoadProbe")

TEST_F(FormTest, ASavedFormWithItsControlsLoadsWhole) {
    Form* form = AddWindow("saved", 20, 30);
    form->SetText(Core::String("Caption"));
    form->SetCaptionHeight(24);
    form->SetInactiveModulationColor(Math::Color(0.1f, 0.2f, 0.3f, 1));
    form->SetPicture(GUI::GetSkinImageFile(Core::String("White.png")));
    auto* button = CORE_NEW GUI::Button();
    button->SetText(Core::String("OK"));
    button->SetPosition(10, 10);
    form->AddControl(button);
    auto* radio = CORE_NEW GUI::RadioButton();
    radio->SetPosition(10, 50);
    form->AddControl(radio);
    form->AddControl(CORE_NEW LoadProbe());
    // After two updates, the form's only radio button is expected to be checked.
    Frames(2);
    EXPECT_TRUE(radio->GetChecked());

    // The root is saved, cleared and reloaded from a copy of the bytes. A second save must then
    // match the first byte for byte, so the round trip neither loses nor adds state.
    Core::MemoryFile first;
    hud->Save(first);
    hud->Clear();
    Core::MemoryFile in(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    LoadProbe::bareWhileLoading = false;
    hud->Load(in);
    ASSERT_FALSE(in.HasFailed());
    // This is true only if the LoadProbe was recreated by name and its Load ran.
    EXPECT_TRUE(LoadProbe::bareWhileLoading);
    Core::MemoryFile second;
    hud->Save(second);
    ASSERT_EQ(second.GetBuffer().GetSize(), first.GetBuffer().GetSize());
    EXPECT_EQ(std::memcmp(second.GetBuffer().GetData(), first.GetBuffer().GetData(), first.GetBuffer().GetSize()), 0);

    ASSERT_EQ(hud->GetForms().size(), 1u);
    auto* loaded = dynamic_cast<Form*>(hud->GetForms()[0].Get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetText(), "Caption");
    EXPECT_EQ(loaded->GetCaptionHeight(), 24.0f);
    EXPECT_EQ(loaded->GetInactiveModulationColor().g, 0.2f);
    EXPECT_EQ(loaded->GetPictureName(), GUI::GetSkinImageFile(Core::String("White.png")));
    // The close button is child 0, followed by the button, the radio button and the probe in the
    // order they were added.
    ASSERT_EQ(loaded->GetChildCount(), 4);
    auto* loadedButton = dynamic_cast<GUI::Button*>(loaded->GetChild(1));
    auto* loadedRadio = dynamic_cast<GUI::RadioButton*>(loaded->GetChild(2));
    ASSERT_TRUE(loadedButton && loadedRadio);
    EXPECT_EQ(loadedButton->GetText(), "OK");
    // In contrast with the bare button seen during loading, the loaded button has its arrow
    // context once loading is complete.
    EXPECT_TRUE(loadedButton->GetArrowContext());
    EXPECT_TRUE(loadedRadio->GetChecked());
    EXPECT_EQ(loaded->GetCloseButton(), loaded->GetChild(0));
    // Hooked once again, not twice.
    EXPECT_EQ(loaded->GetCloseButton()->GetEventList(GUI::EVENT_CLICK).size(), 1u);

    Frame();
    // A direct OnClick removes the form within the next two updates, just as a real mouse click
    // does.
    loaded->GetCloseButton()->OnClick();
    Frames(2);
    EXPECT_TRUE(hud->GetForms().empty());
}

// Each creatable class must report the exact name it was made by. The root, the rectangle types
// and Graphics give null when asked for by name.
TEST(GuiRegistry, EachGuiClassIsMadeByNameAndTheRootAndRectanglesAreNot) {
    for (const char* name : {"GUI::Form", "GUI::Control", "GUI::Cursor", "GUI::CursorManager", "GUI::GuiImage",
                             "GUI::Button", "GUI::RadioButton"}) {
        Core::ObjectPointer object(Core::CreateObjectByName(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    for (const char* name : {"GUI::HUD", "GUI::NRectangle", "GUI::TRectangle", "GUI::Graphics"})
        EXPECT_EQ(Core::CreateObjectByName(name), nullptr) << name;
}

}  // namespace
