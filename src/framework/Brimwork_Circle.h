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
    CORE_DECLARE_OBJECT(Circle)
public:
    // The outline has a point every OUTLINE_STEP degrees from 0 to 360
    // inclusive, so it closes on its first point.
    static constexpr int32_t OUTLINE_STEP = 5;

    explicit Circle(float radius);
    ~Circle() override;

    // After the game object's block: the radius (float).
    void Save(Core::File& file) override;
    // Reads the radius and builds a new outline under the node.
    void Load(Core::File& file) override;
    // Copies the modulation colour and the opacity to the outline.
    void SyncSceneNode(float dt) override;

    // Rebuilds the outline; 0 collapses it to the centre point.
    void SetRadius(float radius);
    float GetRadius() const { return m_radius; }
    // Null for an object made by the class registry until it is loaded.
    Engine::Circle* GetNode() const { return m_node.Get(); }

protected:
    // The registry's object: no outline until Load.
    Circle();
    // A clone: the outline cloned under the new node, the radius copied.
    Circle(const Circle& prototype);

private:
    // Puts node under the transformation node in place of the old one.
    void ReplaceNode(Engine::Circle* node);

    Core::SmartPointer<Engine::Circle> m_node;
    float m_radius = 0.0f;
};

}  // namespace Brimwork
