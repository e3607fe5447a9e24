#pragma once
// The game's network manager: turns a socket-engine session into a game
// session. One program starts as a server and hosts (it listens, broadcasts
// its session and admits players), others start as clients, find hosted
// sessions by broadcast and join one; from then on the server pings its
// players and the clients send their keyboard and mouse state. It keeps the
// session's players and groups and the sessions heard by broadcast, and hands
// every session event to one callback of the game's.
//
// The game constructs and owns it (it is no shared object). At most one
// manager runs at a time, named by runningInstance; everything runs on the
// main thread: the session delivers its events only inside Update, Join and
// Shutdown. Sockets are opened only once Start is called, so a run that never
// starts networking opens none.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Brimwork_KivBroadcast.h"
#include "network/Brimwork_KivGroup.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetMessage.h"
#include "network/Brimwork_NetObjectHandler.h"
#include "network/Network_Address.h"
#include "network/Network_Event.h"
#include "network/Network_Kiv_Network_Manager.h"
#include "network/Network_SessionLimits.h"

namespace Network {
class Kiv_Session;
}

namespace Brimwork {

// Receives every game event; the answer matters only for a join request.
using KivNetEventCallback = bool (*)(NetMessage* message);

// The session's socket ids as the manager uses them.
enum KivNetSocketId : int32_t {
    KIVNET_SOCKET_DISCOVERY = 1,       // UDP, client: hears session broadcasts
    KIVNET_SOCKET_LISTEN = 2,          // TCP listener, server: reliable messages
    KIVNET_SOCKET_CLIENT_STREAM = 3,   // TCP, client: reliable messages
    KIVNET_SOCKET_SERVER_DATAGRAM = 4, // UDP, server: unreliable messages, pings
    KIVNET_SOCKET_CLIENT_DATAGRAM = 5, // UDP, client: unreliable messages, ping answers
};

// How much a remote player can make the host keep: lengths in bytes, names
// and texts counted without their NUL. A message past a limit is dropped
// (a join is answered as refused) and the player stays in the session.
struct KivNetKeptLimits {
    // A player's name in its join request.
    int32_t playerNameLength = 64;
    // The password of a join request: a longer one is refused as a wrong one
    // (the connection may ask again) and never copied. Far above anything a
    // player types; a session's own password must keep within it.
    int32_t joinPasswordLength = 256;
    // The name of a group a player creates.
    int32_t groupNameLength = 64;
    // The groups one player may own at once.
    int32_t groupsPerPlayer = 256;
    // A text message the host delivers and relays.
    int32_t textLength = 4096;
    // The data bytes of a data message the host delivers and relays.
    int32_t dataLength = 65536;
    // The state of its own object a player sends the host, names and texts
    // included; its own sender puts one in a datagram, so never more.
    int32_t objectStateLength = 65536;
    // What one player holds on the host at once: its name, and the names
    // and member lists (4 bytes a member) of the groups it owns.
    int32_t bytesPerPlayer = 8192;
};

// Where the manager's sockets live. The defaults are the game's: the machine's
// own address, the subnet's broadcast address, every interface, port 3000.
struct KivNetSettings {
    KivNetKeptLimits kept;
    // The session's local address (dotted or a host name); empty looks up
    // the machine's host name.
    Core::String localAddress;
    // Where a hosted session is broadcast and where a browser listens;
    // empty derives it from the local address by the broadcast class.
    Core::String broadcastAddress;
    // The address the join stream and the broadcast sender bind to; empty
    // is every interface.
    Core::String bindAddress;
    // The port the game passes to Start for broadcasts.
    uint16_t discoveryPort = 3000;
    // How long a join may take, its connect and the server's answer
    // together; on a server, how long a connection may stay without having
    // joined (the limits' admission time-out is always this one).
    int32_t joinTimeoutMs = 5000;
    // What the session lets its peers hold: connections that have not
    // joined, received messages waiting for the network step, reliable bytes
    // waiting to go to a peer.
    Network::SessionLimits limits;
    // What a host can make a client keep. A client applies the kept limits
    // above to what its host sends (player names, texts, data, the state of
    // a replicated object) and, besides, keeps at most this many players of
    // its session, itself included: 0 takes the maximum the host announced
    // in the broadcast the client heard, and a session never counts more
    // than MAX_SESSION_PLAYERS. A record past a limit is dropped; the
    // session goes on.
    int32_t sessionPlayers = 0;
    // The replicated objects a client keeps of its session; a creation past
    // it is dropped.
    int32_t sessionObjects = 65536;
};

class KivNet : public Core::Base {
public:
    // The running manager, or null.
    static KivNet* runningInstance;
    // Found sessions are dropped once not heard for this long.
    static constexpr float FOUND_SESSION_TIME_OUT = 0.5f;
    // A cap that keeps invented broadcasts from growing the list without end.
    static constexpr size_t MAX_FOUND_SESSIONS = 256;
    // The most players a client keeps of a session, whatever it is told.
    static constexpr int32_t MAX_SESSION_PLAYERS = 256;

