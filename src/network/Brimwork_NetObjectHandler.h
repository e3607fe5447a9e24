#pragma once
// What the network manager asks of the layer that keeps the replicated game
// objects. The manager knows players, groups and sockets only; the objects,
// their base objects and the object messages' payloads belong to the game
// framework, which registers one handler with the manager.

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Network {
class Event;
}

namespace Brimwork {

class KivPlayer;

class NetObjectHandler {
public:
    virtual ~NetObjectHandler() = default;

    // An object or level message (create, remove, sync, level name, object
    // list, level ready) received on the session. On a server, sender is the
    // remote player whose connection it came on, or null when none is;
    // on a client it is null (the manager has checked it came from the
    // server). The payload is valid during the call only.
    virtual void ReceiveObjectMessage(const Network::Event& event, KivPlayer* sender) = 0;
    // The server's send tick: the level name and every object's state.
    virtual void SendObjectStates() = 0;

    virtual bool AddBaseNetObject(Core::Object* object, const Core::String& name) = 0;
    virtual void ClearBaseNetObjects() = 0;
    virtual void RemoveNetObjectsControlledBy(KivPlayer* player) = 0;
    // Every replicated object leaves its layer; the list is emptied.
    virtual void RemoveAllNetObjects() = 0;
    // The manager shut down: both lists are emptied, the objects stay.
    virtual void ForgetNetObjects() = 0;
};

}  // namespace Brimwork
