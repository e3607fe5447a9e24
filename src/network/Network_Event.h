#pragma once
// What the socket engine tells its user, and the requests its operations
// leave for the socket thread: one record with a kind number. A received
// message travels in the event as an owned frame; copies of an event share
// the buffer and exactly one holder releases it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "network/Network_Address.h"

namespace Network {

class Kiv_Session;
class Socket;
class Event;

// The bytes one connection has waiting for dispatch: shared by the
// connection and by its queued messages, which may outlive it.
struct ReceiveAccount {
    std::atomic<int64_t> bytes{0};
};

// The user's callback. Its answer matters only for a received message
// (kind 3): false keeps the buffer, which then belongs to the callback.
using EventCallback = bool (*)(Event& event);

enum EventKind : int32_t {
    EVENT_SESSION_CREATED = 0,
    EVENT_CONNECTION_ACCEPTED = 1,
    EVENT_CONNECT_FINISHED = 2,
    EVENT_MESSAGE_RECEIVED = 3,
    EVENT_SEND_FINISHED = 4,
    EVENT_SOCKET_OPENED = 5,
    EVENT_SOCKET_CLOSED = 6,
    EVENT_PEER_CLOSED = 7,
    EVENT_SESSION_CLOSED = 8,
    // Requests for the socket thread; they never reach the callback.
    EVENT_CONNECT_REQUEST = 9,
    EVENT_SEND_REQUEST = 10,
    EVENT_CLOSE_REQUEST = 11,
};

// The flag: the operation failed (kinds 1, 2, 4); a close request names a
// peer connection rather than a socket of the session (kind 11).
constexpr uint8_t EVENT_FLAG_FAILED = 1;
constexpr uint8_t EVENT_FLAG_PEER = 1;

class Event {
public:
    Event();
    // The type, total length, payload and payload length come from buffer.
    Event(int32_t kind, Kiv_Session* session, EventCallback callback, int32_t socketId, Socket* entry,
          const Address& address, uint8_t* buffer, uint8_t flag);

    // Releases the buffer and clears the fields derived from it.
    void ReleaseBuffer();
    // Forgets the buffer without releasing it (its owner changed).
    void DetachBuffer();

    EventCallback callback;
    uint8_t* buffer;
    int32_t totalLength;
    int32_t kind;
    Kiv_Session* session;
    int32_t socketId;
    // Names the socket or accepted connection for comparison. The socket
    // thread may remove it before a queued event is dispatched (its kind 6
    // or 7 follows), so a dispatched event's entry is not to be read.
    Socket* entry;
    Address address;
    int32_t messageType;
    uint8_t* payload;
    int32_t payloadLength;
    uint8_t flag;
    // A close request's requester waits on this flag (none when it does not).
    std::atomic<uint8_t>* doneFlag;
    // A received message counts this many bytes against the receive budget
    // while it waits in the queue: against the whole queue's and, when it
    // has one, against its connection's account.
    int64_t charge = 0;
    std::shared_ptr<ReceiveAccount> account;
};

// The session's queue callback: calls the event's callback. For a received
// message, a callback answering false keeps the buffer; otherwise (or without
// a callback) the buffer is released and the event's message fields cleared.
bool DeliverEvent(Event& event);

}  // namespace Network
