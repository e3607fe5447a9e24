#pragma once
// The base of every GUI element: a rectangle in GUI units (origin at the
// bottom left of the display, y up) with a name, a text, a font, colours and
// opacity, living in a tree of ordered children. The GUI root updates the
// top-level controls every frame and each control its children; on the way a
// control takes the mouse and the keyboard, raises its thirteen events, and
// takes part in focus and tab order. The base class draws nothing.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "gui/Gui_Events.h"
#include "gui/Gui_Rectangle.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Engine {
class BitmapFont;
class StringRenderContext;
}  // namespace Engine

namespace GUI {

class Cursor;

// How a child is cut by its parent.
enum ClipMode : int32_t {
    CLIP_NONE = 0,         // not cut
    CLIP_PARENT = 1,       // by the parent's clipped rectangle
    CLIP_PARENT_CLIENT = 2 // by the parent's clipped client rectangle
};

class Control : public Core::Object {
    CORE_DECLARE_OBJECT(Control)

public:
    using ControlList = std::vector<Core::SmartPointer<Control>>;

    static constexpr float DEFAULT_SIZE = 64.0f;

    Control() : Control(Math::Vector2D(), DEFAULT_SIZE, DEFAULT_SIZE) {}
    Control(const Math::Vector2D& position, float width, float height);
    ~Control() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // ------------------------------------------------ virtual operations
    // Stores the position and recomputes the rectangles of the whole subtree.
    virtual void SetPosition(const Math::Vector2D& position);
    virtual void SetText(const Core::String& text) { m_text = text; }
    virtual Core::String GetText() { return m_text; }
    // Hiding a focused child passes the focus on in its parent.
    virtual void SetVisible(bool visible);
    // Takes the font of the name from the font cache when the name changes.
    virtual void SetFont(const Core::String& name);
    virtual void SetModulationColor(const Math::Color& color) { m_modulationColor = color; }
    // Clamped to 0..1.
    virtual void SetOpacity(float opacity);
    // Disabling a focused child passes the focus on in its parent.
    virtual void SetEnabled(bool enabled);
    virtual void OnClick();
    virtual void OnDoubleClick();
    virtual void ReservedEvent1();
    virtual void OnAfterClick();
    virtual void OnAfterDoubleClick();
    virtual void OnMouseEnter();
    virtual void OnMouseHover();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(const MouseEvent& event);
    virtual void OnMouseUp(const MouseEvent& event);
    // Moves the focus and activates, then raises the event.
    virtual void OnMouseDown(const MouseEvent& event);
    virtual void ReservedEvent2(const MouseEvent& event);
    virtual void OnResize();
    virtual void ApplySkin() {}
    virtual void OnFontChanged() {}
    // Called on the focused control when a top-level control is pressed.
    virtual void OnRootMouseDown() {}
    // Runs in the update before the children are updated.
    virtual void PreUpdate(float) {}
    // Runs in the update after the children are updated.
    virtual void Draw(float) {}
    virtual bool IsMouseOver() { return m_mouseOver; }
    // Offset of the client origin from the control's position.
    virtual Math::Vector2D GetClientOffset() { return Math::Vector2D(); }
    virtual void UpdatePosition();
    virtual void UpdateDepth();
    virtual void OnEnabledChanged() {}
    virtual void OnOpacityChanged() {}
    virtual void Focus();
    virtual void Unfocus();
    virtual void FocusNext();
    // Moves the focus index to the next eligible tab-order entry; whether it changed.
    virtual bool AdvanceFocus();
    virtual bool SelectFocus(int32_t index);
    virtual void ApplyFocus();
    virtual void FocusFirst();
    // Runs after a top-level control's update.
    virtual void OnFrame(float) {}
    virtual void UpdateClientRectangle() { m_clientRectangle = m_rectangle; }

