#pragma once
// A picture uploaded for drawing, shared by everyone who asks for the same
// file name. Kind 1 is two-dimensional; the renderer binds any other kind as
// a one-dimensional texture.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Renderer {

class ITexture : public Core::Object {
public:
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetFormat() const = 0;
    virtual int32_t GetType() const = 0;
    virtual uint32_t GetHandle() const = 0;
    virtual void Reload() = 0;
    virtual void Unload() = 0;
    virtual bool HasMipmaps() const = 0;
    virtual const Core::String& GetFileName() const = 0;
    // Whether every texel was fully opaque when the picture was loaded; a
    // texture that cannot tell answers false. Drawing may then skip blending.
    virtual bool IsOpaque() const { return false; }
};

}  // namespace Renderer
