/*
 * Implements the base control: geometry computed down the tree, effective state gathered up the
 * parent chain, tree edits that refuse loops, detaching through the GUI root, and a save/load
 * pair. A control's rectangle comes from its absolute position, and its clipped rectangles are cut
 * by the parent's clipped ones, so a parent must be refreshed before its children, as
 * RefreshRectangles does. Children are held by reference in m_children, m_pendingRemovals and
 * m_tabOrder, while m_parent, m_lastAddedChild and m_selectedChild are bare pointers. Load reads
 * fields in exactly the order Save writes them, and checks every loaded link before keeping it; a
 * failed read cuts all links.
 */
#include "gui/Gui_Control.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_StringRenderContext.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Lists.h"
#include "gui/Gui_Paths.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(Control, "GUI::Control")

namespace {

// Longest parent chain a loaded control may have: far beyond any real tree,
// short enough that a damaged stream cannot make the check run long.
constexpr int32_t kMaximumLoadedDepth = 1 << 16;

}  // namespace

// With no parent yet, RefreshRectangles leaves the clipped rectangles equal to the unclipped ones.
Control::Control(const Math::Vector2D& position, float width, float height)
    : m_position(position), m_width(width), m_height(height) {
    m_cursor = CORE_NEW Cursor(GetCursorFile("Arrow.png"));
    m_cursor->SetHotSpot(Math::Vector2D(0.0f, 32.0f));
    m_textContext = CORE_NEW Engine::StringRenderContext();
    RefreshRectangles();
    m_depth = 0.0f;
}

Control::~Control() {
    // The root and the children keep this control without a reference: a
    // control that dies must not be reached through them afterwards.
    if (HUD* hud = GetHUD()) hud->ForgetControl(this);
    // Pending removals and the tab order can hold children too; a back link is cleared only while
    // it still points here.
    for (ControlList* list : {&m_children, &m_pendingRemovals, &m_tabOrder}) {
        for (const auto& child : *list) {
            if (child && child->m_parent == this) child->m_parent = nullptr;
        }
    }
}

// ----------------------------------------------------------------- geometry

Math::Vector2D Control::GetAbsolutePosition() {
    // Each ancestor adds its own position and its client offset. Example: root at (10, 20) with
    // client offset (2, 3), child at (5, 5): the child is at (17, 28).
    if (!m_parent) return m_position;
    return m_parent->GetAbsolutePosition() + m_parent->GetClientOffset() + m_position;
}

void Control::SetPosition(const Math::Vector2D& position) {
    m_position = position;
    // Children are placed before this control's rectangles change, so this pass clips them against
    // the old rectangles; the refresh at the end corrects that.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UpdatePosition();
    const Math::Vector2D absolute = GetAbsolutePosition();
    m_rectangle = NRectangle(absolute.x, absolute.y, m_width, m_height);
    UpdateClientRectangle();
    ClipRectangles();
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshRectangles();
}

void Control::UpdatePosition() {
    // A root's own rectangles are not recomputed here, only its children's.
    if (m_parent) SetPosition(m_position);
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UpdatePosition();
}

void Control::SetWidth(float width) {
    m_width = width;
    // The rectangles are not recomputed here; only OnResize runs.
    OnResize();
}

void Control::SetHeight(float height) {
    m_height = height;
    OnResize();
}

void Control::SetControlSize(float width, float height) {
    m_width = width;
    m_height = height;
    OnResize();
}

NRectangle Control::GetDrawClipRectangle() {
    // A root draws within the whole screen; a child draws within the parent rectangle its clip
    // mode names.
    if (!m_parent) return NRectangle(0.0f, 0.0f, GetScreenWidth(), GetScreenHeight());
    return m_clipMode == CLIP_PARENT_CLIENT ? m_parent->m_clippedClientRectangle : m_parent->m_clippedRectangle;
}

void Control::RefreshRectangles() {
    const Math::Vector2D absolute = GetAbsolutePosition();
    m_rectangle = NRectangle(absolute.x, absolute.y, m_width, m_height);
    UpdateClientRectangle();
    ClipRectangles();
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshRectangles();
}

