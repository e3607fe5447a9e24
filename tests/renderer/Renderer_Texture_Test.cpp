// Textures, the device's state records and drawing under effects, on a real
// device under Xvfb with Mesa: pictures drawn as textured quads and read
// back, uploaded texels read with glGetTexImage, and OpenGL state queried
// before and after each draw.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_CurrentColorState.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_PictureCache.h"
#include "Renderer_TestFiles.h"
#include "support/TestSupport_GLDevice.h"

using namespace RendererTest;
using namespace Renderer;
using Core::SmartPointer;
using Math::Color;

namespace {

// Window size in pixels for the shared device. PixelProjection divides by these values, so one
// unit of quad coordinates is one window pixel.
constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 160;

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Builds an orthographic projection with its origin at the window's bottom-left corner. Entries 12
// and 13 hold the translation, and the rest keep whatever the default constructor gives. Worked
// example: x = 0 maps to -1, x = 256 maps to 2/256 × 256 − 1 = 1, and y = 80 maps to 0. This is
// the same bottom-up frame that glReadPixels uses.
Math::Matrix4x4 PixelProjection() {
    Math::Matrix4x4 m;
    m.m[0] = 2.0f / float(kWidth);
    m.m[5] = 2.0f / float(kHeight);
    m.m[10] = -1.0f;
    m.m[12] = -1.0f;
    m.m[13] = -1.0f;
    return m;
}

// Reads from the back buffer, because nothing is ever swapped to the front. Alpha is forced to 255
// because callers compare only red, green and blue.
Rgba ReadPixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], 255};
}

