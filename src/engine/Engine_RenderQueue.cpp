/*
 * Collects render entries, text contexts and screen objects during a frame and draws them in Flush
 * in this order: backgrounds, opaque entries grouped by effect, mesh and part, then lines and
 * points, then transparent entries by depth, then sorted contexts and viewport objects, and
 * screen-space entries in the last pass. The queue installs itself as the current instance on
 * construction and clears it on destruction. Neighbouring default quads are batched into one draw
 * of CPU-transformed corners. Where the depth clear is known, a run may skip the depth test or
 * draw opaque and write depth, after which the cleared depth is put back through the renderer.
 */
#include "engine/Engine_RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_DepthOrder.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_FogState.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_ScissorState.h"
#include "renderer/Renderer_StencilBufferState.h"
#include "renderer/Renderer_TriangleOffsetState.h"

namespace Engine {

using CurrentRenderQueue = Core::InstanceSlot<RenderQueue>;

namespace {

// The unit quad: its four corners and their texture coordinates, and the two
// triangles (corner indices) its mesh draws.
constexpr float QUAD_CORNERS[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
constexpr float QUAD_COORDINATES[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
// Corners 0,1,2 and 2,3,0 form two triangles sharing the diagonal from corner 0 to corner 2.
// BuildRun reuses this pattern with 4 added per quad.
constexpr uint32_t QUAD_TRIANGLES[6] = {0, 1, 2, 2, 3, 0};

// Renderer codes used by the opaque runs.
constexpr int32_t COMPARE_LESS = 1;
constexpr int32_t COMPARE_LESS_EQUAL = 3;
// These are compared with the renderer's states as read back, so they must match the renderer's
// own codes.
constexpr int32_t BLEND_SOURCE_ALPHA = 6;
constexpr int32_t BLEND_ONE_MINUS_SOURCE_ALPHA = 7;
// How far below the cleared depth a quad of an opaque run must stay, so that
// each of its fragments passes the test against the cleared depth for sure.
constexpr float DEPTH_MARGIN = 1.0f / 65536.0f;

// Technique 0 and its pass 0: every effect the queue draws with has them;
// one that lacks them is drawn without state of its own.
Renderer::Technique* FirstTechnique(Renderer::Effect* effect) {
    // A missing effect, or one with no techniques, gives null, and callers then skip SaveStates,
    // Apply and RestoreStates.
    if (!effect || effect->GetTechniqueCount() < 1) return nullptr;
    return effect->GetTechnique(0).Get();
}

Renderer::Pass* FirstPass(Renderer::Technique* technique) {
    if (!technique || technique->GetPassCount() < 1) return nullptr;
    return technique->GetPass(0).Get();
}

bool IsTransparentEffect(const Renderer::Effect* effect) { return effect && effect->transparent; }

// Unbinds every array the draws here may set, so a later draw does not read arrays left from this
// one.
void SwitchArraysOff(Renderer::IRenderer* renderer) {
    renderer->SetColorArray(nullptr);
    renderer->SetSecondaryColorArray(nullptr);
    renderer->SetNormalArray(nullptr);
    renderer->SetVertexArray(nullptr);
    renderer->SetIndexArray16(nullptr);
    renderer->SetTextureCoordinateArray(0, nullptr);
}

// Window pixels of the display, for the passes that cover the whole window.
void DisplaySize(Renderer::IRenderer* renderer, int32_t& width, int32_t& height) {
    const Renderer::DisplaySettings settings = renderer->GetDisplaySettings();
    width = settings.width;
    height = settings.height;
}

// Per-entry depth key: the z of the world matrix's translation.
void AssignDepths(std::vector<RenderEntry>& entries) {
    // m[14] is the z of the translation column, the same element BuildRun reads as e[14].
    for (RenderEntry& entry : entries) entry.depth = entry.worldMatrix.m[14];
}


// Hands a context's quad (its corners, indices and texture coordinates) to the
// device with the context's matrices and colour, ready to draw as triangles.
void BindQuad(Renderer::IRenderer* r, TextRenderContext& context) {
    // Leaves every array bound; callers draw and then call SwitchArraysOff.
    r->SetWorldMatrix(context.worldMatrix);
    r->SetTextureMatrix(0, context.textureMatrix);
    r->SetColorArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetNormalArray(nullptr);
    r->SetVertexArray(&context.corners[0].x, 4);
    r->SetIndexArray16(context.indices, 6);
    r->SetTextureCoordinateArray(0, context.textureCoordinates, 4);
    r->SetCurrentColor(context.color);
    r->SetPrimitiveType(Renderer::PRIMITIVE_TRIANGLES);
}

}  // namespace

RenderQueue::RenderQueue() : m_renderer(nullptr) {
    CurrentRenderQueue::Set(this);
    m_linesEffect = Renderer::Effect::CreateColoredBlendedEffect();
    m_pointsEffect = Renderer::Effect::CreateSecondColoredBlendedEffect();
    m_defaultEffect = Renderer::Effect::CreateColoredTexturedBlendedEffect();
    m_backgroundEffect = Renderer::Effect::CreateTexturedDepthTestEffect();
    m_particleEffect = Renderer::ParticleEffect::Create();

    // A square of side 1 about the origin: the quad of entries that take the
    // queue's defaults.
    Core::SmartPointer<Mesh> quad(new ("Internal_RenderQueue", 110) Mesh());
    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = 5;
    part.transparent = true;
    quad->AddPart(part);
    // Vertices are expanded from the triangle list rather than shared. Vertex i is corner
    // QUAD_TRIANGLES[i] with that corner's texture coordinate, so index i simply names vertex i
    // and part 0 spans indices 0 to 5.
    for (int i = 0; i < 6; ++i) {
        const uint32_t corner = QUAD_TRIANGLES[i];
        quad->AddPosition(Math::Vector3D(QUAD_CORNERS[corner][0], QUAD_CORNERS[corner][1], 0.0f));
        quad->AddIndex(static_cast<uint32_t>(i));
        quad->AddTextureCoordinate(QUAD_COORDINATES[corner][0], QUAD_COORDINATES[corner][1]);
    }
    m_unitQuad = quad;
}

// Releases the queue's own effects and quad and empties every list, including the overlay and
// screen-space lists that Reset may leave.
RenderQueue::~RenderQueue() {
    m_unitQuad.Release();
    m_linesEffect.Release();
    m_pointsEffect.Release();
    m_defaultEffect.Release();
    m_backgroundEffect.Release();
    m_particleEffect.Release();
    m_opaque.clear();
    m_screenSpace.clear();
    m_transparent.clear();
    m_lines.clear();
    m_points.clear();
    m_sortedContexts.clear();
    m_viewportObjects.clear();
    m_overlay.clear();
    m_backgrounds.clear();
    m_camera.Release();
    // Submitters reach the queue through the global: never leave them a
    // destroyed one.
    CurrentRenderQueue::Clear(this);
}

RenderQueue* RenderQueue::GetInstance() { return CurrentRenderQueue::Get(); }

Renderer::Effect* RenderQueue::GetParticleEffect() const { return m_particleEffect.Get(); }

// With no current queue this reports the last pass, so callers that gate on it still draw.
bool RenderQueue::IsLastPass() {
    const RenderQueue* queue = GetInstance();
    return !queue || queue->InLastPass();
}

void RenderQueue::SetCamera(const Core::SmartPointer<Camera>& camera) { m_camera = camera; }

// ------------------------------------------------------------------ routing

void RenderQueue::Submit(RenderEntry& entry) {
    // Entries asking for queue defaults get the default effect and the unit quad, and an
    // out-of-range part falls back to 0, the quad's only part. Screen-space ones are kept only in
    // the last pass. All other default entries go to the transparent list, whatever their colour.
    if (entry.useQueueDefaults) {
        entry.effect = m_defaultEffect;
        entry.mesh = m_unitQuad;
        if (entry.partIndex < 0 || entry.partIndex >= m_unitQuad->GetPartCount()) entry.partIndex = 0;
        if (entry.screenSpace) {
            if (InLastPass()) m_screenSpace.push_back(entry);
        } else {
            m_transparent.push_back(entry);
        }
        return;
    }
    // Screen-space entries are dropped outside the last pass, because m_screenSpace is only drawn
    // then and Reset only empties it then.
    if (entry.screenSpace) {
        if (!InLastPass()) return;
        if (entry.particleBlend) entry.effect = m_particleEffect;
        m_screenSpace.push_back(entry);
        return;
    }
    // Transparency is read from the submitted effect before a particle entry's effect is replaced,
    // so a particle entry's route follows its part flag and the effect it came with.
    const bool effectTransparent = IsTransparentEffect(entry.effect.Get());
    if (entry.mesh) {
        // A part the mesh does not have cannot be drawn.
        if (entry.partIndex < 0 || entry.partIndex >= entry.mesh->GetPartCount()) return;
        if (entry.particleBlend) entry.effect = m_particleEffect;
        // An entry counts as opaque only when both its part and its effect are opaque.
        if (!entry.mesh->GetPart(entry.partIndex)->transparent && !effectTransparent) {
            m_opaque.push_back(entry);
        } else {
            m_transparent.push_back(entry);
        }
        return;
    }
    // Of the entries without a mesh, only points and lines are kept. DrawEntry later picks the
    // lines or points effect for them by primitive type. Any other mesh-less entry is dropped.
    if (entry.primitiveType == Renderer::PRIMITIVE_POINTS || entry.primitiveType == Renderer::PRIMITIVE_LINES)
        m_transparent.push_back(entry);
}

// Contexts without a texture are dropped; the rest draw under the background effect in
// DrawBackgrounds.
void RenderQueue::SubmitTextRenderContext(TextRenderContext& context) {
    if (!context.texture) return;
    context.effect = m_backgroundEffect;
    m_backgrounds.push_back(context);
}

void RenderQueue::SubmitScreenObject(const Core::SmartPointer<ScreenObject>& object) {
    if (object && object->CanDraw()) m_overlay.push_back(object);
}

// ------------------------------------------------------------------ sorting

void RenderQueue::OrderOpaque(const std::vector<RenderEntry>& entries, std::vector<OpaqueKey>& keys,
                              std::vector<uint32_t>& order) {
    // Sorts small keys instead of whole entries. Each key keeps its entry's original index, and
    // the final tie-break on that index makes equal keys keep submission order.
    keys.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const RenderEntry& e = entries[i];
        keys[i] = OpaqueKey{e.effect.Get(), e.mesh.Get(), static_cast<uint32_t>(e.partIndex), static_cast<uint32_t>(i)};
    }
    // Effects first by absence, then by identity, so entries sharing an effect
    // (and within it a mesh) lie together; part indices unsigned, so -1 last.
    std::less<const void*> before;
    std::sort(keys.begin(), keys.end(), [&before](const OpaqueKey& a, const OpaqueKey& b) {
        if (a.effect != b.effect) return before(a.effect, b.effect);
        if (a.mesh != b.mesh) return before(a.mesh, b.mesh);
        if (a.part != b.part) return a.part < b.part;
        return a.index < b.index;
    });
    order.resize(keys.size());
    // order[k] is the index of the k-th entry to draw. Flush pairs it with the unmoved entries in
    // a DrawList, so the opaque list itself is never reordered.
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
}

void RenderQueue::OrderByDepth(std::vector<RenderEntry>& entries, std::vector<DepthKey>& keys,
                               std::vector<uint32_t>& order) {
    // Writes each entry's depth first, so the key is its world z translation. DepthBefore decides
    // which end draws first, and equal depths keep submission order through the index tie-break.
    AssignDepths(entries);
    keys.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) keys[i] = DepthKey{entries[i].depth, static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [](const DepthKey& a, const DepthKey& b) {
        if (DepthBefore(a.depth, b.depth)) return true;
        if (DepthBefore(b.depth, a.depth)) return false;
        return a.index < b.index;
    });
    order.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
}

namespace {
// Copies entries in the given order. An index repeated in order copies that entry twice, and every
// index must be below entries.size().
void Permute(std::vector<RenderEntry>& entries, const std::vector<uint32_t>& order) {
    std::vector<RenderEntry> sorted;
    sorted.reserve(entries.size());
    for (uint32_t i : order) sorted.push_back(entries[i]);
    entries.swap(sorted);
}
}  // namespace

// Sorts in place using fresh key buffers, unlike Prepare, which reuses the member buffers and
// leaves entries where they are.
void RenderQueue::SortOpaque(std::vector<RenderEntry>& entries) {
    std::vector<OpaqueKey> keys;
    std::vector<uint32_t> order;
    OrderOpaque(entries, keys, order);
    Permute(entries, order);
}

void RenderQueue::SortByDepth(std::vector<RenderEntry>& entries) {
    std::vector<DepthKey> keys;
    std::vector<uint32_t> order;
    OrderByDepth(entries, keys, order);
    Permute(entries, order);
}

// ------------------------------------------------------------------ flushing

void RenderQueue::Prepare() {
    OrderOpaque(m_opaque, m_opaqueKeys, m_opaqueOrder);
    OrderByDepth(m_transparent, m_depthKeys, m_transparentOrder);
}

// The clear is recorded only when it surely reached the whole viewport: depth writes on, and no
// enabled scissor narrower than the viewport. With viewport 0,0,800,600 and scissor 0,0,800,300,
// 0+300 < 600 leaves it unknown, which turns off the untested and opaque paths.
void RenderQueue::NoteDepthCleared(float depth) {
    m_clearedDepth.known = false;
    if (!m_renderer) return;
    // A clear leaves depth alone where writes are masked or the scissor cuts
    // the viewport.
    Renderer::DepthBufferState depthState;
    m_renderer->GetDepthBufferState(depthState);
    if (!depthState.write) return;
    const Renderer::ViewportRect viewport = m_renderer->GetViewport();
    Renderer::ScissorState scissor;
    m_renderer->GetScissorState(scissor);
    if (scissor.enabled && (scissor.x > viewport.x || scissor.y > viewport.y ||
                            scissor.x + scissor.width < viewport.x + viewport.width ||
                            scissor.y + scissor.height < viewport.y + viewport.height)) {
        return;
    }
    m_clearedDepth.known = true;
    m_clearedDepth.depth = depth;
    m_clearedDepth.x = viewport.x;
    m_clearedDepth.y = viewport.y;
    m_clearedDepth.width = viewport.width;
    m_clearedDepth.height = viewport.height;
}

void RenderQueue::Flush() {
    if (!m_renderer) return;
    // Without a renderer nothing is drawn and the lists wait for Reset. The run counters start
    // from zero on each flush.
    m_batchedRuns = 0;
    m_opaqueRuns = 0;
    Prepare();
    DrawBackgrounds();
    DrawEntries(DrawList{m_opaque, m_opaqueOrder});
    DrawLines(m_lines, m_linesEffect.Get(), false);
    DrawLines(m_points, m_pointsEffect.Get(), true);
    DrawEntries(DrawList{m_transparent, m_transparentOrder});
    // These lists draw under effects of their own, which may write depth.
    if (!m_sortedContexts.empty() || !m_viewportObjects.empty()) m_clearedDepth.known = false;
    DrawSortedContexts();
    DrawScreenObjects(m_viewportObjects, false);
    // Screen-space entries draw only in the last pass, the only pass in which Submit fills their
    // list.
    if (InLastPass()) DrawScreenSpace();
}

// m_overlay is left to FlushScreenObjects or ClearScreenObjects. m_screenSpace empties only in the
// last pass, matching Submit.
void RenderQueue::Reset() {
    m_clearedDepth.known = false;
    m_opaque.clear();
    m_transparent.clear();
    m_sortedContexts.clear();
    m_backgrounds.clear();
    m_viewportObjects.clear();
    m_lines.clear();
    m_points.clear();
    if (InLastPass()) m_screenSpace.clear();
}

void RenderQueue::DrawBackgrounds() {
    if (m_backgrounds.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    // The projection is orthographic over the viewport's own pixel rectangle, offset by its x and
    // y, with an identity view. Both matrices are restored at the end.
    const Renderer::ViewportRect viewport = r->GetViewport();
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    const float x = static_cast<float>(viewport.x);
    const float y = static_cast<float>(viewport.y);
    r->SetViewMatrix(Math::Matrix4x4());
    r->SetProjectionMatrix(Math::Matrix4x4::Orthographic(x, x + static_cast<float>(viewport.width), y,
                                                         y + static_cast<float>(viewport.height)));

    struct Links {
        Renderer::ITexture* texture = nullptr;
        Renderer::Technique* technique = nullptr;
        Renderer::Pass* pass = nullptr;
    };
    // An index past the end gives empty links, so the last context always restores its technique
    // and unbinds its texture.
    auto linksOf = [this](size_t i) {
        Links links;
        if (i >= m_backgrounds.size()) return links;
        TextRenderContext& context = m_backgrounds[i];
        links.texture = context.texture.Get();
        links.technique = FirstTechnique(context.effect.Get());
        links.pass = FirstPass(links.technique);
        return links;
    };

    // Neighbours sharing a texture, technique or pass bind, save, apply and
    // restore it once for their whole run.
    Links previous;
    Links current = linksOf(0);
    for (size_t i = 0; i < m_backgrounds.size(); ++i) {
        const Links next = linksOf(i + 1);
        TextRenderContext& context = m_backgrounds[i];
        // State is set when a context enters a new texture, technique or pass, and undone when the
        // next context leaves it, compared by pointer. For techniques A, A, B: A is saved at 0 and
        // restored at 1, and B is saved and restored at 2.
        if (current.texture && current.texture != previous.texture) r->SetTexture(0, context.texture);
        if (current.technique && current.technique != previous.technique) current.technique->SaveStates();
        if (current.pass && current.pass != previous.pass) current.pass->Apply();

        BindQuad(r, context);
        const int32_t n = context.GetIndexCount();
        // A context with no indices is bound and unbound but not drawn.
        if (n != 0) r->DrawRange(0, n - 1);
        SwitchArraysOff(r);

        if (current.technique && current.technique != next.technique) current.technique->RestoreStates();
        if (current.texture && current.texture != next.texture) r->SetTexture(0, nullptr);
        previous = current;
        current = next;
    }
    r->SetTextureMatrix(0, Math::Matrix4x4());
    r->SetProjectionMatrix(savedProjection);
    r->SetViewMatrix(savedView);
}

void RenderQueue::DrawEntries(const DrawList& list) {
    if (list.Size() == 0) return;
    Renderer::IRenderer* r = m_renderer;
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    bool batching = m_batching;
    if (batching) {
        // Fog reads eye-space distances, which corners transformed on the CPU
        // to clip coordinates no longer give.
        Renderer::FogState fog;
        r->GetFogState(fog);
        batching = !fog.enabled;
    }
    for (size_t i = 0; i < list.Size();) {
        // A run grows while entries stay batchable and share texture, colour and identityView; any
        // other entry draws on its own. Textures T, T, U give a run of two and then a run of one,
        // and even a run of one goes through DrawRun.
        if (batching && IsBatchable(list.At(i))) {
            const RenderEntry& head = list.At(i);
            size_t end = i + 1;
            for (; end < list.Size(); ++end) {
                const RenderEntry& next = list.At(end);
                if (!IsBatchable(next) || next.texture.Get() != head.texture.Get() || !(next.color == head.color) ||
                    next.identityView != head.identityView) {
                    break;
                }
            }
            DrawRun(list, i, end, savedView);
            i = end;
        } else {
            DrawEntry(list.At(i), savedView);
            ++i;
        }
    }
    // When an opaque run wrote depth, the cleared depth is requested back before the list ends.
    RestoreClearedDepth();
}

void RenderQueue::DrawEntry(RenderEntry& entry, const Math::Matrix4x4& savedView) {
    Renderer::IRenderer* r = m_renderer;
    // Identity-view entries draw with a default view matrix; savedView is put back at the end.
    if (entry.identityView) r->SetViewMatrix(Math::Matrix4x4());
    // Default and particle entries carry their texture on the entry. It is stored as the effect's
    // texture 1, which is what gets bound to unit 0 below.
    if ((entry.useQueueDefaults || entry.particleBlend) && entry.effect) entry.effect->SetTexture(1, entry.texture);

    // Line and point entries ignore their own effect and use the queue's lines or points effect.
    Renderer::Effect* effect = entry.primitiveType == Renderer::PRIMITIVE_LINES    ? m_linesEffect.Get()
                               : entry.primitiveType == Renderer::PRIMITIVE_POINTS ? m_pointsEffect.Get()
                                                                                   : entry.effect.Get();
    Renderer::Technique* technique = FirstTechnique(effect);
    Renderer::Pass* pass = FirstPass(technique);
    Core::SmartPointer<Renderer::ITexture> texture;
    // The bound texture is always the effect's texture 1, never the entry's directly. With no
    // effect, unit 0 is unbound.
    if (effect) texture = effect->GetTexture(1);

    r->SetPrimitiveType(entry.primitiveType);
    r->SetTexture(0, texture);
    // One particle effect serves every particle entry, so each entry's blend factors are copied in
    // and its states rebuilt just before they are saved and applied.
    if (entry.particleBlend && effect && effect == m_particleEffect.Get()) {
        auto* particle = static_cast<Renderer::ParticleEffect*>(effect);
        particle->sourceFactor = entry.sourceBlend;
        particle->destinationFactor = entry.destinationBlend;
        particle->UpdateStates();
    }
    if (technique) technique->SaveStates();
    if (pass) pass->Apply();
    // After opaque runs, an entry that lies wholly nearer than the cleared
    // depth draws without the test it would pass everywhere, rather than
    // have the depth put back first.
    Renderer::DepthBufferState savedDepth;
    bool untested = false;
    if (m_depthWritten) {
        untested = PassesClearedDepth() && LiesBelowClearedDepth(entry);
        if (untested) {
            r->GetDepthBufferState(savedDepth);
            Renderer::DepthBufferState depth = savedDepth;
            depth.test = false;
            r->SetDepthBufferState(depth);
        } else {
            // Otherwise the cleared depth is requested back before this entry tests against it.
            RestoreClearedDepth();
        }
    }
    // An entry that both tests and writes depth changes the buffer, so the cleared depth stops
    // being known from here on.
    if (m_clearedDepth.known) {
        Renderer::DepthBufferState depth;
        r->GetDepthBufferState(depth);
        if (depth.test && depth.write) m_clearedDepth.known = false;
    }

    if (entry.mesh) {
        Mesh* mesh = entry.mesh.Get();
        const bool partExists = entry.partIndex >= 0 && entry.partIndex < mesh->GetPartCount();
        if (effect && partExists) {
            // Meshes without a vertex buffer draw from client arrays; both paths bind, set colour
            // and matrices, draw, then unbind. An entry with no effect or a missing part draws
            // nothing.
            if (!mesh->GetVertexBuffer()) {
                mesh->BindArrays(r, entry.partIndex);
                r->SetCurrentColor(entry.color);
                r->SetWorldMatrix(entry.worldMatrix);
                r->SetTextureMatrix(0, entry.textureMatrix);
                mesh->DrawPart(r, entry.partIndex);
                mesh->UnbindArrays(r, entry.partIndex);
            } else {
                mesh->BindBuffers(r, entry.partIndex);
                r->SetCurrentColor(entry.color);
                r->SetWorldMatrix(entry.worldMatrix);
                r->SetTextureMatrix(0, entry.textureMatrix);
                mesh->DrawPartBuffered(r, entry.partIndex);
                mesh->UnbindBuffers(r, entry.partIndex);
            }
        }
    } else if (entry.vertexArray && entry.vertexCount > 0) {
        r->SetWorldMatrix(entry.worldMatrix);
        r->SetVertexArray(entry.vertexArray, entry.vertexCount);
        r->SetCurrentColor(entry.color);
        r->Draw(entry.vertexCount);
        r->SetVertexArray(nullptr);
        r->SetColorArray(nullptr);
    }

    // Setup is undone in reverse: depth state, then technique states, then texture and view.
    if (untested) r->SetDepthBufferState(savedDepth);
    if (technique) technique->RestoreStates();
    r->SetTexture(0, nullptr);
    if (entry.identityView) r->SetViewMatrix(savedView);
}

bool RenderQueue::LiesBelowClearedDepth(const RenderEntry& entry) const {
    // Triangles only: the fragments of wide points and lines may fall outside
    // the viewport, where the cleared depth is not known.
    if (entry.primitiveType != Renderer::PRIMITIVE_TRIANGLES) return false;
    const float* positions = nullptr;
    size_t count = 0;
    if (entry.mesh) {
        const Mesh* mesh = entry.mesh.Get();
        // With a vertex buffer, or a mesh not drawn as triangles, the check gives up and the entry
        // keeps its depth test.
        if (mesh->GetVertexBuffer() || mesh->GetPrimitiveType() != Renderer::PRIMITIVE_TRIANGLES) return false;
        // Every vertex the mesh holds, a superset of what the part draws.
        const PoolVector<Math::Vector3D>& second = mesh->GetSecondPositions();
        const PoolVector<Math::Vector3D>& chosen = second.empty() ? mesh->GetPositions() : second;
        positions = &chosen.data()->x;
        count = chosen.size();
    } else {
        positions = entry.vertexArray;
        count = entry.vertexArray && entry.vertexCount > 0 ? static_cast<size_t>(entry.vertexCount) : 0;
    }
    if (count == 0) return false;
    // Only clip z and w are needed. w > 0 and z > -w keep a vertex in front of the near plane, and
    // z < limit * w keeps its window depth below the cleared depth less the margin. With cleared
    // depth 1, limit is 1 - 2/65536. One failing vertex fails the entry, and no vertices fail it
    // too.
    const Math::Matrix4x4 m = m_renderer->GetProjectionMatrix() * m_renderer->GetViewMatrix() * entry.worldMatrix;
    const float* e = m.m;
    const float limit = 2.0f * (m_clearedDepth.depth - DEPTH_MARGIN) - 1.0f;
    for (size_t i = 0; i < count; ++i) {
        const float x = positions[3 * i];
        const float y = positions[3 * i + 1];
        const float z = positions[3 * i + 2];
        const float clipZ = e[2] * x + e[6] * y + e[10] * z + e[14];
        const float clipW = e[3] * x + e[7] * y + e[11] * z + e[15];
        if (!(clipW > 0.0f && clipZ > -clipW && clipZ < limit * clipW)) return false;
    }
    return true;
}

bool RenderQueue::IsBatchable(const RenderEntry& entry) const {
    // The queue's own quad under its default effect, with a texture window
    // that needs no projective division.
    const float* t = entry.textureMatrix.m;
    // Texture-matrix elements 3, 7, 11 and 15 form its bottom row. With 0, 0, 0, 1 the u and v
    // that BuildRun computes need no division.
    return entry.useQueueDefaults && !entry.particleBlend && entry.primitiveType == Renderer::PRIMITIVE_TRIANGLES && entry.partIndex == 0 &&
           entry.effect.Get() == m_defaultEffect.Get() && entry.mesh.Get() == m_unitQuad.Get() &&
           !m_unitQuad->GetVertexBuffer() && t[3] == 0.0f && t[7] == 0.0f && t[11] == 0.0f && t[15] == 1.0f;
}

bool RenderQueue::BuildRun(const DrawList& list, size_t first, size_t end, const Math::Matrix4x4& viewProjection,
                           bool depths) {
    // Each quad takes four homogeneous corners (16 floats) and four uv pairs (8 floats) in member
    // scratch arrays sized to the run.
    const size_t count = end - first;
    m_runCorners.resize(count * 16);
    m_runCoordinates.resize(count * 8);
    // The index array only grows: quad q uses corners 4q to 4q+3, and indices already written stay
    // valid for shorter runs.
    if (m_runIndices.size() < count * 6) {
        const size_t have = m_runIndices.size() / 6;
        m_runIndices.resize(count * 6);
        for (size_t q = have; q < count; ++q)
            for (size_t k = 0; k < 6; ++k) m_runIndices[q * 6 + k] = static_cast<uint32_t>(q * 4) + QUAD_TRIANGLES[k];
    }
    // Window depth of the entry at index i of a list of n: cleared depth *
    // (n - i) / (n + 1), so every quad lies below the cleared depth and each
    // entry nearer than all before it, in this run and in earlier opaque runs
    // of the list; as a normalised device depth, twice that less one.
    const size_t n = list.Size();
    const double step = static_cast<double>(m_clearedDepth.depth) / static_cast<double>(n + 1);
    const float limit = 2.0f * (m_clearedDepth.depth - DEPTH_MARGIN) - 1.0f;
    bool inside = true;
    for (size_t k = 0; k < count; ++k) {
        const RenderEntry& entry = list.At(first + k);
        // With depths, slots run backwards, so the run's last and nearest entry is drawn first.
        const size_t slot = depths ? count - 1 - k : k;
        const Math::Matrix4x4 m = viewProjection * entry.worldMatrix;
        const float* e = m.m;
        const float* t = entry.textureMatrix.m;
        float* corner = &m_runCorners[slot * 16];
        float* coordinate = &m_runCoordinates[slot * 8];
        // With cleared depth 1 and a list of 3, step is 0.25. Entries at list positions 0, 1 and 2
        // get device depths 0.5, 0 and -0.5, that is window depths 0.75, 0.5 and 0.25, so later
        // entries lie nearer.
        const float depth = static_cast<float>(2.0 * step * static_cast<double>(n - first - k) - 1.0);
        for (int c = 0; c < 4; ++c) {
            const float x = QUAD_CORNERS[c][0];
            const float y = QUAD_CORNERS[c][1];
            float* p = corner + 4 * c;
            // The quad lies at z = 0, so the matrix's z column drops out of every row.
            p[0] = e[0] * x + e[4] * y + e[12];
            p[1] = e[1] * x + e[5] * y + e[13];
            p[2] = e[2] * x + e[6] * y + e[14];
            p[3] = e[3] * x + e[7] * y + e[15];
            // Only where the quad lies wholly inside the depth range does a
            // depth of its own leave the clipping as it was.
            if (!(p[3] > 0.0f && p[2] > -p[3] && p[2] < limit * p[3])) {
                // With depths, one corner outside gives up at once and leaves the arrays partly
                // written; DrawRun then rebuilds the run without depths.
                if (depths) return false;
                inside = false;
            }
            // Clip z set to depth times w gives exactly that device depth after division, while x,
            // y and w stay as transformed.
            if (depths) p[2] = depth * p[3];
            const float u = QUAD_COORDINATES[c][0];
            const float v = QUAD_COORDINATES[c][1];
            coordinate[2 * c] = t[0] * u + t[4] * v + t[12];
            coordinate[2 * c + 1] = t[1] * u + t[5] * v + t[13];
        }
    }
    // Without depths the whole run is still built, and the result only tells whether every corner
    // lay within the range.
    return inside;
}

bool RenderQueue::PassesClearedDepth() const {
    if (!m_clearedDepth.known) return false;
    Renderer::IRenderer* r = m_renderer;
    const Renderer::ViewportRect viewport = r->GetViewport();
    // The recorded depth applies only to the same viewport rectangle with a 0 to 1 depth range.
    if (viewport.x != m_clearedDepth.x || viewport.y != m_clearedDepth.y || viewport.width != m_clearedDepth.width ||
        viewport.height != m_clearedDepth.height || viewport.nearDepth != 0.0f || viewport.farDepth != 1.0f) {
        return false;
    }
    // A test that passes what lies nearer than the cleared depth, writing
    // nothing; no stencil and no offset that would see the test or move depths.
    Renderer::DepthBufferState depth;
    r->GetDepthBufferState(depth);
    if (!depth.test || depth.write || (depth.compareFunction != COMPARE_LESS && depth.compareFunction != COMPARE_LESS_EQUAL))
        return false;
    Renderer::StencilBufferState stencil;
    r->GetStencilBufferState(stencil);
    Renderer::TriangleOffsetState offset;
    r->GetTriangleOffsetState(offset);
    return !stencil.enabled && !offset.enabled;
}

bool RenderQueue::CanDrawOpaque(const RenderEntry& head, size_t listSize) {
    // The head needs an opaque texture and colour alpha 1, and its cleared-depth test must pass
    // everywhere.
    if (!head.texture || !head.texture->IsOpaque() || head.color.a != 1.0f || !PassesClearedDepth()) return false;
    Renderer::IRenderer* r = m_renderer;
    // Blending the run back to front with these states gives each pixel the
    // colour of the last quad over it, which the depth test picks as well.
    Renderer::AlphaBlendingState blending;
    r->GetAlphaBlendingState(blending);
    if (!blending.enabled || blending.sourceFactor != BLEND_SOURCE_ALPHA ||
        blending.destinationFactor != BLEND_ONE_MINUS_SOURCE_ALPHA) {
        return false;
    }
    // Neighbouring quads must land on different depth-buffer values.
    const int32_t bits = std::min(r->GetDisplaySettings().depthBits, 24);
    if (bits <= 0) return false;
    const double resolution = std::ldexp(1.0, -bits);
    // The depth step per entry must exceed 16 steps of the buffer, with at most 24 bits counted.
    // At 24 bits, cleared depth 1 and 1000 entries give about 1e-3 against about 9.5e-7, so the
    // run may draw opaque.
    return static_cast<double>(m_clearedDepth.depth) / static_cast<double>(listSize + 1) > 16.0 * resolution;
}

void RenderQueue::RestoreClearedDepth() {
    // Clearing the flag before the request means one request per run of writes.
    if (!m_depthWritten) return;
    m_depthWritten = false;
    // The device clears the area back before the next draw that tests depth;
    // the next frame's clear usually makes that unneeded.
    m_renderer->RestoreDepthLater(m_clearedDepth.x, m_clearedDepth.y, m_clearedDepth.width, m_clearedDepth.height,
                                  m_clearedDepth.depth);
}

void RenderQueue::DrawRun(const DrawList& list, size_t first, size_t end, const Math::Matrix4x4& savedView) {
    Renderer::IRenderer* r = m_renderer;
    const RenderEntry& head = list.At(first);
    const RenderEntry& last = list.At(end - 1);
    const size_t count = end - first;

    // The run draws under the default effect with the head's texture and colour standing for every
    // entry, which DrawEntries guarantees by splitting runs.
    Renderer::Effect* effect = m_defaultEffect.Get();
    effect->SetTexture(1, head.texture);
    Renderer::Technique* technique = FirstTechnique(effect);
    Renderer::Pass* pass = FirstPass(technique);
    r->SetPrimitiveType(Renderer::PRIMITIVE_TRIANGLES);
    r->SetTexture(0, effect->GetTexture(1));
    if (technique) technique->SaveStates();
    if (pass) pass->Apply();

    const Math::Matrix4x4 projection = r->GetProjectionMatrix();
    // Identity-view runs project with the projection alone.
    const Math::Matrix4x4 viewProjection = projection * (head.identityView ? Math::Matrix4x4() : savedView);
    // The opaque path is tried first. If CanDrawOpaque refuses or a quad leaves the depth range,
    // the run is rebuilt below without depths.
    const bool opaque = CanDrawOpaque(head, list.Size()) && BuildRun(list, first, end, viewProjection, true);
    ++m_batchedRuns;
    if (opaque) ++m_opaqueRuns;
    // Where every quad lies nearer than the cleared depth, the test against
    // it passes every fragment: the run may draw without the test, and then
    // neither needs the cleared depth put back first (a depth clear of the
    // whole viewport, the costliest step of a frame on a software rasteriser)
    // nor, when it is one quad that cannot hide a part of itself, writes depth.
    bool untested = false;
    if (!opaque) {
        untested = BuildRun(list, first, end, viewProjection, false) && PassesClearedDepth();
        if (!untested) RestoreClearedDepth();
    } else {
        untested = count == 1;
    }

    Renderer::DepthBufferState savedDepth;
    Renderer::AlphaBlendingState savedBlending;
    Renderer::AlphaTestingState savedAlphaTest;
    // Depth state is saved whenever it changes below and set back after the draw.
    if (untested || opaque) r->GetDepthBufferState(savedDepth);
    if (untested) {
        Renderer::DepthBufferState depth = savedDepth;
        depth.test = false;
        depth.write = false;
        r->SetDepthBufferState(depth);
    }
    if (opaque) {
        // Nearest first, each pixel shaded once: no blending, no alpha test,
        // the depth test keeping what lies behind hidden.
        r->GetAlphaBlendingState(savedBlending);
        r->GetAlphaTestingState(savedAlphaTest);
        // Runs of more than one opaque quad test LESS and write depth, so the nearer quads drawn
        // first hide the ones behind.
        if (!untested) {
            Renderer::DepthBufferState depth;
            depth.compareFunction = COMPARE_LESS;
            depth.test = true;
            depth.write = true;
            r->SetDepthBufferState(depth);
        }
        Renderer::AlphaBlendingState blending = savedBlending;
        blending.enabled = false;
        r->SetAlphaBlendingState(blending);
        Renderer::AlphaTestingState alphaTest = savedAlphaTest;
        alphaTest.enabled = false;
        r->SetAlphaTestingState(alphaTest);
    }

    // Corners are already in clip space, so all four matrices are identity for the draw.
    const Math::Matrix4x4 identity;
    r->SetWorldMatrix(identity);
    r->SetViewMatrix(identity);
    r->SetProjectionMatrix(identity);
    r->SetTextureMatrix(0, identity);
    const int32_t corners = static_cast<int32_t>(count * 4);
    const int32_t indices = static_cast<int32_t>(count * 6);
    r->SetColorArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetNormalArray(nullptr);
    // Four components per corner, so the device divides by the w that BuildRun computed.
    r->SetHomogeneousVertexArray(m_runCorners.data(), corners);
    r->SetIndexArray32(m_runIndices.data(), indices);
    r->SetTextureCoordinateArray(0, m_runCoordinates.data(), corners);
    r->SetCurrentColor(head.color);
    // All quads go in one indexed draw: a run of 3 draws indices 0 to 17 over corners 0 to 11.
    r->DrawRange(0, indices - 1);
    r->SetVertexArray(nullptr);
    r->SetIndexArray32(nullptr);
    r->SetTextureCoordinateArray(0, nullptr);

    if (opaque) {
        // The cleared depth is put back before the next draw of the list that
        // tests it, and when the list ends.
        if (!untested) m_depthWritten = true;
        r->SetAlphaTestingState(savedAlphaTest);
        r->SetAlphaBlendingState(savedBlending);
    }
    if (untested || opaque) r->SetDepthBufferState(savedDepth);
    if (technique) technique->RestoreStates();
    r->SetTexture(0, nullptr);
    // The matrices as drawing entry by entry leaves them: the last entry's.
    r->SetProjectionMatrix(projection);
    r->SetViewMatrix(savedView);
    r->SetWorldMatrix(last.worldMatrix);
    r->SetTextureMatrix(0, last.textureMatrix);
}

// Draws every entry of one list under a single effect's saved and applied states. Entries without
// vertices are skipped.
void RenderQueue::DrawLines(std::vector<RenderEntry>& entries, Renderer::Effect* effect, bool points) {
    if (entries.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    Renderer::Technique* technique = FirstTechnique(effect);
    Renderer::Pass* pass = FirstPass(technique);
    if (technique) technique->SaveStates();
    if (pass) pass->Apply();
    for (RenderEntry& entry : entries) {
        if (!entry.vertexArray || entry.vertexCount <= 0) continue;
        r->SetWorldMatrix(entry.worldMatrix);
        r->SetPrimitiveType(points ? Renderer::PRIMITIVE_POINTS : Renderer::PRIMITIVE_LINES);
        r->SetVertexArray(entry.vertexArray, entry.vertexCount);
        // Points take per-vertex colours when an array is given; lines take one colour per entry.
        if (points) r->SetColorArray(entry.colorArray, entry.colorArray ? entry.vertexCount : 0);
        else r->SetCurrentColor(entry.color);
        r->Draw(entry.vertexCount);
        r->SetVertexArray(nullptr);
        r->SetColorArray(nullptr);
    }
    if (technique) technique->RestoreStates();
}

void RenderQueue::DrawSortedContexts() {
    if (m_sortedContexts.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    // Stable, so contexts with equal depth keep submission order.
    std::stable_sort(m_sortedContexts.begin(), m_sortedContexts.end(),
                     [](const TextRenderContext& a, const TextRenderContext& b) {
                         return DepthBefore(a.depth, b.depth);
                     });
    const Renderer::ViewportRect viewport = r->GetViewport();
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    r->SetViewMatrix(Math::Matrix4x4());
    // Unlike DrawBackgrounds, the projection spans the viewport's size from 0 and does not include
    // its offset.
    r->SetProjectionMatrix(Math::Matrix4x4::Orthographic(0.0f, static_cast<float>(viewport.width), 0.0f,
                                                         static_cast<float>(viewport.height)));
    for (TextRenderContext& context : m_sortedContexts) {
        Renderer::Technique* technique = FirstTechnique(context.effect.Get());
        Renderer::Pass* pass = FirstPass(technique);
        if (context.texture) r->SetTexture(0, context.texture);
        if (technique) technique->SaveStates();
        if (pass) pass->Apply();
        BindQuad(r, context);
        // Always indices 0 to 5, the quad's two triangles.
        r->DrawRange(0, 5);
        SwitchArraysOff(r);
        if (technique) technique->RestoreStates();
        if (context.texture) r->SetTexture(0, nullptr);
    }
    r->SetTextureMatrix(0, Math::Matrix4x4());
    r->SetProjectionMatrix(savedProjection);
    r->SetViewMatrix(savedView);
}

void RenderQueue::DrawScreenObjects(std::vector<Core::SmartPointer<ScreenObject>>& objects, bool overlay) {
    if (objects.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    // Stable, so objects with equal depth keep submission order.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Core::SmartPointer<ScreenObject>& a, const Core::SmartPointer<ScreenObject>& b) {
                         return DepthBefore(a->GetDepth(), b->GetDepth());
                     });

    Renderer::ScissorState savedScissor;
    Renderer::ViewportRect savedViewport = r->GetViewport();
    int32_t width = savedViewport.width;
    int32_t height = savedViewport.height;
    // Overlay objects draw over the whole display, with scissor off and a display-sized viewport,
    // both restored at the end. Viewport objects use the current viewport's size.
    if (overlay) {
        DisplaySize(r, width, height);
        r->GetScissorState(savedScissor);
        Renderer::ScissorState off;
        off.x = 0;
        off.y = 0;
        off.width = width;
        off.height = height;
        off.enabled = false;
        r->SetScissorState(off);
        r->SetViewport(Renderer::ViewportRect{0, 0, width, height, 0.0f, 1.0f});
    }
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    r->SetViewMatrix(Math::Matrix4x4());
    r->SetProjectionMatrix(
        Math::Matrix4x4::Orthographic(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height)));

    for (const auto& object : objects) {
        Core::SmartPointer<Renderer::Effect> effect = object->GetEffect();
        // Objects without an effect are skipped entirely, and their BeforeDraw is not called.
        if (!effect) continue;
        Renderer::Technique* technique = FirstTechnique(effect.Get());
        Renderer::Pass* pass = FirstPass(technique);
        Core::SmartPointer<Renderer::ITexture> texture = object->GetTexture();
        const Math::Matrix4x4 world = object->GetWorldMatrix();
        object->BeforeDraw();

        if (texture) r->SetTexture(0, texture);
        if (technique) technique->SaveStates();
        if (pass) pass->Apply();
        const int32_t n = object->GetIndexCount();
        r->SetWorldMatrix(world);
        r->SetTextureMatrix(0, object->GetTextureMatrix());
        r->SetColorArray(nullptr);
        r->SetSecondaryColorArray(nullptr);
        r->SetNormalArray(nullptr);
        r->SetVertexArray(&object->GetPositions()->x);
        r->SetIndexArray16(object->GetIndices(), n);
        r->SetTextureCoordinateArray(0, object->GetTextureCoordinates());
        r->SetCurrentColor(object->GetColor());
        r->SetPrimitiveType(object->GetPrimitiveType());
        bool stipple = false;
        // Only stippled outline objects turn stipple on, and it is turned off right after their
        // draw.
        if (object->GetKind() == SCREEN_OUTLINE) {
            auto* stippled = dynamic_cast<StippledScreenObject*>(object.Get());
            if (stippled && stippled->stipple) {
                r->EnableLineStipple(true);
                r->SetLineStipplePattern(stippled->stipplePattern);
                r->SetLineStippleFactor(stippled->stippleFactor);
                stipple = true;
            }
        }
        if (n > 0) r->DrawRange(0, n - 1);
        if (stipple) r->EnableLineStipple(false);
        SwitchArraysOff(r);
        if (technique) technique->RestoreStates();
        if (texture) r->SetTexture(0, nullptr);
    }

    r->SetTextureMatrix(0, Math::Matrix4x4());
    r->SetProjectionMatrix(savedProjection);
    r->SetViewMatrix(savedView);
    if (overlay) {
        r->SetViewport(savedViewport);
        r->SetScissorState(savedScissor);
        // Only the overlay list empties here; viewport objects stay until Reset.
        objects.clear();
    }
}

void RenderQueue::DrawScreenSpace() {
    if (m_screenSpace.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    int32_t width = 0;
    int32_t height = 0;
    DisplaySize(r, width, height);
    Renderer::ScissorState savedScissor;
    r->GetScissorState(savedScissor);
    Renderer::ScissorState off;
    off.x = 0;
    off.y = 0;
    off.width = width;
    off.height = height;
    off.enabled = false;
    r->SetScissorState(off);
    const Renderer::ViewportRect savedViewport = r->GetViewport();
    r->SetViewport(Renderer::ViewportRect{0, 0, width, height, 0.0f, 1.0f});

    // Reuses m_depthKeys from Prepare, whose transparent order is already held in
    // m_transparentOrder.
    OrderByDepth(m_screenSpace, m_depthKeys, m_screenSpaceOrder);

    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // A 45-degree vertical field of view that spans the display's full height.
    r->SetProjectionMatrix(Math::Matrix4x4::Perspective(45.0f, aspect, 1.0f, 10000.0f));
    // At this distance the plane z = 0 shows one unit per pixel.
    const float distance = static_cast<float>(static_cast<double>(height) / (2.0 * std::tan(M_PI / 8.0)));
    r->SetViewMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, -distance));
    DrawEntries(DrawList{m_screenSpace, m_screenSpaceOrder});
    r->SetViewMatrix(savedView);
    r->SetProjectionMatrix(savedProjection);
    r->SetViewport(savedViewport);
    r->SetScissorState(savedScissor);
}

void RenderQueue::FlushScreenObjects() {
    // Without a renderer the overlay objects are dropped undrawn.
    if (!m_renderer) {
        m_overlay.clear();
        return;
    }
    DrawScreenObjects(m_overlay, true);
}

void RenderQueue::ClearScreenObjects() { m_overlay.clear(); }

}  // namespace Engine
