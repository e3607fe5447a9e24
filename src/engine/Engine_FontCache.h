#pragma once
// The fonts of a process shared by path: the rendering application owns the
// one cache and publishes it here for everything that lays out text.

#include <map>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Engine {

class BitmapFont;

// Fonts by the path exactly as asked for; each entry holds one reference.
using FontCache = std::map<Core::String, Core::SmartPointer<BitmapFont>>;

// The process-wide font cache, or null when no application publishes one.
// The owner clears it when it goes (only if it is still the one published).
void SetFontCache(FontCache* cache);
void ClearFontCache(const FontCache* cache);
FontCache* GetFontCache();

}  // namespace Engine
