/*
 * Loads image files into OpenGL textures and keeps one live texture per file name. Create first
 * asks the registry for a texture of that name; otherwise it builds one, whose constructor calls
 * Load. Load tries the picture cache's mip chain and falls back to a Surface read from the file.
 * Every upload creates a new texture object inside an UploadScope, so the previous binding and
 * unpack alignment are put back afterwards. The destructor drops the registry entry only when that
 * entry still points at this texture.
 */
#include "renderer/Internal_TextureOGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/Core_InstanceSlot.h"
#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_PictureCache.h"
#include "renderer/Renderer_PowerOfTwo.h"

namespace Renderer {


namespace {

// Sets the unpack alignment to 1 for tightly packed rows and afterwards puts
// back the previous alignment and the texture bound on the active unit, so the
// renderer's record of bound textures stays true.
class UploadScope {
public:
    // The previous values are read before the alignment changes, so the destructor can restore
    // exactly what was there.
    UploadScope() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_alignment);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_bound);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UploadScope() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_alignment);
        // The texture bound before the scope is rebound, so a freshly uploaded texture is not left
        // bound on return.
        glBindTexture(GL_TEXTURE_2D, GLuint(m_bound));
    }

private:
    GLint m_alignment = 4;
    GLint m_bound = 0;
};

int32_t LargestTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

}  // namespace

void TextureRegistry::CreateInstance() {
    // A second call keeps the existing registry.
    if (!Core::InstanceSlot<TextureRegistry>::Get()) Core::InstanceSlot<TextureRegistry>::Set(new TextureRegistry());
}

void TextureRegistry::DestroyInstance() {
    TextureRegistry* registry = Core::InstanceSlot<TextureRegistry>::Get();
    // The slot is cleared before the delete, so nothing can reach the registry while it is being
    // destroyed.
    Core::InstanceSlot<TextureRegistry>::Clear(registry);
    delete registry;
}

TextureRegistry* TextureRegistry::GetInstance() { return Core::InstanceSlot<TextureRegistry>::Get(); }

TextureOGL* TextureRegistry::Find(const Core::String& fileName) const {
    auto it = m_byName.find(fileName);
    return it == m_byName.end() ? nullptr : it->second;
}

Core::SmartPointer<ITexture> TextureOGL::Create(const Core::String& fileName, bool mipmaps) {
    TextureRegistry* registry = TextureRegistry::GetInstance();
    // Without a registry nothing is shared: every call builds and loads a new texture.
    if (TextureOGL* existing = registry ? registry->Find(fileName) : nullptr) return existing;
    TextureOGL* texture = CORE_NEW TextureOGL(fileName, mipmaps);
    // The entry is a raw pointer; the returned smart pointer alone keeps the texture alive.
    if (registry) registry->m_byName[fileName] = texture;
    return texture;
}

Core::SmartPointer<ITexture> LoadTexture(const Core::String& fileName, bool mipmaps) {
    return TextureOGL::Create(fileName, mipmaps);
}

TextureOGL::TextureOGL(const Core::String& fileName, bool mipmaps) : m_fileName(fileName) { Load(fileName, mipmaps); }

TextureOGL::~TextureOGL() {
    if (TextureRegistry* registry = TextureRegistry::GetInstance()) {
        auto it = registry->m_byName.find(m_fileName);
        // The entry is erased only if it names this texture, so another texture registered under
        // the same name keeps its entry.
        if (it != registry->m_byName.end() && it->second == this) registry->m_byName.erase(it);
    }
    GLuint handle = m_handle;
    glDeleteTextures(1, &handle);
}

void TextureOGL::Reload() {
    Unload();
    // Reloads with the mipmap flag of the last Load, not the one given to Create.
    Load(m_fileName, m_mipmapRequest);
}

void TextureOGL::Unload() {
    GLuint handle = m_handle;
    glDeleteTextures(1, &handle);
}

void TextureOGL::Load(const Core::String& fileName, bool mipmaps) {
    const int32_t largest = LargestTextureSize();
    const bool nonPowerOfTwo = IsGLExtensionSupported("GL_ARB_texture_non_power_of_two");
    m_mipmapRequest = mipmaps;
    // UploadSurface later overwrites this flag; UploadLevels leaves it as requested.
    m_hasMipmaps = mipmaps;
    // When the cache yields a chain, the surface fallback below is skipped.
    if (LoadImageFile(fileName, mipmaps, nonPowerOfTwo, largest)) return;
    UploadSurface(Core::SmartPointer<Surface>(CORE_NEW Surface(fileName.c_str())), mipmaps);
}

