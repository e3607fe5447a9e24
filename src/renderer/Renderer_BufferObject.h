#pragma once
// What the device asks of a vertex or index buffer bound to one of its slots.
// The buffer's data stays in client memory; the device never creates an
// OpenGL buffer object.

#include <cstdint>

#include "core/Core_Object.h"

namespace Renderer {

class BufferObject : public Core::Object {
public:
    // Called when the buffer becomes the bound buffer of its slot.
    virtual void Activate() = 0;
    // Called when another buffer replaces it.
    virtual void Deactivate() = 0;
    // Index buffers: true for 32-bit indices, false for 16-bit ones.
    virtual bool Uses32BitIndices() const = 0;
    // Index buffers: where the indices are in memory.
    virtual const void* GetDataAddress() const = 0;
    // Index buffers: how many indices the data holds, or -1 when unknown.
    virtual int32_t GetIndexCount() const { return -1; }
};

}  // namespace Renderer
