#include "gui/Gui_HUD.h"

#include <algorithm>
#include <unordered_set>

#include "core/Core_InstanceSlot.h"
#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_Lists.h"
#include "gui/Gui_Paths.h"
#include "input/Input_Mouse.h"
#include "math/Math_Vector2D.h"

namespace GUI {

namespace {

using Slot = Core::InstanceSlot<HUD>;

float g_depthCounter = 0.0f;

// Empties a list of held controls before letting them go: a control that
// dies meanwhile and reports back to the root finds the list already empty.
template <class List>
void EmptyThenRelease(List& list) {
    List held = std::move(list);
    list.clear();
    held.clear();
}

}  // namespace

HUD* GetHUD() { return Slot::Get(); }
bool IsRootLoading() {
    const HUD* hud = GetHUD();
    return hud && hud->IsLoading();
}
float& GetDepthCounter() { return g_depthCounter; }

HUD::HUD() {
    m_graphics = std::make_unique<Graphics>();
    m_cursorManager = CORE_NEW CursorManager();
    m_cursorManager->MakeGlobal();
    Slot::Set(this);
    Core::InstanceSlot<Graphics>::Set(m_graphics.get());
    m_cursorVisible = true;
    m_systemCursorShown = false;
    if (Input::Mouse* mouse = Input::Mouse::GetInstance()) mouse->ShowCursor(false);
    m_defaultCursor = CORE_NEW Cursor(GetCursorFile("Arrow.png"));
    m_defaultCursor->SetHotSpot(Math::Vector2D(0.0f, 32.0f));
    m_loading = false;
}

HUD::~HUD() {
    // Controls that die below no longer report to this root.
    Slot::Clear(this);
    m_defaultCursor.Release();
    m_cursorManager.Release();
    m_pendingDestroys.clear();
    m_controls.clear();
    EmptyThenRelease(m_pendingRemovals);
    EmptyThenRelease(m_forms);
    m_graphics.reset();
}

void HUD::ShowSystemCursor(bool show) {
    if (Input::Mouse* mouse = Input::Mouse::GetInstance()) mouse->ShowCursor(show);
}

// ------------------------------------------------------------------- frame

void HUD::Update(float dt) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();

    // The platform cursor shows only outside the client area, where the GUI
    // does not draw its own; the platform is told only of changes.
    const bool show = !(mouse && mouse->IsInWindow());
    if (show != m_systemCursorShown) {
        m_systemCursorShown = show;
        ShowSystemCursor(show);
    }

    if (!m_pendingRemovals.empty()) {
        auto removals = std::move(m_pendingRemovals);
        m_pendingRemovals.clear();
        for (const auto& removal : removals) EraseAll(m_forms, removal.Get());
        removals.clear();
    }

    g_depthCounter = 0.0f;

    if (m_formToFront) {
        auto found = std::find_if(m_forms.begin(), m_forms.end(),
                                  [this](const auto& form) { return form.Get() == m_formToFront; });
        if (found != m_forms.end()) {
            Core::SmartPointer<Control> front = *found;
            m_forms.erase(found);
            m_forms.push_back(front);
        }
        m_formToFront = nullptr;
    }

    for (const auto& form : m_forms) form->ResetDepth();

    // Events may add or remove forms: walk a copy that keeps each one alive.
    const std::vector<Core::SmartPointer<Control>> forms = m_forms;
    for (const auto& form : forms) {
        form->Update(dt);
        form->OnFrame(dt);
    }
    for (const auto& form : forms) form->RefreshRectangles();

    if (m_cursorManager) m_cursorManager->Draw(dt);

    m_controlUnderMouse = GetTopControl();
    if (!m_controlUnderMouse && m_cursorManager)
        m_cursorManager->SetCursor(m_cursorVisible ? m_defaultCursor.Get() : nullptr);

    const bool held = mouse && (mouse->IsPressed(0) || mouse->IsPressed(1) || mouse->IsPressed(2));
    if (!held)
        m_pressedControl = nullptr;
    else if (!m_pressedControl)
        m_pressedControl = m_controlUnderMouse;

