// The scene graph drawing through a camera into viewports on the OpenGL
// device under Xvfb: clear colours, meshes, backgrounds, the heads-up entries
// of the last pass and the GUI overlay, all read back before presenting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine_Camera.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_ScissorState.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// Expected read-back colours: RED and BLUE are the left and right clear colours, GREEN the default
// mesh, YELLOW the heads-up, overlay and blended results, and GREY the background picture.
const Pixel RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const Pixel BLUE{0, 0, 255};
const Pixel YELLOW{255, 255, 0};
const Pixel GREY{128, 128, 128};

// Builds a square of side 2 * half, centred on the origin in the z = 0 plane, with one colour at
// all four corners and a single part for both triangles.
SmartPointer<Engine::Mesh> Square(float half, float r, float g, float b) {
    SmartPointer<Engine::Mesh> mesh(CORE_NEW Engine::Mesh());
    Engine::Mesh::Part part;
    part.firstIndex = 0;
    // The last index is inclusive, so the part spans the six indices added below.
    part.lastIndex = 5;
    mesh->AddPart(part);
    // Corners run counterclockwise from the lower left. Index order 0-1-2, 0-2-3 keeps both
    // triangles in that winding.
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& c : corners) {
        mesh->AddPosition(Math::Vector3D(c[0], c[1], 0.0f));
        mesh->AddColor(r, g, b, 1.0f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->AddIndex(i);
    return mesh;
}

// A drawing leaf: submits its coloured square at its world matrix, in screen
// space when it is a heads-up node.
class SquareNode : public Engine::Node {
public:
    SquareNode(float half, float r, float g, float b)
        : m_mesh(Square(half, r, g, b)), m_effect(Renderer::Effect::CreateBlendedEffect()) {}
    // The node has no children, so drawing the tree is drawing itself.
    void DrawTree() override { Draw(); }
    void Draw() override {
        // Counted on every call, so tests can check how many passes reached the node.
        ++submissions;
        Engine::RenderEntry entry;
        entry.worldMatrix = worldMatrix;
        entry.mesh = m_mesh;
        entry.partIndex = 0;
        entry.effect = m_effect;
        // Entries of a heads-up node are queued as screen-space entries, not drawn through the
        // camera.
        entry.screenSpace = hudObject;
        Engine::RenderQueue::GetInstance()->Submit(entry);
    }
    int submissions = 0;

private:
    SmartPointer<Engine::Mesh> m_mesh;
    SmartPointer<Renderer::Effect> m_effect;
};

// A leaf that submits prepared entries, as they are, in every pass.
class EntryNode : public Engine::Node {
public:
    void DrawTree() override { Draw(); }
    void Draw() override {
        for (const Engine::RenderEntry& prepared : entries) {
            // A copy is submitted, so the stored entries stay as prepared for every later pass.
            Engine::RenderEntry entry = prepared;
            Engine::RenderQueue::GetInstance()->Submit(entry);
        }
    }
    std::vector<Engine::RenderEntry> entries;
};

SmartPointer<Engine::Mesh> TexturedSquare(float half, float r, float g, float b) {
    SmartPointer<Engine::Mesh> mesh = Square(half, r, g, b);
    // Gives corners 0..3 the coordinates (0,0), (1,0), (1,1), (0,1), in the same order as Square's
    // positions, so the whole texture spans the square.
    for (int i = 0; i < 4; ++i) mesh->AddTextureCoordinate(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
    return mesh;
}

class SceneGraphTest : public ::testing::Test {
protected:
    static constexpr int32_t W = TestSupport::SHARED_WIDTH;
    static constexpr int32_t H = TestSupport::SHARED_HEIGHT;

    // The device is shared between tests, so viewport, matrices and buffers are reset first. Each
    // test then starts from the whole window, identity matrices and a black clear.
    void SetUp() override {
        renderer = TestSupport::SharedDevice();
        // Without a device, the test is skipped and the remaining setup never runs.
        if (!renderer) GTEST_SKIP() << "no display (run under xvfb-run)";
        renderer->SetViewport({0, 0, W, H, 0.0f, 1.0f});
        renderer->SetViewMatrix(Math::Matrix4x4());
        renderer->SetProjectionMatrix(Math::Matrix4x4());
        renderer->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);

        root = SmartPointer<Engine::SceneGraph>(CORE_NEW Engine::SceneGraph(renderer));
        SmartPointer<Engine::TransformationGroup> holder(CORE_NEW Engine::TransformationGroup());
        // The camera sits 100 units along +z and looks at the square at the origin. The size
        // arithmetic in the tests depends on this distance.
        holder->SetLocalMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, 100.0f));
        // Field of view 45 degrees, near plane 0.1, far plane 10000: the same values the
        // projection is checked against in the camera test.
        camera = SmartPointer<Engine::Camera>(CORE_NEW Engine::Camera(45.0f, 0.1f, 10000.0f));
        holder->AddChild(camera);
        root->AddChild(holder);
        mesh = SmartPointer<SquareNode>(CORE_NEW SquareNode(10.0f, 0.0f, 1.0f, 0.0f));
        root->AddChild(mesh);

        // Two side-by-side halves of the window, each at full height. Each has its own clear
        // colour, so the reads can tell which pass painted a pixel.
        left = SmartPointer<Engine::Viewport>(CORE_NEW Engine::Viewport(0, 0, W / 2, H, 0));
        left->SetClearColor(Math::Color(1, 0, 0, 1));
        right = SmartPointer<Engine::Viewport>(CORE_NEW Engine::Viewport(W / 2, 0, W / 2, H, 0));
        right->SetClearColor(Math::Color(0, 0, 1, 1));
    }

    // The framework's frame: update, then one pass per viewport.
    void RenderFrame(const std::vector<SmartPointer<Engine::Viewport>>& viewports) {
        // Updating first gives every node, the camera included, its world matrix before any pass
        // draws.
        root->UpdateScene(0.016f);
        // The count is set before the pass indices, so the scene graph can tell which pass is the
        // last one. Heads-up entries depend on that.
        root->SetRenderPassCount(static_cast<int32_t>(viewports.size()));
        for (size_t i = 0; i < viewports.size(); ++i) {
            root->SetRenderPassIndex(static_cast<int32_t>(i));
            root->Render(camera, viewports[i]);
        }
    }

    // The pixel is compared within TestSupport::Near's tolerance. On failure, both colours are
    // printed.
    void ExpectPixel(const FrameBuffer& frame, int32_t x, int32_t y, const Pixel& expected) {
        const Pixel p = frame.At(x, y);
        EXPECT_TRUE(TestSupport::Near(p, expected))
            << "at (" << x << ", " << y << "): " << TestSupport::ToString(p) << ", expected "
            << TestSupport::ToString(expected);
    }

    Renderer::IRenderer* renderer = nullptr;
    SmartPointer<Engine::SceneGraph> root;
    SmartPointer<Engine::Camera> camera;
    SmartPointer<SquareNode> mesh;
    SmartPointer<Engine::Viewport> left;
    SmartPointer<Engine::Viewport> right;
};

