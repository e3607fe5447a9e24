#pragma once
// What the network manager tells the game, and the message set it speaks.
// Every game event is a message object made for one call of the game's
// callback and released after it; the game takes a reference to keep one,
// and keeps neither a data pointer nor a player beyond the player's life.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_Address.h"

namespace Brimwork {

class KivPlayer;

// The kinds of game events.
enum NetEventKind : int32_t {
    NET_EVENT_SESSION_HOSTED = 0,
    NET_EVENT_SESSION_JOINED = 1,
    // The callback's answer decides whether the candidate is admitted.
    NET_EVENT_JOIN_REQUEST = 2,
    NET_EVENT_JOIN_ANSWER = 3,
    NET_EVENT_PLAYER_JOINED = 4,
    NET_EVENT_PLAYER_LEFT = 5,
    NET_EVENT_TEXT_RECEIVED = 6,
    NET_EVENT_DATA_RECEIVED = 7,
    NET_EVENT_SESSION_LOST = 8,
};

// The message types, carried in the frame's type field.
enum NetMessageType : int32_t {
    NET_MESSAGE_SESSION_INFO = 0,
    NET_MESSAGE_JOIN = 1,
    NET_MESSAGE_JOIN_RESULT = 2,
    NET_MESSAGE_PLAYER_INFO = 3,
    NET_MESSAGE_PLAYER_GONE = 4,
    NET_MESSAGE_GROUP_CREATE = 5,
    NET_MESSAGE_GROUP_DESTROY = 6,
    NET_MESSAGE_OBJECT_CREATE = 7,
    NET_MESSAGE_OBJECT_REMOVE = 8,
    NET_MESSAGE_OBJECT_SYNC = 9,
    NET_MESSAGE_TEXT = 10,
    NET_MESSAGE_DATA = 11,
    NET_MESSAGE_LEVEL_NAME = 12,
    NET_MESSAGE_OBJECT_LIST = 13,
    NET_MESSAGE_KEYBOARD_INPUT = 14,
    NET_MESSAGE_MOUSE_INPUT = 15,
    NET_MESSAGE_LEVEL_READY = 16,
    NET_MESSAGE_PING = 17,
    NET_MESSAGE_PING_REPLY = 18,
};

// The answers to a join request (message 2); above 0 it is the new id.
enum NetJoinResult : int32_t {
    NET_JOIN_SESSION_FULL = -1,
    NET_JOIN_WRONG_PASSWORD = -2,
    NET_JOIN_ID_TAKEN = -3,
    NET_JOIN_REFUSED = -4,
};

// The target field of a text or data message names one player rather than
// a group when this bit is set (group ids are small counters).
constexpr uint32_t NET_PRIVATE_TARGET_BIT = 0x80000000u;

class NetMessage : public Core::Object {
public:
    explicit NetMessage(int32_t kind) : kind(kind) {}
    const char* GetClassName() const override { return "NetMessage"; }

    int32_t kind;
};

class NetSessionMessage : public NetMessage {
public:
    NetSessionMessage(int32_t kind, const Network::Address& address) : NetMessage(kind), address(address) {}
    const char* GetClassName() const override { return "NetSessionMessage"; }

    Network::Address address;
};

class NetPlayerMessage : public NetMessage {
public:
    NetPlayerMessage(int32_t kind, KivPlayer* player) : NetMessage(kind), player(player) {}
    const char* GetClassName() const override { return "NetPlayerMessage"; }

    // Not counted.
    KivPlayer* player;
};

class NetTextMessage : public NetMessage {
public:
    NetTextMessage(const Core::String& text, KivPlayer* sender)
        : NetMessage(NET_EVENT_TEXT_RECEIVED), text(text), sender(sender) {}
    const char* GetClassName() const override { return "NetTextMessage"; }

    Core::String text;
    KivPlayer* sender;
};

class NetDataMessage : public NetMessage {
public:
    NetDataMessage(int32_t kind, int32_t tag, int32_t size, const uint8_t* data, KivPlayer* sender)
        : NetMessage(kind), tag(tag), size(size), data(data), sender(sender) {}
    const char* GetClassName() const override { return "NetDataMessage"; }

    int32_t tag;
    int32_t size;
    // The received payload's bytes: valid during the call only.
    const uint8_t* data;
    KivPlayer* sender;
};

}  // namespace Brimwork
