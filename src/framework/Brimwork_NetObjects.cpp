#include "framework/Brimwork_NetObjects.h"

#include <algorithm>
#include <unordered_set>

#include "core/Core_Bytes.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_NetworkFile.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetMessage.h"
#include "network/Brimwork_NetObjectID.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Event.h"

namespace Brimwork {

namespace {

// Bytes a sync block's buffer holds before it first grows: a game object's
// placement and state with room to spare.
constexpr int32_t SYNC_BLOCK_ROOM = 256;

// Sets the object's current network file for the length of one hook.
class NetworkFileScope {
public:
    NetworkFileScope(GameObject& object, Core::File& file) : m_object(object) { object.SetNetworkFile(&file); }
    ~NetworkFileScope() { m_object.SetNetworkFile(nullptr); }
    NetworkFileScope(const NetworkFileScope&) = delete;
    NetworkFileScope& operator=(const NetworkFileScope&) = delete;

private:
    GameObject& m_object;
};

Layer* LayerOfCurrentLevel(int32_t index) {
    Game* game = Game::GetInstance();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (!level || index < 0) return nullptr;
    return level->GetLayer(static_cast<uint32_t>(index));
}

int32_t SizeOf(const NetworkFile& file) { return file.GetBuffer().GetSize(); }

uint64_t IdentityKey(int32_t ownerId, int32_t number) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(ownerId)) << 32) | static_cast<uint32_t>(number);
}

uint64_t IdentityKey(const NetObjectID& id) { return IdentityKey(id.GetOwnerId(), id.GetNumber()); }

}  // namespace

NetObjects::NetObjects(KivNet& network) : m_network(network) { m_network.SetObjectHandler(this); }

NetObjects::~NetObjects() {
    if (m_network.GetObjectHandler() == this) m_network.SetObjectHandler(nullptr);
}

bool NetObjects::CanReplicate() const {
    if (!m_network.GetLocalPlayer()) return false;
    return m_network.IsServer() ? m_network.IsHosting() : m_network.IsConnected();
}

bool NetObjects::IsListed(const GameObject* object) const { return m_listings.find(object) != m_listings.end(); }

// The list and its index change together: a session may list tens of
// thousands of objects, and a host drives a client's lookups, creations
// and removals one message at a time, so none of them may walk the list.
void NetObjects::List(GameObject* object) {
    const auto place = m_objects.insert(m_objects.end(), Core::SmartPointer<GameObject>(object));
    Listing listing{place, ++m_nextOrder, false, 0};
    if (NetObjectID* id = object->GetNetworkId()) {
        listing.keyed = true;
        listing.key = IdentityKey(*id);
        AddSlot(listing.key, Slot{listing.order, object});
    }
    m_listings.emplace(object, listing);
}

void NetObjects::Unlist(GameObject* object) {
    auto [first, last] = m_listings.equal_range(object);
    if (first == last) return;
    // The list may hold the last reference.
    Core::SmartPointer<GameObject> held(object);
    for (auto it = first; it != last; ++it) {
        if (it->second.keyed) DropSlot(it->second.key, it->second.order);
        m_objects.erase(it->second.place);
    }
    m_listings.erase(first, last);
}

void NetObjects::AddSlot(uint64_t key, const Slot& slot) { m_byIdentity.emplace(key, slot); }

void NetObjects::DropSlot(uint64_t key, uint64_t order) {
    auto [first, last] = m_byIdentity.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second.order == order) {
            m_byIdentity.erase(it);
            return;
        }
    }
}

void NetObjects::Reindex(GameObject* object) {
    auto [first, last] = m_listings.equal_range(object);
    for (auto it = first; it != last; ++it) {
        Listing& listing = it->second;
        NetObjectID* id = object->GetNetworkId();
        const bool keyed = id != nullptr;
        const uint64_t key = id ? IdentityKey(*id) : 0;
        if (keyed == listing.keyed && key == listing.key) continue;
        if (listing.keyed) DropSlot(listing.key, listing.order);
        listing.keyed = keyed;
        listing.key = key;
        if (keyed) AddSlot(key, Slot{listing.order, object});
    }
}

void NetObjects::WriteCreation(NetworkFile& file, GameObject& object, int32_t layerIndex) {
    Core::WriteInt32(file, layerIndex);
    Core::WriteString(file, object.GetNetworkPrototypeName());
    NetworkFileScope scope(object, file);
    object.NetworkSave(file);
}

// ------------------------------------------------------------------ server

