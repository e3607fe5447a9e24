#pragma once
// A window with an OpenGL device on it, for tests that draw and read pixels
// back: made once per suite or per program, since a context costs more than
// the tests that use it. Without a display the device is null and the tests
// skip.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Core_Object.h"

namespace PAL {
class Window;
}
namespace Renderer {
class AdapterHolder;
class IRenderer;
}  // namespace Renderer

namespace TestSupport {

class GLDevice {
public:
    // A window of that client size, shown when visible (tests reading back
    // what the display shows need it shown), windowed, without vertical sync.
    GLDevice(int32_t width, int32_t height, bool visible = true);
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    // Null when no display could be opened or no device made on it.
    Renderer::IRenderer* Get() const { return m_renderer.Get(); }
    PAL::Window* Window() const { return m_window; }

private:
    Renderer::AdapterHolder* m_holder = nullptr;
    PAL::Window* m_window = nullptr;
    Core::SmartPointer<Renderer::IRenderer> m_renderer;
};

// One device of SHARED_WIDTH x SHARED_HEIGHT for the whole test program,
// made on first use; null without a display.
constexpr int32_t SHARED_WIDTH = 320;
constexpr int32_t SHARED_HEIGHT = 240;
Renderer::IRenderer* SharedDevice();

using Pixel = std::array<int, 3>;

// The back buffer as RGB rows, bottom row first, read once.
class FrameBuffer {
public:
    explicit FrameBuffer(Renderer::IRenderer* renderer);
    // {-1, -1, -1} outside the frame.
    Pixel At(int32_t x, int32_t y) const;

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
};

// Whether every channel is within the tolerance.
bool Near(const Pixel& a, const Pixel& b, int tolerance = 3);
std::string ToString(const Pixel& p);

}  // namespace TestSupport
