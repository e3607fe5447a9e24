/*
 * Holds a mesh's vertex, index, part and effect lists and hands them to a renderer. Drawing has
 * two call orders, each run around one part's inclusive index range. The array path is BindArrays,
 * DrawPart, UnbindArrays; the buffer path is BindBuffers, DrawPartBuffered, UnbindBuffers. Copying
 * a mesh copies every list and gives the copy its own clone of each effect, while both meshes
 * refer to the same buffer objects. The static asserts back the Floats helpers, which treat a list
 * of vectors, colours or coordinates as one flat float array.
 */
#include "engine/Engine_Mesh.h"

#include "renderer/Renderer_BufferObject.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

// The lists are handed to the renderer as flat float arrays.
static_assert(sizeof(Math::Vector3D) == 3 * sizeof(float));
static_assert(sizeof(Math::Color) == 4 * sizeof(float));
static_assert(sizeof(Mesh::TextureCoordinate) == 2 * sizeof(float));

const uint32_t BOX_INDICES[36] = {0, 1, 5, 0, 5, 4, 3, 2, 1, 3, 1, 0, 3, 6, 2, 3, 7, 6,
                                  5, 6, 4, 4, 6, 7, 0, 7, 3, 0, 4, 7, 2, 6, 1, 6, 5, 1};

Mesh::Mesh() : m_primitiveType(Renderer::PRIMITIVE_TRIANGLES) {}

// The buffer smart pointers are copied, not cloned, so the copy and the original share their
// vertex and index buffers.
Mesh::Mesh(const Mesh& other)
    : Core::Object(other),
      m_parts(other.m_parts),
      m_positions(other.m_positions),
      m_secondPositions(other.m_secondPositions),
      m_normals(other.m_normals),
      m_secondNormals(other.m_secondNormals),
      m_colors(other.m_colors),
      m_secondaryColors(other.m_secondaryColors),
      m_textureCoordinates(other.m_textureCoordinates),
      m_indices(other.m_indices),
      m_vertexBuffer(other.m_vertexBuffer),
      m_indexBuffer(other.m_indexBuffer),
      m_primitiveType(other.m_primitiveType) {
    // Effects are per mesh: a copy gets its own clones.
    m_effects.reserve(other.m_effects.size());
    for (const auto& effect : other.m_effects) {
        // A null effect stays a null entry, so effect i of the copy matches effect i of the
        // original.
        Core::SmartPointer<Renderer::Effect> clone;
        if (effect) clone = static_cast<Renderer::Effect*>(effect->CreateInstance());
        m_effects.push_back(clone);
    }
}

Mesh::~Mesh() = default;

Core::Object* Mesh::CreateInstance() { return CORE_NEW Mesh(*this); }

void Mesh::AddEffect(const Core::SmartPointer<Renderer::Effect>& effect) { m_effects.push_back(effect); }

// The index is not checked. It must lie in 0..position count - 1, so the positions must be added
// before they are set.
Math::Vector3D* Mesh::SetPosition(int32_t i, const Math::Vector3D& position) {
    Math::Vector3D& target = m_positions[static_cast<size_t>(i)];
    target = position;
    return &target;
}

// As with SetPosition, i must name a colour that was already added.
void Mesh::SetColor(int32_t i, float r, float g, float b, float a) {
    m_colors[static_cast<size_t>(i)] = Math::Color(r, g, b, a);
}

Core::SmartPointer<Renderer::BufferObject> Mesh::GetVertexBuffer() const { return m_vertexBuffer; }
Core::SmartPointer<Renderer::BufferObject> Mesh::GetIndexBuffer() const { return m_indexBuffer; }
void Mesh::SetVertexBuffer(const Core::SmartPointer<Renderer::BufferObject>& buffer) { m_vertexBuffer = buffer; }
void Mesh::SetIndexBuffer(const Core::SmartPointer<Renderer::BufferObject>& buffer) { m_indexBuffer = buffer; }

void Mesh::Clear() {
    m_parts.clear();
    m_positions.clear();
    m_secondPositions.clear();
    m_normals.clear();
    m_secondNormals.clear();
    m_colors.clear();
    m_secondaryColors.clear();
    m_textureCoordinates.clear();
    m_indices.clear();
    m_effects.clear();
}

