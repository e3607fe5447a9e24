// GUI drawing on the OpenGL device under Xvfb, read back before presenting:
// clipped pictures with their texture cut to match, the flips, opacity as
// the only alpha, text laid out in the generated default font, and the
// cursor above everything.

#include "GuiDeviceSupport.h"

#include <cfloat>
#include <filesystem>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_StringRenderContext.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_Paths.h"
#include "os/OS_Image.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_IRenderer.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// Expected colours as red, green and blue bytes, compared against read-back pixels within a
// tolerance.
const Pixel BLACK{0, 0, 0};
const Pixel RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const Pixel BLUE{0, 0, 255};
const Pixel YELLOW{255, 255, 0};
const Pixel MAGENTA{255, 0, 255};

// A 64 x 64 picture: red bottom left, green bottom right, blue top right,
// yellow top left.
std::string FourColourPicture(const TestSupport::TempFolder& folder) {
    // Rows are written from the top of the picture, while the GUI's y grows upwards, so row < 32
    // ends up in the drawn picture's upper half.
    return GuiTest::WritePicture(folder.File("four.png"), 64, 64, [](int column, int row) {
        const bool top = row < 32;  // row 0 is the picture's top
        const bool right = column >= 32;
        return top ? (right ? BLUE : YELLOW) : (right ? GREEN : RED);
    });
}

// Each test writes the four-colour picture into its temporary folder and loads it as a texture
// through the shared device.
class DrawTest : public GuiTest::DeviceRoot {
protected:
    void SetUp() override {
        GuiTest::DeviceRoot::SetUp();
        // A skipped test has no renderer to load the texture into.
        if (IsSkipped()) return;
        picture = GUI::LoadPicture(Core::String(FourColourPicture(folder)));
        ASSERT_TRUE(picture);
    }
    // One image context for the whole rectangle, queued as an overlay and drawn at the next Flush.
    void DrawPicture(const GUI::TRectangle& rectangle) {
        SmartPointer<GUI::ImageRenderContext> context(CORE_NEW GUI::ImageRenderContext());
        graphics().DrawImage(*context, rectangle, picture);
        graphics().SubmitImage(context);
    }

    SmartPointer<Renderer::ITexture> picture;
};

// The picture covers x 60..160 and y 40..140. The clip starts at x 110, the picture's middle, so
// the remaining 50 columns must show the texture's right half (green below y 90, blue above it)
// rather than a squeezed whole picture.
TEST_F(DrawTest, PictureHalfOutsideTheClipKeepsItsInsideHalfWithTheTextureCut) {
    graphics().Reset();
    graphics().SetClipRectangle(GUI::NRectangle(110, 0, 210, 240));
    DrawPicture(GUI::TRectangle(60, 40, 100, 100));
    const FrameBuffer frame = Flush();
    // Only x 110..160 remains, showing the right half of the picture.
    ExpectPixel(frame, 113, 65, GREEN, "bottom right quarter at the clip edge");
    ExpectPixel(frame, 155, 65, GREEN, "bottom right quarter");
    ExpectPixel(frame, 113, 115, BLUE, "top right quarter at the clip edge");
    ExpectPixel(frame, 106, 65, BLACK, "outside the clip");
    ExpectPixel(frame, 80, 115, BLACK, "outside the clip");
    ExpectPixel(frame, 165, 65, BLACK, "right of the picture");

    // Wholly outside: no geometry, nothing submitted.
    SmartPointer<GUI::ImageRenderContext> context(CORE_NEW GUI::ImageRenderContext());
    // This rectangle ends at x 109.5, just short of the clip's left edge at 110.
    graphics().DrawImage(*context, GUI::TRectangle(0, 0, 109.5f, 50), picture);
    EXPECT_FALSE(context->IsVisible());
    graphics().SubmitImage(context);
    // A context left invisible is not queued at all.
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
}

