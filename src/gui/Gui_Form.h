#pragma once
// The window of the GUI: a control with a caption bar and three borders
// drawn from a nine-slice skin, a close button, a picture filling its client
// area and a caption text. It can be dragged by its caption, be modal, and
// shows a dimmed colour while it is not the active form; a modal form that
// is pressed around flashes for a moment.

#include <cstdint>

#include "gui/Gui_Control.h"

namespace Engine {
class TextRenderContext;
}
namespace Renderer {
class ITexture;
}

namespace GUI {

class Button;
class GuiImage;

class Form : public Control {
    CORE_DECLARE_OBJECT(Form)

public:
    // The records of a form skin.
    enum SkinRecord : int32_t {
        SKIN_CAPTION = 0,
        SKIN_LEFT_BORDER = 1,
        SKIN_RIGHT_BORDER = 2,
        SKIN_BOTTOM_BORDER = 3,
        SKIN_CLOSE_NORMAL = 4,  // also disabled and focused
        SKIN_CLOSE_PRESSED = 5,
        SKIN_CLOSE_HOVERED = 6
    };
    static constexpr float DEFAULT_FORM_SIZE = 256.0f;
    static constexpr float DEFAULT_CAPTION_HEIGHT = 32.0f;
    static constexpr float DEFAULT_BORDER = 8.0f;
    // The close button is the caption less this, within the bounds below.
    static constexpr float CLOSE_BUTTON_MARGIN = 2.0f;
    static constexpr float CLOSE_BUTTON_MINIMUM = 2.0f;
    static constexpr float CLOSE_BUTTON_MAXIMUM = 20.0f;
    // Flashing: the colour flips every BLINK_PERIOD seconds for ATTENTION_TIME.
    static constexpr float BLINK_PERIOD = 0.1f;
    static constexpr float ATTENTION_TIME = 0.8f;
    static constexpr const char* CLOSE_BUTTON_NAME = "CloseCloseClose";

    // The default form of 256 x 256 at (0, 0); while the GUI root loads, a
    // bare form for Load.
    Form();
    ~Form() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Also hooks the close button to Close again: callbacks are not saved.
    void Load(Core::File& file) override;

    using Control::SetPosition;
    using Control::SetVisible;
    void SetPosition(const Math::Vector2D& position) override;
    void SetVisible(bool visible) override;
    void OnMouseUp(const MouseEvent& event) override;
    // A press on the caption starts a drag.
    void OnMouseDown(const MouseEvent& event) override;
    void OnResize() override;
    void ApplySkin() override;
    // Moves a dragged form with the mouse.
    void PreUpdate(float dt) override;
    void Draw(float dt) override;
    Math::Vector2D GetClientOffset() override { return Math::Vector2D(m_leftBorderWidth, m_bottomBorderHeight); }
    void UpdatePosition() override;
    void OnOpacityChanged() override;
    // Passes the focus out of the form's children; the form keeps its own.
    void Unfocus() override;
    void UpdateClientRectangle() override;
    // Runs when the GUI root takes the form.
    virtual void OnAdded() {}
    // Runs when the form closes, before its destruction is queued.
    virtual void OnClose() {}

    // OnClose, then the form's destruction is queued.
    void Close();
    // The close button's click handler.
    void Close(Control* sender, const MouseEvent* event);
    void SetModal(bool modal);
    bool GetModal() const { return m_modal; }
    // Starts the flashing when it is not running.
    void RequestAttention() { m_attention = true; }
    bool HasAttention() const { return m_attention; }
    void SetPicture(const Core::String& name);
    const Core::String& GetPictureName() const { return m_pictureName; }
    void SetShowOnlyControls(bool value);
    bool GetShowOnlyControls() const { return m_showOnlyControls; }
    void SetCloseButtonVisible(bool value);
    bool GetCloseButtonVisible() const { return m_closeButtonVisible; }
    void SetInactiveModulationColor(const Math::Color& color) { m_inactiveModulationColor = color; }
    const Math::Color& GetInactiveModulationColor() const { return m_inactiveModulationColor; }
    float GetCaptionHeight() const { return m_captionHeight; }
    float GetBottomBorderHeight() const { return m_bottomBorderHeight; }
    float GetLeftBorderWidth() const { return m_leftBorderWidth; }
    float GetRightBorderWidth() const { return m_rightBorderWidth; }
    // Each stores the value and lays the form out again.
    void SetCaptionHeight(float value) { SetFrame(m_captionHeight, value); }
    void SetBottomBorderHeight(float value) { SetFrame(m_bottomBorderHeight, value); }
    void SetLeftBorderWidth(float value) { SetFrame(m_leftBorderWidth, value); }
    void SetRightBorderWidth(float value) { SetFrame(m_rightBorderWidth, value); }
    bool IsDragging() const { return m_dragging; }
    const Math::Vector2D& GetDragOffset() const { return m_dragOffset; }
    bool GetBlinkPhase() const { return m_blinkPhase; }