bool NetObjects::AddNetObject(GameObject* object, int32_t layerIndex, KivPlayer* owner) {
    if (!object || !CanReplicate() || !m_network.IsServer() || IsListed(object)) return false;
    KivPlayer* player = owner ? owner : m_network.GetLocalPlayer();
    object->SetNetworkId(CORE_NEW NetObjectID(player->GetPlayerID(), NetObjectID::DrawObjectNumber()));
    NetworkFile file;
    WriteCreation(file, *object, layerIndex);
    m_network.SendMessage(NET_MESSAGE_OBJECT_CREATE, file.GetBuffer().GetData(), SizeOf(file), nullptr, true);
    List(object);
    return true;
}

bool NetObjects::RemoveNetObject(GameObject* object) {
    if (!object || !CanReplicate() || !object->GetNetworkId()) return false;
    uint8_t payload[8];
    Core::StoreLittleInt32(payload, object->GetNetworkId()->GetOwnerId());
    Core::StoreLittleInt32(payload + 4, object->GetNetworkId()->GetNumber());
    m_network.SendMessage(NET_MESSAGE_OBJECT_REMOVE, payload, 8, nullptr, true);
    if (!m_network.IsServer()) return false;
    Unlist(object);
    return true;
}

void NetObjects::SendObjectStates() {
    Game* game = Game::GetInstance();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    {
        std::vector<uint8_t> bytes;
        NetPayloadWriter writer(bytes);
        writer.WriteCText(level ? level->GetName() : Core::String());
        m_network.SendMessage(NET_MESSAGE_LEVEL_NAME, writer.Data(), writer.Size(), nullptr, false);
    }
    // A hook may change the list: walk a copy.
    const ObjectList objects(m_objects.begin(), m_objects.end());
    for (const auto& object : objects) {
        NetObjectID* id = object->GetNetworkId();
        if (!id) continue;
        NetworkFile file;
        // A sync block is small: room for it at once spares the buffer a
        // dozen growth steps, each a trip through the locked heap, for each
        // of the objects on every send tick.
        file.GetBuffer().Reserve(SYNC_BLOCK_ROOM);
        Core::WriteInt32(file, static_cast<int32_t>(objects.size()));
        Core::WriteInt32(file, id->GetOwnerId());
        Core::WriteInt32(file, id->GetNumber());
        {
            NetworkFileScope scope(*object, file);
            object->NetworkSyncSend(file);
        }
        m_network.SendMessage(NET_MESSAGE_OBJECT_SYNC, file.GetBuffer().GetData(), SizeOf(file), nullptr, false);
    }
}

bool NetObjects::SendNetObjectList(KivPlayer* player) {
    if (!player || !CanReplicate() || !m_network.IsServer() || m_objects.empty()) return false;
    NetworkFile file;
    Core::WriteInt32(file, static_cast<int32_t>(m_objects.size()));
    for (const auto& object : m_objects) {
        Layer* layer = object->GetLayer();
        WriteCreation(file, *object, layer ? static_cast<int32_t>(layer->GetIndex()) : -1);
    }
    return m_network.SendToPlayer(NET_MESSAGE_OBJECT_LIST, file.GetBuffer().GetData(), SizeOf(file), player, true);
}

bool NetObjects::SendObjectSync(GameObject* object) {
    if (!object || !object->GetNetworkId() || !CanReplicate() || m_network.IsServer()) return false;
    NetObjectID* id = object->GetNetworkId();
    NetworkFile file;
    Core::WriteInt32(file, 1);
    Core::WriteInt32(file, id->GetOwnerId());
    Core::WriteInt32(file, id->GetNumber());
    {
        NetworkFileScope scope(*object, file);
        object->NetworkSyncSend(file);
    }
    return m_network.SendMessage(NET_MESSAGE_OBJECT_SYNC, file.GetBuffer().GetData(), SizeOf(file), nullptr, false);
}

// ------------------------------------------------------------ lists

bool NetObjects::RegisterNetObject(GameObject* object) {
    if (!object || !CanReplicate()) return false;
    List(object);
    return true;
}

bool NetObjects::UnregisterNetObject(GameObject* object) {
    if (!object || !CanReplicate()) return false;
    Unlist(object);
    return true;
}

GameObject* NetObjects::FindNetObject(int32_t ownerId, int32_t number) const {
    auto [first, last] = m_byIdentity.equal_range(IdentityKey(ownerId, number));
    const Slot* found = nullptr;
    for (auto it = first; it != last;) {
        GameObject* object = it->second.object;
        // An object once destroyed stays so and is never found again: it
        // leaves the index, so that copies a level change left behind cost
        // later lookups nothing.
        if (object->IsDestroyed()) {
            it = m_byIdentity.erase(it);
            continue;
        }
        NetObjectID* id = object->GetNetworkId();
        const bool same = id && id->GetOwnerId() == ownerId && id->GetNumber() == number;
        if (same && (!found || it->second.order < found->order)) found = &it->second;
        ++it;
    }
    return found ? found->object : nullptr;
}

