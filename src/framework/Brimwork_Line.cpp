#include "framework/Brimwork_Line.h"

#include "engine/Engine_Lines.h"
#include "engine/Engine_TransformationGroup.h"
#include "math/Math_Vector3D.h"

namespace Brimwork {

Line::Line(const Math::Vector2D& a, const Math::Vector2D& b) : m_node(CORE_NEW Engine::Lines()) {
    m_node->AddSegment(Math::Vector3D(a.x, a.y, 0.0f), Math::Vector3D(b.x, b.y, 0.0f), m_modulationColor);
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

Line::~Line() = default;

void Line::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    m_node->color = m_modulationColor;
    m_node->opacity = m_opacity;
}

}  // namespace Brimwork
