#pragma once
// The mouse as the game sees it: the cursor in window pixels (origin at the
// bottom left) and three buttons with the same per-update records as keys.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "input/Input_KeyRecord.h"
#include "math/Math_Vector2D.h"

namespace PAL {
class Window;
}

namespace Input {

// The position part of the mouse's change export: screen pixels as the
// operating system gives them. Its byte form is 20 bytes.
struct MouseChangeRecord {
    static constexpr int32_t SIZE = 20;

    int32_t previousX = 0;
    int32_t previousY = 0;
    uint8_t moved = 0;
    int32_t x = 0;
    int32_t y = 0;

    void ToBytes(uint8_t out[SIZE]) const;
    static MouseChangeRecord FromBytes(const uint8_t in[SIZE]);
};

class Mouse : public Core::Object {
public:
    enum Button : int32_t { LEFT = 0, MIDDLE = 1, RIGHT = 2 };

    virtual void Update() = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual Math::Vector2D GetPosition() = 0;
    virtual void GetClientPosition(int32_t& x, int32_t& y) = 0;
    virtual int32_t GetPositionX() = 0;
    virtual int32_t GetPositionY() = 0;
    virtual bool IsInWindow() = 0;
    virtual bool IsMoved() = 0;
    virtual bool IsPressed(int32_t button) = 0;
    virtual bool IsTriggered(int32_t button) = 0;
    virtual bool IsDown(int32_t button) = 0;
    virtual bool IsUp(int32_t button) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorVisible() = 0;
    virtual void SetWindow(PAL::Window* window) = 0;
    virtual PAL::Window* GetWindow() = 0;
    virtual void Reset() = 0;
    virtual void ApplySnapshot(const uint8_t* bytes, int32_t size) = 0;
    virtual void GetSnapshot(const uint8_t*& bytes, int32_t& size) = 0;
    virtual bool GetChanges(MouseChangeRecord& record, std::vector<uint8_t>& buttons,
                            std::vector<KeyRecord>& records) = 0;
    virtual void ApplyChanges(const MouseChangeRecord& record, const std::vector<uint8_t>& buttons,
                              const std::vector<KeyRecord>& records) = 0;

    // The live mouse, or null before one is created.
    static Mouse* GetInstance();
};

}  // namespace Input