    // ---------------------------------------------------------- geometry
    Math::Vector2D GetAbsolutePosition();
    const Math::Vector2D& GetPosition() const { return m_position; }
    void SetPosition(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    void SetWidth(float width);
    void SetHeight(float height);
    // Stores both and raises the resize event; the rectangles follow at the
    // root's next refresh.
    void SetControlSize(float width, float height);
    void GetControlSize(float& width, float& height) const {
        width = m_width;
        height = m_height;
    }
    const NRectangle& GetRectangle() const { return m_rectangle; }
    const NRectangle& GetClientRectangle() const { return m_clientRectangle; }
    const NRectangle& GetClippedRectangle() const { return m_clippedRectangle; }
    const NRectangle& GetClippedClientRectangle() const { return m_clippedClientRectangle; }
    void SetClipMode(int32_t mode) { m_clipMode = mode; }
    int32_t GetClipMode() const { return m_clipMode; }
    // The rectangle the control draws within.
    NRectangle GetDrawClipRectangle();
    void RefreshRectangles();
    void ClipRectangles();
    // Whether the mouse is on the visible part of the control.
    bool HitTest();

    // ------------------------------------------------------------- state
    bool IsEffectivelyVisible();
    bool IsEffectivelyEnabled();
    float GetEffectiveOpacity();
    const Math::Color& GetModulationColor() const { return m_modulationColor; }
    const Math::Color& GetTextModulationColor() const { return m_textModulationColor; }
    void SetTextModulationColor(const Math::Color& color) { m_textModulationColor = color; }
    float GetOpacity() const { return m_opacity; }
    bool GetVisible() const { return m_visible; }
    bool GetEnabled() const { return m_enabled; }
    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    void SetSkin(const Core::String& name);
    const Core::String& GetSkin() const { return m_skinName; }
    const Core::String& GetFontName() const { return m_fontName; }
    Engine::BitmapFont* GetFont() const { return m_font.Get(); }
    Engine::StringRenderContext* GetTextContext() const { return m_textContext.Get(); }
    Cursor* GetCursor() const { return m_cursor.Get(); }
    void SetEnterClicks(bool value) { m_enterClicks = value; }
    bool GetEnterClicks() const { return m_enterClicks; }
    void SetFocusGoesToParent(bool value) { m_focusGoesToParent = value; }
    bool GetFocusGoesToParent() const { return m_focusGoesToParent; }
    float GetDepth() const { return m_depth; }
    bool IsFocused() const { return m_focused; }
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }
    bool IsRoot() const { return m_parent == nullptr; }
    // Whether the control's Load is running.
    bool IsLoading() const { return m_loading; }
    bool IsControlUnderMouse() const;
    bool IsActiveForm() const;
    // The control holds a reference to its user data, so the object cannot
    // die while the control still names it.
    void SetUserData(Core::Object* object) { m_userData = object; }
    Core::Object* GetUserData() const { return m_userData.Get(); }
    void SetDoubleClickTimes(float minimum, float maximum) {
        m_doubleClickMinimum = minimum;
        m_doubleClickMaximum = maximum;
    }

    // -------------------------------------------------------------- tree
    // Appends the child, puts it in the tab order when it is a tab stop,
    // places it and registers it with the GUI root; nothing for null or the
    // control itself. The child's own children are not registered.
    void AddControl(Control* child);
    // The child at index, or null outside 0..count - 1.
    Control* GetChild(int32_t index) const;
    Control* FindChild(const Core::String& name) const;
    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    Control* GetParent() const { return m_parent; }
    const ControlList& GetChildren() const { return m_children; }
    const ControlList& GetTabOrder() const { return m_tabOrder; }
    Control* GetSelectedChild() const { return m_selectedChild; }
    Control* GetLastAddedChild() const { return m_lastAddedChild; }
    // The next update moves the child to the end of the children.
    void SetChildToFront(Control* child) { m_childToFront = child; }
    void SetTabStop(bool value);
    bool GetTabStop() const { return m_tabStop; }
    void SetTabIndex(int32_t index) { m_tabIndex = index; }
    int32_t GetTabIndex() const { return m_tabIndex; }
    int32_t GetFocusIndex() const { return m_focusIndex; }
    void SortTabOrder();
    void ResetFocusIndex();
    void Select();
    void RestoreSelection();
    void Activate();

    // -------------------------------------------------------------- life
    // The whole per-frame processing of the control and its children.
    void Update(float dt);
    void UpdateChildren(float dt);
    void ResetDepth();
    // Asks the GUI root to detach the control at the end of its next update.
    void Destroy();
    // Unregisters the subtree and hands the control to its parent's (or the
    // root's) pending removals.
    void Detach();

    // ------------------------------------------------------------ events
    // Takes ownership of the handler.
    void AddEventHandler(EventKind kind, EventHandler* handler);
    EventList& GetEventList(EventKind kind) { return m_events[kind]; }

