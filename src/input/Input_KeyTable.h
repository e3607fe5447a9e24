#pragma once
// The engine's key codes: 196 codes (0..195), each naming one virtual key.
// Scripts, settings and game code speak engine codes; the devices, replays
// and network snapshots speak virtual keys.

#include <cstdint>

namespace Input {

constexpr int32_t ENGINE_KEY_COUNT = 196;

// Engine codes the engine itself names.
enum EngineKey : int32_t {
    KEY_TAB = 7,
    KEY_RETURN = 9,
    KEY_ESCAPE = 22,
    KEY_SPACE = 27,
    KEY_LEFT = 32,
    KEY_UP = 33,
    KEY_RIGHT = 34,
    KEY_DOWN = 35,
    KEY_0 = 43,
    KEY_A = 53,
    KEY_C = 55,
    KEY_Q = 69,
    KEY_R = 70,
    KEY_S = 71,
    KEY_V = 74,
    KEY_W = 75,
    KEY_X = 76,
    KEY_Z = 78,
    KEY_NUMPAD0 = 83,
    KEY_LSHIFT = 131,
    KEY_RSHIFT = 132,
};

// The virtual key of an engine code, or -1 for a code outside 0..195.
int32_t EngineKeyToVirtualKey(int32_t engineKey);

}  // namespace Input
