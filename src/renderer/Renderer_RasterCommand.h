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

// Copies a rectangle of a surface's pixels into the frame.
class DrawSurfaceCommand : public RasterCommand {
public:
    explicit DrawSurfaceCommand(const SurfaceBlit& blit) : m_blit(blit) {}
    void Execute(OGLRenderer& renderer) override;

private:
    SurfaceBlit m_blit;
};

}  // namespace Renderer