    // ---------------------------------------------------- script bindings
    int32_t SetPosition(lua_State* state);
    int32_t SetPositionX(lua_State* state);
    int32_t SetPositionY(lua_State* state);
    int32_t GetPosition(lua_State* state);
    int32_t GetPositionX(lua_State* state);
    int32_t GetPositionY(lua_State* state);
    int32_t SetWidth(lua_State* state);
    int32_t GetWidth(lua_State* state);
    int32_t SetHeight(lua_State* state);
    int32_t GetHeight(lua_State* state);
    int32_t SetControlSize(lua_State* state);
    int32_t GetControlSize(lua_State* state);
    int32_t SetSkin(lua_State* state);
    int32_t GetSkin(lua_State* state);
    int32_t SetText(lua_State* state);
    int32_t GetText(lua_State* state);
    int32_t SetVisible(lua_State* state);
    int32_t GetVisible(lua_State* state);
    int32_t SetFont(lua_State* state);
    int32_t GetFont(lua_State* state);
    int32_t SetModulationColor(lua_State* state);
    int32_t GetModulationColor(lua_State* state);
    int32_t SetTextModulationColor(lua_State* state);
    int32_t GetTextModulationColor(lua_State* state);
    int32_t SetOpacity(lua_State* state);
    int32_t GetOpacity(lua_State* state);
    int32_t SetEnabled(lua_State* state);
    int32_t GetEnabled(lua_State* state);
    int32_t SetName(lua_State* state);
    int32_t GetName(lua_State* state);
    int32_t SetTabStop(lua_State* state);
    int32_t GetTabStop(lua_State* state);
    int32_t SetTabIndex(lua_State* state);
    int32_t GetTabIndex(lua_State* state);
    int32_t Destroy(lua_State* state);
    int32_t GetRectangle(lua_State* state);
    int32_t GetClientRectangle(lua_State* state);
    int32_t GetFocused(lua_State* state);
    int32_t SetUserData(lua_State* state);
    int32_t GetUserData(lua_State* state);
    int32_t AddControl(lua_State* state);
    int32_t GetControl(lua_State* state);
    int32_t GetParent(lua_State* state);
    int32_t GetControlsCount(lua_State* state);
    int32_t UpdatePosition(lua_State* state);

protected:
    void Raise(EventKind kind, const MouseEvent* event = nullptr);
    // The mouse-press and mouse-release steps of the update.
    void HandlePress();
    void HandleRelease();
    // A group of radio buttons among the children with none checked gets
    // its first enabled one checked.
    void CheckRadioGroup();
    // No modal form, or the modal form is this control or its parent.
    bool ModalConditionHolds() const;
    bool IsEligibleForFocus(int32_t index);
    // Loads are refused when they would leave the tree inconsistent.
    bool ReadControlList(Core::File& file, ControlList& list, bool children);
    bool CheckLoadedTree() const;
    // Lets go of every control the load linked in.
    void DropLoadedTree();
    // A read that fails after a control loaded (in its own data or further
    // on) cuts the control's links, so the controls the read made, which may
    // name each other in loops (user data naming an ancestor), go with it.
    static void DropTreeOfFailedRead(Core::Object& object);

    EventList m_events[EVENT_COUNT];
    Math::Vector2D m_position;
    NRectangle m_rectangle;
    NRectangle m_clientRectangle;
    NRectangle m_clippedRectangle;
    NRectangle m_clippedClientRectangle;
    ControlList m_children;
    ControlList m_pendingRemovals;
    Control* m_parent = nullptr;
    Control* m_lastAddedChild = nullptr;
    Control* m_selectedChild = nullptr;
    Core::String m_name;
    Core::SmartPointer<Cursor> m_cursor;
    Math::Color m_modulationColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color m_textModulationColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_opacity = 1.0f;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_tabStop = true;
    bool m_focused = false;
    bool m_layoutPending = true;
    int32_t m_tabIndex = 0;
    Core::String m_text;
    Core::String m_fontName;
    Core::SmartPointer<Engine::BitmapFont> m_font;
    Core::SmartPointer<Engine::StringRenderContext> m_textContext;
    Core::String m_skinName;
    float m_depth = 0.0f;
    int32_t m_clipMode = CLIP_PARENT_CLIENT;
    int32_t m_focusIndex = -1;
    int32_t m_previousFocusIndex = -1;
    Core::ObjectPointer m_userData;
    ControlList m_tabOrder;
    float m_width;
    float m_height;
    Math::Vector2D m_previousMousePosition;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focusGoesToParent = false;
    bool m_clickPending = false;
    float m_doubleClickMinimum = 0.1f;
    float m_doubleClickMaximum = 0.5f;
    float m_clickTimer = 0.0f;
    bool m_enterClicks = true;
    bool m_mouseOver = false;
    Math::Vector2D m_mousePosition;
    Core::SmartPointer<Control> m_childToFront;

private:
    friend class HUD;

    // Set while Load runs: lists of a loading control refuse to take it.
    bool m_loading = false;
};

}  // namespace GUI
