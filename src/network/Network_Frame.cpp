/*
 * Builds outgoing frames and copies received datagrams into message buffers, which all come from
 * one allocator pair so that any holder can free them with ReleaseMessageBuffer. MakeFrame and
 * CutDatagram check lengths before allocating and return null instead of throwing.
 */
#include "network/Network_Frame.h"

#include <cstring>
#include <new>

#include "core/Core_MemoryPool.h"

namespace Network {

void WriteFrame(uint8_t* out, int32_t type, const void* data, int32_t length) {
    WriteLittleEndianInt32(out, type);
    // The length field counts the header too, so a 5-byte payload is written with a total of 13.
    WriteLittleEndianInt32(out + 4, length + FRAME_HEADER_SIZE);
    if (length > 0) std::memcpy(out + FRAME_HEADER_SIZE, data, static_cast<size_t>(length));
}

uint8_t* AllocateMessageBuffer(size_t size) noexcept {
    try {
        // A zero size asks for one byte, so null here means only a failed allocation.
        return new (__FILE__, __LINE__) uint8_t[size ? size : 1];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ReleaseMessageBuffer(uint8_t* buffer) noexcept { delete[] buffer; }

uint8_t* MakeFrame(int32_t type, const void* data, int32_t length) noexcept {
    // These checks keep the header plus payload within MAX_FRAME_LENGTH, so the size sum cannot
    // overflow.
    if (length < 0 || length > MAX_PAYLOAD_LENGTH || (length > 0 && !data)) return nullptr;
    uint8_t* frame = AllocateMessageBuffer(static_cast<size_t>(length) + FRAME_HEADER_SIZE);
    if (frame) WriteFrame(frame, type, data, length);
    return frame;
}

uint8_t* CutDatagram(const uint8_t* bytes, int32_t received) noexcept {
    if (!bytes || received < FRAME_HEADER_SIZE || received > MAX_FRAME_LENGTH) return nullptr;
    // The datagram must hold exactly one frame: 20 bytes received under a header claiming 24 gives
    // null.
    if (GetFrameLength(bytes) != received) return nullptr;
    uint8_t* message = AllocateMessageBuffer(static_cast<size_t>(received));
    if (message) std::memcpy(message, bytes, static_cast<size_t>(received));
    return message;
}

}  // namespace Network