    KivNet();
    virtual ~KivNet();
    KivNet(const KivNet&) = delete;
    KivNet& operator=(const KivNet&) = delete;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);
    // The network step of a frame (dt in seconds); returns at once unless
    // running.
    virtual void Update(float dt);

    // Read by the next Start.
    void SetSettings(const KivNetSettings& settings) { m_settings = settings; }
    const KivNetSettings& GetSettings() const { return m_settings; }

    bool Start(bool isServer, KivNetEventCallback callback, const Core::String& sessionName,
               const Core::String& password, int32_t dispatchTimeLimitMs, int32_t dispatchIdleLimitMs,
               int32_t sendsPerSecond, uint16_t discoveryPort, uint16_t gamePort);
    bool Host(const Core::String& playerName, int32_t maxPlayers, int32_t broadcastClass, float broadcastInterval);
    bool Join(const Core::String& playerName, const Network::Address& serverAddress, const Core::String& password);
    bool Shutdown();
    // Clears the remote keyboards before the step that applies new input.
    void UpdatePlayerMice(float dt);

    // No local player: false; otherwise hosting on a server, connected on a
    // client.
    bool IsNetworkGame() const;
    // Set by Start; stays after a shut-down until the next start.
    bool IsServer() const { return m_isServer != 0; }
    bool IsRunning() const { return runningInstance == this; }
    bool IsHosting() const { return m_hosting != 0; }
    bool IsConnected() const { return m_connected != 0; }

    // A server sends to the remote players of the group ("All_Players"
    // when none), a client to the server.
    bool SendMessage(int32_t messageType, const void* payload, int32_t size, KivGroup* group, bool reliable);
    bool SendToPlayer(int32_t messageType, const void* payload, int32_t size, KivPlayer* player, bool reliable);
    bool OpenDiscoverySocket();

    bool AddPlayer(KivPlayer* player);
    bool RemovePlayer(KivPlayer* player);
    bool SendPlayerList(KivPlayer* newPlayer);

    // The session callbacks: true whenever the manager runs.
    static bool HandleServerMessage(Network::Event& event);
    static bool HandleClientMessage(Network::Event& event);

    void SendPings();
    void HandlePingReply(int32_t playerId, double nowMs);
    void SendPingReply();

    KivPlayer* GetLocalPlayer() const { return m_localPlayer.Get(); }
    KivGroup* GetAllPlayers() const { return m_allPlayers.Get(); }
    const std::vector<Core::SmartPointer<KivGroup>>& GetGroups() const { return m_groups; }
    KivPlayer* FindPlayerById(int32_t id) const;
    KivPlayer* FindPlayerByName(const Core::String& name) const;
    // The first registered group with the id (or name) whose owner is none
    // or the given one; no owner means the local player.
    KivGroup* FindGroupById(int32_t id, KivPlayer* owner) const;
    KivGroup* FindGroupByName(const Core::String& name, KivPlayer* owner) const;
    bool CreateGroup(KivGroup* group);
    bool DestroyGroup(KivGroup* group);

    bool RefreshBroadcastData();
    void AddFoundSession(const KivBroadcast& session);
    void AgeFoundSessions(float dt);
    const std::vector<KivBroadcast>& GetFoundSessions() const { return m_foundSessions; }
    float GetFoundSessionTimeOut() const { return m_foundSessionTimeOut; }

    const Core::String& GetNetworkId() const { return m_networkId; }
    void SetNetworkId(const Core::String& networkId) { m_networkId = networkId; }
    Network::Kiv_Session* GetSession() const { return m_session; }
    const Network::Address& GetServerAddress() const { return m_serverAddress; }
    // The players a client keeps of its session (its settings, the
    // announced maximum and MAX_SESSION_PLAYERS together); fixed by Join.
    int32_t GetSessionPlayerLimit() const { return m_sessionPlayerLimit; }

    bool SendTextMessage(bool reliable, const Core::String& text, bool notifySelf);
    bool SendTextMessage(bool reliable, const Core::String& text, KivGroup* group, bool notifySelf);
    bool SendTextMessageToPlayer(bool reliable, const Core::String& text, KivPlayer* player, bool notifySelf);

    // The keeper of the replicated objects (the game framework's); without
    // one, object messages are dropped and no base object is taken. Not
    // owned: it must outlive its registration.
    void SetObjectHandler(NetObjectHandler* handler) { m_objectHandler = handler; }
    NetObjectHandler* GetObjectHandler() const { return m_objectHandler; }
    // Forwarded to the handler; false or nothing without one.
    bool AddBaseNetObject(Core::Object* object, const Core::String& name);
    // Forgets the base objects; a level change calls it in a network game.
    void ClearBaseNetObjects();
    void RemoveNetObjectsControlledBy(KivPlayer* player);
    // A client's answer to a lost session: the replicas leave their layers.
    void RemoveAllNetObjects();
    // The remote player whose connection (stream or datagram address) the
    // event came on; null on a client, for the local player or a stranger.
    KivPlayer* FindConnectionPlayer(const Network::Event& event) const;

