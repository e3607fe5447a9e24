/*
 * Live and remote mice. A live mouse samples the OS input source in Update: the cursor in screen
 * pixels, and the three button bits stepped into KeyRecords, with changed buttons gathered into
 * two parallel lists for GetChanges. A start latch, re-armed by Reset, skips sampling until the
 * cursor is still and no button is down. Queries turn screen pixels into client pixels counted
 * from the bottom left, then into frame pixels through FrameFit. A remote mouse never reads the OS
 * and answers from the 28-byte buffer ApplySnapshot fills; a live mouse fills the same buffer in
 * GetSnapshot.
 */
#include "input/Input_MouseImp.h"

#include <algorithm>
#include <cstring>

#include "core/Core_Bytes.h"
#include "core/Core_InstanceSlot.h"
#include "os/OS_Input.h"
#include "os/OS_Window.h"
#include "pal/PAL_Window.h"

namespace Input {

namespace {

// The virtual keys of buttons 0 (left), 1 (middle) and 2 (right).
constexpr int32_t kButtonKeys[3] = {OS::VK_LBUTTON, OS::VK_MBUTTON, OS::VK_RBUTTON};

// The cursor seen at the previous start-latch check, shared by all mice.
struct LatchMemory {
    // False until the first check, which stores the cursor it sees so that this check counts as no
    // movement.
    bool seen = false;
    int32_t x = 0;
    int32_t y = 0;
} g_latchMemory;

}  // namespace

// Little-endian, with x and y at offsets 12 and 16; the memset zeroes bytes 9 to 11, which carry
// nothing.
void MouseChangeRecord::ToBytes(uint8_t out[SIZE]) const {
    std::memset(out, 0, SIZE);
    Core::StoreLittleInt32(out + 0, previousX);
    Core::StoreLittleInt32(out + 4, previousY);
    out[8] = moved;
    Core::StoreLittleInt32(out + 12, x);
    Core::StoreLittleInt32(out + 16, y);
}

MouseChangeRecord MouseChangeRecord::FromBytes(const uint8_t in[SIZE]) {
    MouseChangeRecord r;
    r.previousX = Core::LoadLittleInt32(in + 0);
    r.previousY = Core::LoadLittleInt32(in + 4);
    r.moved = in[8];
    r.x = Core::LoadLittleInt32(in + 12);
    r.y = Core::LoadLittleInt32(in + 16);
    return r;
}

Mouse* Mouse::GetInstance() { return Core::InstanceSlot<Mouse>::Get(); }

// Even a remote mouse reads the OS cursor here; previous equals current, so the first sample
// reports movement only if the cursor moved since.
MouseImp::MouseImp(Mode mode) : m_mode(mode) {
    OS::GetInputSource().GetCursorPosition(m_cursorX, m_cursorY);
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
}

MouseImp::~MouseImp() {
    // The global holds no reference; it must not outlive the mouse it names.
    Core::InstanceSlot<Mouse>::Clear(this);
}

MouseImp* MouseImp::Create() {
    MouseImp* mouse = new ("Internal_Mouse", 17) MouseImp(LIVE);
    mouse->AddReference();
    Core::InstanceSlot<Mouse>::Set(mouse);
    return mouse;
}

MouseImp* MouseImp::CreateRemote() {
    MouseImp* mouse = new ("Internal_Mouse", 28) MouseImp(REMOTE);
    mouse->AddReference();
    return mouse;
}

int32_t MouseImp::PushToLua(lua_State* state) { return Core::PushObject(state, this, "MouseImp"); }

// The comparison is with the shared g_latchMemory, not this mouse's fields, so after a Reset the
// first check compares with whatever cursor the last check of any mouse saw and can report one
// movement.
bool MouseImp::IsActive() {
    OS::InputSource& source = OS::GetInputSource();
    int32_t x = 0, y = 0;
    source.GetCursorPosition(x, y);
    if (!g_latchMemory.seen) {
        g_latchMemory = {true, x, y};
    }
    bool moved = x != g_latchMemory.x || y != g_latchMemory.y;
    g_latchMemory.x = x;
    g_latchMemory.y = y;
    if (moved) return true;

    uint8_t state[256];
    source.GetKeyboardState(state);
    for (int32_t key : kButtonKeys) {
        if (state[key] & OS::KEY_DOWN_BIT) return true;
    }
    return false;
}

void MouseImp::Update() {
    // A remote mouse changes only through ApplySnapshot and ApplyChanges, so its change lists are
    // never filled here.
    if (m_mode == REMOTE) return;

    // After creation or a level change the mouse reads nothing until it is
    // at rest, so a click that left the previous level does not act here.
    if (m_startLatch) {
        if (IsActive()) return;
        m_startLatch = false;
    }

    // Cleared on each sampled update, so GetChanges reports only this update's changes.
    m_changedButtons.clear();
    m_changedRecords.clear();

    OS::InputSource& source = OS::GetInputSource();
    source.GetCursorPosition(m_cursorX, m_cursorY);
    m_moved = m_cursorX != m_previousX || m_cursorY != m_previousY;
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;

    uint8_t state[256];
    source.GetKeyboardState(state);
    for (int32_t button = 0; button < 3; ++button) {
        // A button whose Step reports a change goes into both lists together, keeping index and
        // record in matching order.
        if (m_buttons[button].Step((state[kButtonKeys[button]] & OS::KEY_DOWN_BIT) != 0)) {
            m_changedButtons.push_back(static_cast<uint8_t>(button));
            m_changedRecords.push_back(m_buttons[button]);
        }
    }
}

// On false the outputs are left untouched; the OS call can fail even with a window set.
bool MouseImp::GetClientRect(int32_t& left, int32_t& top, int32_t& width, int32_t& height) const {
    if (!m_window) return false;
    OS::ClientRect rect;
    if (!OS::GetInputSource().GetClientRect(m_window->GetHandle(), rect)) return false;
    left = rect.left;
    top = rect.top;
    width = rect.width;
    height = rect.height;
    return true;
}

OS::FrameFit MouseImp::GetFrameFit(int32_t width, int32_t height) const {
    return OS::GetWindowFrameFit(m_window ? m_window->GetHandle() : nullptr, width, height);
}

// Does nothing for a remote mouse or without a client area. With top 100 and height 600, areaY 0
// gives screen y 699 and areaY 599 gives 100. m_previousX/Y stay as they were, so the next Update
// compares against the last sampled cursor.
void MouseImp::SetPosition(int32_t x, int32_t y) {
    int32_t left, top, width, height;
    if (m_mode == REMOTE || !GetClientRect(left, top, width, height)) return;
    // The window pixel that shows the frame position (the same pixel where
    // the frame is not scaled), counted from the bottom.
    int32_t areaX = x, areaY = y;
    GetFrameFit(width, height).PointToArea(x, y, areaX, areaY);
    // Positions come from saved and received data too: worked out wide and
    // kept to what a screen coordinate can hold.
    const auto clamp = [](int64_t value) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    m_cursorX = clamp(static_cast<int64_t>(left) + areaX);
    m_cursorY = clamp(static_cast<int64_t>(top) + height - areaY - 1);
    OS::GetInputSource().SetCursorPosition(m_cursorX, m_cursorY);
}

void MouseImp::GetClientPosition(int32_t& x, int32_t& y) {
    if (m_mode == REMOTE) {
        x = Core::LoadLittleInt32(m_remoteState + 16);
        y = Core::LoadLittleInt32(m_remoteState + 20);
        return;
    }
    x = 0;
    y = 0;
    int32_t left, top, width, height;
    if (!GetClientRect(left, top, width, height)) return;
    const int64_t cx = int64_t{m_cursorX} - left;
    // The inverse of SetPosition's flip: with top 100 and height 600, screen y 699 gives 0 and
    // screen y 100 gives 599.
    const int64_t cy = int64_t{height} - 1 - (int64_t{m_cursorY} - top);
    const auto narrow = [](int64_t value) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    // Where the window shows the frame scaled, the position is the frame
    // pixel drawn under the cursor, in the frame's own size.
    const OS::FrameFit fit = GetFrameFit(width, height);
    int32_t frameX = 0, frameY = 0;
    fit.PointToFrame(narrow(cx), narrow(cy), frameX, frameY);
    // A cursor outside the window lands on the nearest edge pixel of the frame.
    x = std::max(0, std::min(frameX, fit.GetFrameWidth() - 1));
    y = std::max(0, std::min(frameY, fit.GetFrameHeight() - 1));
}

Math::Vector2D MouseImp::GetPosition() {
    int32_t x, y;
    GetClientPosition(x, y);
    return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

int32_t MouseImp::GetPositionX() {
    int32_t x, y;
    GetClientPosition(x, y);
    return x;
}

int32_t MouseImp::GetPositionY() {
    int32_t x, y;
    GetClientPosition(x, y);
    return y;
}

bool MouseImp::IsInWindow() {
    if (m_mode == REMOTE) return m_remoteState[24] != 0;
    int32_t left, top, width, height;
    if (!GetClientRect(left, top, width, height)) return false;
    const int64_t cx = int64_t{m_cursorX} - left;
    const int64_t cy = int64_t{m_cursorY} - top;
    // The range test uses screen orientation; the frame test gets the row flipped to the bottom
    // origin, and both casts are in range once this test passes.
    if (!(cx >= 0 && cx < width && cy >= 0 && cy < height)) return false;
    // The bands beside a scaled frame show no part of the game.
    return GetFrameFit(width, height).IsInFrame(static_cast<int32_t>(cx), static_cast<int32_t>(height - 1 - cy));
}

bool MouseImp::IsMoved() { return m_moved; }

const KeyRecord* MouseImp::Record(int32_t button) const {
    return button >= 0 && button < 3 ? &m_buttons[button] : nullptr;
}

bool MouseImp::IsPressed(int32_t button) {
    const KeyRecord* r = Record(button);
    return r && r->pressed;
}

bool MouseImp::IsTriggered(int32_t button) {
    const KeyRecord* r = Record(button);
    return r && r->triggered;
}

bool MouseImp::IsDown(int32_t button) {
    const KeyRecord* r = Record(button);
    return r && r->down;
}

bool MouseImp::IsUp(int32_t button) {
    const KeyRecord* r = Record(button);
    return r && r->up;
}

void MouseImp::ShowCursor(bool show) {
    if (m_mode == REMOTE) return;
    OS::InputSource& source = OS::GetInputSource();
    if (show) {
        // The source keeps a display count: showing repeats until the returned count is 0 or more,
        // hiding until it is below 0, however many calls came before.
        while (source.ShowCursor(true) < 0) {
        }
    } else {
        while (source.ShowCursor(false) >= 0) {
        }
    }
}

bool MouseImp::IsCursorVisible() {
    if (m_mode == REMOTE) return m_remoteState[26] != 0;
    return OS::GetInputSource().IsCursorShowing();
}

void MouseImp::SetWindow(PAL::Window* window) {
    if (m_mode == REMOTE) return;
    m_window = window;
}

PAL::Window* MouseImp::GetWindow() { return m_mode == REMOTE ? nullptr : m_window; }

void MouseImp::Reset() {
    if (m_mode == REMOTE) return;
    m_moved = false;
    OS::GetInputSource().GetCursorPosition(m_cursorX, m_cursorY);
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
    for (KeyRecord& r : m_buttons) r = KeyRecord{};
    // As for the keyboard: the change export must match the cleared buttons
    // while the latch holds, or a recorded replay would press them again.
    m_changedButtons.clear();
    m_changedRecords.clear();
    // Re-arming the latch makes Update wait again for a still cursor and released buttons.
    m_startLatch = true;
}

void MouseImp::ApplySnapshot(const uint8_t* bytes, int32_t size) {
    // For a remote mouse anything but exactly 28 bytes is ignored. The cursor fields are not set;
    // position, in-window and visibility are read from the buffer on demand.
    if (m_mode != REMOTE || !bytes || size != SNAPSHOT_SIZE) return;
    std::memcpy(m_remoteState, bytes, SNAPSHOT_SIZE);
    m_moved = m_remoteState[25] != 0;
    // Buttons sit as 5-byte records at offsets 0, 5 and 10.
    for (int32_t button = 0; button < 3; ++button) m_buttons[button] = KeyRecord::FromBytes(m_remoteState + 5 * button);
}

// The pointer is this mouse's own buffer, rewritten by each later call; its positions are frame
// pixels, while the change record carries screen pixels.
void MouseImp::GetSnapshot(const uint8_t*& bytes, int32_t& size) {
    bytes = nullptr;
    size = 0;
    if (m_mode == REMOTE) return;
    std::memset(m_remoteState, 0, SNAPSHOT_SIZE);
    for (int32_t button = 0; button < 3; ++button) m_buttons[button].ToBytes(m_remoteState + 5 * button);
    int32_t x, y;
    GetClientPosition(x, y);
    Core::StoreLittleInt32(m_remoteState + 16, x);
    Core::StoreLittleInt32(m_remoteState + 20, y);
    m_remoteState[24] = IsInWindow() ? 1 : 0;
    m_remoteState[25] = IsMoved() ? 1 : 0;
    m_remoteState[26] = IsCursorVisible() ? 1 : 0;
    bytes = m_remoteState;
    size = SNAPSHOT_SIZE;
}

// The record is always filled; the lists are assigned only when a button changed, else left as
// passed. True when the cursor moved or a button changed.
bool MouseImp::GetChanges(MouseChangeRecord& record, std::vector<uint8_t>& buttons, std::vector<KeyRecord>& records) {
    record.previousX = m_previousX;
    record.previousY = m_previousY;
    record.moved = m_moved ? 1 : 0;
    record.x = m_cursorX;
    record.y = m_cursorY;
    if (m_changedButtons.empty()) return m_moved;
    buttons = m_changedButtons;
    records = m_changedRecords;
    return true;
}

void MouseImp::ApplyChanges(const MouseChangeRecord& record, const std::vector<uint8_t>& buttons,
                            const std::vector<KeyRecord>& records) {
    m_cursorX = record.x;
    m_cursorY = record.y;
    // record.previousX/Y and moved are not read: movement is worked out against this mouse's own
    // last position.
    m_moved = m_cursorX != m_previousX || m_cursorY != m_previousY;
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
    // Every button not named in the lists goes back to a default record.
    for (KeyRecord& r : m_buttons) r = KeyRecord{};
    // A damaged replay or message: buttons beyond 2 name nothing, and lists
    // of unequal length use the shorter.
    size_t n = std::min(buttons.size(), records.size());
    for (size_t i = 0; i < n; ++i) {
        if (buttons[i] < 3) m_buttons[buttons[i]] = records[i];
    }
}

}  // namespace Input
