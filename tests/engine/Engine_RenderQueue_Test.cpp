// The render queue's bookkeeping without a device: where submitted entries
// go, the orders its sorts give, the pass rules of screen-space entries and
// what each kind of emptying keeps.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TextRenderContext.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_ITexture.h"
#include "support/TestSupport_Texture.h"

namespace {

using Core::SmartPointer;
using Engine::Mesh;
using Engine::RenderEntry;
using Engine::RenderQueue;

// Builds one triangle: three positions along x with indices 0 to 2, held in a single part that
// covers indices 0 to 2 and has the requested transparency.
SmartPointer<Mesh> MeshWithPart(bool transparent) {
    SmartPointer<Mesh> mesh(CORE_NEW Mesh());
    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = 2;
    part.transparent = transparent;
    mesh->AddPart(part);
    for (int i = 0; i < 3; ++i) {
        mesh->AddPosition(Math::Vector3D(static_cast<float>(i), 0.0f, 0.0f));
        mesh->AddIndex(static_cast<uint32_t>(i));
    }
    return mesh;
}

SmartPointer<Renderer::Effect> OpaqueEffect() {
    // The textured blended effect is the one built-in effect that is not transparent
    // and carries a texture unit.
    return Renderer::Effect::CreateTexturedBlendedEffect();
}

// A scene graph without a device owns the queue under test and tells it the
// pass numbers.
class RenderQueueTest : public ::testing::Test {
protected:
    // The scene graph has no device. The global queue must be the scene graph's own queue, and
    // each test starts in pass 0 of 1, which is the last pass.
    void SetUp() override {
        sceneGraph = SmartPointer<Engine::SceneGraph>(CORE_NEW Engine::SceneGraph(nullptr));
        queue = RenderQueue::GetInstance();
        ASSERT_EQ(queue, &sceneGraph->GetRenderQueue());
        SetPass(0, 1);
    }
    // Sets the pass index before the pass count. The queue's last-pass checks below read these
    // values.
    void SetPass(int32_t index, int32_t count) {
        sceneGraph->SetRenderPassIndex(index);
        sceneGraph->SetRenderPassCount(count);
    }
    SmartPointer<Engine::SceneGraph> sceneGraph;
    RenderQueue* queue = nullptr;
};

// With useQueueDefaults set, the entry's effect and mesh are replaced by the queue's default
// effect and unit quad. The entry goes to the transparent list even though both its part and its
// effect are opaque.
TEST_F(RenderQueueTest, SpriteEntriesTakeTheDefaultEffectAndUnitQuad) {
    RenderEntry entry;
    entry.useQueueDefaults = true;
    entry.effect = OpaqueEffect();
    entry.mesh = MeshWithPart(false);
    entry.partIndex = 0;
    // Submit takes the entry by reference and writes the replacements into it.
    queue->Submit(entry);
    ASSERT_EQ(queue->GetTransparentCount(), 1u);
    EXPECT_EQ(queue->GetOpaqueCount(), 0u);
    const RenderEntry& routed = queue->GetTransparent()[0];
    EXPECT_EQ(routed.effect.Get(), queue->GetDefaultEffect());
    EXPECT_EQ(routed.mesh.Get(), queue->GetUnitQuad());
    // The caller's entry was changed as well.
    EXPECT_EQ(entry.effect.Get(), queue->GetDefaultEffect());
}

// The quad has six unshared vertices centred on the origin with corners at ±0.5. Vertex 2 is the
// top-right corner, with texture coordinates (1, 1).
TEST_F(RenderQueueTest, UnitQuadIsASquareOfSideOneInOneTransparentPart) {
    Mesh* quad = queue->GetUnitQuad();
    ASSERT_EQ(quad->GetPartCount(), 1);
    EXPECT_EQ(quad->GetPart(0)->lastIndex, 5);
    EXPECT_TRUE(quad->GetPart(0)->transparent);
    ASSERT_EQ(quad->GetPositions().size(), 6u);
    EXPECT_EQ(quad->GetPositions()[1], Math::Vector3D(0.5f, -0.5f, 0.0f));
    EXPECT_EQ(quad->GetPositions()[4], Math::Vector3D(-0.5f, 0.5f, 0.0f));
    EXPECT_EQ(quad->GetTextureCoordinates()[2].u, 1.0f);
    EXPECT_EQ(quad->GetTextureCoordinates()[2].v, 1.0f);
}

// A mesh entry goes to the opaque list only when neither its part nor its effect is transparent.
// Otherwise it goes to the transparent list.
TEST_F(RenderQueueTest, MeshEntriesGoOpaqueOnlyWithOpaquePartAndEffect) {
    struct Case {
        const char* name;
        bool partTransparent;
        bool effectTransparent;
        bool opaque;
    } cases[] = {
        {"opaque part, opaque effect", false, false, true},
        {"transparent part", true, false, false},
        {"transparent effect", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderEntry entry;
        entry.mesh = MeshWithPart(c.partTransparent);
        entry.partIndex = 0;
        entry.effect = c.effectTransparent ? Renderer::Effect::CreateBlendedEffect() : OpaqueEffect();
        queue->Submit(entry);
        EXPECT_EQ(queue->GetOpaqueCount(), c.opaque ? 1u : 0u);
        EXPECT_EQ(queue->GetTransparentCount(), c.opaque ? 0u : 1u);
        // Each case empties the queue, so the counts never carry over to the next case.
        queue->Reset();
    }
}

TEST_F(RenderQueueTest, MeshlessEntriesKeepOnlyPointsAndLines) {
    const float vertices[6] = {0, 0, 0, 1, 1, 0};
    // A mesh-less vertex-array entry is kept only for primitive types 0 and 1, and then in the
    // transparent list. Every other type shown is dropped.
    for (int32_t type : {0, 1, 2, 4, 5, 6}) {
        SCOPED_TRACE(type);
        RenderEntry entry;
        entry.primitiveType = type;
        entry.vertexArray = vertices;
        entry.vertexCount = 2;
        queue->Submit(entry);
        EXPECT_EQ(queue->GetTransparentCount(), type <= 1 ? 1u : 0u);
        queue->Reset();
    }
}

TEST_F(RenderQueueTest, EntriesNamingAMissingPartAreDropped) {
    // The mesh has only part 0, so -1, 1 and 7 are all out of range. None of these entries reaches
    // either list.
    for (int32_t part : {-1, 1, 7}) {
        RenderEntry entry;
        entry.mesh = MeshWithPart(true);
        entry.partIndex = part;
        entry.effect = OpaqueEffect();
        queue->Submit(entry);
    }
    EXPECT_EQ(queue->GetTransparentCount(), 0u);
    EXPECT_EQ(queue->GetOpaqueCount(), 0u);
}

TEST_F(RenderQueueTest, ParticleBlendTakesTheParticleEffect) {
    RenderEntry entry;
    entry.mesh = MeshWithPart(true);
    entry.partIndex = 0;
    entry.effect = OpaqueEffect();
    // With particleBlend set, the entry's effect is replaced by the queue's particle effect, and
    // the entry's own blend factors are kept.
    entry.particleBlend = true;
    entry.sourceBlend = 6;
    entry.destinationBlend = 1;
    queue->Submit(entry);
    ASSERT_EQ(queue->GetTransparentCount(), 1u);
    EXPECT_EQ(queue->GetTransparent()[0].effect.Get(), queue->GetParticleEffect());
    EXPECT_EQ(queue->GetTransparent()[0].destinationBlend, 1);
}

TEST_F(RenderQueueTest, ScreenSpaceEntriesExistOnlyInTheLastPass) {
    RenderEntry hud;
    hud.screenSpace = true;
    hud.mesh = MeshWithPart(true);
    hud.partIndex = 0;
    hud.effect = OpaqueEffect();
    RenderEntry sprite = hud;
    sprite.useQueueDefaults = true;

    // In a non-last pass, screen-space entries are dropped at submission rather than held. Only
    // pass index count - 1 keeps them.
    SetPass(0, 3);
    EXPECT_FALSE(RenderQueue::IsLastPass());
    queue->Submit(hud);
    queue->Submit(sprite);
    EXPECT_EQ(queue->GetScreenSpaceCount(), 0u);
    SetPass(1, 3);
    queue->Submit(hud);
    EXPECT_EQ(queue->GetScreenSpaceCount(), 0u);
    SetPass(2, 3);
    EXPECT_TRUE(RenderQueue::IsLastPass());
    queue->Submit(hud);
    queue->Submit(sprite);
    EXPECT_EQ(queue->GetScreenSpaceCount(), 2u);
    // The second entry kept is the sprite, which also received the default effect in the last
    // pass.
    EXPECT_EQ(queue->GetScreenSpace()[1].effect.Get(), queue->GetDefaultEffect());
    // One pass of one: its only pass is the last.
    queue->Reset();
    SetPass(0, 1);
    queue->Submit(hud);
    EXPECT_EQ(queue->GetScreenSpaceCount(), 1u);
}

TEST_F(RenderQueueTest, ResetKeepsScreenSpaceUntilTheLastPassAndNeverTouchesTheOverlay) {
    RenderEntry hud;
    hud.screenSpace = true;
    hud.mesh = MeshWithPart(true);
    hud.partIndex = 0;
    hud.effect = OpaqueEffect();
    // Pass 1 of 2 is the last pass, so the screen-space entry is kept.
    SetPass(1, 2);
    queue->Submit(hud);
    SmartPointer<Engine::TextRenderContext> overlay(CORE_NEW Engine::TextRenderContext());
    overlay->effect = OpaqueEffect();
    queue->SubmitScreenObject(overlay);
    // A Reset in a non-last pass leaves screen-space entries in place. The Reset in the last pass
    // clears them.
    SetPass(0, 2);
    queue->Reset();
    EXPECT_EQ(queue->GetScreenSpaceCount(), 1u);
    SetPass(1, 2);
    queue->Reset();
    EXPECT_EQ(queue->GetScreenSpaceCount(), 0u);
    // Overlay objects from SubmitScreenObject survive Reset. Only ClearScreenObjects empties them,
    // and it drops the queue's references, so the test's pointer is again the only owner.
    EXPECT_EQ(queue->GetOverlayCount(), 1u);
    queue->ClearScreenObjects();
    EXPECT_EQ(queue->GetOverlayCount(), 0u);
    EXPECT_EQ(overlay->GetReferenceCount(), 1);
}

TEST_F(RenderQueueTest, ScreenObjectsAndBackgroundsNeedWhatTheyDrawWith) {
    SmartPointer<Engine::TextRenderContext> bare(CORE_NEW Engine::TextRenderContext());
    // A screen object without an effect is refused.
    queue->SubmitScreenObject(bare);
    EXPECT_EQ(queue->GetOverlayCount(), 0u);

    Engine::TextRenderContext background;
    // A background without a texture is refused. Once it has one, it is accepted, and the queue
    // writes its background effect into the caller's object.
    queue->SubmitTextRenderContext(background);
    EXPECT_EQ(queue->GetBackgroundCount(), 0u);
    background.texture = SmartPointer<Renderer::ITexture>(CORE_NEW TestSupport::DevicelessTexture(4));
    queue->SubmitTextRenderContext(background);
    EXPECT_EQ(queue->GetBackgroundCount(), 1u);
    EXPECT_EQ(background.effect.Get(), queue->GetBackgroundEffect());
    // Without a device the overlay flush draws nothing but still empties.
    bare->effect = OpaqueEffect();
    queue->SubmitScreenObject(bare);
    queue->FlushScreenObjects();
    EXPECT_EQ(queue->GetOverlayCount(), 0u);
}

// GetInstance follows the most recently constructed queue. When that queue is destroyed it returns
// null, not the scene graph's queue that is still alive.
TEST_F(RenderQueueTest, InstanceIsTheNewestLiveQueue) {
    {
        RenderQueue newer;
        EXPECT_EQ(RenderQueue::GetInstance(), &newer);
    }
    EXPECT_EQ(RenderQueue::GetInstance(), nullptr);
}

TEST(RenderQueuePassTest, AQueueKnowsOnlyThePassItIsHanded) {
    RenderEntry hud;
    hud.screenSpace = true;
    hud.mesh = MeshWithPart(true);
    hud.partIndex = 0;
    hud.effect = OpaqueEffect();
    // On its own a queue draws its one and last pass.
    RenderQueue queue;
    EXPECT_TRUE(queue.InLastPass());
    EXPECT_TRUE(RenderQueue::IsLastPass());
    queue.Submit(hud);
    EXPECT_EQ(queue.GetScreenSpaceCount(), 1u);
    // Handed the first of two passes, it keeps screen-space entries back.
    queue.SetRenderPass(0, 2);
    EXPECT_FALSE(RenderQueue::IsLastPass());
    // This submission is dropped in the non-last pass. The Reset then keeps the entry submitted
    // earlier, so the count stays 1.
    queue.Submit(hud);
    queue.Reset();
    EXPECT_EQ(queue.GetScreenSpaceCount(), 1u);
    // In the last of the two passes, Reset clears the screen-space list.
    queue.SetRenderPass(1, 2);
    queue.Reset();
    EXPECT_EQ(queue.GetScreenSpaceCount(), 0u);
}

// ------------------------------------------------------------------ sorts

RenderEntry AtDepth(float z, int32_t tag) {
    // The entry's depth comes from the z of its translation. Its partIndex only tags the
    // submission order so the tests can read it back.
    RenderEntry entry;
    entry.worldMatrix = Math::Matrix4x4::Translation(0.0f, 0.0f, z);
    entry.partIndex = tag;
    return entry;
}

TEST(RenderQueueSortTest, DepthSortIsAscendingAndKeepsTiesInSubmissionOrder) {
    std::vector<RenderEntry> entries = {AtDepth(5.0f, 0), AtDepth(-2.0f, 1), AtDepth(0.0f, 2),
                                        AtDepth(5.0f, 3), AtDepth(-2.0f, 4), AtDepth(5.0f, 5)};
    // The sort writes each entry's depth as it orders them. -2 comes first (tags 1 and 4), then 0
    // (tag 2), then 5 (tags 0, 3 and 5), with each tie kept in submission order.
    RenderQueue::SortByDepth(entries);
    std::vector<int32_t> order;
    for (const RenderEntry& e : entries) order.push_back(e.partIndex);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 4, 2, 0, 3, 5}));
    EXPECT_EQ(entries[0].depth, -2.0f);
    EXPECT_EQ(entries[5].depth, 5.0f);
}

