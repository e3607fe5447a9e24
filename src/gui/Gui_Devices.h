#pragma once
// What the GUI reads from the application's devices: the display size from
// the current renderer, the mouse in GUI units (origin at the bottom left of
// the client area) and fonts from the application's font cache. Each answers
// sensibly when the device is missing, so the GUI also runs without a window.

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Vector2D.h"

namespace Engine {
class BitmapFont;
}

namespace GUI {

// The current renderer's display width and height; 0 without a renderer.
float GetScreenWidth();
float GetScreenHeight();

// The live mouse's client position as floats; (0, 0) without a mouse.
Math::Vector2D GetMousePosition();
// Moves the platform cursor there, each coordinate truncated toward zero.
void SetMousePosition(const Math::Vector2D& position);

// The font of the path from the font cache (loaded on first request); null
// when no application publishes a cache.
Core::SmartPointer<Engine::BitmapFont> GetCachedFont(const Core::String& path);

}  // namespace GUI
