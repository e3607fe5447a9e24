/*
 * Implements the radio button, a skinned control whose skin record follows both its look and its
 * checked flag. Clicking an enabled button checks it: this raises the checked event, then unchecks
 * the other checked radio buttons under the same parent, then raises the click. Save and Load
 * carry the control part, the skin and the flag in one order.
 */
#include "gui/Gui_RadioButton.h"

#include "gui/Gui_HUD.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(RadioButton, "GUI::RadioButton")

RadioButton::RadioButton() : SkinnedControl(Math::Vector2D(), SIZE, SIZE) {
    // While the root loads a save, Load supplies the skin and look, so none is made here.
    if (IsRootLoading()) return;
    m_skin = MakeSkin("DefaultRadioButtonSkin", SIZE, SIZE);
    ShowLook(m_focused ? LOOK_FOCUSED : LOOK_NORMAL);
}

RadioButton::~RadioButton() = default;

void RadioButton::ShowLook(int32_t look) {
    // Maps look index k to the k-th record; RecordOf adds 5 when checked, so RADIO_NORMAL (1)
    // becomes record 6.
    static constexpr int32_t kRecords[LOOK_COUNT] = {RADIO_NORMAL, RADIO_PRESSED, RADIO_HOVERED, RADIO_DISABLED,
                                                     RADIO_FOCUSED};
    if (m_skin && look >= 0 && look < LOOK_COUNT) m_skin->SetState(RecordOf(kRecords[look]));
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
                // The sibling takes the else branch, so it only clears its flag and updates its
                // look, with no event and no further walk.
                if (radio && radio != this && radio->m_checked) radio->SetChecked(false);
            }
        }
    } else {
        m_checked = checked;
    }
    // Runs on every call so the skin switches between its checked and unchecked records at once.
    ShowLook(m_focused ? LOOK_FOCUSED : IsEffectivelyEnabled() ? LOOK_NORMAL : LOOK_DISABLED);
}

// ------------------------------------------------------------------ events

void RadioButton::OnClick() {
    if (!IsEffectivelyEnabled()) return;
    SetChecked(true);
    Control::OnClick();
}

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
    // Reads in the order Save writes; a change to one needs the same change to the other.
    Control::Load(file);
    Core::ReadObjectPointer(file, m_skin);
    Core::ReadBool(file, m_checked);
}

}  // namespace GUI
