// Viewports from real Lua and in streams, and a game's frame drawn through
// them: pixels read back before the frame is presented (Xvfb with Mesa).
// Circles and lines are drawn through a camera placed so that one world
// unit is one pixel.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "engine/Engine_Viewport.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Line.h"
#include "framework/Brimwork_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Camera;
using Brimwork::Viewport;
using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

TEST(Brimwork_Viewport, ScriptRowsStoreSizesAtLeastZeroAndTruncateThePosition) {
    TestSupport::LuaState lua;
    SmartPointer<Viewport> viewport(new Viewport(0, 0, -5, 10));
    EXPECT_EQ(viewport->GetWidth(), 0);
    viewport->PushToLua(lua);
    lua_setglobal(lua, "view");
    struct Row {
        const char* chunk;
        const char* expected;
    };
    const Row rows[] = {
        {"view:Set(10, 20, -1, 300) return table.concat({view:Get()}, ' ')", "10 20 0 300"},
        {"view:SetPosition(12.9, -3.7) return view:GetPositionX() .. ' ' .. view:GetPositionY()", "12 -3"},
        {"view:SetPosition({X = 5.5, Y = -6.5}) local p = view:GetPosition() return p.X .. ' ' .. p.Y", "5 -6"},
        {"view:SetPosition('left') return table.concat({view:Get()}, ' ')", "5 -6 0 300"},
        {"view:SetPositionX(-0.5) view:SetPositionY(7.99) return table.concat({view:Get()}, ' ')", "0 7 0 300"},
        {"view:SetWidth(-9) view:SetHeight(40) return view:GetWidth() .. ' ' .. view:GetHeight()", "0 40"},
        {"view:Set(1, 2, 3) return table.concat({view:Get()}, ' ')", "0 7 0 40"},
        {"return select('#', view:GetCamera())", "0"},
        {"view:SetCamera(view) return select('#', view:GetCamera())", "0"},
        {"view:SetName('main') return view:GetName()", "main"},
        {"view:SetClearColor({R = 0.5, G = 0.25, B = 1, A = 1}) local c = view:GetClearColor() "
         "return c.R .. ' ' .. c.G .. ' ' .. c.B",
         "0.5 0.25 1"},
    };
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    EXPECT_NE(lua.Run("view:Set('a', 2, 3, 4)"), "");

    SmartPointer<Camera> camera(new Camera());
    camera->PushToLua(lua);
    lua_setglobal(lua, "camera");
    EXPECT_EQ(lua.Eval("view:SetCamera(camera) return tostring(view:GetCamera() ~= nil)"), "true");
    EXPECT_EQ(viewport->GetCamera(), camera.Get());
}

// ------------------------------------------------------------ a real frame

const Math::Color BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const Math::Color RED(1.0f, 0.0f, 0.0f, 1.0f);
const Math::Color GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const Math::Color YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const Math::Color CYAN(0.0f, 1.0f, 1.0f, 1.0f);

const Pixel BLUE_PIXEL{0, 0, 255};
const Pixel RED_PIXEL{255, 0, 0};
const Pixel CYAN_PIXEL{0, 255, 255};

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;

// Under a 45 degree field of view a camera this far from the plane z = 0
// sees 720 units across 720 pixels.
const float ONE_TO_ONE = static_cast<float>(360.0 / std::tan(3.14159265358979 / 8.0));

class WideGame : public Brimwork::Game {
public:
    explicit WideGame(Brimwork::LevelFactory* factory)
        : Game(factory, Engine::ApplicationSettings{WIDTH, HEIGHT, 60, 0, false, false}, 0) {}
};

class Brimwork_ViewportFrame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        factory = new FrameworkTest::SpyFactory(1, 1);
    }
    void TearDown() override {
        if (game) game->Shutdown();
    }
    void Start() {
        game = new WideGame(factory);
        if (!game->GetRenderer()) GTEST_SKIP() << "no renderer";
        FrameworkTest::TestClock::Step() = 16.0;
        game->UpdateFrame();  // builds and starts the level
        game->UpdateFrame();  // the first full frame: objects join, transform, draw
    }
    // A camera at the world origin, looking down -z at one unit a pixel.
    static Camera* OneToOneCamera() {
        auto* camera = new Camera();
        camera->SetZOrder(ONE_TO_ONE);
        return camera;
    }

    FrameworkTest::TestClock clock;
    FrameworkTest::SpyFactory* factory = nullptr;
    SmartPointer<WideGame> game;
};

