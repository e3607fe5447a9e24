// Particle-system nodes: the mesh built for the records, the camera-facing
// corners of each particle, the entry's world matrix in local and world
// coordinates, the box, and the particles' pixels on the OpenGL device.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine_LeafTestSupport.h"
#include "engine/Engine_ParticleSystem.h"
#include "renderer/Internal_TextureOGL.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

class ParticleTest : public LeafTest::LeafScene {
protected:
    void SetUp() override {
        LeafScene::SetUp();
        // Without a renderer the fixture keeps no texture, so the tests build their systems with a
        // null texture pointer.
        if (!renderer) return;
        const std::string path = folder.File("particle.png");
        // The picture is 32 x 16 and opaque white everywhere, so a particle's on-screen colour
        // comes from its record and its size in pixels from these dimensions times the record's
        // scales.
        LeafTest::WritePicture(path, 32, 16, [](int32_t, int32_t) { return std::array<uint8_t, 4>{255, 255, 255, 255}; });
        texture = Renderer::TextureOGL::Create(path.c_str(), false);
    }

    // Compares each axis within 1e-4 and labels any failure with the given corner name.
    static void ExpectNear(const Math::Vector3D& p, float x, float y, float z, const char* what) {
        EXPECT_NEAR(p.x, x, 1e-4f) << what;
        EXPECT_NEAR(p.y, y, 1e-4f) << what;
        EXPECT_NEAR(p.z, z, 1e-4f) << what;
    }

    SmartPointer<Renderer::ITexture> texture;
};

// Each record becomes two triangles of six unshared vertices: three records give 18 of each
// attribute, with one index per vertex, so the last index is 17.
TEST_F(ParticleTest, MeshHoldsSixVerticesPerRecord) {
    SmartPointer<Engine::ParticleSystem> system(CORE_NEW Engine::ParticleSystem(texture, 3));
    const Engine::Mesh& mesh = *system->GetMesh();
    EXPECT_EQ(mesh.GetPositions().size(), 18u);
    EXPECT_EQ(mesh.GetColors().size(), 18u);
    EXPECT_EQ(mesh.GetTextureCoordinates().size(), 18u);
    ASSERT_EQ(mesh.GetIndices().size(), 18u);
    EXPECT_EQ(mesh.GetIndices()[17], 17u);
    // All vertices sit in one transparent part that spans every index.
    ASSERT_EQ(mesh.GetPartCount(), 1);
    EXPECT_EQ(mesh.GetPart(0)->firstIndex, 0);
    EXPECT_EQ(mesh.GetPart(0)->lastIndex, 17);
    EXPECT_TRUE(mesh.GetPart(0)->transparent);
    // Vertex 5 belongs to a record that has not been set, so this checks the colour a fresh record
    // starts with.
    EXPECT_EQ(mesh.GetColors()[5], Math::Color(0, 0, 0, 1));
    EXPECT_EQ(mesh.GetTextureCoordinates()[4].u, 0.0f);
    EXPECT_EQ(mesh.GetTextureCoordinates()[4].v, 1.0f);
    // The texture size comes from the loaded picture, 32 x 16.
    EXPECT_EQ(system->GetTextureWidth(), 32.0f);
    EXPECT_EQ(system->GetTextureHeight(), 16.0f);
    // These are the default blend factors and coordinate mode that a new system starts with.
    EXPECT_EQ(system->sourceBlend, 6);
    EXPECT_EQ(system->destinationBlend, 7);
    EXPECT_TRUE(system->GetUseLocalCoordinates());

    // A negative count gives an empty system that draws nothing.
    SmartPointer<Engine::ParticleSystem> none(CORE_NEW Engine::ParticleSystem(texture, -5));
    // The count is clamped to zero. Draw is called only to show that it returns on an empty
    // system.
    EXPECT_EQ(none->GetParticleCount(), 0);
    none->Draw();
}

TEST_F(ParticleTest, CornersFaceTheCameraAroundEachParticle) {
    SmartPointer<Engine::ParticleSystem> system(CORE_NEW Engine::ParticleSystem(texture, 2));
    Engine::Particle* p = system->GetParticles();
    // Record fields as used here: position x, y, z, then scale x and y, rotation in degrees, and
    // colour r, g, b, a.
    p[0] = Engine::Particle{10, 20, 0, 1, 1, 0, 1, 0, 0, 1};
    p[1] = Engine::Particle{10, 20, 0, 1, 1, 90, 0, 1, 0, 0.5f};
    // With an identity view the quads stay in the xy plane.
    system->UpdateMesh(Math::Matrix4x4());
    const auto& positions = system->GetMesh()->GetPositions();
    // Half sizes 16 x 8 about (10, 20).
    ExpectNear(positions[0], -6, 12, 0, "bottom-left");
    ExpectNear(positions[1], 26, 12, 0, "bottom-right");
    ExpectNear(positions[2], 26, 28, 0, "top-right");
    ExpectNear(positions[4], -6, 28, 0, "top-left");
    // Turned by 90 degrees about its own position.
    ExpectNear(positions[6], 18, 4, 0, "turned bottom-left");
    ExpectNear(positions[8], 2, 36, 0, "turned top-right");
    // Vertex 11 is the last of the second record's six vertices (6 to 11), so it carries that
    // record's colour.
    EXPECT_EQ(system->GetMesh()->GetColors()[11], Math::Color(0, 1, 0, 0.5f));

    // A camera turned 90 degrees about y (view (x, y, z) -> (-z, y, x)): the
    // inverse view turns the quad with it, (16, -8, 0) -> (0, -8, -16).
    Math::Matrix4x4 turned;
    turned.At(0, 0) = 0.0f;
    turned.At(0, 2) = -1.0f;
    turned.At(2, 0) = 1.0f;
    turned.At(2, 2) = 0.0f;
    turned.m[12] = 7.0f;  // the camera's position does not matter
    system->UpdateMesh(turned);
    // The centre (10, 20, 0) plus the turned offset (0, -8, -16) gives (10, 12, -16).
    ExpectNear(positions[1], 10, 12, -16, "bottom-right facing the turned camera");
}

