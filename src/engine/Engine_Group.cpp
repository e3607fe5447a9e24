#include "engine/Engine_Group.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Engine {

static Core::ClassRegistrar s_groupRegistrar("Engine::Group", &Group::Create);

Group::Group() = default;

Group::Group(const Group& other) : Node(other) {
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children) {
        if (!child) continue;
        Core::SmartPointer<Node> copy(static_cast<Node*>(child->CreateInstance()));
        copy->parent = this;
        m_children.push_back(copy);
    }
}

Group::~Group() {
    for (const auto& child : m_children) {
        if (child && child->m_listedBy == this) child->m_listedBy = nullptr;
    }
    m_children.clear();
}

Core::Object* Group::Create() { return CORE_NEW Group(); }
Core::Object* Group::CreateInstance() { return CORE_NEW Group(*this); }
const char* Group::GetClassName() const { return "Engine::Group"; }

void Group::SaveGroup(Core::File& file) {
    SaveNode(file);
    Core::WriteUInt32(file, static_cast<uint32_t>(m_children.size()));
    for (const auto& child : m_children) file.WriteObject(child.Get());
}

void Group::LoadGroup(Core::File& file) {
    LoadNode(file);
    // Every child takes at least its presence byte.
    int32_t count = 0;
    if (!Core::ReadCount(file, count, 1)) return;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        // A failure frees what the read made; the group keeps only the
        // children read before it.
        Node* child = Core::ReadObjectOf<Node>(file);
        if (file.HasFailed()) break;
        if (child && !CanList(child)) {
            // Listed twice, or an ancestor of this group: a tree never has
            // either, so the stream is damaged. The node is held elsewhere.
            file.SetFailed();
            break;
        }
        if (child) child->m_listedBy = this;
        m_children.push_back(Core::SmartPointer<Node>(child));
    }
}

bool Group::CanList(const Node* child) const {
    if (child->m_listedBy) return false;
    for (const Node* up = this; up; up = up->m_listedBy) {
        if (up == child) return false;
    }
    return true;
}

void Group::Save(Core::File& file) { SaveGroup(file); }
void Group::Load(Core::File& file) { LoadGroup(file); }

void Group::OnSceneGraphChanged(SceneGraph* sceneGraph) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->OnSceneGraphChanged(sceneGraph);
    }
}

Core::SmartPointer<Node> Group::FindByName(const Core::String& name) {
    if (m_name == name) return Core::SmartPointer<Node>(this);
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!m_children[i]) continue;
        Core::SmartPointer<Node> found = m_children[i]->FindByName(name);
        if (found) return found;
    }
    return Core::SmartPointer<Node>();
}

void Group::Notify() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->Notify();
    }
}

namespace {
// Nodes are large (about a kilobyte) and a group of many children touches
// each once per walk, so a walk waits on memory for every child: the child a
// few places ahead is asked for while this one is worked on. The lines asked
// for cover a node, its box and the fields of the common kinds.
constexpr size_t PREFETCH_AHEAD = 4;
constexpr size_t PREFETCH_LINES = 18;

inline void PrefetchAhead(const PoolVector<Core::SmartPointer<Node>>& children, size_t i) {
    if (i + PREFETCH_AHEAD >= children.size()) return;
    const char* node = reinterpret_cast<const char*>(children[i + PREFETCH_AHEAD].Get());
    if (!node) return;
    for (size_t line = 0; line < PREFETCH_LINES; ++line) __builtin_prefetch(node + 64 * line);
}
}  // namespace

void Group::UpdateChildren(float dt) {
    // Children may be added or removed while they update: re-read the end.
    for (size_t i = 0; i < m_children.size(); ++i) {
        PrefetchAhead(m_children, i);
        Core::SmartPointer<Node> child = m_children[i];
        if (child) child->Update(dt);
    }
}