bool NetObjects::AddBaseNetObject(Core::Object* object, const Core::String& name) {
    auto* gameObject = dynamic_cast<GameObject*>(object);
    if (!gameObject || FindBaseNetObject(name)) return false;
    gameObject->SetNetworkPrototypeName(name);
    m_bases.emplace_back(gameObject);
    return true;
}

GameObject* NetObjects::FindBaseNetObject(const Core::String& name) const {
    for (const auto& base : m_bases)
        if (base->GetNetworkPrototypeName() == name) return base.Get();
    return nullptr;
}

void NetObjects::ClearBaseNetObjects() { m_bases.clear(); }

void NetObjects::RemoveNetObjectsControlledBy(KivPlayer* player) {
    if (!player) return;
    std::vector<GameObject*> owned;
    for (const auto& object : m_objects)
        if (object->GetNetworkId() && object->GetNetworkId()->GetOwnerId() == player->GetPlayerID())
            owned.push_back(object.Get());
    for (GameObject* object : owned)
        if (Layer* layer = object->GetLayer()) layer->RemoveGameObject(object);
}

void NetObjects::RemoveAllNetObjects() {
    ReplicaList objects;
    objects.swap(m_objects);
    m_listings.clear();
    m_byIdentity.clear();
    // Layer by layer, all at once: each layer takes its copies out of its
    // name index in one pass.
    std::vector<std::pair<Layer*, std::vector<GameObject*>>> byLayer;
    for (const auto& object : objects) {
        Layer* layer = object->GetLayer();
        if (!layer) continue;
        auto entry = std::find_if(byLayer.begin(), byLayer.end(), [layer](const auto& e) { return e.first == layer; });
        if (entry == byLayer.end()) entry = byLayer.insert(byLayer.end(), {layer, {}});
        entry->second.push_back(object.Get());
    }
    for (auto& [layer, list] : byLayer) layer->RemoveNetworkReplicas(list);
}

void NetObjects::ForgetNetObjects() {
    m_listings.clear();
    m_byIdentity.clear();
    m_objects.clear();
    m_bases.clear();
}

// ---------------------------------------------------------------- receiving

void NetObjects::ReceiveObjectMessage(const Network::Event& event, KivPlayer* sender) {
    Receive(event.messageType, event.payload, event.payloadLength, sender);
}

void NetObjects::Receive(int32_t messageType, const uint8_t* payload, int32_t size, KivPlayer* sender) {
    if (!payload || size < 0) size = 0;
    const bool server = m_network.IsServer();
    KivPlayer* local = m_network.GetLocalPlayer();
    switch (messageType) {
    case NET_MESSAGE_OBJECT_CREATE:
        // A client builds copies only once it has had the object list, and
        // keeps no more than its limits let its host make it.
        if (!server && local && local->IsReady() && size <= ObjectStateLimit() && !IsFull()) {
            NetworkFile file(payload, size);
            ApplyObjectCreate(file);
        }
        break;
    case NET_MESSAGE_OBJECT_LIST:
        if (!server && local) {
            NetworkFile file(payload, size);
            ApplyObjectList(file);
        }
        break;
    case NET_MESSAGE_OBJECT_REMOVE: ReceiveRemove(payload, size, sender); break;
    case NET_MESSAGE_OBJECT_SYNC: ReceiveSync(payload, size, sender); break;
    case NET_MESSAGE_LEVEL_READY:
        if (server) ReceiveLevelReady(payload, size, sender);
        break;
    case NET_MESSAGE_LEVEL_NAME:
        if (!server) ReceiveLevelName(payload, size);
        break;
    default: break;
    }
}

int32_t NetObjects::ObjectStateLimit() const {
    const int32_t limit = m_network.GetSettings().kept.objectStateLength;
    return limit < 0 ? 0 : limit;
}

bool NetObjects::IsFull() const {
    const int32_t limit = m_network.GetSettings().sessionObjects;
    return static_cast<int64_t>(m_objects.size()) >= static_cast<int64_t>(limit < 0 ? 0 : limit);
}

bool NetObjects::ApplyObjectCreate(NetworkFile& file) { return BuildCopy(file, nullptr); }

