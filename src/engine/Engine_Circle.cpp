/*
 * Fills a segment node's point list with a circle: each step rotates the start point about z and
 * appends the previous point and the new one as one segment.
 */
#include "engine/Engine_Circle.h"

#include "math/Math_Matrix4x4.h"

namespace Engine {

Circle::Circle(float radius, int32_t stepDegrees) {
    color = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
    opacity = 1.0f;
    BuildOutline(radius, stepDegrees);
    color = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
    opacity = 1.0f;
}

Circle::Circle(const Circle& other) : SegmentNode(other) {}

Core::Object* Circle::CreateInstance() { return CORE_NEW Circle(*this); }

void Circle::BuildOutline(float radius, int32_t stepDegrees) {
    m_points.clear();
    if (stepDegrees <= 0) return;
    const Math::Vector3D start(radius, 0.0f, 0.0f);
    Math::Vector3D previous = start;
    // Example: a step of 90 visits 0, 90, 180, 270 and 360, giving 5 segments and 10 points. A
    // step of 7 stops at 357, three degrees short of closing.
    m_points.reserve(static_cast<size_t>(360 / stepDegrees + 1) * 2);
    for (int64_t angle = 0; angle <= 360; angle += stepDegrees) {
        const Math::Vector3D p = Math::Matrix4x4::RotationZ(static_cast<float>(angle)).TransformPoint(start);
        m_points.push_back(previous);
        m_points.push_back(p);
        previous = p;
    }
}

}  // namespace Engine
