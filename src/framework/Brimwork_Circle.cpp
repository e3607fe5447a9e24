#include "framework/Brimwork_Circle.h"

#include "engine/Engine_Circle.h"
#include "engine/Engine_TransformationGroup.h"

namespace Brimwork {

namespace {
constexpr int32_t OUTLINE_STEP_DEGREES = 5;
}

Circle::Circle(float radius) : m_radius(radius), m_node(CORE_NEW Engine::Circle(radius, OUTLINE_STEP_DEGREES)) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

Circle::~Circle() = default;

void Circle::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    m_node->color = m_modulationColor;
    m_node->opacity = m_opacity;
}

}  // namespace Brimwork
