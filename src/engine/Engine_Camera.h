#pragma once
// A scene node that turns its place in the scene into the renderer's
// projection and view for one viewport pass, and whose view volume the
// drawing nodes test their boxes against.

#include "engine/Engine_Node.h"
#include "math/Math_Frustum.h"

namespace Renderer {
class Effect;
class IRenderer;
}  // namespace Renderer

namespace Engine {

class Camera : public Node {
public:
    Camera(float fieldOfView, float nearDistance, float farDistance);
    Camera(const Camera& other);
    ~Camera() override;

    Core::Object* CreateInstance() override;
    int32_t GetNodeType() override { return NODE_CAMERA; }
    void Update(float dt) override;
    void Draw() override;
    void DrawTree() override { Draw(); }

    void SetFOV(float degrees) { m_fieldOfView = degrees; }
    float GetFOV() const { return m_fieldOfView; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    // Projection from the field of view and the viewport's aspect, view from
    // the inverse world matrix; the renderer's matrices are saved first. The
    // height must not be 0.
    void Apply(Renderer::IRenderer* renderer, int32_t width, int32_t height);
    void Restore(Renderer::IRenderer* renderer);
    Math::Frustum* GetViewVolume() { return &m_viewVolume; }
    // The view volume for a viewport of that size; the camera is unchanged.
    void GetFrustum(Math::Frustum& out, int32_t width, int32_t height);
    // The outline mesh's corners := the view volume's, its colours half-white.
    void RefreshOutline();

    void SetOutline(bool outline) { m_outline = outline; }
    bool HasOutline() const { return m_outline; }
    Core::SmartPointer<Mesh> GetOutlineMesh() const { return m_outlineMesh; }
    Core::SmartPointer<Renderer::Effect> GetEffect() const;
    const Math::Matrix4x4& GetSavedProjection() const { return m_savedProjection; }
    const Math::Matrix4x4& GetSavedView() const { return m_savedView; }

private:
    Core::SmartPointer<Renderer::Effect> m_effect;
    float m_fieldOfView;
    Math::Matrix4x4 m_savedProjection;
    Math::Matrix4x4 m_savedView;
    Math::Frustum m_viewVolume;
    // Held by reference, so render entries that point at it cannot outlive it.
    Core::SmartPointer<Mesh> m_outlineMesh;
    bool m_outline;
    float m_near;
    float m_far;
};

}  // namespace Engine
