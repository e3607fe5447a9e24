#pragma once
// A texture that never reaches a device: for effect slots, render entries
// and backgrounds in tests that need a texture object but draw nothing.

#include <cstdint>

#include "renderer/Renderer_ITexture.h"

namespace TestSupport {

class DevicelessTexture : public Renderer::ITexture {
public:
    explicit DevicelessTexture(int32_t size = 1) : m_size(size) {}
    int32_t GetWidth() const override { return m_size; }
    int32_t GetHeight() const override { return m_size; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetType() const override { return 1; }
    uint32_t GetHandle() const override { return 0; }
    void Reload() override {}
    void Unload() override {}
    bool HasMipmaps() const override { return false; }
    const Core::String& GetFileName() const override { return m_name; }

private:
    int32_t m_size;
    Core::String m_name;
};

}  // namespace TestSupport
