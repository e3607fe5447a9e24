// Cost of one GUI root update over 1,000 controls in 50 trees, without a
// renderer (nothing is drawn; the base control draws nothing anyway): depth
// numbering, every control's input update, the rectangle refresh and the
// top-control search, with the pointer sweeping across the trees and a
// button going down and up. Goal: under 0.5 ms per frame. The pointer
// needs a window: without a display the controls see no pointer.

#include <benchmark/benchmark.h>

#include <memory>

#include "gui/Gui_Control.h"
#include "gui/Gui_HUD.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "os/OS_Input.h"
#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"

namespace {

constexpr int32_t Trees = 50;
constexpr int32_t ControlsPerTree = 20;

// Fifty windows of 200 x 120 in a 10 x 5 grid, each with four panels of
// four buttons: 1 + 4 + 15 = 20 controls.
void BuildTrees(GUI::HUD& hud) {
    for (int32_t t = 0; t < Trees; ++t) {
        auto* top = CORE_NEW GUI::Control(Math::Vector2D(static_cast<float>((t % 10) * 120), static_cast<float>((t / 10) * 140)), 200, 120);
        hud.AddForm(top);
        int32_t made = 1;
        for (int32_t p = 0; p < 4 && made < ControlsPerTree; ++p) {
            auto* panel = CORE_NEW GUI::Control(Math::Vector2D(static_cast<float>(p * 50), 10), 48, 100);
            top->AddControl(panel);
            ++made;
            for (int32_t b = 0; b < 4 && made < ControlsPerTree; ++b) {
                panel->AddControl(CORE_NEW GUI::Control(Math::Vector2D(4, static_cast<float>(b * 24)), 40, 20));
                ++made;
            }
        }
    }
}

void BM_RootUpdate(benchmark::State& state) {
    // Keys up, the pointer where the benchmark puts it, a 1280 x 720 client area.
    TestSupport::FakeInputSource source;
    source.client = {0, 0, 1280, 720};
    std::unique_ptr<PAL::Window> window;
    if (OS::InitializeVideo()) window = std::make_unique<PAL::Window>(64, 64);
    TestSupport::ObjectPtr<Input::MouseImp> mouse(Input::MouseImp::Create());
    if (window) mouse->SetWindow(window.get());
    TestSupport::ObjectPtr<Input::KeyboardImp> keyboard(Input::KeyboardImp::Create());
    mouse->Update();
    mouse->Update();
    {
        GUI::HUD hud;
        BuildTrees(hud);
        if (hud.GetControls().size() != static_cast<size_t>(Trees * ControlsPerTree)) state.SkipWithError("tree size");
        int64_t frame = 0;
        for (auto _ : state) {
            source.cursorX = static_cast<int32_t>((frame * 7) % 1280);
            source.cursorY = static_cast<int32_t>((frame * 3) % 720);
            source.SetKey(OS::VK_LBUTTON, (frame / 10) % 2 == 1);
            keyboard->Update();
            mouse->Update();
            hud.Update(1.0f / 60.0f);
            ++frame;
        }
        state.counters["controls"] = static_cast<double>(hud.GetControls().size());
        state.counters["pointer"] = window ? 1 : 0;
    }
    mouse.reset();
    keyboard.reset();
    window.reset();
}
BENCHMARK(BM_RootUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