// A horizontal flip swaps left and right, a vertical flip swaps top and bottom, and both together
// turn the picture half a turn.
TEST_F(DrawTest, FlipsFollowTheTable) {
    struct Case {
        bool horizontal, vertical;
        Pixel bottomLeft, bottomRight, topRight, topLeft;
    } cases[] = {
        {false, false, RED, GREEN, BLUE, YELLOW},
        {true, false, GREEN, RED, YELLOW, BLUE},
        {false, true, YELLOW, BLUE, GREEN, RED},
        {true, true, BLUE, YELLOW, RED, GREEN},
    };
    for (const Case& c : cases) {
        graphics().Reset();
        graphics().SetFlipHorizontally(c.horizontal);
        graphics().SetFlipVertically(c.vertical);
        DrawPicture(GUI::TRectangle(20, 20, 100, 100));
        const FrameBuffer frame = Flush();
        const std::string what = std::string("flip h ") + (c.horizontal ? "1" : "0") + " v " + (c.vertical ? "1" : "0");
        // The sample points 45 and 95 are the centres of the quarters of the 20..120 square: 20 +
        // 25 and 20 + 75.
        ExpectPixel(frame, 45, 45, c.bottomLeft, what + ", bottom left");
        ExpectPixel(frame, 95, 45, c.bottomRight, what + ", bottom right");
        ExpectPixel(frame, 95, 95, c.topRight, what + ", top right");
        ExpectPixel(frame, 45, 95, c.topLeft, what + ", top left");
    }
}

// A colour alpha of 0 still draws full red; opacity 0.5 over the black clear halves red to 128; a
// colour red of 0.5 tints red to 128 in the same way.
TEST_F(DrawTest, OpacityIsTheAlphaAndTheColoursAlphaIsNot) {
    struct Case {
        Math::Color color;
        float opacity;
        Pixel bottomLeft;
    } cases[] = {
        {{1, 1, 1, 0}, 1.0f, RED},
        {{1, 1, 1, 1}, 0.5f, {128, 0, 0}},
        {{0.5f, 1, 1, 1}, 1.0f, {128, 0, 0}},
    };
    for (const Case& c : cases) {
        graphics().Reset();
        graphics().SetColor(c.color);
        graphics().SetOpacity(c.opacity);
        DrawPicture(GUI::TRectangle(20, 20, 100, 100));
        const FrameBuffer frame = Flush();
        ExpectPixel(frame, 45, 45, c.bottomLeft, "alpha " + std::to_string(c.color.a) + ", opacity " + std::to_string(c.opacity));
    }
}

TEST_F(DrawTest, TextLightsTheGlyphBoxesComputedByHand) {
    const Core::String path = GUI::GetFontFile("DefaultFont");
    if (!std::filesystem::exists(PAL::GetExecutableDirectory().ToStd() + "/Resources/Fonts/DefaultFont/DefaultFont.fbf"))
        GTEST_SKIP() << "the generated resources are not built";
    Engine::FontCache cache;
    SmartPointer<Engine::BitmapFont> font = Engine::BitmapFont::GetFont(cache, path);
    ASSERT_TRUE(font->HasGlyphs());
    Engine::Glyph h, space;
    font->GetGlyph('H', h);
    font->GetGlyph(' ', space);
    // In order: the advance and spacing of 'H', the advance of a space, the width of a glyph quad,
    // and the line height.
    const float a = static_cast<float>(h.advance);
    const float sp = static_cast<float>(h.spacing);
    const float s = static_cast<float>(space.advance);
    const float cell = static_cast<float>(font->GetMetric(Engine::BitmapFont::CELL_SIZE));
    const float line = font->GetLineHeight();
    ASSERT_EQ(space.spacing, h.spacing);

    // From pen x = 0: the first glyph takes no spacing; a tab is four spaces;
    // a line feed goes down a line and back to x; byte 200 uses record 0.
    struct Box {
        float x, y;
    };
    // Worked out: the first H moves the pen by a - sp, the tab adds 4 * s, and the second H takes
    // its spacing, giving a + 4s. The line feed goes back to x 0 and down by line. The glyph after
    // the third H sits at a - sp + sp = a.
    const Box boxes[] = {{0, 100}, {a - sp + 4 * s + sp, 100}, {0, 100 - line}, {a - sp + sp, 100 - line}};
    SmartPointer<Engine::StringRenderContext> text(CORE_NEW Engine::StringRenderContext());
    graphics().Reset();
    graphics().DrawText(*text, 0, 100, Core::String("H\tH\nH\xC8"), font.Get());
    ASSERT_TRUE(text->IsVisible());
    // Tab and line feed yield no quad, so four glyphs give 4 x 4 corners and 4 x 6 indices (two
    // triangles each).
    ASSERT_EQ(text->positions.size(), 16u);
    ASSERT_EQ(text->GetIndexCount(), 24);
    for (size_t q = 0; q < 4; ++q) {
        EXPECT_EQ(text->positions[4 * q].x, boxes[q].x) << "glyph " << q;
        EXPECT_EQ(text->positions[4 * q].y, boxes[q].y) << "glyph " << q;
        EXPECT_EQ(text->positions[4 * q + 2].x, boxes[q].x + cell) << "glyph " << q;
    }
    // Away from the left edge the first glyph takes the spacing too.
    SmartPointer<Engine::StringRenderContext> shifted(CORE_NEW Engine::StringRenderContext());
    graphics().DrawText(*shifted, 150, 40, Core::String("H"), font.Get());
    ASSERT_EQ(shifted->positions.size(), 4u);
    EXPECT_EQ(shifted->positions[0].x, 150 + sp);

    graphics().SubmitText(text);
    graphics().SubmitText(shifted);
    const FrameBuffer frame = Flush();
    // A pixel counts as ink when its red byte is above 128.
    auto lit = [&](int x, int y) { return frame.At(x, y)[0] > 128; };
    // Only the three H boxes are accepted. The fourth glyph's box and the shifted H at x 150 are
    // not; the latter lies outside the scanned x range of 0..140.
    auto inside = [&](int x, int y) {
        for (const Box& box : {boxes[0], boxes[1], boxes[2]})
            if (x >= box.x && x < box.x + cell && y >= box.y && y < box.y + cell) return true;
        return false;
    };
    // Each H box must hold at least one lit pixel.
    for (const Box& box : {boxes[0], boxes[1], boxes[2]}) {
        bool any = false;
        for (int y = static_cast<int>(box.y); y < box.y + cell; ++y)
            for (int x = static_cast<int>(box.x); x < box.x + cell; ++x) any = any || lit(x, y);
        EXPECT_TRUE(any) << "no ink in the box at " << box.x << "," << box.y;
    }
    for (int y = 60; y < 140; ++y) {
        for (int x = 0; x < 140; ++x) {
            if (lit(x, y)) {
                EXPECT_TRUE(inside(x, y)) << "ink outside every glyph box at " << x << "," << y;
            }
        }
    }
}