bool NetObjects::BuildCopy(NetworkFile& file, std::unordered_set<uint64_t>* listed) {
    if (IsFull()) {
        file.SetFailed();
        return false;
    }
    const int64_t start = file.GetRemaining();
    int32_t layerIndex = 0;
    Core::String name;
    Core::ReadInt32(file, layerIndex);
    Core::ReadString(file, name);
    if (file.HasFailed()) return false;
    GameObject* base = FindBaseNetObject(name);
    Layer* layer = LayerOfCurrentLevel(layerIndex);
    if (!base || !layer) {
        // Its block has no length to skip it by: what follows is unreadable.
        file.SetFailed();
        return false;
    }
    auto* created = dynamic_cast<GameObject*>(base->CreateInstance());
    if (!created) {
        file.SetFailed();
        return false;
    }
    Core::SmartPointer<GameObject> copy(created);
    {
        NetworkFileScope scope(*copy, file);
        copy->NetworkLoad(file);
    }
    NetObjectID* id = copy->GetNetworkId();
    // A copy without an identity, or with one already taken, could never be
    // synchronised or removed. A list looks among its own entries by key:
    // a scan of the list for each entry would grow with its square.
    const bool taken = id && (listed ? !listed->insert(IdentityKey(*id)).second
                                     : FindNetObject(id->GetOwnerId(), id->GetNumber()) != nullptr);
    // What one object may keep (names, texts) is bounded as its state is.
    const bool tooLong = start - file.GetRemaining() > ObjectStateLimit();
    if (file.HasFailed() || !id || taken || tooLong) {
        file.SetFailed();
        return false;
    }
    copy->SetNetworkPrototypeName(base->GetNetworkPrototypeName());
    layer->AddGameObject(copy.Get());
    List(copy.Get());
    return true;
}

bool NetObjects::ApplyObjectList(NetworkFile& file) {
    // The list replaces the copies of an earlier one. Those of a level left
    // since are out of every layer already; those still in a layer would
    // stay there unsynchronised and uncounted, one more set with each list.
    RemoveAllNetObjects();
    int32_t count = 0;
    // An entry holds at least its layer index and its name's length.
    bool whole = Core::ReadCount(file, count, 8);
    std::unordered_set<uint64_t> listed;
    for (int32_t i = 0; whole && i < count; ++i) whole = BuildCopy(file, &listed);
    if (KivPlayer* local = m_network.GetLocalPlayer()) local->SetReady(true);
    return whole;
}

void NetObjects::ReceiveRemove(const uint8_t* payload, int32_t size, KivPlayer* sender) {
    NetPayloadReader reader(payload, size);
    int32_t ownerId = 0, number = 0;
    if (!reader.ReadInt32(ownerId) || !reader.ReadInt32(number) || !reader.AtEnd()) return;
    GameObject* object = FindNetObject(ownerId, number);
    if (!object) return;
    if (m_network.IsServer()) {
        // Only the owner's own connection may remove it.
        if (!sender || sender->GetPlayerID() != ownerId) return;
        // The layer asks RemoveNetObject, which tells every client (the
        // requester too) and unlists the object.
        if (Layer* layer = object->GetLayer()) layer->RemoveGameObject(object);
        return;
    }
    Core::SmartPointer<GameObject> held(object);
    if (Layer* layer = object->GetLayer()) layer->RemoveNetworkReplica(object);
    UnregisterNetObject(object);
}

void NetObjects::ReceiveSync(const uint8_t* payload, int32_t size, KivPlayer* sender) {
    const bool server = m_network.IsServer();
    KivPlayer* local = m_network.GetLocalPlayer();
    if (!server && !(local && local->IsReady())) return;
    // What a state may make a peer keep (names, texts) is bounded, on the
    // host for a player's object and on a client for its host's.
    if (size > ObjectStateLimit()) return;
    NetworkFile file(payload, size);
    int32_t count = 0, ownerId = 0, number = 0;
    Core::ReadInt32(file, count);
    Core::ReadInt32(file, ownerId);
    Core::ReadInt32(file, number);
    if (file.HasFailed()) return;
    GameObject* object = FindNetObject(ownerId, number);
    if (!object) return;
    // The server takes a state only from the owner's own connection, and
    // applies it at once: it does not approach targets.
    if (server && (!sender || sender->GetPlayerID() != ownerId)) return;
    NetworkFileScope scope(*object, file);
    object->NetworkSyncReceive(file);
    if (server && !file.HasFailed()) {
        object->SetPosition(object->GetNetworkTargetPosition());
        object->SetRotationAngle(object->GetNetworkTargetAngle());
    }
}

void NetObjects::ReceiveLevelReady(const uint8_t* payload, int32_t size, KivPlayer* sender) {
    NetPayloadReader reader(payload, size);
    int32_t id = 0;
    if (!reader.ReadInt32(id) || !reader.AtEnd()) return;
    // A player speaks only for itself.
    if (!sender || sender->GetPlayerID() != id) return;
    SendNetObjectList(sender);
}

void NetObjects::ReceiveLevelName(const uint8_t* payload, int32_t size) {
    NetPayloadReader reader(payload, size);
    Core::String name;
    if (!reader.ReadCText(name)) return;
    Game* game = Game::GetInstance();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (game && (!level || level->GetName() != name)) game->GoToLevelByName(name);
}

}  // namespace Brimwork
