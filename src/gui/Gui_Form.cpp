/*
 * Builds the GUI window out of four skin images, a close button and a picture, and keeps them laid
 * out from the four frame fields. The constructor creates the caption, bottom, left and right
 * images from one skin file and hooks the button's click to Close. Every later change of size,
 * frame, skin or position reruns the layout helpers, and the button is sized before it is placed
 * because placing reads its size. Draw tints the images by activity and flashing, then draws the
 * picture into the client area and the caption text. Save and Load write the same fields in the
 * same order, and Load hooks the close button again.
 */
#include "gui/Gui_Form.h"

#include <algorithm>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_StringRenderContext.h"
#include "engine/Engine_TextRenderContext.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Paths.h"
#include "input/Input_Mouse.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(Form, "GUI::Form")

namespace {

constexpr const char* kDefaultSkin = "DefaultFormSkin";

}  // namespace

Form::Form() : Control(Math::Vector2D(), DEFAULT_SIZE, DEFAULT_SIZE) {
    // During a root load the members keep their header defaults and no images or button exist;
    // Load fills them.
    if (IsRootLoading()) return;
    m_captionHeight = DEFAULT_CAPTION_HEIGHT;
    m_bottomBorderHeight = DEFAULT_BORDER;
    m_leftBorderWidth = DEFAULT_BORDER;
    m_rightBorderWidth = DEFAULT_BORDER;
    m_modal = false;
    m_width = DEFAULT_FORM_SIZE;
    m_height = DEFAULT_FORM_SIZE;

    const Core::String skin = GetSkinFile(Core::String(kDefaultSkin));
    // The side borders fill the height between caption and bottom border: 256 - 32 - 8 = 216 with
    // the defaults.
    const float sideHeight = m_height - m_captionHeight - m_bottomBorderHeight;
    // Each piece holds a reference to its member, so the loop below assigns the form's own smart
    // pointers.
    struct Piece {
        Core::SmartPointer<GuiImage>& image;
        Math::Vector2D size;
        int32_t record;
    } pieces[] = {
        {m_captionImage, {m_width, m_captionHeight}, SKIN_CAPTION},
        {m_bottomBorderImage, {m_width, m_bottomBorderHeight}, SKIN_BOTTOM_BORDER},
        {m_leftBorderImage, {m_leftBorderWidth, sideHeight}, SKIN_LEFT_BORDER},
        {m_rightBorderImage, {m_rightBorderWidth, sideHeight}, SKIN_RIGHT_BORDER},
    };
    for (Piece& piece : pieces) {
        piece.image = CORE_NEW GuiImage(skin, piece.size);
        // Selects which record of the skin file this image shows.
        piece.image->SetState(piece.record);
    }

    m_dragging = false;
    m_closeButton = CORE_NEW Button();
    // Sizing comes first because PlaceCloseButton subtracts the button's current width and height.
    SizeCloseButton();
    PlaceCloseButton();
    m_closeButton->SetSkin(Core::String(kDefaultSkin));
    // One record per button visual state; three of the five states share the normal record.
    const int32_t records[BUTTON_VISUAL_STATE_COUNT] = {SKIN_CLOSE_NORMAL, SKIN_CLOSE_PRESSED, SKIN_CLOSE_HOVERED,
                                                        SKIN_CLOSE_NORMAL, SKIN_CLOSE_NORMAL};
    for (int32_t state = 0; state < BUTTON_VISUAL_STATE_COUNT; ++state) m_closeButton->SetStateRecord(state, records[state]);
    // Applied once all five records are set.
    m_closeButton->RefreshSkin();
    m_closeButton->SetTabStop(false);
    m_closeButton->SetClipMode(CLIP_PARENT);
    m_closeButton->SetName(Core::String(CLOSE_BUTTON_NAME));
    m_closeButton->SetEnterClicks(false);
    // AddEventHandler skips a callback that is already listed, so calling this again from Load
    // adds no second Close.
    HookCloseButton();
    AddControl(m_closeButton.Get());

    m_pictureName = GetSkinImageFile(Core::String("Gray.png"));
    m_picture = LoadPicture(m_pictureName);
    m_pictureContext = CORE_NEW Engine::TextRenderContext();
    // Goes through the override, which also places the four skin images at the form's absolute
    // position.
    SetPosition(m_position);
    SetFont(Core::String("DefaultFont"));

    m_blinkTimer = 0.0f;
    m_attentionTimer = 0.0f;
    m_closeButtonVisible = true;
    m_showOnlyControls = false;
    m_attention = false;
    m_blinkPhase = true;
    // Colours are given as 0 to 255 channel values divided by 255.
    m_modulationColor = Math::Color(2.0f / 255.0f, 106.0f / 255.0f, 254.0f / 255.0f, 1.0f);
    m_inactiveModulationColor = Math::Color(129.0f / 255.0f, 169.0f / 255.0f, 232.0f / 255.0f, 1.0f);
}