// Compares the three colour channels within the given tolerance and ignores alpha. The where text
// labels any failure.
void ExpectColour(Rgba actual, Rgba expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// The texels of mip level 0 of a texture, bottom row first.
std::vector<uint8_t> TexelsOf(const ITexture& texture, int32_t& width, int32_t& height, int32_t level = 0) {
    // Saves the current 2D binding and puts it back at the end, so the device's record of what is
    // bound still matches OpenGL afterwards. If the level does not exist, OpenGL reports a size of
    // 0 × 0 and the vector stays empty. glGetTexImage is skipped in that case, so no read happens
    // into a null buffer.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture.GetHandle());
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> texels(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    width = w;
    height = h;
    return texels;
}

// Reads texel (x, y) from a row-major RGBA buffer with 4 bytes per texel. For width 3, texel (1,
// 0) starts at byte 4. The caller must keep x below width and y inside the buffer's rows.
Rgba TexelAt(const std::vector<uint8_t>& texels, int32_t width, int32_t x, int32_t y) {
    const uint8_t* p = texels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool GLEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

GLint GLInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One window and device for the suite.
class TextureTest : public ::testing::Test {
protected:
    // Only one device is created for the whole suite. If no display is available, its Get()
    // returns null, and each SetUp then skips its test.
    static void SetUpTestSuite() { s_device = new TestSupport::GLDevice(kWidth, kHeight); }
    static void TearDownTestSuite() {
        delete s_device;
        s_device = nullptr;
    }
    // The device outlives each test, so every test starts by resetting the viewport, the three
    // matrices, the colour array and the current colour, then clears the buffers. Because of this,
    // no test depends on what an earlier test left behind.
    void SetUp() override {
        if (!s_device->Get()) GTEST_SKIP() << "no display (run under xvfb-run)";
        device = static_cast<OGLRenderer*>(s_device->Get());
        device->SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
        device->SetProjectionMatrix(PixelProjection());
        device->SetViewMatrix(Math::Matrix4x4());
        device->SetWorldMatrix(Math::Matrix4x4());
        device->SetColorArray(nullptr);
        device->SetCurrentColor(Color(1, 1, 1, 1));
        device->ClearBuffers(Color(0, 0, 0, 1), 1.0f, 0);
    }
    // If SetUp skipped, device stays null and there is nothing to undo. Unbinding all eight units
    // drops the device's hold on every texture, so the registry forgets them between tests. The
    // arrays are cleared because they point into this fixture's vectors, which are about to be
    // destroyed.
    void TearDown() override {
        if (!device) return;
        for (int32_t unit = 0; unit < 8; ++unit) device->SetTexture(unit, nullptr);
        device->SetVertexArray(nullptr);
        device->SetTextureCoordinateArray(0, nullptr);
    }

    // Draws a quad of window pixels with texture coordinates 0..1, under the
    // effect's first pass between its technique's save and restore.
    void DrawQuad(const SmartPointer<Effect>& effect, const SmartPointer<ITexture>& texture, float x, float y, float w,
                  float h) {
        // Two triangles: (x,y), (x+w,y), (x+w,y+h), and then (x,y), (x+w,y+h), (x,y+h). Texture
        // coordinate (0,0) sits at the quad's bottom-left corner, so the first texel row, which
        // TexelsOf shows is the picture's bottom row, lands at the bottom.
        m_vertices = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y, 0, x + w, y + h, 0, x, y + h, 0};
        m_coordinates = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        device->SetTexture(0, texture);
        // SaveStates must run before Apply, so that RestoreStates puts back what the device held
        // before the draw rather than the pass's own values.
        SmartPointer<Technique> technique = effect->GetTechnique(0);
        technique->SaveStates();
        technique->GetPass(0)->Apply();
        // The device is given pointers into the member vectors, not copies made here. That is why
        // the vectors are members that live as long as the fixture.
        device->SetVertexArray(m_vertices.data(), 6);
        device->SetTextureCoordinateArray(0, m_coordinates.data(), 6);
        device->DrawPrimitives(4, 0, 2);
        technique->RestoreStates();
    }

    static TestSupport::GLDevice* s_device;
    OGLRenderer* device = nullptr;
    TestSupport::TempFolder folder;

private:
    std::vector<float> m_vertices, m_coordinates;
};

// The static pointer shared by this suite and the derived suite.
TestSupport::GLDevice* TextureTest::s_device = nullptr;

}  // namespace

TEST_F(TextureTest, PngBmpAndJpgDrawAsTexturedQuads) {
    // A 64 × 64 picture with red top-left, green top-right, blue bottom-left and white
    // bottom-right.
    const OS::Image picture = MakeQuarters(64, 64, kRed, kGreen, kBlue, kWhite);
    struct Case {
        const char* name;
        OS::ImageFileKind kind;
        int tolerance;
    };
    // The extensions use mixed letter case, and each file is still expected to load. JPEG is
    // lossy, so its colours are allowed a tolerance of 24, while PNG and BMP must match exactly.
    const Case cases[] = {
        {"q.png", OS::ImageFileKind::PNG, 0},
        {"q.BMP", OS::ImageFileKind::BMP, 0},
        {"q.Jpg", OS::ImageFileKind::JPG, 24},
    };
    SmartPointer<Effect> effect = Effect::CreateTexturedDepthTestEffect();
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        ASSERT_TRUE(OS::WriteImageFile(path, picture, c.kind));
        // The second argument is false, so no mip chain is built, as the HasMipmaps check below
        // confirms.
        SmartPointer<ITexture> texture = TextureOGL::Create(path.c_str(), false);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->GetWidth(), 64) << c.name;
        EXPECT_EQ(texture->GetHeight(), 64) << c.name;
        EXPECT_EQ(texture->GetType(), 1);
        EXPECT_EQ(texture->GetFormat(), 0);
        EXPECT_FALSE(texture->HasMipmaps());
        device->ClearBuffers(Color(0, 0, 0, 1), 1.0f, 0);
        // The quad covers x 32..96 and y 16..80, so the quarters meet at x = 64 and y = 48. The
        // pixel at (40, 70) lies left and above, so it reads red. The pixel at (88, 24) lies right
        // and below, so it reads white. The pixel at (100, 50) lies past the quad's right edge and
        // keeps the black clear colour.
        DrawQuad(effect, texture, 32, 16, 64, 64);
        // The file's top row is drawn at the top of the quad.
        ExpectColour(ReadPixel(40, 70), kRed, c.tolerance, std::string(c.name) + " top left");
        ExpectColour(ReadPixel(88, 70), kGreen, c.tolerance, std::string(c.name) + " top right");
        ExpectColour(ReadPixel(40, 24), kBlue, c.tolerance, std::string(c.name) + " bottom left");
        ExpectColour(ReadPixel(88, 24), kWhite, c.tolerance, std::string(c.name) + " bottom right");
        ExpectColour(ReadPixel(100, 50), {0, 0, 0, 255}, 0, std::string(c.name) + " outside");
        // Unbinding lets the texture be freed when the loop's pointer goes out of scope, before
        // the next file is loaded.
        device->SetTexture(0, nullptr);
    }
}

TEST_F(TextureTest, TransparentMiddleTexelIsBled) {
    const std::string path = folder.File("bleed.png");
    // A 3 × 1 picture whose middle texel is fully transparent green.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(3, 1, {kRed, {0, 255, 0, 0}, kBlue}), OS::ImageFileKind::PNG));
    SmartPointer<ITexture> texture = TextureOGL::Create(path.c_str(), false);
    int32_t width = 0, height = 0;
    // The loader is expected to replace the middle texel's colour with the average of its opaque
    // neighbours: red (255,0,0) and blue (0,0,255) give (127,0,127) after the halving truncates.
    // The transparent green is dropped, and alpha stays 0.
    const std::vector<uint8_t> texels = TexelsOf(*texture, width, height);
    // No resampling is expected here, because Mesa accepts sizes that are not powers of two.
    ASSERT_EQ(width, 3);  // Mesa takes any size
    ASSERT_EQ(height, 1);
    const Rgba middle = TexelAt(texels, width, 1, 0);
    EXPECT_EQ(middle.r, 127);
    EXPECT_EQ(middle.g, 0);
    EXPECT_EQ(middle.b, 127);
    EXPECT_EQ(middle.a, 0);
}

