/*
 * Builds engine events and hands them to the user's callback. An event with a buffer reads the
 * frame header for its type and total length, and its payload starts right after the header.
 * DeliverEvent releases a received message's buffer unless the callback keeps it.
 */
#include "network/Network_Event.h"

#include "network/Network_Frame.h"

namespace Network {

Event::Event()
    : callback(nullptr),
      buffer(nullptr),
      totalLength(0),
      kind(EVENT_SESSION_CREATED),
      session(nullptr),
      socketId(-1),
      entry(nullptr),
      messageType(-1),
      payload(nullptr),
      payloadLength(0),
      flag(0),
      doneFlag(nullptr) {}

Event::Event(int32_t kind_, Kiv_Session* session_, EventCallback callback_, int32_t socketId_, Socket* entry_,
             const Address& address_, uint8_t* buffer_, uint8_t flag_)
    : Event() {
    kind = kind_;
    session = session_;
    callback = callback_;
    socketId = socketId_;
    entry = entry_;
    address = address_;
    flag = flag_;
    buffer = buffer_;
    // Without a buffer the message fields keep the default's values: type -1, no payload, length
    // 0.
    if (buffer) {
        messageType = GetFrameType(buffer);
        totalLength = GetFrameLength(buffer);
        payload = buffer + FRAME_HEADER_SIZE;
        payloadLength = totalLength - FRAME_HEADER_SIZE;
    }
}

void Event::ReleaseBuffer() {
    ReleaseMessageBuffer(buffer);
    // Clearing after the release leaves no pointer to the freed frame in this event.
    DetachBuffer();
}

void Event::DetachBuffer() {
    buffer = nullptr;
    totalLength = 0;
    messageType = -1;
    payload = nullptr;
    payloadLength = 0;
}

bool DeliverEvent(Event& event) {
    if (event.kind != EVENT_MESSAGE_RECEIVED) {
        if (event.callback) event.callback(event);
        return true;
    }
    if (event.callback && !event.callback(event)) return false;  // the callback keeps the buffer
    event.ReleaseBuffer();
    return true;
}

}  // namespace Network
