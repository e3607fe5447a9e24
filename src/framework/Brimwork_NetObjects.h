#pragma once
// The replicated game objects of a network game. The server gives an object
// a network identity, tells every client to build a copy of it from a named
// base object, and sends its state at every send tick; a client builds its
// copies from the object list it receives after each level change and from
// the creations that follow, and lets them approach the state the server
// sends. Only an object's owner may move or remove it from another peer:
// the server checks the connection a request came on.
//
// The game makes one and registers it with its network manager, which hands
// it the object messages. Everything runs on the main thread.

#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Brimwork_NetObjectHandler.h"

namespace Brimwork {

class GameObject;
class KivNet;
class KivPlayer;
class NetworkFile;

class NetObjects : public NetObjectHandler {
public:
    using ObjectList = std::vector<Core::SmartPointer<GameObject>>;
    // The replicated objects in the order they were listed.
    using ReplicaList = std::list<Core::SmartPointer<GameObject>>;

    explicit NetObjects(KivNet& network);
    ~NetObjects() override;
    NetObjects(const NetObjects&) = delete;
    NetObjects& operator=(const NetObjects&) = delete;

    // Server only: gives the object a new identity (owner: the player, or
    // the local player), tells every client and lists it. False, and the
    // layer does not take the object, on a client, without a running game
    // or for an object already listed.
    bool AddNetObject(GameObject* object, int32_t layerIndex, KivPlayer* owner);
    // Tells the peers (a client's request goes to the server); on a server
    // the object leaves the list and the answer is true.
    bool RemoveNetObject(GameObject* object);
    bool RegisterNetObject(GameObject* object);
    bool UnregisterNetObject(GameObject* object);
    // The first listed object, not destroyed, with that identity.
    GameObject* FindNetObject(int32_t ownerId, int32_t number) const;
    // The object's identity changed: a listed object is found by its new
    // one from now on. Nothing for an object that is not listed.
    void Reindex(GameObject* object);
    GameObject* FindBaseNetObject(const Core::String& name) const;
    // The server's answer to a client's level-ready message.
    bool SendNetObjectList(KivPlayer* player);
    // A client sends the state of an object to the server, which applies it
    // only when the client's player owns the object.
    bool SendObjectSync(GameObject* object);

    const ReplicaList& GetNetObjects() const { return m_objects; }
    const ObjectList& GetBaseNetObjects() const { return m_bases; }

    // An object message as the manager received it (payload valid during
    // the call); sender as for ReceiveObjectMessage.
    void Receive(int32_t messageType, const uint8_t* payload, int32_t size, KivPlayer* sender);
    // A client's object building, ready flag aside: one creation (layer
    // index, network name, creation block) and a whole object list, which
    // replaces the copies of an earlier list (those still in a layer leave
    // it). False when the entry is refused (missing base object, layer the
    // level lacks, damaged block, an entry longer than the kept state
    // length, the session's object limit reached): nothing is created for
    // it, and a list stops there.
    bool ApplyObjectCreate(NetworkFile& file);
    bool ApplyObjectList(NetworkFile& file);

    // NetObjectHandler
    void ReceiveObjectMessage(const Network::Event& event, KivPlayer* sender) override;
    void SendObjectStates() override;
    bool AddBaseNetObject(Core::Object* object, const Core::String& name) override;
    void ClearBaseNetObjects() override;
    void RemoveNetObjectsControlledBy(KivPlayer* player) override;
    void RemoveAllNetObjects() override;
    void ForgetNetObjects() override;

private:
    // A local player and (server) hosting or (client) connected.
    bool CanReplicate() const;
    // The longest creation entry or state taken from a peer.
    int32_t ObjectStateLimit() const;
    // A client keeps no more objects of its session.
    bool IsFull() const;
    // One creation entry; listed holds the identities of the list being
    // applied, or is null for a single creation, looked for among the
    // listed objects.
    bool BuildCopy(NetworkFile& file, std::unordered_set<uint64_t>* listed);
    bool IsListed(const GameObject* object) const;
    // Appends the object to the list and indexes it by its identity.
    void List(GameObject* object);
    // Takes every entry of the object out of the list and the index.
    void Unlist(GameObject* object);
    // One entry of the identity index: a listed object with its place in
    // listing order.
    struct Slot {
        uint64_t order;
        GameObject* object;
    };
    void AddSlot(uint64_t key, const Slot& slot);
    void DropSlot(uint64_t key, uint64_t order);
    // Writes the object's creation entry: layer index, network name, block.
    static void WriteCreation(NetworkFile& file, GameObject& object, int32_t layerIndex);
    void ReceiveRemove(const uint8_t* payload, int32_t size, KivPlayer* sender);
    void ReceiveSync(const uint8_t* payload, int32_t size, KivPlayer* sender);
    void ReceiveLevelReady(const uint8_t* payload, int32_t size, KivPlayer* sender);
    void ReceiveLevelName(const uint8_t* payload, int32_t size);

    KivNet& m_network;
    ReplicaList m_objects;
    // Where each listed object stands in the list (once per entry), its
    // place in listing order and the identity it is indexed under.
    struct Listing {
        ReplicaList::iterator place;
        uint64_t order;
        bool keyed;
        uint64_t key;
    };
    std::unordered_multimap<const GameObject*, Listing> m_listings;
    // The entries by identity. A lookup drops the destroyed objects it
    // meets: none is ever found again.
    mutable std::unordered_multimap<uint64_t, Slot> m_byIdentity;
    uint64_t m_nextOrder = 0;
    ObjectList m_bases;
};

}  // namespace Brimwork
