// Received game messages, fed as events straight to the network manager's
// handlers (object messages included: each manager has its keeper of
// replicated objects), plus player records, discovery payloads and the game
// object's network blocks on their own. The first byte picks the path: 0 the
// server's handler (a hosting manager with one remote player), 1 the
// client's (a manager joined to a stand-in host of this process), 2 a player
// record, 3 a discovery payload, 4 an object in the network form, 5 a sync
// block read by an object of the kind the next byte picks, 6 a script value
// list, 7 a client's object list applied. For the handlers the next bytes
// pick the message type, the socket and the sender; the rest is the
// payload. Every socket lives on loopback.

#include "fuzz/Fuzz_Harness.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "app/Engine_EngineMain.h"
#include "core/Core_CoreSystem.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_NetworkFile.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "fuzz/Fuzz_Device.h"
#include "network/Brimwork_NetObjectID.h"
#include "support/TestSupport_LuaState.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Frame.h"
#include "network/Network_Kiv_Session.h"
#include "os/OS_Socket.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_Loopback.h"

using namespace Brimwork;

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

// Passed to both managers' Start as the admission check; it answers true for every message, so no
// input is turned away there.
bool Admit(NetMessage*) { return true; }

using TestSupport::FreeDatagramPort;
using TestSupport::Loopback;

// Both managers bind and address on loopback, and discovery broadcasts go to the loopback range
// only. Each call asks FreeDatagramPort for the discovery port, and the join timeout is 5000 ms.
KivNetSettings Settings() {
    KivNetSettings settings;
    settings.localAddress = Core::String("127.0.0.1");
    settings.bindAddress = Core::String("127.0.0.1");
    settings.broadcastAddress = Core::String("127.255.255.255");
    settings.discoveryPort = FreeDatagramPort();
    settings.joinTimeoutMs = 5000;
    return settings;
}

// Answers every join on its listener with id 2 and keeps the last stream.
class StandInHost {
public:
    // The listener binds port 0 so the system picks a free port, which is read back into m_port
    // for PrepareClient's joins. The serving thread is detached and captures this, so the host
    // must live for the whole process, as the never-deleted World does.
    StandInHost() : m_listener(OS::CreateSocket(OS::SOCKET_KIND_STREAM)) {
        OS::BindSocket(m_listener, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0));
        OS::ListenOnSocket(m_listener, 4);
        OS::SocketAddress bound{};
        OS::GetSocketLocalAddress(m_listener, bound);
        m_port = OS::GetAddressPort(bound);
        std::thread([this] { Serve(); }).detach();
    }
    uint16_t Port() const { return m_port; }

