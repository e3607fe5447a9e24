#include "gui/Gui_RadioButton.h"

#include "gui/Gui_HUD.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(RadioButton, "GUI::RadioButton")

RadioButton::RadioButton() : SkinnedControl(Math::Vector2D(), SIZE, SIZE) {
    if (IsRootLoading()) return;
    m_skin = MakeSkin("DefaultRadioButtonSkin", SIZE, SIZE);
    Show(m_focused ? RADIO_FOCUSED : RADIO_NORMAL);
}

RadioButton::~RadioButton() = default;

void RadioButton::Show(int32_t look) {
    if (m_skin) m_skin->SetState(RecordOf(look));
}

void RadioButton::AddCheckedEventHandler(EventHandler* handler) {
    if (handler) m_checkedEvent.emplace_back(handler);
}

void RadioButton::OnChecked() {
    // A handler may add handlers: walk by index.
    for (size_t i = 0; i < m_checkedEvent.size(); ++i) m_checkedEvent[i]->Invoke(this, nullptr);
}

void RadioButton::SetChecked(bool checked) {
    if (!m_checked && checked) {
        m_checked = true;
        OnChecked();
        if (m_parent) {
            // Handlers may change the children: walk by index, holding each.
            const ControlList& siblings = m_parent->GetChildren();
            for (size_t i = 0; i < siblings.size(); ++i) {
                Core::SmartPointer<Control> sibling = siblings[i];
                auto* radio = dynamic_cast<RadioButton*>(sibling.Get());
                if (radio && radio != this && radio->m_checked) radio->SetChecked(false);
            }
        }
    } else {
        m_checked = checked;
    }
    Show(m_focused ? RADIO_FOCUSED : IsEffectivelyEnabled() ? RADIO_NORMAL : RADIO_DISABLED);
}

// ------------------------------------------------------------------ events

void RadioButton::OnClick() {
    if (!IsEffectivelyEnabled()) return;
    SetChecked(true);
    Control::OnClick();
}

void RadioButton::OnMouseEnter() {
    if (!IsEffectivelyEnabled()) return;
    Show(RADIO_HOVERED);
    Control::OnMouseEnter();
}

void RadioButton::OnMouseLeave() {
    if (!IsEffectivelyEnabled()) return;
    Show(m_focused ? RADIO_FOCUSED : RADIO_NORMAL);
    Control::OnMouseLeave();
}

void RadioButton::OnMouseDown(const MouseEvent& event) {
    if (!IsEffectivelyEnabled()) return;
    Show(RADIO_PRESSED);
    Control::OnMouseDown(event);
}

void RadioButton::OnMouseUp(const MouseEvent& event) {
    if (!IsEffectivelyEnabled()) return;
    Show(RADIO_HOVERED);
    Control::OnMouseUp(event);
}

void RadioButton::Focus() {
    if (!IsEffectivelyEnabled()) return;
    Control::Focus();
    Show(RADIO_FOCUSED);
}

void RadioButton::Unfocus() {
    if (!IsEffectivelyEnabled()) return;
    Control::Unfocus();
    Show(RADIO_NORMAL);
}

void RadioButton::OnEnabledChanged() { Show(IsEffectivelyEnabled() ? RADIO_NORMAL : RADIO_DISABLED); }

void RadioButton::Draw(float) {
    if (!IsEffectivelyVisible() || !m_skin) return;
    m_skin->SetDepth(m_depth);
    m_skin->Draw(GetDrawClipRectangle());
}

// ------------------------------------------------------------- persistence

void RadioButton::Save(Core::File& file) {
    Control::Save(file);
    Core::WriteObjectPointer(file, m_skin);
    Core::WriteBool(file, m_checked);
}

void RadioButton::Load(Core::File& file) {
    Control::Load(file);
    Core::ReadObjectPointer(file, m_skin);
    Core::ReadBool(file, m_checked);
}

}  // namespace GUI