TEST_F(SceneGraphTest, TwoViewportsShowTheirClearColourAndTheMeshInTheirOwnRectangle) {
    RenderFrame({left, right});
    FrameBuffer frame(renderer);
    // The mesh at the centre of each viewport, the clear colour at its corners.
    ExpectPixel(frame, W / 4, H / 2, GREEN);
    ExpectPixel(frame, 3 * W / 4, H / 2, GREEN);
    ExpectPixel(frame, 3, 3, RED);
    ExpectPixel(frame, W / 2 - 3, H - 3, RED);
    ExpectPixel(frame, W / 2 + 3, 3, BLUE);
    ExpectPixel(frame, W - 3, H - 3, BLUE);
    // A square of side 20 at distance 100 under a 45 degree field of view
    // spans 20 / (200 tan 22.5) of the viewport height: about 58 pixels.
    ExpectPixel(frame, W / 4, H / 2 + 25, GREEN);
    ExpectPixel(frame, W / 4, H / 2 + 33, RED);
    // One submission per viewport pass.
    EXPECT_EQ(mesh->submissions, 2);
    // Each pass put the renderer's viewport and matrices back.
    const Renderer::ViewportRect viewport = renderer->GetViewport();
    // The width is back to the full window set in SetUp, not the half width of the last pass.
    EXPECT_EQ(viewport.width, W);
    EXPECT_EQ(renderer->GetViewMatrix(), Math::Matrix4x4());
}

