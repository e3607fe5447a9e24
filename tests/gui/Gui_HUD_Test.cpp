// The GUI root driven through the swappable input source with a fixed frame
// time: the platform cursor, hit testing, capture, events, modality, focus
// and destruction.

#include "GuiTestSupport.h"

#include <algorithm>

#include "gui/Gui_Cursor.h"

namespace {

using GuiTest::Recorder;

// The fixture drives the root through a swappable input source with a fixed frame time; the cursor
// position and buttons below are set on that source.
class HUDTest : public GuiTest::Root {};

TEST_F(HUDTest, PlatformCursorChangesOncePerCrossingOfTheWindowEdge) {
    // The root hid the platform cursor when it was made.
    const int afterConstruction = source.showCalls;
    // The root hid the platform cursor once at construction, so the counts are taken relative to
    // that value.
    struct Step {
        int x, y;  // screen pixels; the client area is 0..319 x 0..239
        int calls;
        bool shown;
    } steps[] = {
        {10, 10, 0, false},  {20, 20, 0, false},  {400, 10, 1, true}, {500, 10, 1, true},
        {-5, 100, 1, true},  {100, 100, 2, false}, {101, 100, 2, false}, {100, 300, 3, true},
    };
    // The calls change only on crossings: leaving at 400, coming back at 100,100 and leaving below
    // at y 300. Moving within or outside the window adds none.
    for (const Step& step : steps) {
        source.cursorX = step.x;
        source.cursorY = step.y;
        Frame();
        EXPECT_EQ(source.showCalls - afterConstruction, step.calls) << step.x << "," << step.y;
        EXPECT_EQ(hud->IsSystemCursorShown(), step.shown) << step.x << "," << step.y;
        EXPECT_EQ(source.IsCursorShowing(), step.shown) << step.x << "," << step.y;
    }
}

TEST_F(HUDTest, EmptyRootShowsTheDefaultCursorOrNone) {
    Frame();
    // When nothing is under the mouse, the root's default cursor is shown.
    EXPECT_EQ(hud->GetCursorManager()->GetCursor(), hud->GetDefaultCursor());
    EXPECT_EQ(Under(), "none");
    // With the cursor hidden, the manager holds no cursor at all; the global accessor still
    // returns the root's manager.
    hud->SetCursorVisible(false);
    Frame();
    EXPECT_EQ(hud->GetCursorManager()->GetCursor(), nullptr);
    EXPECT_EQ(GUI::GetCursorManager(), hud->GetCursorManager());
}

TEST_F(HUDTest, LaterOfTwoOverlappingControlsIsOnTopUntilAPressBringsTheEarlierForward) {
    // B is added later and overlaps A on x 50..99, so B wins there until the form order changes.
    AddTop("A", 0, 0, 100, 100);
    AddTop("B", 50, 0, 100, 100);
    struct Step {
        int x, y;
        bool press;
        const char* under;  // after the frame
    } steps[] = {
        {75, 50, false, "B"},  // the overlap: B is later
        {25, 50, false, "A"},  // A's uncovered part
        {25, 50, true, "A"},   // a press there asks for A at the front...
        {75, 50, false, "A"},  // ...which it is from the next update on
        {125, 50, false, "B"},
    };
    for (const Step& step : steps) {
        MoveMouse(step.x, step.y);
        // A press goes through Click, which runs the press and release frames; the other steps
        // need only one update.
        if (step.press) {
            Click();
        } else {
            Frame();
        }
        EXPECT_EQ(Under(), step.under) << step.x << "," << step.y;
    }
    // After the press, A is last in the form list and is the active form.
    EXPECT_EQ(hud->GetForms().back()->GetName(), "A");
    EXPECT_EQ(hud->GetActiveForm()->GetName(), "A");
}

TEST_F(HUDTest, DisabledControlsAndDescendantsOfDisabledControlsAreNeverHit) {
    Recorder* back = AddTop("back", 0, 0, 200, 200);
    Recorder* front = AddTop("front", 0, 0, 200, 200);
    Recorder* child = AddChild(front, "child", 10, 10, 50, 50);
    // A disabled control is not hit, and neither is any descendant of it, even an enabled one; the
    // point then falls through to the back control. At 150,150 the child does not cover the point
    // at all.
    struct Case {
        bool frontEnabled, childEnabled;
        int x, y;
        const char* under;
    } cases[] = {
        {true, true, 20, 20, "child"},   {true, false, 20, 20, "front"}, {false, true, 20, 20, "back"},
        {false, false, 20, 20, "back"},  {false, true, 150, 150, "back"}, {true, true, 150, 150, "front"},
    };
    (void)back;
    // The enabled flags are set again for each case, so the cases do not depend on one another.
    for (const Case& c : cases) {
        front->SetEnabled(c.frontEnabled);
        child->SetEnabled(c.childEnabled);
        MoveMouse(c.x, c.y);
        Frames(2);
        EXPECT_EQ(Under(), c.under) << c.frontEnabled << c.childEnabled << " at " << c.x << "," << c.y;
    }
}

TEST_F(HUDTest, PressStaysWithItsControlUntilEveryButtonIsUp) {
    AddTop("A", 0, 0, 100, 100);
    AddTop("B", 150, 0, 100, 100);
    MoveMouse(50, 50);
    Frames(2);
    // Button 0 is held while the mouse moves onto B, and button 2 is pressed there. A keeps the
    // press until both are up, and only a fresh press over B gives it to B.
    struct Step {
        int x;
        int button;
        bool down;
        const char* pressed;
    } steps[] = {
        {50, 0, true, "A"},   {200, -1, false, "A"}, {200, 2, true, "A"},
        {200, 0, false, "A"}, {200, 2, false, "none"}, {200, 0, true, "B"},
    };
    for (const Step& step : steps) {
        MoveMouse(step.x, 50);
        // A button of -1 means the step only moves the mouse.
        if (step.button >= 0) SetButton(step.button, step.down);
        Frame();
        EXPECT_EQ(Pressed(), step.pressed) << "x " << step.x << " button " << step.button << " down " << step.down;
    }
}

TEST_F(HUDTest, ClipModeDecidesWhereAChildHalfOutsideItsParentIsHit) {
    // The child spans x 50..149, half outside its 0..99 parent. The clip modes that clip to the
    // parent cut the outer half from hit testing, and CLIP_NONE keeps it.
    struct Case {
        int32_t mode;
        int x;
        const char* under;
    } cases[] = {
        {GUI::CLIP_PARENT_CLIENT, 75, "child"}, {GUI::CLIP_PARENT_CLIENT, 125, "none"},
        {GUI::CLIP_PARENT, 125, "none"},        {GUI::CLIP_NONE, 125, "child"},
        {GUI::CLIP_NONE, 75, "child"},
    };
    for (const Case& c : cases) {
        // The tree is rebuilt for each case so that no state from the last clip mode carries over.
        hud->Clear();
        Recorder* parent = AddTop("parent", 0, 0, 100, 100);
        Recorder* child = AddChild(parent, "child", 50, 0, 100, 100);
        child->SetClipMode(c.mode);
        MoveMouse(c.x, 50);
        Frames(2);
        EXPECT_EQ(Under(), c.under) << "mode " << c.mode << " at x " << c.x;
    }
}

TEST_F(HUDTest, EventsComeInOrderAndASecondClickCountsByItsDelay) {
    // The click timer runs from the first release to the second: idle
    // frames of 0.05 s, then the press and release frames of dt each.
    struct Case {
        int idleFrames;
        float dt;
        const char* second;
    } cases[] = {
        {4, 0.05f, "A:down A:double A:after-double A:up"},   // 0.3 s
        {0, 0.025f, "A:down A:click A:after-click A:up"},    // 0.05 s: a new click
        {12, 0.05f, "A:down A:click A:after-click A:up"},    // beyond 0.5 s
    };
    // The first click is made after an enter from outside, so the log starts with a known event.
    for (const Case& c : cases) {
        hud->Clear();
        log.clear();
        AddTop("A", 0, 0, 100, 100);
        MoveMouse(300, 200);
        Frame();
        MoveMouse(50, 50);
        Frames(2);
        EXPECT_EQ(TakeLog(), "A:enter");
        Click();
        EXPECT_EQ(TakeLog(), "A:down A:click A:after-click A:up");
        // The delay is the idle frames plus two frames of dt. 4 x 0.05 + 2 x 0.05 is 0.3 s, which
        // counts as a double click. 2 x 0.025 is 0.05 s, and 12 x 0.05 + 0.1 is 0.7 s; both are
        // logged as a plain click.
        Frames(c.idleFrames);
        Click(0, c.dt);
        EXPECT_EQ(TakeLog(), c.second) << c.idleFrames << " idle frames of 0.05 s, clicked at " << c.dt;
    }
}

TEST_F(HUDTest, PressOnOneControlAndReleaseOnAnotherRaisesNoClick) {
    AddTop("A", 0, 0, 100, 100);
    AddTop("B", 150, 0, 100, 100);
    MoveMouse(50, 50);
    Frames(2);
    // Button 0 is pressed over A and then carried onto B.
    SetButton(0, true);
    Frame();
    MoveMouse(200, 50);
    Frames(2);
    SetButton(0, false);
    Frames(2);
    // A keeps the press, so A gets the up after its leave. No click is raised because the release
    // was not over A, and B receives only its enter.
    EXPECT_EQ(TakeLog(), "A:enter A:down A:leave A:up B:enter");
}

TEST_F(HUDTest, ModalControlBlocksHoverEnterLeaveAndPressOutsideIt) {
    Recorder* outside = AddTop("out", 0, 0, 100, 100);
    Recorder* modal = AddTop("modal", 150, 0, 100, 100);
    AddChild(modal, "inner", 10, 10, 20, 20);
    // Hover logging is turned on for the outside control, so any hover that got through the modal
    // would show in the log.
    outside->logHover = true;
    hud->SetModalForm(modal);
    MoveMouse(50, 50);
    Frames(3);
    Click();
    MoveMouse(300, 200);
    Frames(2);
    // Hover, enter, leave and the press outside the modal tree all produce no events.
    EXPECT_EQ(TakeLog(), "");
    // Inside the modal tree everything works.
    MoveMouse(165, 15);
    // The point 165,15 is inside the modal control's child, which spans x 160..179 and y 10..29.
    Frames(2);
    Click();
    EXPECT_EQ(TakeLog(), "inner:enter inner:down inner:click inner:after-click inner:up");
    // Without the modal control, the outside one answers again.
    hud->SetModalForm(nullptr);
    // Moving straight from inner to out logs the outside control's events before inner's leave.
    MoveMouse(50, 50);
    Frames(2);
    // Forms update in list order: the outside one first.
    EXPECT_EQ(TakeLog(), "out:enter out:hover inner:leave");
}

TEST_F(HUDTest, TabWrapsThroughEligibleChildrenAndEnterClicksTheFocusedOne) {
    Recorder* top = AddTop("top", 0, 0, 200, 200);
    Recorder* first = AddChild(top, "c1", 0, 0, 10, 10);
    Recorder* second = AddChild(top, "c2", 20, 0, 10, 10);
    Recorder* third = AddChild(top, "c3", 40, 0, 10, 10);
    // A child with its tab stop turned off is never focused by Tab.
    AddChild(top, "skip", 60, 0, 10, 10)->SetTabStop(false);
    MoveMouse(300, 200);
    Frame();
    auto focused = [&] {
        GUI::Control* control = hud->GetFocusedControl();
        return control ? std::string(control->GetName()) : "none";
    };
    EXPECT_EQ(focused(), "c1");  // the first update focuses the first tab stop
    // Disabling c2 leaves c1 and c3 as the only eligible children, so Tab alternates between them
    // and wraps around.
    second->SetEnabled(false);
    const char* expected[] = {"c3", "c1", "c3", "c1"};
    for (const char* name : expected) {
        PressKey(0x09);  // Tab
        EXPECT_EQ(focused(), name);
    }
    EXPECT_TRUE(first->IsFocused());
    EXPECT_FALSE(third->IsFocused());
    // Activation focused the top-level control as well: Enter clicks both.
    log.clear();
    // Enter clicks the focused top-level control and then its focused child.
    PressKey(0x0D);
    EXPECT_EQ(TakeLog(), "top:click c1:click");
    // Once c1 no longer accepts Enter, only the top control is clicked.
    first->SetEnterClicks(false);
    PressKey(0x0D);
    EXPECT_EQ(TakeLog(), "top:click");
    // With no eligible child the focus stays where it is.
    first->SetEnabled(false);
    third->SetEnabled(false);
    // With no eligible child left, Tab leaves the focus index where it was.
    const int32_t index = top->GetFocusIndex();
    PressKey(0x09);
    EXPECT_EQ(top->GetFocusIndex(), index);
}

TEST_F(HUDTest, ControlDestroyedInItsOwnEventIsUpdatedThatFrameThenLeaves) {
    Recorder* doomed = AddTop("doomed", 0, 0, 100, 100);
    // The extra reference keeps the control alive after the root lets go of it, so the test can
    // still read it.
    Core::SmartPointer<GUI::Control> keep(doomed);
    doomed->destroyOnClick = true;
    MoveMouse(50, 50);
    Frames(2);
    SetButton(0, true);
    Frame();
    SetButton(0, false);
    // This is the draw count before the frame in which the control destroys itself.
    const int drawsBefore = doomed->draws;
    Frame();  // the click: Destroy runs inside the control's own update
    EXPECT_EQ(doomed->draws, drawsBefore + 1);
    // The destroyed control is unregistered from the root at once, while its form stays listed
    // until the next update.
    auto& controls = hud->GetControls();
    EXPECT_EQ(std::count(controls.begin(), controls.end(), doomed), 0);
    EXPECT_EQ(hud->GetForms().size(), 1u);
    EXPECT_EQ(Under(), "none");
    Frame();
    EXPECT_EQ(hud->GetForms().size(), 0u);
    EXPECT_EQ(doomed->draws, drawsBefore + 1);
    // Only the test's reference is left, and the control was not drawn again.
    EXPECT_EQ(keep->GetReferenceCount(), 1);
}

TEST_F(HUDTest, DetachingAParentUnregistersTheWholeSubtreeAtOnce) {
    Recorder* top = AddTop("top", 0, 0, 200, 200);
    Recorder* middle = AddChild(top, "middle", 0, 0, 100, 100);
    Core::SmartPointer<GUI::Control> leaf(AddChild(middle, "leaf", 0, 0, 50, 50));
    Frame();
    EXPECT_EQ(hud->GetControls().size(), 3u);
    // Destroying middle must unregister leaf together with it.
    middle->Destroy();
    Frame();
    // After one update, only top is still registered.
    EXPECT_EQ(hud->GetControls().size(), 1u);
    EXPECT_EQ(middle->GetChildCount(), 0);
    // middle's own children are cleared at once, but top still holds middle until top's next
    // update.
    EXPECT_EQ(top->GetChildCount(), 1);  // leaves at the parent's next update
    Frame();
    EXPECT_EQ(top->GetChildCount(), 0);
    EXPECT_EQ(top->GetLastAddedChild(), nullptr);
    // Only the test's reference to leaf remains.
    EXPECT_EQ(leaf->GetReferenceCount(), 1);
}

TEST_F(HUDTest, UserDataStaysAliveWhileAControlNamesIt) {
    Recorder* holder = AddTop("holder", 0, 0, 50, 50);
    Recorder* other = AddTop("other", 100, 0, 50, 50);
    GUI::Control* named = AddChild(other, "named", 0, 0, 10, 10);
    // The holder names a control in another tree through its user data.
    holder->SetUserData(named);
    named->Destroy();
    Frames(2);
    EXPECT_EQ(other->GetChildCount(), 0);
    ASSERT_EQ(holder->GetUserData(), named);
    // The test reads this with a raw pointer, so the count of 1 is the reference kept through the
    // holder's user data.
    EXPECT_EQ(named->GetReferenceCount(), 1);
    Core::MemoryFile file;
    // The save must succeed even though the named control is no longer in any tree.
    hud->Save(file);  // writes the named control whole
    EXPECT_FALSE(file.HasFailed());
}

TEST_F(HUDTest, AddControlRefusesLoopsAndControlsAlreadyInATree) {
    Recorder* a = AddTop("a", 0, 0, 100, 100);
    Recorder* b = AddChild(a, "b", 0, 0, 50, 50);
    Recorder* c = AddChild(b, "c", 0, 0, 20, 20);
    // All three calls are refused: adding an ancestor would make a loop, b cannot be its own
    // child, and c already has a parent.
    c->AddControl(a);  // a is c's ancestor
    b->AddControl(b);
    Core::SmartPointer<GUI::Control> other(CORE_NEW GUI::Control());
    other->AddControl(c);  // c already has a parent
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(other->GetChildCount(), 0);
    EXPECT_EQ(b->GetChildCount(), 1);
    // The tree must still update afterwards, without looping.
    Frames(2);  // the tree still updates without looping
}

TEST_F(HUDTest, CursorManagersMadeLaterDoNotTakeTheRootsPlace) {
    GUI::CursorManager* rootManager = hud->GetCursorManager();
    {
        // A manager made by name while the root exists does not replace the root's manager as the
        // global one.
        Core::ObjectPointer extra(Core::CreateObjectByName("GUI::CursorManager"));
        ASSERT_TRUE(extra);
        EXPECT_EQ(GUI::GetCursorManager(), rootManager);
    }
    EXPECT_EQ(GUI::GetCursorManager(), rootManager);
    // Destroying the root clears the global manager.
    hud.reset();
    EXPECT_EQ(GUI::GetCursorManager(), nullptr);
    {
        // With no root present, a lone manager becomes the global one, and destroying it clears
        // the global again.
        Core::ObjectPointer alone(Core::CreateObjectByName("GUI::CursorManager"));
        EXPECT_EQ(GUI::GetCursorManager(), alone.Get());
    }
    EXPECT_EQ(GUI::GetCursorManager(), nullptr);  // cleared by the manager it named
}

TEST(GUIRegistry, RegisteredClassesAndTheUnregisteredOnes) {
    for (const char* name : {"GUI::Control", "GUI::Cursor", "GUI::CursorManager"}) {
        Core::ObjectPointer object(Core::CreateObjectByName(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // The root and the geometry types cannot be made by name.
    for (const char* name : {"GUI::HUD", "GUI::NRectangle", "GUI::Graphics"})
        EXPECT_EQ(Core::CreateObjectByName(name), nullptr) << name;
}

}  // namespace
