/*
 * Keeps a control's optional skin image in step with the control: position, visibility, colour,
 * size and opacity changes reach the skin only when one exists. The position, visibility and
 * colour setters call the base control first, while OnResize sizes the skin before the base runs.
 * Mouse and focus handlers act only while the control is effectively enabled, and they switch the
 * look through the concrete kind's ShowLook. ApplySkin builds the skin from m_skinName, cloning an
 * existing skin so that its settings carry over.
 */
#include "gui/Gui_SkinnedControl.h"

#include "gui/Gui_Paths.h"

namespace GUI {

SkinnedControl::~SkinnedControl() = default;

Core::SmartPointer<GuiImage> SkinnedControl::MakeSkin(const char* name, float width, float height) {
    // The image file comes from GetSkinFile of the given name.
    return Core::SmartPointer<GuiImage>(CORE_NEW GuiImage(GetSkinFile(Core::String(name)), Math::Vector2D(width, height)));
}

void SkinnedControl::SetPosition(const Math::Vector2D& position) {
    Control::SetPosition(position);
    if (m_skin) m_skin->SetPosition(GetAbsolutePosition());
}

void SkinnedControl::UpdatePosition() {
    if (m_skin) m_skin->SetPosition(GetAbsolutePosition());
    // Moves the control's own skin, then passes the update down to every child.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UpdatePosition();
}

void SkinnedControl::SetVisible(bool visible) {
    Control::SetVisible(visible);
    if (m_skin) m_skin->SetVisible(visible);
}

void SkinnedControl::SetModulationColor(const Math::Color& color) {
    Control::SetModulationColor(color);
    if (m_skin) m_skin->SetModulationColor(color);
}

void SkinnedControl::OnResize() {
    if (m_skin) {
        // The skin is resized before Control::OnResize runs.
        m_skin->SetWidth(m_width);
        m_skin->SetHeight(m_height);
    }
    Control::OnResize();
}

void SkinnedControl::OnOpacityChanged() {
    // Uses the effective opacity, and does not call the base control.
    if (m_skin) m_skin->SetOpacity(GetEffectiveOpacity());
}

void SkinnedControl::ApplySkin() {
    const Core::String file = GetSkinFile(m_skinName);
    if (m_skin)
        m_skin = m_skin->CloneWithName(file);
    else
        m_skin = CORE_NEW GuiImage(file, Math::Vector2D(m_width, m_height));
}

void SkinnedControl::ReservedEvent1() {
    if (IsEffectivelyEnabled()) Control::ReservedEvent1();
}

void SkinnedControl::OnAfterClick() {
    if (IsEffectivelyEnabled()) Control::OnAfterClick();
}

void SkinnedControl::OnAfterDoubleClick() {
    if (IsEffectivelyEnabled()) Control::OnAfterDoubleClick();
}

void SkinnedControl::OnMouseHover() {
    if (IsEffectivelyEnabled()) Control::OnMouseHover();
}

void SkinnedControl::OnMouseMove(const MouseEvent& event) {
    if (IsEffectivelyEnabled()) Control::OnMouseMove(event);
}

void SkinnedControl::OnMouseEnter() {
    if (!IsEffectivelyEnabled()) return;
    ShowLook(LOOK_HOVERED);
    Control::OnMouseEnter();
}

void SkinnedControl::OnMouseLeave() {
    if (!IsEffectivelyEnabled()) return;
    // Leaving shows the focused look if the control holds the focus, else the normal look.
    ShowLook(m_focused ? LOOK_FOCUSED : LOOK_NORMAL);
    Control::OnMouseLeave();
}

void SkinnedControl::OnMouseDown(const MouseEvent& event) {
    if (!IsEffectivelyEnabled()) return;
    ShowLook(LOOK_PRESSED);
    Control::OnMouseDown(event);
}

void SkinnedControl::OnMouseUp(const MouseEvent& event) {
    if (!IsEffectivelyEnabled()) return;
    // A release goes back to the hovered look, not the normal one.
    ShowLook(LOOK_HOVERED);
    Control::OnMouseUp(event);
}

void SkinnedControl::Focus() {
    if (!IsEffectivelyEnabled()) return;
    Control::Focus();
    // The focused look is shown only after the base Focus has run.
    ShowLook(LOOK_FOCUSED);
}

void SkinnedControl::Unfocus() {
    if (!IsEffectivelyEnabled()) return;
    Control::Unfocus();
    ShowLook(LOOK_NORMAL);
}

// Runs whether or not the control is enabled, unlike the handlers above, so disabling always shows
// the disabled look.
void SkinnedControl::OnEnabledChanged() { ShowLook(IsEffectivelyEnabled() ? LOOK_NORMAL : LOOK_DISABLED); }

}  // namespace GUI
