/*
 * Implements the segment nodes. SegmentNode copies its points with the node, takes its parent's
 * matrix on update and draws by submitting one line entry to the render queue. Lines keeps two
 * points per segment, and PointAt turns a segment index and an end (0 start, 1 end) into a point's
 * address.
 */
#include "engine/Engine_Lines.h"

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Engine {

SegmentNode::SegmentNode() : color(1.0f, 1.0f, 1.0f, 1.0f), opacity(1.0f) {}

SegmentNode::SegmentNode(const SegmentNode& other)
    : Node(other), color(other.color), opacity(other.opacity), m_points(other.m_points) {}

void SegmentNode::Update(float) {
    // Only the root goes without a parent; a detached node keeps its matrix.
    if (parent) worldMatrix = parent->worldMatrix;
}

void SegmentNode::Render(const Math::Frustum&) { Draw(); }

void SegmentNode::Draw() {
    // An empty list has no first point to hand over, so nothing is queued.
    if (!IsVisible() || m_points.empty()) return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    RenderEntry entry;
    entry.worldMatrix = worldMatrix;
    entry.color = Math::Color(color.r, color.g, color.b, opacity);
    // The queue gets the first point's x and reads the points as consecutive floats, three per
    // point, which Engine_Mesh's static asserts guarantee.
    entry.vertexArray = &m_points.data()->x;
    entry.vertexCount = static_cast<int32_t>(m_points.size());
    entry.primitiveType = Renderer::PRIMITIVE_LINES;
    entry.screenSpace = hudObject;
    queue->Submit(entry);
}

Lines::Lines() {}

Lines::Lines(const Lines& other) : SegmentNode(other) {}

Core::Object* Lines::CreateInstance() { return CORE_NEW Lines(*this); }

void Lines::AddSegment(const Math::Vector3D& start, const Math::Vector3D& end, const Math::Color&) {
    m_points.push_back(start);
    m_points.push_back(end);
}

Math::Vector3D* Lines::PointAt(int32_t segment, int32_t end) {
    if (segment < 0 || segment >= GetSegmentCount()) return nullptr;
    // Only the segment index is checked, so the end must be 0 or 1, as both callers pass. For
    // example, segment 3 with end 1 is point 3 * 2 + 1 = 7.
    return &m_points[static_cast<size_t>(segment) * 2 + static_cast<size_t>(end)];
}

void Lines::SetSegmentStart(int32_t index, const Math::Vector3D& point) {
    if (Math::Vector3D* p = PointAt(index, 0)) *p = point;
}

void Lines::SetSegmentEnd(int32_t index, const Math::Vector3D& point) {
    if (Math::Vector3D* p = PointAt(index, 1)) *p = point;
}

Math::Vector3D* Lines::GetSegmentStart(int32_t index) { return PointAt(index, 0); }
Math::Vector3D* Lines::GetSegmentEnd(int32_t index) { return PointAt(index, 1); }

}  // namespace Engine