TEST_F(TextureTest, OpacityIsRecordedAtLoadForEveryKindOfUpload) {
    // Image files (with and without mip chains), raw surface files and the
    // checker picture of an unreadable file each record whether every texel
    // is fully opaque; a single texel short of 255 makes a texture translucent.
    const Rgba nearlyOpaque{0, 255, 0, 254};
    // A 2 × 2 raw picture with every byte set to 255.
    const std::vector<uint8_t> opaqueRaw(2 * 2 * 4, 255);
    std::vector<uint8_t> translucentRaw = opaqueRaw;
    // Byte 7 is the alpha of the second texel, since bytes 4..7 hold that texel. Setting it to 0
    // makes this copy translucent.
    translucentRaw[7] = 0;
    // The header fields are format 0, width 2, height 2 and pitch 8, where a pitch of 8 is two
    // texels at 4 bytes each.
    TestSupport::WriteBytes(folder.File("opaque.dat"), RawSurfaceBytes(0, 2, 2, 8, opaqueRaw));
    TestSupport::WriteBytes(folder.File("translucent.dat"), RawSurfaceBytes(0, 2, 2, 8, translucentRaw));
    ASSERT_TRUE(OS::WriteImageFile(folder.File("opaque.png"), MakeImage(3, 1, {kRed, kGreen, kBlue}),
                                   OS::ImageFileKind::PNG));
    ASSERT_TRUE(OS::WriteImageFile(folder.File("nearly.png"), MakeImage(3, 1, {kRed, nearlyOpaque, kBlue}),
                                   OS::ImageFileKind::PNG));
    ASSERT_TRUE(OS::WriteImageFile(folder.File("hole.png"), MakeImage(3, 1, {kRed, {0, 255, 0, 0}, kBlue}),
                                   OS::ImageFileKind::PNG));
    // Each file is tried both with and without mipmaps where that matters. missing.png does not
    // exist, so it falls back to the checker picture, which counts as opaque.
    const struct {
        const char* name;
        bool mipmaps;
        bool opaque;
    } cases[] = {
        {"opaque.png", false, true},    {"opaque.png", true, true},      {"nearly.png", false, false},
        {"nearly.png", true, false},    {"hole.png", false, false},      {"opaque.dat", false, true},
        {"opaque.dat", true, true},     {"translucent.dat", false, false}, {"missing.png", false, true},
    };
    for (const auto& c : cases) {
        SmartPointer<ITexture> texture = TextureOGL::Create(folder.File(c.name).c_str(), c.mipmaps);
        EXPECT_EQ(texture->IsOpaque(), c.opaque) << c.name << (c.mipmaps ? " with mipmaps" : "");
        // Dropping the only holder removes the name from the registry. Without this, the repeated
        // opaque.png case would get the first texture back, with its first mipmap choice, instead
        // of a new load.
        texture.Release();  // the next case loads the file anew
    }
}

TEST_F(TextureTest, PowerOfTwoResamplingKeepsTheOriginalSize) {
    const std::string path = folder.File("npot.png");
    // A 100 × 60 picture. The next powers of two above its sides are 128 and 64.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeQuarters(100, 60, kRed, kGreen, kBlue, kWhite), OS::ImageFileKind::PNG));
    SmartPointer<ITexture> shared = TextureOGL::Create(path.c_str(), false);
    auto* texture = static_cast<TextureOGL*>(shared.Get());

    // As a device without the extension would need it: 128 x 64 uploaded.
    texture->Unload();
    // In this call the third argument is false and the largest side is 2048, so the upload is
    // resampled to 128 × 64. GetWidth and GetHeight still report the picture's own 100 × 60.
    ASSERT_TRUE(texture->LoadImageFile(texture->GetFileName(), false, false, 2048));
    int32_t width = 0, height = 0;
    std::vector<uint8_t> texels = TexelsOf(*texture, width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 60);
    // Texel (5, 60) lies in row 60 of 64, counted from the bottom, so it is near the picture's
    // top-left and reads red. Texel (120, 3) lies near the bottom-right and reads white.
    ExpectColour(TexelAt(texels, width, 5, 60), kRed, 0, "top left texel");
    ExpectColour(TexelAt(texels, width, 120, 3), kWhite, 0, "bottom right texel");

    // The resampled texture still draws the picture over the whole quad.
    DrawQuad(Effect::CreateTexturedDepthTestEffect(), shared, 0, 0, 128, 64);
    ExpectColour(ReadPixel(10, 54), kRed, 0, "drawn top left");
    ExpectColour(ReadPixel(118, 54), kGreen, 0, "drawn top right");
    ExpectColour(ReadPixel(10, 10), kBlue, 0, "drawn bottom left");

    // A side above the largest size is clamped, the other still a power of two.
    texture->Unload();
    // With the third argument true and a largest side of 64, the width of 100 is clamped to 64 and
    // the height of 60 is kept as it is.
    ASSERT_TRUE(texture->LoadImageFile(texture->GetFileName(), false, true, 64));
    // Only the size is needed here, so the texels are discarded.
    TexelsOf(*texture, width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 60);

    // Reload deletes the old object and loads the file again as first asked.
    const uint32_t before = texture->GetHandle();
    texture->Reload();
    EXPECT_NE(texture->GetHandle(), 0u);
    if (texture->GetHandle() != before) {
        EXPECT_EQ(glIsTexture(before), GL_FALSE);
    }
    TexelsOf(*texture, width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 60);
}

