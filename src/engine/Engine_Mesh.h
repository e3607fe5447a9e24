#pragma once
// Indexed geometry: vertex lists, a 32-bit index list and parts, each a range
// of the indices drawn as one unit. The render queue binds a mesh's lists as
// client arrays (or its buffers, when it has some) and draws one part.

#include <cstdint>
#include <vector>

#include "core/Core_MemoryPool.h"
#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Vector3D.h"

namespace Renderer {
class IRenderer;
class Effect;
class BufferObject;
}  // namespace Renderer

namespace Engine {

template <class T>
using PoolVector = std::vector<T, Core::PoolAllocator<T>>;

class Mesh : public Core::Object {
public:
    // A range of the index list, both ends inclusive.
    struct Part {
        int32_t firstIndex = 0;
        int32_t lastIndex = 0;
        int32_t reserved = -1;
        bool transparent = true;
    };
    struct TextureCoordinate {
        float u, v;
    };

    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    Core::Object* CreateInstance() override;

    void AddPart(const Part& part) { m_parts.push_back(part); }
    void AddPosition(const Math::Vector3D& position) { m_positions.push_back(position); }
    void AddColor(float r, float g, float b, float a) { m_colors.emplace_back(r, g, b, a); }
    void AddTextureCoordinate(float u, float v) { m_textureCoordinates.push_back(TextureCoordinate{u, v}); }
    void AddIndex(uint32_t index) { m_indices.push_back(index); }
    void AddEffect(const Core::SmartPointer<Renderer::Effect>& effect);
    void ReservePositions(int32_t count) { m_positions.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    void ReserveColors(int32_t count) { m_colors.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    void ReserveTextureCoordinates(int32_t count) {
        m_textureCoordinates.reserve(static_cast<size_t>(count > 0 ? count : 0));
    }
    // Overwrite in place; i must name an existing vertex.
    Math::Vector3D* SetPosition(int32_t i, const Math::Vector3D& position);
    void SetColor(int32_t i, float r, float g, float b, float a);
    // i must name an existing part.
    Part* GetPart(int32_t i) { return &m_parts[static_cast<size_t>(i)]; }
    const Part* GetPart(int32_t i) const { return &m_parts[static_cast<size_t>(i)]; }
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    Core::SmartPointer<Renderer::BufferObject> GetVertexBuffer() const;
    Core::SmartPointer<Renderer::BufferObject> GetIndexBuffer() const;
    void SetVertexBuffer(const Core::SmartPointer<Renderer::BufferObject>& buffer);
    void SetIndexBuffer(const Core::SmartPointer<Renderer::BufferObject>& buffer);
    // Empties every list; buffers and primitive type stay.
    void Clear();

    void BindArrays(Renderer::IRenderer* renderer, int32_t part);
    void UnbindArrays(Renderer::IRenderer* renderer, int32_t part);
    void DrawPart(Renderer::IRenderer* renderer, int32_t part);
    void BindBuffers(Renderer::IRenderer* renderer, int32_t part);
    void DrawPartBuffered(Renderer::IRenderer* renderer, int32_t part);
    void UnbindBuffers(Renderer::IRenderer* renderer, int32_t part);

    int32_t GetPrimitiveType() const { return m_primitiveType; }
    void SetPrimitiveType(int32_t type) { m_primitiveType = type; }

    const PoolVector<Math::Vector3D>& GetPositions() const { return m_positions; }
    PoolVector<Math::Vector3D>& GetSecondPositions() { return m_secondPositions; }
    const PoolVector<Math::Vector3D>& GetSecondPositions() const { return m_secondPositions; }
    PoolVector<Math::Vector3D>& GetNormals() { return m_normals; }
    PoolVector<Math::Vector3D>& GetSecondNormals() { return m_secondNormals; }
    const PoolVector<Math::Color>& GetColors() const { return m_colors; }
    PoolVector<Math::Color>& GetSecondaryColors() { return m_secondaryColors; }
    const PoolVector<TextureCoordinate>& GetTextureCoordinates() const { return m_textureCoordinates; }
    const PoolVector<uint32_t>& GetIndices() const { return m_indices; }
    int32_t GetEffectCount() const { return static_cast<int32_t>(m_effects.size()); }
    Renderer::Effect* GetEffect(int32_t i) const { return m_effects[static_cast<size_t>(i)].Get(); }

private:
    PoolVector<Part> m_parts;
    PoolVector<Math::Vector3D> m_positions;
    PoolVector<Math::Vector3D> m_secondPositions;
    PoolVector<Math::Vector3D> m_normals;
    PoolVector<Math::Vector3D> m_secondNormals;
    PoolVector<Math::Color> m_colors;
    PoolVector<Math::Color> m_secondaryColors;
    PoolVector<TextureCoordinate> m_textureCoordinates;
    PoolVector<uint32_t> m_indices;
    PoolVector<Core::SmartPointer<Renderer::Effect>> m_effects;
    Core::SmartPointer<Renderer::BufferObject> m_vertexBuffer;
    Core::SmartPointer<Renderer::BufferObject> m_indexBuffer;
    int32_t m_primitiveType;
};

// The 36 indices of a box over eight corners in the shared corner order:
// twelve triangles, faces +z, +y, -z, -y, +x, -x.
extern const uint32_t BOX_INDICES[36];

}  // namespace Engine
