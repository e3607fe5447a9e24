#pragma once
// The application of a game: it owns the window, the renderer, the font cache
// and the live keyboard and mouse, measures every frame and can cap the frame
// rate. The game derives from it and fills the update and shut-down steps.

#include "app/Engine_Application.h"
#include "app/Engine_ApplicationSettings.h"
#include "core/Core_String.h"
#include "core/Core_Timer.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_RenderingWindow.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

class RenderingApplication : public Application {
public:
    // Opens the window, then creates the mouse (bound to the window), the
    // keyboard and the renderer from the settings.
    explicit RenderingApplication(const ApplicationSettings& settings);
    ~RenderingApplication() override;

    // Starts the frame stopwatch.
    void BeginFrame() override;
    // Presents, waits out the rest of a capped frame, measures the rate.
    void EndFrame() override;

    // The one rendering application, or null when none exists.
    static RenderingApplication* GetInstance();

    RenderingWindow* GetWindow() { return &m_window; }
    Renderer::IRenderer* GetRenderer() const { return m_renderer.Get(); }
    Input::Keyboard* GetKeyboard() const { return m_keyboard.Get(); }
    Input::Mouse* GetMouse() const { return m_mouse.Get(); }
    FontCache& GetFontCache() { return m_fontCache; }

    void LockFrameRate(bool lock) { m_frameRateLocked = lock; }
    bool IsFrameRateLocked() const { return m_frameRateLocked; }
    // Rates of 0 or below (and NaN) are ignored: they would make a capped
    // frame wait forever.
    void SetDesiredFrameRate(double rate);
    double GetDesiredFrameRate() const { return m_desiredFrameRate; }
    double GetMillisecondsPerFrame() const { return m_millisecondsPerFrame; }
    // Measured at the last EndFrame; 0 before the first.
    double GetCurrentFrameRate() const { return m_currentFrameRate; }

    void SetVSync(bool enable);
    bool IsVSync();
    // Switches only when the renderer's mode differs from the argument.
    void ToggleFullScreen(bool fullScreen);
    bool IsFullScreen();
    // Always switches to the other mode.
    void AutoToggleFullScreen();

    const Core::String& GetTextureDirectory() const { return m_textureDirectory; }
    void SetTextureDirectory(const Core::String& directory) { m_textureDirectory = directory; }

private:
    static void OnWindowClose(PAL::Window* window, bool& cancel);

    Renderer::AdapterHolder m_adapterHolder;
    Core::Timer m_frameTimer;
    RenderingWindow m_window;
    FontCache m_fontCache;
    Core::SmartPointer<Input::Mouse> m_mouse;
    Core::SmartPointer<Input::Keyboard> m_keyboard;
    Core::SmartPointer<Renderer::IRenderer> m_renderer;
    Core::String m_textureDirectory;
    double m_millisecondsPerFrame;
    double m_desiredFrameRate;
    double m_currentFrameRate;
    bool m_frameRateLocked;
};

}  // namespace Engine