TEST_F(TextureTest, MipChainsReachOneByOne) {
    const std::string path = folder.File("mip.png");
    // A 256 × 64 picture in a single colour, so averaging into smaller levels keeps pure red. Its
    // chain runs 256×64, 128×32, 64×16, 32×8, 16×4, 8×2, 4×1, 2×1, 1×1. That makes level 8 the 1 ×
    // 1 level.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeQuarters(256, 64, kRed, kRed, kRed, kRed), OS::ImageFileKind::PNG));
    SmartPointer<ITexture> texture = TextureOGL::Create(path.c_str(), true);
    EXPECT_TRUE(texture->HasMipmaps());
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> last = TexelsOf(*texture, width, height, 8);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    ASSERT_EQ(last.size(), 4u);
    ExpectColour(TexelAt(last, 1, 0, 0), kRed, 0, "1 x 1 level");

    // A surface uploaded with mipmaps (the default picture here) goes through GLU.
    SmartPointer<ITexture> checker = TextureOGL::Create(folder.File("absent.png").c_str(), true);
    EXPECT_TRUE(checker->HasMipmaps());
    TexelsOf(*checker, width, height, 8);
    EXPECT_EQ(width, 1);
}

TEST_F(TextureTest, OneTexturePerFileNameWhileSomeoneHoldsIt) {
    const std::string path = folder.File("shared.png");
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(2, 2, {kRed, kRed, kRed, kRed}), OS::ImageFileKind::PNG));
    const Core::String name = path.c_str();
    TextureRegistry* registry = TextureRegistry::GetInstance();
    ASSERT_NE(registry, nullptr);
    // The registry is global, so counts are compared against the value found at the start of the
    // test rather than against zero.
    const size_t before = registry->GetCount();

    // Both requests give the same object, and the mipmap choice of the first request is kept. The
    // count of 2 shows the registry itself holds no reference.
    SmartPointer<ITexture> first = TextureOGL::Create(name, true);
    SmartPointer<ITexture> second = TextureOGL::Create(name, false);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // The interface's loader is the same shared texture.
    EXPECT_EQ(Renderer::LoadTexture(name, false).Get(), first.Get());
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_TRUE(second->HasMipmaps());  // the first request decides
    EXPECT_EQ(registry->Find(name), first.Get());
    EXPECT_EQ(registry->GetCount(), before + 1);

    // Another letter case is another file name: its own texture.
    std::string upper = path;
    // The letter case differs from the written file. No .PNG file was written, so this request
    // gets the checker picture, yet it still takes a registry entry of its own under that name.
    upper.replace(upper.size() - 4, 4, ".PNG");
    SmartPointer<ITexture> other = TextureOGL::Create(upper.c_str(), false);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(registry->GetCount(), before + 2);
    other.Release();

    // Held by the device too, the texture lives until the last holder goes.
    device->SetTexture(0, first);
    first.Release();
    second.Release();
    EXPECT_EQ(registry->Find(name), device->GetTexture(0).Get());
    const uint32_t handle = device->GetTexture(0)->GetHandle();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(registry->Find(name), nullptr);
    EXPECT_EQ(registry->GetCount(), before);
    EXPECT_EQ(glIsTexture(handle), GL_FALSE);

    // The next request decodes the file again: it now holds blue.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(2, 2, {kBlue, kBlue, kBlue, kBlue}), OS::ImageFileKind::PNG));
    SmartPointer<ITexture> again = TextureOGL::Create(name, false);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> texels = TexelsOf(*again, width, height);
    ExpectColour(TexelAt(texels, width, 0, 0), kBlue, 0, "decoded again");
}

TEST_F(TextureTest, ATextureMadeAgainFromAKeptPictureUploadsTheSameLevels) {
    const std::string path = folder.File("kept.png");
    // A 24 × 10 picture with a fully transparent bottom-left quarter, so the texture must not be
    // opaque.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeQuarters(24, 10, kRed, kGreen, {0, 0, 0, 0}, kWhite),
                                   OS::ImageFileKind::PNG));
    const Core::String name = path.c_str();
    PictureCache& cache = PictureCache::GetGlobal();
    std::vector<SmartPointer<Surface>> expected;
    int32_t width = 0, height = 0;
    // The expected levels are built with the same loader arguments as a mipmapped texture: mipmaps
    // on, resampling allowed and a largest side of 4096.
    ASSERT_TRUE(LoadImageMipChain(path.c_str(), true, true, 4096, expected, width, height));

    SmartPointer<ITexture> first = TextureOGL::Create(name, true);
    const uint32_t firstHandle = first->GetHandle();
    // This was the only holder, so the registry entry and the OpenGL object are both freed here.
    first.Release();
    // Released when the engine lets go, kept picture or not.
    EXPECT_EQ(glIsTexture(firstHandle), GL_FALSE);
    EXPECT_EQ(TextureRegistry::GetInstance()->Find(name), nullptr);

    // The second creation must be served from the global picture cache, which adds exactly one
    // hit, instead of decoding the file again.
    const uint64_t hits = cache.GetHitCount();
    SmartPointer<ITexture> again = TextureOGL::Create(name, true);
    EXPECT_EQ(cache.GetHitCount(), hits + 1);
    EXPECT_EQ(again->GetWidth(), 24);
    EXPECT_EQ(again->GetHeight(), 10);
    EXPECT_FALSE(again->IsOpaque());
    // Every level must match the cached surfaces in size and bytes. std::equal reads as many bytes
    // from GetPixels as the texels hold, which is only sound because the sizes were asserted just
    // before.
    for (size_t i = 0; i < expected.size(); ++i) {
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> texels = TexelsOf(*again, w, h, int32_t(i));
        ASSERT_EQ(w, expected[i]->GetWidth()) << "level " << i;
        ASSERT_EQ(h, expected[i]->GetHeight()) << "level " << i;
        EXPECT_TRUE(std::equal(texels.begin(), texels.end(), expected[i]->GetPixels())) << "level " << i;
    }
}

