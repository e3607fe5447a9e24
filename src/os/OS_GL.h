#pragma once
// OpenGL contexts on windows: creation, the current context, buffer swaps,
// the swap interval, entry points and what the context was given.

#include <cstdint>
#include <string>

struct SDL_Window;

namespace OS {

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

// Sets the attributes that windows created from now on are given: the
// compatibility profile, RGBA8, double buffering and the given depth, stencil
// and multisample sizes. A window's pixel layout is fixed when it is created.
void SetGLWindowAttributes(int32_t depthBits, int32_t stencilBits, int32_t samples);

// A window able to carry a GL context (test and helper windows; the engine's
// own window comes from the window layer).
SDL_Window* CreateGLWindow(int32_t width, int32_t height, bool visible);
void DestroyGLWindow(SDL_Window* window);

// A new context for the window; it is current on return. Null on failure.
GLContext CreateGLContext(SDL_Window* window);
// Makes the context current on the window; a null context leaves none current.
bool MakeGLContextCurrent(SDL_Window* window, GLContext context);
void DeleteGLContext(GLContext context);
GLContext GetCurrentGLContext();
SDL_Window* GetCurrentGLWindow();

void SwapGLBuffers(SDL_Window* window);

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
