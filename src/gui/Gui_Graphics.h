#pragma once
// The GUI's one drawing object and its two helpers. Every picture and string
// the GUI shows becomes a screen-space render context for the render queue's
// overlay pass; Graphics holds the drawing settings (colour, opacity, depth,
// clip rectangle, flips, filtering) and turns a textured rectangle or a string
// into a context's geometry, clipped before anything is stored. Every draw
// runs Reset, the setters it needs, DrawImage or DrawText, then Submit.

#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_TextRenderContext.h"
#include "gui/Gui_Rectangle.h"
#include "math/Math_Color.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {
class BitmapFont;
class StringRenderContext;
}  // namespace Engine

namespace Renderer {
class ITexture;
class TextureUnit0State;
}  // namespace Renderer

namespace GUI {

// Texture filters of the GUI's effects and image contexts.
enum ImageFilter : int32_t { FILTER_NEAREST = 0, FILTER_LINEAR = 1 };

// The effect GUI pictures and text are drawn with: modulated texture clamped
// at its edges, depth test without writes, alpha blending, fragments of alpha
// 0 discarded, lighting off.
class ImageEffect : public Renderer::Effect {
public:
    ImageEffect();
    ~ImageEffect() override;

    // Copies the filter into the texture-unit state.
    void ApplyFilter();
    void UpdateStates() override { ApplyFilter(); }

    int32_t filter;
    Core::SmartPointer<Renderer::TextureUnit0State> textureUnit;
};

// The context of one piece of a skin picture. Its filter is written into the
// effect it holds just before it is drawn; only UpdateGeometry writes the
// filter, and always 0, so image contexts draw with nearest filtering.
class ImageRenderContext : public Engine::TextRenderContext {
public:
    ImageRenderContext() : filter(FILTER_NEAREST) {}
    ~ImageRenderContext() override;

    void UpdateGeometry() override;
    void BeforeDraw() override { ApplyFilter(); }
    void ApplyFilter();

    int32_t filter;
};

class Graphics {
public:
    // Creates the two image effects, the textured blended effect and the
    // white texture, then the defaults.
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Every setting back to its default (the clip rectangle to the whole
    // display); the effects, the font and the white texture stay.
    void Reset();

    void SetClipRectangle(const NRectangle& rectangle) { m_clip = NRectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height); }
    void SetDepth(float depth) { m_depth = depth; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    // Red, green and blue of what is drawn; the alpha comes from the opacity.
    void SetColor(const Math::Color& color) { m_color = color; }
    void SetSmooth(bool smooth) { m_smooth = smooth; }
    void SetFlipHorizontally(bool flip) { m_flipHorizontally = flip; }
    void SetFlipVertically(bool flip) { m_flipVertically = flip; }
    void SetFont(const Core::SmartPointer<Engine::BitmapFont>& font);

    const NRectangle& GetClipRectangle() const { return m_clip; }
    float GetDepth() const { return m_depth; }
    float GetOpacity() const { return m_opacity; }
    const Math::Color& GetColor() const { return m_color; }
    bool IsSmooth() const { return m_smooth; }
    Engine::BitmapFont* GetFont() const { return m_font.Get(); }
    ImageEffect* GetNearestEffect() const { return m_nearest.Get(); }
    ImageEffect* GetSmoothEffect() const { return m_smoothEffect.Get(); }

    // Fills the context with the rectangle cut to the clip rectangle; a
    // rectangle of which less than 1 x 1 remains leaves it without geometry.
    void DrawImage(Engine::TextRenderContext& context, const TRectangle& rectangle,
                   const Core::SmartPointer<Renderer::ITexture>& texture);
    // Lays the text out from the pen at (x, y) in the font, one clipped quad
    // per drawn character. A line feed moves down a line and back to x, a tab
    // advances four spaces; other characters outside the font draw as its
    // first record.
    void DrawText(Engine::StringRenderContext& context, float x, float y, const Core::String& text,
                  const Engine::BitmapFont* font);
    // Hands a context with geometry to the render queue's overlay.
    void SubmitImage(const Core::SmartPointer<Engine::TextRenderContext>& context);
    void SubmitText(const Core::SmartPointer<Engine::StringRenderContext>& context);

    // Colour, clip rectangle, depth, opacity, stipple, flips, smooth, font
    // name. Load takes the font of that name from the font cache.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

private:
    void SetDefaults();

    Math::Color m_color;
    Core::SmartPointer<ImageEffect> m_nearest;
    Core::SmartPointer<ImageEffect> m_smoothEffect;
    Core::SmartPointer<Renderer::Effect> m_texturedBlended;  // held, not drawn with
    Core::SmartPointer<Engine::BitmapFont> m_font;
    Core::SmartPointer<Renderer::ITexture> m_white;  // held, not drawn with
    NRectangle m_clip;
    float m_depth;
    float m_opacity;
    int32_t m_stippleFactor;
    uint16_t m_stipplePattern;
    bool m_stipple;
    bool m_flipHorizontally;
    bool m_flipVertically;
    bool m_smooth;
};

// The drawing object of the current GUI root, or null.
Graphics* GetGraphics();

}  // namespace GUI