void Group::Update(float dt) {
    CallUpdateHook(dt);
    UpdateControllers(dt);
    if (parent) worldMatrix = parent->worldMatrix;
    m_bounds.Transform(worldMatrix);
    UpdateChildren(dt);
    if (parent && boundsToParent) parent->GetBounds().Merge(m_bounds);
}

void Group::Render(const Math::Frustum&) { DrawTree(); }

void Group::DrawTree() {
    Draw();
    for (size_t i = 0; i < m_children.size(); ++i) {
        PrefetchAhead(m_children, i);
        Core::SmartPointer<Node> child = m_children[i];
        if (child) child->DrawTree();
    }
}

void Group::SetVisibleRecursive(bool visible) {
    m_visible = visible;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->SetVisibleRecursive(visible);
    }
}

void Group::SetDebugDisplayRecursive(bool debugDisplay) {
    m_debugDisplay = debugDisplay;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->SetDebugDisplayRecursive(debugDisplay);
    }
}

void Group::AddChild(const Core::SmartPointer<Node>& child) {
    if (!child) return;
    child->parent = this;
    m_children.push_back(child);
    child->OnAttach();
}

void Group::RemoveChild(const Core::SmartPointer<Node>& child) { RemoveChild(child.Get()); }

void Group::RemoveChild(Node* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->Get() == child) {
            // Keep the node alive until it has left the list.
            Core::SmartPointer<Node> keep = *it;
            m_children.erase(it);
            return;
        }
    }
}

namespace {

// The nodes leaving a group, each with the entries it still takes: an
// open-addressed table of pointers, so that a look-up touches neither the
// heap nor the node.
class LeavingNodes {
public:
    explicit LeavingNodes(const std::vector<Node*>& nodes) {
        size_t capacity = 16;
        m_shift = 60;
        while (capacity < 2 * nodes.size()) {
            capacity *= 2;
            --m_shift;
        }
        m_mask = capacity - 1;
        m_keys.assign(capacity, nullptr);
        m_counts.assign(capacity, 0);
        for (const Node* node : nodes) {
            if (!node) {
                ++m_nulls;
                continue;
            }
            const size_t slot = Find(node);
            m_keys[slot] = node;
            ++m_counts[slot];
        }
    }
    // Whether the entry leaves; each node takes as many entries as it was
    // named.
    bool Take(const Node* node) {
        if (!node) return m_nulls > 0 && m_nulls-- > 0;
        const size_t slot = Find(node);
        if (m_keys[slot] != node || m_counts[slot] == 0) return false;
        --m_counts[slot];
        return true;
    }

private:
    size_t Find(const Node* node) const {
        // Fibonacci hashing: the top bits of the product.
        size_t slot = static_cast<size_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) *
                                          0x9E3779B97F4A7C15ull >> m_shift);
        while (m_keys[slot] && m_keys[slot] != node) slot = (slot + 1) & m_mask;
        return slot;
    }

    std::vector<const Node*> m_keys;
    std::vector<size_t> m_counts;
    size_t m_mask = 0;
    unsigned m_shift = 60;
    size_t m_nulls = 0;
};

}  // namespace

void Group::RemoveChildren(const std::vector<Node*>& children) {
    if (children.empty()) return;
    // Each removal on its own would walk the list and close it up behind
    // the entry: many children leaving a long list would cost its square.
    LeavingNodes leaving(children);
    // The nodes stay alive until the list is whole again.
    PoolVector<Core::SmartPointer<Node>> released;
    released.reserve(std::min(children.size(), m_children.size()));
    size_t kept = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (leaving.Take(m_children[i].Get())) {
            released.push_back(m_children[i]);
            continue;
        }
        if (kept != i) m_children[kept] = m_children[i];
        ++kept;
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(kept), m_children.end());
}

void Group::RemoveAllChildren() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]) m_children[i]->OnDetach();
    }
    PoolVector<Core::SmartPointer<Node>> released;
    released.swap(m_children);
}

}  // namespace Engine
