/*
 * Implements the device queries the GUI uses, each giving zero or null when the renderer, mouse or
 * font cache is absent. Truncate turns mouse coordinates into integers, clamping out-of-range
 * values instead of overflowing.
 */
#include "gui/Gui_Devices.h"

#include <cmath>
#include <limits>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_FontCache.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_IRenderer.h"

namespace GUI {

namespace {

// Truncation toward zero that cannot overflow: NaN gives 0 and values beyond
// the integer range clamp to it.
int32_t Truncate(float value) {
    // NaN is the only value that is not equal to itself.
    if (!(value == value)) return 0;
    constexpr float lowest = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float highest = 2147483520.0f;  // the largest float below 2^31
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    // For example, 3.0e9 gives 2147483520, while -5.7 truncates to -5.
    if (value >= highest) return static_cast<int32_t>(highest);
    return static_cast<int32_t>(value);
}

}  // namespace

float GetScreenWidth() {
    Core::SmartPointer<Renderer::IRenderer> renderer = Renderer::GetRenderer();
    return renderer ? static_cast<float>(renderer->GetDisplaySettings().width) : 0.0f;
}

float GetScreenHeight() {
    Core::SmartPointer<Renderer::IRenderer> renderer = Renderer::GetRenderer();
    return renderer ? static_cast<float>(renderer->GetDisplaySettings().height) : 0.0f;
}

Math::Vector2D GetMousePosition() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse ? mouse->GetPosition() : Math::Vector2D();
}

void SetMousePosition(const Math::Vector2D& position) {
    if (Input::Mouse* mouse = Input::Mouse::GetInstance()) mouse->SetPosition(Truncate(position.x), Truncate(position.y));
}

Core::SmartPointer<Renderer::ITexture> LoadPicture(const Core::String& fileName, bool mipmaps) {
    // Checked first, so no texture load is attempted without a device.
    if (!Renderer::GetRenderer()) return Core::SmartPointer<Renderer::ITexture>();
    return Renderer::LoadTexture(fileName, mipmaps);
}

Core::SmartPointer<Engine::BitmapFont> GetCachedFont(const Core::String& path) {
    Engine::FontCache* cache = Engine::GetFontCache();
    // Without a published cache the result is null.
    if (!cache) return Core::SmartPointer<Engine::BitmapFont>();
    return Engine::BitmapFont::GetFont(*cache, path);
}

}  // namespace GUI
