// Cameras: the program's one sound listener, free flight from the keyboard
// (keys through the test input source), clones, streams, the script rows,
// and the listener placed by the level pass (OpenAL Soft's null backend).

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstdlib>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Viewport.h"
#include "input/Input_KeyboardImp.h"
#include "math/Math_Matrix4x4.h"
#include "sound/Sound_Engine.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_LuaState.h"

namespace {

using Brimwork::Camera;
using Core::SmartPointer;

TEST(Brimwork_Camera, TheFirstCameraListensUntilAnotherIsMadeTheListenerAndNoneAfterItDetaches) {
    ASSERT_EQ(Camera::GetActiveListener(), nullptr);
    SmartPointer<Camera> first(new Camera(45.0f));
    SmartPointer<Camera> second(new Camera(60.0f));
    EXPECT_TRUE(first->IsActiveListener());
    EXPECT_FALSE(second->IsActiveListener());

    second->MakeActiveListener();
    EXPECT_EQ(Camera::GetActiveListener(), second.Get());
    EXPECT_FALSE(first->IsActiveListener());
    // A clone sees as its source does but does not listen.
    SmartPointer<Camera> clone(static_cast<Camera*>(second->CreateInstance()));
    EXPECT_EQ(clone->GetFOV(), 60.0f);
    EXPECT_FALSE(clone->IsActiveListener());

    // Detaching the listener leaves none, though cameras remain.
    second->Detach();
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
    first->MakeActiveListener();
    first.Release();  // destroyed: no listener left behind
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);

    // A camera made the listener after it detached still gives it up when
    // it dies.
    second->MakeActiveListener();
    second.Release();
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
}

TEST(Brimwork_Camera, AViewportForgetsACameraThatDetachesOrDies) {
    SmartPointer<Brimwork::Viewport> a(new Brimwork::Viewport(0, 0, 10, 10));
    SmartPointer<Brimwork::Viewport> b(new Brimwork::Viewport(10, 0, 10, 10));
    SmartPointer<Camera> detaching(new Camera());
    SmartPointer<Camera> dying(new Camera());
    SmartPointer<Camera> staying(new Camera());
    a->SetCamera(detaching.Get());
    b->SetCamera(dying.Get());
    detaching->Detach();
    dying.Release();
    EXPECT_EQ(a->GetCamera(), nullptr);
    EXPECT_EQ(b->GetCamera(), nullptr);
    a->SetCamera(staying.Get());
    detaching.Release();
    EXPECT_EQ(a->GetCamera(), staying.Get());
}

// -------------------------------------------------------------- free flight

class Brimwork_CameraFlight : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard = Input::KeyboardImp::Create();
        keyboard->Update();  // a new keyboard waits for every key to be up
        Camera::ResetFreeFlight();
        camera = new Camera();
    }
    void TearDown() override {
        camera.Release();
        keyboard->ReleaseReference();
    }
    // One call of UpdateFromKeyboard with these virtual keys held.
    Math::Matrix4x4 Fly(std::initializer_list<int> keys, Camera* flier = nullptr) {
        if (!flier) flier = camera.Get();
        input.ReleaseAll();
        for (int key : keys) input.SetKey(key, true);
        keyboard->Update();
        flier->UpdateFromKeyboard();
        return flier->GetTransformationNode()->GetLocalMatrix();
    }
    static void ExpectAt(const Math::Matrix4x4& m, float x, float y, float z) {
        EXPECT_NEAR(m.At(0, 3), x, 1e-4f);
        EXPECT_NEAR(m.At(1, 3), y, 1e-4f);
        EXPECT_NEAR(m.At(2, 3), z, 1e-4f);
    }

    static constexpr int VK_UP = 0x26;
    TestSupport::FakeInputSource input;
    Input::KeyboardImp* keyboard = nullptr;
    SmartPointer<Camera> camera;
};

TEST_F(Brimwork_CameraFlight, UpMovesFourUnitsAlongMinusZPerCall) {
    ExpectAt(Fly({VK_UP}), 0.0f, 0.0f, -4.0f);
    ExpectAt(Fly({VK_UP}), 0.0f, 0.0f, -8.0f);
    ExpectAt(Fly({}), 0.0f, 0.0f, -8.0f);
    // The object's own place is not touched.
    EXPECT_EQ(camera->GetPosition(), Math::Vector2D(0.0f, 0.0f));
}

