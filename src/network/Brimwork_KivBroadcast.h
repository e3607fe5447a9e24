#pragma once
// A hosted session that a searching client heard by broadcast: where to join
// it, its name and network id, its player limit and count, whether it wants
// a password, and how long ago it was last heard. Also the discovery payload
// that carries it: the server's 16-byte socket address, int32 maximum
// players, int32 players, the password flag byte, int32 L = name length + 1,
// the name as C text in those L bytes, then the network id as C text; 31 +
// name + id bytes in all.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_Address.h"

namespace Brimwork {

class KivBroadcast : public Core::Base {
public:
    // The fixed part before the name.
    static constexpr int32_t DISCOVERY_HEADER_SIZE = 29;

    KivBroadcast();
    KivBroadcast(const KivBroadcast& other);
    KivBroadcast& operator=(const KivBroadcast& other);
    virtual ~KivBroadcast();

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    // Pushes the object itself; the script must not keep it.
    virtual int32_t PushToLua(lua_State* state);
    // Pushes a copy that the script owns (freed when collected).
    static int32_t PushCopyToLua(lua_State* state, const KivBroadcast& session);

    void Assign(const KivBroadcast& other);

    static void WriteDiscoveryPayload(std::vector<uint8_t>& out, const Network::Address& address, int32_t maxPlayers,
                                      int32_t players, bool passwordProtected, const Core::String& hostName,
                                      const Core::String& networkId);
    // Fills this session from a received payload (age 0); false, changing
    // nothing, when the payload is shorter than the header, its name runs
    // past its end, or the name or the network id is longer than
    // maxNameLength bytes. The name ends at its first NUL within its L
    // bytes, the network id at its NUL or at the payload's end.
    bool ReadDiscoveryPayload(const uint8_t* payload, int32_t size, int32_t maxNameLength = INT32_MAX);

    Network::Address GetAddress() const { return m_address; }
    const Core::String& GetHostName() const { return m_hostName; }
    const Core::String& GetNetworkId() const { return m_networkId; }
    int32_t GetMaxPlayers() const { return m_maxPlayers; }
    int32_t GetPlayers() const { return m_players; }
    bool IsPasswordProtected() const { return m_passwordProtected != 0; }
    float GetAge() const { return m_age; }
    void SetAge(float age) { m_age = age; }

    // Script bindings.
    int32_t GetNetworkID(lua_State* state);
    int32_t GetHostName(lua_State* state);
    int32_t GetSessionMaxPlayers(lua_State* state);
    int32_t GetSessionPlayersNumber(lua_State* state);
    int32_t IsPasswordProtected(lua_State* state);

private:
    Core::String m_hostName;
    Core::String m_networkId;
    Network::Address m_address;
    int32_t m_maxPlayers;
    int32_t m_players;
    float m_age;
    uint8_t m_passwordProtected;
};

}  // namespace Brimwork
