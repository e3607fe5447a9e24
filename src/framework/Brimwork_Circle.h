#pragma once
// A game object that draws a circle's outline of a given radius around its
// position, in its modulation colour; layers show their static collision
// circles with it.

#include "framework/Brimwork_GameObject.h"

namespace Engine {
class Circle;
}

namespace Brimwork {

class Circle : public GameObject {
public:
    // The outline has a point every 5 degrees.
    explicit Circle(float radius);
    ~Circle() override;

    const char* GetClassName() const override { return "Brimwork::Circle"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Circle)); }
    // Copies the modulation colour and the opacity to the outline.
    void SyncSceneNode(float dt) override;

    float GetRadius() const { return m_radius; }
    Engine::Circle* GetNode() const { return m_node.Get(); }

private:
    float m_radius;
    Core::SmartPointer<Engine::Circle> m_node;
};

}  // namespace Brimwork