Form::~Form() {
    // The close button may outlive the form (a script or a saved block can
    // hold it): it must not call back into a form that is gone.
    if (m_closeButton) {
        EventList& list = m_closeButton->GetEventList(EVENT_CLICK);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const auto& handler) {
                                      // A callback of any other type fails the cast and is kept,
                                      // as is a Form callback bound to another form.
                                      auto* call = dynamic_cast<MemberFunction1Param<Form, Control*>*>(handler.get());
                                      return call && call->object == this;
                                  }),
                   list.end());
    }
}

void Form::HookCloseButton() {
    // Does nothing while the button does not exist, as in a form made during a root load and not
    // yet loaded.
    if (m_closeButton) GUI::AddEventHandler(m_closeButton->GetEventList(EVENT_CLICK), this, &Form::Close);
}

GuiImage* Form::SkinImage(int32_t index) const {
    const Core::SmartPointer<GuiImage>* images[] = {&m_captionImage, &m_bottomBorderImage, &m_leftBorderImage,
                                                    &m_rightBorderImage};
    // Index 0 to 3 gives caption, bottom, left, right; LayoutSkinImages, PlaceSkinImages, Draw and
    // Save all count in this order, which is not the order of SkinRecord.
    return images[index]->Get();
}

// -------------------------------------------------------------- behaviour

void Form::Close() {
    // OnClose runs while the form is still whole; Destroy comes last.
    OnClose();
    Destroy();
}

// The sender and mouse event are ignored.
void Form::Close(Control*, const MouseEvent*) { Close(); }

void Form::SetModal(bool modal) {
    // An unchanged value returns early, so the HUD is not touched.
    if (modal == m_modal) return;
    m_modal = modal;
    HUD* hud = GetHUD();
    // Without a HUD only the flag changes.
    if (!hud) return;
    if (modal) {
        // The previous modal form's flag is cleared directly so that only one form holds it; the
        // HUD slot then points at this form.
        if (auto* previous = dynamic_cast<Form*>(hud->GetModalForm()); previous && previous != this)
            previous->m_modal = false;
        hud->SetModalForm(this);
    } else if (hud->GetModalForm() == this) {
        hud->SetModalForm(nullptr);
    }
}

void Form::SetPicture(const Core::String& name) {
    // Each call reloads the texture and makes a fresh render context, even for the current name.
    m_pictureName = name;
    m_picture = LoadPicture(name);
    m_pictureContext = CORE_NEW Engine::TextRenderContext();
}

void Form::SetShowOnlyControls(bool value) {
    m_showOnlyControls = value;
    UpdateCloseButtonVisibility();
}

void Form::SetCloseButtonVisible(bool value) {
    m_closeButtonVisible = value;
    UpdateCloseButtonVisibility();
}

void Form::UpdateCloseButtonVisibility() {
    // Shown only when all three hold: the flag is set, the form is effectively visible, and the
    // form is not in show-only-controls mode.
    if (m_closeButton) m_closeButton->SetVisible(m_closeButtonVisible && IsEffectivelyVisible() && !m_showOnlyControls);
}

// SetPosition first places the skin images with the new frame value; then the images are sized,
// the button is sized before it is placed, and UpdatePosition moves the children.
void Form::SetFrame(float& field, float value) {
    field = value;
    SetPosition(m_position);
    LayoutSkinImages();
    SizeCloseButton();
    PlaceCloseButton();
    UpdatePosition();
}

