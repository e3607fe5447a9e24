#pragma once
// Loopback endpoints for network tests, benchmarks and fuzz targets (no test
// framework).

#include <cstdint>

#include "network/Brimwork_KivNet.h"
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

// A UDP port nobody uses now where a browser on loopback hears broadcasts
// (127.255.255.255, or every address): each test takes
// its own discovery port, so parallel runs do not hear each other. Asked of
// 127.0.0.1 instead, the system could hand out a port another program's
// browser holds on the broadcast address. The port is free, not held: a
// browser that must not lose it to a program starting beside it binds port
// 0 itself and reads the port it got.
inline uint16_t FreeDatagramPort() {
    const OS::SocketHandle probe = OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM);
    OS::BindSocket(probe, OS::MakeSocketAddress(0x7FFFFFFFu, 0));
    OS::SocketAddress bound{};
    OS::GetSocketLocalAddress(probe, bound);
    OS::CloseSocketHandle(probe);
    return OS::GetAddressPort(bound);
}

// A network manager's settings that keep every socket on loopback: the
// local and bind address 127.0.0.1, broadcasts to 127.255.255.255, and the
// given discovery port (by default a free one of this process's own).
inline Brimwork::KivNetSettings LoopbackNetSettings(uint16_t discoveryPort = FreeDatagramPort()) {
    Brimwork::KivNetSettings settings;
    settings.localAddress = Core::String("127.0.0.1");
    settings.bindAddress = Core::String("127.0.0.1");
    settings.broadcastAddress = Core::String("127.255.255.255");
    settings.discoveryPort = discoveryPort;
    return settings;
}

}  // namespace TestSupport