TEST_F(Brimwork_ViewportFrame, AViewportWithoutACameraDrawsNothingAndCirclesAndLinesLightOnlyTheirOutline) {
    Camera* camera = nullptr;
    factory->setUp = [&camera](Brimwork::Level& level) {
        level.SetClearBackBuffer(true);
        level.SetClearColor(BLUE);
        Brimwork::Layer* layer = level.GetLayer(0);
        camera = OneToOneCamera();
        layer->AddGameObject(camera);
        auto* circle = new Brimwork::Circle(100.0f);
        circle->SetModulationColor(YELLOW);
        layer->AddGameObject(circle);
        // Half a unit off the grid, so the segment runs along pixel centres.
        auto* line = new Brimwork::Line(Math::Vector2D(-200.0f, 0.0f), Math::Vector2D(200.0f, 0.0f));
        line->SetPositionXY(0.0f, -249.5f);
        line->SetModulationColor(CYAN);
        layer->AddGameObject(line);
        auto* a = new Viewport(0, 0, 640, 720);
        a->SetClearColor(RED);
        a->SetCamera(camera);
        auto* b = new Viewport(640, 0, 640, 720);
        b->SetClearColor(GREEN);
        level.AddViewport(a);
        level.AddViewport(b);
    };
    Start();
    {
        FrameBuffer frame(game->GetRenderer());
        EXPECT_EQ(frame.At(10, 10), RED_PIXEL);
        EXPECT_EQ(frame.At(1000, 10), BLUE_PIXEL);
        // Outlines are drawn smooth: a lit pixel is the outline's colour
        // blended over the red clear. The circle is centred on the
        // viewport's middle (320, 360) with radius 100; the line runs along
        // row 360 - 249.5 from x 120 to 520. No other pixel of A is lit, and
        // B shows only the level's blue.
        int circlePixels = 0;
        int linePixels = 0;
        int strayPixels = 0;
        int blueInB = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Pixel p = frame.At(x, y);
                if (x >= 640) {
                    blueInB += p == BLUE_PIXEL;
                    continue;
                }
                if (p == RED_PIXEL) continue;
                const double r = std::hypot(x + 0.5 - 320.0, y + 0.5 - 360.0);
                if (std::fabs(r - 100.0) <= 1.5 && p[0] == 255 && p[1] > 0 && p[2] == 0) {
                    ++circlePixels;
                } else if (y == 110 && x >= 119 && x <= 520 && p[1] > 0 && p[2] > 0) {
                    ++linePixels;
                } else {
                    ++strayPixels;
                    ADD_FAILURE() << "stray pixel " << x << ", " << y << ": " << TestSupport::ToString(p);
                    if (strayPixels > 5) return;
                }
            }
        }
        EXPECT_GT(circlePixels, 600);  // a closed outline about 628 pixels round
        EXPECT_GE(linePixels, 400);
        EXPECT_EQ(blueInB, 640 * HEIGHT);
        // Where the outline runs through a pixel's centre it has its full colour.
        EXPECT_EQ(frame.At(320, 110), CYAN_PIXEL);
    }
    // The camera goes: at the next level pass it detaches, and viewport A
    // draws nothing from then on.
    camera->Destroy();
    game->UpdateFrame();
    FrameBuffer frame(game->GetRenderer());
    EXPECT_EQ(frame.At(10, 10), BLUE_PIXEL);
    EXPECT_EQ(frame.At(320, 260), BLUE_PIXEL);
    EXPECT_EQ(game->GetCurrentLevel()->GetViewport(0)->GetCamera(), nullptr);
}