    // Script bindings ("KivNet").
    int32_t AddBaseNetObject(lua_State* state);
    int32_t RemoveNetObjectsControlledBy(lua_State* state);
    int32_t CreateGroup(lua_State* state);
    int32_t DestroyGroup(lua_State* state);
    int32_t SendTextMessage(lua_State* state);
    int32_t SendTextMessageToPlayer(lua_State* state);
    int32_t SendDataMessage(lua_State* state);
    int32_t SendDataMessageToPlayer(lua_State* state);
    int32_t QueryPlayer(lua_State* state);
    int32_t QueryGroup(lua_State* state);
    int32_t GetSessionPlayers(lua_State* state);
    int32_t GetSessionPlayersNumber(lua_State* state);
    int32_t GetLocalPlayer(lua_State* state);
    int32_t GetBroadcastTimeOut(lua_State* state);

private:
    struct PingEntry {
        int32_t playerId;
        double sendTimeMs;
    };

    // The process-wide player-id counter, incremented before each use.
    static int32_t DrawPlayerId();

    bool OnServerMessage(Network::Event& event);
    bool OnClientMessage(Network::Event& event);
    void AdmitPlayer(Network::Event& event);
    // The player whose connection the event came on, when its payload names
    // that player's id; null otherwise.
    KivPlayer* SenderOf(const Network::Event& event, int32_t claimedId) const;
    void ReceiveText(const Network::Event& event);
    void ReceiveData(const Network::Event& event);
    void ReceiveGroupCreate(const Network::Event& event);
    void ReceiveGroupDestroy(const Network::Event& event);
    void ReceiveInput(const Network::Event& event);
    void ReceiveJoinResult(const Network::Event& event);
    void HearSession(const Network::Event& event);
    // A client's look at a player record from its host: whether it is
    // whole and its name within the kept limit.
    bool IsKeptRecord(const Network::Event& event) const;
    // What the client may keep of the session it joins at serverAddress.
    int32_t SessionPlayerLimitFor(const Network::Address& serverAddress) const;
    // Relays a text or data message whole to its one player, or to its
    // group; answers whether it is for the local player too.
    bool Relay(const Network::Event& event, uint32_t target, KivPlayer* sender);

    void SendTick();
    // Closes sockets 3 and 5 and drops the local player (a failed join).
    void UndoJoin();
    void TearDownClient();
    void TearDownServer();
    void DropGroupsOwnedBy(const KivPlayer* player);
    // A limit of the settings, negative read as 0.
    static int32_t KeptLimit(int32_t limit);
    // What the player holds on the host: its name, and the names and member
    // ids of the groups it owns.
    int64_t KeptBytes(const KivPlayer* player) const;

    bool SendTo(int32_t socketId, int32_t messageType, const void* payload, int32_t size,
                const Network::Address& destination);
    bool Raise(NetMessage* message);
    bool RaisePlayerEvent(int32_t kind, KivPlayer* player);
    void RaiseSessionEvent(int32_t kind);
    void RaiseText(const Core::String& text, KivPlayer* sender);
    void WriteTextPayload(const Core::String& text, uint32_t target);

    KivNetSettings m_settings;
    Network::Kiv_Network_Manager m_engine;
    Network::Kiv_Session* m_session;
    KivNetEventCallback m_callback;
    int32_t m_dispatchIdleLimit;
    int32_t m_dispatchTimeLimit;
    uint8_t m_isServer;
    uint8_t m_hosting;
    uint8_t m_connected;
    uint16_t m_discoveryPort;
    uint16_t m_gamePort;
    int32_t m_broadcastClass;
    float m_broadcastInterval;
    int32_t m_maxPlayers;
    float m_sendInterval;
    float m_sendAccumulator;
    // Reused for outgoing payloads; only grows.
    std::vector<uint8_t> m_scratch;
    std::vector<KivBroadcast> m_foundSessions;
    float m_foundSessionTimeOut;
    Core::SmartPointer<KivGroup> m_allPlayers;
    std::vector<Core::SmartPointer<KivGroup>> m_groups;
    Core::SmartPointer<KivPlayer> m_localPlayer;
    Network::Address m_serverAddress;
    Core::String m_networkId;
    std::vector<PingEntry> m_pings;
    int32_t m_sessionPlayerLimit = MAX_SESSION_PLAYERS;
    NetObjectHandler* m_objectHandler = nullptr;
};

}  // namespace Brimwork
