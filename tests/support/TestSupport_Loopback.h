#pragma once
// Loopback endpoints for network tests, benchmarks and fuzz targets (no test
// framework).

#include <cstdint>

#include "network/Network_Address.h"
#include "os/OS_Socket.h"

namespace TestSupport {

inline Network::Address Loopback(uint16_t port = 0) {
    Network::Address address;
    address.SetIPv4(OS::IPV4_LOOPBACK);
    address.SetPort(port);
    address.UpdateText();
    return address;
}

// A UDP port nobody in this process uses now: each test process takes its
// own discovery port, so parallel runs do not hear each other.
inline uint16_t FreeDatagramPort() {
    const OS::SocketHandle probe = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
    OS::BindSocket(probe, OS::MakeSocketAddress(OS::IPV4_LOOPBACK, 0));
    OS::SocketAddress bound{};
    OS::GetSocketLocalAddress(probe, bound);
    OS::CloseSocketHandle(probe);
    return OS::GetAddressPort(bound);
}

}  // namespace TestSupport
