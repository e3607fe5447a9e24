#pragma once
// What buttons and radio buttons share: a control dressed in one nine-slice
// skin that follows the control's place, size, visibility, colour and
// opacity, and whose hover, move and after-click events stay silent while
// the control is disabled. Only the concrete kinds are created.

#include "gui/Gui_Control.h"
#include "gui/Gui_GuiImage.h"

namespace GUI {

class SkinnedControl : public Control {
public:
    ~SkinnedControl() override;

    using Control::SetModulationColor;
    using Control::SetPosition;
    using Control::SetVisible;
    // The skin goes to the control's absolute place, so a child's skin
    // lies where the child is hit.
    void SetPosition(const Math::Vector2D& position) override;
    void UpdatePosition() override;
    void SetVisible(bool visible) override;
    void SetModulationColor(const Math::Color& color) override;
    void OnResize() override;
    void OnOpacityChanged() override;
    // A new skin picture that keeps the old skin's settings.
    void ApplySkin() override;
    void ReservedEvent1() override;
    void OnAfterClick() override;
    void OnAfterDoubleClick() override;
    void OnMouseHover() override;
    void OnMouseMove(const MouseEvent& event) override;

    GuiImage* GetSkinImage() const { return m_skin.Get(); }

protected:
    SkinnedControl(const Math::Vector2D& position, float width, float height)
        : Control(position, width, height) {}
    // The named skin of the control's skins folder, at (0, 0).
    static Core::SmartPointer<GuiImage> MakeSkin(const char* name, float width, float height);

    Core::SmartPointer<GuiImage> m_skin;
};

}  // namespace GUI
