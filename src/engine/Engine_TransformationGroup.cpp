/*
 * Gives a group its own transform. Update derives the world matrix from the parent's stored matrix
 * and the local one before updating the children, so each child reads a current parent matrix.
 * Save and Load append three matrices after the group record in one fixed order. Draw shows only
 * an optional debug box, through SubmitDebugBox.
 */
#include "engine/Engine_TransformationGroup.h"

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Engine {

static Core::ClassRegistrar s_transformationGroupRegistrar("Engine::TransformationGroup",
                                                           &TransformationGroup::Create);

// Each instance, copies included, makes its own blended effect for the debug box.
TransformationGroup::TransformationGroup() : m_debugEffect(Renderer::Effect::CreateBlendedEffect()) {}

TransformationGroup::TransformationGroup(const TransformationGroup& other)
    : Group(other), m_localMatrix(other.m_localMatrix), m_debugEffect(Renderer::Effect::CreateBlendedEffect()) {}

TransformationGroup::~TransformationGroup() = default;

Core::Object* TransformationGroup::Create() { return CORE_NEW TransformationGroup(); }
Core::Object* TransformationGroup::CreateInstance() { return CORE_NEW TransformationGroup(*this); }
const char* TransformationGroup::GetClassName() const { return "Engine::TransformationGroup"; }

// After the group record come the local matrix and then the two reserved matrices; Load reads them
// in the same order.
void TransformationGroup::Save(Core::File& file) {
    SaveGroup(file);
    Math::WriteMatrix4x4(file, m_localMatrix);
    Math::WriteMatrix4x4(file, m_reservedA);
    Math::WriteMatrix4x4(file, m_reservedB);
}

void TransformationGroup::Load(Core::File& file) {
    LoadGroup(file);
    Math::ReadMatrix4x4(file, m_localMatrix);
    Math::ReadMatrix4x4(file, m_reservedA);
    Math::ReadMatrix4x4(file, m_reservedB);
}

// Reads the parent's worldMatrix as stored, so the result lags until the parent's Update has run
// this frame.
Math::Matrix4x4 TransformationGroup::GetWorldMatrix() {
    if (parent) return parent->worldMatrix * m_localMatrix;
    return m_localMatrix;
}

void TransformationGroup::Update(float dt) {
    CallUpdateHook(dt);
    UpdateControllers(dt);
    // Controllers run first so their changes to the local matrix count this frame; the world
    // matrix is set before the children update because they read it.
    worldMatrix = parent ? parent->worldMatrix * m_localMatrix : m_localMatrix;
    // The bounds move into world space before the children update; during that update a child of
    // this kind with boundsToParent merges its bounds into these.
    m_bounds.Transform(worldMatrix);
    UpdateChildren(dt);
    // Merged only after the children, so the parent gets a box covering this whole subtree.
    if (parent && boundsToParent) parent->GetBounds().Merge(m_bounds);
}

void TransformationGroup::Draw() {
    if (m_debugDisplay) SubmitDebugBox(m_bounds, m_debugEffect);
}

void SubmitDebugBox(BoundingVolume& bounds, const Core::SmartPointer<Renderer::Effect>& effect) {
    // The mesh is rebuilt from the current bounds before it is handed over.
    bounds.RefreshMesh();
    RenderQueue* queue = RenderQueue::GetInstance();
    // Without a render queue nothing is drawn.
    if (!queue) return;
    RenderEntry entry;
    entry.effect = effect;
    entry.mesh = bounds.GetMesh();
    entry.partIndex = 0;
    entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    queue->Submit(entry);
}

}  // namespace Engine