bool Form::IsMouseOverCaption() {
    const Math::Vector2D absolute = GetAbsolutePosition();
    // The caption is the strip at the high-y end: a form at y 100, 256 high with a 32 caption, has
    // it from y 324 to 356.
    NRectangle caption(absolute.x, absolute.y + m_height - m_captionHeight, m_width, m_captionHeight);
    // Cut by the parent's clipped client area, so a part hidden by the parent does not start a
    // drag.
    if (m_parent) NRectangle::Intersect(caption, caption, m_parent->GetClippedClientRectangle());
    const Math::Vector2D mouse = GetMousePosition();
    return caption.Contains(mouse.x, mouse.y);
}

void Form::LayoutSkinImages() {
    const float sideHeight = m_height - m_captionHeight - m_bottomBorderHeight;
    const Math::Vector2D sizes[] = {{m_width, m_captionHeight},
                                    {m_width, m_bottomBorderHeight},
                                    {m_leftBorderWidth, sideHeight},
                                    {m_rightBorderWidth, sideHeight}};
    for (int32_t i = 0; i < 4; ++i) {
        if (GuiImage* image = SkinImage(i)) {
            image->SetWidth(sizes[i].x);
            image->SetHeight(sizes[i].y);
        }
    }
}

void Form::SizeCloseButton() {
    if (!m_closeButton) return;
    // Caption less the margin, kept within 2 to 20: a 32 caption gives 30, clamped to 20; a 3
    // caption gives 1, raised to 2.
    const float side = std::clamp(m_captionHeight - CLOSE_BUTTON_MARGIN, CLOSE_BUTTON_MINIMUM, CLOSE_BUTTON_MAXIMUM);
    m_closeButton->SetControlSize(side, side);
}

void Form::PlaceCloseButton() {
    if (!m_closeButton) return;
    // Relative to the form; with the defaults and a 20 by 20 button, both coordinates are 256 - 8
    // - 20 - 2 = 226.
    m_closeButton->SetPosition(m_width - m_leftBorderWidth - m_closeButton->GetWidth() - CLOSE_BUTTON_MARGIN,
                               m_height - m_bottomBorderHeight - m_closeButton->GetHeight() - CLOSE_BUTTON_MARGIN);
}

void Form::PlaceSkinImages() {
    const Math::Vector2D a = GetAbsolutePosition();
    // In the order of SkinImage. For a form at (0, 0) with defaults: caption (0, 224), bottom (0,
    // 0), left (0, 8), right (248, 8).
    const Math::Vector2D places[] = {{a.x, a.y + m_height - m_captionHeight},
                                     {a.x, a.y},
                                     {a.x, a.y + m_bottomBorderHeight},
                                     {a.x + m_width - m_rightBorderWidth, a.y + m_bottomBorderHeight}};
    for (int32_t i = 0; i < 4; ++i) {
        if (GuiImage* image = SkinImage(i)) image->SetPosition(places[i]);
    }
}

// ------------------------------------------------------------ overrides

void Form::SetPosition(const Math::Vector2D& position) {
    // The base call comes first because PlaceSkinImages reads the absolute position it updates.
    Control::SetPosition(position);
    PlaceSkinImages();
}

void Form::SetVisible(bool visible) {
    // The base call comes first because UpdateCloseButtonVisibility reads the effective visibility
    // it changes.
    Control::SetVisible(visible);
    UpdateCloseButtonVisibility();
}

void Form::OnMouseDown(const MouseEvent& event) {
    if (IsMouseOverCaption() && !m_showOnlyControls) {
        m_dragging = true;
        // The offset is the grab point inside the form: a form at (100, 100) pressed at (150, 330)
        // keeps (50, 230), so when the mouse reaches (160, 340) PreUpdate moves it to (110, 110).
        m_dragOffset = GetMousePosition() - m_position;
    } else {
        m_dragging = false;
        m_dragOffset = Math::Vector2D();
    }
    // The base handler runs after the drag state is set.
    Control::OnMouseDown(event);
}

