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

namespace Renderer {
class ITexture;
}

namespace GUI {

// The current renderer's display width and height; 0 without a renderer.
float GetScreenWidth();
float GetScreenHeight();

// The live mouse's client position as floats; (0, 0) without a mouse.
Math::Vector2D GetMousePosition();
// Moves the platform cursor there, each coordinate truncated toward zero.
void SetMousePosition(const Math::Vector2D& position);

// The picture of the file from the texture registry, mipmaps requested
// unless told otherwise; null while no renderer exists, so the GUI can be
// built and updated without a display (textures need a live device).
Core::SmartPointer<Renderer::ITexture> LoadPicture(const Core::String& fileName, bool mipmaps = true);

// The font of the path from the font cache (loaded on first request); null
// when no application publishes a cache.
Core::SmartPointer<Engine::BitmapFont> GetCachedFont(const Core::String& path);

}  // namespace GUI