TEST_F(TextureTest, UnreadableFilesGiveTheCheckerPicture) {
    OS::Image noisy = MakeQuarters(64, 64, kRed, kGreen, kBlue, kWhite);
    // XORs each byte with a value derived from its index, so the picture is not uniform before it
    // is cut.
    for (size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] ^= uint8_t(i * 131);
    const std::string truncated = folder.File("cut.png");
    ASSERT_TRUE(OS::WriteImageFile(truncated, noisy, OS::ImageFileKind::PNG));
    std::vector<uint8_t> bytes = TestSupport::ReadBytes(truncated);
    // Keeps two thirds of the file, so the PNG data ends early.
    bytes.resize(bytes.size() * 2 / 3);
    TestSupport::WriteBytes(truncated, bytes);
    // 5000 identical bytes that form no picture.
    TestSupport::WriteBytes(folder.File("noise.PNG"), std::vector<uint8_t>(5000, 0x5A));
    // The header claims sides of 0x7FFFFFFF, but only 64 pixel bytes follow.
    TestSupport::WriteBytes(folder.File("claims.dat"), RawSurfaceBytes(0, 0x7FFFFFFF, 0x7FFFFFFF, 4, std::vector<uint8_t>(64, 1)));

    // "missing" has no extension. Every name is expected to give the 256 × 256 checker, and the
    // texel at (3, 5) is expected to read red 6 with alpha 255.
    for (const char* name : {"missing.png", "cut.png", "noise.PNG", "claims.dat", "missing"}) {
        SmartPointer<ITexture> texture = TextureOGL::Create(folder.File(name).c_str(), false);
        EXPECT_EQ(texture->GetWidth(), 256) << name;
        EXPECT_EQ(texture->GetHeight(), 256) << name;
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> texels = TexelsOf(*texture, width, height);
        ASSERT_EQ(width, 256) << name;
        const Rgba p = TexelAt(texels, width, 3, 5);
        EXPECT_EQ(p.r, 6) << name;
        EXPECT_EQ(p.a, 255) << name;
    }
}

