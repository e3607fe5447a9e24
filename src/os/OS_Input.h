#pragma once
// Keyboard, mouse and cursor state as the engine reads it: keys by Windows
// virtual-key codes (0..255), which replays and peers exchange, the cursor in
// screen pixels. Everything is read through one swappable source, so unit
// tests can drive the input devices without a display.

#include <cstdint>

namespace OS {

struct WindowHandle;

// Virtual-key codes the engine names directly.
enum VirtualKey : int32_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_XBUTTON1 = 0x05,
    VK_XBUTTON2 = 0x06,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_CAPITAL = 0x14,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
};

// Bits of a key-state byte: down now, and the key's toggle (lock keys).
constexpr uint8_t KEY_DOWN_BIT = 0x80;
constexpr uint8_t KEY_TOGGLED_BIT = 0x01;

// A window's client area in screen pixels.
struct ClientRect {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Where the input devices take their state from. The system source reads
// SDL; a test installs its own and drives it directly.
class InputSource {
public:
    virtual ~InputSource() = default;
    // 256 key-state bytes by virtual-key code (KEY_DOWN_BIT, KEY_TOGGLED_BIT);
    // the mouse buttons are keys 1, 2, 4, 5 and 6.
    virtual void GetKeyboardState(uint8_t state[256]) = 0;
    virtual void GetCursorPosition(int32_t& x, int32_t& y) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
    // The cursor's display count after adding 1 (show) or -1 (hide); the
    // cursor shows while the count is at least 0.
    virtual int32_t ShowCursor(bool show) = 0;
    virtual bool IsCursorShowing() = 0;
    // The client area of a window; false when it has none.
    virtual bool GetClientRect(WindowHandle* window, ClientRect& rect) = 0;
};

// The source in use (the system source unless a test installed one).
InputSource& GetInputSource();
// Installs a source; null puts the system source back. The caller keeps the
// source alive while it is installed.
void SetInputSource(InputSource* source);

// The key-state byte of one virtual key; 0 for codes outside 0..255.
uint8_t GetKeyState(int32_t virtualKey);
bool IsKeyDown(int32_t virtualKey);
bool IsKeyToggled(int32_t virtualKey);

// The virtual-key code of an SDL scancode, 0 when the key has none.
uint8_t ScancodeToVirtualKey(int32_t scancode);

}  // namespace OS
