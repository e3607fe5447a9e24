#pragma once
// An IPv4 endpoint as the socket engine names it: the 16-byte socket address
// record the socket calls take, and a text (the dotted form, or the name the
// address was resolved from).

#include <cstdint>

#include "core/Core_String.h"
#include "os/OS_Socket.h"

namespace Network {

class Address {
public:
    // Family IPv4, port 0, address 0.0.0.0, empty text: the "any" endpoint.
    Address();
    // Through ResolveAddress.
    Address(const char* name, int32_t port);
    Address(const Address& other);
    Address& operator=(const Address& other);
    ~Address();

    void Assign(const Address& other);
    // The text becomes the dotted form of the IPv4 address.
    void UpdateText();
    // Same port and IPv4 address; family and text take no part.
    bool Equals(const Address& other) const;

    uint16_t GetPort() const { return OS::GetAddressPort(m_address); }
    void SetPort(uint16_t port) { OS::SetAddressPort(m_address, port); }
    // 127.0.0.1 is 0x7F000001.
    uint32_t GetIPv4() const { return OS::GetAddressIPv4(m_address); }
    void SetIPv4(uint32_t ipv4) { OS::SetAddressIPv4(m_address, ipv4); }
    const Core::String& GetText() const { return m_text; }
    void SetText(const Core::String& text) { m_text = text; }

    const OS::SocketAddress& GetSocketAddress() const { return m_address; }
    // Replaces the 16 bytes; the text stays.
    void SetSocketAddress(const OS::SocketAddress& address) { m_address = address; }

private:
    OS::SocketAddress m_address;
    Core::String m_text;
};

// Fills out from a host name or dotted address and a port. The port's low 16
// bits are read as a signed number: 0 or below gives 0, so ports 32768 to
// 65535 become 0 (system-chosen ports must not pass through here). Without a
// name the address is 0.0.0.0 and the text is left as it was; with one the
// text becomes the name, and a name that is neither dotted nor a known host
// gives 0.0.0.0.
void ResolveAddress(const char* name, int32_t port, Address& out);

}  // namespace Network
