#pragma once
// OpenGL contexts on windows: creation, the current context, buffer swaps,
// the swap interval, entry points and what a window's frame buffer was given.

#include <cstdint>
#include <string>

namespace OS {

struct WindowHandle;

using GLContext = void*;

// What a context's default frame buffer has, read from the platform.
struct GLConfig {
    int32_t colorBits;
    int32_t redBits;
    int32_t greenBits;
    int32_t blueBits;
    int32_t alphaBits;
    int32_t depthBits;
    int32_t stencilBits;
    int32_t sampleBuffers;
    int32_t samples;
    bool doubleBuffer;
    bool accelerated;
};

// A new context for the window; it is current on return. Null, with the last
// error set, on failure.
GLContext CreateGLContext(WindowHandle* window);
// Makes the context current on the window; a null context leaves none
// current. False, with the last error set, on failure.
bool MakeGLContextCurrent(WindowHandle* window, GLContext context);
void DeleteGLContext(GLContext context);
GLContext GetCurrentGLContext();
WindowHandle* GetCurrentGLWindow();

void SwapGLBuffers(WindowHandle* window);

// 1 waits for the vertical retrace, 0 does not. False when the platform
// refuses, which is how a missing swap control shows.
bool SetGLSwapInterval(int32_t interval);
int32_t GetGLSwapInterval();

// An entry point of the current context's driver, or null.
void* GetGLProcAddress(const char* name);

// The window-system extension string of the current context (GLX or EGL),
// empty when there is none.
std::string GetGLPlatformExtensions();

// Whether windows can be given multisampled frame buffers on this platform.
bool GLPlatformSupportsMultisample();

// The frame-buffer configuration of the current context.
bool DescribeCurrentGLConfig(GLConfig& config);

}  // namespace OS
