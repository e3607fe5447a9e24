// The per-frame update of a control: the mouse and the keyboard, its events,
// activation, selection, focus and tab order. A control compares itself with
// what the GUI root found in its previous update (the control under the
// mouse, the pressed control), so it never hit-tests the mouse itself.

#include <algorithm>

#include "gui/Gui_Control.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Lists.h"
#include "gui/Gui_RadioButton.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace GUI {

namespace {

// Runs each control's input handling once per frame. Update goes parent before children. It first
// brings a requested child to the front and applies queued child removals. After a layout change
// it settles focus and the radio group. It then compares this control with the HUD's control under
// the mouse and pressed control to raise enter, leave, hover, move, press and release events, and
// finally updates its children and draws. A press sends focus, activation and selection through
// OnMouseDown, which may hand them to the parent. Focus moves through a parent's tab order in two
// steps: SelectFocus or AdvanceFocus picks the index, then ApplyFocus moves the focus flags.
bool AnyButton(Input::Mouse* mouse, bool (Input::Mouse::*query)(int32_t)) {
    return mouse && ((mouse->*query)(0) || (mouse->*query)(1) || (mouse->*query)(2));
}

// The first of buttons 0 and 1 for which the query holds, else 2.
int32_t ButtonOf(Input::Mouse* mouse, bool (Input::Mouse::*query)(int32_t)) {
    // Dereferences the mouse unchecked, so both callers first pass AnyButton, which proves the
    // mouse exists and some button matches.
    if ((mouse->*query)(0)) return MOUSE_EVENT_LEFT;
    if ((mouse->*query)(1)) return MOUSE_EVENT_MIDDLE;
    return MOUSE_EVENT_RIGHT;
}

MouseEvent MakeEvent(int32_t button, const Math::Vector2D& position) {
    MouseEvent event;
    event.button = button;
    event.x = position.x;
    event.y = position.y;
    return event;
}

}  // namespace

// ------------------------------------------------------------------- events

void Control::AddEventHandler(EventKind kind, EventHandler* handler) {
    // Null handlers and out-of-range kinds are ignored; adding the same handler twice makes it run
    // twice per event.
    if (handler && kind >= 0 && kind < EVENT_COUNT) m_events[kind].emplace_back(handler);
}

void Control::Raise(EventKind kind, const MouseEvent* event) {
    // A handler may add handlers: walk by index.
    EventList& list = m_events[kind];
    // Handlers run in the order they were added, each given this control and the event pointer,
    // which the argument-less On methods leave at its default.
    for (size_t i = 0; i < list.size(); ++i) list[i]->Invoke(this, event);
}

// Each of these wrappers only raises its matching event list.
void Control::OnClick() { Raise(EVENT_CLICK); }
void Control::OnDoubleClick() { Raise(EVENT_DOUBLE_CLICK); }
void Control::ReservedEvent1() { Raise(EVENT_RESERVED_1); }
void Control::OnAfterClick() { Raise(EVENT_AFTER_CLICK); }
void Control::OnAfterDoubleClick() { Raise(EVENT_AFTER_DOUBLE_CLICK); }
void Control::OnMouseEnter() { Raise(EVENT_MOUSE_ENTER); }
void Control::OnMouseHover() { Raise(EVENT_MOUSE_HOVER); }
void Control::OnMouseLeave() { Raise(EVENT_MOUSE_LEAVE); }
void Control::OnMouseMove(const MouseEvent& event) { Raise(EVENT_MOUSE_MOVE, &event); }
void Control::OnMouseUp(const MouseEvent& event) { Raise(EVENT_MOUSE_UP, &event); }
void Control::ReservedEvent2(const MouseEvent& event) { Raise(EVENT_RESERVED_2, &event); }
void Control::OnResize() { Raise(EVENT_RESIZE); }