TEST_F(Brimwork_ViewportFrame, ASavedViewportFindsItsBackgroundUnderTheRunningProgram) {
    // The level's own folder of backgrounds beside this test program.
    const std::string level = "viewport-test-" + std::to_string(getpid());
    std::string base{std::string_view(PAL::GetExecutableDirectory())};
    for (char& c : base)
        if (c == '\\') c = '/';
    const std::filesystem::path folder = std::filesystem::path(base) / "Resources" / "Viewports Backgrounds" / level;
    std::filesystem::create_directories(folder);
    TestSupport::WriteBytes((folder / "sky.png").string(), TestSupport::SolidPng(4, 4, 255, 0, 255, 255));
    struct RemoveFolder {
        std::filesystem::path path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};

    // The picture the game was saved with lies somewhere else.
    TestSupport::TempFolder elsewhere;
    TestSupport::WriteBytes(elsewhere.File("sky.png"), TestSupport::SolidPng(4, 4, 0, 255, 0, 255));
    factory->setUp = [&level, &elsewhere](Brimwork::Level& built) {
        built.SetName(Core::String(level));
        auto* camera = OneToOneCamera();
        built.GetLayer(0)->AddGameObject(camera);
        auto* viewport = new Viewport(0, 0, WIDTH, HEIGHT);
        viewport->SetCamera(camera);
        viewport->SetBackground(Core::String(elsewhere.EnginePath("sky.png")));
        built.AddViewport(viewport);
    };
    Start();
    Viewport* viewport = game->GetCurrentLevel()->GetViewport(0);
    Core::MemoryFile out;
    viewport->Save(out);

    // Only the file name was written; the load rebuilds the path.
    Core::MemoryFile in(out.GetBuffer().GetData(), static_cast<int32_t>(out.GetBuffer().GetSize()));
    SmartPointer<Viewport> loaded(new Viewport());
    in.LoadObject(*loaded);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(std::string_view(loaded->GetBackground()),
              std::string(std::string_view(PAL::GetExecutableDirectory())) + "\\Resources\\Viewports Backgrounds\\" +
                  level + "\\sky.png");
    // Saved alone, the viewport carried its camera along: a camera of its own.
    SmartPointer<Camera> loadedCamera(loaded->GetCamera());
    ASSERT_TRUE(loadedCamera);
    EXPECT_NE(loadedCamera.Get(), viewport->GetCamera());
    EXPECT_EQ(loaded->GetWidth(), WIDTH);

    // Drawn in place of the level's viewport: the picture from the
    // program's folder fills it.
    game->GetCurrentLevel()->RemoveViewport(viewport);
    game->GetCurrentLevel()->AddViewport(loaded.Get());
    game->UpdateFrame();
    FrameBuffer frame(game->GetRenderer());
    EXPECT_EQ(frame.At(640, 360), (Pixel{255, 0, 255}));
}

// A viewport's saved block as a damaged or hostile writer may make it.
std::unique_ptr<Core::MemoryFile> SavedBlock(int32_t width, const char* level, const char* picture) {
    auto file = std::make_unique<Core::MemoryFile>();
    Core::WriteString(*file, "v");
    file->WriteObject(nullptr);
    for (int32_t value : {1, 2, width, 4}) Core::WriteInt32(*file, value);
    Math::WriteColor(*file, Math::Color(0, 0, 0, 1));
    Core::WriteString(*file, level);
    Core::WriteString(*file, picture);
    return file;
}

SmartPointer<Viewport> LoadedFrom(std::unique_ptr<Core::MemoryFile> out) {
    Core::MemoryFile in(out->GetBuffer().GetData(), static_cast<int32_t>(out->GetBuffer().GetSize()));
    SmartPointer<Viewport> viewport(new Viewport());
    in.LoadObject(*viewport);
    EXPECT_FALSE(in.HasFailed());
    return viewport;
}

TEST(Brimwork_ViewportStream, ABackgroundNameCannotLeaveTheBackgroundsFolder) {
    // Folders in the level's and the picture's names: only their last
    // components are used.
    SmartPointer<Viewport> viewport =
        LoadedFrom(SavedBlock(3, "..\\..\\secret", "..\\..\\etc\\picture.png"));
    EXPECT_EQ(std::string_view(viewport->GetBackground()),
              std::string(std::string_view(PAL::GetExecutableDirectory())) +
                  "\\Resources\\Viewports Backgrounds\\secret\\picture.png");
    // A picture named ".." is no picture at all; a stored negative width is 0.
    SmartPointer<Viewport> second = LoadedFrom(SavedBlock(-3, "level", ".."));
    EXPECT_EQ(second->GetWidth(), 0);
    EXPECT_EQ(second->GetBackground(), "..");
    EXPECT_FALSE(second->GetEngineViewport()->GetBackground());
}

}  // namespace