TEST_F(ParticleTest, EntryWorldMatrixAndBox) {
    SmartPointer<Engine::ParticleSystem> system(CORE_NEW Engine::ParticleSystem(texture, 1));
    const Math::Matrix4x4 parent = Math::Matrix4x4::Translation(100.0f, 0.0f, -3.0f);
    // In local coordinates the parent's matrix is used unchanged.
    EXPECT_EQ(system->GetEntryWorldMatrix(parent), parent);
    system->SetUseLocalCoordinates(false);
    Math::Matrix4x4 expected;
    // In world coordinates, here the parent's x translation of 100 is dropped while its z
    // translation of -3 stays.
    expected.m[14] = -3.0f;
    EXPECT_EQ(system->GetEntryWorldMatrix(parent), expected);

    // A box size of 64 gives half extents of 32 in x and y around the node's position (100, 0),
    // with z running from 0 to -1.
    system->SetBoundingBoxSize(64.0f);
    Place(system, 100.0f, 0.0f);
    root->UpdateScene(0.0f);
    Math::BoundingVolume box;
    system->GetBoundingVolume(box);
    EXPECT_EQ(box.corners[0], Math::Vector3D(68.0f, -32.0f, 0.0f));
    EXPECT_EQ(box.corners[6], Math::Vector3D(132.0f, 32.0f, -1.0f));

    // Culled by that box unless heads-up; the entry blends with the node's factors.
    RenderFrame();
    Engine::RenderQueue& queue = root->GetRenderQueue();
    // Clears what RenderFrame queued, so the counts below come only from this Draw.
    queue.Reset();
    system->Draw();
    ASSERT_EQ(queue.GetTransparentCount(), 1u);
    EXPECT_TRUE(queue.GetTransparent()[0].particleBlend);
    queue.Reset();
    system->sourceBlend = 1;
    system->destinationBlend = 1;
    system->GetParticles()[0].x = 5000.0f;  // the records do not move the box
    system->Draw();
    ASSERT_EQ(queue.GetTransparentCount(), 1u);
    EXPECT_EQ(queue.GetTransparent()[0].sourceBlend, 1);
    EXPECT_EQ(queue.GetTransparent()[0].destinationBlend, 1);
    queue.Reset();
    system->SetBoundingBoxSize(8.0f);
    // Moving the parent to x = 5000 and shrinking the box to 8 puts the box out of view, so Draw
    // submits nothing.
    static_cast<Engine::TransformationGroup*>(system->parent)
        ->SetLocalMatrix(Math::Matrix4x4::Translation(5000.0f, 0.0f, 0.0f));
    root->UpdateScene(0.0f);
    system->Draw();
    EXPECT_EQ(queue.GetTransparentCount(), 0u);
    // A heads-up system skips the culling test and is routed to the screen-space list.
    system->hudObject = true;
    system->Draw();
    EXPECT_EQ(queue.GetScreenSpaceCount(), 1u);
    queue.Reset();
}

TEST_F(ParticleTest, ParticlesAppearAtTheirComputedCorners) {
    SmartPointer<Engine::ParticleSystem> system(CORE_NEW Engine::ParticleSystem(texture, 2));
    // Heads-up, so the records' coordinates map straight onto the pixels that the probes check.
    system->hudObject = true;
    Engine::Particle* p = system->GetParticles();
    p[0] = Engine::Particle{-60, 20, 0, 1, 1, 0, 1, 0, 0, 1};    // 32 x 16, red
    // A scale of 2 x 1 gives 64 x 16. Turned by 90 degrees it is 16 wide and 64 tall, so its half
    // extents are 8 and 32.
    p[1] = Engine::Particle{50, -30, 0, 2, 1, 90, 0, 1, 0, 1};   // 64 x 16 turned upright, green
    Place(system, 0.0f, 0.0f);
    RenderFrame();
    FrameBuffer frame(renderer);
    const Pixel red{255, 0, 0};
    const Pixel green{0, 255, 0};
    struct Probe {
        float x, y;
        Pixel colour;
    };
    // Red has half extents 16 x 8, so the probes at ±14, ±6 fall inside and those at ±18, ±10 fall
    // outside. Green has half extents 8 x 32, probed at ±6, ±30 inside and ±10, ±34 outside.
    const Probe probes[] = {
        // Inside each corner, and just outside each side.
        {-60 - 14, 20 - 6, red}, {-60 + 14, 20 + 6, red}, {-60 - 18, 20, Background}, {-60 + 18, 20, Background},
        {-60, 20 + 10, Background}, {-60, 20 - 10, Background},
        {50 - 6, -30 - 30, green}, {50 + 6, -30 + 30, green}, {50 - 10, -30, Background}, {50 + 10, -30, Background},
        {50, -30 + 34, Background}, {50, -30 - 34, Background},
    };
    for (const Probe& probe : probes) EXPECT_TRUE(PixelIs(frame, probe.x, probe.y, probe.colour));
}

}  // namespace