    Button* GetCloseButton() const { return m_closeButton.Get(); }
    GuiImage* GetCaptionImage() const { return m_captionImage.Get(); }
    GuiImage* GetBottomBorderImage() const { return m_bottomBorderImage.Get(); }
    GuiImage* GetLeftBorderImage() const { return m_leftBorderImage.Get(); }
    GuiImage* GetRightBorderImage() const { return m_rightBorderImage.Get(); }
    Renderer::ITexture* GetPicture() const { return m_picture.Get(); }

    // The mouse is on the caption bar (cut by the parent's client area).
    bool IsMouseOverCaption();
    void LayoutSkinImages();
    void SizeCloseButton();
    void PlaceCloseButton();
    void PlaceSkinImages();

    // Script bindings ("Form").
    int32_t Close(lua_State* state);
    int32_t SetModal(lua_State* state);
    int32_t GetModal(lua_State* state);
    int32_t SetShowOnlyControls(lua_State* state);
    int32_t GetShowOnlyControls(lua_State* state);
    int32_t SetPicture(lua_State* state);
    int32_t GetPicture(lua_State* state);
    int32_t SetInactiveModulationColor(lua_State* state);
    int32_t GetInactiveModulationColor(lua_State* state);
    int32_t SetCloseButtonVisible(lua_State* state);
    int32_t GetCloseButtonVisible(lua_State* state);
    int32_t SetCaptionHeight(lua_State* state);
    int32_t GetCaptionHeight(lua_State* state);
    int32_t SetBottomBorderHeight(lua_State* state);
    int32_t GetBottomBorderHeight(lua_State* state);
    int32_t SetLeftBorderWidth(lua_State* state);
    int32_t GetLeftBorderWidth(lua_State* state);
    int32_t SetRightBorderWidth(lua_State* state);
    int32_t GetRightBorderWidth(lua_State* state);

private:
    void SetFrame(float& field, float value);
    void UpdateCloseButtonVisibility();
    void HookCloseButton();
    GuiImage* SkinImage(int32_t index) const;

    Core::SmartPointer<GuiImage> m_captionImage;
    Core::SmartPointer<GuiImage> m_bottomBorderImage;
    Core::SmartPointer<GuiImage> m_leftBorderImage;
    Core::SmartPointer<GuiImage> m_rightBorderImage;
    Core::SmartPointer<Button> m_closeButton;
    Core::String m_pictureName;
    Core::SmartPointer<Engine::TextRenderContext> m_pictureContext;
    Core::SmartPointer<Renderer::ITexture> m_picture;
    bool m_closeButtonVisible = false;
    bool m_showOnlyControls = false;
    bool m_attention = false;
    bool m_blinkPhase = false;
    bool m_modal = false;
    float m_blinkTimer = 0.0f;
    float m_attentionTimer = 0.0f;
    float m_captionHeight = 0.0f;
    float m_bottomBorderHeight = 0.0f;
    float m_leftBorderWidth = 0.0f;
    float m_rightBorderWidth = 0.0f;
    Math::Color m_inactiveModulationColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_dragging = false;
    Math::Vector2D m_dragOffset;
};

}  // namespace GUI
