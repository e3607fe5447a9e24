#pragma once
// The OpenGL texture of an image file, and the registry that lets every
// request for one file name share one texture without keeping it alive.

#include <cstdint>
#include <map>
#include <vector>

#include "core/Core_String.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_Surface.h"

namespace Renderer {

class TextureOGL : public ITexture {
public:
    // The texture of that file name: the live one when the registry holds it
    // (the mipmap flag of a later request is ignored), else a new one loaded
    // now. The registry must exist (a renderer is alive).
    static Core::SmartPointer<ITexture> Create(const Core::String& fileName, bool mipmaps);

    ~TextureOGL() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetFormat() const override { return m_format; }
    int32_t GetType() const override { return 1; }
    uint32_t GetHandle() const override { return m_handle; }
    // Loads the file again into a new texture object, deleting the old one.
    void Reload() override;
    // Deletes the texture object; the handle keeps its old value.
    void Unload() override;
    bool HasMipmaps() const override { return m_hasMipmaps; }
    const Core::String& GetFileName() const override { return m_fileName; }
    bool IsOpaque() const override { return m_opaque; }

    // The stream form stays reachable beside the file loader below.
    using ITexture::Load;
    // Decodes and uploads the file: as an image file when it is one, else as
    // a raw surface file or the default picture.
    void Load(const Core::String& fileName, bool mipmaps);
    // Uploads the image file's mip chain, decoded now or kept from before by
    // the picture cache; false when the name or the decoder refuses it.
    bool LoadImageFile(const Core::String& fileName, bool mipmaps, bool nonPowerOfTwo, int32_t largestSize);
    // Uploads one surface, resampled to powers of two or the largest size
    // where the device needs it, or as a mip chain built by GLU.
    void UploadSurface(Core::SmartPointer<Surface> surface, bool mipmaps);
    // Uploads a ready mip chain, level 0 first.
    void Upload(std::vector<Core::SmartPointer<Surface>>& levels);

private:
    // One level's pixels, owned elsewhere.
    struct LevelPixels {
        int32_t width;
        int32_t height;
        const uint8_t* pixels;
    };

    TextureOGL(const Core::String& fileName, bool mipmaps);
    void UploadLevels(const std::vector<LevelPixels>& levels, bool opaque);

    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_handle = 0;
    int32_t m_format = 0;
    Core::String m_fileName;
    bool m_mipmapRequest = false;
    bool m_hasMipmaps = false;
    bool m_opaque = false;  // every texel of the uploaded picture has alpha 255
};

// Every live texture made by TextureOGL::Create, by exact file name (compared
// byte by byte, so letter case matters). It holds no references.
class TextureRegistry {
public:
    static void CreateInstance();
    static void DestroyInstance();
    static TextureRegistry* GetInstance();

    // The live texture of that name, or null.
    TextureOGL* Find(const Core::String& fileName) const;
    size_t GetCount() const { return m_byName.size(); }

private:
    friend class TextureOGL;
    std::map<Core::String, TextureOGL*> m_byName;
};

}  // namespace Renderer