// Focus moves first. With m_focusGoesToParent the parent takes this control's place, and the
// grandparent focuses the parent's tab slot. A root control instead tells the HUD's focused
// control that the root was pressed. Otherwise the parent focuses this control's tab slot.
// ApplyFocus runs only when SelectFocus actually changed the index.
void Control::OnMouseDown(const MouseEvent& event) {
    HUD* hud = GetHUD();
    if (m_focusGoesToParent) {
        if (m_parent && m_parent->m_parent) {
            Control* grandparent = m_parent->m_parent;
            if (grandparent->SelectFocus(m_parent->m_tabIndex)) grandparent->ApplyFocus();
        }
    } else if (!m_parent) {
        if (Control* focused = hud ? hud->GetFocusedControl() : nullptr) focused->OnRootMouseDown();
    } else if (m_parent->SelectFocus(m_tabIndex)) {
        m_parent->ApplyFocus();
    }

    // Activation follows the same hand-off. A control that has a parent is selected, while a root
    // only restores its earlier selection.
    if (m_focusGoesToParent && m_parent) {
        m_parent->Activate();
        if (m_parent->m_parent)
            m_parent->Select();
        else
            m_parent->RestoreSelection();
    } else {
        Activate();
        if (m_parent)
            Select();
        else
            RestoreSelection();
    }
    // Raised last, so handlers already see the updated focus and selection.
    Raise(EVENT_MOUSE_DOWN, &event);
}

// -------------------------------------------------------------------- focus

bool Control::IsEligibleForFocus(int32_t index) {
    // Any index outside the tab order, including -1 for no focus, is never eligible.
    if (index < 0 || static_cast<size_t>(index) >= m_tabOrder.size()) return false;
    Control* entry = m_tabOrder[static_cast<size_t>(index)].Get();
    return entry->IsEffectivelyEnabled() && entry->IsEffectivelyVisible();
}

void Control::Focus() {
    // A disabled control refuses focus; an enabled one also replaces whatever control the HUD had
    // focused.
    if (!IsEffectivelyEnabled()) return;
    m_focused = true;
    if (HUD* hud = GetHUD()) hud->SetFocusedControl(this);
}

void Control::Unfocus() {
    // A disabled control returns early and keeps m_focused set. The HUD's focus is cleared only if
    // it still points here, so a control that was focused in the meantime stays focused.
    if (!IsEffectivelyEnabled()) return;
    m_focused = false;
    HUD* hud = GetHUD();
    if (hud && hud->GetFocusedControl() == this) hud->SetFocusedControl(nullptr);
}

void Control::FocusNext() {
    if (AdvanceFocus()) ApplyFocus();
}

bool Control::AdvanceFocus() {
    const uint32_t count = static_cast<uint32_t>(m_tabOrder.size());
    bool any = false;
    // Proves that some entry is eligible before searching, because the do-while below would never
    // end if none were.
    for (uint32_t i = 0; i < count && !any; ++i) any = IsEligibleForFocus(static_cast<int32_t>(i));
    if (!any) return false;
    m_previousFocusIndex = m_focusIndex;
    // Unsigned, so that -1 (no focus) is followed by 0.
    uint32_t index = static_cast<uint32_t>(m_focusIndex);
    do {
        // For example, with count 3 and index 2, (2 + 1) % 3 gives 0, wrapping to the first entry;
        // ineligible entries are stepped over.
        index = (index + 1u) % count;
    } while (!IsEligibleForFocus(static_cast<int32_t>(index)));
    m_focusIndex = static_cast<int32_t>(index);
    // False when the only eligible entry is the one already focused, so FocusNext then skips
    // ApplyFocus.
    return m_focusIndex != m_previousFocusIndex;
}

bool Control::SelectFocus(int32_t index) {
    // Rejects the current index, an empty tab order and any ineligible index. On success it only
    // records the change, so ApplyFocus must follow for focus to move.
    if (index == m_focusIndex || m_tabOrder.empty() || !IsEligibleForFocus(index)) return false;
    m_previousFocusIndex = m_focusIndex;
    m_focusIndex = index;
    return true;
}

void Control::ApplyFocus() {
    // If the current index is not eligible nothing happens, and the previous entry keeps its focus
    // too.
    if (m_tabOrder.empty() || !IsEligibleForFocus(m_focusIndex)) return;
    // Unfocuses the previous entry only when it differs from the current one and is a valid index.
    if (m_previousFocusIndex != m_focusIndex && m_previousFocusIndex != -1 &&
        static_cast<size_t>(m_previousFocusIndex) < m_tabOrder.size() && m_previousFocusIndex >= 0)
        m_tabOrder[static_cast<size_t>(m_previousFocusIndex)]->Unfocus();
    m_tabOrder[static_cast<size_t>(m_focusIndex)]->Focus();
}

