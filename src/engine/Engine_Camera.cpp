/*
 * A perspective camera node. Apply computes the projection from the viewport's aspect, rebuilds
 * the view volume in world space, and replaces the renderer's projection and view, saving the old
 * ones for Restore. Update copies the parent's world matrix and merges the camera's box into the
 * parent's. Draw queues the debug box and the view-volume outline, both with the blended effect.
 */
#include "engine/Engine_Camera.h"

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

Camera::Camera(float fieldOfView, float nearDistance, float farDistance)
    : m_effect(Renderer::Effect::CreateBlendedEffect()),
      m_fieldOfView(fieldOfView),
      m_outlineMesh(CORE_NEW Mesh()),
      m_outline(false),
      m_near(nearDistance),
      m_far(farDistance) {
    Math::BoundingVolume box;
    static const float UNIT[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                     {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
    for (int i = 0; i < 8; ++i) box.corners[i] = Math::Vector3D(UNIT[i][0], UNIT[i][1], UNIT[i][2]);
    m_bounds.Set(box);
    // The world corners become ±10 while the local box stays the unit cube, so a later Transform
    // starts again from the unit cube.
    m_bounds.Transform(Math::Matrix4x4::Scaling(10.0f, 10.0f, 10.0f));

    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = 35;
    part.transparent = true;
    m_outlineMesh->AddPart(part);
    m_outlineMesh->ReservePositions(8);
    m_outlineMesh->ReserveColors(8);
    for (int i = 0; i < 8; ++i) {
        m_outlineMesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
        m_outlineMesh->AddColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    for (uint32_t index : BOX_INDICES) m_outlineMesh->AddIndex(index);
    // Apply has not built the view volume yet, so the outline starts from the frustum's initial
    // corners; Draw refreshes it every frame the outline is on.
    RefreshOutline();
}

// The outline mesh is instanced rather than shared, so the copy's RefreshOutline does not rewrite
// the original's.
Camera::Camera(const Camera& other)
    : Node(other),
      m_effect(other.m_effect),
      m_fieldOfView(other.m_fieldOfView),
      m_savedProjection(other.m_savedProjection),
      m_savedView(other.m_savedView),
      m_viewVolume(other.m_viewVolume),
      m_outlineMesh(static_cast<Mesh*>(other.m_outlineMesh->CreateInstance())),
      m_outline(other.m_outline),
      m_near(other.m_near),
      m_far(other.m_far) {}

Camera::~Camera() = default;

Core::Object* Camera::CreateInstance() { return CORE_NEW Camera(*this); }

Core::SmartPointer<Renderer::Effect> Camera::GetEffect() const { return m_effect; }

void Camera::Apply(Renderer::IRenderer* renderer, int32_t width, int32_t height) {
    // Example: an 800 by 600 viewport gives an aspect of about 1.333.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Math::Matrix4x4 projection = Math::Matrix4x4::Perspective(m_fieldOfView, aspect, m_near, m_far);
    m_viewVolume.Build(projection);
    m_viewVolume.Transform(worldMatrix);
    // The matrices are saved on every call, so Apply and Restore must alternate. A second Apply
    // would save the first one's matrices, and Restore would return to those.
    m_savedProjection = renderer->GetProjectionMatrix();
    m_savedView = renderer->GetViewMatrix();
    renderer->SetProjectionMatrix(projection);
    Math::Matrix4x4 view;
    // The view is the inverse of the camera's world placement.
    Math::Matrix4x4::Inverse(view, worldMatrix);
    renderer->SetViewMatrix(view);
}

void Camera::Restore(Renderer::IRenderer* renderer) {
    renderer->SetProjectionMatrix(m_savedProjection);
    renderer->SetViewMatrix(m_savedView);
}

void Camera::GetFrustum(Math::Frustum& out, int32_t width, int32_t height) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    out.Build(Math::Matrix4x4::Perspective(m_fieldOfView, aspect, m_near, m_far));
    out.Transform(worldMatrix);
}

void Camera::RefreshOutline() {
    for (int i = 0; i < 8; ++i) {
        m_outlineMesh->SetPosition(i, m_viewVolume.corners[i]);
        m_outlineMesh->SetColor(i, 1.0f, 1.0f, 1.0f, 0.5f);
    }
}

void Camera::Update(float dt) {
    CallUpdateHook(dt);
    UpdateControllers(dt);
    // Without a parent, the world matrix keeps whatever it already held.
    if (parent) worldMatrix = parent->worldMatrix;
    m_bounds.Transform(worldMatrix);
    if (parent && boundsToParent) parent->GetBounds().Merge(m_bounds);
}

void Camera::Draw() {
    RenderQueue* queue = RenderQueue::GetInstance();
    // Without a render queue, nothing is drawn.
    if (!queue) return;
    if (m_debugDisplay) {
        m_bounds.RefreshMesh();
        RenderEntry entry;
        entry.effect = m_effect;
        entry.mesh = m_bounds.GetMesh();
        entry.partIndex = 0;
        entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
        queue->Submit(entry);
    }
    if (m_outline) {
        RefreshOutline();
        RenderEntry entry;
        entry.effect = m_effect;
        entry.mesh = m_outlineMesh;
        entry.partIndex = 0;
        entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
        queue->Submit(entry);
    }
}

}  // namespace Engine
