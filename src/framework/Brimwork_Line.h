#pragma once
// A game object that draws one straight segment between two points of its
// own frame, in its modulation colour; layers show their static collision
// segments with it. The segment's points live only in its scene node.

#include "framework/Brimwork_GameObject.h"

namespace Engine {
class Lines;
}

namespace Brimwork {

class Line : public GameObject {
    CORE_DECLARE_OBJECT(Line)
public:
    Line(const Math::Vector2D& start, const Math::Vector2D& end);
    ~Line() override;

    // After the game object's block: start, then end (two floats each).
    void Save(Core::File& file) override;
    // Reads both points and builds a new segment under the node.
    void Load(Core::File& file) override;
    // Copies the modulation colour and the opacity to the segment.
    void SyncSceneNode(float dt) override;

    // The points in the object's frame (z = 0); (0, 0) while there is no
    // segment (an object made by the class registry, before Load).
    void SetStart(const Math::Vector2D& point);
    void SetEnd(const Math::Vector2D& point);
    Math::Vector2D GetStart() const;
    Math::Vector2D GetEnd() const;
    Engine::Lines* GetNode() const { return m_node.Get(); }

protected:
    // The registry's object: no segment until Load.
    Line();
    // A clone: the segment cloned under the new node.
    Line(const Line& prototype);

private:
    void ReplaceNode(Engine::Lines* node);

    Core::SmartPointer<Engine::Lines> m_node;
};

}  // namespace Brimwork
