#pragma once
// Raster operations the device defers to presentation time, when they are
// drawn over the finished frame in the order they were queued.

#include "core/Core_Object.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

class OGLRenderer;

class RasterCommand : public Core::Object {
public:
    virtual void Execute(OGLRenderer& renderer) = 0;
};

}  // namespace Renderer
