#pragma once
// Messages of the network manager's protocol as a peer on loopback writes
// them by hand, hostile ones included (no test framework).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/Brimwork_NetMessage.h"
#include "network/Network_Frame.h"

namespace TestSupport {

using NetBytes = std::vector<uint8_t>;

inline void PutNetInt(NetBytes& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

inline NetBytes NetFrame(int32_t type, const NetBytes& payload) {
    NetBytes frame(payload.size() + Network::FRAME_HEADER_SIZE);
    Network::WriteFrame(frame.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
    return frame;
}

// A private text to the player with id target, claiming to come from sender:
// text itself, or length bytes of 't' when text is empty.
inline NetBytes PrivateTextFrame(int32_t sender, int32_t target, size_t length, const std::string& text = "") {
    NetBytes payload;
    PutNetInt(payload, sender);
    PutNetInt(payload, static_cast<int32_t>(Brimwork::NET_PRIVATE_TARGET_BIT | static_cast<uint32_t>(target)));
    if (text.empty())
        payload.insert(payload.end(), length, 't');
    else
        payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    return NetFrame(Brimwork::NET_MESSAGE_TEXT, payload);
}

// A join request: the password, then a player record (id 0, not the host, no
// address) with the name.
inline NetBytes JoinRequestFrame(const std::string& name, const std::string& password) {
    NetBytes request(password.begin(), password.end());
    request.push_back(0);
    PutNetInt(request, 0);
    request.push_back(0);
    request.insert(request.end(), 16, 0);
    request.insert(request.end(), name.begin(), name.end());
    request.push_back(0);
    return NetFrame(Brimwork::NET_MESSAGE_JOIN, request);
}

}  // namespace TestSupport
