#include "network/Brimwork_KivGroup.h"

#include <algorithm>

namespace Brimwork {

namespace {
// Incremented before each use: the first group of the process gets 1.
int32_t s_lastGroupId = 0;
}  // namespace

KivGroup::KivGroup(const Core::String& name, KivPlayer* owner) : m_name(name), m_groupId(++s_lastGroupId), m_owner(owner) {}

KivGroup::~KivGroup() = default;

void KivGroup::Sort() {
    std::stable_sort(m_players.begin(), m_players.end(),
                     [](const auto& a, const auto& b) { return a->GetPlayerID() < b->GetPlayerID(); });
}

bool KivGroup::AddPlayer(KivPlayer* player) {
    if (!player || HasPlayerId(player)) return false;
    m_players.emplace_back(player);
    Sort();
    return true;
}

bool KivGroup::RemovePlayer(int32_t id) {
    auto found = std::find_if(m_players.begin(), m_players.end(), [id](const auto& p) { return p->GetPlayerID() == id; });
    if (found == m_players.end()) return false;
    m_players.erase(found);
    return true;
}

bool KivGroup::RemovePlayer(const Core::String& name) {
    auto found = std::find_if(m_players.begin(), m_players.end(), [&](const auto& p) { return p->GetName() == name; });
    if (found == m_players.end()) return false;
    m_players.erase(found);
    return true;
}

KivPlayer* KivGroup::FindPlayerById(int32_t id) const {
    for (const auto& player : m_players)
        if (player->GetPlayerID() == id) return player.Get();
    return nullptr;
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
    for (const auto& player : m_players) players.push_back(player.Get());
    return players;
}

}  // namespace Brimwork