TEST_F(SceneGraphTest, HeadsUpEntryLandsAtPixelScaleInTheLastPassOnly) {
    // Screen space: origin at the window's centre, one unit per pixel. The
    // square lies over the left viewport, which is drawn first.
    SmartPointer<SquareNode> hud(CORE_NEW SquareNode(20.0f, 1.0f, 1.0f, 0.0f));
    hud->hudObject = true;
    SmartPointer<Engine::TransformationGroup> place(CORE_NEW Engine::TransformationGroup());
    place->SetLocalMatrix(Math::Matrix4x4::Translation(-120.0f, 80.0f, 0.0f));
    place->AddChild(hud);
    root->AddChild(place);
    // The heads-up square's centre in window pixels: the translation, offset from the window
    // centre.
    const int32_t cx = W / 2 - 120;
    const int32_t cy = H / 2 + 80;

    root->UpdateScene(0.016f);
    root->SetRenderPassCount(2);
    root->SetRenderPassIndex(0);
    root->Render(camera, left);
    {
        FrameBuffer frame(renderer);
        ExpectPixel(frame, cx, cy, RED);  // submitted, but not the last pass
    }
    // The second pass is the last of the two, so the queued screen-space entries are drawn now.
    root->SetRenderPassIndex(1);
    root->Render(camera, right);
    FrameBuffer frame(renderer);
    // Drawn over the whole window although the pass was the right viewport's.
    ExpectPixel(frame, cx, cy, YELLOW);
    // Half side 20: points 17 pixels from the centre are inside the square, 23 pixels are outside
    // it.
    ExpectPixel(frame, cx - 17, cy, YELLOW);
    ExpectPixel(frame, cx + 17, cy + 17, YELLOW);
    ExpectPixel(frame, cx - 23, cy, RED);
    ExpectPixel(frame, cx, cy + 23, RED);
    // The square's own mesh is still drawn below the heads-up entry.
    ExpectPixel(frame, W / 4, H / 2, GREEN);
    // The heads-up node submitted in both passes, but its picture appears only once.
    EXPECT_EQ(hud->submissions, 2);
    // The screen-space list is emptied once the last pass has drawn it.
    EXPECT_EQ(root->GetRenderQueue().GetScreenSpaceCount(), 0u);
}

TEST_F(SceneGraphTest, BackgroundIsDrawnBehindTheNodesOfItsPass) {
    TestSupport::TempFolder dir;
    // A solid grey 64 x 64 picture used as the left viewport's background.
    TestSupport::WriteBytes(dir.File("back.png"), TestSupport::SolidPng(64, 64, 128, 128, 128, 255));
    left->SetBackground(Core::String(dir.File("back.png")));
    // Loading must have produced a background, or the pixel checks would mean nothing.
    ASSERT_TRUE(left->GetBackground());
    RenderFrame({left, right});
    FrameBuffer frame(renderer);
    // The corner shows the background instead of the red clear colour.
    ExpectPixel(frame, 3, 3, GREY);
    ExpectPixel(frame, W / 4, H / 2, GREEN);
    // The right viewport has no background and keeps its blue clear.
    ExpectPixel(frame, W - 3, 3, BLUE);
}

TEST_F(SceneGraphTest, ViewportBeginAndEndRestoreViewportAndScissor) {
    Renderer::ScissorState before;
    before.x = 1;
    before.y = 2;
    before.width = 3;
    before.height = 4;
    // The scissor is off beforehand, so End has to turn it off again.
    before.enabled = false;
    renderer->SetScissorState(before);
    // Values unlike any viewport's, so the read-back after End shows the restore.
    const Renderer::ViewportRect viewportBefore{5, 6, 70, 80, 0.0f, 1.0f};
    renderer->SetViewport(viewportBefore);
    // Begin turns the scissor on and sets both the scissor and the renderer viewport to the
    // viewport's own rectangle.
    right->Begin(renderer);
    Renderer::ScissorState during;
    renderer->GetScissorState(during);
    EXPECT_TRUE(during.enabled);
    EXPECT_EQ(during.x, W / 2);
    EXPECT_EQ(during.width, W / 2);
    EXPECT_EQ(renderer->GetViewport().x, W / 2);
    right->End(renderer);
    Renderer::ScissorState after;
    renderer->GetScissorState(after);
    EXPECT_FALSE(after.enabled);
    EXPECT_EQ(after.x, 1);
    EXPECT_EQ(after.height, 4);
    const Renderer::ViewportRect viewportAfter = renderer->GetViewport();
    EXPECT_EQ(viewportAfter.x, 5);
    EXPECT_EQ(viewportAfter.height, 80);
}