void Control::ClipRectangles() {
    m_clippedRectangle = m_rectangle;
    m_clippedClientRectangle = m_clientRectangle;
    // With CLIP_NONE, or for a root, the clipped rectangles stay equal to the unclipped ones.
    if (m_clipMode == CLIP_NONE || !m_parent) return;
    const NRectangle clip = m_clipMode == CLIP_PARENT_CLIENT ? m_parent->m_clippedClientRectangle
                            : m_clipMode == CLIP_PARENT      ? m_parent->m_clippedRectangle
                                                             : NRectangle();
    // A rectangle lying wholly outside the clip becomes an empty NRectangle instead of keeping a
    // stale value.
    if (!NRectangle::Intersect(m_clippedRectangle, m_rectangle, clip)) m_clippedRectangle = NRectangle();
    if (!NRectangle::Intersect(m_clippedClientRectangle, m_clientRectangle, clip)) m_clippedClientRectangle = NRectangle();
}

bool Control::HitTest() {
    if (!IsEffectivelyVisible()) return false;
    const Math::Vector2D absolute = GetAbsolutePosition();
    // Built from the current absolute position rather than m_rectangle, so a move whose refresh
    // has not run yet still hits where the control now is.
    NRectangle candidate(absolute.x, absolute.y, m_width, m_height);
    if (m_parent && (m_clipMode == CLIP_PARENT_CLIENT || m_clipMode == CLIP_PARENT)) {
        const NRectangle& clip =
            m_clipMode == CLIP_PARENT_CLIENT ? m_parent->m_clippedClientRectangle : m_parent->m_clippedRectangle;
        if (!NRectangle::Intersect(candidate, candidate, clip)) return false;
    }
    const Math::Vector2D mouse = GetMousePosition();
    return candidate.Contains(mouse.x, mouse.y);
}

// -------------------------------------------------------------------- state

bool Control::IsEffectivelyVisible() {
    // One hidden ancestor hides the whole subtree; IsEffectivelyEnabled walks the chain the same
    // way.
    for (const Control* control = this; control; control = control->m_parent) {
        if (!control->m_visible) return false;
    }
    return true;
}

bool Control::IsEffectivelyEnabled() {
    for (const Control* control = this; control; control = control->m_parent) {
        if (!control->m_enabled) return false;
    }
    return true;
}

float Control::GetEffectiveOpacity() {
    if (!m_parent) return m_opacity;
    const float parent = m_parent->GetEffectiveOpacity();
    // A parent below 1 scales the child. Example: parent 0.5 and child 0.8 give 0.4; a parent at 1
    // leaves the child's own 0.8.
    return parent < 1.0f ? m_opacity * parent : m_opacity;
}

void Control::SetVisible(bool visible) {
    m_visible = visible;
    // Runs for any new value. The focus moves only when the parent can take it, and ApplyFocus
    // runs only when AdvanceFocus reports that the index changed.
    if (m_parent && m_focused && m_enabled && m_parent->IsEffectivelyEnabled() && m_parent->AdvanceFocus())
        m_parent->ApplyFocus();
}

void Control::SetFont(const Core::String& name) {
    // The same name does nothing, so OnFontChanged fires only on a real change.
    if (name == m_fontName) return;
    m_fontName = name;
    m_font = GetCachedFont(GetFontFile(name));
    OnFontChanged();
}

namespace {
// Parent first, then each child depth first, so a handler can already read its parent's new value.
void NotifyOpacity(Control* control) {
    control->OnOpacityChanged();
    for (const auto& child : control->GetChildren()) NotifyOpacity(child.Get());
}
void NotifyEnabled(Control* control) {
    control->OnEnabledChanged();
    for (const auto& child : control->GetChildren()) NotifyEnabled(child.Get());
}
}  // namespace

void Control::SetOpacity(float opacity) {
    // Example: 1.5 is stored as 1 and -0.2 as 0.
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    NotifyOpacity(this);
}

void Control::SetEnabled(bool enabled) {
    m_enabled = enabled;
    // The focus moves off only when this control is disabled or its parent is; enabling a focused
    // child keeps its focus. Handlers are told after the focus has moved.
    if (m_parent && m_focused && (!enabled || !m_parent->IsEffectivelyEnabled())) {
        if (m_parent->AdvanceFocus()) m_parent->ApplyFocus();
    }
    NotifyEnabled(this);
}

void Control::SetSkin(const Core::String& name) {
    if (name == m_skinName) return;
    m_skinName = name;
    ApplySkin();
}

bool Control::IsControlUnderMouse() const {
    const HUD* hud = GetHUD();
    return hud && hud->GetControlUnderMouse() == this;
}

bool Control::IsActiveForm() const {
    const HUD* hud = GetHUD();
    return hud && hud->GetActiveForm() == this;
}

