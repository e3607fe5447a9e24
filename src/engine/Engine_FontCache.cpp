#include "engine/Engine_FontCache.h"

namespace Engine {

namespace {
FontCache* s_fontCache = nullptr;
}

void SetFontCache(FontCache* cache) { s_fontCache = cache; }
FontCache* GetFontCache() { return s_fontCache; }

}  // namespace Engine