void Control::FocusFirst() {
    for (size_t i = 0; i < m_tabOrder.size(); ++i) {
        if (IsEligibleForFocus(static_cast<int32_t>(i))) {
            // Both indices are set to the same entry, so a later ApplyFocus finds no previous
            // entry to unfocus. With no eligible entry, both indices stay unchanged.
            m_focusIndex = m_previousFocusIndex = static_cast<int32_t>(i);
            m_tabOrder[i]->Focus();
            return;
        }
    }
}

// ------------------------------------------------------------------- update

bool Control::ModalConditionHolds() const {
    const HUD* hud = GetHUD();
    const Control* modal = hud ? hud->GetModalForm() : nullptr;
    // True when there is no modal form, or when this control is the modal form or its direct
    // child; deeper descendants of the modal form do not pass.
    return !modal || modal == this || modal == m_parent;
}

void Control::Update(float dt) {
    HUD* hud = GetHUD();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();

    // The requested child moves to the end of m_children, so it is updated last. The request is
    // dropped even when the child is no longer here.
    if (m_childToFront) {
        auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [this](const auto& child) { return child == m_childToFront.Get(); });
        if (found != m_children.end()) {
            // Held in a local before the erase so the child outlives its removal from the list.
            Core::SmartPointer<Control> front = *found;
            m_children.erase(found);
            m_children.push_back(front);
        }
        m_childToFront.Release();
    }

    // The counter is shared, so each control updated later in the frame sees a larger value.
    GetDepthCounter() += 1.0f;
    UpdateDepth();

    if (!m_pendingRemovals.empty()) {
        // The queue is moved out first, so removals queued while these run wait for the next
        // update instead of changing the list being walked.
        ControlList removals = std::move(m_pendingRemovals);
        m_pendingRemovals.clear();
        for (const auto& removal : removals) {
            Control* child = removal.Get();
            // A control queued for its own removal is skipped.
            if (child == this) continue;
            EraseAll(m_children, child);
            EraseAll(m_tabOrder, child);
            SortTabOrder();
            // Held without a reference: they must not outlive the child's place here.
            if (m_lastAddedChild == child) m_lastAddedChild = nullptr;
            if (m_selectedChild == child) m_selectedChild = nullptr;
            if (hud) hud->UnregisterControl(child);
        }
    }

    if (m_layoutPending) {
        // After a layout change, the first eligible entry takes focus and a radio group with
        // nothing checked gets a checked button.
        FocusFirst();
        CheckRadioGroup();
        m_layoutPending = false;
    }

    m_mouseOver = hud && hud->GetControlUnderMouse() == this;
    m_mousePosition = GetMousePosition();

    // Tab is read only by the active root form, which cycles its own tab order.
    if (!m_parent && hud && hud->GetActiveForm() == this && keyboard && keyboard->IsTriggered(Input::KEY_TAB))
        FocusNext();
    // Return clicks a focused control that has m_enterClicks set, through the same OnClick the
    // mouse uses, but without the after-click event or double-click timing.
    if (ModalConditionHolds() && m_focused && m_enterClicks && keyboard && keyboard->IsTriggered(Input::KEY_RETURN))
        OnClick();

    // Both as the root found them in its previous update.
    const bool top = hud && hud->GetControlUnderMouse() == this;
    // True when nothing is pressed or this control is pressed, so while a press is held elsewhere
    // this control neither hovers, receives presses nor gets its leave event.
    const bool captured = !hud || !hud->GetPressedControl() || hud->GetPressedControl() == this;

    if (top && captured && ModalConditionHolds() && IsEffectivelyEnabled() && m_mouseOver) {
        if (CursorManager* manager = hud->GetCursorManager()) manager->SetCursor(m_cursor.Get());
    }
    if (top && captured && ModalConditionHolds() && m_mouseOver && !m_hovered) {
        m_hovered = true;
        OnMouseEnter();
    }
    // Leave does not need top, since the control is no longer under the mouse. Enter and leave
    // flip m_hovered, so each fires once per crossing.
    if (captured && ModalConditionHolds() && !m_mouseOver && m_hovered) {
        m_hovered = false;
        OnMouseLeave();
    }
    if (top && captured) {
        if (ModalConditionHolds() && m_mouseOver) {
            // A mouse that has not moved raises hover on every frame it rests here. Movement
            // raises move instead, reporting left, then right, then middle, or none.
            if (m_mousePosition == m_previousMousePosition) {
                OnMouseHover();
            } else {
                int32_t button = MOUSE_EVENT_NONE;
                if (mouse && mouse->IsPressed(0))
                    button = MOUSE_EVENT_LEFT;
                else if (mouse && mouse->IsDown(2))
                    button = MOUSE_EVENT_RIGHT;
                else if (mouse && mouse->IsDown(1))
                    button = MOUSE_EVENT_MIDDLE;
                OnMouseMove(MakeEvent(button, m_mousePosition));
            }
        }
        // Checked whenever the control is top and captured, even while a modal form is open, so
        // HandlePress can flash that form.
        HandlePress();
    }

    // While a click is pending, the timer adds each frame's dt until it passes
    // m_doubleClickMaximum, and then the pending click expires. For example, with a maximum of 0.5
    // and dt of 0.2 the timer reads 0.2, 0.4, 0.6, and it is reset on the next frame.
    if (m_clickTimer > m_doubleClickMaximum) {
        m_clickTimer = 0.0f;
        m_clickPending = false;
    } else if (m_clickPending) {
        m_clickTimer += dt;
    }

    // The pressed control handles the release even when the mouse has left it, so the press always
    // ends.
    if (hud && hud->GetPressedControl() == this) HandleRelease();

    // Stored after the events so the next frame can tell hover from move.
    m_previousMousePosition = m_mousePosition;

    PreUpdate(dt);
    // Children update, and so draw, before this control's own Draw call.
    UpdateChildren(dt);
    Draw(dt);
}

