// Text objects inside a game (its font cache and renderer): the font by full
// path, streams that store only the font's short name, clones, the script
// rows, and a game's frame that draws the text where the font measures it
// (pixels read back under Xvfb with Mesa).

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_Text.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Text.h"
#include "framework/Brimwork_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Text;
using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// The spy game's window.
constexpr int32_t WIDTH = 320;
// HEIGHT and WIDTH match the window, so the window's centre is (160, 120).
constexpr int32_t HEIGHT = 240;
// The side in pixels of each glyph's cell in the test font; "CCCCC" measures 5 * 16 = 80 by 16.
constexpr int32_t CELL = 16;

using TestSupport::Bytes;

// The bytes of a stored string: int32 length, then the characters.
std::vector<uint8_t> Stored(const std::string& text) {
    // The length goes out least significant byte first, so "abc" gives 03 00 00 00 followed by 'a'
    // 'b' 'c'.
    std::vector<uint8_t> out;
    const auto length = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

bool Holds(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

std::vector<uint8_t> Replace(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& from,
                             const std::vector<uint8_t>& to) {
    // Only the first match is replaced. Because the length prefix is part of the pattern, the new
    // string may be longer or shorter than the old.
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    // Returns an empty vector when the pattern is absent; callers treat that as a failed setup.
    if (at == bytes.end()) return {};
    std::vector<uint8_t> out(bytes.begin(), at);
    out.insert(out.end(), to.begin(), to.end());
    out.insert(out.end(), at + static_cast<std::ptrdiff_t>(from.size()), bytes.end());
    return out;
}

// A font of the test's own in the game's fonts folder, laid out as the game's
// fonts are ("Fonts\N\N.png" and ".fbf"): every cell of its page is lit and
// every glyph fills its cell, so a text lights exactly the box that the
// font measures.
class FontFolder {
public:
    // The process id in the name keeps test processes that run at the same time from sharing, and
    // then deleting, each other's font folder.
    FontFolder() : m_name("TextTestFont" + std::to_string(getpid())) {
        std::filesystem::create_directories(Directory());
        const int32_t metrics[8] = {0, 0, 0, CELL, 0, CELL, CELL + 3, 0};
        std::vector<TestSupport::GlyphRecord> glyphs(96);
        // One glyph record for each code from 32 to 127, each sized by CELL.
        for (int i = 0; i < 96; ++i) glyphs[static_cast<size_t>(i)] = {static_cast<uint16_t>(32 + i), CELL, CELL, CELL, 0, 0, 0.0f, 0, 0};
        TestSupport::WriteBytes(Directory() + "/" + m_name + ".fbf", TestSupport::GlyphFile(u"test", metrics, glyphs));
        // A white, fully opaque 256 by 256 page, so drawn glyphs show the modulation colour
        // unchanged.
        TestSupport::WriteBytes(Directory() + "/" + m_name + ".png", TestSupport::SolidPng(256, 256, 255, 255, 255, 255));
    }
    ~FontFolder() {
        // The error_code overload of remove_all reports failures through the code instead of
        // throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Directory(), ignored);
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    const std::string& Name() const { return m_name; }
    // The path as the game's builders pass it.
    static std::string EnginePath(const std::string& name) {
        // A backslash path whose folder and file both carry the font's name, with no extension.
        // Directory builds the same folder with forward slashes for the file system calls.
        return PAL::GetExecutableDirectory().ToStd() + "\\Resources\\Fonts\\" + name + "\\" + name;
    }
    std::string EnginePath() const { return EnginePath(m_name); }

private:
    std::string Directory() const { return PAL::GetExecutableDirectory().ToStd() + "/Resources/Fonts/" + m_name; }

    std::string m_name;
};

class Brimwork_Text : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        factory = new FrameworkTest::SpyFactory(1, 1);
        game = new FrameworkTest::SpyGame(factory, 0);
        // A text needs both the renderer and the font cache; without either, the test is skipped.
        if (!game->GetRenderer() || !Engine::GetFontCache()) GTEST_SKIP() << "no renderer";
    }
    void TearDown() override {
        if (game) game->Shutdown();
    }

    SmartPointer<Text> Make(const char* text) const {
        // Giving the font's full path makes the Text load it into the game's cache, so Cached with
        // the same path yields the very font object the text holds.
        return SmartPointer<Text>(new Text(Core::String(text), Core::String(font.EnginePath())));
    }
    static Engine::BitmapFont* Cached(const std::string& path) {
        // The tests compare these pointers, so they rely on the cache holding one font object per
        // path.
        return Engine::BitmapFont::GetFont(*Engine::GetFontCache(), Core::String(path)).Get();
    }
    static SmartPointer<Text> RoundTrip(const std::vector<uint8_t>& bytes) {
        // Reads one object pointer and expects the stream to be used up exactly, with no failure
        // flag.
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        SmartPointer<Text> loaded;
        Core::ReadObjectPointer(reader, loaded);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(reader.GetRemaining(), 0);
        return loaded;
    }

    FrameworkTest::TestClock clock;
    // The font folder is made before the game and removed only after TearDown has shut the game
    // down.
    FontFolder font;
    FrameworkTest::SpyFactory* factory = nullptr;
    SmartPointer<FrameworkTest::SpyGame> game;
};

TEST_F(Brimwork_Text, TheFontIsSavedByItsShortNameAndLoadsAsTheSameCachedFont) {
    SmartPointer<Text> text = Make("Score 100");
    Engine::BitmapFont* cached = Cached(font.EnginePath());
    ASSERT_TRUE(cached->HasGlyphs());
    EXPECT_EQ(text->GetNode()->GetFont().Get(), cached);
    text->SetHUDObject(true);
    EXPECT_TRUE(text->GetNode()->IsHUDObject());

    Core::MemoryFile first;
    first.WriteObject(text.Get());
    const std::vector<uint8_t> bytes = Bytes(first);
    // Only the short name is stored in the stream, not the full engine path.
    EXPECT_TRUE(Holds(bytes, Stored(font.Name())));
    EXPECT_FALSE(Holds(bytes, Stored(font.EnginePath())));

    SmartPointer<Text> loaded = RoundTrip(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetString(), "Score 100");
    EXPECT_EQ(loaded->GetNode()->GetFont().Get(), cached);
    EXPECT_TRUE(loaded->IsHUDObject());
    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    // Saving the loaded text again gives identical bytes, so a load followed by a save does not
    // change the stream.
    EXPECT_EQ(Bytes(second), bytes);

    // An empty text is a string of length 0 and comes back empty.
    SmartPointer<Text> empty = Make("");
    Core::MemoryFile saved;
    empty->Save(saved);
    std::vector<uint8_t> block = Bytes(saved);
    // A Save ends with the text (a 4-byte length and no characters here), the font's short name (a
    // 4-byte length plus the name) and one flag byte.
    ASSERT_GE(block.size(), 4 + 4 + font.Name().size() + 1);
    const std::vector<uint8_t> tail(block.end() - static_cast<std::ptrdiff_t>(4 + 4 + font.Name().size() + 1),
                                    block.end());
    std::vector<uint8_t> expected = Stored("");
    const std::vector<uint8_t> name = Stored(font.Name());
    expected.insert(expected.end(), name.begin(), name.end());
    expected.push_back(0);  // not a HUD text
    EXPECT_EQ(tail, expected);
    SmartPointer<Text> loadedEmpty(static_cast<Text*>(Core::CreateObjectByName("Brimwork::Text")));
    // The text is set to "before" first, so the check below shows that loading overwrites it with
    // the empty string and does not skip it.
    loadedEmpty->SetText("before");
    Core::MemoryFile reader(block.data(), static_cast<int32_t>(block.size()));
    reader.LoadObject(*loadedEmpty);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(loadedEmpty->GetString(), "");
    EXPECT_EQ(loadedEmpty->GetNode()->GetFont().Get(), cached);
}

TEST_F(Brimwork_Text, AFontNameFromAStreamCannotLeaveTheFontsFolder) {
    SmartPointer<Text> text = Make("x");
    Core::MemoryFile saved;
    text->Save(saved);
    const std::vector<uint8_t> bytes = Bytes(saved);
    struct Case {
        std::string name;
        std::string font;  // the path of the font loaded, or "" to keep the object's own
    };
    // Only the last part of a stored name is used, looked up inside the fonts folder:
    // "..\\..\\Sounds\\Name" and "../../Name" both load Fonts\\Name\\Name, and the third row asks
    // for Fonts\\passwd\\passwd. A name that is ".." or empty leaves the object's own font.
    const Case cases[] = {
        {"..\\..\\Sounds\\" + font.Name(), FontFolder::EnginePath(font.Name())},
        {"../../" + font.Name(), FontFolder::EnginePath(font.Name())},
        {"..\\..\\..\\etc\\passwd", FontFolder::EnginePath("passwd")},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The stored name is swapped together with its length prefix, so the patched stream stays
        // well formed.
        const std::vector<uint8_t> patched = Replace(bytes, Stored(font.Name()), Stored(c.name));
        ASSERT_FALSE(patched.empty());
        SmartPointer<Text> loaded(static_cast<Text*>(Core::CreateObjectByName("Brimwork::Text")));
        // The font the new object has before loading, for the rows that expect it kept.
        Engine::BitmapFont* own = loaded->GetNode()->GetFont().Get();
        Core::MemoryFile reader(patched.data(), static_cast<int32_t>(patched.size()));
        reader.LoadObject(*loaded);
        ASSERT_FALSE(reader.HasFailed()) << c.name;
        Engine::BitmapFont* expected = c.font.empty() ? own : Cached(c.font);
        EXPECT_EQ(loaded->GetNode()->GetFont().Get(), expected) << c.name;
    }
}

TEST_F(Brimwork_Text, ACloneShowsTheSameTextFontColourAndFlagUntilOneChanges) {
    SmartPointer<Text> prototype = Make("Lives 3");
    prototype->SetHUDObject(true);
    prototype->SetModulationColor(Math::Color(1.0f, 0.5f, 0.0f, 1.0f));
    prototype->SetOpacity(0.75f);
    // Syncs the prototype's scene node before cloning; the checks below read the clone's node
    // fields directly.
    prototype->SyncSceneNode(0.0f);

    // CreateInstance is cast with dynamic_cast, so an object of the wrong type becomes null and
    // the ASSERT stops the test.
    SmartPointer<Text> clone(dynamic_cast<Text*>(prototype->CreateInstance()));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->GetNode(), prototype->GetNode());
    EXPECT_EQ(clone->GetString(), "Lives 3");
    EXPECT_EQ(clone->GetNode()->GetFont().Get(), prototype->GetNode()->GetFont().Get());
    EXPECT_EQ(clone->GetNode()->color, Math::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(clone->GetNode()->opacity, 0.75f);
    EXPECT_TRUE(clone->IsHUDObject());
    // The clone's node hangs under the clone's own transformation node.
    EXPECT_EQ(clone->GetNode()->parent, static_cast<Engine::Node*>(clone->GetTransformationNode()));

    // Changing either object after cloning leaves the other alone: the text in one direction, the
    // HUD flag in the other.
    clone->SetText("Lives 2");
    EXPECT_EQ(prototype->GetString(), "Lives 3");
    prototype->SetHUDObject(false);
    EXPECT_TRUE(clone->IsHUDObject());
}

TEST_F(Brimwork_Text, AGamesFrameLightsTheBoxTheFontMeasures) {
    const Math::Color orange(1.0f, 0.5f, 0.0f, 1.0f);
    Text* text = nullptr;
    // The factory runs this while the first UpdateFrame builds the level; text is captured by
    // reference so the test can reach the object afterwards.
    factory->setUp = [&](Brimwork::Level& level) {
        level.SetClearBackBuffer(true);
        level.SetClearColor(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
        Brimwork::Layer* layer = level.GetLayer(0);
        // Under a 45 degree field of view a camera this far from the plane
        // z = 0 shows one unit a pixel, the origin at the window's centre.
        auto* camera = new Brimwork::Camera();
        // tan(22.5 degrees) is about 0.4142, so the distance is 120 / 0.4142, about 289.7. At that
        // distance half the view spans 120 units, so the 240 units of the full view fill the
        // window's 240 rows.
        camera->SetZOrder(static_cast<float>(HEIGHT / 2 / std::tan(3.14159265358979 / 8.0)));
        layer->AddGameObject(camera);
        text = new Text(Core::String("CCCCC"), Core::String(font.EnginePath()));
        text->SetModulationColor(orange);
        text->SetPositionXY(-100.0f, 50.0f);  // the box stays inside the window
        layer->AddGameObject(text);
        auto* viewport = new Brimwork::Viewport(0, 0, WIDTH, HEIGHT);
        viewport->SetClearColor(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
        viewport->SetCamera(camera);
        level.AddViewport(viewport);
    };
    // A fixed step for the test clock, so every frame advances by the same time.
    FrameworkTest::TestClock::Step() = 16.0;
    game->UpdateFrame();  // builds and starts the level
    game->UpdateFrame();  // the first full frame: objects join, transform, draw
    ASSERT_NE(text, nullptr);

    float width = 0.0f, height = 0.0f;
    text->GetNode()->GetFont()->MeasureText(text->GetString(), width, height);
    // Five glyphs of one 16-pixel cell each measure 80 wide and 16 high.
    ASSERT_EQ(width, 5.0f * CELL);
    ASSERT_EQ(height, static_cast<float>(CELL));
    // The box runs from the object's position to the width, and from the
    // cell's top down by the height.
    const int32_t left = WIDTH / 2 - 100;
    const int32_t right = left + static_cast<int32_t>(width);
    const int32_t bottom = HEIGHT / 2 + 50;
    const int32_t top = bottom + static_cast<int32_t>(height);
    FrameBuffer frame(game->GetRenderer());
    // Orange (1, 0.5, 0) reads back as 255, 128, 0, since 0.5 * 255 = 127.5 rounds up; Near allows
    // a difference of 2 per channel.
    const Pixel lit{255, 128, 0};
    const Pixel clear{0, 0, 255};
    int litInside = 0;
    int litOutside = 0;
    // Scans a margin of 20 pixels around the box: all 80 * 16 = 1280 pixels inside must be orange,
    // and every pixel outside must still be the blue clear colour.
    for (int32_t y = bottom - 20; y < top + 20; ++y) {
        for (int32_t x = left - 20; x < right + 20; ++x) {
            const bool inside = x >= left && x < right && y >= bottom && y < top;
            const Pixel p = frame.At(x, y);
            if (inside && TestSupport::Near(p, lit, 2)) ++litInside;
            if (!inside && !TestSupport::Near(p, clear, 2)) ++litOutside;
        }
    }
    EXPECT_EQ(litInside, static_cast<int>(width * height));
    EXPECT_EQ(litOutside, 0);
}

TEST_F(Brimwork_Text, ScriptRowsSetAndGetTheText) {
    SmartPointer<Text> text = Make("a");
    TestSupport::LuaState lua;
    text->PushToLua(lua);
    // The pushed object is stored as the Lua global t, which every row uses.
    lua_setglobal(lua, "t");
    struct Row {
        const char* chunk;
        const char* expected;
    };
    // The rows run in order on one object, each seeing the previous rows' changes. SetText with no
    // argument keeps "Score 20", a number becomes its text, and SetHUDObject with no argument
    // leaves the flag true. Clone gives a separate text, so changing the copy leaves "copy" on t.
    const Row rows[] = {
        {"return t:GetText()", "a"},
        {"t:SetText('Score 20') return t:GetText()", "Score 20"},
        {"t:SetText() return t:GetText()", "Score 20"},
        {"t:SetText(42) return t:GetText()", "42"},
        {"t:SetText('') return '[' .. t:GetText() .. ']'", "[]"},
        {"t:SetHUDObject(true) return tostring(t:IsHUDObject())", "true"},
        {"t:SetHUDObject() return tostring(t:IsHUDObject())", "true"},
        {"t:SetHUDObject(false) return tostring(t:IsHUDObject())", "false"},
        {"t:SetText('copy') local c = t:Clone() c:SetText('other') return c:GetText() .. ' ' .. t:GetText()",
         "other copy"},
    };
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    // A table argument makes Run return a non-empty error, and the text keeps "copy" from the last
    // row.
    EXPECT_NE(lua.Run("t:SetText({})"), "");
    EXPECT_EQ(text->GetString(), "copy");
}

// With no game running there is no font cache: a text made by class name has an empty string and a
// node with no font, and that node hangs under the object's transformation node.
TEST(Brimwork_TextClass, WithoutAFontCacheATextHasNoFontAndADamagedStreamLeavesItAsItWas) {
    SmartPointer<Core::Object> made(Core::CreateObjectByName("Brimwork::Text"));
    auto* text = dynamic_cast<Text*>(made.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetClassName(), "Brimwork::Text");
    EXPECT_EQ(text->GetString(), "");
    ASSERT_NE(text->GetNode(), nullptr);
    EXPECT_FALSE(text->GetNode()->GetFont());
    EXPECT_EQ(text->GetNode()->parent, static_cast<Engine::Node*>(text->GetTransformationNode()));

    text->SetText("kept");
    Core::MemoryFile saved;
    text->Save(saved);
    const std::vector<uint8_t> bytes = Bytes(saved);
    // Each stream is cut 1 to 6 bytes short of its end, starting with the flag byte. Every cut
    // must fail the load and change neither the string nor the HUD flag that was set before.
    for (size_t cut = 1; cut <= 6; ++cut) {
        SmartPointer<Text> loaded(static_cast<Text*>(Core::CreateObjectByName("Brimwork::Text")));
        loaded->SetText("before");
        loaded->SetHUDObject(true);
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size() - cut));
        reader.LoadObject(*loaded);
        EXPECT_TRUE(reader.HasFailed()) << cut;
        EXPECT_EQ(loaded->GetString(), "before") << cut;
        EXPECT_TRUE(loaded->IsHUDObject()) << cut;
    }
}

}  // namespace