TEST(RenderQueueSortTest, NaNDepthsSortAsTheFarthestAndKeepTheirOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<RenderEntry> entries = {AtDepth(5.0f, 0), AtDepth(nan, 1), AtDepth(-2.0f, 2), AtDepth(nan, 3),
                                        AtDepth(0.0f, 4), AtDepth(-inf, 5), AtDepth(5.0f, 6), AtDepth(nan, 7)};
    // NaN depths come first, in submission order (tags 1, 3, 7), ahead of even -infinity. The
    // finite depths follow in ascending order.
    RenderQueue::SortByDepth(entries);
    std::vector<int32_t> order;
    for (const RenderEntry& e : entries) order.push_back(e.partIndex);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 7, 5, 2, 4, 0, 6}));
}

TEST(RenderQueueSortTest, OpaqueSortGroupsByEffectThenMeshThenUnsignedPart) {
    SmartPointer<Renderer::Effect> e1 = OpaqueEffect();
    SmartPointer<Renderer::Effect> e2 = OpaqueEffect();
    SmartPointer<Mesh> m1 = MeshWithPart(false);
    SmartPointer<Mesh> m2 = MeshWithPart(false);
    // The colour's red channel tags the submission order, so the stability check can read it back.
    auto make = [](SmartPointer<Renderer::Effect> e, SmartPointer<Mesh> m, int32_t part, float tag) {
        RenderEntry entry;
        entry.effect = e;
        entry.mesh = m;
        entry.partIndex = part;
        entry.color.r = tag;
        return entry;
    };
    std::vector<RenderEntry> entries = {
        make(e1, m1, 2, 0), make(e2, m2, 0, 1), make(nullptr, m1, 0, 2), make(e1, m2, 1, 3),
        make(e2, nullptr, 0, 4), make(e1, m1, -1, 5), make(e1, m1, 0, 6), make(e2, m2, 0, 7),
    };
    // The comparison must be a strict weak ordering for any input.
    RenderQueue::SortOpaque(entries);
    EXPECT_EQ(entries[0].effect.Get(), nullptr);
    for (size_t i = 1; i < entries.size(); ++i) {
        const RenderEntry& a = entries[i - 1];
        const RenderEntry& b = entries[i];
        if (a.effect.Get() != b.effect.Get()) {
            // Once an effect's run ends it never comes back.
            for (size_t j = i; j < entries.size(); ++j) EXPECT_NE(entries[j].effect.Get(), a.effect.Get());
            continue;
        }
        if (a.mesh.Get() != b.mesh.Get()) {
            for (size_t j = i; j < entries.size() && entries[j].effect.Get() == a.effect.Get(); ++j) {
                EXPECT_NE(entries[j].mesh.Get(), a.mesh.Get());
            }
            continue;
        }
        // Parts are compared as unsigned, so -1 wraps to the largest value and sorts after every
        // other part.
        EXPECT_LE(static_cast<uint32_t>(a.partIndex), static_cast<uint32_t>(b.partIndex));
        if (a.partIndex == b.partIndex) {
            EXPECT_LT(a.color.r, b.color.r);  // stable
        }
    }
    // Within e1 and m1: parts 0, 2, then -1 last.
    std::vector<float> e1m1;
    for (const RenderEntry& e : entries) {
        if (e.effect.Get() == e1.Get() && e.mesh.Get() == m1.Get()) e1m1.push_back(e.color.r);
    }
    EXPECT_EQ(e1m1, (std::vector<float>{6, 0, 5}));
    // A mesh-less entry comes before the same effect's mesh entries.
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first e2 entry has to be the mesh-less one (tag 4), ahead of e2's entries on m2.
        if (entries[i].effect.Get() == e2.Get()) {
            EXPECT_EQ(entries[i].mesh.Get(), nullptr);
            break;
        }
    }
}

}  // namespace
