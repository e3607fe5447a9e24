/*
 * Builds the window, input devices and renderer in the constructor and publishes the instance,
 * font cache and texture directory through process-wide hooks; the destructor empties and releases
 * these, then withdraws the hooks. Each frame is timed from BeginFrame to EndFrame, where a locked
 * rate idles until the per-frame budget has passed.
 */
#include "app/Engine_RenderingApplication.h"

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_SpriteAnimation.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"

namespace Engine {

namespace {

// The window's pixel format is fixed when it is made: the sample count must
// be known before the window member is constructed.
int32_t WidthAfterMultisample(const ApplicationSettings& settings) {
    PAL::SetWindowMultisample(settings.multisampleCount);
    return settings.width;
}

}  // namespace

// The starting values match Application's defaults: 1000 frames per second, which is 1 millisecond
// per frame, with the cap off. m_window takes its width from WidthAfterMultisample, so the
// multisample call runs first.
RenderingApplication::RenderingApplication(const ApplicationSettings& settings)
    : m_window(WidthAfterMultisample(settings), settings.height),
      m_millisecondsPerFrame(1.0),
      m_desiredFrameRate(1000.0),
      m_currentFrameRate(0.0),
      m_frameRateLocked(false) {
    Core::InstanceSlot<RenderingApplication>::Set(this);
    Engine::SetFontCache(&m_fontCache);
    SpriteAnimation::SetTextureDirectorySource(&m_textureDirectory);

    // In full screen the window is undecorated and topmost, placed at the origin with the
    // requested client size.
    if (settings.fullScreen) {
        m_window.SetDecorated(false);
        m_window.SetPosition(0, 0);
        m_window.SetClientSize(settings.width, settings.height);
        m_window.SetTopMost(true);
    }
    m_window.SetResizable(false);
    m_window.SetMaximizeBox(false);
    m_window.SetVisible(true);
    m_window.SetCloseCallback(&OnWindowClose);

    // The create functions hand over one reference each: the fields take
    // their own, then the handed-over one is dropped.
    Input::MouseImp* mouse = Input::MouseImp::Create();
    m_mouse = mouse;
    mouse->ReleaseReference();
    m_mouse->SetWindow(&m_window);
    Input::KeyboardImp* keyboard = Input::KeyboardImp::Create();
    m_keyboard = keyboard;
    keyboard->ReleaseReference();

    Renderer::DisplaySettings display(settings.width, settings.height);
    display.refreshRate = settings.refreshRate;
    display.multisampleCount = settings.multisampleCount;
    display.fullScreen = settings.fullScreen;
    display.verticalSync = settings.verticalSync;
    display.window = &m_window;
    m_renderer = Renderer::CreateRenderer(display);
}

RenderingApplication::~RenderingApplication() {
    m_fontCache.clear();
    m_textureDirectory.clear();
    m_renderer.Release();
    m_keyboard.Release();
    m_mouse.Release();
    Engine::ClearFontCache(&m_fontCache);
    // The directory source is withdrawn only while it still points at this application's
    // directory, so a source set elsewhere is left in place.
    if (SpriteAnimation::GetTextureDirectorySource() == &m_textureDirectory) SpriteAnimation::SetTextureDirectorySource(nullptr);
    // A destroyed application must not stay reachable.
    Core::InstanceSlot<RenderingApplication>::Clear(this);
}

RenderingApplication* RenderingApplication::GetInstance() { return Core::InstanceSlot<RenderingApplication>::Get(); }

void RenderingApplication::BeginFrame() { m_frameTimer.Start(); }

void RenderingApplication::EndFrame() {
    if (m_renderer) m_renderer->Present();
    // With the cap on, Idle runs until the frame has lasted m_millisecondsPerFrame; at the default
    // 1000 frames per second, that is 1 ms.
    if (m_frameRateLocked) {
        while (m_frameTimer.GetElapsedTime() < m_millisecondsPerFrame) Idle();
    }
    // The elapsed milliseconds include the wait, so a 20 ms frame gives a rate of 50.
    m_currentFrameRate = 1000.0 / m_frameTimer.GetElapsedTime();
    m_frameTimer.Reset();
}

void RenderingApplication::SetDesiredFrameRate(double rate) {
    if (!(rate > 0.0)) return;
    m_desiredFrameRate = rate;
    m_millisecondsPerFrame = 1000.0 / rate;
}

void RenderingApplication::SetVSync(bool enable) {
    if (m_renderer) m_renderer->EnableVSync(enable);
}

bool RenderingApplication::IsVSync() { return m_renderer && m_renderer->IsVSyncEnabled(); }

void RenderingApplication::ToggleFullScreen(bool fullScreen) {
    if (m_renderer && m_renderer->GetDisplaySettings().fullScreen != fullScreen) m_renderer->ToggleFullScreen();
}

bool RenderingApplication::IsFullScreen() { return m_renderer && m_renderer->GetDisplaySettings().fullScreen; }

void RenderingApplication::AutoToggleFullScreen() {
    if (m_renderer) m_renderer->ToggleFullScreen();
}

// Both arguments are ignored and cancel is left untouched; the current application is asked to
// exit, so the loop ends after the frame in progress.
void RenderingApplication::OnWindowClose(PAL::Window*, bool&) {
    if (Application* application = Application::GetInstance()) application->Exit();
}

}  // namespace Engine
