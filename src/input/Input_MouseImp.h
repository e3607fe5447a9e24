#pragma once
// The mouse: a live one samples the OS layer's cursor and buttons once per
// update against its window; a remote one answers from a peer's snapshot or
// a replay's change export.

#include <cstdint>
#include <vector>

#include "input/Input_Mouse.h"

namespace OS {
class FrameFit;
}  // namespace OS

namespace Input {

class MouseImp : public Mouse {
public:
    enum Mode : int32_t { LIVE = 0, REMOTE = 1 };

    static constexpr int32_t SNAPSHOT_SIZE = 28;

    // A live mouse that becomes the live instance, with one reference.
    static MouseImp* Create();
    // A remote mouse, with one reference; not the live instance.
    static MouseImp* CreateRemote();

    ~MouseImp() override;

    int32_t PushToLua(lua_State* state) override;

    void Update() override;
    void SetPosition(int32_t x, int32_t y) override;
    Math::Vector2D GetPosition() override;
    void GetClientPosition(int32_t& x, int32_t& y) override;
    int32_t GetPositionX() override;
    int32_t GetPositionY() override;
    bool IsInWindow() override;
    bool IsMoved() override;
    bool IsPressed(int32_t button) override;
    bool IsTriggered(int32_t button) override;
    bool IsDown(int32_t button) override;
    bool IsUp(int32_t button) override;
    void ShowCursor(bool show) override;
    bool IsCursorVisible() override;
    void SetWindow(PAL::Window* window) override;
    PAL::Window* GetWindow() override;
    void Reset() override;
    void ApplySnapshot(const uint8_t* bytes, int32_t size) override;
    void GetSnapshot(const uint8_t*& bytes, int32_t& size) override;
    bool GetChanges(MouseChangeRecord& record, std::vector<uint8_t>& buttons,
                    std::vector<KeyRecord>& records) override;
    void ApplyChanges(const MouseChangeRecord& record, const std::vector<uint8_t>& buttons,
                      const std::vector<KeyRecord>& records) override;

    Mode GetMode() const { return m_mode; }

    // Script bindings: the first argument at stack index 1.
    int GetPosition(lua_State* state);
    int GetPositionX(lua_State* state);
    int GetPositionY(lua_State* state);
    int IsInWindow(lua_State* state);
    int IsMoved(lua_State* state);
    int IsPressed(lua_State* state);
    int IsTriggered(lua_State* state);
    int IsDown(lua_State* state);
    int IsUp(lua_State* state);
    int IsCursorVisible(lua_State* state);

private:
    explicit MouseImp(Mode mode);

    const KeyRecord* Record(int32_t button) const;
    // The window's client area in screen pixels; false without a window.
    bool GetClientRect(int32_t& left, int32_t& top, int32_t& width, int32_t& height) const;
    // How the frame the window shows fits its client area of that size (the
    // frame is the client area unless the renderer scales it).
    OS::FrameFit GetFrameFit(int32_t width, int32_t height) const;
    // While the start latch is armed: whether the cursor moved since the last
    // check or a button is down.
    bool IsActive();

    uint8_t m_remoteState[SNAPSHOT_SIZE] = {};
    KeyRecord m_buttons[3];
    Mode m_mode;
    int32_t m_previousX = 0;
    int32_t m_previousY = 0;
    PAL::Window* m_window = nullptr;
    bool m_startLatch = true;
    bool m_moved = false;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    std::vector<uint8_t> m_changedButtons;
    std::vector<KeyRecord> m_changedRecords;
};

}  // namespace Input
