/*
 * Copies and serialises the record of a session found by discovery broadcast.
 * WriteDiscoveryPayload builds the bytes a host broadcasts, and ReadDiscoveryPayload parses them
 * back into a KivBroadcast. The reader checks everything before touching any member, so a failed
 * read leaves the object as it was. Copy construction and assignment both go through Assign, which
 * returns early on self-assignment.
 */
#include "network/Brimwork_KivBroadcast.h"

#include <cstring>

#include "network/Brimwork_NetPayload.h"

namespace Brimwork {

KivBroadcast::KivBroadcast() : m_maxPlayers(0), m_players(0), m_age(0.0f), m_passwordProtected(0) {}

// The base is default-constructed and the members take their defaults; Assign then overwrites
// every member from other.
KivBroadcast::KivBroadcast(const KivBroadcast& other) : Core::Base() { Assign(other); }

KivBroadcast& KivBroadcast::operator=(const KivBroadcast& other) {
    Assign(other);
    return *this;
}

KivBroadcast::~KivBroadcast() = default;

void KivBroadcast::Assign(const KivBroadcast& other) {
    if (&other == this) return;
    m_hostName = other.m_hostName;
    m_networkId = other.m_networkId;
    m_address.Assign(other.m_address);
    m_maxPlayers = other.m_maxPlayers;
    m_players = other.m_players;
    m_age = other.m_age;
    m_passwordProtected = other.m_passwordProtected;
}

void KivBroadcast::WriteDiscoveryPayload(std::vector<uint8_t>& out, const Network::Address& address,
                                         int32_t maxPlayers, int32_t players, bool passwordProtected,
                                         const Core::String& hostName, const Core::String& networkId) {
    NetPayloadWriter writer(out);
    writer.WriteBytes(address.GetSocketAddress().bytes, sizeof(OS::SocketAddress));
    writer.WriteInt32(maxPlayers);
    writer.WriteInt32(players);
    writer.WriteByte(passwordProtected ? 1 : 0);
    // The reader takes exactly this many bytes as the name field, for example 5 for "Host". It
    // must therefore match what WriteCText writes for hostName.
    writer.WriteInt32(static_cast<int32_t>(CTextLength(hostName)) + 1);
    writer.WriteCText(hostName);
    writer.WriteCText(networkId);
}

bool KivBroadcast::ReadDiscoveryPayload(const uint8_t* payload, int32_t size, int32_t maxNameLength) {
    NetPayloadReader reader(payload, size);
    OS::SocketAddress address;
    int32_t maxPlayers = 0, players = 0, nameLength = 0;
    uint8_t password = 0;
    // Any short read fails here, so a payload smaller than the fixed header is rejected before the
    // name is examined.
    if (!reader.ReadBytes(address.bytes, sizeof(address.bytes)) || !reader.ReadInt32(maxPlayers) ||
        !reader.ReadInt32(players) || !reader.ReadByte(password) || !reader.ReadInt32(nameLength))
        return false;
    // The name must lie inside the payload.
    const uint8_t* name = reader.Take(nameLength);
    if (!name) return false;
    // A name with no NUL inside its L bytes uses all L bytes.
    const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(name, 0, static_cast<size_t>(nameLength)));
    const size_t nameSize = nameEnd ? static_cast<size_t>(nameEnd - name) : static_cast<size_t>(nameLength);
    const uint8_t* id = reader.Current();
    const auto rest = static_cast<size_t>(reader.GetRemaining());
    // The network id runs to its NUL or to the end of the payload, so an id without a terminator
    // is still accepted.
    const auto* idEnd = static_cast<const uint8_t*>(std::memchr(id, 0, rest));
    const size_t idSize = idEnd ? static_cast<size_t>(idEnd - id) : rest;
    // A negative limit is treated as 0, which then lets only an empty name and an empty id pass.
    const auto longest = static_cast<size_t>(maxNameLength < 0 ? 0 : maxNameLength);
    if (nameSize > longest || idSize > longest) return false;

    // Members are changed only from this point, after every check has passed.
    m_address.SetSocketAddress(address);
    m_address.UpdateText();
    m_maxPlayers = maxPlayers;
    m_players = players;
    m_passwordProtected = password;
    m_hostName = Core::String(std::string_view(reinterpret_cast<const char*>(name), nameSize));
    m_networkId = Core::String(std::string_view(reinterpret_cast<const char*>(id), idSize));
    m_age = 0.0f;
    return true;
}

}  // namespace Brimwork
