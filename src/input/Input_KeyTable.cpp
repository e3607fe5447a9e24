// The engine-code table: the documented virtual-key codes in ascending order,
// unassigned and reserved values left out, codes with several names repeated
// once per name. Kept as runs of consecutive codes.

#include "input/Input_KeyTable.h"

#include <array>
#include <cstddef>

namespace Input {

namespace {

struct Run {
    int32_t firstEngineKey;
    int32_t firstVirtualKey;
    int32_t count;
};

constexpr Run kRuns[] = {
    {0, 0x01, 6},     // mouse buttons and cancel
    {6, 0x08, 2},     // backspace, tab
    {8, 0x0C, 2},     // clear, return
    {10, 0x10, 6},    // shift, control, alt, pause, caps lock, kana
    {16, 0x15, 1},    // kana under its other names
    {17, 0x15, 1},
    {18, 0x17, 3},
    {21, 0x19, 1},    // 0x19 under its other name
    {22, 0x1B, 31},   // escape .. digits
    {53, 0x41, 29},   // letters, Windows keys, applications
    {82, 0x5F, 41},   // sleep, numeric pad, F1..F24
    {123, 0x90, 3},   // num lock, scroll lock, 0x92
    {126, 0x92, 5},   // 0x92 again .. 0x96
    {131, 0xA0, 24},  // side modifiers, browser, volume, media, launch
    {155, 0xBA, 7},   // US punctuation
    {162, 0xDB, 5},
    {167, 0xE1, 7},
    {174, 0xE9, 22},  // .. 0xFE
};

constexpr std::array<uint8_t, ENGINE_KEY_COUNT> BuildTable() {
    std::array<uint8_t, ENGINE_KEY_COUNT> table{};
    int32_t next = 0;
    for (const Run& run : kRuns) {
        if (run.firstEngineKey != next) throw "runs must be contiguous";
        for (int32_t i = 0; i < run.count; ++i) table[next++] = static_cast<uint8_t>(run.firstVirtualKey + i);
    }
    if (next != ENGINE_KEY_COUNT) throw "runs must cover every engine code";
    return table;
}

constexpr std::array<uint8_t, ENGINE_KEY_COUNT> kTable = BuildTable();

static_assert(kTable[22] == 0x1B && kTable[53] == 0x41 && kTable[131] == 0xA0 && kTable[195] == 0xFE);
// The arrows (left, up, right, down) and the letters the free-flight camera names.
static_assert(kTable[KEY_LEFT] == 0x25 && kTable[KEY_UP] == 0x26 && kTable[KEY_RIGHT] == 0x27 &&
              kTable[KEY_DOWN] == 0x28);
static_assert(kTable[KEY_C] == 'C' && kTable[KEY_Q] == 'Q' && kTable[KEY_R] == 'R' && kTable[KEY_S] == 'S' &&
              kTable[KEY_V] == 'V' && kTable[KEY_W] == 'W' && kTable[KEY_X] == 'X' && kTable[KEY_Z] == 'Z');

}  // namespace

int32_t EngineKeyToVirtualKey(int32_t engineKey) {
    if (engineKey < 0 || engineKey >= ENGINE_KEY_COUNT) return -1;
    return kTable[static_cast<size_t>(engineKey)];
}

}  // namespace Input
