#pragma once
// A hosting network manager's replicated objects for benchmarks of the
// host's send tick: plain game objects with network identities of the local
// player, listed with the framework's object keeper. The manager must host.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_NetObjects.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_NetObjectID.h"

namespace TestSupport {

inline std::vector<Core::SmartPointer<Brimwork::GameObject>> AddSyncedObjects(Brimwork::KivNet& net,
                                                                              Brimwork::NetObjects& objects,
                                                                              int32_t count) {
    std::vector<Core::SmartPointer<Brimwork::GameObject>> held;
    for (int32_t i = 0; i < count; ++i) {
        Core::SmartPointer<Brimwork::GameObject> object(new Brimwork::GameObject());
        object->SetName(Core::String("box"));
        object->SetNetworkId(new Brimwork::NetObjectID(net.GetLocalPlayer()->GetPlayerID(),
                                                       Brimwork::NetObjectID::DrawObjectNumber()));
        objects.RegisterNetObject(object.Get());
        held.push_back(object);
    }
    return held;
}

}  // namespace TestSupport
