/*
 * Implements the endpoint record. Construction clears it to the any endpoint before ResolveAddress
 * fills it, copies carry both the socket record and the text, and equality looks at port and IPv4
 * only.
 */
#include "network/Network_Address.h"

namespace Network {

Address::Address() : m_address(OS::MakeSocketAddress(OS::IPV4_ANY, 0)) {}

Address::Address(const char* name, int32_t port) : Address() { ResolveAddress(name, port, *this); }

Address::Address(const Address& other) : m_address(other.m_address), m_text(other.m_text) {}

Address& Address::operator=(const Address& other) {
    Assign(other);
    return *this;
}

Address::~Address() = default;

void Address::Assign(const Address& other) {
    if (this == &other) return;
    m_address = other.m_address;
    m_text = other.m_text;
}

void Address::UpdateText() { m_text = OS::FormatDottedIPv4(GetIPv4()); }

bool Address::Equals(const Address& other) const {
    return GetPort() == other.GetPort() && GetIPv4() == other.GetIPv4();
}

void ResolveAddress(const char* name, int32_t port, Address& out) {
    OS::SocketAddress cleared = OS::MakeSocketAddress(OS::IPV4_ANY, 0);
    // Port 70000 keeps its low bits, 4464; port 40000 reads as the int16 -25536 and becomes 0.
    const auto low = static_cast<int16_t>(static_cast<uint16_t>(port & 0xFFFF));
    OS::SetAddressPort(cleared, low > 0 ? static_cast<uint16_t>(low) : 0);
    out.SetSocketAddress(cleared);
    if (!name) return;

    out.SetText(Core::String(name));
    uint32_t ipv4 = OS::ParseDottedIPv4(name);
    if (ipv4 == OS::IPV4_NONE) {
        uint32_t found = 0;
        if (OS::LookUpHostIPv4(name, found)) ipv4 = found;
    }
    // A failed lookup leaves IPV4_NONE, which is stored as the any address.
    out.SetIPv4(ipv4 == OS::IPV4_NONE ? OS::IPV4_ANY : ipv4);
}

}  // namespace Network
