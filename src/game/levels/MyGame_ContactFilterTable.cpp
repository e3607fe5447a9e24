/*
 * Decide turns an ordered pair of sprite names into an Answer by scanning constant rule arrays.
 * When the play table is asked for, PLAY_RULES are scanned first, then DEFAULT_RULES; the first
 * matching row wins, and an unmatched pair gets CONTACT. Between the two scans, a pair of equal
 * names passes through. A null second name stands for static geometry and matches only rows whose
 * other is also null.
 */
#include "game/levels/MyGame_ContactFilterTable.h"

#include <cstring>
#include <iterator>

namespace ContactFilter {

namespace {

// Rows are directional: {agent, refill} and {refill, agent} are separate rows with different
// answers.
struct Rule {
    const char* first;
    const char* other;  // null: the static geometry
    Answer answer;
};

constexpr Answer P = Answer::PASS;
constexpr Answer H = Answer::HARD;

// Pairs in no row make a contact; the first matching row decides.
constexpr Rule DEFAULT_RULES[] = {
    {"CExplo", nullptr, P},
    {"agent", "flame", P},
    {"agent", "wall", H},
    {"agent", "cpySW", Answer::HARD_AGAINST_STATIC},
    {"agent", "Claser", Answer::HARD_AGAINST_STATIC},
    {"agent", "refill", Answer::BY_REFILL_SEGMENT},
    {"wall", "agent", H},
    {"cpySW", "agent", H},
    {"refill", "agent", P},
    {"flame", "agent", P},
    {"flame", "CProj", P},
    {"Claser", "agent", P},
    {"Claser", "Cground", P},
    {"Claser", "blast", P},
    {"Cground", "Claser", P},
    {"CProj", "Appliances", P},
    {"CProj", "bird", P},
    {"CProj", "blast", P},
    {"CProj", "flame", P},
    {"CProj", "flamer", P},
    {"CProj", "robot", P},
    {"CProj", "box", H},
    {"CProj", "miniboss", H},
    {"box", "CProj", H},
    {"miniboss", "CProj", H},
    {"Appliances", "CProj", P},
    {"bird", "CProj", P},
    {"bird", "flare", P},
    {"robot", "CProj", P},
    {"blast", "CExplo", P},
    {"blast", "CProj", P},
    {"blast", "Claser", P},
    {"blast", "energy", P},
    {"blast", "flamer", P},
    {"blast", "life", P},
    {"CExplo", "blast", P},
    {"energy", "blast", P},
    {"flamer", "CProj", P},
    {"flamer", "blast", P},
    {"life", "blast", P},
};

// Checked before the default rules, which decide everything else.
constexpr Rule PLAY_RULES[] = {
    {"blast", nullptr, H},
    {"blast", "skybg", H},
    {"skybg", "blast", H},
    {"blast", "projectile", P},
    {"Appliances", "robot", Answer::NO_BOUNCE},
    {"robot", "Appliances", Answer::NO_BOUNCE},
    {"projectile", "checkpoint", P},
    {"projectile", "refill", P},
    {"projectile", "blast", Answer::CONTACT_AGAINST_STATIC},
    {"checkpoint", "projectile", Answer::CONTACT_AGAINST_STATIC},
    {"refill", "projectile", Answer::CONTACT_AGAINST_STATIC},
};

// Two nulls are equal and a null never equals a name, so a row with a null other matches only
// static-geometry queries.
bool Same(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// A linear scan that returns a pointer into the static array, so the pointer stays valid after the
// call.
template <size_t N>
const Rule* Find(const Rule (&rules)[N], const char* first, const char* other) {
    for (const Rule& rule : rules)
        if (Same(rule.first, first) && Same(rule.other, other)) return &rule;
    return nullptr;
}

}  // namespace

Answer Decide(Table table, const char* first, const char* other) {
    // This lets the strcmp below run. No row names "", so such a query falls to CONTACT, or to
    // PASS if other is also "".
    if (!first) first = "";
    if (table == Table::PLAY) {
        if (const Rule* rule = Find(PLAY_RULES, first, other)) return rule->answer;
    }
    // Skips the equal-name check, which strcmp cannot do on null. Here "CExplo" against static
    // geometry passes, and every other name makes contact.
    if (!other) {
        const Rule* rule = Find(DEFAULT_RULES, first, nullptr);
        return rule ? rule->answer : Answer::CONTACT;
    }
    // Two "agent"s pass through each other, while "agent" against "wall" is decided by its row and
    // comes out HARD.
    if (std::strcmp(first, other) == 0) return Answer::PASS;
    const Rule* rule = Find(DEFAULT_RULES, first, other);
    return rule ? rule->answer : Answer::CONTACT;
}

}  // namespace ContactFilter
