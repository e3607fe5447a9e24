#pragma once
// A GL context for fuzz targets whose readers make textures: one small
// window and device for the whole process on SDL's offscreen driver (EGL, no
// display needed) unless SDL_VIDEODRIVER names another, and the texture
// registry, so that pages kept here are loaded once.

#include "core/Core_String.h"

namespace Fuzz {

// Starts the device on the first call; aborts the process when no context
// can be made, since every later input would then test nothing.
void StartDevice();

// Loads the texture of that file name once and holds it for the process, so
// every later load of the same name finds it in the registry.
void KeepTexture(const Core::String& fileName);

}  // namespace Fuzz