// --------------------------------------------------------------------- tree

void Control::AddControl(Control* child) {
    // Null and the control itself are ignored, as are a child that already has a parent and one of
    // this control's ancestors.
    if (!child || child == this) return;
    // A control already in a tree, or one of this control's ancestors, would
    // make the tree a graph that every walk of it loops on.
    if (child->m_parent) return;
    for (const Control* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child) return;
    }
    child->m_parent = this;
    m_children.emplace_back(child);
    if (child->m_tabStop) m_tabOrder.emplace_back(child);
    // SortTabOrder renumbers every entry, so the new child's tab index is rewritten to its place
    // in the order.
    SortTabOrder();
    child->UpdatePosition();
    m_lastAddedChild = child;
    // Only the child is registered with the GUI root, not its own children.
    if (HUD* hud = GetHUD()) hud->RegisterControl(child);
}

Control* Control::GetChild(int32_t index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)].Get();
}

Control* Control::FindChild(const Core::String& name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) return child.Get();
    }
    return nullptr;
}

void Control::SetTabStop(bool value) {
    if (value == m_tabStop) return;
    m_tabStop = value;
    if (!m_parent) return;
    if (value)
        m_parent->m_tabOrder.emplace_back(this);
    else
        EraseAll(m_parent->m_tabOrder, this);
    m_parent->SortTabOrder();
}

void Control::SortTabOrder() {
    // The sort is stable, so entries with equal indices keep their insertion order. Example: A 0,
    // B 1, then C added with 0 gives A, C, B.
    std::stable_sort(m_tabOrder.begin(), m_tabOrder.end(),
                     [](const auto& a, const auto& b) { return a->m_tabIndex < b->m_tabIndex; });
    // The indices become 0..n-1, so a tab index set by hand only counts relative to the others.
    for (size_t i = 0; i < m_tabOrder.size(); ++i) m_tabOrder[i]->m_tabIndex = static_cast<int32_t>(i);
}

void Control::ResetFocusIndex() {
    m_focusIndex = -1;
    m_previousFocusIndex = -1;
}

void Control::Select() {
    // A control that is disabled or hidden anywhere up its chain cannot be selected. The parent
    // remembers the selection for RestoreSelection.
    if (!IsEffectivelyEnabled() || !IsEffectivelyVisible()) return;
    if (HUD* hud = GetHUD()) hud->SetSelectedControl(this);
    if (m_parent) m_parent->m_selectedChild = this;
}

void Control::RestoreSelection() {
    if (!m_selectedChild) return;
    // A remembered child that is no longer among the children is forgotten instead of selected.
    if (!Holds(m_children, m_selectedChild)) {
        m_selectedChild = nullptr;
        return;
    }
    if (m_selectedChild->IsEffectivelyEnabled() && m_selectedChild->IsEffectivelyVisible()) {
        if (HUD* hud = GetHUD()) hud->SetSelectedControl(m_selectedChild);
    }
}

void Control::Activate() {
    HUD* hud = GetHUD();
    if (!hud) return;
    // Activation works on the top-level control of the chain.
    Control* root = this;
    while (root->m_parent) root = root->m_parent;
    if (root == hud->GetActiveForm()) return;
    if (hud->GetTopForm()) hud->BringToFront(root);
    // The old active form loses its focus before the new one is set and focused.
    if (Control* previous = hud->GetActiveForm()) previous->Unfocus();
    hud->SetActiveForm(root);
    root->Focus();
}

// --------------------------------------------------------------------- life

void Control::ResetDepth() {
    m_depth = 0.0f;
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->ResetDepth();
}

// The depth comes from a counter kept outside the control.
void Control::UpdateDepth() { m_depth = GetDepthCounter(); }

void Control::Destroy() {
    if (HUD* hud = GetHUD()) hud->QueueDestroy(this);
}

void Control::Detach() {
    HUD* hud = GetHUD();
    // Depth first, children before their parent.
    struct Walk {
        static void Run(Control* control, HUD* hud) {
            for (size_t i = 0; i < control->m_children.size(); ++i) Run(control->m_children[i].Get(), hud);
            if (hud) hud->UnregisterControl(control);
            control->m_lastAddedChild = nullptr;
            control->m_selectedChild = nullptr;
            // Moving the children into a local drops the references when Run returns; the clear
            // after the move guarantees an empty list, since a moved-from vector is only in a
            // valid state.
            ControlList released = std::move(control->m_children);
            control->m_children.clear();
        }
    };
    Walk::Run(this, hud);
    if (m_parent) {
        // The parent's pending removals keep a reference to the detached control.
        m_parent->m_pendingRemovals.emplace_back(this);
        if (hud) hud->ClearReferences(this);
    } else if (hud) {
        hud->RemoveForm(this);
    }
    if (hud) hud->ClearReferences(this);
}

