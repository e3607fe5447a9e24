/*
 * Implements the base scene node. It covers construction and copy, where each controller is cloned
 * and re-owned by the copy, and the node record, which is written and read field for field in one
 * fixed order. It also holds the default update, which runs the hook, then the controllers, then
 * takes the parent's world matrix and grows the parent's box. Controllers keep an uncounted owner
 * pointer, which the destructor resets before releasing them.
 */
#include "engine/Engine_Node.h"

#include <algorithm>

#include "engine/Engine_SceneGraph.h"

namespace Engine {

static Core::ClassRegistrar s_nodeRegistrar("Engine::Node", &Node::Create);

void Node::DefaultUpdateHook(Core::SmartPointer<Node>, float) {}

Node::Node()
    : parent(nullptr),
      boundsToParent(true),
      hudObject(false),
      m_reserved(true),
      m_debugDisplay(false),
      m_visible(true),
      m_updateHook(&DefaultUpdateHook) {}

// The copy keeps the same parent pointer without being in that parent's list. Group's copy
// constructor resets it for copied children. m_listedBy starts null, so a copy may be listed anew.
Node::Node(const Node& other)
    : Core::Object(other),
      worldMatrix(other.worldMatrix),
      parent(other.parent),
      boundsToParent(other.boundsToParent),
      hudObject(other.hudObject),
      m_bounds(other.m_bounds),
      m_reserved(other.m_reserved),
      m_debugDisplay(other.m_debugDisplay),
      m_visible(other.m_visible),
      m_updateHook(other.m_updateHook),
      m_name(other.m_name) {
    for (const auto& controller : other.m_controllers) {
        if (!controller) continue;
        Core::SmartPointer<Controller> copy(static_cast<Controller*>(controller->CreateInstance()));
        AddController(copy);
    }
}

Node::~Node() {
    // Clearing the owner first means a controller held elsewhere never points at a node that is
    // gone.
    for (auto& controller : m_controllers) {
        if (controller) controller->SetOwner(nullptr);
    }
    m_controllers.clear();
}

Core::Object* Node::Create() { return CORE_NEW Node(); }
Core::Object* Node::CreateInstance() { return CORE_NEW Node(*this); }
const char* Node::GetClassName() const { return "Engine::Node"; }

// LoadNode reads these fields in exactly this order, so any change here must be made there too.
// The controllers and update hook are not part of the record.
void Node::SaveNode(Core::File& file) {
    Math::WriteMatrix4x4(file, worldMatrix);
    file.WriteObject(parent);
    Core::WriteBool(file, m_reserved);
    Core::WriteBool(file, boundsToParent);
    Core::WriteBool(file, m_debugDisplay);
    Core::WriteBool(file, m_visible);
    Core::WriteBool(file, hudObject);
    Core::WriteString(file, m_name);
    WriteBoundingVolume(file, m_bounds);
}

// Each read fills its field in the order SaveNode wrote it. A field written and not read would
// shift every read after it.
void Node::LoadNode(Core::File& file) {
    Math::ReadMatrix4x4(file, worldMatrix);
    Core::ReadObjectReference<Node>(file, parent);
    Core::ReadBool(file, m_reserved);
    Core::ReadBool(file, boundsToParent);
    Core::ReadBool(file, m_debugDisplay);
    Core::ReadBool(file, m_visible);
    Core::ReadBool(file, hudObject);
    Core::ReadString(file, m_name);
    ReadBoundingVolume(file, m_bounds);
}

void Node::Save(Core::File& file) { SaveNode(file); }
void Node::Load(Core::File& file) { LoadNode(file); }

void Node::CallUpdateHook(float dt) {
    // The default hook does nothing; skipping it spares a reference round
    // trip that would end a node nobody holds yet.
    if (m_updateHook == &DefaultUpdateHook) return;
    m_updateHook(Core::SmartPointer<Node>(this), dt);
}

Core::SmartPointer<Node> Node::FindByName(const Core::String& name) {
    if (m_name == name) return Core::SmartPointer<Node>(this);
    return Core::SmartPointer<Node>();
}

void Node::Update(float dt) {
    CallUpdateHook(dt);
    UpdateControllers(dt);
    // Only the root goes without a parent; a detached node keeps its matrix.
    if (!parent) return;
    // The matrix is copied, not multiplied, so a plain node sits exactly where its parent does.
    worldMatrix = parent->worldMatrix;
    // A plain node merges its box as soon as it updates. Group::Update instead merges into its
    // parent only after its own children have grown its box.
    if (boundsToParent) parent->m_bounds.Merge(m_bounds);
}

void Node::Draw() {
    // With debug display on, the box's mesh is rebuilt on every draw.
    if (m_debugDisplay) m_bounds.RefreshMesh();
}

void Node::UpdateControllers(float dt) {
    // The list may change while its controllers run: re-read its length.
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        // The counted copy keeps the controller alive if its own Update removes it from the list.
        Core::SmartPointer<Controller> controller = m_controllers[i];
        if (controller) controller->Update(dt);
    }
}

bool Node::IsOutsideView(const Math::BoundingVolume& worldBox) const {
    // A HUD object is drawn in screen space, so the view volume does not apply to it.
    if (hudObject) return false;
    const SceneGraph* scene = SceneGraph::GetCurrent();
    return scene && scene->GetViewVolume().IsBoxOutside(worldBox);
}

void Node::SetVisible(bool visible, bool recursive) {
    if (recursive) SetVisibleRecursive(visible);
    else m_visible = visible;
}

void Node::SetDebugDisplay(bool debugDisplay, bool recursive) {
    if (recursive) SetDebugDisplayRecursive(debugDisplay);
    else m_debugDisplay = debugDisplay;
}

void Node::AddController(const Core::SmartPointer<Controller>& controller) {
    // Null is ignored, and duplicates are found by pointer identity in a linear scan, so adding n
    // controllers costs about n squared comparisons.
    if (!controller) return;
    for (const auto& existing : m_controllers) {
        if (existing.Get() == controller.Get()) return;
    }
    m_controllers.push_back(controller);
    // The controller is listed before SetOwner calls its OnAttach, so it already appears among the
    // node's controllers there.
    controller->SetOwner(this);
}

}  // namespace Engine
