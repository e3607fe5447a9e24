/*
 * Keeps a group's players in a vector sorted by player id. Id lookups, inserts and removals
 * binary-search through LowerBound, while lookups by name and address scan the list in order.
 * AddPlayer and RemovePlayer keep the order by inserting or erasing at the bound, and Sort
 * restores it after a member's id changes. Each group constructed draws the next id from a
 * file-level counter.
 */
#include "network/Brimwork_KivGroup.h"

#include <algorithm>

namespace Brimwork {

namespace {
// Incremented before each use: the first group of the process gets 1.
int32_t s_lastGroupId = 0;
}  // namespace

// Each construction advances the counter, so the first group gets 1 and the second gets 2.
KivGroup::KivGroup(const Core::String& name, KivPlayer* owner) : m_name(name), m_groupId(++s_lastGroupId), m_owner(owner) {}

KivGroup::~KivGroup() = default;

void KivGroup::Sort() {
    // Stable, so players with equal ids keep their relative order. LowerBound relies on this
    // ascending order.
    std::stable_sort(m_players.begin(), m_players.end(),
                     [](const auto& a, const auto& b) { return a->GetPlayerID() < b->GetPlayerID(); });
}

KivGroup::PlayerList::const_iterator KivGroup::LowerBound(int32_t id) const {
    return std::lower_bound(m_players.begin(), m_players.end(), id,
                            [](const auto& player, int32_t value) { return player->GetPlayerID() < value; });
}

bool KivGroup::AddPlayer(KivPlayer* player) {
    if (!player) return false;
    // In place: a session of many players must not re-sort on every join.
    const auto at = LowerBound(player->GetPlayerID());
    // On a duplicate id the list is left unchanged.
    if (at != m_players.end() && (*at)->GetPlayerID() == player->GetPlayerID()) return false;
    m_players.emplace(at, player);
    return true;
}

bool KivGroup::RemovePlayer(int32_t id) {
    const auto at = LowerBound(id);
    if (at == m_players.end() || (*at)->GetPlayerID() != id) return false;
    m_players.erase(at);
    return true;
}

bool KivGroup::RemovePlayer(const Core::String& name) {
    // Only the first player with the name is removed. Erasing keeps the rest of the list sorted.
    auto found = std::find_if(m_players.begin(), m_players.end(), [&](const auto& p) { return p->GetName() == name; });
    if (found == m_players.end()) return false;
    m_players.erase(found);
    return true;
}

KivPlayer* KivGroup::FindPlayerById(int32_t id) const {
    const auto at = LowerBound(id);
    // The binary search lands on the first id not below id, and the player is returned only if
    // that id is an exact match.
    return at != m_players.end() && (*at)->GetPlayerID() == id ? at->Get() : nullptr;
}

KivPlayer* KivGroup::FindPlayerByName(const Core::String& name) const {
    for (const auto& player : m_players)
        if (player->GetName() == name) return player.Get();
    return nullptr;
}

KivPlayer* KivGroup::FindPlayerByAddress(const Network::Address& address) const {
    for (const auto& player : m_players)
        if (player->GetAddress().Equals(address)) return player.Get();
    return nullptr;
}

bool KivGroup::HasPlayerId(const KivPlayer* player) const {
    return player && FindPlayerById(player->GetPlayerID()) != nullptr;
}

std::vector<KivPlayer*> KivGroup::GetPlayers() const {
    std::vector<KivPlayer*> players;
    players.reserve(m_players.size());
    // The raw pointers hold no reference, so they stay valid only while something else keeps the
    // players alive.
    for (const auto& player : m_players) players.push_back(player.Get());
    return players;
}

}  // namespace Brimwork
