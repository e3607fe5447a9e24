#pragma once
// Shared pieces of the GUI tests: a GUI root driven through the swappable
// input source with a fixed frame time, a control that records the events it
// raises, and pixel checks on the overlay.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/Gui_Control.h"
#include "gui/Gui_HUD.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"

namespace GuiTest {

// A control that writes each event it raises into a shared log as
// "name:event", and counts its draws.
class Recorder : public GUI::Control {
public:
    Recorder(std::vector<std::string>& log, const std::string& name, float x, float y, float w, float h)
        : GUI::Control(Math::Vector2D(x, y), w, h), m_log(log) {
        SetName(Core::String(name));
    }

    void OnClick() override { Note("click"); GUI::Control::OnClick(); if (destroyOnClick) Destroy(); }
    void OnDoubleClick() override { Note("double"); GUI::Control::OnDoubleClick(); }
    void OnAfterClick() override { Note("after-click"); GUI::Control::OnAfterClick(); }
    void OnAfterDoubleClick() override { Note("after-double"); GUI::Control::OnAfterDoubleClick(); }
    void OnMouseEnter() override { Note("enter"); GUI::Control::OnMouseEnter(); }
    void OnMouseLeave() override { Note("leave"); GUI::Control::OnMouseLeave(); }
    void OnMouseHover() override { if (logHover) Note("hover"); GUI::Control::OnMouseHover(); }
    void OnMouseMove(const GUI::MouseEvent& e) override { if (logMove) Note("move"); GUI::Control::OnMouseMove(e); }
    void OnMouseDown(const GUI::MouseEvent& e) override { Note("down"); GUI::Control::OnMouseDown(e); }
    void OnMouseUp(const GUI::MouseEvent& e) override { Note("up"); GUI::Control::OnMouseUp(e); }
    void Draw(float) override { ++draws; }

    bool destroyOnClick = false;
    bool logHover = false;
    bool logMove = false;
    int draws = 0;

private:
    void Note(const char* event) { m_log.push_back(std::string(GetName()) + ":" + event); }
    std::vector<std::string>& m_log;
};

// Listens to a control's event lists through callbacks, as a form listens
// to its close button, and writes "name:event" for each.
class EventLog {
public:
    explicit EventLog(std::vector<std::string>& log) : m_log(log) {}

    // Hooks the listed events of the control.
    void Listen(GUI::Control* control, std::initializer_list<GUI::EventKind> kinds) {
        for (GUI::EventKind kind : kinds) {
            static constexpr GUI::MemberFunction1Param<EventLog, GUI::Control*>::Function kNotes[] = {
                &EventLog::Note<0>, &EventLog::Note<1>, &EventLog::Note<2>,  &EventLog::Note<3>,  &EventLog::Note<4>,
                &EventLog::Note<5>, &EventLog::Note<6>, &EventLog::Note<7>,  &EventLog::Note<8>,  &EventLog::Note<9>,
                &EventLog::Note<10>, &EventLog::Note<11>, &EventLog::Note<12>};
            GUI::AddEventHandler(control->GetEventList(kind), this, kNotes[kind]);
        }
    }
    void Checked(GUI::Control* sender, const GUI::MouseEvent*) { Write(sender, "checked"); }

private:
    template <int Kind>
    void Note(GUI::Control* sender, const GUI::MouseEvent*) {
        static constexpr const char* kNames[] = {"click", "double", "reserved1", "after-click", "after-double",
                                                 "enter", "hover",  "leave",     "move",        "up",
                                                 "down",  "reserved2", "resize"};
        Write(sender, kNames[Kind]);
    }
    void Write(GUI::Control* sender, const char* event) { m_log.push_back(std::string(sender->GetName()) + ":" + event); }

    std::vector<std::string>& m_log;
};

// Whether the asset generator's GUI files are beside the test program.
inline bool HaveGeneratedSkins() {
    const std::string resources = PAL::GetExecutableDirectory().ToStd() + "/Resources/";
    return std::filesystem::exists(resources + "Skins/DefaultFormSkin/DefaultFormSkin.gui") &&
           std::filesystem::exists(resources + "Fonts/DefaultFont/DefaultFont.fbf");
}

// A GUI root with a live keyboard and mouse over a fake source whose client
// area is 320 x 240 at the screen's origin.
class Root : public ::testing::Test {
protected:
    static constexpr float DT = 0.05f;

    void SetUp() override {
        source.client = {0, 0, 320, 240};
        MoveMouse(1, 1);
        mouse.reset(Input::MouseImp::Create());
        mouse->SetWindow(TestSupport::TestWindow());
        keyboard.reset(Input::KeyboardImp::Create());
        // Past the mouse's start latch, which waits for a still pointer.
        mouse->Update();
        mouse->Update();
        hud = std::make_unique<GUI::HUD>();
    }
    void TearDown() override {
        hud.reset();
        keyboard.reset();
        mouse.reset();
    }

    // The pointer at GUI coordinates (origin at the bottom left).
    void MoveMouse(int x, int y) {
        source.cursorX = x;
        source.cursorY = 239 - y;
    }
    void SetButton(int button, bool down) {
        const int keys[3] = {OS::VK_LBUTTON, OS::VK_MBUTTON, OS::VK_RBUTTON};
        source.SetKey(keys[button], down);
    }
    void Frame(float dt = DT) {
        keyboard->Update();
        mouse->Update();
        hud->Update(dt);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Click(int button = 0, float dt = DT) {
        SetButton(button, true);
        Frame(dt);
        SetButton(button, false);
        Frame(dt);
    }
    void PressKey(int virtualKey) {
        source.SetKey(virtualKey, true);
        Frame();
        source.SetKey(virtualKey, false);
        Frame();
    }

    // A recorder added as a top-level control.
    Recorder* AddTop(const std::string& name, float x, float y, float w, float h) {
        auto* control = CORE_NEW Recorder(log, name, x, y, w, h);
        hud->AddForm(control);
        return control;
    }
    Recorder* AddChild(GUI::Control* parent, const std::string& name, float x, float y, float w, float h) {
        auto* control = CORE_NEW Recorder(log, name, x, y, w, h);
        parent->AddControl(control);
        return control;
    }
    std::string Under() const {
        GUI::Control* control = hud->GetControlUnderMouse();
        return control ? std::string(control->GetName()) : "none";
    }
    std::string Pressed() const {
        GUI::Control* control = hud->GetPressedControl();
        return control ? std::string(control->GetName()) : "none";
    }
    std::string TakeLog() {
        std::string joined;
        for (const std::string& entry : log) joined += (joined.empty() ? "" : " ") + entry;
        log.clear();
        return joined;
    }

    TestSupport::FakeInputSource source;
    TestSupport::ObjectPtr<Input::MouseImp> mouse;
    TestSupport::ObjectPtr<Input::KeyboardImp> keyboard;
    std::unique_ptr<GUI::HUD> hud;
    std::vector<std::string> log;
};

}  // namespace GuiTest
