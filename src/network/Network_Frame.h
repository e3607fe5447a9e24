#pragma once
// The one wire format of the socket engine: a little-endian int32 message
// type, a little-endian int32 total length that counts the 8-byte header,
// then the payload. Streams carry frames back to back; each datagram carries
// one. Received messages are owned byte arrays holding the whole frame.

#include <cstddef>
#include <cstdint>

namespace Network {

constexpr int32_t FRAME_HEADER_SIZE = 8;
// A total length beyond this (or below the header) marks a broken or hostile
// peer: nothing the engine sends comes near it.
constexpr int32_t MAX_FRAME_LENGTH = 1 << 20;
constexpr int32_t MAX_PAYLOAD_LENGTH = MAX_FRAME_LENGTH - FRAME_HEADER_SIZE;

inline bool IsValidFrameLength(int32_t totalLength) {
    return totalLength >= FRAME_HEADER_SIZE && totalLength <= MAX_FRAME_LENGTH;
}

inline int32_t ReadLittleEndianInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                                (uint32_t(bytes[3]) << 24));
}

inline void WriteLittleEndianInt32(uint8_t* bytes, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    bytes[0] = static_cast<uint8_t>(bits);
    bytes[1] = static_cast<uint8_t>(bits >> 8);
    bytes[2] = static_cast<uint8_t>(bits >> 16);
    bytes[3] = static_cast<uint8_t>(bits >> 24);
}

inline int32_t GetFrameType(const uint8_t* frame) { return ReadLittleEndianInt32(frame); }
inline int32_t GetFrameLength(const uint8_t* frame) { return ReadLittleEndianInt32(frame + 4); }

// Writes [type][length + 8][data] into out, which holds length + 8 bytes.
void WriteFrame(uint8_t* out, int32_t type, const void* data, int32_t length);

// Message buffers: byte arrays of the engine's allocator. Allocation gives
// null instead of throwing, so that receiving can drop what it cannot hold.
uint8_t* AllocateMessageBuffer(size_t size) noexcept;
void ReleaseMessageBuffer(uint8_t* buffer) noexcept;

// A newly allocated frame of the payload; null for a payload that is
// negative, over MAX_PAYLOAD_LENGTH, missing, or that cannot be allocated.
uint8_t* MakeFrame(int32_t type, const void* data, int32_t length) noexcept;

// The message of one received datagram: a copy of the frame when the bytes
// hold exactly one frame (at least the header, and a total length equal to
// the bytes received); null otherwise, or when it cannot be allocated.
uint8_t* CutDatagram(const uint8_t* bytes, int32_t received) noexcept;

}  // namespace Network
