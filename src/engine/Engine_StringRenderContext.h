#pragma once
// The geometry of one laid-out string for the overlay pass: one textured quad
// per drawn character in a single indexed triangle list. Its owner refills it
// whenever it lays the string out again; the storage stays allocated between
// frames.

#include <cstdint>
#include <vector>

#include "engine/Engine_ScreenObject.h"

namespace Engine {

class StringRenderContext : public ScreenObject {
public:
    StringRenderContext();
    ~StringRenderContext() override;

    int32_t GetKind() override { return 1; }
    Core::SmartPointer<Renderer::Effect> GetEffect() override;
    Core::SmartPointer<Renderer::ITexture> GetTexture() override;
    Math::Matrix4x4& GetWorldMatrix() override { return worldMatrix; }
    Math::Matrix4x4& GetTextureMatrix() override { return textureMatrix; }
    Math::Vector3D* GetPositions() override { return positions.empty() ? nullptr : positions.data(); }
    float* GetTextureCoordinates() override {
        return textureCoordinates.empty() ? nullptr : textureCoordinates.data();
    }
    Math::Color GetColor() override { return color; }
    uint16_t* GetIndices() override { return indices.empty() ? nullptr : indices.data(); }
    int32_t GetIndexCount() override { return static_cast<int32_t>(indices.size()); }
    float GetDepth() override { return depth; }
    void Reset() override;
    bool IsVisible() override { return visible; }
    // Drawable once it has both an effect and a texture.
    bool CanDraw() override;
    void BeforeDraw() override {}
    int32_t GetPrimitiveType() override { return 4; }

    Core::SmartPointer<Renderer::Effect> effect;
    Core::SmartPointer<Renderer::ITexture> texture;
    Math::Matrix4x4 worldMatrix;
    Math::Matrix4x4 textureMatrix;
    std::vector<Math::Vector3D> positions;
    std::vector<float> textureCoordinates;  // one (u, v) pair per position
    Math::Color color;
    std::vector<uint16_t> indices;
    float depth;
    bool visible;
};

}  // namespace Engine
