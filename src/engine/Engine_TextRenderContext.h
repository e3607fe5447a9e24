#pragma once
// A textured quad in window pixels: the viewport's background and the base of
// the GUI's image contexts.

#include "engine/Engine_ScreenObject.h"

namespace Engine {

class TextRenderContext : public ScreenObject {
public:
    TextRenderContext();
    TextRenderContext(const TextRenderContext& other);
    TextRenderContext& operator=(const TextRenderContext& other);
    ~TextRenderContext() override;

    int32_t GetKind() override { return SCREEN_QUAD; }
    Core::SmartPointer<Renderer::Effect> GetEffect() override;
    Core::SmartPointer<Renderer::ITexture> GetTexture() override;
    Math::Matrix4x4& GetWorldMatrix() override { return worldMatrix; }
    Math::Matrix4x4& GetTextureMatrix() override { return textureMatrix; }
    Math::Vector3D* GetPositions() override { return corners; }
    float* GetTextureCoordinates() override { return textureCoordinates; }
    Math::Color GetColor() override { return color; }
    uint16_t* GetIndices() override { return indices; }
    int32_t GetIndexCount() override { return 6; }
    float GetDepth() override { return depth; }
    void Reset() override;
    bool IsVisible() override { return visible; }
    bool CanDraw() override;
    void BeforeDraw() override {}
    int32_t GetPrimitiveType() override { return primitiveType; }
    // Rebuilds the quad from whatever the owner keeps; the plain context has
    // nothing to rebuild.
    virtual void UpdateGeometry() {}

    Core::SmartPointer<Renderer::Effect> effect;
    Core::SmartPointer<Renderer::ITexture> texture;
    Math::Matrix4x4 worldMatrix;
    Math::Matrix4x4 textureMatrix;
    Math::Vector3D corners[4];
    float textureCoordinates[8];
    Math::Color color;
    uint16_t indices[6];
    float depth;
    bool visible;
    int32_t primitiveType;
};

}  // namespace Engine
