#pragma once
// Little-endian integers in byte buffers (records of replays, network
// messages, file headers read whole), for code that fills or reads memory
// rather than a Core::File stream.

#include <cstdint>

namespace Core {

inline void StoreLittleInt32(uint8_t* out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t LoadLittleUInt32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}

inline int32_t LoadLittleInt32(const uint8_t* in) { return static_cast<int32_t>(LoadLittleUInt32(in)); }

inline uint16_t LoadLittleUInt16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | (static_cast<uint32_t>(in[1]) << 8));
}

}  // namespace Core