// --------------------------------------------------------------- persistence

void Control::Save(Core::File& file) {
    // Every field is written in the order Load reads it; adding or moving a field means changing
    // both methods.
    Math::WriteVector2D(file, m_position);
    m_rectangle.Write(file);
    m_clientRectangle.Write(file);
    m_clippedRectangle.Write(file);
    m_clippedClientRectangle.Write(file);
    Core::WriteObjectVector(file, m_children);
    Core::WriteObjectVector(file, m_pendingRemovals);
    file.WriteObject(m_parent);
    file.WriteObject(m_lastAddedChild);
    file.WriteObject(m_selectedChild);
    Core::WriteString(file, m_name);
    Core::WriteObjectPointer(file, m_cursor);
    Math::WriteColor(file, m_modulationColor);
    Math::WriteColor(file, m_textModulationColor);
    Core::WriteFloat(file, m_opacity);
    // Five flags in a fixed order; Load reads them through pointers in the same order.
    for (bool flag : {m_visible, m_enabled, m_tabStop, m_focused, m_layoutPending}) Core::WriteBool(file, flag);
    Core::WriteInt32(file, m_tabIndex);
    Core::WriteString(file, m_text);
    Core::WriteString(file, m_fontName);
    Core::WriteString(file, m_skinName);
    Core::WriteFloat(file, m_depth);
    Core::WriteInt32(file, m_clipMode);
    Core::WriteInt32(file, m_focusIndex);
    Core::WriteInt32(file, m_previousFocusIndex);
    Core::WriteObjectPointer(file, m_userData);
    Core::WriteObjectVector(file, m_tabOrder);
    Core::WriteFloat(file, m_width);
    Core::WriteFloat(file, m_height);
    Math::WriteVector2D(file, m_previousMousePosition);
    for (bool flag : {m_hovered, m_pressed, m_focusGoesToParent, m_clickPending}) Core::WriteBool(file, flag);
    Core::WriteFloat(file, m_doubleClickMinimum);
    Core::WriteFloat(file, m_doubleClickMaximum);
    Core::WriteFloat(file, m_clickTimer);
    Core::WriteBool(file, m_enterClicks);
    Core::WriteBool(file, m_mouseOver);
    Math::WriteVector2D(file, m_mousePosition);
    Core::WriteObjectPointer(file, m_childToFront);
}

// Entries are gathered in a local first, so on any refusal the list keeps its old contents and the
// stream is marked failed. A children list also refuses an entry whose parent is not this control,
// and any duplicate.
bool Control::ReadControlList(Core::File& file, ControlList& list, bool children) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count)) return false;
    std::vector<Control*> read;
    std::unordered_set<const Control*> seen;
    for (int32_t i = 0; i < count; ++i) {
        Control* control = nullptr;
        Core::ReadObjectReference(file, control);
        // Only whole controls other than this one are taken: a reference to
        // one still loading (an ancestor on the way here) would close a loop.
        // What a refused entry's read made goes with the failed stream.
        const bool refused = !control || control == this || control->m_loading ||
                             (children && (control->m_parent != this || !seen.insert(control).second));
        if (file.HasFailed() || refused) {
            file.SetFailed();
            return false;
        }
        read.push_back(control);
    }
    list.assign(read.begin(), read.end());
    return true;
}

