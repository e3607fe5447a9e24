/*
 * Implements the screen quad. Reset gives it its default shape: fixed indices for two triangles, a
 * triangle-list primitive, identity matrices and opaque black. The copy constructor and assignment
 * carry every field over, including the fixed-size corner, coordinate and index arrays.
 */
#include "engine/Engine_TextRenderContext.h"

#include <algorithm>

#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Engine {

TextRenderContext::TextRenderContext() { Reset(); }

TextRenderContext::TextRenderContext(const TextRenderContext& other)
    : ScreenObject(other),
      effect(other.effect),
      texture(other.texture),
      worldMatrix(other.worldMatrix),
      textureMatrix(other.textureMatrix),
      color(other.color),
      depth(other.depth),
      visible(other.visible),
      primitiveType(other.primitiveType) {
    // Arrays cannot go in the initialiser list, so they are copied here: 4 corners, 8 texture
    // floats, 6 indices.
    std::copy(other.corners, other.corners + 4, corners);
    std::copy(other.textureCoordinates, other.textureCoordinates + 8, textureCoordinates);
    std::copy(other.indices, other.indices + 6, indices);
}

TextRenderContext& TextRenderContext::operator=(const TextRenderContext& other) {
    // Self-assignment returns at once.
    if (this == &other) return *this;
    effect = other.effect;
    texture = other.texture;
    worldMatrix = other.worldMatrix;
    textureMatrix = other.textureMatrix;
    std::copy(other.corners, other.corners + 4, corners);
    std::copy(other.textureCoordinates, other.textureCoordinates + 8, textureCoordinates);
    color = other.color;
    std::copy(other.indices, other.indices + 6, indices);
    depth = other.depth;
    visible = other.visible;
    primitiveType = other.primitiveType;
    return *this;
}

TextRenderContext::~TextRenderContext() = default;

Core::SmartPointer<Renderer::Effect> TextRenderContext::GetEffect() { return effect; }
Core::SmartPointer<Renderer::ITexture> TextRenderContext::GetTexture() { return texture; }
// Only the effect is needed; the texture may be absent, unlike the string context, which needs
// both.
bool TextRenderContext::CanDraw() { return effect.Get() != nullptr; }

void TextRenderContext::Reset() {
    // Indices 0-1-2 and 0-2-3 make two triangles sharing the 0-2 diagonal, for corners laid
    // counter-clockwise from the bottom-left as DrawBackground places them.
    static const uint16_t QUAD[6] = {0, 1, 2, 0, 2, 3};
    std::copy(QUAD, QUAD + 6, indices);
    effect.Release();
    texture.Release();
    depth = 0.0f;
    for (Math::Vector3D& corner : corners) corner = Math::Vector3D(0.0f, 0.0f, 0.0f);
    std::fill(textureCoordinates, textureCoordinates + 8, 0.0f);
    // Opaque black by default; DrawBackground sets white.
    color = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
    visible = true;
    primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    worldMatrix.SetIdentity();
    textureMatrix.SetIdentity();
}

}  // namespace Engine
