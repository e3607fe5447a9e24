#pragma once
// A push button: a nine-slice skin whose record follows the mouse and the
// focus, a centred text, and, for a button whose focus goes to its parent
// (the arrow of a drop-down), a down-arrow overlay. Within one button the
// skin is drawn first, the arrow above it and the text on top.

#include <cstdint>

#include "gui/Gui_SkinnedControl.h"

namespace Engine {
class TextRenderContext;
}
namespace Renderer {
class ITexture;
}

namespace GUI {

// What the button shows; the state table maps each to a skin record.
enum ButtonVisualState : int32_t {
    BUTTON_NORMAL = LOOK_NORMAL,
    BUTTON_PRESSED = LOOK_PRESSED,
    BUTTON_HOVERED = LOOK_HOVERED,
    BUTTON_DISABLED = LOOK_DISABLED,
    BUTTON_FOCUSED = LOOK_FOCUSED,
    BUTTON_VISUAL_STATE_COUNT = LOOK_COUNT
};

class Button : public SkinnedControl {
    CORE_DECLARE_OBJECT(Button)

public:
    // Skins for buttons hold: 0 normal, 1 pressed, 2 hovered, 3 focused, 4 disabled.
    static constexpr int32_t DEFAULT_STATE_TABLE[BUTTON_VISUAL_STATE_COUNT] = {0, 1, 2, 4, 3};
    // The text of a disabled button.
    static constexpr float DISABLED_TEXT_RED = 172.0f / 255.0f;
    static constexpr float DISABLED_TEXT_GREEN = 168.0f / 255.0f;
    static constexpr float DISABLED_TEXT_BLUE = 153.0f / 255.0f;
    // Above the skin: the arrow, then the text.
    static constexpr float ARROW_DEPTH_OFFSET = 0.01f;
    static constexpr float TEXT_DEPTH_OFFSET = 0.1f;
    // The text starts this far right of where centring puts it.
    static constexpr float TEXT_INDENT = 2.0f;

    // A 64 x 64 control at (0, 0) in "DefaultFont" with the 75 x 25
    // "DefaultButtonSkin"; while the GUI root loads, a bare button for Load.
    Button();
    ~Button() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // Nothing while the button is disabled.
    void OnClick() override;
    // A press focuses the button it lands on: that keeps showing pressed.
    void Focus() override;
    void Draw(float dt) override;

    // The skin record shown for a visual state; states outside 0..4 are ignored.
    void SetStateRecord(int32_t visualState, int32_t record);
    int32_t GetStateRecord(int32_t visualState) const;
    int32_t GetVisualState() const { return m_visualState; }
    // The skin takes the record of the visual state.
    void UpdateSkinState();
    // UpdateSkinState, then the skin's pieces placed and sized again.
    void RefreshSkin();

    Engine::TextRenderContext* GetArrowContext() const { return m_arrowContext.Get(); }
    Renderer::ITexture* GetArrowPicture() const { return m_arrowPicture.Get(); }

protected:
    // The look is the visual state; the skin takes its record at the next draw.
    void ShowLook(int32_t look) override { m_visualState = look; }

private:
    void LoadArrows();

    int32_t m_stateTable[BUTTON_VISUAL_STATE_COUNT] = {};
    int32_t m_visualState = BUTTON_NORMAL;
    Core::SmartPointer<Engine::TextRenderContext> m_arrowContext;
    Core::SmartPointer<Renderer::ITexture> m_arrowPicture;
    Core::SmartPointer<Renderer::ITexture> m_disabledArrowPicture;
};

}  // namespace GUI