bool TextureOGL::LoadImageFile(const Core::String& fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize) {
    m_width = 0;
    m_height = 0;
    m_format = 0;
    const std::shared_ptr<const MipChain> chain =
        PictureCache::GetGlobal().Load(fileName.c_str(), mipmaps, nonPowerOfTwo, largestSize);
    // On failure the size fields stay zero until UploadSurface sets them.
    if (!chain) return false;
    m_width = chain->width;
    m_height = chain->height;
    std::vector<LevelPixels> levels;
    // The level entries point into the chain's pixel buffers. The chain stays held until the
    // upload has finished.
    for (const MipLevel& level : chain->levels) levels.push_back({level.width, level.height, level.pixels.data()});
    UploadLevels(levels, chain->opaque);
    return true;
}

void TextureOGL::UploadSurface(Core::SmartPointer<Surface> surface, bool mipmaps) {
    m_format = 0;
    m_width = surface->GetWidth();
    m_height = surface->GetHeight();
    m_opaque = surface->IsOpaque();
    // The handle is zeroed before generation, so the old object's name is not kept once a new one
    // is made.
    m_handle = 0;
    UploadScope scope;
    GLuint handle = 0;
    glGenTextures(1, &handle);
    m_handle = handle;
    glBindTexture(GL_TEXTURE_2D, handle);
    if (mipmaps) {
        m_hasMipmaps = true;
        // gluBuild2DMipmaps resizes the image and builds the whole chain itself, so the size and
        // power-of-two checks below apply only without mipmaps.
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());
        return;
    }
    m_hasMipmaps = false;
    const int32_t largest = LargestTextureSize();
    const bool nonPowerOfTwo = IsGLExtensionSupported("GL_ARB_texture_non_power_of_two");
    const bool fits = m_width <= largest && m_height <= largest;
    // The image is uploaded unchanged when it fits and either the device takes any size or both
    // sides are already powers of two.
    if (fits && (nonPowerOfTwo || (IsPowerOfTwo(m_width) && IsPowerOfTwo(m_height)))) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());
        return;
    }
    int32_t width = NearestPowerOfTwo(m_width);
    int32_t height = NearestPowerOfTwo(m_height);
    // Each side is clamped to the device limit after rounding. For example, when the limit is 256
    // and rounding gives 512, that side becomes 256.
    if (width > largest) width = largest;
    if (height > largest) height = largest;
    // Four bytes per texel for RGBA. The size is computed in size_t so large sizes do not overflow
    // int.
    std::vector<uint8_t> scaled(size_t(width) * size_t(height) * 4);
    gluScaleImage(GL_RGBA, m_width, m_height, GL_UNSIGNED_BYTE, surface->GetPixels(), width, height, GL_UNSIGNED_BYTE,
                  scaled.data());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scaled.data());
}

void TextureOGL::Upload(std::vector<Core::SmartPointer<Surface>>& levels) {
    // An empty list counts as not opaque. One null or non-opaque level makes the whole texture not
    // opaque.
    bool opaque = !levels.empty();
    std::vector<LevelPixels> pixels;
    for (const auto& level : levels) {
        opaque = opaque && level && level->IsOpaque();
        // Null levels are skipped, so every level after one is uploaded at an index one lower.
        if (level) pixels.push_back({level->GetWidth(), level->GetHeight(), level->GetPixels()});
    }
    UploadLevels(pixels, opaque);
    // The surfaces are released only after the upload, since the level entries point into their
    // pixels.
    levels.clear();
}

void TextureOGL::UploadLevels(const std::vector<LevelPixels>& levels, bool opaque) {
    m_handle = 0;
    m_opaque = opaque;
    UploadScope scope;
    GLuint handle = 0;
    glGenTextures(1, &handle);
    m_handle = handle;
    glBindTexture(GL_TEXTURE_2D, handle);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelPixels& level = levels[i];
        // Level i goes to mip level i, so the vector's order must be level 0 first.
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.pixels);
    }
}

}  // namespace Renderer
