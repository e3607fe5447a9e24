/*
 * A skinned GUI button whose skin state follows a table that maps each visual state to a skin
 * record. UpdateSkinState looks up the record for m_visualState, and Draw calls it before drawing
 * the skin, then the centred text and, when m_focusGoesToParent is set, a centred arrow image.
 * Save and Load write and read the state table, visual state and skin in one order; Load then
 * recreates the arrow resources, which are never saved.
 */
#include "gui/Gui_Button.h"

#include <algorithm>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_StringRenderContext.h"
#include "engine/Engine_TextRenderContext.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Paths.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_ITexture.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(Button, "GUI::Button")

Button::Button() : SkinnedControl(Math::Vector2D(), DEFAULT_SIZE, DEFAULT_SIZE) {
    // When IsRootLoading reports true no defaults are built; Load supplies the table, state and
    // skin and then calls LoadArrows.
    if (IsRootLoading()) return;
    std::copy(std::begin(DEFAULT_STATE_TABLE), std::end(DEFAULT_STATE_TABLE), m_stateTable);
    m_visualState = m_focused ? BUTTON_FOCUSED : BUTTON_NORMAL;
    m_skin = MakeSkin("DefaultButtonSkin", 75.0f, 25.0f);
    LoadArrows();
    SetFont(Core::String("DefaultFont"));
}

Button::~Button() = default;

// Called by the constructor and by a successful Load; each call creates a new arrow context and
// reloads both pictures.
void Button::LoadArrows() {
    m_arrowContext = CORE_NEW Engine::TextRenderContext();
    m_arrowPicture = LoadPicture(GetOverlayFile(Core::String("ComboDown.png")));
    m_disabledArrowPicture = LoadPicture(GetOverlayFile(Core::String("ComboDownDisabled.png")));
}

// ------------------------------------------------------------------ states

void Button::SetStateRecord(int32_t visualState, int32_t record) {
    // Out-of-range states are ignored, so the table is never written past its end.
    if (visualState >= 0 && visualState < BUTTON_VISUAL_STATE_COUNT) m_stateTable[visualState] = record;
}

int32_t Button::GetStateRecord(int32_t visualState) const {
    // -1 marks an out-of-range state.
    return visualState >= 0 && visualState < BUTTON_VISUAL_STATE_COUNT ? m_stateTable[visualState] : -1;
}

void Button::UpdateSkinState() {
    // A null skin or an out-of-range state leaves the skin's state unchanged.
    if (m_skin && m_visualState >= 0 && m_visualState < BUTTON_VISUAL_STATE_COUNT)
        m_skin->SetState(m_stateTable[m_visualState]);
}

void Button::RefreshSkin() {
    // The state is set first so the positions and slices are built for it.
    UpdateSkinState();
    if (!m_skin) return;
    m_skin->SetPositions();
    m_skin->BuildSlices();
}

// ------------------------------------------------------------------ events

void Button::OnClick() {
    // A disabled button swallows the click.
    if (IsEffectivelyEnabled()) Control::OnClick();
}

void Button::Focus() {
    if (!IsEffectivelyEnabled()) return;
    Control::Focus();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // While the left button is held over the button, focus is taken but the visual state is kept.
    if (IsControlUnderMouse() && mouse && mouse->IsPressed(0)) return;
    m_visualState = BUTTON_FOCUSED;
}

// ----------------------------------------------------------------- drawing

void Button::Draw(float) {
    if (!IsEffectivelyVisible()) return;
    UpdateSkinState();
    if (m_skin) m_skin->SetDepth(m_depth);
    const NRectangle clip = GetDrawClipRectangle();
    if (m_skin) m_skin->Draw(clip);
    Graphics* graphics = GetGraphics();
    if (!graphics) return;
    const float opacity = GetEffectiveOpacity();

    // Text needs a skin, since its box is the skin's centre slice.
    if (!m_text.empty() && m_skin) {
        const TRectangle& centre = m_skin->GetSlice(GuiImage::SLICE_CENTRE);
        NRectangle textClip;
        // The text clip is the centre slice cut down to the control's clip.
        NRectangle::Intersect(textClip, centre, clip);
        graphics->Reset();
        graphics->SetOpacity(opacity);
        graphics->SetClipRectangle(textClip);
        graphics->SetColor(IsEffectivelyEnabled()
                               ? m_textModulationColor
                               : Math::Color(DISABLED_TEXT_RED, DISABLED_TEXT_GREEN, DISABLED_TEXT_BLUE, 1.0f));
        graphics->SetDepth(m_depth + TEXT_DEPTH_OFFSET);
        float x = centre.x;
        float y = centre.y;
        if (const Engine::BitmapFont* font = m_font.Get()) {
            float width = 0.0f;
            float height = 0.0f;
            font->MeasureText(m_text, width, height);
            const float lineHeight = font->GetLineHeight();
            // Centres only when the text fits: centre width 75 and text width 55 move x right by
            // 10; wider text starts at the slice's left edge.
            if (centre.width - width > 0.0f) x += (centre.width - width) * 0.5f;
            if (centre.height - lineHeight > 0.0f) y += (centre.height - lineHeight) * 0.5f;
        }
        // The indent is added after centring, fitted or not.
        x += TEXT_INDENT;
        graphics->DrawText(*m_textContext, x, y, m_text, m_font.Get());
        graphics->SubmitText(m_textContext);
    }

    if (m_focusGoesToParent && m_arrowContext) {
        graphics->Reset();
        graphics->SetOpacity(opacity);
        graphics->SetClipRectangle(clip);
        graphics->SetDepth(m_depth + ARROW_DEPTH_OFFSET);
        graphics->SetSmooth(true);
        graphics->SetColor(m_modulationColor);
        const float pictureWidth = m_arrowPicture ? static_cast<float>(m_arrowPicture->GetWidth()) : 0.0f;
        // The arrow square is the smallest of width, height and picture width: a 75 by 25 button
        // with a 16-wide picture gets side 16 at offset 29.5, 4.5; with no picture the side is 0.
        const float side = std::min({m_width, m_height, pictureWidth});
        const Math::Vector2D absolute = GetAbsolutePosition();
        const TRectangle rectangle(absolute.x + (m_width - side) * 0.5f, absolute.y + (m_height - side) * 0.5f, side,
                                   side);
        graphics->DrawImage(*m_arrowContext, rectangle,
                            IsEffectivelyEnabled() ? m_arrowPicture : m_disabledArrowPicture);
        graphics->SubmitImage(m_arrowContext);
    }
}

// ------------------------------------------------------------- persistence

void Button::Save(Core::File& file) {
    Control::Save(file);
    // Table rows, then visual state, then skin; Load reads them in exactly this order.
    for (int32_t record : m_stateTable) Core::WriteInt32(file, record);
    Core::WriteInt32(file, m_visualState);
    Core::WriteObjectPointer(file, m_skin);
}

void Button::Load(Core::File& file) {
    Control::Load(file);
    for (int32_t& record : m_stateTable) Core::ReadInt32(file, record);
    Core::ReadInt32(file, m_visualState);
    Core::ReadObjectPointer(file, m_skin);
    // After a failed read the arrows are not loaded; Draw draws the arrow only when m_arrowContext
    // is set.
    if (file.HasFailed()) return;
    LoadArrows();
}

}  // namespace GUI
