#pragma once
// A game object that draws one straight segment between two points of its
// own frame, in its modulation colour; layers show their static collision
// segments with it.

#include "framework/Brimwork_GameObject.h"

namespace Engine {
class Lines;
}

namespace Brimwork {

class Line : public GameObject {
public:
    Line(const Math::Vector2D& a, const Math::Vector2D& b);
    ~Line() override;

    const char* GetClassName() const override { return "Brimwork::Line"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Line)); }
    // Copies the modulation colour and the opacity to the segment.
    void SyncSceneNode(float dt) override;

    Engine::Lines* GetNode() const { return m_node.Get(); }

private:
    Core::SmartPointer<Engine::Lines> m_node;
};

}  // namespace Brimwork
