/*
 * Fills render contexts for GUI images and text and queues them for drawing. ImageEffect builds
 * one pass that modulates a clamped texture, tests depth without writing it, blends by source
 * alpha and drops texels of zero alpha. Graphics keeps two of these effects, nearest and linear,
 * plus a drawing state of colour, clip, depth, opacity, flips and smooth flag that Reset returns
 * to its defaults. A caller sets the state, fills a context with DrawImage or DrawText, which cut
 * geometry to the clip rectangle, then hands it to SubmitImage or SubmitText, as Form::Draw does.
 * Save and Load keep the state and the font's file name.
 */
#include "gui/Gui_Graphics.h"

#include <cmath>

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_StringRenderContext.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Paths.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_LightingState.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Technique.h"
#include "renderer/Renderer_TexturingState.h"

namespace GUI {

using Core::SmartPointer;

// ------------------------------------------------------------- ImageEffect

ImageEffect::ImageEffect() : filter(FILTER_NEAREST) {
    // Kept as a member so ApplyFilter can change the filter after the technique is built.
    textureUnit = CORE_NEW Renderer::TextureUnit0State();
    textureUnit->enabled = true;
    textureUnit->environmentMode = 2;  // modulate
    textureUnit->filter = filter;
    textureUnit->wrapS = 2;  // clamp to edge
    textureUnit->wrapT = 2;

    SmartPointer<Renderer::DepthBufferState> depth(CORE_NEW Renderer::DepthBufferState());
    depth->test = true;
    depth->compareFunction = 1;  // less
    // Depth is still tested, but GUI quads leave the depth buffer as it was for later quads.
    depth->write = false;

    SmartPointer<Renderer::AlphaBlendingState> blending(CORE_NEW Renderer::AlphaBlendingState());
    blending->enabled = true;
    blending->sourceFactor = Renderer::BLEND_SOURCE_ALPHA;
    blending->destinationFactor = Renderer::BLEND_ONE_MINUS_SOURCE_ALPHA;

    SmartPointer<Renderer::AlphaTestingState> alphaTest(CORE_NEW Renderer::AlphaTestingState());
    alphaTest->enabled = true;
    // Texels with alpha exactly 0 are discarded.
    alphaTest->compareFunction = 6;  // not equal
    alphaTest->reference = 0.0f;

    SmartPointer<Renderer::LightingState> lighting(CORE_NEW Renderer::LightingState());
    lighting->enabled = false;
    lighting->localViewer = true;
    lighting->globalAmbient = Math::Color(0.2f, 0.2f, 0.2f, 1.0f);

    SmartPointer<Renderer::Pass> pass(CORE_NEW Renderer::Pass());
    pass->AddState(textureUnit);
    pass->AddState(depth);
    pass->AddState(blending);
    pass->AddState(alphaTest);
    pass->AddState(lighting);
    SmartPointer<Renderer::Technique> technique(CORE_NEW Renderer::Technique());
    technique->AddPass(pass);
    // Run after the pass holds all its states.
    technique->BuildSavedStates();
    AddTechnique(technique);
}

ImageEffect::~ImageEffect() = default;

void ImageEffect::ApplyFilter() {
    if (textureUnit) textureUnit->filter = filter;
}

// ------------------------------------------------------ ImageRenderContext

ImageRenderContext::~ImageRenderContext() = default;

void ImageRenderContext::UpdateGeometry() {
    // Each geometry update starts from nearest filtering; ApplyFilter must be called afterwards to
    // use another filter.
    filter = FILTER_NEAREST;
    Engine::TextRenderContext::UpdateGeometry();
}

void ImageRenderContext::ApplyFilter() {
    // Only an ImageEffect takes the filter; other effects are left as they are.
    if (auto* image = dynamic_cast<ImageEffect*>(effect.Get())) {
        image->filter = filter;
        image->ApplyFilter();
    }
}

// ----------------------------------------------------------------- Graphics

Graphics* GetGraphics() { return Core::InstanceSlot<Graphics>::Get(); }

Graphics::Graphics() {
    // Two image effects, picked by the smooth flag in DrawImage; text always uses the nearest one.
    m_nearest = CORE_NEW ImageEffect();
    m_smoothEffect = CORE_NEW ImageEffect();
    m_smoothEffect->filter = FILTER_LINEAR;
    m_smoothEffect->ApplyFilter();
    m_texturedBlended = Renderer::Effect::CreateTexturedBlendedEffect();
    m_white = LoadPicture(GetSkinImageFile("White.png"));
    SetDefaults();
}

Graphics::~Graphics() { Core::InstanceSlot<Graphics>::Clear(this); }

void Graphics::SetDefaults() {
    m_color = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
    // Clipping defaults to the whole screen.
    m_clip = NRectangle(0.0f, 0.0f, GetScreenWidth(), GetScreenHeight());
    m_depth = 0.0f;
    m_opacity = 1.0f;
    m_stippleFactor = 1;
    m_stipplePattern = 0xAAAA;
    m_stipple = false;
    m_flipHorizontally = false;
    m_flipVertically = false;
    m_smooth = false;
}

void Graphics::Reset() { SetDefaults(); }

void Graphics::SetFont(const SmartPointer<Engine::BitmapFont>& font) { m_font = font; }

void Graphics::DrawImage(Engine::TextRenderContext& context, const TRectangle& rectangle,
                         const SmartPointer<Renderer::ITexture>& texture) {
    TRectangle clipped;
    // A rectangle wholly outside the clip leaves the context invisible, and SubmitImage then skips
    // it.
    if (!TRectangle::Clip(clipped, rectangle, m_clip)) {
        context.visible = false;
        return;
    }
    context.visible = true;
    context.effect = m_smooth ? m_smoothEffect.Get() : m_nearest.Get();
    context.texture = texture;
    // The colour's own alpha never reaches the quad: the opacity is its alpha.
    context.color = Math::Color(m_color.r, m_color.g, m_color.b, m_opacity);
    const float x = clipped.x;
    const float y = clipped.y;
    const float w = clipped.width;
    const float h = clipped.height;
    context.corners[0] = Math::Vector3D(x, y, 0.0f);
    context.corners[1] = Math::Vector3D(x + w, y, 0.0f);
    context.corners[2] = Math::Vector3D(x + w, y + h, 0.0f);
    context.corners[3] = Math::Vector3D(x, y + h, 0.0f);
    context.depth = m_depth;

    // The pair each corner takes, by (flip horizontally, flip vertically).
    static constexpr int32_t kFlips[2][2][4] = {
        {{0, 1, 2, 3}, {3, 2, 1, 0}},  // no horizontal flip: none, vertical
        {{1, 0, 3, 2}, {2, 3, 0, 1}},  // horizontal flip: alone, with vertical
    };
    // With a horizontal flip alone the order is 1, 0, 3, 2: corner 0 takes the coordinates of pair
    // 1 and corner 1 those of pair 0, swapping left and right.
    const int32_t* order = kFlips[m_flipHorizontally ? 1 : 0][m_flipVertically ? 1 : 0];
    for (int32_t k = 0; k < 4; ++k) {
        // The clipped rectangle's pairs are used, so a cut quad shows only the matching part of
        // the texture.
        context.textureCoordinates[2 * k] = clipped.pairs[order[k]].u;
        context.textureCoordinates[2 * k + 1] = clipped.pairs[order[k]].v;
    }
}

void Graphics::DrawText(Engine::StringRenderContext& context, float x, float y, const Core::String& text,
                        const Engine::BitmapFont* font) {
    // Cleared first, so a context left invisible holds no glyphs from an earlier string.
    context.positions.clear();
    context.textureCoordinates.clear();
    context.indices.clear();
    if (!font) {
        context.visible = false;
        return;
    }

    float width = 0.0f;
    float height = 0.0f;
    font->MeasureText(text, width, height);
    NRectangle box;
    // The whole string's measured box from (x, y) must meet the clip; otherwise nothing is built.
    if (!NRectangle::Intersect(box, NRectangle(x, y, width, height), m_clip)) {
        context.visible = false;
        return;
    }
    context.visible = true;

    // 16-bit indices address at most 16384 quads; a longer string is cut there.
    constexpr size_t kMaximumQuads = 65536 / 4;
    // Reserves for at most one quad per byte, capped at the index limit.
    const size_t reserved = std::min(text.size(), kMaximumQuads);
    context.positions.reserve(4 * reserved);
    context.textureCoordinates.reserve(8 * reserved);
    context.indices.reserve(6 * reserved);

    Engine::Glyph space;
    font->GetGlyph(' ', space);
    // Every glyph quad is a square of one cell on each side.
    const float cell = static_cast<float>(font->GetMetric(Engine::BitmapFont::CELL_SIZE));
    const float lineHeight = font->GetLineHeight();
    const Math::Color color(m_color.r, m_color.g, m_color.b, m_opacity);
    float penX = x;
    float lineY = y;
    uint32_t quads = 0;

    for (char byte : text) {
        // Characters are signed bytes; those outside the font use its first record.
        const int32_t character = static_cast<signed char>(byte);
        switch (character) {
            case '\t':
                // A tab advances four spaces and, like a space, makes no quad.
                penX += 4.0f * static_cast<float>(space.advance);
                continue;
            case ' ':
                penX += static_cast<float>(space.advance);
                continue;
            case '\n':
                // A new line goes down by one line height, with y decreasing, and back to x.
                lineY -= lineHeight;
                penX = x;
                continue;
            case '\r':
                continue;
            default:
                break;
        }
        Engine::Glyph glyph;
        font->GetGlyph(character, glyph);
        float window[8];
        font->GetGlyphTextureCoordinates(character, window);
        const float spacing = static_cast<float>(glyph.spacing);
        float offset = glyph.offset;
        // At the display's left edge the glyph keeps its exact offset and no spacing.
        if (penX != 0.0f) {
            offset = std::ceil(offset);
            penX += spacing;
        }
        const float start = penX;
        penX = start + static_cast<float>(glyph.advance);
        if (penX != 0.0f) penX -= spacing;

        TRectangle quad(start - offset, lineY, cell, cell);
        for (int32_t k = 0; k < 4; ++k) quad.pairs[k] = {window[2 * k], window[2 * k + 1]};
        TRectangle clipped;
        // A skipped glyph has still advanced the pen, so later glyphs keep their places.
        if (quads >= kMaximumQuads || !TRectangle::Clip(clipped, quad, m_clip)) continue;

        // These are written for each glyph but do not vary within the string.
        context.effect = m_nearest.Get();
        context.texture = font->GetTexture();
        context.color = color;
        context.depth = m_depth;
        const float cx = clipped.x;
        const float cy = clipped.y;
        const float cw = clipped.width;
        const float ch = clipped.height;
        context.positions.emplace_back(cx, cy, 0.0f);
        context.positions.emplace_back(cx + cw, cy, 0.0f);
        context.positions.emplace_back(cx + cw, cy + ch, 0.0f);
        context.positions.emplace_back(cx, cy + ch, 0.0f);
        for (const TRectangle::Pair& pair : clipped.pairs) {
            context.textureCoordinates.push_back(pair.u);
            context.textureCoordinates.push_back(pair.v);
        }
        // quads stays below 16384, so 4 * quads is at most 65532 and fits the 16-bit index; two
        // triangles, (0, 1, 2) and (0, 2, 3), cover the quad.
        const uint16_t base = static_cast<uint16_t>(4 * quads);
        for (uint16_t corner : {0, 1, 2, 0, 2, 3}) context.indices.push_back(static_cast<uint16_t>(base + corner));
        ++quads;
    }
}

void Graphics::SubmitImage(const SmartPointer<Engine::TextRenderContext>& context) {
    Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance();
    // Skipped when the context is null or invisible, or when no render queue exists.
    if (context && context->visible && queue) queue->SubmitScreenObject(SmartPointer<Engine::ScreenObject>(context.Get()));
}

void Graphics::SubmitText(const SmartPointer<Engine::StringRenderContext>& context) {
    Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance();
    if (context && context->visible && queue) queue->SubmitScreenObject(SmartPointer<Engine::ScreenObject>(context.Get()));
}

void Graphics::Save(Core::File& file) const {
    Math::WriteColor(file, m_color);
    m_clip.Write(file);
    Core::WriteFloat(file, m_depth);
    Core::WriteFloat(file, m_opacity);
    Core::WriteInt32(file, m_stippleFactor);
    // The 16-bit pattern is stored as signed and turned back to unsigned in Load, so every bit
    // pattern returns unchanged.
    Core::WriteInt16(file, static_cast<int16_t>(m_stipplePattern));
    Core::WriteBool(file, m_stipple);
    Core::WriteBool(file, m_flipHorizontally);
    Core::WriteBool(file, m_flipVertically);
    Core::WriteBool(file, m_smooth);
    // The font is saved by file name only, and the name is empty when no font is set.
    const Core::String name = m_font ? Core::GetFileName(m_font->GetPath()) : Core::String();
    Core::WriteString(file, name);
}

void Graphics::Load(Core::File& file) {
    Math::ReadColor(file, m_color);
    m_clip.Read(file);
    Core::ReadFloat(file, m_depth);
    Core::ReadFloat(file, m_opacity);
    Core::ReadInt32(file, m_stippleFactor);
    int16_t pattern = static_cast<int16_t>(m_stipplePattern);
    Core::ReadInt16(file, pattern);
    m_stipplePattern = static_cast<uint16_t>(pattern);
    Core::ReadBool(file, m_stipple);
    Core::ReadBool(file, m_flipHorizontally);
    Core::ReadBool(file, m_flipVertically);
    Core::ReadBool(file, m_smooth);
    Core::String name;
    Core::ReadString(file, name);
    // A failed read keeps the current font.
    if (file.HasFailed()) return;
    // The font is looked up again by name in the font cache.
    m_font = GetCachedFont(GetFontFile(name));
}

}  // namespace GUI
