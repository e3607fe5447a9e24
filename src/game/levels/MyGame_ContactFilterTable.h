#pragma once
// The game's two tables of which sprites push each other and how hard,
// decided by the two objects' names alone. The default table serves the
// menus, the editor and the screens; the play table serves the play level
// and the tutorial and falls back on the default one.

#include <cstdint>

namespace ContactFilter {

// What a contact between two named sprites becomes.
enum class Answer : int32_t {
    PASS = 0,                    // no physical contact: they move through each other
    CONTACT = 1,                 // a contact with the coefficients as preset
    HARD = 2,                    // restitution 0 and friction 0
    HARD_AGAINST_STATIC = 3,     // hard, and against the immovable static body
    NO_BOUNCE = 4,               // restitution 0, friction as preset
    CONTACT_AGAINST_STATIC = 5,  // coefficients as preset, against the static body
    // The agent against a refill: bounces off its marked top (segments of
    // user id 1), passes through its other sides (user id 0).
    BY_REFILL_SEGMENT = 6,
};

enum class Table : int32_t {
    DEFAULT = 0,
    PLAY = 1,
};

// other is null for the layer's static collision geometry. Names compare
// exactly, case included.
Answer Decide(Table table, const char* first, const char* other);

// The restitution an agent takes from a refill's marked top.
inline constexpr float REFILL_RESTITUTION = 0.7f;
// The user ids of the refill's segments.
inline constexpr uint32_t MARKED_SEGMENT = 1;
inline constexpr uint32_t PLAIN_SEGMENT = 0;

}  // namespace ContactFilter