private:
    // For each accepted stream, it reads the 8-byte header, then the rest of the frame by the
    // length the header gives, and answers with a 12-byte JOIN_RESULT frame (8 header bytes plus
    // the 4-byte id 2). The message type is never checked. The previous stream is closed only when
    // a new one arrives, so the client's current connection stays open.
    void Serve() {
        OS::SocketHandle previous = OS::INVALID_SOCKET_HANDLE;
        for (;;) {
            OS::SocketAddress peer{};
            const OS::SocketHandle stream = OS::AcceptOnSocket(m_listener, peer, false);
            if (stream == OS::INVALID_SOCKET_HANDLE) continue;
            uint8_t header[8];
            if (Read(stream, header, 8)) {
                std::vector<uint8_t> rest(static_cast<size_t>(Network::GetFrameLength(header) - 8));
                if (Read(stream, rest.data(), rest.size())) {
                    uint8_t answer[12];
                    const int32_t id = 2;
                    Network::WriteFrame(answer, NET_MESSAGE_JOIN_RESULT, &id, 4);
                    OS::SendOnSocket(stream, answer, 12);
                }
            }
            if (previous != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(previous);
            previous = stream;
        }
    }
    // Loops until exactly size bytes have arrived, adding up partial receives; a closed peer or an
    // error (0 or less) gives false.
    static bool Read(OS::SocketHandle stream, uint8_t* out, size_t size) {
        while (size > 0) {
            const int32_t got = OS::ReceiveFromSocket(stream, out, static_cast<int32_t>(size));
            if (got <= 0) return false;
            out += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    OS::SocketHandle m_listener;
    uint16_t m_port = 0;
};

// One per process, reached through g_world. Members are built in declaration order, so the core
// comes up before the managers, and each NetObjects is built after the manager it keeps objects
// for.
struct World {
    Core::CoreSystem core;
    KivNet server;
    KivNet client;
    StandInHost host;
    NetObjects serverObjects{server};
    NetObjects clientObjects{client};
    TestSupport::LuaState lua;
    // Address of the remote player that PrepareServer registers; server inputs whose low bit of
    // data[2] is clear come from here.
    const Network::Address remote = Loopback(1);
    // Starts at 100, so the first remote player gets id 100, the sender id the server seeds put
    // first in their payloads.
    int32_t nextRemoteId = 100;

    World() {
        // Texts and sprites read from messages want the renderer and the
        // default font, made once here rather than inside a step.
        Fuzz::StartDevice();
        Fuzz::KeepTexture(PAL::GetExecutableDirectory() + "\\Resources\\Fonts\\DefaultFont\\DefaultFont.png");
        // The text is made and released at once, inside the constructor rather than inside an
        // input.
        Core::SmartPointer<GameObject> text(new Text(Core::String("t"), Core::String("")));
        server.SetSettings(Settings());
        client.SetSettings(Settings());
        // The server starts in hosting mode with password "pw", the one the join seed carries. Any
        // failure aborts, since every later input would test nothing.
        if (!server.Start(true, &Admit, Core::String("fuzz"), Core::String("pw"), 0, 0, 60,
                          server.GetSettings().discoveryPort, 0) ||
            !server.Host(Core::String("host"), 8, 1, 0.25f))
            std::abort();
        // Cleared after each Start, so no manager counts as running until a step picks one and
        // clears it again when done.
        KivNet::runningInstance = nullptr;
        if (!client.Start(false, &Admit, Core::String("fuzz"), Core::String(), 0, 0, 60,
                          client.GetSettings().discoveryPort, 0))
            std::abort();
        KivNet::runningInstance = nullptr;
    }

    // The server has a remote player at `remote` to speak for.
    void PrepareServer() {
        KivNet::runningInstance = &server;
        // Registers the remote player only once; later calls find it by address and return.
        if (server.GetAllPlayers()->FindPlayerByAddress(remote)) return;
        Core::SmartPointer<KivPlayer> player(new KivPlayer(Core::String("remote"), false, false, remote));
        player->SetPlayerID(nextRemoteId++);
        server.AddPlayer(player.Get());
    }
    // The client is in a session (a lost one is joined again).
    bool PrepareClient() {
        KivNet::runningInstance = &client;
        if (client.IsConnected()) return true;
        return client.Join(Core::String("guest"), Loopback(host.Port()), Core::String());
    }
};

World* g_world = nullptr;

// Frames the payload and hands it to the manager's callback as an event. When framing fails for a
// message there is nothing to deliver. A peer-closed event carries no buffer, so its frame is
// released first.
void Deliver(KivNet& manager, Network::EventCallback callback, int32_t kind, int32_t socketId,
             const Network::Address& from, int32_t type, const uint8_t* payload, size_t size) {
    uint8_t* frame = Network::MakeFrame(type, payload, static_cast<int32_t>(size));
    if (!frame && kind == Network::EVENT_MESSAGE_RECEIVED) return;
    if (kind != Network::EVENT_MESSAGE_RECEIVED) {
        Network::ReleaseMessageBuffer(frame);
        frame = nullptr;
    }
    Network::Event event(kind, manager.GetSession(), callback, socketId, nullptr, from, frame, 0);
    // The handlers answer true while their manager runs: the buffer is freed.
    if (!Network::DeliverEvent(event)) event.ReleaseBuffer();
}

// An object of the kind the byte picks, for the sync block.
Core::SmartPointer<GameObject> ObjectOfKind(uint8_t kind) {
    // Any byte maps to one of five kinds, for example 7 gives case 2, a Text.
    switch (kind % 5) {
    case 0: return Core::SmartPointer<GameObject>(new GameObject());
    case 1: return Core::SmartPointer<GameObject>(new Sprite());
    case 2: return Core::SmartPointer<GameObject>(new Text(Core::String("t"), Core::String("")));
    case 3: return Core::SmartPointer<GameObject>(new Camera());
    default: return Core::SmartPointer<GameObject>(new Sound());
    }
}

}  // namespace

// Builds the world once, before the first input; FuzzOne also builds it if it is still missing.
void FuzzInitialize() { g_world = new World(); }

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1) return;
    // Only the low three bits count, so 0x0A picks path 2 as well.
    const uint8_t path = data[0] & 7;
    if (path == 2) {
        Core::SmartPointer<KivPlayer> player(new KivPlayer());
        // Paths 2 and 3 parse into fresh objects and need no world.
        player->ReadRecord(data + 1, static_cast<int32_t>(size - 1));
        return;
    }
    if (path == 3) {
        KivBroadcast found;
        found.ReadDiscoveryPayload(data + 1, static_cast<int32_t>(size - 1));
        return;
    }
    if (!g_world) FuzzInitialize();
    if (path == 4) {
        NetworkFile file(data + 1, static_cast<int32_t>(size - 1));
        // The smart pointer owns whatever object is read and releases it at the end of the input.
        Core::SmartPointer<Core::Object> object(file.ReadObject());
        return;
    }
    if (path == 5 || path == 6) {
        // Byte 1 is the object kind for path 5; the block starts at byte 2 for both paths.
        if (size < 2) return;
        NetworkFile file(data + 2, static_cast<int32_t>(size - 2));
        if (path == 5) {
            Core::SmartPointer<GameObject> object = ObjectOfKind(data[1]);
            object->NetworkSyncReceive(file);
        } else {
            lua_State* state = g_world->lua;
            // The Lua state is shared by all inputs, so its stack is emptied before and after the
            // read; values from one input cannot pile up into the next.
            lua_settop(state, 0);
            GameObject::ReadScriptValues(state, file);
            lua_settop(state, 0);
        }
        return;
    }
    if (path == 7) {
        // An object list is applied only while the client is in a session.
        if (!g_world->PrepareClient()) return;
        NetworkFile file(data + 1, static_cast<int32_t>(size - 1));
        g_world->clientObjects.ApplyObjectList(file);
        KivNet::runningInstance = nullptr;
        return;
    }
    // The handlers need bytes 1 to 3 as selectors; the payload starts at byte 4 and may be empty.
    if (size < 4) return;
    World& world = *g_world;
    // Gives types -1 to 20. The seeds store type + 1, so byte 6 gives 6 % 22 - 1 = 5 back.
    const int32_t type = static_cast<int32_t>(data[1] % 22) - 1;
    const bool fromKnown = (data[2] & 1) == 0;
    const uint8_t* payload = data + 4;
    const size_t payloadSize = size - 4;
    if (path == 0) {
        world.PrepareServer();
        static const int32_t kSockets[] = {KIVNET_SOCKET_LISTEN, KIVNET_SOCKET_SERVER_DATAGRAM};
        // Mostly messages; now and then the connection of the sender closes.
        const int32_t kind = (data[3] & 0xF0) == 0xF0 ? Network::EVENT_PEER_CLOSED : Network::EVENT_MESSAGE_RECEIVED;
        Deliver(world.server, &KivNet::HandleServerMessage, kind, kSockets[data[3] & 1],
                fromKnown ? world.remote : Loopback(2), type, payload, payloadSize);
        // After each delivery, the server runs one update with zero elapsed time.
        world.server.Update(0.0f);
    } else {
        if (!world.PrepareClient()) return;
        static const int32_t kSockets[] = {KIVNET_SOCKET_DISCOVERY, KIVNET_SOCKET_CLIENT_STREAM,
                                           KIVNET_SOCKET_CLIENT_DATAGRAM};
        // The known sender is the server's address, since the client only hears from its host.
        Deliver(world.client, &KivNet::HandleClientMessage, Network::EVENT_MESSAGE_RECEIVED, kSockets[data[3] % 3],
                fromKnown ? world.client.GetServerAddress() : Loopback(2), type, payload, payloadSize);
    }
    KivNet::runningInstance = nullptr;
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    // Lays out the handler header as path, type + 1 (undoing the - 1 in FuzzOne), a zero byte for
    // the known sender, and the socket selector, then the payload.
    auto add = [&](const char* name, uint8_t path, int32_t type, uint8_t socket, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> input = {path, static_cast<uint8_t>(type + 1), 0, socket};
        input.insert(input.end(), payload.begin(), payload.end());
        seeds.Add(name, input);
    };
    std::vector<uint8_t> bytes;
    // Writes the integers, then the raw text bytes; for "hi", a count of 3 takes the terminating
    // NUL along. The shared buffer is cleared first and a copy is returned.
    auto fields = [&](std::initializer_list<int32_t> values, const char* text, size_t textSize) {
        bytes.clear();
        NetPayloadWriter writer(bytes);
        for (int32_t value : values) writer.WriteInt32(value);
        writer.WriteBytes(text, textSize);
        return bytes;
    };
    Core::SmartPointer<KivPlayer> player(new KivPlayer(Core::String("seed"), false, true, Loopback(4000)));
    player->SetPlayerID(1);
    std::vector<uint8_t> record;
    player->AppendRecord(record);
    // The join payload is the password "pw" with its NUL, followed by the seed player's record.
    std::vector<uint8_t> join = {'p', 'w', 0};
    join.insert(join.end(), record.begin(), record.end());

    add("server-join", 0, NET_MESSAGE_JOIN, 0, join);
    add("server-text", 0, NET_MESSAGE_TEXT, 0, fields({100, 1}, "hi", 3));
    // Same as the text above, but with the top bit of the second field set.
    add("server-private-text", 0, NET_MESSAGE_TEXT, 0, fields({100, static_cast<int32_t>(0x80000001u)}, "hi", 3));
    add("server-data", 0, NET_MESSAGE_DATA, 0, fields({100, 1, 7, 2}, "ab", 2));
    add("server-group", 0, NET_MESSAGE_GROUP_CREATE, 0, fields({100, 5}, "g\0\1\0\0\0", 6));
    add("server-group-destroy", 0, NET_MESSAGE_GROUP_DESTROY, 0, fields({100, 5}, "", 0));
    add("server-keys", 1, NET_MESSAGE_KEYBOARD_INPUT, 1, fields({100}, "abcdefghijkl", 12));
    add("server-mouse", 0, NET_MESSAGE_MOUSE_INPUT, 1, fields({100}, "abcdefghijklmnopqrstuvwxyz01", 28));
    add("server-ping-reply", 0, NET_MESSAGE_PING_REPLY, 1, fields({100}, "", 0));
    add("client-player", 1, NET_MESSAGE_PLAYER_INFO, 1, record);
    add("client-player-gone", 1, NET_MESSAGE_PLAYER_GONE, 1, record);
    add("client-text", 1, NET_MESSAGE_TEXT, 1, fields({1, 1}, "hi", 3));
    add("client-ping", 1, NET_MESSAGE_PING, 2, fields({1}, "", 0));
    std::vector<uint8_t> discovery;
    KivBroadcast::WriteDiscoveryPayload(discovery, Loopback(4000), 4, 1, true, Core::String("game"),
                                        Core::String("id"));
    add("client-discovery", 1, NET_MESSAGE_SESSION_INFO, 0, discovery);
    // The object messages and blocks, as the writers make them.
    auto bytesOf = [](const NetworkFile& file) {
        const Core::MemoryBuffer& buffer = file.GetBuffer();
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    // Puts the given path and selector bytes in front of a block, giving inputs for paths 4, 5, 6
    // and 7.
    auto prefixed = [](std::initializer_list<uint8_t> head, const std::vector<uint8_t>& tail) {
        std::vector<uint8_t> out(head);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // One object per kind; index k is also the kind byte for path 5, so ObjectOfKind(k) rebuilds
    // the same kind from the seed.
    Core::SmartPointer<GameObject> kinds[] = {ObjectOfKind(0), ObjectOfKind(1), ObjectOfKind(2), ObjectOfKind(3),
                                              ObjectOfKind(4)};
    for (uint8_t k = 0; k < 5; ++k) {
        GameObject& object = *kinds[k];
        object.SetName(Core::String("seed"));
        object.SetPositionXY(3.0f, 4.0f);
        // Each object gets id (1, k + 1). The sync messages below write 1, 1, k + 1 before the
        // block.
        object.SetNetworkId(new NetObjectID(1, k + 1));
        const std::string kind = object.GetClassName();
        NetworkFile creation;
        creation.WriteNetworkObject(&object);
        seeds.Add("object-" + kind, prefixed({4}, bytesOf(creation)));
        NetworkFile sync;
        object.NetworkSyncSend(sync);
        seeds.Add("sync-" + kind, prefixed({5, k}, bytesOf(sync)));
        NetworkFile message;
        Core::WriteInt32(message, 1);
        Core::WriteInt32(message, 1);
        Core::WriteInt32(message, k + 1);
        object.NetworkSyncSend(message);
        add(("client-object-sync-" + kind).c_str(), 1, NET_MESSAGE_OBJECT_SYNC, 2, bytesOf(message));
        add(("server-object-sync-" + kind).c_str(), 0, NET_MESSAGE_OBJECT_SYNC, 1, bytesOf(message));
    }
    {
        // A creation entry: an integer 0, the name "box", then the sprite's network save.
        NetworkFile entry;
        Core::WriteInt32(entry, 0);
        Core::WriteString(entry, "box");
        kinds[1]->NetworkSave(entry);
        add("client-object-create", 1, NET_MESSAGE_OBJECT_CREATE, 1, bytesOf(entry));
        // A count of 2, then two entries like the one above, from the Sprite and the Text; it is
        // used both as a client message and as direct path 7 input.
        NetworkFile list;
        Core::WriteInt32(list, 2);
        for (int i = 0; i < 2; ++i) {
            Core::WriteInt32(list, i);
            Core::WriteString(list, "box");
            kinds[i + 1]->NetworkSave(list);
        }
        add("client-object-list", 1, NET_MESSAGE_OBJECT_LIST, 1, bytesOf(list));
        seeds.Add("object-list", prefixed({7}, bytesOf(list)));
    }
    add("client-object-remove", 1, NET_MESSAGE_OBJECT_REMOVE, 1, fields({1, 2}, "", 0));
    add("server-object-remove", 0, NET_MESSAGE_OBJECT_REMOVE, 0, fields({100, 2}, "", 0));
    add("server-level-ready", 0, NET_MESSAGE_LEVEL_READY, 0, fields({100}, "", 0));
    add("client-level-name", 1, NET_MESSAGE_LEVEL_NAME, 2, fields({}, "arena", 6));
    {
        // A separate Lua state is used for the seed. Five values are pushed (number, string,
        // boolean, a table with className "Color", nil) and written over stack slots 1 to 5 before
        // the state is closed.
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        lua_pushnumber(state, 1.5);
        lua_pushstring(state, "text");
        lua_pushboolean(state, 1);
        lua_newtable(state);
        lua_pushstring(state, "Color");
        lua_setfield(state, -2, "className");
        lua_pushnil(state);
        NetworkFile values;
        GameObject::WriteScriptValues(state, 1, 5, values);
        lua_close(state);
        seeds.Add("script-values", prefixed({6, 0}, bytesOf(values)));
    }
    for (const char* word : {"Brimwork::Sprite", "Brimwork::Text", "Brimwork::GameObject", "ttable", "tnum", "tbool",
                             "string", "Point2D", "Color", "box"})
        seeds.AddWord(word);
    // Direct inputs for paths 2 and 3, reusing the record and the discovery payload made above.
    std::vector<uint8_t> direct = {2};
    direct.insert(direct.end(), record.begin(), record.end());
    seeds.Add("record", direct);
    direct = {3};
    direct.insert(direct.end(), discovery.begin(), discovery.end());
    seeds.Add("discovery", direct);
    uint8_t bit[4];
    // Written as four little-endian bytes so the mutator can put the private-target bit into
    // payload fields.
    Network::WriteLittleEndianInt32(bit, static_cast<int32_t>(NET_PRIVATE_TARGET_BIT));
    seeds.AddWord(bit, 4);
}
