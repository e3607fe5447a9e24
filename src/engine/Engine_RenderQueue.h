#pragma once
// Collects the draw requests of one viewport pass and draws them in a fixed
// order when the pass ends: background, opaque, lines, points, transparent
// (far to near), sorted contexts, the viewport's screen objects and, in the
// last pass of the frame, the screen-space entries. It also keeps the GUI
// overlay, drawn once at the end of the frame.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_ScreenObject.h"
#include "engine/Engine_TextRenderContext.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "renderer/Renderer_BlendFactor.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Renderer {
class IRenderer;
class ParticleEffect;
}  // namespace Renderer

namespace Engine {

class Camera;

// One draw request; copies take their own references.
struct RenderEntry {
    Math::Matrix4x4 worldMatrix;
    Math::Matrix4x4 textureMatrix;  // of texture unit 0
    Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Core::SmartPointer<Renderer::Effect> effect;
    Core::SmartPointer<Mesh> mesh;
    Core::SmartPointer<Renderer::ITexture> texture;
    int32_t primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    const float* colorArray = nullptr;   // four floats per vertex, the submitter's
    const float* vertexArray = nullptr;  // three floats per vertex, the submitter's
    float depth = 0.0f;                  // written by the queue when it sorts
    int32_t partIndex = -1;
    int32_t vertexCount = 0;
    int32_t sourceBlend = Renderer::BLEND_SOURCE_ALPHA;  // Renderer::BlendFactor codes
    int32_t destinationBlend = Renderer::BLEND_ONE_MINUS_SOURCE_ALPHA;
    bool identityView = false;
    bool useQueueDefaults = false;  // the queue's default effect and unit quad
    bool screenSpace = false;       // drawn at pixel scale in the last pass
    bool particleBlend = false;     // the particle effect with this entry's blend factors
};

class RenderQueue {
public:
    RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;
    ~RenderQueue();

    // The most recently constructed queue still alive, or null.
    static RenderQueue* GetInstance();

    void SetRenderer(Renderer::IRenderer* renderer) { m_renderer = renderer; }
    Renderer::IRenderer* GetRenderer() const { return m_renderer; }
    void SetCamera(const Core::SmartPointer<Camera>& camera);
    Camera* GetCamera() const { return m_camera.Get(); }
    // The viewport pass the queue collects for, index of count: handed down
    // by the scene graph that owns the queue, so the queue never asks it. A
    // queue on its own is in its one and last pass.
    void SetRenderPass(int32_t index, int32_t count) {
        m_passIndex = index;
        m_passCount = count;
    }
    bool InLastPass() const { return m_passIndex == m_passCount - 1; }

    // Routes a copy of the entry; may replace the caller's effect and mesh.
    void Submit(RenderEntry& entry);
    // A context with a texture joins the background list under the
    // background effect; one without is ignored.
    void SubmitTextRenderContext(TextRenderContext& context);
    void SubmitScreenObject(const Core::SmartPointer<ScreenObject>& object);
    // Sorts the lists of the pass for drawing (no draw call); Flush starts
    // with it.
    void Prepare();
    // The current viewport has just been cleared to this depth and nothing has
    // written depth since: runs of opaque sprites of this pass may then draw
    // nearest first with the depth test, clearing it back afterwards. Forgotten
    // at Reset, and when a draw of the pass writes depth.
    void NoteDepthCleared(float depth);
    // Runs of entries that share the queue's quad, texture, colour and view
    // draw with one call (on unless switched off; the picture is the same).
    void SetBatching(bool enabled) { m_batching = enabled; }
    bool IsBatching() const { return m_batching; }
    // Runs drawn with one call each, and how many of them opaque, by the last
    // Flush: for statistics and tests.
    int32_t GetBatchedRunCount() const { return m_batchedRuns; }
    int32_t GetOpaqueRunCount() const { return m_opaqueRuns; }
    // Draws every list of the current viewport pass.
    void Flush();
    // Empties the lists of the pass; the screen-space list only after the last pass.
    void Reset();
    // Draws the overlay over the whole window, then empties it.
    void FlushScreenObjects();
    void ClearScreenObjects();

    // Whether the current queue is in its last viewport pass (true when there
    // is no queue).
    static bool IsLastPass();

    // List sizes, for statistics and tests.
    size_t GetOpaqueCount() const { return m_opaque.size(); }
    size_t GetTransparentCount() const { return m_transparent.size(); }
    size_t GetScreenSpaceCount() const { return m_screenSpace.size(); }
    size_t GetBackgroundCount() const { return m_backgrounds.size(); }
    size_t GetOverlayCount() const { return m_overlay.size(); }
    const std::vector<RenderEntry>& GetOpaque() const { return m_opaque; }
    const std::vector<RenderEntry>& GetTransparent() const { return m_transparent; }
    const std::vector<RenderEntry>& GetScreenSpace() const { return m_screenSpace; }

    Renderer::Effect* GetDefaultEffect() const { return m_defaultEffect.Get(); }
    Renderer::Effect* GetBackgroundEffect() const { return m_backgroundEffect.Get(); }
    Renderer::Effect* GetParticleEffect() const;
    Renderer::Effect* GetLinesEffect() const { return m_linesEffect.Get(); }
    Renderer::Effect* GetPointsEffect() const { return m_pointsEffect.Get(); }
    Mesh* GetUnitQuad() const { return m_unitQuad.Get(); }

