#pragma once
// Scene nodes that draw line segments in one colour: a free list of segments
// (Engine::Lines) and, in Engine_Circle, a circle's outline. Both hand one
// mesh-less line entry to the render queue per pass.

#include <cstdint>

#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "math/Math_Color.h"
#include "math/Math_Vector3D.h"

namespace Engine {

// What the segment nodes share: the points (segment i runs from point 2i to
// point 2i + 1), the colour and the opacity the segments are drawn with.
// Saved and loaded as a plain node: the points are not part of the record.
class SegmentNode : public Node {
public:
    SegmentNode();
    SegmentNode(const SegmentNode& other);

    // Takes the parent's world matrix; nothing else.
    void Update(float dt) override;
    void Render(const Math::Frustum& viewVolume) override;
    // One line entry over every point, in the node's colour at its opacity.
    // The queue reads the points when it flushes: they must stay put until
    // the end of the pass.
    void Draw() override;
    void DrawTree() override { Draw(); }

    int32_t GetPointCount() const { return static_cast<int32_t>(m_points.size()); }
    int32_t GetSegmentCount() const { return static_cast<int32_t>(m_points.size() / 2); }
    const Math::Vector3D* GetPoints() const { return m_points.data(); }

    // Red, green and blue of the segments; the colour's alpha is not drawn.
    Math::Color color;
    // The alpha the segments are drawn with.
    float opacity;

protected:
    PoolVector<Math::Vector3D> m_points;
};

class Lines : public SegmentNode {
public:
    Lines();
    Lines(const Lines& other);

    Core::Object* CreateInstance() override;

    // Appends start, then end. Every segment takes the node's colour: the
    // colour argument is not kept.
    void AddSegment(const Math::Vector3D& start, const Math::Vector3D& end, const Math::Color& segmentColor);
    // A segment index outside 0..count - 1 changes nothing.
    void SetSegmentStart(int32_t index, const Math::Vector3D& point);
    void SetSegmentEnd(int32_t index, const Math::Vector3D& point);
    // The point's address, or null for an index outside the segments.
    Math::Vector3D* GetSegmentStart(int32_t index);
    Math::Vector3D* GetSegmentEnd(int32_t index);

private:
    Math::Vector3D* PointAt(int32_t segment, int32_t end);
};

}  // namespace Engine
