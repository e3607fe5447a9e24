#pragma once
// A group with a local transform, so a subtree moves, turns and scales as a
// whole: its world matrix is the parent's times its local matrix.

#include "engine/Engine_Group.h"

namespace Renderer {
class Effect;
}

namespace Engine {

class TransformationGroup : public Group {
public:
    TransformationGroup();
    TransformationGroup(const TransformationGroup& other);
    ~TransformationGroup() override;

    static Core::Object* Create();
    Core::Object* CreateInstance() override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(TransformationGroup)); }

    int32_t GetNodeType() override { return NODE_TRANSFORMATION_GROUP; }
    // Parent's stored world matrix times the local matrix, computed fresh.
    Math::Matrix4x4 GetWorldMatrix() override;
    void Update(float dt) override;
    void Draw() override;
    void Notify() override {}

    void SetLocalMatrix(const Math::Matrix4x4& matrix) { m_localMatrix = matrix; }
    Math::Matrix4x4& GetLocalMatrix() { return m_localMatrix; }
    const Math::Matrix4x4& GetReservedMatrixA() const { return m_reservedA; }
    const Math::Matrix4x4& GetReservedMatrixB() const { return m_reservedB; }

private:
    Math::Matrix4x4 m_localMatrix;
    Math::Matrix4x4 m_reservedA;
    Math::Matrix4x4 m_reservedB;
    Core::SmartPointer<Renderer::Effect> m_debugEffect;
};

// Submits a node's debug box: the bounds' mesh in world positions with the
// given blended effect.
void SubmitDebugBox(BoundingVolume& bounds, const Core::SmartPointer<Renderer::Effect>& effect);

}  // namespace Engine