TEST_F(Brimwork_CameraFlight, ATurnShowsFromTheNextCallAndRResets) {
    // W and Up together: the move goes along the axis before the turn, and
    // the matrix still has the old orientation.
    const Math::Matrix4x4 first = Fly({'W', VK_UP});
    ExpectAt(first, 0.0f, 0.0f, -4.0f);
    EXPECT_EQ(first.At(1, 1), 1.0f);
    // Now forward is pitched by 4 degrees.
    const float s = std::sin(4.0f * 0.017453292f);
    const float c = std::cos(4.0f * 0.017453292f);
    const Math::Matrix4x4 second = Fly({VK_UP});
    ExpectAt(second, 0.0f, 4.0f * s, -4.0f - 4.0f * c);
    EXPECT_NEAR(second.At(1, 1), c, 1e-5f);
    // A second camera flies with the same state.
    SmartPointer<Camera> other(new Camera());
    EXPECT_EQ(Fly({}, other.Get()), second);
    // R: back at the origin now, looking along -z from the next call.
    ExpectAt(Fly({'R'}), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Fly({}), Math::Matrix4x4());
}

// ------------------------------------------------------- streams and script

TEST(Brimwork_Camera, StreamsKeepTheFieldOfViewAndOnlyAHeldCameraListens) {
    SmartPointer<Camera> camera(new Camera(30.0f));
    camera->MakeActiveListener();
    Core::MemoryFile out;
    out.WriteObject(camera.Get());
    Camera::SaveActiveListener(out);

    const int32_t live = Core::Object::GetLiveCount();
    {
        Core::MemoryFile in(out.GetBuffer().GetData(), static_cast<int32_t>(out.GetBuffer().GetSize()));
        SmartPointer<Camera> loaded(Core::ReadObjectOf<Camera>(in));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetFOV(), 30.0f);
        EXPECT_FALSE(loaded->IsActiveListener());
        // The listener's reference names the camera read before it.
        Camera::LoadActiveListener(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(Camera::GetActiveListener(), loaded.Get());
    }
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
    EXPECT_EQ(Core::Object::GetLiveCount(), live);

    // A listener that nothing in the stream holds is not kept: it would be
    // a camera in no level, owned by nobody.
    camera->MakeActiveListener();
    Core::MemoryFile fresh;
    Camera::SaveActiveListener(fresh);
    Core::MemoryFile read(fresh.GetBuffer().GetData(), static_cast<int32_t>(fresh.GetBuffer().GetSize()));
    Camera::LoadActiveListener(read);
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
    EXPECT_EQ(Core::Object::GetLiveCount(), live);
}

TEST(Brimwork_Camera, ScriptRows) {
    TestSupport::LuaState lua;
    SmartPointer<Camera> camera(new Camera(45.0f));
    SmartPointer<Camera> other(new Camera(45.0f));
    camera->PushToLua(lua);
    lua_setglobal(lua, "camera");
    EXPECT_EQ(lua.Eval("camera:SetFOV(30) return camera:GetFOV()"), "30");
    EXPECT_EQ(lua.Eval("camera:SetFOV() return camera:GetFOV()"), "30");
    EXPECT_NE(lua.Run("camera:SetFOV('wide')"), "");
    EXPECT_EQ(lua.Eval("return tostring(camera:IsActiveListener())"), "true");
    other->MakeActiveListener();
    EXPECT_EQ(lua.Eval("return tostring(camera:IsActiveListener())"), "false");
    EXPECT_EQ(lua.Eval("camera:MakeActiveListener() return tostring(camera:IsActiveListener())"), "true");
}

// --------------------------------------------------------- the level pass

TEST(Brimwork_CameraListener, TheLevelPassPutsTheSoundListenerAtTheCameraAndItsLayersDepth) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    FrameworkTest::TestClock clock;
    auto* factory = new FrameworkTest::SpyFactory(1, 2);
    factory->setUp = [](Brimwork::Level& level) {
        level.GetLayer(1)->SetZOrder(-3.0f);
        auto* camera = new Camera();
        camera->SetPositionXY(12.0f, 34.0f);
        level.GetLayer(1)->AddGameObject(camera);
    };
    SmartPointer<FrameworkTest::SpyGame> game(new FrameworkTest::SpyGame(factory, 0));
    if (!game->GetSoundEngine()->IsOpen()) {
        game->Shutdown();
        GTEST_SKIP() << "no audio device";
    }
    FrameworkTest::TestClock::Step() = 16.0;
    game->UpdateFrame();
    game->UpdateFrame();
    const float* listener = game->GetSoundEngine()->GetListenerPosition();
    EXPECT_EQ(listener[0], 12.0f);
    EXPECT_EQ(listener[1], 34.0f);
    EXPECT_EQ(listener[2], -3.0f);
    game->Shutdown();
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
}

}  // namespace