void Control::CheckRadioGroup() {
    RadioButton* first = nullptr;
    for (const auto& child : m_children) {
        // Looks only at direct children. If any radio button is already checked nothing changes;
        // otherwise the first enabled one is checked. For example, with A disabled and B and C
        // enabled, all unchecked, B gets checked.
        auto* radio = dynamic_cast<RadioButton*>(child.Get());
        if (!radio) continue;
        if (radio->GetChecked()) return;
        if (!first && radio->IsEffectivelyEnabled()) first = radio;
    }
    if (first) first->SetChecked(true);
}

void Control::HandlePress() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!m_mouseOver || !AnyButton(mouse, &Input::Mouse::IsDown)) return;
    HUD* hud = GetHUD();
    Control* modal = hud ? hud->GetModalForm() : nullptr;
    // A press on a control that is neither the modal form nor its direct child flashes the modal
    // form and does not press this control.
    if (modal && modal != this && modal != m_parent) {
        hud->FlashModalForm();
        return;
    }
    m_pressed = true;
    OnMouseDown(MakeEvent(ButtonOf(mouse, &Input::Mouse::IsDown), m_mousePosition));
}

void Control::HandleRelease() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // Needs a press that started here and a released button.
    if (!ModalConditionHolds() || !m_pressed || !AnyButton(mouse, &Input::Mouse::IsUp)) return;
    m_pressed = false;
    // A release away from the control ends the press and raises mouse up, but no click.
    if (m_hovered) {
        // A release within m_doubleClickMinimum..m_doubleClickMaximum of a pending click becomes a
        // double click and clears the pending state, so a third release starts a new single click.
        // For example, with 0.05..0.5, two releases 0.3 apart give a click and then a double
        // click.
        if (m_clickPending && m_doubleClickMinimum <= m_clickTimer && m_clickTimer <= m_doubleClickMaximum) {
            m_clickPending = false;
            OnDoubleClick();
            OnAfterDoubleClick();
        } else {
            m_clickPending = true;
            OnClick();
            OnAfterClick();
        }
        // The timer restarts from every hovered release.
        m_clickTimer = 0.0f;
    }
    OnMouseUp(MakeEvent(ButtonOf(mouse, &Input::Mouse::IsUp), m_mousePosition));
}

void Control::UpdateChildren(float dt) {
    // Events may append children: walk by index, holding each child.
    for (size_t i = 0; i < m_children.size(); ++i) {
        Core::SmartPointer<Control> child = m_children[i];
        child->Update(dt);
    }
}

}  // namespace GUI