void Form::OnMouseUp(const MouseEvent& event) {
    if (m_dragging) {
        m_dragging = false;
        m_dragOffset = Math::Vector2D();
    }
    Control::OnMouseUp(event);
}

void Form::PreUpdate(float) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // Moves only while a drag is on and the mouse reports movement; Load restores a drag in
    // progress as well.
    if (m_dragging && mouse && mouse->IsMoved()) SetPosition(GetMousePosition() - m_dragOffset);
}

void Form::OnResize() {
    // Sizes first, then SetPosition places the resized images; the base handler runs last.
    LayoutSkinImages();
    SizeCloseButton();
    PlaceCloseButton();
    SetPosition(m_position);
    Control::OnResize();
}

void Form::ApplySkin() {
    const Core::String file = GetSkinFile(m_skinName);
    for (Core::SmartPointer<GuiImage>* image : {&m_captionImage, &m_bottomBorderImage, &m_leftBorderImage, &m_rightBorderImage}) {
        // Each existing image is replaced by a copy that uses the new skin file; a null image
        // stays null.
        if (*image) *image = (*image)->CloneWithName(file);
    }
    if (m_closeButton) m_closeButton->SetSkin(m_skinName);
    // Places the replaced images at the form's position.
    SetPosition(m_position);
}

void Form::UpdatePosition() {
    PlaceSkinImages();
    // Skin images first, then each child from the form's new position.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UpdatePosition();
}

void Form::OnOpacityChanged() {
    // The four images and the close button take the form's effective opacity.
    const float opacity = GetEffectiveOpacity();
    for (int32_t i = 0; i < 4; ++i) {
        if (GuiImage* image = SkinImage(i)) image->SetOpacity(opacity);
    }
    if (m_closeButton) m_closeButton->SetOpacity(opacity);
}

void Form::Unfocus() {
    // A disabled form leaves its own focus index and its children as they are.
    if (!IsEffectivelyEnabled()) return;
    ResetFocusIndex();
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Unfocus();
}

void Form::UpdateClientRectangle() {
    // The area inside the borders: a 256 by 256 form with defaults gives 240 by 216, starting 8
    // right and 8 up, as GetClientOffset reports.
    m_clientRectangle = NRectangle(m_rectangle.x + m_leftBorderWidth, m_rectangle.y + m_bottomBorderHeight,
                                   m_rectangle.width - m_leftBorderWidth - m_rightBorderWidth,
                                   m_rectangle.height - m_captionHeight - m_bottomBorderHeight);
}