TEST_F(SceneGraphTest, ClearScreenPaintsTheWholeWindowOnly) {
    // A small viewport: the clear must reach pixels outside it, at both window corners.
    renderer->SetViewport({10, 10, 20, 20, 0.0f, 1.0f});
    root->ClearScreen(Math::Color(0, 0, 1, 1));
    FrameBuffer frame(renderer);
    ExpectPixel(frame, 0, 0, BLUE);
    ExpectPixel(frame, W - 1, H - 1, BLUE);
    // The small viewport is left in place after the clear.
    EXPECT_EQ(renderer->GetViewport().x, 10);
}

TEST_F(SceneGraphTest, CameraApplyAndRestoreSwapTheRendererMatrices) {
    const Math::Matrix4x4 oldProjection = Math::Matrix4x4::Scaling(2.0f, 2.0f, 2.0f);
    const Math::Matrix4x4 oldView = Math::Matrix4x4::Translation(1.0f, 2.0f, 3.0f);
    renderer->SetProjectionMatrix(oldProjection);
    renderer->SetViewMatrix(oldView);
    root->UpdateScene(0.0f);  // the camera takes its holder's matrix
    // 1280 x 720 supplies the aspect ratio of the perspective projection.
    camera->Apply(renderer, 1280, 720);
    EXPECT_EQ(renderer->GetProjectionMatrix(), Math::Matrix4x4::Perspective(45.0f, 1280.0f / 720.0f, 0.1f, 10000.0f));
    // The view matrix is the inverse of the holder's translation to z = 100.
    EXPECT_EQ(renderer->GetViewMatrix(), Math::Matrix4x4::Translation(0.0f, 0.0f, -100.0f));
    // The earlier projection is kept so that Restore can put it back.
    EXPECT_EQ(camera->GetSavedProjection(), oldProjection);
    camera->Restore(renderer);
    EXPECT_EQ(renderer->GetProjectionMatrix(), oldProjection);
    EXPECT_EQ(renderer->GetViewMatrix(), oldView);
}

TEST_F(SceneGraphTest, OverlayIsDrawnOnceOverTheWholeWindow) {
    // A yellow quad given by four corners in window pixels, from 10 to 50 on each axis.
    SmartPointer<Engine::TextRenderContext> quad(CORE_NEW Engine::TextRenderContext());
    quad->effect = Renderer::Effect::CreateBlendedEffect();
    quad->color = Math::Color(1, 1, 0, 1);
    quad->corners[0] = Math::Vector3D(10, 10, 0);
    quad->corners[1] = Math::Vector3D(50, 10, 0);
    quad->corners[2] = Math::Vector3D(50, 50, 0);
    quad->corners[3] = Math::Vector3D(10, 50, 0);
    RenderFrame({left, right});
    Engine::RenderQueue& queue = root->GetRenderQueue();
    queue.SubmitScreenObject(quad);
    // The last viewport's scissor is still on: the overlay ignores it.
    right->Begin(renderer);
    queue.FlushScreenObjects();
    right->End(renderer);
    FrameBuffer frame(renderer);
    ExpectPixel(frame, 30, 30, YELLOW);
    // x = 60 is outside the quad. It shows the left viewport's red, although the right viewport's
    // scissor was on during the flush.
    ExpectPixel(frame, 60, 30, RED);
    // The overlay list is empty after the flush.
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
    // Texture matrix 0 is back to identity after the overlay.
    EXPECT_EQ(renderer->GetTextureMatrix(0), Math::Matrix4x4());

    // After a black clear, a second flush finds no overlay entries, so nothing is drawn again.
    renderer->ClearColorBuffer(Math::Color(0, 0, 0, 1));
    queue.FlushScreenObjects();
    FrameBuffer empty(renderer);
    ExpectPixel(empty, 30, 30, Pixel{0, 0, 0});
}