namespace {
// Each helper returns the address of the first float of the first element. This holds only because
// the static asserts rule out padding.
const float* Floats(const Math::Vector3D* v) { return &v->x; }
const float* Floats(const Math::Color* c) { return &c->r; }
const float* Floats(const Mesh::TextureCoordinate* t) { return &t->u; }
// Narrows a list size to the renderer's 32-bit count.
int32_t Count(size_t size) { return static_cast<int32_t>(size); }
}  // namespace

// A second list, when it is not empty, is bound in place of the first. For example, with 8
// positions and 8 second positions, the renderer gets the second list with count 8. Normals fall
// back the same way and end as null when both lists are empty.
void Mesh::BindArrays(Renderer::IRenderer* renderer, int32_t) {
    // Each array goes with its length so a draw cannot read past it.
    if (!m_secondPositions.empty()) {
        renderer->SetVertexArray(Floats(m_secondPositions.data()), Count(m_secondPositions.size()));
    } else if (!m_positions.empty()) {
        renderer->SetVertexArray(Floats(m_positions.data()), Count(m_positions.size()));
    }
    if (!m_indices.empty()) renderer->SetIndexArray32(m_indices.data(), Count(m_indices.size()));
    if (!m_secondNormals.empty()) {
        renderer->SetNormalArray(Floats(m_secondNormals.data()), Count(m_secondNormals.size()));
    } else if (!m_normals.empty()) {
        renderer->SetNormalArray(Floats(m_normals.data()), Count(m_normals.size()));
    } else {
        renderer->SetNormalArray(nullptr);
    }
    // An empty list is bound as null with count 0, so a draw reads no stale colours.
    renderer->SetColorArray(m_colors.empty() ? nullptr : Floats(m_colors.data()), Count(m_colors.size()));
    renderer->SetSecondaryColorArray(m_secondaryColors.empty() ? nullptr : Floats(m_secondaryColors.data()),
                                     Count(m_secondaryColors.size()));
    renderer->SetTextureCoordinateArray(0, m_textureCoordinates.empty() ? nullptr : Floats(m_textureCoordinates.data()),
                                        Count(m_textureCoordinates.size()));
    renderer->SetPrimitiveType(m_primitiveType);
}

// Clears every array that BindArrays may have set, so the next mesh starts from nothing. The
// primitive type stays as set.
void Mesh::UnbindArrays(Renderer::IRenderer* renderer, int32_t) {
    renderer->SetVertexArray(nullptr);
    renderer->SetIndexArray32(nullptr);
    renderer->SetNormalArray(nullptr);
    renderer->SetColorArray(nullptr);
    renderer->SetSecondaryColorArray(nullptr);
    renderer->SetTextureCoordinateArray(0, nullptr);
}

// Both ends are inclusive. A part from 0 to 35 covers all 36 indices of a box.
void Mesh::DrawPart(Renderer::IRenderer* renderer, int32_t part) {
    const Part& p = m_parts[static_cast<size_t>(part)];
    renderer->DrawRange(p.firstIndex, p.lastIndex);
}

// Only stream 0 is used. The buffers must be set on the mesh beforehand, or null buffers are
// bound.
void Mesh::BindBuffers(Renderer::IRenderer* renderer, int32_t) {
    renderer->SetVertexBuffer(0, m_vertexBuffer);
    renderer->SetIndexBuffer(m_indexBuffer);
}

// Uses the same inclusive range as DrawPart, but over the bound index buffer rather than the
// client index array.
void Mesh::DrawPartBuffered(Renderer::IRenderer* renderer, int32_t part) {
    const Part& p = m_parts[static_cast<size_t>(part)];
    renderer->DrawIndexedPrimitives(Renderer::PRIMITIVE_TRIANGLES, p.firstIndex, p.lastIndex);
}

void Mesh::UnbindBuffers(Renderer::IRenderer* renderer, int32_t) {
    renderer->SetVertexBuffer(0, nullptr);
    renderer->SetIndexBuffer(nullptr);
}

}  // namespace Engine