TEST_F(TextureTest, DeviceRecordsAndTheirOpenGLCalls) {
    StencilBufferState stencil;
    stencil.enabled = true;
    // The device's compare numbers are expected to map to GL_NOTEQUAL for 6 and GL_GEQUAL for 5.
    // The function is still sent while the test is disabled.
    stencil.compareFunction = 6;
    device->SetStencilBufferState(stencil);
    EXPECT_TRUE(GLEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GLInteger(GL_STENCIL_FUNC), GL_NOTEQUAL);
    stencil.compareFunction = 5;
    stencil.enabled = false;
    device->SetStencilBufferState(stencil);
    EXPECT_EQ(GLInteger(GL_STENCIL_FUNC), GL_GEQUAL);
    EXPECT_FALSE(GLEnabled(GL_STENCIL_TEST));

    AlphaBlendingState blending;
    // A source factor of 11 is expected to become GL_ZERO, and a destination factor of 7 to become
    // GL_ONE_MINUS_SRC_ALPHA. The record keeps the device's own number, 11, not the OpenGL value.
    blending.sourceFactor = 11;
    blending.destinationFactor = 7;
    device->SetAlphaBlendingState(blending);
    EXPECT_EQ(GLInteger(GL_BLEND_SRC), GL_ZERO);
    EXPECT_EQ(GLInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    AlphaBlendingState read;
    device->GetAlphaBlendingState(read);
    EXPECT_EQ(read.sourceFactor, 11);

    // A texture-unit state reaches OpenGL only while a texture is bound.
    TextureUnit0State unit;
    unit.enabled = true;
    // Nothing is bound on unit 0 at this point, because TearDown cleared it, so only the record
    // changes.
    device->SetTextureUnit0State(unit);
    EXPECT_FALSE(GLEnabled(GL_TEXTURE_2D));
    TextureUnit0State recorded;
    device->GetTextureUnit0State(recorded);
    EXPECT_TRUE(recorded.enabled);

    // A missing file gives the checker with a mip chain, so a mipmap minifying filter is valid on
    // it.
    SmartPointer<ITexture> mipmapped = TextureOGL::Create(folder.File("absent-mips.png").c_str(), true);
    device->SetTexture(0, mipmapped);
    // Filter 1 is expected to set GL_LINEAR_MIPMAP_LINEAR, and filter 2 to set nearest for both
    // minifying and magnifying.
    unit.filter = 1;
    device->SetTextureUnit0State(unit);
    EXPECT_TRUE(GLEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GLInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    GLint minification = 0, magnification = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
    EXPECT_EQ(minification, GL_LINEAR_MIPMAP_LINEAR);
    unit.filter = 2;
    unit.enabled = false;
    device->SetTextureUnit0State(unit);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
    EXPECT_EQ(minification, GL_NEAREST);
    EXPECT_EQ(magnification, GL_NEAREST);
    EXPECT_FALSE(GLEnabled(GL_TEXTURE_2D));

    // A unit beyond the device's count is stored but binds on unit 0.
    ASSERT_TRUE(device->IsMultitextureAvailable());
    // Unit 0 is cleared first, so the 2D binding read below can only come from the texture set on
    // the out-of-range unit. The out-of-range unit is stored, while the current unit remains 0.
    // Unit 40 holds nothing.
    const int32_t beyond = device->GetTextureUnitCount() + 2;
    ASSERT_LT(beyond, 32);
    device->SetTexture(0, nullptr);
    device->SetTexture(beyond, mipmapped);
    EXPECT_EQ(device->GetTexture(beyond).Get(), mipmapped.Get());
    EXPECT_EQ(device->GetCurrentTextureUnit(), 0);
    EXPECT_EQ(GLuint(GLInteger(GL_TEXTURE_BINDING_2D)), mipmapped->GetHandle());
    device->SetTexture(beyond, nullptr);
    EXPECT_FALSE(device->GetTexture(40));

    // Lights: a spot light sends its cutoff and exponent, a point light 180,
    // a null light switches the light off and empties the slot.
    SmartPointer<SpotLight> spot(new SpotLight());
    spot->enabled = true;
    spot->cutoff = 30;
    spot->exponent = 2;
    device->SetLight(3, spot);
    float value = 0;
    glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, &value);
    EXPECT_EQ(value, 30.0f);
    glGetLightfv(GL_LIGHT3, GL_SPOT_EXPONENT, &value);
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(GLEnabled(GL_LIGHT3));
    // A point light is expected to send a cutoff of 180.
    SmartPointer<PointLight> point(new PointLight());
    point->enabled = true;
    device->SetLight(4, point);
    glGetLightfv(GL_LIGHT4, GL_SPOT_CUTOFF, &value);
    EXPECT_EQ(value, 180.0f);
    // Passing null turns the light off and empties the slot. The test then expects light 3's
    // diffuse red to read 1.
    device->SetLight(3, nullptr);
    device->SetLight(4, nullptr);
    EXPECT_FALSE(GLEnabled(GL_LIGHT3));
    EXPECT_FALSE(device->GetLight(3));
    float diffuse[4] = {0, 0, 0, 0};
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 1.0f);
    // 9 is not a slot on this device, so nothing is stored.
    device->SetLight(9, spot);  // no such slot: nothing stored
    EXPECT_FALSE(device->GetLight(9));
}

