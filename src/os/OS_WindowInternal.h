#pragma once
// Inside the OS layer only: the SDL window behind a window handle, for the
// display-mode and OpenGL-context code of this layer.

#include <SDL.h>

#include "os/OS_Window.h"

namespace OS {

SDL_Window* GetSDLWindow(WindowHandle* window);

// The handle of an SDL window created by CreateWindow, or null.
WindowHandle* FindWindow(SDL_Window* window);

}  // namespace OS