    // The sort orders of the opaque and the depth-sorted lists: both stable,
    // so entries with equal keys keep their submission order. The queue itself
    // sorts small keys and draws its lists through the resulting order, the
    // entries staying where they were submitted.
    static void SortOpaque(std::vector<RenderEntry>& entries);
    static void SortByDepth(std::vector<RenderEntry>& entries);

private:
    // The depth the current viewport holds everywhere, while it is known.
    struct ClearedDepth {
        bool known = false;
        float depth = 1.0f;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    // Sort keys: what the order compares, and the entry's index in its list
    // to keep ties in submission order.
    struct DepthKey {
        float depth;
        uint32_t index;
    };
    struct OpaqueKey {
        const void* effect;
        const void* mesh;
        uint32_t part;
        uint32_t index;
    };
    // A list and the order to draw it in (indices into the list).
    struct DrawList {
        std::vector<RenderEntry>& entries;
        const std::vector<uint32_t>& order;
        size_t Size() const { return order.size(); }
        RenderEntry& At(size_t position) const { return entries[order[position]]; }
    };
    static void OrderOpaque(const std::vector<RenderEntry>& entries, std::vector<OpaqueKey>& keys,
                            std::vector<uint32_t>& order);
    // Assigns each entry its depth key first.
    static void OrderByDepth(std::vector<RenderEntry>& entries, std::vector<DepthKey>& keys,
                             std::vector<uint32_t>& order);

    void DrawBackgrounds();
    void DrawEntries(const DrawList& list);
    void DrawEntry(RenderEntry& entry, const Math::Matrix4x4& savedView);
    bool IsBatchable(const RenderEntry& entry) const;
    // One state set-up and one draw call for the entries at positions
    // [first, end) of the list.
    void DrawRun(const DrawList& list, size_t first, size_t end, const Math::Matrix4x4& savedView);
    // Fills the run's corners (clip coordinates) and texture coordinates; with
    // depths set, each quad gets a depth of its own from its place in the
    // list, later entries nearer, and the quads are laid out nearest first.
    // False when a quad reaches outside the depth range below the cleared
    // depth (with depths set, where a depth of its own would change what is
    // clipped, it stops there).
    bool BuildRun(const DrawList& list, size_t first, size_t end, const Math::Matrix4x4& viewProjection,
                  bool depths);
    // Whether the viewport holds the cleared depth and the current depth test
    // passes, without writing, everything nearer than it.
    bool PassesClearedDepth() const;
    // Whether every vertex the entry may draw lies inside the depth range and
    // nearer than the cleared depth by the margin: triangles of a mesh
    // without buffers or of the entry's own vertices only.
    bool LiesBelowClearedDepth(const RenderEntry& entry) const;
    // Whether the run may draw opaque: see NoteDepthCleared.
    bool CanDrawOpaque(const RenderEntry& head, size_t listSize);
    // After opaque runs: the device puts the cleared depth back over the
    // viewport before anything later tests it.
    void RestoreClearedDepth();
    void DrawLines(std::vector<RenderEntry>& entries, Renderer::Effect* effect, bool points);
    void DrawSortedContexts();
    void DrawScreenObjects(std::vector<Core::SmartPointer<ScreenObject>>& objects, bool overlay);
    void DrawScreenSpace();

    Renderer::IRenderer* m_renderer;
    int32_t m_passIndex = 0;
    int32_t m_passCount = 1;
    Core::SmartPointer<Camera> m_camera;
    std::vector<RenderEntry> m_opaque;
    std::vector<RenderEntry> m_screenSpace;
    std::vector<RenderEntry> m_transparent;
    std::vector<RenderEntry> m_lines;
    std::vector<RenderEntry> m_points;
    std::vector<TextRenderContext> m_sortedContexts;
    std::vector<Core::SmartPointer<ScreenObject>> m_viewportObjects;
    std::vector<Core::SmartPointer<ScreenObject>> m_overlay;
    std::vector<TextRenderContext> m_backgrounds;
    Core::SmartPointer<Renderer::Effect> m_linesEffect;
    Core::SmartPointer<Renderer::Effect> m_pointsEffect;
    Core::SmartPointer<Renderer::Effect> m_defaultEffect;
    Core::SmartPointer<Renderer::Effect> m_backgroundEffect;
    Core::SmartPointer<Renderer::Effect> m_particleEffect;
    Core::SmartPointer<Mesh> m_unitQuad;
    bool m_batching = true;
    int32_t m_batchedRuns = 0;
    int32_t m_opaqueRuns = 0;
    ClearedDepth m_clearedDepth;
    bool m_depthWritten = false;  // opaque runs have drawn since the last restore
    // Scratch of the batched runs, kept between frames: four floats a corner,
    // two texture coordinates a corner, six indices a quad.
    std::vector<OpaqueKey> m_opaqueKeys;
    std::vector<DepthKey> m_depthKeys;
    std::vector<uint32_t> m_opaqueOrder;
    std::vector<uint32_t> m_transparentOrder;
    std::vector<uint32_t> m_screenSpaceOrder;
    std::vector<float> m_runCorners;
    std::vector<float> m_runCoordinates;
    std::vector<uint32_t> m_runIndices;
};

}  // namespace Engine
