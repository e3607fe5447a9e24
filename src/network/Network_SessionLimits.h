#pragma once
// What a session lets its peers hold: how long and how many accepted
// connections wait to be admitted, the bytes of received messages waiting
// for dispatch, and the bytes waiting to be sent to one peer.

#include <cstdint>

namespace Network {

// Connections accepted on a listening socket wait to be admitted by the user
// (AdmitPeer) when an admission time-out is set; received messages waiting
// for dispatch are charged their length plus the record that carries them.
struct SessionLimits {
    // An accepted connection not admitted within this time is closed; 0 or
    // below: connections need no admission. Until admitted, one message of
    // a connection waits for dispatch at a time; the rest waits with it.
    int32_t admissionTimeoutMs = 0;
    // With admission: at most this many accepted connections wait to be
    // admitted at once; another one closes the oldest of them that is not
    // awaiting its answer and has sent a whole message, else the oldest not
    // awaiting its answer, else itself. 0 or below: no cap.
    int32_t maxUnadmittedPeers = 64;
    // With admission: the message type of the request a connection must send
    // first to be admitted (the join of the protocol above). A connection
    // whose first message is that request awaits its answer, and is not
    // closed to make room, until the request has been dispatched; any other
    // message protects nothing, and neither does a request once handled nor
    // one asked again. Below 0: no message protects.
    int32_t admissionRequestType = -1;
    // Received messages (and the socket thread's other reports) waiting for
    // dispatch, over all sockets. Checked per message: past it the socket
    // thread cuts no more messages, reads no socket and accepts no
    // connection until some are dispatched.
    int64_t receiveBudgetBytes = int64_t(64) << 20;
    // One socket's received messages waiting for dispatch, checked per
    // message likewise; past it the socket is not read until the user has
    // dispatched some.
    int64_t socketReceiveBudgetBytes = int64_t(16) << 20;
    // Stream bytes waiting to be sent to one peer; a send past it closes
    // the connection.
    int64_t sendQueueBytes = int64_t(8) << 20;
    // A connection whose waiting bytes do not move for this long is closed.
    int32_t sendStallLimitMs = 1000;
};

}  // namespace Network