void Form::Draw(float dt) {
    // While nothing is drawn, the flash timers do not advance either.
    if (m_showOnlyControls || !IsEffectivelyVisible()) return;
    const bool active = IsActiveForm();
    Math::Color color = active ? m_modulationColor : m_inactiveModulationColor;
    // Flashing runs only while the form is active.
    if (active && m_attention) {
        m_blinkTimer += dt;
        if (m_blinkTimer > BLINK_PERIOD) {
            m_blinkTimer = 0.0f;
            m_blinkPhase = !m_blinkPhase;
        }
        // Blink phase true shows the inactive colour, so a new flash starts on it.
        color = m_blinkPhase ? m_inactiveModulationColor : m_modulationColor;
        m_attentionTimer += dt;
        // After 0.8 seconds the flash stops and every flash field returns to its start: timers at
        // 0, phase true, active colour.
        if (m_attentionTimer > ATTENTION_TIME) {
            m_attentionTimer = 0.0f;
            m_blinkTimer = 0.0f;
            color = m_modulationColor;
            m_attention = false;
            m_blinkPhase = true;
        }
    }

    // Skin images are clipped to the parent's client rectangle, or to the whole screen for a form
    // without a parent.
    const NRectangle clip =
        m_parent ? m_parent->GetClientRectangle() : NRectangle(0.0f, 0.0f, GetScreenWidth(), GetScreenHeight());
    for (int32_t i = 0; i < 4; ++i) {
        if (GuiImage* image = SkinImage(i)) {
            image->SetDepth(m_depth);
            image->SetModulationColor(color);
            image->Draw(clip);
        }
    }

    Graphics* graphics = GetGraphics();
    if (!graphics) return;
    // Clears the colour, clip, flips and other state left by earlier drawing.
    graphics->Reset();
    // The caption image's opacity, which OnOpacityChanged set to the effective opacity; without a
    // caption image, the effective opacity directly.
    graphics->SetOpacity(m_captionImage ? m_captionImage->GetOpacity() : GetEffectiveOpacity());
    graphics->SetDepth(m_depth);
    graphics->SetSmooth(true);
    if (m_pictureContext) {
        // The picture fills the clipped client area with smooth filtering, which is switched off
        // again before the text.
        graphics->DrawImage(*m_pictureContext, TRectangle(m_clippedClientRectangle), m_picture);
        graphics->SubmitImage(m_pictureContext);
    }
    graphics->SetSmooth(false);

    // The caption text needs the caption image's centre slice, so nothing more is drawn without
    // it.
    if (!m_captionImage) return;
    const TRectangle& centre = m_captionImage->GetSlice(GuiImage::SLICE_CENTRE);
    graphics->SetClipRectangle(centre);
    graphics->SetFont(m_font);
    graphics->SetDepth(m_depth + Button::TEXT_DEPTH_OFFSET);
    graphics->SetColor(m_textModulationColor);
    const float lineHeight = m_font ? m_font->GetLineHeight() : 0.0f;
    // Centres the line in the slice: a 24 high slice and a 16 high line give an offset of 4; a
    // line taller than the slice starts at the slice's y.
    const float y = lineHeight < centre.height ? centre.y + (centre.height - lineHeight) / 2.0f : centre.y;
    graphics->DrawText(*m_textContext, centre.x, y, m_text, m_font.Get());
    graphics->SubmitText(m_textContext);
}

// ------------------------------------------------------------ persistence

void Form::Save(Core::File& file) {
    // The field order here must match Load's exactly.
    Control::Save(file);
    for (int32_t i = 0; i < 4; ++i) Core::WriteObjectPointer(file, SkinImage(i));
    Core::WriteObjectPointer(file, m_closeButton);
    Core::WriteString(file, m_pictureName);
    for (bool flag : {m_closeButtonVisible, m_showOnlyControls, m_attention, m_blinkPhase, m_modal})
        Core::WriteBool(file, flag);
    for (float value : {m_blinkTimer, m_attentionTimer, m_captionHeight, m_bottomBorderHeight, m_leftBorderWidth,
                        m_rightBorderWidth})
        Core::WriteFloat(file, value);
    Math::WriteColor(file, m_inactiveModulationColor);
    Core::WriteBool(file, m_dragging);
    Math::WriteVector2D(file, m_dragOffset);
}

void Form::Load(Core::File& file) {
    Control::Load(file);
    for (Core::SmartPointer<GuiImage>* image : {&m_captionImage, &m_bottomBorderImage, &m_leftBorderImage, &m_rightBorderImage})
        Core::ReadObjectPointer(file, *image);
    Core::ReadObjectPointer(file, m_closeButton);
    Core::ReadString(file, m_pictureName);
    for (bool* flag : {&m_closeButtonVisible, &m_showOnlyControls, &m_attention, &m_blinkPhase, &m_modal})
        Core::ReadBool(file, *flag);
    for (float* value : {&m_blinkTimer, &m_attentionTimer, &m_captionHeight, &m_bottomBorderHeight, &m_leftBorderWidth,
                         &m_rightBorderWidth})
        Core::ReadFloat(file, *value);
    Math::ReadColor(file, m_inactiveModulationColor);
    Core::ReadBool(file, m_dragging);
    Math::ReadVector2D(file, m_dragOffset);
    // A failed read leaves the picture, the context and the hook untouched.
    if (file.HasFailed()) return;
    // An empty name keeps the current texture.
    if (!m_pictureName.empty()) m_picture = LoadPicture(m_pictureName);
    // Render contexts are not saved, so a fresh one is made.
    m_pictureContext = CORE_NEW Engine::TextRenderContext();
    HookCloseButton();
}

}  // namespace GUI
