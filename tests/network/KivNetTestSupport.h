#pragma once
// Network manager settings for tests: every socket on loopback, broadcasts
// to 127.255.255.255 on a discovery port of the test's own.

#include "network/Brimwork_KivNet.h"

namespace NetworkTest {

inline Brimwork::KivNetSettings LoopbackSettings(uint16_t discoveryPort) {
    Brimwork::KivNetSettings settings;
    settings.localAddress = Core::String("127.0.0.1");
    settings.bindAddress = Core::String("127.0.0.1");
    settings.broadcastAddress = Core::String("127.255.255.255");
    settings.discoveryPort = discoveryPort;
    return settings;
}

}  // namespace NetworkTest
