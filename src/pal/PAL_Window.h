#pragma once
// The engine's one kind of native window: created hidden and centred, with a
// style (border, caption, sizing border) that can change while the client
// size stays, a title, an icon, and callbacks for the few window events the
// engine cares about. The renderer draws into it with OpenGL.
//
// Closing the window runs the close callback and, unless it cancels, queues
// the quit event. What the X11 platform does not allow is not done: a window
// manager's minimise, maximise and restore requests cannot be vetoed (their
// callbacks never run), sizing is reported once a resize is done rather than
// during the drag, Alt+F4 belongs to the window manager, and the maximise box
// has no separate switch.

#include <cstdint>
#include <string>

#include "core/Core_String.h"

namespace OS {
struct WindowHandle;
struct WindowEvent;
}  // namespace OS

namespace PAL {

// Opens the display that windows are made on, once; false, with the reason
// (the platform's words), when no display opens. Windows are never made
// where no one can see them unless SDL_VIDEODRIVER asks for such a driver.
bool OpenDisplay(std::string& reason);

// Samples per pixel for the OpenGL drawing of windows created from now on (0:
// none); the rendering application sets it from its settings before it creates
// its window, since a window's pixel format cannot change once it exists.
void SetWindowMultisample(int32_t samples);

class Window {
public:
    using RequestCallback = void (*)(Window* window, bool& cancel);
    using NotifyCallback = void (*)(Window* window);
    using SizingCallback = void (*)(Window* window, int32_t clientWidth, int32_t clientHeight);
    using ShownCallback = void (*)(Window* window, bool shown);
    using CloseCallback = void (*)(Window* window, bool& cancel);
    using ActivateCallback = void (*)(Window* window, bool active);

    Window(int32_t width, int32_t height);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Releases the OpenGL context from the window when it is current on this
    // thread and destroys the native window; a failure ends the process.
    void Destory();

    OS::WindowHandle* GetHandle() const { return m_handle; }

    void SetTitle(const char* title);
    const Core::String& GetTitle() const { return m_title; }

    // Loads the icon from the file (ICO, at the icon's own size); a file that
    // cannot be loaded leaves the icon as it was.
    void SetIcon(const char* path);
    const Core::String& GetIcon() const { return m_iconPath; }

    // Records the pixel format the renderer chose; the window's visual was fixed
    // when it was created, so this only answers whether the window can draw
    // with OpenGL.
    bool SetPixelFormat(int32_t index);
    int32_t GetPixelFormat() const { return m_pixelFormat; }

    void SetDecorated(bool decorated);
    void SetResizable(bool resizable);
    void SetMaximizeBox(bool maximizeBox);
    bool IsDecorated() const { return m_decorated; }
    bool IsResizable() const { return m_resizable; }
    bool HasMaximizeBox() const { return m_maximizeBox; }
    void SetTopMost(bool topMost);
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }

    // Resizes the window, keeping its top-left corner, so that its client area
    // is width x height.
    void SetClientSize(int32_t width, int32_t height);
    void GetClientSize(int32_t& width, int32_t& height) const;
    // Top-left corner of the window (frame included) in screen coordinates.
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t& x, int32_t& y) const;

    void SetCloseCallback(CloseCallback callback) { m_onClose = callback; }
    void SetMinimizeRequestCallback(RequestCallback callback) { m_onMinimizeRequest = callback; }
    void SetMaximizeRequestCallback(RequestCallback callback) { m_onMaximizeRequest = callback; }
    void SetRestoreRequestCallback(RequestCallback callback) { m_onRestoreRequest = callback; }
    void SetMinimizedCallback(NotifyCallback callback) { m_onMinimized = callback; }
    void SetMaximizedCallback(NotifyCallback callback) { m_onMaximized = callback; }
    void SetRestoredCallback(NotifyCallback callback) { m_onRestored = callback; }
    void SetSizingCallback(SizingCallback callback) { m_onSizing = callback; }
    void SetShownCallback(ShownCallback callback) { m_onShown = callback; }
    void SetPaintCallback(NotifyCallback callback) { m_onPaint = callback; }
    void SetCreateCallback(NotifyCallback callback) { m_onCreate = callback; }
    void SetDestroyCallback(NotifyCallback callback) { m_onDestroy = callback; }
    void SetActivateCallback(ActivateCallback callback) { m_onActivate = callback; }

    // The window's event handling (the window procedure); PumpEvents calls it.
    void HandleEvent(const OS::WindowEvent& event);

private:
    // Sets the border and sizing border from the flags and restores the client
    // size when the change altered it.
    void ApplyStyle();

    static void OnOSEvent(OS::WindowHandle* handle, const OS::WindowEvent& event, void* user);

    OS::WindowHandle* m_handle;
    Core::String m_title;
    Core::String m_iconPath;
    [[maybe_unused]] bool m_minimizeBox;
    bool m_maximizeBox;
    [[maybe_unused]] bool m_caption;
    bool m_decorated;
    bool m_visible;
    bool m_resizable;
    RequestCallback m_onMinimizeRequest;
    RequestCallback m_onMaximizeRequest;
    RequestCallback m_onRestoreRequest;
    NotifyCallback m_onMinimized;
    NotifyCallback m_onMaximized;
    NotifyCallback m_onRestored;
    SizingCallback m_onSizing;
    ShownCallback m_onShown;
    NotifyCallback m_onPaint;
    CloseCallback m_onClose;
    NotifyCallback m_onCreate;
    NotifyCallback m_onDestroy;
    ActivateCallback m_onActivate;
    int32_t m_pixelFormat;
};

}  // namespace PAL
