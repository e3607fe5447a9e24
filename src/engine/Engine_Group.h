#pragma once
// A node with an ordered list of children: it carries every tree-wide
// operation (update, draw, search, flags, copy, save) down to them.

#include <vector>

#include "engine/Engine_Node.h"

namespace Engine {

class Group : public Node {
public:
    Group();
    Group(const Group& other);
    ~Group() override;

    static Core::Object* Create();
    Core::Object* CreateInstance() override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Group)); }

    int32_t GetNodeType() override { return NODE_GROUP; }
    bool IsLeaf() override { return false; }
    void OnSceneGraphChanged(SceneGraph* sceneGraph) override;
    Core::SmartPointer<Node> FindByName(const Core::String& name) override;
    void Notify() override;
    void Update(float dt) override;
    void Render(const Math::Frustum& viewVolume) override;
    void Draw() override {}
    void DrawTree() override;
    void SetVisibleRecursive(bool visible) override;
    void SetDebugDisplayRecursive(bool debugDisplay) override;

    // Sets the child's parent, appends it and tells it; null is ignored.
    void AddChild(const Core::SmartPointer<Node>& child);
    // Removes the first entry of that node; its parent link stays.
    void RemoveChild(const Core::SmartPointer<Node>& child);
    void RemoveChild(Node* child);
    // Removes the first entry of each listed node (a node listed n times
    // takes n entries), as RemoveChild of each in turn would, in one pass
    // over the children; the others keep their order.
    void RemoveChildren(const std::vector<Node*>& children);
    // Tells every child, then releases them all.
    void RemoveAllChildren();
    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    Node* GetChild(int32_t i) const {
        return i >= 0 && i < GetChildCount() ? m_children[static_cast<size_t>(i)].Get() : nullptr;
    }

protected:
    void SaveGroup(Core::File& file);
    void LoadGroup(Core::File& file);
    // Whether a loaded child may join this group's list without making the
    // tree repeat a node or contain a cycle.
    bool CanList(const Node* child) const;
    // Update steps 4 and 5 shared by the group kinds.
    void UpdateChildren(float dt);

    PoolVector<Core::SmartPointer<Node>> m_children;
};

}  // namespace Engine
