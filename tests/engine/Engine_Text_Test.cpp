// Text nodes: the glyph layout into the mesh (pen, spacing, offsets, line
// feeds), what is submitted and when, the record, and the glyph pixels of a
// test font on the OpenGL device where the font's MeasureText puts them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine_LeafTestSupport.h"
#include "engine/Engine_Text.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

using LeafTest::CellSize;
using LeafTest::LineHeight;
using LeafTest::WriteFont;

class TextTest : public LeafTest::LeafScene {
protected:
    void SetUp() override {
        LeafScene::SetUp();
        if (!renderer) return;
        path = folder.File("font");
        WriteFont(path);
        font = Engine::BitmapFont::GetFont(cache, Core::String(path));
    }
    void TearDown() override { cache.clear(); }

    SmartPointer<Engine::Text> MakeText(const char* text) {
        SmartPointer<Engine::Text> node(CORE_NEW Engine::Text(text, false));
        node->SetFont(font);
        return node;
    }

    // The x of the quad of the i-th byte (its first position).
    static float QuadX(const Engine::Mesh& mesh, int i) { return mesh.GetPositions()[static_cast<size_t>(6 * i)].x; }
    static float QuadY(const Engine::Mesh& mesh, int i) { return mesh.GetPositions()[static_cast<size_t>(6 * i)].y; }

    std::string path;
    Engine::FontCache cache;
    SmartPointer<Engine::BitmapFont> font;
};