TEST_F(SceneGraphTest, TransparentEntriesAreDrawnFarthestFirst) {
    // Three overlapping squares without depth writes: the nearest (largest z,
    // the camera looks down -z) must end on top although it came first.
    SmartPointer<EntryNode> node(CORE_NEW EntryNode());
    const struct {
        float z;
        float r, g, b;
    } squares[] = {{5.0f, 1, 1, 0}, {-2.0f, 0, 1, 1}, {0.0f, 1, 0, 1}};
    for (const auto& square : squares) {
        Engine::RenderEntry entry;
        entry.worldMatrix = Math::Matrix4x4::Translation(0.0f, 0.0f, square.z);
        entry.mesh = Square(10.0f, square.r, square.g, square.b);
        entry.partIndex = 0;
        entry.effect = Renderer::Effect::CreateBlendedEffect();
        node->entries.push_back(entry);
    }
    // The default square is removed so only the prepared entries draw.
    root->RemoveChild(mesh);
    root->AddChild(node);
    RenderFrame({left});
    FrameBuffer frame(renderer);
    ExpectPixel(frame, W / 4, H / 2, YELLOW);
}

TEST_F(SceneGraphTest, MeshlessLinesUseTheLinesEffectAndTheEntryColour) {
    // A horizontal line through the middle of the left viewport, at a world y
    // that falls on a pixel row's centre.
    const float unitsPerPixel = static_cast<float>(200.0 * std::tan(3.14159265358979 / 8.0)) / static_cast<float>(H);
    const float y = 0.5f * unitsPerPixel;
    // The entry keeps a pointer to this array, which is read only when the frame is drawn.
    static float vertices[6];
    const float line[6] = {-30.0f, y, 0.0f, 30.0f, y, 0.0f};
    std::copy(line, line + 6, vertices);
    SmartPointer<EntryNode> node(CORE_NEW EntryNode());
    Engine::RenderEntry entry;
    entry.primitiveType = 1;
    // No mesh: two points of three floats each, read from the array.
    entry.vertexArray = vertices;
    entry.vertexCount = 2;
    entry.color = Math::Color(0, 1, 0, 1);
    node->entries.push_back(entry);
    Engine::RenderEntry dropped = entry;
    dropped.primitiveType = 4;  // triangles need a mesh
    dropped.color = Math::Color(1, 1, 1, 1);
    node->entries.push_back(dropped);
    root->RemoveChild(mesh);
    root->AddChild(node);
    RenderFrame({left});
    FrameBuffer frame(renderer);
    // The green line covers the middle row. Three rows above and below show the red clear. The
    // white entry has left no trace.
    ExpectPixel(frame, W / 4, H / 2, GREEN);
    ExpectPixel(frame, W / 4, H / 2 + 3, RED);
    ExpectPixel(frame, W / 4, H / 2 - 3, RED);
}

TEST_F(SceneGraphTest, ParticleEntriesBlendWithTheirOwnFactors) {
    TestSupport::TempFolder dir;
    // An 8 x 8 opaque white texture, so the result depends on the vertex colour and the blend
    // factors.
    TestSupport::WriteBytes(dir.File("white.png"), TestSupport::SolidPng(8, 8, 255, 255, 255, 255));
    SmartPointer<Renderer::ITexture> white = Renderer::TextureOGL::Create(Core::String(dir.File("white.png")), false);
    ASSERT_TRUE(white);
    SmartPointer<EntryNode> node(CORE_NEW EntryNode());
    Engine::RenderEntry additive;
    // Green vertex colour, multiplied with the white texture.
    additive.mesh = TexturedSquare(10.0f, 0.0f, 1.0f, 0.0f);
    additive.partIndex = 0;
    additive.texture = white;
    additive.particleBlend = true;
    additive.sourceBlend = 6;       // source alpha
    additive.destinationBlend = 1;  // one: added to the red clear
    node->entries.push_back(additive);
    root->RemoveChild(mesh);
    root->AddChild(node);
    RenderFrame({left, right});
    FrameBuffer frame(renderer);
    // Green added to the red clear gives yellow on the left, and added to the blue clear gives
    // cyan on the right.
    ExpectPixel(frame, W / 4, H / 2, YELLOW);
    ExpectPixel(frame, 3 * W / 4, H / 2, Pixel{0, 255, 255});
}

}  // namespace
