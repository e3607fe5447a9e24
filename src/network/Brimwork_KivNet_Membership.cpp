// Session membership and message dispatch of the network manager: admitting
// and announcing players, teardown when the local player or the host leaves,
// the two session callbacks, pings and the clients' input on the server.
//
// Every received payload is read through NetPayloadReader; a message that is
// short, longer than its fields, or that names an unknown player is dropped.
// The server knows a remote player by its connection: a payload's player id
// must be that of the player whose address the message came from.

#include <cmath>

#include "core/Core_Timer.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Kiv_Session.h"

namespace Brimwork {

bool KivNet::AddPlayer(KivPlayer* player) {
    if (!IsRunning() || !player) return false;
    // A second player under one id would make every look-up ambiguous.
    if (m_allPlayers->HasPlayerId(player)) return false;
    if (m_hosting) {
        Input::KeyboardImp* keyboard = Input::KeyboardImp::CreateRemote();
        Input::MouseImp* mouse = Input::MouseImp::CreateRemote();
        player->SetRemoteDevices(keyboard, mouse);
        // The creation references; the player holds its own.
        if (keyboard) keyboard->ReleaseReference();
        if (mouse) mouse->ReleaseReference();
        std::vector<uint8_t> record;
        player->AppendRecord(record);
        for (KivPlayer* other : m_allPlayers->GetPlayers()) {
            if (other->IsLocal()) continue;
            SendTo(KIVNET_SOCKET_LISTEN, NET_MESSAGE_PLAYER_INFO, record.data(), static_cast<int32_t>(record.size()),
                   other->GetAddress());
        }
    } else if (player->IsHost()) {
        Network::Address peer;
        if (m_session->GetPeerAddress(KIVNET_SOCKET_CLIENT_STREAM, peer)) player->SetAddress(peer);
    }
    m_allPlayers->AddPlayer(player);
    RaisePlayerEvent(NET_EVENT_PLAYER_JOINED, player);
    return true;
}

void KivNet::TearDownClient() {
    m_connected = 0;
    m_session->CloseSocket(KIVNET_SOCKET_CLIENT_STREAM, false);
    m_session->CloseSocket(KIVNET_SOCKET_CLIENT_DATAGRAM, false);
    RaiseSessionEvent(NET_EVENT_SESSION_LOST);
    m_allPlayers->RemoveAllPlayers();
}

void KivNet::TearDownServer() {
    m_hosting = 0;
    m_session->CloseSocket(KIVNET_SOCKET_LISTEN, false);
    m_session->CloseSocket(KIVNET_SOCKET_SERVER_DATAGRAM, false);
    RaiseSessionEvent(NET_EVENT_SESSION_LOST);
    m_allPlayers->RemoveAllPlayers();
    m_localPlayer.Release();
    m_session->StopListening(false);
}

bool KivNet::RemovePlayer(KivPlayer* player) {
    if (!IsRunning() || !player) return false;
    // The event and the lists may hold the last references.
    Core::SmartPointer<KivPlayer> keep(player);
    const bool local = player->IsLocal();
    const bool host = player->IsHost();
    RaisePlayerEvent(NET_EVENT_PLAYER_LEFT, player);
    m_allPlayers->RemovePlayer(player->GetPlayerID());
    if (m_hosting) {
        std::vector<uint8_t> record;
        player->AppendRecord(record);
        for (KivPlayer* other : m_allPlayers->GetPlayers()) {
            if (other->IsLocal()) continue;
            SendTo(KIVNET_SOCKET_LISTEN, NET_MESSAGE_PLAYER_GONE, record.data(), static_cast<int32_t>(record.size()),
                   other->GetAddress());
        }
        // Nobody can speak for a departed player's groups any more.
        if (!local) DropGroupsOwnedBy(player);
    }
    if (local) {
        if (m_connected) TearDownClient();
        m_localPlayer.Release();
    }
    if (host) {
        if (m_connected) {
            TearDownClient();
            m_localPlayer.Release();
        }
        if (m_hosting) TearDownServer();
    }
    return true;
}

bool KivNet::SendPlayerList(KivPlayer* newPlayer) {
    if (!IsRunning() || !m_hosting || !newPlayer) return false;
    std::vector<uint8_t> record;
    for (KivPlayer* player : m_allPlayers->GetPlayers()) {
        record.clear();
        player->AppendRecord(record);
        SendTo(KIVNET_SOCKET_LISTEN, NET_MESSAGE_PLAYER_INFO, record.data(), static_cast<int32_t>(record.size()),
               newPlayer->GetAddress());
    }
    return true;
}

KivPlayer* KivNet::SenderOf(const Network::Event& event, int32_t claimedId) const {
    KivPlayer* player = m_allPlayers->FindPlayerByAddress(event.address);
    if (!player || player->IsLocal() || player->GetPlayerID() != claimedId) return nullptr;
    return player;
}

void KivNet::AdmitPlayer(Network::Event& event) {
    if (!m_hosting || !m_localPlayer) return;
    NetPayloadReader reader(event.payload, event.payloadLength);
    // Compared where it lies in the message: a password of any length costs
    // no copy.
    std::string_view password;
    if (!reader.ReadCTextView(password)) return;
    const uint8_t* record = reader.Current();
    const int32_t recordSize = reader.GetRemaining();
    if (!KivPlayer::IsValidRecord(record, recordSize)) return;
    // A connection that already has its player does not join again.
    if (m_allPlayers->FindPlayerByAddress(event.address)) return;

    int32_t result;
    Core::SmartPointer<KivPlayer> candidate;
    if (m_allPlayers->GetSize() >= m_maxPlayers) {
        result = NET_JOIN_SESSION_FULL;
    } else if (password.size() > static_cast<size_t>(KeptLimit(m_settings.kept.joinPasswordLength)) ||
               (m_session->HasPassword() && password != std::string_view(m_session->GetPassword()))) {
        result = NET_JOIN_WRONG_PASSWORD;
    } else if (recordSize - KivPlayer::MIN_RECORD_SIZE > KeptLimit(m_settings.kept.playerNameLength)) {
        // The connection stays and may ask again with a shorter name.
        result = NET_JOIN_REFUSED;
    } else {
        candidate = new (__FILE__, __LINE__) KivPlayer();
        candidate->ReadRecord(record, recordSize);
        candidate->SetPlayerID(DrawPlayerId());
        // Only the server's own player hosts, and the server reaches a
        // player where its connection is, whatever the record claims.
        candidate->SetHost(false);
        Network::Address address(event.address);
        address.UpdateText();
        candidate->SetAddress(address);
        if (m_allPlayers->FindPlayerById(candidate->GetPlayerID()))
            result = NET_JOIN_ID_TAKEN;
        else if (m_callback && !RaisePlayerEvent(NET_EVENT_JOIN_REQUEST, candidate.Get()))
            result = NET_JOIN_REFUSED;
        else
            result = candidate->GetPlayerID();
    }
    NetPayloadWriter writer(m_scratch);
    writer.WriteInt32(result);
    SendTo(event.socketId, NET_MESSAGE_JOIN_RESULT, writer.Data(), writer.Size(), event.address);
    if (result > 0) {
        // Joined: the connection may stay past the join time-out.
        m_session->AdmitPeer(event.socketId, event.address);
        SendPlayerList(candidate.Get());
        AddPlayer(candidate.Get());
    }
}

void KivNet::ReceiveInput(const Network::Event& event) {
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t id = 0;
    if (!reader.ReadInt32(id)) return;
    KivPlayer* player = SenderOf(event, id);
    if (!player) return;
    if (event.messageType == NET_MESSAGE_KEYBOARD_INPUT) {
        if (Input::Keyboard* keyboard = player->GetKeyboard()) keyboard->ApplySnapshot(reader.Current(), reader.GetRemaining());
    } else if (Input::Mouse* mouse = player->GetMouse()) {
        mouse->ApplySnapshot(reader.Current(), reader.GetRemaining());
    }
}

void KivNet::SendPings() {
    m_pings.clear();
    if (!m_localPlayer || !m_hosting) return;
    NetPayloadWriter writer(m_scratch);
    writer.WriteInt32(m_localPlayer->GetPlayerID());
    for (KivPlayer* player : m_allPlayers->GetPlayers()) {
        if (player->IsLocal()) continue;
        m_pings.push_back({player->GetPlayerID(), Core::GetMilliseconds()});
        SendTo(KIVNET_SOCKET_SERVER_DATAGRAM, NET_MESSAGE_PING, writer.Data(), writer.Size(), player->GetAddress());
    }
}

void KivNet::SendPingReply() {
    if (!m_localPlayer) return;
    NetPayloadWriter writer(m_scratch);
    writer.WriteInt32(m_localPlayer->GetPlayerID());
    SendTo(KIVNET_SOCKET_CLIENT_DATAGRAM, NET_MESSAGE_PING_REPLY, writer.Data(), writer.Size(), m_serverAddress);
}

void KivNet::HandlePingReply(int32_t playerId, double nowMs) {
    KivPlayer* player = FindPlayerById(playerId);
    if (!player) return;
    for (const PingEntry& ping : m_pings) {
        if (ping.playerId == playerId) {
            player->SetPingTime(nowMs - ping.sendTimeMs);
            return;
        }
    }
    player->SetPingTime(0.0);
}

void KivNet::UpdatePlayerMice(float dt) {
    (void)dt;
    for (KivPlayer* player : m_allPlayers->GetPlayers()) {
        Input::Keyboard* keyboard = player->GetKeyboard();
        if (!keyboard || (m_isServer && player->IsLocal())) continue;
        keyboard->WaitForRelease();
    }
}

bool KivNet::HandleServerMessage(Network::Event& event) {
    KivNet* manager = runningInstance;
    if (!manager) return false;
    if (event.session == manager->m_session) manager->OnServerMessage(event);
    return true;
}

bool KivNet::HandleClientMessage(Network::Event& event) {
    KivNet* manager = runningInstance;
    if (!manager) return false;
    if (event.session == manager->m_session) manager->OnClientMessage(event);
    return true;
}

bool KivNet::OnServerMessage(Network::Event& event) {
    switch (event.kind) {
    case Network::EVENT_MESSAGE_RECEIVED:
        switch (event.messageType) {
        case NET_MESSAGE_JOIN:
            // Joins come over a connection, where the answer can go back.
            if (event.socketId == KIVNET_SOCKET_LISTEN) AdmitPlayer(event);
            break;
        case NET_MESSAGE_GROUP_CREATE: ReceiveGroupCreate(event); break;
        case NET_MESSAGE_GROUP_DESTROY: ReceiveGroupDestroy(event); break;
        case NET_MESSAGE_TEXT: ReceiveText(event); break;
        case NET_MESSAGE_DATA: ReceiveData(event); break;
        case NET_MESSAGE_KEYBOARD_INPUT:
        case NET_MESSAGE_MOUSE_INPUT: ReceiveInput(event); break;
        case NET_MESSAGE_PING_REPLY: {
            NetPayloadReader reader(event.payload, event.payloadLength);
            int32_t id = 0;
            if (reader.ReadInt32(id) && reader.AtEnd()) HandlePingReply(id, Core::GetMilliseconds());
            break;
        }
        case NET_MESSAGE_OBJECT_REMOVE:
        case NET_MESSAGE_OBJECT_SYNC:
        case NET_MESSAGE_LEVEL_READY:
            if (m_objectHandler && m_hosting) m_objectHandler->ReceiveObjectMessage(event, FindConnectionPlayer(event));
            break;
        default: break;  // a server ignores the types only servers send
        }
        break;
    case Network::EVENT_SOCKET_CLOSED:
        if (event.socketId == KIVNET_SOCKET_LISTEN && m_localPlayer) RemovePlayer(m_localPlayer.Get());
        break;
    case Network::EVENT_PEER_CLOSED:
        if (KivPlayer* player = m_allPlayers->FindPlayerByAddress(event.address); player && !player->IsLocal())
            RemovePlayer(player);
        break;
    default: break;
    }
    return true;
}

bool KivNet::IsKeptRecord(const Network::Event& event) const {
    return KivPlayer::IsValidRecord(event.payload, event.payloadLength) &&
           event.payloadLength - KivPlayer::MIN_RECORD_SIZE <= KeptLimit(m_settings.kept.playerNameLength);
}

void KivNet::ReceiveJoinResult(const Network::Event& event) {
    if (m_connected || !m_localPlayer || event.socketId != KIVNET_SOCKET_CLIENT_STREAM) return;
    NetPayloadReader reader(event.payload, event.payloadLength);
    int32_t result = 0;
    if (!reader.ReadInt32(result) || !reader.AtEnd()) return;
    Raise(new (__FILE__, __LINE__) NetDataMessage(NET_EVENT_JOIN_ANSWER, 0, 0, event.payload, nullptr));
    if (result < 0 || !m_localPlayer) return;
    m_connected = 1;
    m_session->StopDiscovery(false);
    m_localPlayer->SetPlayerID(result);
    // The group finds and inserts by id: its order must follow the change.
    m_allPlayers->Sort();
}

bool KivNet::OnClientMessage(Network::Event& event) {
    if (event.kind == Network::EVENT_SOCKET_CLOSED) {
        if (event.socketId == KIVNET_SOCKET_CLIENT_STREAM && m_localPlayer) RemovePlayer(m_localPlayer.Get());
        return true;
    }
    if (event.kind != Network::EVENT_MESSAGE_RECEIVED) return true;
    if (event.socketId == KIVNET_SOCKET_DISCOVERY) {
        if (event.messageType == NET_MESSAGE_SESSION_INFO) HearSession(event);
        return true;
    }
    // The session's messages come from the server alone: over the stream,
    // or as datagrams from its address.
    if (event.socketId != KIVNET_SOCKET_CLIENT_STREAM &&
        !(event.socketId == KIVNET_SOCKET_CLIENT_DATAGRAM && event.address.Equals(m_serverAddress)))
        return true;
    switch (event.messageType) {
    case NET_MESSAGE_JOIN_RESULT: ReceiveJoinResult(event); break;
    case NET_MESSAGE_PLAYER_INFO:
    case NET_MESSAGE_PLAYER_GONE: {
        // Judged before anything is made of it; a player the client could
        // not keep was never added, so its departure is dropped as well.
        if (!m_connected || !IsKeptRecord(event)) break;
        if (event.messageType == NET_MESSAGE_PLAYER_INFO && m_allPlayers->GetSize() >= m_sessionPlayerLimit) break;
        Core::SmartPointer<KivPlayer> player(new (__FILE__, __LINE__) KivPlayer());
        if (!player->ReadRecord(event.payload, event.payloadLength)) break;
        if (event.messageType == NET_MESSAGE_PLAYER_INFO)
            AddPlayer(player.Get());
        else
            RemovePlayer(player.Get());
        break;
    }
    case NET_MESSAGE_TEXT: ReceiveText(event); break;
    case NET_MESSAGE_DATA: ReceiveData(event); break;
    case NET_MESSAGE_PING:
        if (m_connected && event.payloadLength == 4) SendPingReply();
        break;
    case NET_MESSAGE_OBJECT_CREATE:
    case NET_MESSAGE_OBJECT_REMOVE:
    case NET_MESSAGE_OBJECT_SYNC:
    case NET_MESSAGE_LEVEL_NAME:
    case NET_MESSAGE_OBJECT_LIST:
        if (m_objectHandler && m_connected) m_objectHandler->ReceiveObjectMessage(event, nullptr);
        break;
    default: break;
    }
    return true;
}

}  // namespace Brimwork