// A list read that fails is not acted on right away; the failure stays in the stream and is
// handled after the last field.
void Control::Load(Core::File& file) {
    // From here on, a failure later in the stream, even after this Load returns, makes the file
    // call DropTreeOfFailedRead on this control.
    file.UndoOnFailure(*this, &DropTreeOfFailedRead);
    m_loading = true;
    // The guard clears m_loading on every exit, the early return included.
    struct Done {
        bool& loading;
        ~Done() { loading = false; }
    } done{m_loading};
    Math::ReadVector2D(file, m_position);
    m_rectangle.Read(file);
    m_clientRectangle.Read(file);
    m_clippedRectangle.Read(file);
    m_clippedClientRectangle.Read(file);
    ReadControlList(file, m_children, true);
    ReadControlList(file, m_pendingRemovals, false);
    Core::ReadObjectReference(file, m_parent);
    // Each parent field is read once; the read that would close a loop of
    // parents finds this control above itself.
    int32_t steps = 0;
    // Stops at the first failure; the step bound keeps a very long chain from making the walk run
    // long.
    for (const Control* ancestor = m_parent; ancestor && !file.HasFailed(); ancestor = ancestor->m_parent) {
        if (ancestor == this || ++steps > kMaximumLoadedDepth) file.SetFailed();
    }
    Core::ReadObjectReference(file, m_lastAddedChild);
    Core::ReadObjectReference(file, m_selectedChild);
    Core::ReadString(file, m_name);
    Core::ReadObjectPointer(file, m_cursor);
    Math::ReadColor(file, m_modulationColor);
    Math::ReadColor(file, m_textModulationColor);
    Core::ReadFloat(file, m_opacity);
    for (bool* flag : {&m_visible, &m_enabled, &m_tabStop, &m_focused, &m_layoutPending}) Core::ReadBool(file, *flag);
    Core::ReadInt32(file, m_tabIndex);
    Core::ReadString(file, m_text);
    Core::ReadString(file, m_fontName);
    Core::ReadString(file, m_skinName);
    Core::ReadFloat(file, m_depth);
    Core::ReadInt32(file, m_clipMode);
    Core::ReadInt32(file, m_focusIndex);
    Core::ReadInt32(file, m_previousFocusIndex);
    Core::ReadObjectPointer(file, m_userData);
    ReadControlList(file, m_tabOrder, false);
    Core::ReadFloat(file, m_width);
    Core::ReadFloat(file, m_height);
    Math::ReadVector2D(file, m_previousMousePosition);
    for (bool* flag : {&m_hovered, &m_pressed, &m_focusGoesToParent, &m_clickPending}) Core::ReadBool(file, *flag);
    Core::ReadFloat(file, m_doubleClickMinimum);
    Core::ReadFloat(file, m_doubleClickMaximum);
    Core::ReadFloat(file, m_clickTimer);
    Core::ReadBool(file, m_enterClicks);
    Core::ReadBool(file, m_mouseOver);
    Math::ReadVector2D(file, m_mousePosition);
    Control* front = nullptr;
    Core::ReadObjectReference(file, front);
    // The front child is taken only when it is a different, fully loaded control and the stream is
    // still good.
    if (front && (front == this || front->m_loading)) file.SetFailed();
    if (!file.HasFailed()) m_childToFront = front;

    // A stream that failed anywhere, or bare pointers naming controls this control does not keep,
    // drop every link the load made.
    if (file.HasFailed() || !CheckLoadedTree()) {
        // The objects the read made, front among them, go when it ends.
        file.SetFailed();
        DropLoadedTree();
        return;
    }
    // The font object is not saved; it is fetched from the cache again by name, and an empty name
    // leaves it as it was.
    if (!m_fontName.empty()) m_font = GetCachedFont(GetFontFile(m_fontName));
}

bool Control::CheckLoadedTree() const {
    // The pointers held without a reference name children the control keeps.
    for (const Control* pointer : {m_lastAddedChild, m_selectedChild}) {
        // Example: a selected child found in neither m_children nor m_pendingRemovals fails the
        // check.
        if (pointer && !Holds(m_children, pointer) && !Holds(m_pendingRemovals, pointer)) return false;
    }
    return true;
}

void Control::DropTreeOfFailedRead(Core::Object& object) { static_cast<Control&>(object).DropLoadedTree(); }

void Control::DropLoadedTree() {
    // The bare pointers are cleared first, then the held references are released.
    m_parent = nullptr;
    m_lastAddedChild = nullptr;
    m_selectedChild = nullptr;
    // Inside a read the stream holds every object it made or loads until the
    // read ends, so letting go here frees none of them under its loader.
    m_userData.Release();
    m_childToFront.Release();
    for (const auto& child : m_children) {
        // A child's back link is cut only while it still names this control.
        if (child->m_parent == this) child->m_parent = nullptr;
    }
    // The three lists go into locals that release their references when the method returns; the
    // clears make sure the moved-from members are empty.
    ControlList children = std::move(m_children);
    ControlList removals = std::move(m_pendingRemovals);
    ControlList tabOrder = std::move(m_tabOrder);
    m_children.clear();
    m_pendingRemovals.clear();
    m_tabOrder.clear();
}

}  // namespace GUI
