#pragma once
// What buttons and radio buttons share: a control dressed in one nine-slice
// skin that follows the control's place, size, visibility, colour and
// opacity, and a look that follows the mouse and the focus. Every mouse and
// focus event of a disabled one stays silent and leaves its look. Only the
// concrete kinds are created.

#include "gui/Gui_Control.h"
#include "gui/Gui_GuiImage.h"

namespace GUI {

// What a skinned control shows; each kind maps a look to a skin record.
enum SkinLook : int32_t {
    LOOK_NORMAL = 0,
    LOOK_PRESSED = 1,
    LOOK_HOVERED = 2,
    LOOK_DISABLED = 3,
    LOOK_FOCUSED = 4,
    LOOK_COUNT = 5
};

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
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(const MouseEvent& event) override;
    void OnMouseUp(const MouseEvent& event) override;
    void Focus() override;
    void Unfocus() override;
    // Normal when enabled, else disabled, whatever else holds.
    void OnEnabledChanged() override;

    GuiImage* GetSkinImage() const { return m_skin.Get(); }

protected:
    SkinnedControl(const Math::Vector2D& position, float width, float height)
        : Control(position, width, height) {}
    // The named skin of the control's skins folder, at (0, 0).
    static Core::SmartPointer<GuiImage> MakeSkin(const char* name, float width, float height);
    virtual void ShowLook(int32_t look) = 0;

    Core::SmartPointer<GuiImage> m_skin;
};

}  // namespace GUI