// The 32 x 32 magenta cursor, with its hot spot at (0, 32), is its top left on the mouse at (100,
// 100), so it covers x 100..132 and y 68..100. The picture behind it covers 80..160 by 60..140:
// red in its lower left quarter, yellow in its upper left.
TEST_F(DrawTest, CursorSitsOnTheMouseByItsHotSpotAboveEveryFiniteDepth) {
    OS::Image image;
    image.width = image.height = 32;
    for (int i = 0; i < 32 * 32; ++i) image.pixels.insert(image.pixels.end(), {255, 0, 255, 255});
    ASSERT_TRUE(OS::WriteImageFile(folder.File("cursor.png"), image, OS::ImageFileKind::PNG));
    SmartPointer<GUI::Cursor> cursor(CORE_NEW GUI::Cursor(Core::String(folder.File("cursor.png"))));
    cursor->SetHotSpot(Math::Vector2D(0, 32));
    cursor->Draw(Math::Vector2D(100, 100), 0.0f);
    // A picture submitted later at the greatest finite depth below the cursor's.
    graphics().Reset();
    // The depth is half the float range, finite and still below the cursor's.
    graphics().SetDepth(FLT_MAX / 2);
    DrawPicture(GUI::TRectangle(80, 60, 80, 80));
    const FrameBuffer frame = Flush();
    ExpectPixel(frame, 101, 98, MAGENTA, "just below and right of the mouse");
    ExpectPixel(frame, 130, 70, MAGENTA, "the far corner");
    ExpectPixel(frame, 98, 90, RED, "left of the cursor");
    ExpectPixel(frame, 110, 102, YELLOW, "above the cursor");
}

TEST_F(DrawTest, CursorHiddenOnceTheUpdateAfterTheChoiceHasDrawnIt) {
    MoveMouse(100, 100);
    Frame();  // the manager has no cursor yet; the root hands it the default
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
    Frame();
    // The one overlay is the cursor.
    EXPECT_EQ(queue.GetOverlayCount(), 1u);
    Flush();
    hud->SetCursorVisible(false);
    // The update draws the current cursor before it chooses the next one.
    Frame();
    // The hiding only takes effect on the next update, so this frame still draws the cursor.
    EXPECT_EQ(queue.GetOverlayCount(), 1u);
    Flush();
    Frame();
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
    hud->SetCursorVisible(true);
    Frames(2);
    EXPECT_EQ(queue.GetOverlayCount(), 1u);
    // After Clear, none of the root's overlays remain in the queue.
    hud->Clear();
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
}

}  // namespace
