/*
 * Wraps one platform window from the OS layer and turns its events into the owner's optional
 * callbacks. The constructor places and creates the window with itself as the event target, so
 * OnOSEvent can route each event to HandleEvent; the object must therefore outlive the handle,
 * which Destory ends. Style setters record one flag and then reapply all the flags together while
 * keeping the client size. Other setters forward to the OS layer with the stored handle as it is.
 */
#include "pal/PAL_Window.h"

#include "os/OS_Error.h"
#include "os/OS_Events.h"
#include "os/OS_Window.h"
#include "pal/PAL_Error.h"

namespace PAL {

bool OpenDisplay(std::string& reason) {
    // reason is cleared first, so an empty reason goes with success; on failure it holds the OS
    // layer's last error text.
    reason.clear();
    if (OS::InitializeVideo()) return true;
    reason = OS::GetLastErrorText();
    return false;
}

void SetWindowMultisample(int32_t samples) { OS::SetWindowMultisample(samples); }

Window::Window(int32_t width, int32_t height)
    : m_handle(nullptr),
      m_minimizeBox(true),
      m_maximizeBox(true),
      m_caption(true),
      m_decorated(true),
      m_visible(false),
      m_resizable(true),
      m_onMinimizeRequest(nullptr),
      m_onMaximizeRequest(nullptr),
      m_onRestoreRequest(nullptr),
      m_onMinimized(nullptr),
      m_onMaximized(nullptr),
      m_onRestored(nullptr),
      m_onSizing(nullptr),
      m_onShown(nullptr),
      m_onPaint(nullptr),
      m_onClose(nullptr),
      m_onCreate(nullptr),
      m_onDestroy(nullptr),
      m_onActivate(nullptr),
      m_pixelFormat(0) {
    // Centre the client area on the usable part of the primary display when it
    // fits; otherwise put it at the display's corner.
    int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    // Example: a usable area at (0, 40) of 1920×1040 and an 800×600 client give x = 560 and y = 40
    // + 220 = 260. A size equal to or larger than the area in either direction keeps the corner
    // (areaX, areaY).
    OS::GetDisplayUsableArea(areaX, areaY, areaWidth, areaHeight);
    int32_t x = areaX, y = areaY;
    if (width < areaWidth && height < areaHeight) {
        x += (areaWidth - width) / 2;
        y += (areaHeight - height) / 2;
    }
    // The window class, "KIV3DRenderingWindow", is the OS layer's, the same
    // for every window of the process (OS::kWindowClass).
    m_handle = OS::CreateWindow(x, y, width, height, &Window::OnOSEvent, this);
    if (m_handle && m_onCreate) m_onCreate(this);
}

Window::~Window() { Destory(); }

void Window::Destory() {
    // Reset even when there is no window.
    m_pixelFormat = 0;
    if (!m_handle) return;
    // The recorded context names the call for the error report. A failed release ends the process
    // inside CheckWin32Error, before the callback or the destroy runs.
    SetErrorContext("wglMakeCurrent", "PAL::Window::Destory", 669, "PAL_Window");
    CheckWin32Error(!OS::ReleaseCurrentGLContext(m_handle));
    // The callback runs while the handle is still valid.
    if (m_onDestroy) m_onDestroy(this);
    OS::DestroyWindow(m_handle);  // SDL's destroy cannot fail: nothing to check
    // Nulled so that a second call, such as the destructor after an explicit Destory, returns at
    // once.
    m_handle = nullptr;
}

void Window::SetTitle(const char* title) {
    // A copy is kept, and null becomes the empty title.
    m_title = title ? title : "";
    OS::SetWindowTitle(m_handle, std::string(m_title.data(), m_title.size()));
}

void Window::SetIcon(const char* path) {
    m_iconPath = path ? path : "";
    OS::SetWindowIcon(m_handle, std::string(m_iconPath.data(), m_iconPath.size()));
}

bool Window::SetPixelFormat(int32_t index) {
    // Only records the index; the answer says whether a window exists.
    m_pixelFormat = index;
    return m_handle != nullptr;
}

void Window::SetDecorated(bool decorated) {
    m_decorated = decorated;
    ApplyStyle();
}

void Window::SetResizable(bool resizable) {
    m_resizable = resizable;
    ApplyStyle();
}

void Window::SetMaximizeBox(bool maximizeBox) {
    m_maximizeBox = maximizeBox;
    ApplyStyle();
}

void Window::ApplyStyle() {
    if (!m_handle) return;
    // The client size is read before and after the style change. When toggling the border changed
    // it, the earlier size is set back: an 800×600 client read as 800×570 afterwards is restored
    // to 800×600.
    int32_t width = 0, height = 0;
    OS::GetWindowClientSize(m_handle, width, height);
    OS::SetWindowBordered(m_handle, m_decorated);
    // Resizing is allowed only with a border, so an undecorated window is never resizable,
    // whatever m_resizable holds.
    OS::SetWindowResizable(m_handle, m_decorated && m_resizable);
    int32_t newWidth = 0, newHeight = 0;
    OS::GetWindowClientSize(m_handle, newWidth, newHeight);
    if (newWidth != width || newHeight != height) OS::SetWindowClientSize(m_handle, width, height);
}

void Window::SetTopMost(bool topMost) { OS::SetWindowTopMost(m_handle, topMost); }

void Window::SetVisible(bool visible) {
    // Recorded even when no window exists.
    m_visible = visible;
    OS::SetWindowVisible(m_handle, visible);
}

void Window::SetClientSize(int32_t width, int32_t height) { OS::SetWindowClientSize(m_handle, width, height); }

void Window::GetClientSize(int32_t& width, int32_t& height) const {
    OS::GetWindowClientSize(m_handle, width, height);
}

void Window::SetPosition(int32_t x, int32_t y) { OS::SetWindowPosition(m_handle, x, y); }

void Window::GetPosition(int32_t& x, int32_t& y) const { OS::GetWindowPosition(m_handle, x, y); }

void Window::OnOSEvent(OS::WindowHandle*, const OS::WindowEvent& event, void* user) {
    static_cast<Window*>(user)->HandleEvent(event);
}

void Window::HandleEvent(const OS::WindowEvent& event) {
    switch (event.type) {
        case OS::WindowEventType::Close: {
            // The close callback may set cancel. Otherwise the quit message is queued and the
            // frame loop ends at its next pump; the window itself is not destroyed here.
            bool cancel = false;
            if (m_onClose) m_onClose(this, cancel);
            if (!cancel) OS::PushQuit();
            break;
        }
        case OS::WindowEventType::Shown:
            // Shown and Hidden share one callback, told apart by its flag.
            if (m_onShown) m_onShown(this, true);
            break;
        case OS::WindowEventType::Hidden:
            if (m_onShown) m_onShown(this, false);
            break;
        case OS::WindowEventType::Exposed:
            if (m_onPaint) m_onPaint(this);
            break;
        case OS::WindowEventType::Minimized:
            if (m_onMinimized) m_onMinimized(this);
            break;
        case OS::WindowEventType::Maximized:
            if (m_onMaximized) m_onMaximized(this);
            break;
        case OS::WindowEventType::Restored:
            if (m_onRestored) m_onRestored(this);
            break;
        case OS::WindowEventType::Resized:
            // The event's two values are passed on unchanged.
            if (m_onSizing) m_onSizing(this, event.data1, event.data2);
            break;
        case OS::WindowEventType::FocusGained:
            if (m_onActivate) m_onActivate(this, true);
            break;
        case OS::WindowEventType::FocusLost:
            if (m_onActivate) m_onActivate(this, false);
            break;
        case OS::WindowEventType::Moved:
        // Ignored, because no callback takes them.
        case OS::WindowEventType::SizeChanged:
            break;
    }
}

}  // namespace PAL
