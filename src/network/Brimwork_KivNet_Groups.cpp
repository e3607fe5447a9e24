// Players, groups, found sessions and text messages of the network manager.

#include <algorithm>

#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Kiv_Session.h"

namespace Brimwork {

// Looks the id up among the members of the all-players group, which must exist by this point since
// it is used without a check.
KivPlayer* KivNet::FindPlayerById(int32_t id) const { return m_allPlayers->FindPlayerById(id); }

KivPlayer* KivNet::FindPlayerByName(const Core::String& name) const { return m_allPlayers->FindPlayerByName(name); }

// Returns the first match in registration order. A group with no owner matches whatever owner is
// asked for. A null owner is read as the local player, so with no local player only ownerless
// groups match.
KivGroup* KivNet::FindGroupById(int32_t id, KivPlayer* owner) const {
    if (!owner) owner = m_localPlayer.Get();
    for (const auto& group : m_groups)
        if (group->GetGroupId() == id && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
    return nullptr;
}

KivGroup* KivNet::FindGroupByName(const Core::String& name, KivPlayer* owner) const {
    if (!owner) owner = m_localPlayer.Get();
    for (const auto& group : m_groups)
        if (group->GetName() == name && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
    return nullptr;
}

// A server only registers the group, and only while hosting. The owner it keeps is whatever the
// group was built with. A client tells the server first and registers the group only once the send
// succeeds.
bool KivNet::CreateGroup(KivGroup* group) {
    if (!m_localPlayer || !group) return false;
    if (m_isServer) {
        if (!m_hosting) return false;
        m_groups.emplace_back(group);
        return true;
    }
    if (!m_connected) return false;
    group->SetOwner(m_localPlayer.Get());
    // The owner is set before this check, so an empty group that is refused still comes back owned
    // by the local player.
    if (group->GetSize() == 0) return false;
    NetPayloadWriter writer(m_scratch);
    // Payload layout, read back by ReceiveGroupCreate: owner id, group id, NUL-terminated name,
    // then 4 bytes per member id. A group of three members named "red" takes 8 + 4 + 12 = 24
    // bytes.
    writer.WriteInt32(m_localPlayer->GetPlayerID());
    writer.WriteInt32(group->GetGroupId());
    writer.WriteCText(group->GetName());
    for (KivPlayer* player : group->GetPlayers()) writer.WriteInt32(player->GetPlayerID());
    // With no group given, a client's SendMessage goes to the server.
    if (!SendMessage(NET_MESSAGE_GROUP_CREATE, writer.Data(), writer.Size(), nullptr, true)) return false;
    m_groups.emplace_back(group);
    return true;
}

bool KivNet::DestroyGroup(KivGroup* group) {
    // "All_Players" lives as long as the manager.
    if (!m_localPlayer || !group || group == m_allPlayers.Get()) return false;
    if (m_isServer) {
        if (!m_hosting) return false;
    } else {
        if (!m_connected) return false;
        NetPayloadWriter writer(m_scratch);
        writer.WriteInt32(m_localPlayer->GetPlayerID());
        writer.WriteInt32(group->GetGroupId());
        if (!SendMessage(NET_MESSAGE_GROUP_DESTROY, writer.Data(), writer.Size(), nullptr, true)) return false;
    }
    // Holds a reference across the erase so the group is not freed while the list is being
    // rewritten. The reference is released on return.
    Core::SmartPointer<KivGroup> keep(group);
    // Removes every entry holding this pointer, so a group registered twice is removed in full.
    std::erase_if(m_groups, [group](const auto& entry) { return entry.Get() == group; });
    return true;
}

void KivNet::DropGroupsOwnedBy(const KivPlayer* player) {
    std::erase_if(m_groups, [player](const auto& group) { return group->GetOwner() == player; });
}

// Makes a negative setting keep nothing. For example, -5 becomes 0, so every non-empty name or
// group is over the limit.
int32_t KivNet::KeptLimit(int32_t limit) { return limit < 0 ? 0 : limit; }

// Counts text lengths without their NUL, plus 4 bytes per member. A player named "Ann" owning
// "red" with 2 members holds 3 + 3 + 8 = 14 bytes.
int64_t KivNet::KeptBytes(const KivPlayer* player) const {
    int64_t bytes = static_cast<int64_t>(CTextLength(player->GetName()));
    for (const auto& group : m_groups)
        if (group->GetOwner() == player)
            bytes += static_cast<int64_t>(CTextLength(group->GetName())) + 4 * static_cast<int64_t>(group->GetSize());
    return bytes;
}

// Server side of CreateGroup's message. The name is refused before it is copied if it passes
// groupNameLength.
void KivNet::ReceiveGroupCreate(const Network::Event& event) {
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t ownerId = 0, groupId = 0;
    Core::String name;
    if (!reader.ReadInt32(ownerId) || !reader.ReadInt32(groupId) ||
        !reader.ReadCText(name, KeptLimit(m_settings.kept.groupNameLength)))
        return;
    // Whatever follows the name must be whole 4-byte member ids.
    if (reader.GetRemaining() % 4 != 0) return;
    // The claimed owner id must be the player whose connection sent the message, so one player
    // cannot create groups in another's name.
    KivPlayer* owner = SenderOf(event, ownerId);
    if (!owner) return;
    const auto owned = std::count_if(m_groups.begin(), m_groups.end(),
                                     [owner](const auto& group) { return group->GetOwner() == owner; });
    // The refusal is at owned >= limit, so with the default of 256 a player may hold at most 256
    // groups.
    if (owned >= KeptLimit(m_settings.kept.groupsPerPlayer)) return;
    Core::SmartPointer<KivGroup> group(new (__FILE__, __LINE__) KivGroup(name, owner));
    group->SetGroupId(groupId);
    int32_t id = 0;
    while (reader.GetRemaining() > 0 && reader.ReadInt32(id)) group->AddPlayer(FindPlayerById(id));
    // The player's share on the host, this group included.
    const int64_t kept = KeptBytes(owner) + static_cast<int64_t>(CTextLength(name)) + 4 * group->GetSize();
    if (kept > KeptLimit(m_settings.kept.bytesPerPlayer)) return;
    // Goes through the server branch of CreateGroup, which registers the group only while hosting
    // with a local player.
    CreateGroup(group.Get());
}

void KivNet::ReceiveGroupDestroy(const Network::Event& event) {
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t ownerId = 0, groupId = 0;
    // The payload must be exactly the two ids and nothing more.
    if (!reader.ReadInt32(ownerId) || !reader.ReadInt32(groupId) || !reader.AtEnd()) return;
    KivPlayer* owner = SenderOf(event, ownerId);
    if (!owner) return;
    // Only a group the sender made: "All_Players" and other players' groups
    // are not the sender's to remove.
    KivGroup* group = FindGroupById(groupId, owner);
    // FindGroupById can also return an ownerless group. The owner test here keeps those out.
    if (group && group->GetOwner() == owner) DestroyGroup(group);
}

// Callers send m_scratch's bytes as the payload. Layout: sender id, target (a group id, or a
// player id with NET_PRIVATE_TARGET_BIT set), NUL-terminated text. There must be a local player.
void KivNet::WriteTextPayload(const Core::String& text, uint32_t target) {
    NetPayloadWriter writer(m_scratch);
    writer.WriteInt32(m_localPlayer->GetPlayerID());
    writer.WriteInt32(static_cast<int32_t>(target));
    writer.WriteCText(text);
}

bool KivNet::SendTextMessage(bool reliable, const Core::String& text, bool notifySelf) {
    if (!m_localPlayer) return false;
    WriteTextPayload(text, static_cast<uint32_t>(m_allPlayers->GetGroupId()));
    // With no group given, a server sends to All_Players and a client sends to the server.
    const bool sent = SendMessage(NET_MESSAGE_TEXT, m_scratch.data(), static_cast<int32_t>(m_scratch.size()), nullptr,
                                  reliable);
    // The local echo is raised only after a successful send. A client drops its own text when it
    // comes back relayed, so notifySelf is the sender's only copy.
    if (sent && notifySelf) RaiseText(text, m_localPlayer.Get());
    return sent;
}

bool KivNet::SendTextMessage(bool reliable, const Core::String& text, KivGroup* group, bool notifySelf) {
    if (!m_localPlayer || !group) return false;
    WriteTextPayload(text, static_cast<uint32_t>(group->GetGroupId()));
    const bool sent = SendMessage(NET_MESSAGE_TEXT, m_scratch.data(), static_cast<int32_t>(m_scratch.size()), group,
                                  reliable);
    if (sent && notifySelf) RaiseText(text, m_localPlayer.Get());
    return sent;
}

bool KivNet::SendTextMessageToPlayer(bool reliable, const Core::String& text, KivPlayer* player, bool notifySelf) {
    if (!m_localPlayer || !player) return false;
    // A player id in the target field is marked, so that the server hands
    // the text to that player alone.
    WriteTextPayload(text, static_cast<uint32_t>(player->GetPlayerID()) | NET_PRIVATE_TARGET_BIT);
    const bool sent = SendToPlayer(NET_MESSAGE_TEXT, m_scratch.data(), static_cast<int32_t>(m_scratch.size()), player,
                                   reliable);
    if (sent && notifySelf) RaiseText(text, m_localPlayer.Get());
    return sent;
}

// A private target goes whole to that one player. It returns true only when the target is the
// local player, and then nothing is sent. A group target is looked up with the sender as owner, so
// only the sender's own or ownerless groups are reached. It is relayed reliably whatever the
// original was, and the result says whether the local player is a member.
bool KivNet::Relay(const Network::Event& event, uint32_t target, KivPlayer* sender) {
    if (target & NET_PRIVATE_TARGET_BIT) {
        KivPlayer* player = FindPlayerById(static_cast<int32_t>(target & ~NET_PRIVATE_TARGET_BIT));
        if (!player) return false;
        if (player->IsLocal()) return true;
        SendToPlayer(event.messageType, event.payload, event.payloadLength, player, true);
        return false;
    }
    KivGroup* group = FindGroupById(static_cast<int32_t>(target), sender);
    if (!group) return false;
    SendMessage(event.messageType, event.payload, event.payloadLength, group, true);
    return m_localPlayer && group->HasPlayerId(m_localPlayer.Get());
}

void KivNet::ReceiveText(const Network::Event& event) {
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t senderId = 0, target = 0;
    std::string_view text;
    // What the host relays and delivers, and what a client hands its game,
    // is bounded.
    const int32_t limit = KeptLimit(m_settings.kept.textLength);
    if (!reader.ReadInt32(senderId) || !reader.ReadInt32(target)) return;
    // The sender is known before its text is looked at: a text from an
    // address that is no player costs nothing, and only a text that is
    // delivered here becomes a string.
    KivPlayer* sender = m_isServer ? SenderOf(event, senderId) : FindPlayerById(senderId);
    // The text must end the payload and fit the limit. With the default 4096, a 4097-character
    // text is dropped.
    if (!sender || !reader.ReadCTextView(text, limit) || !reader.AtEnd()) return;
    if (m_isServer) {
        // The text is relayed to others before it is delivered here.
        if (Relay(event, static_cast<uint32_t>(target), sender) && m_callback) RaiseText(Core::String(text), sender);
        return;
    }
    // Skips the client's own text when the host relays it back.
    if (!sender->IsLocal() && m_callback) RaiseText(Core::String(text), sender);
}

// Payload layout: sender id, target, tag, size, then exactly size bytes.
void KivNet::ReceiveData(const Network::Event& event) {
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t senderId = 0, target = 0, tag = 0, size = 0;
    if (!reader.ReadInt32(senderId) || !reader.ReadInt32(target) || !reader.ReadInt32(tag) || !reader.ReadInt32(size))
        return;
    // The size must be exactly what follows.
    if (size < 0 || size != reader.GetRemaining()) return;
    if (size > KeptLimit(m_settings.kept.dataLength)) return;
    // Points into the event's payload rather than a copy; it is null for an empty message.
    const uint8_t* data = size > 0 ? reader.Current() : nullptr;
    KivPlayer* sender = m_isServer ? SenderOf(event, senderId) : FindPlayerById(senderId);
    if (!sender) return;
    bool forUs;
    if (m_isServer)
        forUs = Relay(event, static_cast<uint32_t>(target), sender);
    else
        forUs = !sender->IsLocal();
    if (forUs && m_callback)
        Raise(new (__FILE__, __LINE__) NetDataMessage(NET_EVENT_DATA_RECEIVED, tag, size, data, sender));
}

void KivNet::HearSession(const Network::Event& event) {
    // Broadcasts are ignored once connected.
    if (m_connected) return;
    KivBroadcast session;
    // Names past the kept limit are refused before they are copied: any
    // machine on the network may send these.
    if (!session.ReadDiscoveryPayload(event.payload, event.payloadLength, KeptLimit(m_settings.kept.playerNameLength)))
        return;
    AddFoundSession(session);
}

// Worked cases: settings 0 with a heard broadcast of 8 gives 8. Settings 0 with nothing heard from
// that address gives 256. Settings 1 gives 2, and 1000 gives 256.
int32_t KivNet::SessionPlayerLimitFor(const Network::Address& serverAddress) const {
    int32_t limit = m_settings.sessionPlayers;
    if (limit <= 0) {
        limit = MAX_SESSION_PLAYERS;
        for (const KivBroadcast& found : m_foundSessions) {
            if (found.GetAddress().Equals(serverAddress)) {
                limit = found.GetMaxPlayers();
                break;
            }
        }
    }
    // The client itself and its host always fit.
    return std::clamp(limit, 2, MAX_SESSION_PLAYERS);
}

// A broadcast from an address already listed overwrites that entry in place.
void KivNet::AddFoundSession(const KivBroadcast& session) {
    for (KivBroadcast& found : m_foundSessions) {
        if (found.GetAddress().Equals(session.GetAddress())) {
            found.Assign(session);
            return;
        }
    }
    // Each entry names an address a datagram claimed: a flood of invented
    // ones must not grow the list without end.
    if (m_foundSessions.size() < MAX_FOUND_SESSIONS) m_foundSessions.push_back(session);
}

// Entries are removed once their age reaches the manager's time-out, counted in the same units as
// dt.
void KivNet::AgeFoundSessions(float dt) {
    for (KivBroadcast& found : m_foundSessions) found.SetAge(found.GetAge() + dt);
    std::erase_if(m_foundSessions, [this](const KivBroadcast& found) { return found.GetAge() >= m_foundSessionTimeOut; });
}

bool KivNet::RefreshBroadcastData() {
    // Only a running host broadcasts.
    if (!IsRunning() || !m_hosting) return false;
    std::vector<uint8_t> payload;
    // Falls back to the server address when there is no local player.
    const Network::Address& address = m_localPlayer ? m_localPlayer->GetAddress() : m_serverAddress;
    // The player count is the current size of All_Players, so a refresh is needed whenever players
    // join or leave.
    KivBroadcast::WriteDiscoveryPayload(payload, address, m_maxPlayers, m_allPlayers->GetSize(),
                                        m_session->HasPassword(), m_session->GetSessionName(), m_networkId);
    return m_session->SetBroadcastData(payload.data(), static_cast<int32_t>(payload.size()));
}

}  // namespace Brimwork
