// The network manager's life: start, host, join, shut down, the frame step
// and sending.

#include "network/Brimwork_KivNet.h"

#include <algorithm>

#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Kiv_Session.h"
#include "os/OS_Clock.h"
#include "os/OS_Socket.h"

namespace Brimwork {

// The one manager that Start has made running. Start refuses while it is set, and Shutdown and the
// destructor clear it.
KivNet* KivNet::runningInstance = nullptr;

namespace {
// Incremented before each use: the first host of a run gets id 1.
int32_t s_lastPlayerId = 0;
}  // namespace

// The counter is shared by every KivNet in the process, and the first draw returns 1.
int32_t KivNet::DrawPlayerId() { return ++s_lastPlayerId; }

// Every member except m_foundSessionTimeOut starts at zero or null.
KivNet::KivNet()
    : m_session(nullptr),
      m_callback(nullptr),
      m_dispatchIdleLimit(0),
      m_dispatchTimeLimit(0),
      m_isServer(0),
      m_hosting(0),
      m_connected(0),
      m_discoveryPort(0),
      m_gamePort(0),
      m_broadcastClass(0),
      m_broadcastInterval(0.0f),
      m_maxPlayers(0),
      m_sendInterval(0.0f),
      m_sendAccumulator(0.0f),
      m_foundSessionTimeOut(FOUND_SESSION_TIME_OUT) {
    // The engine is started before any session can be created. "All_Players" is added as the first
    // entry of m_groups and has no owner.
    m_engine.Startup();
    m_allPlayers = new (__FILE__, __LINE__) KivGroup(Core::String("All_Players"), nullptr);
    m_groups.emplace_back(m_allPlayers);
}

KivNet::~KivNet() {
    // Destroys every session of the engine, not only m_session. runningInstance is cleared only
    // when it points here, so destroying an idle manager leaves a running one registered.
    m_engine.DestroyAllSessions();
    m_session = nullptr;
    m_groups.clear();
    if (runningInstance == this) runningInstance = nullptr;
}

bool KivNet::IsNetworkGame() const {
    // With no local player there is no game. A server must be hosting and a client must be
    // connected.
    if (!m_localPlayer) return false;
    return m_isServer ? m_hosting != 0 : m_connected != 0;
}

bool KivNet::Start(bool isServer, KivNetEventCallback callback, const Core::String& sessionName,
                   const Core::String& password, int32_t dispatchTimeLimitMs, int32_t dispatchIdleLimitMs,
                   int32_t sendsPerSecond, uint16_t discoveryPort, uint16_t gamePort) {
    // Only one manager may run at a time. runningInstance is set before the setup, so each failure
    // path below resets it.
    if (runningInstance) return false;
    runningInstance = this;
    m_engine.SetSessionSettings(m_settings.localAddress, m_settings.broadcastAddress, m_settings.bindAddress);
    // A connection joins by being admitted.
    Network::SessionLimits limits = m_settings.limits;
    limits.admissionTimeoutMs = m_settings.joinTimeoutMs;
    // Only a join waiting for its answer keeps a waiting connection's place.
    limits.admissionRequestType = NET_MESSAGE_JOIN;
    m_engine.SetSessionLimits(limits);
    if (isServer) {
        // The session has a password exactly when a non-empty one is given, and its messages go to
        // HandleServerMessage.
        m_session = m_engine.CreateSession(sessionName, password, !password.empty(), &HandleServerMessage, 0, false,
                                           0, 0, 1);
        if (!m_session) {
            runningInstance = nullptr;
            return false;
        }
        m_callback = callback;
        m_isServer = 1;
        m_discoveryPort = discoveryPort;
        m_gamePort = gamePort;
    } else {
        // A client's password travels with its join, not with its session.
        m_session = m_engine.CreateSession(sessionName, Core::String(), false, &HandleClientMessage, 0, false, 0, 0, 1);
        if (!m_session) {
            runningInstance = nullptr;
            return false;
        }
        m_discoveryPort = discoveryPort;
        m_callback = callback;
        m_gamePort = gamePort;
        // A client listens for host broadcasts on the discovery port. If that fails, the new
        // session is destroyed and the manager is not left running.
        if (!m_session->OpenDiscoverySocket(m_discoveryPort)) {
            m_engine.DestroySession(m_session);
            m_session = nullptr;
            runningInstance = nullptr;
            return false;
        }
        m_isServer = 0;
    }
    m_dispatchTimeLimit = dispatchTimeLimitMs;
    m_dispatchIdleLimit = dispatchIdleLimitMs;
    // A rate of zero is treated as one per second, and 20 per second gives an interval of 0.05 s.
    // A negative rate gives a negative interval, which makes every frame a tick.
    m_sendInterval = 1.0f / static_cast<float>(sendsPerSecond == 0 ? 1 : sendsPerSecond);
    m_sendAccumulator = 0.0f;
    return true;
}

bool KivNet::Host(const Core::String& playerName, int32_t maxPlayers, int32_t broadcastClass,
                  float broadcastInterval) {
    // Only a started server that is not yet hosting may host.
    if (!IsRunning() || !m_isServer || m_hosting) return false;
    Network::Address listenAddress;
    // The listen address is the local host's IPv4 address with the game port.
    listenAddress.SetIPv4(m_session->GetLocalHostAddress().GetIPv4());
    listenAddress.SetPort(m_gamePort);
    listenAddress.UpdateText();
    // The accept queue is not the player count: joiners beyond a few would
    // wait for the system's connect retries whenever connections arrive
    // faster than a pass takes them, a flood's among them.
    if (!m_session->StartListening(listenAddress, OS::GetMaxListenBacklog())) return false;

    m_maxPlayers = maxPlayers;
    // The address actually bound for listening becomes the server address. The datagram socket
    // opens on that same address, so players reach both through one address.
    m_session->GetLocalAddress(KIVNET_SOCKET_LISTEN, m_serverAddress);
    if (!m_session->OpenSocket(KIVNET_SOCKET_SERVER_DATAGRAM, Network::SOCKET_TYPE_DATAGRAM, m_serverAddress,
                               Network::MODE_THREAD_RECEIVES, Network::OPTION_NON_BLOCKING)) {
        // Each failure undoes the earlier steps before returning false.
        m_session->StopListening(true);
        return false;
    }

    m_broadcastClass = broadcastClass;
    m_broadcastInterval = broadcastInterval;
    std::vector<uint8_t> payload;
    // The player count is 1 because it is only the host, who is added below.
    KivBroadcast::WriteDiscoveryPayload(payload, m_serverAddress, m_maxPlayers, 1, m_session->HasPassword(),
                                        m_session->GetSessionName(), m_networkId);
    const float intervalMs = broadcastInterval * 1000.0f;
    // A zero or negative interval becomes 0 ms. For example, 2.5 s gives 2500 ms.
    const auto interval = static_cast<uint32_t>(intervalMs > 0.0f ? intervalMs : 0.0f);
    if (!m_session->StartBroadcast(m_discoveryPort, broadcastClass, interval, NET_MESSAGE_SESSION_INFO,
                                   payload.data(), static_cast<int32_t>(payload.size()), 0)) {
        m_session->StopListening(true);
        m_session->CloseSocket(KIVNET_SOCKET_SERVER_DATAGRAM, false);
        return false;
    }

    // The hosted event is raised before m_hosting is set and before the local player exists, so a
    // callback still sees IsNetworkGame as false.
    RaiseSessionEvent(NET_EVENT_SESSION_HOSTED);
    m_hosting = 1;
    Core::SmartPointer<KivPlayer> local(new (__FILE__, __LINE__) KivPlayer(playerName, true, true, m_serverAddress));
    // The host's player takes the next process-wide player id.
    local->SetPlayerID(DrawPlayerId());
    m_localPlayer = local;
    AddPlayer(local.Get());
    m_serverAddress.Assign(local->GetAddress());
    return true;
}

void KivNet::UndoJoin() {
    // The local player is removed by its id, its reference is dropped, and both client sockets are
    // closed.
    if (m_localPlayer) m_allPlayers->RemovePlayer(m_localPlayer->GetPlayerID());
    m_localPlayer.Release();
    m_session->CloseSocket(KIVNET_SOCKET_CLIENT_STREAM, false);
    m_session->CloseSocket(KIVNET_SOCKET_CLIENT_DATAGRAM, false);
}

bool KivNet::Join(const Core::String& playerName, const Network::Address& serverAddress,
                  const Core::String& password) {
    // Only a started client that is not yet connected may join.
    if (!IsRunning() || m_isServer || m_connected) return false;
    // The whole join, connect and answer, is bounded by the join time-out:
    // a server that does not take the connection or does not answer must
    // not hold the game.
    const int32_t timeout = m_settings.joinTimeoutMs < 0 ? 0 : m_settings.joinTimeoutMs;
    // The deadline bounds the later wait for the answer. For example, a 5000 ms time-out with 1200
    // ms spent connecting leaves 3800 ms.
    const double deadline = OS::GetMonotonicMilliseconds() + timeout;
    // Fixed before the answer arrives: the other players may come with it.
    m_sessionPlayerLimit = SessionPlayerLimitFor(serverAddress);
    // Blocking, not watched: the answer is read here.
    if (!m_session->OpenSocket(KIVNET_SOCKET_CLIENT_STREAM, Network::SOCKET_TYPE_STREAM,
                               m_session->GetBindAddress(0), 0, 0))
        return false;
    if (!m_session->Connect(KIVNET_SOCKET_CLIENT_STREAM, serverAddress, timeout)) {
        m_session->CloseSocket(KIVNET_SOCKET_CLIENT_STREAM, false);
        return false;
    }
    Network::Address localAddress;
    // The datagram socket binds to the stream socket's local address, so the server can reach both
    // at one address.
    if (!m_session->GetLocalAddress(KIVNET_SOCKET_CLIENT_STREAM, localAddress) ||
        !m_session->OpenSocket(KIVNET_SOCKET_CLIENT_DATAGRAM, Network::SOCKET_TYPE_DATAGRAM, localAddress,
                               Network::MODE_THREAD_RECEIVES, Network::OPTION_NON_BLOCKING)) {
        m_session->CloseSocket(KIVNET_SOCKET_CLIENT_STREAM, false);
        return false;
    }

    // The local player joins All_Players before the request goes out, so every later failure must
    // go through UndoJoin.
    Core::SmartPointer<KivPlayer> local(new (__FILE__, __LINE__) KivPlayer(playerName, true, false, localAddress));
    m_localPlayer = local;
    AddPlayer(local.Get());

    std::vector<uint8_t> request;
    {
        NetPayloadWriter writer(request);
        // The request is the password as C text, followed by the local player's record appended
        // below.
        writer.WriteCText(password);
    }
    local->AppendRecord(request);
    if (!SendTo(KIVNET_SOCKET_CLIENT_STREAM, NET_MESSAGE_JOIN, request.data(), static_cast<int32_t>(request.size()),
                serverAddress)) {
        UndoJoin();
        return false;
    }

    // The server's answer, in what remains of the join time-out.
    Network::EventList answer;
    const double left = deadline - OS::GetMonotonicMilliseconds();
    const int32_t waitLimit = left > 0.0 ? static_cast<int32_t>(left) : 0;
    // Events received are delivered at once. m_connected is read afterwards, and without an
    // accepting answer within the wait the join is undone.
    m_session->Receive(KIVNET_SOCKET_CLIENT_STREAM, answer, waitLimit);
    m_session->DeliverEvents(answer);
    m_session->FreeEvents(answer);
    if (!m_connected) {
        UndoJoin();
        return false;
    }

    // Only after acceptance does the stream socket switch to thread receives, so later messages
    // arrive through DispatchEvents.
    m_session->SetSocketMode(KIVNET_SOCKET_CLIENT_STREAM, Network::MODE_THREAD_RECEIVES);
    // Ids may have been set by the answer, so All_Players is re-sorted before it is used.
    m_allPlayers->Sort();
    m_serverAddress.Assign(serverAddress);
    RaiseSessionEvent(NET_EVENT_SESSION_JOINED);
    return true;
}

bool KivNet::Shutdown() {
    if (!IsRunning()) return false;
    // The objects are forgotten first, so that the session's end below finds
    // none to take away: they stay in their layers.
    if (m_objectHandler) m_objectHandler->ForgetNetObjects();
    // Closing delivers socket-closed and peer-closed events while the
    // manager still runs: the handlers remove the departing players.
    m_engine.DestroySession(m_session);
    // Groups and the local player are kept here, unlike in the destructor.
    m_session = nullptr;
    runningInstance = nullptr;
    return true;
}

void KivNet::Update(float dt) {
    if (!IsRunning()) return;
    // The accumulator grows every frame, including frames without a tick.
    m_sendAccumulator += dt;
    AgeFoundSessions(dt);
    if (m_isServer) {
        SendPings();
        RefreshBroadcastData();
    }
    // At most one send tick per frame, and a long frame is not made up.
    const bool tick = !(m_sendInterval > m_sendAccumulator);
    if (tick) {
        m_sendAccumulator -= m_sendInterval;
        // The carry never exceeds the current dt. For example, with a carry of 0.1, dt 0.01 and
        // interval 0.05, the accumulator reaches 0.11 and ticks. It then drops to 0.06 and is
        // clamped to 0.01.
        if (dt < m_sendAccumulator) m_sendAccumulator = dt;
    }
    if (m_isServer) {
        // A server dispatches received events before its send tick, while a client sends its input
        // first and dispatches afterwards.
        m_session->DispatchEvents(static_cast<uint32_t>(std::max(m_dispatchTimeLimit, 0)),
                                  static_cast<uint32_t>(std::max(m_dispatchIdleLimit, 0)), nullptr, nullptr);
        // The dispatch may have ended the session.
        if (tick && IsRunning()) SendTick();
    } else {
        if (tick) SendTick();
        // Checked again before dispatching, as on the server side.
        if (IsRunning() && m_session)
            m_session->DispatchEvents(static_cast<uint32_t>(std::max(m_dispatchTimeLimit, 0)),
                                      static_cast<uint32_t>(std::max(m_dispatchIdleLimit, 0)), nullptr, nullptr);
    }
}

void KivNet::SendTick() {
    // A server's tick carries the level name and the replicated objects'
    // states, which the framework's handler writes.
    if (m_isServer) {
        // With no object handler set, a server's tick sends nothing.
        if (m_hosting && m_objectHandler) m_objectHandler->SendObjectStates();
        return;
    }
    if (!m_localPlayer || !m_connected) return;
    const int32_t id = m_localPlayer->GetPlayerID();
    auto sendInput = [&](int32_t type, const uint8_t* bytes, int32_t size) {
        // A missing or empty snapshot sends nothing.
        if (!bytes || size <= 0) return;
        // m_scratch is reused for each input message. Each message is the player id followed by
        // the snapshot bytes, sent unreliably to the server.
        NetPayloadWriter writer(m_scratch);
        writer.WriteInt32(id);
        writer.WriteBytes(bytes, static_cast<size_t>(size));
        SendMessage(type, writer.Data(), writer.Size(), nullptr, false);
    };
    // Keyboard state goes out only while some key is down, but mouse state is sent on every tick
    // that has a mouse.
    if (Input::Keyboard* keyboard = Input::Keyboard::GetInstance(); keyboard && keyboard->AnyKey()) {
        const uint8_t* bytes = nullptr;
        int32_t size = 0;
        keyboard->GetSnapshot(bytes, size);
        sendInput(NET_MESSAGE_KEYBOARD_INPUT, bytes, size);
    }
    if (Input::Mouse* mouse = Input::Mouse::GetInstance()) {
        const uint8_t* bytes = nullptr;
        int32_t size = 0;
        mouse->GetSnapshot(bytes, size);
        sendInput(NET_MESSAGE_MOUSE_INPUT, bytes, size);
    }
}

bool KivNet::SendTo(int32_t socketId, int32_t messageType, const void* payload, int32_t size,
                    const Network::Address& destination) {
    if (!m_session) return false;
    // Fails when there is no session; otherwise the session's Send gives the result.
    return m_session->Send(socketId, messageType, payload, size, destination, nullptr);
}

bool KivNet::SendMessage(int32_t messageType, const void* payload, int32_t size, KivGroup* group, bool reliable) {
    if (!IsRunning()) return false;
    if (m_isServer) {
        if (!m_hosting) return false;
        // A null group means every player. The local player is always skipped.
        if (!group) group = m_allPlayers.Get();
        // Reliable sends use the listen socket and unreliable ones the server datagram socket.
        const int32_t socketId = reliable ? KIVNET_SOCKET_LISTEN : KIVNET_SOCKET_SERVER_DATAGRAM;
        bool all = true;
        for (KivPlayer* player : group->GetPlayers()) {
            if (player->IsLocal()) continue;
            // SendTo is evaluated first, so every player is still sent to after a failure. The
            // result is false if any send failed.
            all = SendTo(socketId, messageType, payload, size, player->GetAddress()) && all;
        }
        return all;
    }
    if (!m_connected) return false;
    // A client sends only to the server address, and has no group to choose.
    return SendTo(reliable ? KIVNET_SOCKET_CLIENT_STREAM : KIVNET_SOCKET_CLIENT_DATAGRAM, messageType, payload, size,
                  m_serverAddress);
}

bool KivNet::SendToPlayer(int32_t messageType, const void* payload, int32_t size, KivPlayer* player,
                          bool reliable) {
    if (!IsRunning()) return false;
    if (m_isServer) {
        if (!m_hosting || !player) return false;
        return SendTo(reliable ? KIVNET_SOCKET_LISTEN : KIVNET_SOCKET_SERVER_DATAGRAM, messageType, payload, size,
                      player->GetAddress());
    }
    // A client ignores player and sends to the server.
    if (!m_connected) return false;
    return SendTo(reliable ? KIVNET_SOCKET_CLIENT_STREAM : KIVNET_SOCKET_CLIENT_DATAGRAM, messageType, payload, size,
                  m_serverAddress);
}

bool KivNet::OpenDiscoverySocket() {
    if (!IsRunning()) return false;
    return m_session->OpenDiscoverySocket(m_discoveryPort);
}

bool KivNet::Raise(NetMessage* message) {
    // The message is held for the duration of the call and released with held when it ends, also
    // when there is no callback.
    Core::SmartPointer<NetMessage> held(message);
    if (!m_callback) return false;
    return m_callback(message);
}

bool KivNet::RaisePlayerEvent(int32_t kind, KivPlayer* player) {
    // Returns the callback's answer, or false when no callback is set.
    return Raise(new (__FILE__, __LINE__) NetPlayerMessage(kind, player));
}

void KivNet::RaiseSessionEvent(int32_t kind) {
    // Session events carry the current server address.
    Raise(new (__FILE__, __LINE__) NetSessionMessage(kind, m_serverAddress));
}

void KivNet::RaiseText(const Core::String& text, KivPlayer* sender) {
    Raise(new (__FILE__, __LINE__) NetTextMessage(text, sender));
}

bool KivNet::AddBaseNetObject(Core::Object* object, const Core::String& name) {
    // False when no object handler is set.
    return m_objectHandler && m_objectHandler->AddBaseNetObject(object, name);
}

void KivNet::RemoveNetObjectsControlledBy(KivPlayer* player) {
    if (m_objectHandler && player) m_objectHandler->RemoveNetObjectsControlledBy(player);
}

void KivNet::ClearBaseNetObjects() {
    if (m_objectHandler) m_objectHandler->ClearBaseNetObjects();
}

void KivNet::RemoveAllNetObjects() {
    if (m_objectHandler) m_objectHandler->RemoveAllNetObjects();
}

KivPlayer* KivNet::FindConnectionPlayer(const Network::Event& event) const {
    if (!m_isServer) return nullptr;
    // The player is matched by address in All_Players, and the local player is never taken as the
    // one behind a connection.
    KivPlayer* player = m_allPlayers->FindPlayerByAddress(event.address);
    return player && !player->IsLocal() ? player : nullptr;
}

}  // namespace Brimwork
