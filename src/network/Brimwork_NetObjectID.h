#pragma once
// The network identity of a replicated game object: the id of the player who
// owns it and an object number. Numbers come from one process-wide counter,
// so the pair names the same object on every peer.

#include <cstdint>

#include "core/Core_Object.h"

namespace Brimwork {

class NetObjectID : public Core::Object {
public:
    NetObjectID(int32_t ownerId, int32_t number) : m_number(number), m_ownerId(ownerId) {}
    const char* GetClassName() const override { return "Brimwork::NetObjectID"; }

    int32_t GetNumber() const { return m_number; }
    int32_t GetOwnerId() const { return m_ownerId; }

    // The next object number: the counter starts at 0 and grows before
    // each use, so the first object of a run gets 1.
    static int32_t DrawObjectNumber();

private:
    int32_t m_number;
    int32_t m_ownerId;
};

}  // namespace Brimwork
