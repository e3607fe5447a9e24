/*
 * Keeps an outline node under the object's transformation node: the radius constructor, the clone
 * and Load each install one through ReplaceNode, SetRadius rebuilds it in place, and SyncSceneNode
 * copies the appearance to it after the object's own sync. The registry's object has no node until
 * Load, so each use checks for null.
 */
#include "framework/Brimwork_Circle.h"

#include "core/Core_File.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_TransformationGroup.h"

namespace Brimwork {

CORE_IMPLEMENT_CLONED_OBJECT(Circle, "Brimwork::Circle")

Circle::Circle() = default;

Circle::Circle(float radius) : m_radius(radius) { ReplaceNode(CORE_NEW Engine::Circle(radius, OUTLINE_STEP)); }

Circle::Circle(const Circle& prototype) : GameObject(prototype), m_radius(prototype.m_radius) {
    // A prototype without an outline gives a clone without one.
    if (prototype.m_node) ReplaceNode(static_cast<Engine::Circle*>(prototype.m_node->CreateInstance()));
}

Circle::~Circle() = default;

void Circle::ReplaceNode(Engine::Circle* node) {
    // The old outline is taken out first, so only one outline ever hangs under the node.
    if (m_node) m_transformationNode->RemoveChild(m_node.Get());
    m_node = node;
    if (m_node) m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

void Circle::SetRadius(float radius) {
    m_radius = radius;
    if (m_node) m_node->BuildOutline(radius, OUTLINE_STEP);
}

void Circle::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    if (m_node) CopyAppearance(m_node->color, m_node->opacity);
}

void Circle::Save(Core::File& file) {
    GameObject::Save(file);
    Core::WriteFloat(file, m_radius);
}

void Circle::Load(Core::File& file) {
    GameObject::Load(file);
    float radius = 0.0f;
    Core::ReadFloat(file, radius);
    // A failed read keeps the old radius and outline.
    if (file.HasFailed()) return;
    m_radius = radius;
    ReplaceNode(CORE_NEW Engine::Circle(radius, OUTLINE_STEP));
    // Sets the current visibility again so that it reaches the new outline.
    SetVisible(GetVisible());
}

}  // namespace Brimwork
