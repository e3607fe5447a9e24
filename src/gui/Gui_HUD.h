#pragma once
// The root of the retained-mode GUI, one per game: it keeps the top-level
// controls in front-to-back order, knows every control of every tree for hit
// testing, routes mouse and keyboard through the controls' updates, holds the
// seven controls that play a role at a given moment, chooses the cursor, and
// carries the GUI state into and out of saved games.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

struct lua_State;
class LuaScript;

namespace GUI {

class Control;
class Cursor;
class CursorManager;
class Graphics;

class HUD {
public:
    // Publishes itself and its drawing object, hides the platform cursor and
    // makes the default cursor ("Arrow.png", hot spot (0, 32)).
    HUD();
    virtual ~HUD();
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // ------------------------------------------------------------ frame
    void Update(float dt);
    // Draws the render queue's overlay: every context submitted since the
    // last flush, in ascending depth, then empties it.
    void FlushRenderQueue();

    // ------------------------------------------------------------- trees
    // Appends a top-level control, registers it, tells a form it was added
    // and activates it.
    void AddForm(Control* form);
    // Queues a detached top-level control to leave the forms list at the
    // start of the next update.
    void RemoveForm(Control* form);
    Control* FindForm(const Core::String& name) const;
    void RegisterControl(Control* control);
    void UnregisterControl(Control* control);
    void QueueDestroy(Control* control);
    // Every role the control holds becomes none.
    void ClearReferences(const Control* control);
    // Forgets a dying control everywhere the root keeps it without a reference.
    void ForgetControl(const Control* control);

    Control* GetActiveForm() const { return m_activeForm; }
    void SetActiveForm(Control* form) { m_activeForm = form; }
    Control* GetSelectedControl() const { return m_selectedControl; }
    void SetSelectedControl(Control* control) { m_selectedControl = control; }
    Control* GetFocusedControl() const { return m_focusedControl; }
    void SetFocusedControl(Control* control) { m_focusedControl = control; }
    Control* GetPressedControl() const { return m_pressedControl; }
    Control* GetControlUnderMouse() const { return m_controlUnderMouse; }
    Control* GetFormToFront() const { return m_formToFront; }
    void BringToFront(Control* form) { m_formToFront = form; }
    Control* GetModalForm() const { return m_modalForm; }
    // Front, active and modal form become form (none clears the three).
    void SetModalForm(Control* form);
    // Starts the flashing of the modal form when it is the active form.
    void FlashModalForm();

    // The effectively enabled control under the mouse with the greatest depth.
    Control* GetTopControl() const;
    // The effectively enabled and visible top-level control of greatest depth.
    Control* GetTopForm() const;

    const std::vector<Core::SmartPointer<Control>>& GetForms() const { return m_forms; }
    const std::vector<Control*>& GetControls() const { return m_controls; }
    const std::vector<Control*>& GetPendingDestroys() const { return m_pendingDestroys; }
    size_t GetPendingRemovalCount() const { return m_pendingRemovals.size(); }

    // -------------------------------------------------- state and saves
    void SetCursorVisible(bool visible) { m_cursorVisible = visible; }
    bool IsCursorVisible() const { return m_cursorVisible; }
    bool IsSystemCursorShown() const { return m_systemCursorShown; }
    bool IsLoading() const { return m_loading; }
    Graphics* GetGraphics() const { return m_graphics.get(); }
    CursorManager* GetCursorManager() const { return m_cursorManager.Get(); }
    Cursor* GetDefaultCursor() const { return m_defaultCursor.Get(); }

    // Empties every list and role; the cursor-visible choice stays.
    void Clear();
    void Save(Core::File& file);
    // Appends what the block holds to the lists as they are; the block is
    // one read of the stream. A damaged block fails the stream, frees every
    // control it made and leaves the root cleared, with its cursors as they
    // were.
    void Load(Core::File& file);

    // Script bindings ("HUD").
    int32_t ShowCursor(lua_State* state);
    int32_t IsCursorVisible(lua_State* state);
    int32_t AddForm(lua_State* state);
    int32_t GetForm(lua_State* state);
    int32_t IsLoading(lua_State* state);

private:
    void ShowSystemCursor(bool show);
    bool CheckLoadedState() const;

    std::vector<Core::SmartPointer<Control>> m_forms;
    std::vector<Core::SmartPointer<Control>> m_pendingRemovals;
    std::vector<Control*> m_controls;
    std::vector<Control*> m_pendingDestroys;
    std::unique_ptr<Graphics> m_graphics;
    Core::SmartPointer<CursorManager> m_cursorManager;
    Core::SmartPointer<Cursor> m_defaultCursor;
    Control* m_activeForm = nullptr;
    Control* m_selectedControl = nullptr;
    Control* m_focusedControl = nullptr;
    Control* m_pressedControl = nullptr;
    Control* m_controlUnderMouse = nullptr;
    Control* m_formToFront = nullptr;
    Control* m_modalForm = nullptr;
    bool m_cursorVisible = true;
    bool m_systemCursorShown = false;
    bool m_loading = false;
};

// The GUI root, or null.
HUD* GetHUD();

// Whether the GUI root is reading a saved block: controls made then leave
// their defaults to their Load.
bool IsRootLoading();

// The depth counter of the current update: controls number themselves with it.
float& GetDepthCounter();

}  // namespace GUI