// Every built-in effect, drawn over a device whose states all differ from
// what the effects set, leaves every record and the OpenGL state it reflects
// as it found them.
TEST_F(TextureTest, DrawingUnderAnEffectLeavesEveryTouchedStateAsBefore) {
    // A starting point unlike any effect: blending off with additive
    // factors, depth test off with writes on, alpha test off, culling on,
    // lighting on, colour half grey, texturing of unit 0 off.
    const std::string path = folder.File("effect.png");
    // A 2 × 2 green texture, bound on unit 0 so that the unit's state reaches OpenGL.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(2, 2, {kGreen, kGreen, kGreen, kGreen}), OS::ImageFileKind::PNG));
    SmartPointer<ITexture> texture = TextureOGL::Create(path.c_str(), false);
    device->SetTexture(0, texture);
    AlphaBlendingState blending;
    // Factor 1 for both source and destination, with blending off.
    blending.sourceFactor = 1;
    blending.destinationFactor = 1;
    blending.enabled = false;
    device->SetAlphaBlendingState(blending);
    DepthBufferState depth;
    depth.test = false;
    depth.write = true;
    // Depth compare 3, with the test off but writes on.
    depth.compareFunction = 3;
    device->SetDepthBufferState(depth);
    AlphaTestingState alpha;
    device->SetAlphaTestingState(alpha);
    CullingState culling;
    culling.enabled = true;
    device->SetCullingState(culling);
    LightingState lighting;
    lighting.enabled = true;
    device->SetLightingState(lighting);
    FogState fog;
    fog.enabled = true;
    // Fog is on with a brownish colour, so a leaked fog setting would tint later draws.
    fog.color = Color(0.5f, 0.25f, 0.125f, 1);
    device->SetFogState(fog);
    TextureUnit0State unit;
    unit.enabled = false;
    // Unit 0 texturing off, with environment mode 3.
    unit.environmentMode = 3;
    device->SetTextureUnit0State(unit);
    device->SetCurrentColor(Color(0.5f, 0.5f, 0.5f, 1));

    // Pairs each device record with twelve values read straight from OpenGL. Together they catch a
    // record that is restored while OpenGL is left changed, and the reverse.
    struct Snapshot {
        AlphaBlendingState blending;
        DepthBufferState depth;
        AlphaTestingState alpha;
        CullingState culling;
        LightingState lighting;
        FogState fog;
        TextureUnit0State unit;
        Color colour;
        std::array<GLint, 12> gl;
    };
    auto snapshot = [&] {
        Snapshot s;
        device->GetAlphaBlendingState(s.blending);
        device->GetDepthBufferState(s.depth);
        device->GetAlphaTestingState(s.alpha);
        device->GetCullingState(s.culling);
        device->GetLightingState(s.lighting);
        device->GetFogState(s.fog);
        device->GetTextureUnit0State(s.unit);
        s.colour = device->GetCurrentColor();
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        GLint environment = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        s.gl = {GLEnabled(GL_BLEND),      GLInteger(GL_BLEND_SRC),    GLInteger(GL_BLEND_DST),
                GLEnabled(GL_DEPTH_TEST), GLInteger(GL_DEPTH_FUNC),   mask,
                GLEnabled(GL_ALPHA_TEST), GLEnabled(GL_CULL_FACE),    GLEnabled(GL_LIGHTING),
                GLEnabled(GL_TEXTURE_2D), environment,                GLint(colour[0] * 1000)};
        return s;
    };
    auto expectSame = [](const Snapshot& a, const Snapshot& b, const std::string& name) {
        EXPECT_EQ(a.blending.enabled, b.blending.enabled) << name;
        EXPECT_EQ(a.blending.sourceFactor, b.blending.sourceFactor) << name;
        EXPECT_EQ(a.blending.destinationFactor, b.blending.destinationFactor) << name;
        EXPECT_EQ(a.depth.test, b.depth.test) << name;
        EXPECT_EQ(a.depth.write, b.depth.write) << name;
        EXPECT_EQ(a.depth.compareFunction, b.depth.compareFunction) << name;
        EXPECT_EQ(a.alpha.enabled, b.alpha.enabled) << name;
        EXPECT_EQ(a.alpha.compareFunction, b.alpha.compareFunction) << name;
        EXPECT_EQ(a.culling.enabled, b.culling.enabled) << name;
        EXPECT_EQ(a.lighting.enabled, b.lighting.enabled) << name;
        EXPECT_EQ(a.fog.enabled, b.fog.enabled) << name;
        EXPECT_EQ(a.fog.color, b.fog.color) << name;
        EXPECT_EQ(a.unit.enabled, b.unit.enabled) << name;
        EXPECT_EQ(a.unit.environmentMode, b.unit.environmentMode) << name;
        EXPECT_EQ(a.colour, b.colour) << name;
        EXPECT_EQ(a.gl, b.gl) << name;
    };

    const std::pair<const char*, std::function<SmartPointer<Effect>()>> effects[] = {
        {"Blended", Effect::CreateBlendedEffect},
        {"TexturedBlended", Effect::CreateTexturedBlendedEffect},
        {"TexturedBlendedClamp", Effect::CreateTexturedBlendedClampEffect},
        {"TexturedDepthTest", Effect::CreateTexturedDepthTestEffect},
        {"ColoredTexturedBlended", Effect::CreateColoredTexturedBlendedEffect},
        {"Particle", [] { return SmartPointer<Effect>(ParticleEffect::Create()); }},
        {"ColoredBlended", Effect::CreateColoredBlendedEffect},
        {"SecondColoredBlended", Effect::CreateSecondColoredBlendedEffect},
    };
    // Each draw saves, applies and restores through DrawQuad. The snapshot taken afterwards must
    // equal the one taken before.
    for (const auto& [name, make] : effects) {
        const Snapshot before = snapshot();
        DrawQuad(make(), texture, 10, 10, 20, 20);
        expectSame(before, snapshot(), name);
    }

    // The draw itself ran under the effect: the texture shows, modulated by
    // the effect's white, not the device's grey.
    device->SetFogState(FogState());
    device->ClearBuffers(Color(0, 0, 0, 1), 1.0f, 0);
    // The quad spans 10..30 on both axes, so (20, 20) is inside it.
    DrawQuad(Effect::CreateColoredTexturedBlendedEffect(), texture, 10, 10, 20, 20);
    ExpectColour(ReadPixel(20, 20), kGreen, 0, "drawn under the effect");
}