    // A control dying in the middle is nulled by ForgetControl, not erased,
    // so the walk by index stays valid.
    for (size_t i = 0; i < m_pendingDestroys.size(); ++i) {
        if (Control* control = m_pendingDestroys[i]) control->Detach();
    }
    m_pendingDestroys.clear();
}

void HUD::FlushRenderQueue() {
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance()) queue->FlushScreenObjects();
}

// ------------------------------------------------------------------- trees

void HUD::AddForm(Control* form) {
    if (!form) return;
    m_forms.emplace_back(form);
    m_controls.push_back(form);
    if (auto* window = dynamic_cast<Form*>(form)) window->OnAdded();
    form->Activate();
}

void HUD::RemoveForm(Control* form) {
    if (!form) return;
    m_pendingRemovals.emplace_back(form);
    EraseAll(m_controls, form);
    ClearReferences(form);
}

Control* HUD::FindForm(const Core::String& name) const {
    for (const auto& form : m_forms) {
        if (form->GetName() == name) return form.Get();
    }
    return nullptr;
}

void HUD::RegisterControl(Control* control) {
    if (control) m_controls.push_back(control);
}

void HUD::UnregisterControl(Control* control) {
    EraseAll(m_controls, control);
    ClearReferences(control);
}

void HUD::QueueDestroy(Control* control) {
    if (control) m_pendingDestroys.push_back(control);
}

void HUD::ClearReferences(const Control* control) {
    if (!control) return;
    for (Control** role : {&m_activeForm, &m_selectedControl, &m_focusedControl, &m_pressedControl,
                           &m_controlUnderMouse, &m_formToFront, &m_modalForm}) {
        if (*role == control) *role = nullptr;
    }
}

void HUD::ForgetControl(const Control* control) {
    EraseAll(m_controls, control);
    std::replace(m_pendingDestroys.begin(), m_pendingDestroys.end(), const_cast<Control*>(control),
                 static_cast<Control*>(nullptr));
    ClearReferences(control);
}

void HUD::SetModalForm(Control* form) {
    m_formToFront = form;
    m_activeForm = form;
    m_modalForm = form;
}

void HUD::FlashModalForm() {
    // Only forms can flash; the plain control has no attention state.
    auto* form = dynamic_cast<Form*>(m_modalForm);
    if (form && m_modalForm == m_activeForm && !form->HasAttention()) form->RequestAttention();
}

Control* HUD::GetTopControl() const {
    Control* top = nullptr;
    for (Control* control : m_controls) {
        if (!control->IsEffectivelyEnabled() || !control->HitTest()) continue;
        // Ties go to the later control, as a stable ascending sort's last entry would.
        if (!top || !(control->GetDepth() < top->GetDepth())) top = control;
    }
    return top;
}

Control* HUD::GetTopForm() const {
    Control* top = nullptr;
    for (Control* control : m_controls) {
        if (control->GetParent() || !control->IsEffectivelyEnabled() || !control->IsEffectivelyVisible()) continue;
        if (!top || !(control->GetDepth() < top->GetDepth())) top = control;
    }
    return top;
}

// ------------------------------------------------------- state and saves

void HUD::Clear() {
    m_controls.clear();
    EmptyThenRelease(m_pendingRemovals);
    EmptyThenRelease(m_forms);
    m_pendingDestroys.clear();
    m_activeForm = m_selectedControl = m_focusedControl = m_pressedControl = nullptr;
    m_controlUnderMouse = m_formToFront = m_modalForm = nullptr;
    m_systemCursorShown = false;
    ShowSystemCursor(false);
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance()) queue->ClearScreenObjects();
    m_loading = false;
}

void HUD::Save(Core::File& file) {
    Core::WriteObjectVector(file, m_forms);
    Core::WriteObjectVector(file, m_pendingRemovals);
    Core::WriteObjectVector(file, m_controls);
    Core::WriteObjectVector(file, m_pendingDestroys);
    Core::WriteObjectPointer(file, m_defaultCursor);
    for (Control* role : {m_activeForm, m_selectedControl, m_focusedControl, m_pressedControl, m_controlUnderMouse,
                          m_formToFront, m_modalForm})
        file.WriteObject(role);
    Core::WriteBool(file, m_cursorVisible);
    Core::WriteBool(file, m_systemCursorShown);
    Core::WriteFloat(file, g_depthCounter);
    m_graphics->Save(file);
    m_cursorManager->Save(file);
    const Math::Vector2D mouse = GetMousePosition();
    Core::WriteFloat(file, mouse.x);
    Core::WriteFloat(file, mouse.y);
}

