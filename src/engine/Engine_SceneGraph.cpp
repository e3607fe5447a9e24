/*
 * Roots the scene: the graph makes itself current when built, copied or updated through
 * UpdateScene, and for each camera and viewport it renders against the camera's view volume,
 * clears the viewport, then has the render queue draw and empty its lists before the camera and
 * viewport are restored. ClearScreen clears only the colour of the whole display.
 */
#include "engine/Engine_SceneGraph.h"

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

using CurrentSceneGraph = Core::InstanceSlot<SceneGraph>;

SceneGraph* SceneGraph::GetCurrent() { return CurrentSceneGraph::Get(); }

SceneGraph::SceneGraph(Renderer::IRenderer* renderer)
    : m_renderer(renderer),
      m_renderPassCount(0),
      m_renderPassIndex(0),
      m_debugEffect(Renderer::Effect::CreateBlendedEffect()) {
    // The queue takes the renderer and this graph's pass index and count, because it never asks
    // the graph for them.
    m_renderQueue.SetRenderer(renderer);
    m_renderQueue.SetRenderPass(m_renderPassIndex, m_renderPassCount);
    CurrentSceneGraph::Set(this);
}

// The copy gets a debug effect of its own rather than sharing the other graph's.
SceneGraph::SceneGraph(const SceneGraph& other)
    : Group(other),
      m_renderer(other.m_renderer),
      m_renderPassCount(other.m_renderPassCount),
      m_renderPassIndex(other.m_renderPassIndex),
      m_debugEffect(Renderer::Effect::CreateBlendedEffect()) {
    m_renderQueue.SetRenderer(m_renderer);
    m_renderQueue.SetRenderPass(m_renderPassIndex, m_renderPassCount);
    // Children copied from the other graph are told they now belong to this one; null slots are
    // skipped.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->OnSceneGraphChanged(this);
    }
    // A copy becomes the current graph, just as a newly built one does.
    CurrentSceneGraph::Set(this);
}

SceneGraph::~SceneGraph() {
    // Nodes test against the current scene graph's view volume: never leave
    // them a destroyed one.
    CurrentSceneGraph::Clear(this);
}

Core::Object* SceneGraph::CreateInstance() { return CORE_NEW SceneGraph(*this); }

void SceneGraph::Update(float dt) {
    CallUpdateHook(dt);
    UpdateControllers(dt);
    // The bounds are transformed by this graph's world matrix before the children update.
    m_bounds.Transform(worldMatrix);
    UpdateChildren(dt);
}

void SceneGraph::Draw() {
    if (m_debugDisplay) SubmitDebugBox(m_bounds, m_debugEffect);
}

void SceneGraph::AfterRender() {
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    // Flush draws every list of the pass, and Reset then empties them for the next viewport.
    queue->Flush();
    queue->Reset();
}

void SceneGraph::UpdateScene(float dt) {
    // Made current first, so the nodes see this graph while they update.
    CurrentSceneGraph::Set(this);
    Update(dt);
}

void SceneGraph::Render(const Core::SmartPointer<Camera>& camera, const Core::SmartPointer<Viewport>& viewport) {
    if (!camera || !viewport || !m_renderer) return;
    RenderQueue* queue = RenderQueue::GetInstance();
    // The queue gets the camera before anything is submitted for this viewport.
    if (queue) queue->SetCamera(camera);
    viewport->Begin(m_renderer);
    // A viewport without height has no aspect; it shows nothing anyway.
    const int32_t height = viewport->height != 0 ? viewport->height : 1;
    camera->Apply(m_renderer, viewport->width, height);
    // Stored here because nodes test against the current graph's view volume.
    m_viewVolume = *camera->GetViewVolume();
    // The queue's lists are drawn only later, in AfterRender, after the viewport has been cleared.
    Render(m_viewVolume);
    viewport->Clear(m_renderer);
    // Reported right after the clear and before the background or any queued draw writes depth, so
    // that opaque sprite runs may use the depth test.
    if (queue) queue->NoteDepthCleared(1.0f);
    viewport->DrawBackground();
    AfterRender();
    // Undone in the reverse order of Begin and Apply.
    camera->Restore(m_renderer);
    viewport->End(m_renderer);
}

void SceneGraph::ClearScreen(const Math::Color& color) {
    if (!m_renderer) return;
    const Renderer::DisplaySettings settings = m_renderer->GetDisplaySettings();
    // A temporary viewport over the whole display; only its colour buffer is cleared.
    Viewport viewport(0, 0, settings.width, settings.height, 0);
    viewport.Begin(m_renderer);
    viewport.SetClearColor(color);
    viewport.ClearColorBuffer(m_renderer);
    viewport.End(m_renderer);
}

}  // namespace Engine
