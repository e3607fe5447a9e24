#pragma once
// The base of everything in the scene graph: a world matrix, a link to the
// parent group, a bounding box, display flags, a name, an update hook and
// controllers. Its virtual operations fix how the tree is updated, drawn,
// searched and copied.

#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_BoundingVolume.h"
#include "engine/Engine_Mesh.h"
#include "math/Math_Frustum.h"
#include "math/Math_Matrix4x4.h"

namespace Engine {

class Node;
class SceneGraph;

// What a node is, as Node::GetNodeType answers; every other kind of node is
// NODE_PLAIN.
enum NodeType : int32_t {
    NODE_PLAIN = 0,
    NODE_CAMERA = 1,
    NODE_GROUP = 3,
    NODE_TRANSFORMATION_GROUP = 4,
    NODE_SCENE_GRAPH = 5,
};

// What a node expects of a controller: an owner and a per-frame update.
class Controller : public Core::Object {
public:
    Controller() : m_owner(nullptr) {}
    Controller(const Controller& other) : Core::Object(other), m_owner(nullptr) {}

    virtual void OnAttach(Node* owner) { (void)owner; }
    virtual void Update(float dt) { (void)dt; }

    // Stores the owner, then tells the controller.
    void SetOwner(Node* owner) {
        m_owner = owner;
        OnAttach(owner);
    }
    Node* GetOwner() const { return m_owner; }

private:
    Node* m_owner;  // not counted
};

class Node : public Core::Object {
public:
    // Called first in every update with a counted reference to the node.
    using UpdateHook = void (*)(Core::SmartPointer<Node> node, float dt);
    static void DefaultUpdateHook(Core::SmartPointer<Node> node, float dt);

    Node();
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    ~Node() override;

    static Core::Object* Create();
    Core::Object* CreateInstance() override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Node)); }

    // A NodeType.
    virtual int32_t GetNodeType() { return NODE_PLAIN; }
    virtual bool IsLeaf() { return true; }
    virtual void OnSceneGraphChanged(SceneGraph* sceneGraph) { (void)sceneGraph; }
    virtual Math::Matrix4x4 GetWorldMatrix() { return worldMatrix; }
    virtual Core::SmartPointer<Node> FindByName(const Core::String& name);
    virtual void Notify() {}
    virtual void Update(float dt);
    virtual void Render(const Math::Frustum& viewVolume) { (void)viewVolume; }
    virtual void Draw();
    virtual void DrawTree() {}
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    virtual void SetVisibleRecursive(bool visible) { m_visible = visible; }
    virtual void SetDebugDisplayRecursive(bool debugDisplay) { m_debugDisplay = debugDisplay; }
    virtual void UpdateControllers(float dt);

    void SetVisible(bool visible, bool recursive);
    bool IsVisible() const { return m_visible; }
    void SetDebugDisplay(bool debugDisplay, bool recursive);
    bool IsDebugDisplay() const { return m_debugDisplay; }
    void SetHUDObject(bool hud) { hudObject = hud; }
    bool IsHUDObject() const { return hudObject; }
    // The culling test of the drawing leaves: whether the world-space box lies
    // wholly outside the current scene graph's view volume. Never for a HUD
    // object, nor when there is no scene graph.
    bool IsOutsideView(const Math::BoundingVolume& worldBox) const;
    Core::String GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }
    BoundingVolume& GetBounds() { return m_bounds; }
    const BoundingVolume& GetBounds() const { return m_bounds; }
    bool GetReservedFlag() const { return m_reserved; }

    void SetUpdateHook(UpdateHook hook) { m_updateHook = hook ? hook : &DefaultUpdateHook; }
    // Appends a controller and makes this node its owner; a controller already
    // listed is not added twice.
    void AddController(const Core::SmartPointer<Controller>& controller);
    int32_t GetControllerCount() const { return static_cast<int32_t>(m_controllers.size()); }
    Controller* GetController(int32_t i) const { return m_controllers[static_cast<size_t>(i)].Get(); }

    // Fields owners read and write directly.
    Math::Matrix4x4 worldMatrix;
    Node* parent;             // the holding group, not counted
    bool boundsToParent;      // each update grows the parent's box to enclose this one
    bool hudObject;           // drawn in screen space, never culled

protected:
    // Node record: matrix, parent reference, five flags, name.
    void SaveNode(Core::File& file);
    void LoadNode(Core::File& file);
    void CallUpdateHook(float dt);

    BoundingVolume m_bounds;
    bool m_reserved;
    bool m_debugDisplay;
    bool m_visible;
    UpdateHook m_updateHook;
    Core::String m_name;
    PoolVector<Core::SmartPointer<Controller>> m_controllers;

private:
    friend class Group;
    // The group whose loaded child list holds this node. A stream could
    // otherwise list a node under two groups or make a group its own
    // descendant, and every later walk of the tree would repeat or recurse
    // without end; loading refuses both.
    Node* m_listedBy = nullptr;
};

}  // namespace Engine