TEST_F(TextureTest, AlphaTestOfTheTexturedEffectDiscardsOnlyZeroAlpha) {
    const std::string path = folder.File("alpha.png");
    // Two texels, both white, with alpha 0 and alpha 1 out of 255.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(2, 1, {{255, 255, 255, 0}, {255, 255, 255, 1}}),
                                   OS::ImageFileKind::PNG));
    SmartPointer<ITexture> texture = TextureOGL::Create(path.c_str(), false);
    // Fragments that survive the alpha test mark the stencil buffer, which
    // the effect leaves alone.
    StencilBufferState stencil;
    stencil.enabled = true;
    // The stencil buffer was cleared to 0 in SetUp. Fragments that pass the alpha test are
    // expected to write the reference value 1.
    stencil.reference = 1;
    stencil.passOperation = 2;
    device->SetStencilBufferState(stencil);
    // The quad is 40 × 20, so with nearest filtering x below 20 samples texel 0 and the rest
    // samples texel 1.
    DrawQuad(Effect::CreateTexturedBlendedClampEffect(), texture, 0, 0, 40, 20);  // nearest filtering
    // The stencil record is reset before the read so that it does not leak into later tests.
    // Reading stencil values is not affected by the stencil test.
    device->SetStencilBufferState(StencilBufferState());
    // Starting at 9 shows that each read really wrote a value.
    uint8_t marks[2] = {9, 9};
    glReadPixels(5, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &marks[0]);
    glReadPixels(35, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &marks[1]);
    EXPECT_EQ(marks[0], 0);  // alpha 0: discarded
    EXPECT_EQ(marks[1], 1);  // alpha 1/255: drawn
}

// A device of its own, so its records are seen as construction left them.
class FreshDeviceTest : public TextureTest {
protected:
    // Google Test runs these statics for this suite separately, so a new device is built after the
    // first suite has deleted its own.
    static void SetUpTestSuite() { TextureTest::SetUpTestSuite(); }
    static void TearDownTestSuite() { TextureTest::TearDownTestSuite(); }
    // Nothing is reset here, so the records stay exactly as construction left them.
    void SetUp() override {
        if (!s_device->Get()) GTEST_SKIP() << "no display (run under xvfb-run)";
        device = static_cast<OGLRenderer*>(s_device->Get());
    }
};

TEST_F(FreshDeviceTest, RecordsStartAtTheirInitialValuesAndUnitsAreWiredToTheirOwn) {
    // The material record's diffuse is 0.8, though a reset material is black;
    // the current colour is black, though the colour state starts white.
    Material material(Color(), Color(), Color(), Color(), 9.0f);
    // The values first given to the material are overwritten by the capture. The device's starting
    // material is expected to be diffuse 0.8, ambient 0.2 and shininess 0, which are OpenGL's own
    // defaults.
    material.Capture(device);
    EXPECT_EQ(material.diffuse, Color(0.8f, 0.8f, 0.8f, 1));
    EXPECT_EQ(material.ambient, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(material.shininess, 0.0f);
    CurrentColorState colour;
    colour.Capture(device);
    EXPECT_EQ(colour.color, Color(0, 0, 0, 1));
    DepthBufferState depth;
    // The 5 set here is overwritten by the record's starting value of 1.
    depth.compareFunction = 5;
    depth.Capture(device);
    EXPECT_EQ(depth.compareFunction, 1);
    EXPECT_TRUE(depth.test);
    EXPECT_TRUE(depth.write);
    // The depth record says the test is on, but OpenGL has it off.
    EXPECT_FALSE(GLEnabled(GL_DEPTH_TEST));  // nothing was sent at construction
    ScissorState scissor;
    scissor.width = 1;
    scissor.Capture(device);
    // The scissor record starts at 640 × 480, not at the 256 × 160 window size.
    EXPECT_EQ(scissor.width, 640);
    EXPECT_EQ(scissor.height, 480);

    // Each unit's state goes to its own record and comes back from it.
    std::vector<SmartPointer<State>> units = {new TextureUnit0State(), new TextureUnit1State(), new TextureUnit2State(),
                                              new TextureUnit3State(), new TextureUnit4State(), new TextureUnit5State(),
                                              new TextureUnit6State(), new TextureUnit7State()};
    // Each unit class writes its own environment mode, 10 + i. If two classes shared a record, one
    // unit would read back another unit's value.
    for (size_t i = 0; i < units.size(); ++i) {
        static_cast<TexturingState*>(units[i].Get())->environmentMode = int32_t(10 + i);
        units[i]->Apply(device);
    }
    for (size_t i = 0; i < units.size(); ++i) {
        SmartPointer<State> read(units[i]->Clone());
        // Setting -1 before the capture shows that the capture really wrote the value.
        static_cast<TexturingState*>(read.Get())->environmentMode = -1;
        read->Capture(device);
        EXPECT_EQ(static_cast<TexturingState*>(read.Get())->environmentMode, int32_t(10 + i)) << "unit " << i;
    }

    // Restoring before any save applies the saved kinds' reset values.
    AlphaBlendingState blending;
    blending.enabled = true;
    blending.sourceFactor = 1;
    device->SetAlphaBlendingState(blending);
    // No save has happened on this technique yet. Restoring anyway applies the reset values of the
    // kinds it saves: blending off with source factor 6, and GL_BLEND off.
    Effect::CreateBlendedEffect()->GetTechnique(0)->RestoreStates();
    device->GetAlphaBlendingState(blending);
    EXPECT_FALSE(blending.enabled);
    EXPECT_EQ(blending.sourceFactor, 6);
    EXPECT_FALSE(GLEnabled(GL_BLEND));
}
