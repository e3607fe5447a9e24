/*
 * Opens a window with an OpenGL renderer on it for drawing tests, reads the back buffer once into
 * a FrameBuffer, and compares pixels channel by channel. SharedDevice keeps one such device for
 * the whole program.
 */
#include "support/TestSupport_GLDevice.h"

#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_IRenderer.h"

namespace TestSupport {

GLDevice::GLDevice(int32_t width, int32_t height, bool visible) {
    // Without video the constructor stops here, so every pointer stays null and Get reports no
    // device.
    if (!OS::InitializeVideo()) return;
    m_holder = new Renderer::AdapterHolder();
    m_window = new PAL::Window(width, height);
    if (visible) m_window->SetVisible(true);
    Renderer::DisplaySettings settings(width, height);
    settings.window = m_window;
    settings.fullScreen = false;
    settings.verticalSync = false;
    m_renderer = Renderer::CreateRenderer(settings);
}

GLDevice::~GLDevice() {
    // The device before its window, the window before the adapter list.
    m_renderer.Release();
    delete m_window;
    delete m_holder;
}

Renderer::IRenderer* SharedDevice() {
    // A function-local static: it is made on the first call and destroyed at program exit.
    static GLDevice device(SHARED_WIDTH, SHARED_HEIGHT);
    return device.Get();
}

FrameBuffer::FrameBuffer(Renderer::IRenderer* renderer) {
    const Renderer::DisplaySettings settings = renderer->GetDisplaySettings();
    m_width = settings.width;
    m_height = settings.height;
    renderer->ReadFrameBuffer(m_bytes);
    // The stride comes from the bytes read, not from the width, so any row padding counts. At 320
    // x 240 with no padding, 230400 bytes give a stride of 960.
    m_stride = m_height > 0 ? static_cast<int32_t>(m_bytes.size()) / m_height : 0;
}

Pixel FrameBuffer::At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {-1, -1, -1};
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_stride) + static_cast<size_t>(x) * 3;
    // Guards against a buffer shorter than the width and height promise.
    if (i + 2 >= m_bytes.size()) return {-1, -1, -1};
    return {m_bytes[i], m_bytes[i + 1], m_bytes[i + 2]};
}

bool Near(const Pixel& a, const Pixel& b, int tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance) return false;
    }
    return true;
}

std::string ToString(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

}  // namespace TestSupport
