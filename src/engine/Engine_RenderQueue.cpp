#include "engine/Engine_RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_DepthOrder.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_ScissorState.h"

namespace Engine {

using CurrentRenderQueue = Core::InstanceSlot<RenderQueue>;

namespace {

// Technique 0 and its pass 0: every effect the queue draws with has them;
// one that lacks them is drawn without state of its own.
Renderer::Technique* FirstTechnique(Renderer::Effect* effect) {
    if (!effect || effect->GetTechniqueCount() < 1) return nullptr;
    return effect->GetTechnique(0).Get();
}

Renderer::Pass* FirstPass(Renderer::Technique* technique) {
    if (!technique || technique->GetPassCount() < 1) return nullptr;
    return technique->GetPass(0).Get();
}

bool IsTransparentEffect(const Renderer::Effect* effect) { return effect && effect->transparent; }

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
    for (RenderEntry& entry : entries) entry.depth = entry.worldMatrix.m[14];
}


// Hands a context's quad (its corners, indices and texture coordinates) to the
// device with the context's matrices and colour, ready to draw as triangles.
void BindQuad(Renderer::IRenderer* r, TextRenderContext& context) {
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
    static const float POSITIONS[6][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f},
                                          {0.5f, 0.5f, 0.0f},   {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
    static const float UV[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        quad->AddPosition(Math::Vector3D(POSITIONS[i][0], POSITIONS[i][1], POSITIONS[i][2]));
        quad->AddIndex(static_cast<uint32_t>(i));
        quad->AddTextureCoordinate(UV[i][0], UV[i][1]);
    }
    m_unitQuad = quad;
}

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

bool RenderQueue::IsLastPass() {
    const RenderQueue* queue = GetInstance();
    return !queue || queue->InLastPass();
}

void RenderQueue::SetCamera(const Core::SmartPointer<Camera>& camera) { m_camera = camera; }

// ------------------------------------------------------------------ routing

void RenderQueue::Submit(RenderEntry& entry) {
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
    if (entry.screenSpace) {
        if (!InLastPass()) return;
        if (entry.particleBlend) entry.effect = m_particleEffect;
        m_screenSpace.push_back(entry);
        return;
    }
    const bool effectTransparent = IsTransparentEffect(entry.effect.Get());
    if (entry.mesh) {
        // A part the mesh does not have cannot be drawn.
        if (entry.partIndex < 0 || entry.partIndex >= entry.mesh->GetPartCount()) return;
        if (entry.particleBlend) entry.effect = m_particleEffect;
        if (!entry.mesh->GetPart(entry.partIndex)->transparent && !effectTransparent) {
            m_opaque.push_back(entry);
        } else {
            m_transparent.push_back(entry);
        }
        return;
    }
    if (entry.primitiveType == Renderer::PRIMITIVE_POINTS || entry.primitiveType == Renderer::PRIMITIVE_LINES)
        m_transparent.push_back(entry);
}

void RenderQueue::SubmitTextRenderContext(TextRenderContext& context) {
    if (!context.texture) return;
    context.effect = m_backgroundEffect;
    m_backgrounds.push_back(context);
}

void RenderQueue::SubmitScreenObject(const Core::SmartPointer<ScreenObject>& object) {
    if (object && object->CanDraw()) m_overlay.push_back(object);
}

// ------------------------------------------------------------------ sorting

void RenderQueue::SortOpaque(std::vector<RenderEntry>& entries) {
    // Effects first by absence, then by identity, so entries sharing an effect
    // (and within it a mesh) lie together; part indices unsigned, so -1 last.
    std::less<const void*> before;
    std::stable_sort(entries.begin(), entries.end(), [&before](const RenderEntry& a, const RenderEntry& b) {
        const void* ea = a.effect.Get();
        const void* eb = b.effect.Get();
        if (ea != eb) return before(ea, eb);
        const void* ma = a.mesh.Get();
        const void* mb = b.mesh.Get();
        if (ma != mb) return before(ma, mb);
        return static_cast<uint32_t>(a.partIndex) < static_cast<uint32_t>(b.partIndex);
    });
}

void RenderQueue::SortByDepth(std::vector<RenderEntry>& entries) {
    AssignDepths(entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RenderEntry& a, const RenderEntry& b) { return DepthBefore(a.depth, b.depth); });
}

// ------------------------------------------------------------------ flushing

void RenderQueue::Flush() {
    if (!m_renderer) return;
    DrawBackgrounds();
    SortOpaque(m_opaque);
    DrawEntries(m_opaque);
    DrawLines(m_lines, m_linesEffect.Get(), false);
    DrawLines(m_points, m_pointsEffect.Get(), true);
    SortByDepth(m_transparent);
    DrawEntries(m_transparent);
    DrawSortedContexts();
    DrawScreenObjects(m_viewportObjects, false);
    if (InLastPass()) DrawScreenSpace();
}

void RenderQueue::Reset() {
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
        if (current.texture && current.texture != previous.texture) r->SetTexture(0, context.texture);
        if (current.technique && current.technique != previous.technique) current.technique->SaveStates();
        if (current.pass && current.pass != previous.pass) current.pass->Apply();

        BindQuad(r, context);
        const int32_t n = context.GetIndexCount();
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

void RenderQueue::DrawEntries(std::vector<RenderEntry>& entries) {
    if (entries.empty()) return;
    Renderer::IRenderer* r = m_renderer;
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    for (RenderEntry& entry : entries) {
        if (entry.identityView) r->SetViewMatrix(Math::Matrix4x4());
        if ((entry.useQueueDefaults || entry.particleBlend) && entry.effect) entry.effect->SetTexture(1, entry.texture);

        Renderer::Effect* effect = entry.primitiveType == Renderer::PRIMITIVE_LINES    ? m_linesEffect.Get()
                                   : entry.primitiveType == Renderer::PRIMITIVE_POINTS ? m_pointsEffect.Get()
                                                                                       : entry.effect.Get();
        Renderer::Technique* technique = FirstTechnique(effect);
        Renderer::Pass* pass = FirstPass(technique);
        Core::SmartPointer<Renderer::ITexture> texture;
        if (effect) texture = effect->GetTexture(1);

        r->SetPrimitiveType(entry.primitiveType);
        r->SetTexture(0, texture);
        if (entry.particleBlend && effect && effect == m_particleEffect.Get()) {
            auto* particle = static_cast<Renderer::ParticleEffect*>(effect);
            particle->sourceFactor = entry.sourceBlend;
            particle->destinationFactor = entry.destinationBlend;
            particle->UpdateStates();
        }
        if (technique) technique->SaveStates();
        if (pass) pass->Apply();

        if (entry.mesh) {
            Mesh* mesh = entry.mesh.Get();
            const bool partExists = entry.partIndex >= 0 && entry.partIndex < mesh->GetPartCount();
            if (effect && partExists) {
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

        if (technique) technique->RestoreStates();
        r->SetTexture(0, nullptr);
        if (entry.identityView) r->SetViewMatrix(savedView);
    }
}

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
    std::stable_sort(m_sortedContexts.begin(), m_sortedContexts.end(),
                     [](const TextRenderContext& a, const TextRenderContext& b) {
                         return DepthBefore(a.depth, b.depth);
                     });
    const Renderer::ViewportRect viewport = r->GetViewport();
    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    r->SetViewMatrix(Math::Matrix4x4());
    r->SetProjectionMatrix(Math::Matrix4x4::Orthographic(0.0f, static_cast<float>(viewport.width), 0.0f,
                                                         static_cast<float>(viewport.height)));
    for (TextRenderContext& context : m_sortedContexts) {
        Renderer::Technique* technique = FirstTechnique(context.effect.Get());
        Renderer::Pass* pass = FirstPass(technique);
        if (context.texture) r->SetTexture(0, context.texture);
        if (technique) technique->SaveStates();
        if (pass) pass->Apply();
        BindQuad(r, context);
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
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Core::SmartPointer<ScreenObject>& a, const Core::SmartPointer<ScreenObject>& b) {
                         return DepthBefore(a->GetDepth(), b->GetDepth());
                     });

    Renderer::ScissorState savedScissor;
    Renderer::ViewportRect savedViewport = r->GetViewport();
    int32_t width = savedViewport.width;
    int32_t height = savedViewport.height;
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

    SortByDepth(m_screenSpace);

    const Math::Matrix4x4 savedView = r->GetViewMatrix();
    const Math::Matrix4x4 savedProjection = r->GetProjectionMatrix();
    const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    r->SetProjectionMatrix(Math::Matrix4x4::Perspective(45.0f, aspect, 1.0f, 10000.0f));
    // At this distance the plane z = 0 shows one unit per pixel.
    const float distance = static_cast<float>(static_cast<double>(height) / (2.0 * std::tan(M_PI / 8.0)));
    r->SetViewMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, -distance));
    DrawEntries(m_screenSpace);
    r->SetViewMatrix(savedView);
    r->SetProjectionMatrix(savedProjection);
    r->SetViewport(savedViewport);
    r->SetScissorState(savedScissor);
}

void RenderQueue::FlushScreenObjects() {
    if (!m_renderer) {
        m_overlay.clear();
        return;
    }
    DrawScreenObjects(m_overlay, true);
}

void RenderQueue::ClearScreenObjects() { m_overlay.clear(); }

}  // namespace Engine