namespace {

// Reads a counted list of controls, appending each; a null entry or one of
// another class fails the stream.
template <class Entry>
void ReadControls(Core::File& file, std::vector<Entry>& list) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count)) return;
    for (int32_t i = 0; i < count; ++i) {
        Control* control = nullptr;
        Core::ReadObjectReference(file, control);
        if (!control || file.HasFailed()) {
            file.SetFailed();
            return;
        }
        list.emplace_back(control);
    }
}

}  // namespace

void HUD::Load(Core::File& file) {
    // The block is one read: every control it makes is held until it ends,
    // and when any of it fails, all it made is freed together, once each.
    Core::File::ReadScope whole(file);
    m_loading = true;
    const Core::SmartPointer<Cursor> defaultCursor = m_defaultCursor;
    const Core::SmartPointer<Cursor> shownCursor = m_cursorManager->GetCursor();
    ReadControls(file, m_forms);
    ReadControls(file, m_pendingRemovals);
    ReadControls(file, m_controls);
    ReadControls(file, m_pendingDestroys);
    Core::ReadObjectPointer(file, m_defaultCursor);
    for (Control** role : {&m_activeForm, &m_selectedControl, &m_focusedControl, &m_pressedControl,
                           &m_controlUnderMouse, &m_formToFront, &m_modalForm})
        Core::ReadObjectReference(file, *role);
    Core::ReadBool(file, m_cursorVisible);
    Core::ReadBool(file, m_systemCursorShown);
    Core::ReadFloat(file, g_depthCounter);
    m_graphics->Load(file);
    m_cursorManager->Load(file);
    Math::Vector2D mouse;
    Core::ReadFloat(file, mouse.x);
    Core::ReadFloat(file, mouse.y);
    if (file.HasFailed() || !CheckLoadedState()) {
        // Let go of everything the lists and roles name; the read's end then
        // frees what it made. The cursors the root had stay.
        file.SetFailed();
        m_defaultCursor = defaultCursor;
        m_cursorManager->SetCursor(shownCursor.Get());
        Clear();
        return;
    }
    SetMousePosition(mouse);
    m_loading = false;
}

bool HUD::CheckLoadedState() const {
    // The controls the root owns: the trees of the forms and pending removals,
    // through every counted link. Everything the root keeps without a
    // reference must be one of them, or it could outlive what it names.
    std::unordered_set<const Control*> owned;
    std::vector<const Control*> todo;
    auto visit = [&](const Control* control) {
        if (control && owned.insert(control).second) todo.push_back(control);
    };
    for (const auto& form : m_forms) visit(form.Get());
    for (const auto& removal : m_pendingRemovals) visit(removal.Get());
    while (!todo.empty()) {
        const Control* control = todo.back();
        todo.pop_back();
        for (const auto& child : control->m_children) visit(child.Get());
        for (const auto& child : control->m_pendingRemovals) visit(child.Get());
        for (const auto& child : control->m_tabOrder) visit(child.Get());
        visit(control->m_childToFront.Get());
    }
    auto known = [&owned](const Control* control) { return !control || owned.count(control) != 0; };
    for (const Control* control : owned) {
        if (!known(control->m_parent)) return false;
    }
    for (const Control* control : m_controls) {
        if (!known(control)) return false;
    }
    for (const Control* control : m_pendingDestroys) {
        if (!known(control)) return false;
    }
    for (const Control* role : {m_activeForm, m_selectedControl, m_focusedControl, m_pressedControl,
                                m_controlUnderMouse, m_formToFront, m_modalForm}) {
        if (!known(role)) return false;
    }
    return true;
}

}  // namespace GUI
