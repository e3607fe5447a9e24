#pragma once
// The box every scene node carries: a local box in the node's space, a world
// box that follows the node's world matrix, and a small mesh that shows the
// world box when debugging.

#include "core/Core_Object.h"
#include "math/Math_BoundingVolume.h"
#include "math/Math_Matrix4x4.h"

namespace Engine {

class Mesh;

class BoundingVolume {
public:
    BoundingVolume();
    BoundingVolume(const BoundingVolume& other);
    BoundingVolume& operator=(const BoundingVolume& other);
    ~BoundingVolume();

    // Local and world box := box; the debug mesh follows the world box.
    void Set(const Math::BoundingVolume& box);
    // World corners := local corners through the matrix. The world box's centre
    // and planes stay as they were: only corners are read downstream. The
    // same matrix again leaves the corners as they are.
    void Transform(const Math::Matrix4x4& matrix);
    // World box := the box around both world boxes.
    void Merge(const BoundingVolume& other);
    const Math::BoundingVolume& GetBox() const { return m_world; }
    const Math::BoundingVolume& GetLocalBox() const { return m_local; }
    Core::SmartPointer<Mesh> GetMesh() const;
    // The debug mesh's corners := the world box's.
    void RefreshMesh();
    // A fresh debug mesh in the colour (r, g, b, a); the local and world box
    // become the cube from -5 to 5.
    void BuildMesh(float r, float g, float b, float a);

private:
    Math::BoundingVolume m_world;
    Math::BoundingVolume m_local;
    Core::SmartPointer<Mesh> m_mesh;
    // The box the world planes were last built for by Merge (its highest and
    // lowest corners): a merge that ends on the same box keeps them, since
    // Transform moves corners only. Cleared when the planes come from elsewhere.
    bool m_planesKnown = false;
    Math::Vector3D m_planesHigh;
    Math::Vector3D m_planesLow;
    // The matrix the world corners are the local ones through, while they are:
    // forgotten when the local box changes or a merge moves the corners.
    bool m_transformKnown = false;
    Math::Matrix4x4 m_transformedBy;
};

// Stream forms of a bounding volume: nothing is written or read, so a loaded
// node starts from a new node's box.
Core::File& WriteBoundingVolume(Core::File& file, const BoundingVolume& volume);
Core::File& ReadBoundingVolume(Core::File& file, BoundingVolume& volume);

}  // namespace Engine
