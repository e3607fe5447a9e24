/*
 * Keeps a Line's one segment as an Engine::Lines child of the object's transformation node. The
 * constructors and Load build a fresh segment with NewSegment and hand it to ReplaceNode, which
 * swaps it in under the node; the setters and getters work on segment 0 of that child. Save writes
 * the points read back from it.
 */
#include "framework/Brimwork_Line.h"

#include "core/Core_File.h"
#include "engine/Engine_Lines.h"
#include "engine/Engine_TransformationGroup.h"
#include "math/Math_Vector3D.h"

namespace Brimwork {

namespace {

const Math::Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);

Engine::Lines* NewSegment(const Math::Vector2D& start, const Math::Vector2D& end) {
    auto* node = CORE_NEW Engine::Lines();
    node->AddSegment(Math::Vector3D(start.x, start.y, 0.0f), Math::Vector3D(end.x, end.y, 0.0f), WHITE);
    return node;
}

// Null, meaning no segment, maps to the origin.
Math::Vector2D Flat(const Math::Vector3D* point) {
    return point ? Math::Vector2D(point->x, point->y) : Math::Vector2D(0.0f, 0.0f);
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(Line, "Brimwork::Line")

Line::Line() = default;

Line::Line(const Math::Vector2D& start, const Math::Vector2D& end) { ReplaceNode(NewSegment(start, end)); }

Line::Line(const Line& prototype) : GameObject(prototype) {
    // A prototype without a segment gives a clone without one as well.
    if (prototype.m_node) ReplaceNode(static_cast<Engine::Lines*>(prototype.m_node->CreateInstance()));
}

Line::~Line() = default;

void Line::ReplaceNode(Engine::Lines* node) {
    // The old segment is detached before the swap, so the node never carries two.
    if (m_node) m_transformationNode->RemoveChild(m_node.Get());
    m_node = node;
    if (m_node) m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

void Line::SetStart(const Math::Vector2D& point) {
    if (m_node) m_node->SetSegmentStart(0, Math::Vector3D(point.x, point.y, 0.0f));
}

void Line::SetEnd(const Math::Vector2D& point) {
    if (m_node) m_node->SetSegmentEnd(0, Math::Vector3D(point.x, point.y, 0.0f));
}

Math::Vector2D Line::GetStart() const { return Flat(m_node ? m_node->GetSegmentStart(0) : nullptr); }

Math::Vector2D Line::GetEnd() const { return Flat(m_node ? m_node->GetSegmentEnd(0) : nullptr); }

void Line::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    if (m_node) CopyAppearance(m_node->color, m_node->opacity);
}

void Line::Save(Core::File& file) {
    GameObject::Save(file);
    Math::WriteVector2D(file, GetStart());
    Math::WriteVector2D(file, GetEnd());
}

void Line::Load(Core::File& file) {
    GameObject::Load(file);
    Math::Vector2D start;
    Math::Vector2D end;
    Math::ReadVector2D(file, start);
    Math::ReadVector2D(file, end);
    // On a failed read the current segment is kept rather than rebuilt from partial points.
    if (file.HasFailed()) return;
    ReplaceNode(NewSegment(start, end));
    // Re-applies the object's current visibility after the swap.
    SetVisible(GetVisible());
}

}  // namespace Brimwork
