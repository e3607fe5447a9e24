// Client arrays, draws, buffer slots, deferred raster operations and line
// stipple of the OpenGL device.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/Core_MemoryPool.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_BufferObject.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_Surface.h"

namespace Renderer {

namespace {

// The OpenGL mode of a primitive kind; false for kinds that draw nothing.
bool PrimitiveMode(int32_t kind, GLenum& mode) {
    // Unknown kinds return false and leave mode unset; every caller returns before reading mode in
    // that case.
    switch (kind) {
        case PRIMITIVE_POINTS: mode = GL_POINTS; return true;
        case PRIMITIVE_LINES: mode = GL_LINES; return true;
        case PRIMITIVE_LINE_STRIP: mode = GL_LINE_STRIP; return true;
        case PRIMITIVE_TRIANGLES: mode = GL_TRIANGLES; return true;
        case PRIMITIVE_TRIANGLE_STRIP: mode = GL_TRIANGLE_STRIP; return true;
        case PRIMITIVE_TRIANGLE_FAN: mode = GL_TRIANGLE_FAN; return true;
        default: return false;
    }
}

// Vertices or indices that n primitives of the kind use.
int64_t ElementsFor(int32_t kind, int64_t n) {
    // For example, 10 primitives need 30 elements for kind 4, 12 for kind 5 or 6, 11 for kind 2
    // and 20 for kind 1. Any kind not listed gives 0.
    switch (kind) {
        case 0: return n;
        case 1: return 2 * n;
        case 2: return n + 1;
        case 4: return 3 * n;
        case 5:
        case 6: return n + 2;
        default: return 0;
    }
}

void SetClientArray(GLenum array, const void* pointer) {
    // A null pointer disables the client state, so GL is not left reading an array the caller has
    // cleared.
    if (pointer) {
        glEnableClientState(array);
    } else {
        glDisableClientState(array);
    }
}

}  // namespace

void OGLRenderer::SetTextureGenPlane(const Math::Vector4D& plane) { m_textureGenPlane = plane; }

void OGLRenderer::SetCurrentColor(const Math::Color& color) {
    // Stored as well as sent, so GetCurrentColor answers without querying GL.
    m_currentColor = color;
    glColor4f(color.r, color.g, color.b, color.a);
}

Math::Color OGLRenderer::GetCurrentColor() { return m_currentColor; }

void OGLRenderer::SetVertexArray(const float* vertices, int32_t count) {
    m_vertexArray = vertices;
    // Kept for the range checks; UNKNOWN_COUNT leaves this array out of them. Three tightly packed
    // floats per vertex here, four in the homogeneous form below.
    m_vertexCount = count;
    SetClientArray(GL_VERTEX_ARRAY, vertices);
    if (vertices) glVertexPointer(3, GL_FLOAT, 0, vertices);
}

void OGLRenderer::SetHomogeneousVertexArray(const float* vertices, int32_t count) {
    m_vertexArray = vertices;
    m_vertexCount = count;
    SetClientArray(GL_VERTEX_ARRAY, vertices);
    if (vertices) glVertexPointer(4, GL_FLOAT, 0, vertices);
}

void OGLRenderer::SetNormalArray(const float* normals, int32_t count) {
    m_normalArray = normals;
    m_normalCount = count;
    SetClientArray(GL_NORMAL_ARRAY, normals);
    if (normals) glNormalPointer(GL_FLOAT, 0, normals);
}

void OGLRenderer::SetColorArray(const float* colors, int32_t count) {
    m_colorArray = colors;
    m_colorCount = count;
    SetClientArray(GL_COLOR_ARRAY, colors);
    if (colors) glColorPointer(4, GL_FLOAT, 0, colors);
}

void OGLRenderer::SetSecondaryColorArray(const float* colors, int32_t count) {
    // Without the entry point the array cannot be given to OpenGL; it then
    // stays off rather than enabled with a stale pointer.
    if (colors && !Ext::SecondaryColorPointerEXT) colors = nullptr;
    m_secondaryColorArray = colors;
    m_secondaryColorCount = count;
    SetClientArray(GL_SECONDARY_COLOR_ARRAY, colors);
    // Reads three floats every 16 bytes, so each colour sits in a four-float record whose last
    // float is skipped.
    if (colors) Ext::SecondaryColorPointerEXT(3, GL_FLOAT, 16, colors);
}

void OGLRenderer::SetTextureCoordinateArray(int32_t unit, const float* coordinates, int32_t count) {
    // One pointer and count are kept for all units, so the range checks see only the array set
    // most recently.
    m_textureCoordinateArray = coordinates;
    m_textureCoordinateCount = count;
    // The client-active unit changes only with multitexture, the entry point and a unit below the
    // count. Otherwise the array goes to whichever unit is already client-active.
    if (m_multitexture && Ext::ClientActiveTextureARB && unit >= 0 && unit < m_textureUnitCount) {
        Ext::ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    SetClientArray(GL_TEXTURE_COORD_ARRAY, coordinates);
    if (coordinates) glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
}

void OGLRenderer::SetIndexArray32(const uint32_t* indices, int32_t count) {
    // Index arrays are not handed to GL here; DrawCurrent passes the pointer to glDrawElements at
    // draw time.
    m_indexArray = indices;
    m_indexCount = count;
    m_indices16 = false;
}

void OGLRenderer::SetIndexArray16(const uint16_t* indices, int32_t count) {
    m_indexArray = indices;
    m_indexCount = count;
    m_indices16 = true;
}

void OGLRenderer::SetPrimitiveType(int32_t kind) { m_primitiveKind = kind; }

int32_t OGLRenderer::GetPrimitiveType() { return m_primitiveKind; }

bool OGLRenderer::VerticesInRange(int64_t first, int64_t count) const {
    // end is summed in 64 bits, so large arguments cannot overflow. Example: first 8, count 4
    // gives end 12, which fails an enabled array of known count 10 and passes one of count 12.
    // Disabled arrays and those of unknown length are skipped.
    if (first < 0 || count < 0) return false;
    const int64_t end = first + count;
    const struct {
        const void* array;
        int32_t count;
    } arrays[] = {
        {m_vertexArray, m_vertexCount},
        {m_normalArray, m_normalCount},
        {m_colorArray, m_colorCount},
        {m_secondaryColorArray, m_secondaryColorCount},
        {m_textureCoordinateArray, m_textureCoordinateCount},
    };
    for (const auto& a : arrays) {
        if (a.array && a.count != UNKNOWN_COUNT && end > a.count) return false;
    }
    return true;
}

bool OGLRenderer::IndicesInRange(const void* indices, bool sixteenBit, int64_t first, int64_t count,
                                 int64_t indexCount) const {
    if (!indices || first < 0 || count < 0) return false;
    // For example, first 6 with count 6 needs an indexCount of at least 12.
    if (indexCount != UNKNOWN_COUNT && first + count > indexCount) return false;
    // The vertices the indices may name: the shortest enabled array of known length.
    int64_t vertexLimit = -1;
    for (auto [array, known] : {std::pair<const void*, int32_t>{m_vertexArray, m_vertexCount},
                                {m_normalArray, m_normalCount},
                                {m_colorArray, m_colorCount},
                                {m_secondaryColorArray, m_secondaryColorCount},
                                {m_textureCoordinateArray, m_textureCoordinateCount}}) {
        if (array && known != UNKNOWN_COUNT && (vertexLimit < 0 || known < vertexLimit)) vertexLimit = known;
    }
    // No enabled array has a known length, so the indices cannot be checked and are accepted.
    if (vertexLimit < 0) return true;
    // Each index is read, so the check costs one read per element. With vertexLimit 100, any index
    // of 100 or more rejects the whole draw.
    for (int64_t i = first; i < first + count; ++i) {
        uint32_t index = sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        if (index >= vertexLimit) return false;
    }
    return true;
}

void OGLRenderer::DrawCurrent(int32_t first, int32_t count) {
    GLenum mode;
    // Draws nothing when there is no vertex array, count is not positive or the kind has no GL
    // mode. count is an element count passed to GL as is, not a primitive count.
    if (!m_vertexArray || count <= 0 || !PrimitiveMode(m_primitiveKind, mode)) return;
    // Only triangles honour the start of a range; every other kind starts at
    // element 0.
    const int32_t start = m_primitiveKind == 4 ? first : 0;
    // Waiting depth is restored before the range checks, so this happens even when the draw is
    // then rejected.
    BeforeDraw();
    if (m_indexArray) {
        if (!IndicesInRange(m_indexArray, m_indices16, start, count, m_indexCount)) return;
        const size_t size = m_indices16 ? sizeof(uint16_t) : sizeof(uint32_t);
        // For indexed draws the start is an offset into the index array in bytes: start 5 of
        // 16-bit indices begins 10 bytes in.
        const char* address = static_cast<const char*>(m_indexArray) + static_cast<size_t>(start) * size;
        glDrawElements(mode, count, m_indices16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, address);
    } else {
        if (!VerticesInRange(start, count)) return;
        glDrawArrays(mode, start, count);
    }
}

void OGLRenderer::Draw(int32_t count) {
    // m_drawCount holds the count only during the call and is zero between draws.
    m_drawCount = count;
    DrawCurrent(0, m_drawCount);
    m_drawCount = 0;
}

void OGLRenderer::DrawRange(int32_t first, int32_t last) {
    m_rangeLast = last;
    m_rangeFirst = first;
    // Inclusive range: first 3, last 7 gives 5 elements. last below first gives a count of 0 or
    // less, and nothing is drawn.
    m_drawCount = last - first + 1;
    DrawCurrent(m_rangeFirst, m_drawCount);
    m_drawCount = 0;
    m_rangeFirst = 0;
    m_rangeLast = 0;
}

void OGLRenderer::DrawPrimitives(int32_t kind, int32_t firstVertex, int32_t primitiveCount) {
    GLenum mode;
    if (!PrimitiveMode(kind, mode) || primitiveCount <= 0) return;
    // The element count is checked in 64 bits. It must fit a GLsizei and, starting at firstVertex,
    // stay inside every enabled array of known length.
    const int64_t count = ElementsFor(kind, primitiveCount);
    if (count > INT32_MAX || !m_vertexArray || !VerticesInRange(firstVertex, count)) return;
    BeforeDraw();
    glDrawArrays(mode, firstVertex, static_cast<GLsizei>(count));
}

void OGLRenderer::DrawIndexedPrimitives(int32_t kind, int32_t firstIndex, int32_t primitiveCount) {
    GLenum mode;
    if (!PrimitiveMode(kind, mode) || primitiveCount <= 0 || !m_indexBuffer) return;
    const int64_t count = ElementsFor(kind, primitiveCount);
    // Index width comes from the bound buffer; the check takes !wide as its 16-bit flag.
    const bool wide = m_indexBuffer->Uses32BitIndices();
    const void* data = m_indexBuffer->GetDataAddress();
    if (count > INT32_MAX || !data || !m_vertexArray ||
        !IndicesInRange(data, !wide, firstIndex, count, m_indexBuffer->GetIndexCount())) {
        return;
    }
    const size_t size = wide ? sizeof(uint32_t) : sizeof(uint16_t);
    // Offset in bytes: firstIndex 10 of 32-bit indices starts 40 bytes in.
    const char* address = static_cast<const char*>(data) + static_cast<size_t>(firstIndex) * size;
    BeforeDraw();
    glDrawElements(mode, static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, address);
}

void OGLRenderer::SetVertexBuffer(int32_t stream, Core::SmartPointer<BufferObject> buffer) {
    // Streams outside 0..STREAM_COUNT-1 are ignored. The old buffer is deactivated before the new
    // one is activated, so setting the same buffer again deactivates and reactivates it.
    if (stream < 0 || stream >= STREAM_COUNT) return;
    Core::SmartPointer<BufferObject>& slot = m_vertexBuffers[stream];
    if (slot) slot->Deactivate();
    slot = buffer;
    if (slot) slot->Activate();
}

void OGLRenderer::SetIndexBuffer(Core::SmartPointer<BufferObject> buffer) {
    if (m_indexBuffer) m_indexBuffer->Deactivate();
    m_indexBuffer = buffer;
    if (m_indexBuffer) m_indexBuffer->Activate();
}

void OGLRenderer::DrawSurface(SurfaceBlit blit) {
    // Only queued here; ExecuteRasterCommands runs the blit later, in queue order.
    m_rasterCommands.push_back(Core::SmartPointer<RasterCommand>(CORE_NEW DrawSurfaceCommand(blit)));
}

void DrawSurfaceCommand::Execute(OGLRenderer& renderer) { renderer.DrawSurfaceNow(m_blit); }

void OGLRenderer::ExecuteRasterCommands() {
    if (m_rasterCommands.empty()) return;
    // The modelview and projection matrices are pushed and reset to a 2D projection of the
    // viewport's size, so raster positions are frame pixels. Both are popped after the batch.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(static_cast<uint32_t>(m_viewport.width)), 0.0,
               static_cast<double>(static_cast<uint32_t>(m_viewport.height)));
    // Surfaces are copied over the finished frame, whatever its depths.
    DepthBufferState saved;
    // Depth state goes through SetDepthBufferState, so the stored state and GL agree when the
    // saved one is put back.
    GetDepthBufferState(saved);
    DepthBufferState copying;
    copying.compareFunction = 1;
    copying.test = false;
    copying.write = false;
    SetDepthBufferState(copying);
    // Commands run in queue order; the queue is taken first so that nothing a
    // command does can change the list being walked.
    std::vector<Core::SmartPointer<RasterCommand>> commands;
    commands.swap(m_rasterCommands);
    for (auto& command : commands) command->Execute(*this);
    SetDepthBufferState(saved);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void OGLRenderer::DrawSurfaceNow(const SurfaceBlit& blit) {
    Surface* surface = blit.surface.Get();
    if (!surface) return;
    const int64_t surfaceWidth = surface->GetWidth();
    const int64_t surfaceHeight = surface->GetHeight();
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return;

    // The source rectangle is kept inside the surface: a start left of or
    // below it moves the destination along, and the size is clamped.
    int64_t x = blit.x, y = blit.y, sx = blit.sourceX, sy = blit.sourceY;
    int64_t w = blit.width, h = blit.height;
    // Example: sourceX −3 with width 10 moves x right by 3 (not when mirrored), copies 7 columns
    // and starts at source column 0.
    if (sx < 0) {
        if (!blit.flipHorizontal) x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        if (!blit.flipVertical) y -= sy;
        h += sy;
        sy = 0;
    }
    // Example: a 64-wide surface with sourceX 60 and width 10 keeps 4 columns.
    w = std::min(w, surfaceWidth - sx);
    h = std::min(h, surfaceHeight - sy);
    if (w <= 0 || h <= 0) return;

    // Clip the destination to the viewport's size.
    const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(m_viewport.width, x + w), y1 = std::min<int64_t>(m_viewport.height, y + h);
    const int64_t cw = x1 - x0, ch = y1 - y0;
    if (cw <= 0 || ch <= 0) return;
    // The source pixels that land in the clipped rectangle: those cut off on
    // the left (or, mirrored, on the right) are skipped.
    sx += blit.flipHorizontal ? (x + w) - x1 : x0 - x;
    sy += blit.flipVertical ? (y + h) - y1 : y0 - y;

    int64_t rasterX = x0, rasterY = y0;
    // Pixels are copied at the window's scale of the frame (the raster
    // position is placed through the viewport already).
    float zoomX = static_cast<float>(m_fit.GetScaleX()), zoomY = static_cast<float>(m_fit.GetScaleY());
    // A negative zoom makes glDrawPixels fill leftward or downward from the raster position, so
    // the start moves to the far edge of the clipped rectangle.
    if (blit.flipHorizontal) {
        rasterX = x0 + cw;
        zoomX = -zoomX;
    }
    if (blit.flipVertical) {
        rasterY = y0 + ch;
        zoomY = -zoomY;
    }

    // The unpack settings and zoom are saved and restored around the copy, so other pixel
    // transfers keep their own. Row length is the surface width, so the skips pick the
    // sub-rectangle out of full rows. Four-byte RGBA pixels keep every row a multiple of alignment
    // 4.
    GLint alignment, rowLength, skipPixels, skipRows;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surfaceWidth));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, static_cast<GLint>(sx));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, static_cast<GLint>(sy));
    GLfloat oldZoomX, oldZoomY;
    glGetFloatv(GL_ZOOM_X, &oldZoomX);
    glGetFloatv(GL_ZOOM_Y, &oldZoomY);
    glPixelZoom(zoomX, zoomY);
    glRasterPos2i(static_cast<GLint>(rasterX), static_cast<GLint>(rasterY));
    BeforeDraw();
    glDrawPixels(static_cast<GLsizei>(cw), static_cast<GLsizei>(ch), GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());

    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelZoom(oldZoomX, oldZoomY);
    // The raster position is reset to 0,0, not restored.
    glRasterPos2i(0, 0);
}

void OGLRenderer::DrawRectangle(float x1, float y1, float x2, float y2) {
    // Drawn with the current transforms, after any waiting depth is restored.
    BeforeDraw();
    glRectf(x1, y1, x2, y2);
}

void OGLRenderer::EnableLineStipple(bool enable) {
    // IsLineStippleEnabled returns this flag without querying GL.
    m_lineStippleEnabled = enable;
    if (enable) {
        glEnable(GL_LINE_STIPPLE);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

bool OGLRenderer::IsLineStippleEnabled() { return m_lineStippleEnabled; }

void OGLRenderer::SetLineStipplePattern(uint16_t pattern) {
    m_lineStipplePattern = pattern;
    // glLineStipple takes pattern and factor together, so each setter resends the other stored
    // value.
    glLineStipple(m_lineStippleFactor, m_lineStipplePattern);
}

uint16_t OGLRenderer::GetLineStipplePattern() { return m_lineStipplePattern; }

void OGLRenderer::SetLineStippleFactor(int32_t factor) {
    m_lineStippleFactor = factor;
    glLineStipple(m_lineStippleFactor, m_lineStipplePattern);
}

int32_t OGLRenderer::GetLineStippleFactor() { return m_lineStippleFactor; }

}  // namespace Renderer
