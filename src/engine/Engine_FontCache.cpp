/*
 * Publishes, clears and returns the process-wide font cache pointer through the core instance slot
 * kept for FontCache.
 */
#include "engine/Engine_FontCache.h"

#include "core/Core_InstanceSlot.h"

namespace Engine {

void SetFontCache(FontCache* cache) { Core::InstanceSlot<FontCache>::Set(cache); }
void ClearFontCache(const FontCache* cache) { Core::InstanceSlot<FontCache>::Clear(cache); }
FontCache* GetFontCache() { return Core::InstanceSlot<FontCache>::Get(); }

}  // namespace Engine
