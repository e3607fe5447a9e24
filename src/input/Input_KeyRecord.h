#pragma once
// The per-update state of one key or mouse button, and its 5-byte form in
// replays and network messages.

#include <cstdint>

namespace Input {

struct KeyRecord {
    uint8_t pressed = 0;    // down now
    uint8_t triggered = 0;  // went down in this update
    uint8_t held = 0;       // was down after the previous update
    uint8_t down = 0;       // went down in this update (kept with triggered)
    uint8_t up = 0;         // released in this update

    bool IsIdle() const { return !(pressed | triggered | held | down | up); }

    // Advances the record by one update in which the key is (or is not) down.
    // Returns whether the key belongs in the update's change list: it is down,
    // or it was released in this update.
    bool Step(bool downNow) {
        pressed = downNow ? 1 : 0;
        if (downNow) {
            up = 0;
            if (held) {
                triggered = 0;
                down = 0;
            } else {
                triggered = 1;
                held = 1;
                down = 1;
            }
            return true;
        }
        up = held ? 1 : 0;
        triggered = 0;
        held = 0;
        down = 0;
        return up != 0;
    }

    void ToBytes(uint8_t out[5]) const {
        out[0] = pressed;
        out[1] = triggered;
        out[2] = held;
        out[3] = down;
        out[4] = up;
    }

    static KeyRecord FromBytes(const uint8_t in[5]) {
        KeyRecord r;
        r.pressed = in[0];
        r.triggered = in[1];
        r.held = in[2];
        r.down = in[3];
        r.up = in[4];
        return r;
    }
};

static_assert(sizeof(KeyRecord) == 5);

}  // namespace Input
