#pragma once
// The root of the scene: a group that holds the renderer, the render queue,
// the view volume of the current viewport pass and the pass numbers, and
// renders its tree through a camera into one viewport at a time.

#include "engine/Engine_Group.h"
#include "engine/Engine_RenderQueue.h"
#include "math/Math_Color.h"
#include "math/Math_Frustum.h"

namespace Renderer {
class Effect;
class IRenderer;
}  // namespace Renderer

namespace Engine {

class Camera;
class Viewport;

class SceneGraph : public Group {
public:
    explicit SceneGraph(Renderer::IRenderer* renderer);
    SceneGraph(const SceneGraph& other);
    ~SceneGraph() override;

    // The scene graph last constructed or updated with UpdateScene, or null
    // once it is gone.
    static SceneGraph* GetCurrent();

    Core::Object* CreateInstance() override;
    void Save(Core::File&) override {}
    void Load(Core::File&) override {}
    const char* GetClassName() const override { return "Engine::Group"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Group)); }
    int32_t GetNodeType() override { return NODE_SCENE_GRAPH; }
    void Update(float dt) override;
    void Draw() override;
    using Group::Render;

    virtual void OnRender() {}
    // Draws what the queue collected, then empties it.
    virtual void AfterRender();
    // Makes this the current scene graph, then updates the tree.
    virtual void UpdateScene(float dt);

    // One viewport pass through the camera; the caller sets the pass count
    // and index first.
    void Render(const Core::SmartPointer<Camera>& camera, const Core::SmartPointer<Viewport>& viewport);
    // Clears the colour buffer of the whole window.
    void ClearScreen(const Math::Color& color);

    Renderer::IRenderer* GetRenderer() const { return m_renderer; }
    RenderQueue& GetRenderQueue() { return m_renderQueue; }
    const Math::Frustum& GetViewVolume() const { return m_viewVolume; }
    // The pass numbers travel down to the scene graph's queue as they are set.
    void SetRenderPassCount(int32_t count) {
        m_renderPassCount = count;
        m_renderQueue.SetRenderPass(m_renderPassIndex, m_renderPassCount);
    }
    int32_t GetRenderPassCount() const { return m_renderPassCount; }
    void SetRenderPassIndex(int32_t index) {
        m_renderPassIndex = index;
        m_renderQueue.SetRenderPass(m_renderPassIndex, m_renderPassCount);
    }
    int32_t GetRenderPassIndex() const { return m_renderPassIndex; }

private:
    Math::Frustum m_viewVolume;
    Renderer::IRenderer* m_renderer;
    int32_t m_renderPassCount;
    int32_t m_renderPassIndex;
    Core::SmartPointer<Renderer::Effect> m_debugEffect;
    RenderQueue m_renderQueue;
};

}  // namespace Engine