TEST_F(TextTest, LayoutOfPenSpacingOffsetsAndLines) {
    float minX, minY, maxX, maxY;
    // The first glyph of a line keeps its fractional offset; later ones take
    // the spacing and the ceiling of the offset.
    SmartPointer<Engine::Text> ab = MakeText("AB");
    ab->BuildMesh(minX, minY, maxX, maxY);
    const Engine::Mesh& mesh = *ab->GetMesh();
    ASSERT_EQ(mesh.GetPositions().size(), 12u);
    EXPECT_FLOAT_EQ(QuadX(mesh, 0), -0.4f);
    EXPECT_FLOAT_EQ(QuadX(mesh, 1), 9.0f);
    EXPECT_FLOAT_EQ(minX, -0.4f);
    EXPECT_FLOAT_EQ(maxX, 9.0f + CellSize);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxY, static_cast<float>(CellSize));
    // Corners 0, 1, 2, 2, 3, 0 with the glyph window's pairs in that order.
    EXPECT_FLOAT_EQ(mesh.GetPositions()[3].x, CellSize - 0.4f);  // A's top-right corner
    EXPECT_FLOAT_EQ(mesh.GetPositions()[4].y, static_cast<float>(CellSize));
    float window[8];
    font->GetGlyphTextureCoordinates('A', window);
    EXPECT_EQ(mesh.GetTextureCoordinates()[2].u, window[4]);
    EXPECT_EQ(mesh.GetTextureCoordinates()[4].v, window[7]);

    struct Case {
        const char* text;
        int byte;  // whose quad is checked
        float x, y;
    };
    const Case cases[] = {
        {"A\nB", 2, -0.4f, -LineHeight},         // a new line starts at the left, one line lower
        {"A\n\nB", 3, -0.4f, -2.0f * LineHeight},
        {"A\rB", 2, 9.0f, 0.0f},                  // a carriage return moves nothing
        {"A B", 2, 8.0f + 8.0f + 2.0f - 1.0f, 0.0f},
        {"A\tB", 2, 8.0f + 32.0f + 2.0f - 1.0f, 0.0f},
        {" A", 1, 8.0f + 2.0f - 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SmartPointer<Engine::Text> t = MakeText(c.text);
        t->BuildMesh(minX, minY, maxX, maxY);
        EXPECT_FLOAT_EQ(QuadX(*t->GetMesh(), c.byte), c.x) << c.text;
        EXPECT_FLOAT_EQ(QuadY(*t->GetMesh(), c.byte), c.y) << c.text;
    }

    // Every byte has its six vertices, whatever it is; bytes that show
    // nothing get an empty quad.
    SmartPointer<Engine::Text> five = MakeText(" \n\r\tA");
    five->BuildMesh(minX, minY, maxX, maxY);
    ASSERT_EQ(five->GetMesh()->GetPositions().size(), 30u);
    ASSERT_EQ(five->GetMesh()->GetTextureCoordinates().size(), 30u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(five->GetMesh()->GetPositions()[static_cast<size_t>(i)], Math::Vector3D());
    ASSERT_EQ(five->GetMesh()->GetPartCount(), 1);
    EXPECT_EQ(five->GetMesh()->GetPart(0)->lastIndex, 29);
    EXPECT_TRUE(five->GetMesh()->GetPart(0)->transparent);
    // Bytes outside the font show the space's glyph (an empty cell window).
    SmartPointer<Engine::Text> outside = MakeText("\x01\xE9");
    outside->BuildMesh(minX, minY, maxX, maxY);
    EXPECT_EQ(outside->GetMesh()->GetPositions().size(), 12u);
}

TEST_F(TextTest, SubmitsOnlyWhenItShouldAndCullsOutsideTheView) {
    RenderFrame();  // the camera's view volume for the culling
    Engine::RenderQueue& queue = root->GetRenderQueue();
    queue.Reset();

    SmartPointer<Engine::Text> external(CORE_NEW Engine::Text("C", true));
    external->SetFont(font);
    SmartPointer<Engine::Text> empty = MakeText("");
    SmartPointer<Engine::Text> hidden = MakeText("C");
    hidden->SetVisible(false, false);
    SmartPointer<Engine::Text> noFont(CORE_NEW Engine::Text("C", false));
    SmartPointer<Engine::Text> far = MakeText("C");
    SmartPointer<Engine::Text> near = MakeText("C");
    SmartPointer<Engine::Text> spaces = MakeText("  \n ");
    spaces->hudObject = true;
    Place(far, 0.0f, 5000.0f);
    Place(near, 0.0f, 0.0f);
    root->UpdateScene(0.0f);
    for (auto* t : {external.Get(), empty.Get(), hidden.Get(), noFont.Get(), far.Get()}) t->Draw();
    EXPECT_EQ(queue.GetTransparentCount() + queue.GetScreenSpaceCount(), 0u);
    near->color = Math::Color(1.0f, 0.5f, 0.0f, 0.0f);
    near->opacity = 0.75f;
    near->Draw();
    ASSERT_EQ(queue.GetTransparentCount(), 1u);
    const Engine::RenderEntry& entry = queue.GetTransparent()[0];
    EXPECT_EQ(entry.mesh.Get(), near->GetMesh().Get());
    EXPECT_EQ(entry.effect.Get(), near->GetEffect().Get());
    EXPECT_EQ(entry.color, Math::Color(1.0f, 0.5f, 0.0f, 0.75f));
    EXPECT_EQ(entry.primitiveType, 4);
    // Only spaces and line feeds: nothing to see, but a heads-up text still
    // submits its empty quads.
    spaces->Draw();
    EXPECT_EQ(queue.GetScreenSpaceCount(), 1u);
    queue.Reset();
}

TEST_F(TextTest, GlyphPixelsLieWhereMeasureTextSays) {
    struct Case {
        const char* text;
        float x, y;  // the parent's position
        bool hud;
    };
    const Case cases[] = {{"CDC", -100.0f, 40.0f, true}, {"CCDC", -40.0f, -60.0f, false}};
    std::vector<SmartPointer<Engine::Text>> texts;
    for (const Case& c : cases) {
        SmartPointer<Engine::Text> t = MakeText(c.text);
        t->hudObject = c.hud;
        t->color = Math::Color(1.0f, 0.5f, 0.0f, 1.0f);
        Place(t, c.x, c.y);
        texts.push_back(t);
    }
    RenderFrame();
    FrameBuffer frame(renderer);
    const Pixel orange{255, 128, 0};
    for (const Case& c : cases) {
        float width = 0.0f, height = 0.0f;
        font->MeasureText(c.text, width, height);
        ASSERT_EQ(height, static_cast<float>(CellSize)) << c.text;
        // Measuring starts at the line's top and runs downward: the box spans
        // x from the origin to the width and y from the cell's top down.
        const float left = c.x, right = c.x + width, top = c.y + CellSize, bottom = top - height;
        EXPECT_TRUE(PixelIs(frame, left + 0.5f, top - 0.5f, orange)) << c.text;
        EXPECT_TRUE(PixelIs(frame, right - 0.5f, bottom + 0.5f, orange)) << c.text;
        EXPECT_TRUE(PixelIs(frame, left - 1.5f, top - 8.0f, Background)) << c.text;
        EXPECT_TRUE(PixelIs(frame, right + 1.5f, top - 8.0f, Background)) << c.text;
        EXPECT_TRUE(PixelIs(frame, left + 8.0f, top + 1.5f, Background)) << c.text;
        EXPECT_TRUE(PixelIs(frame, left + 8.0f, bottom - 1.5f, Background)) << c.text;
        // Inside the box, D's unlit right half.
        const float dRight = c.x + (std::string(c.text).find('D') * 16.0f) + 12.0f;
        EXPECT_TRUE(PixelIs(frame, dRight, top - 8.0f, Background)) << c.text;
    }
}

TEST_F(TextTest, RecordRoundTripLoadsTheFontFromItsPath) {
    SmartPointer<Engine::Text> text = MakeText("Hello\nthere");
    text->color = Math::Color(0.1f, 0.2f, 0.3f, 0.4f);
    text->opacity = 0.5f;
    text->SetName("label");
    Core::MemoryFile out;
    out.WriteObject(text.Get());
    const Core::MemoryBuffer& buffer = out.GetBuffer();
    const std::vector<uint8_t> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());

    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SmartPointer<Engine::Text> loaded(dynamic_cast<Engine::Text*>(in.ReadObject()));
    ASSERT_FALSE(in.HasFailed());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetText(), "Hello\nthere");
    ASSERT_TRUE(loaded->GetFont());
    EXPECT_EQ(loaded->GetFont()->GetPath(), font->GetPath());
    EXPECT_NE(loaded->GetFont().Get(), font.Get());  // made from the path, not from the cache
    EXPECT_EQ(loaded->color, Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(loaded->opacity, 0.5f);
    EXPECT_FALSE(loaded->IsExternal());
    EXPECT_EQ(loaded->GetName(), "label");

    Core::MemoryFile again;
    again.WriteObject(loaded.Get());
    EXPECT_EQ(std::vector<uint8_t>(again.GetBuffer().GetData(), again.GetBuffer().GetData() + again.GetBuffer().GetSize()),
              bytes);

    // A text without a font saves an empty path instead of failing.
    SmartPointer<Engine::Text> bare(CORE_NEW Engine::Text("x", true));
    Core::MemoryFile bareOut;
    bare->Save(bareOut);
    EXPECT_FALSE(bareOut.HasFailed());

    // A cut stream fails without a font being loaded from half a path.
    Core::MemoryFile cut(bytes.data(), static_cast<int32_t>(bytes.size()) - 30);
    Core::SmartPointer<Core::Object> partial(cut.ReadObject());
    EXPECT_TRUE(cut.HasFailed());
}

}  // namespace
