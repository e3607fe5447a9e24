#pragma once
// The one way the network manager reads and writes message payloads: fields
// in order, little-endian int32s, bytes and C texts, with no padding. Every
// read checks what remains, so a short or lying payload fails the reader
// instead of reading past its end; a failed reader reads nothing more.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Core_String.h"

namespace Brimwork {

class NetPayloadReader {
public:
    NetPayloadReader(const uint8_t* data, int32_t size)
        : m_data(data), m_size(data && size > 0 ? size : 0), m_position(0), m_failed(false) {}

    bool ReadInt32(int32_t& value);
    bool ReadByte(uint8_t& value);
    bool ReadBytes(void* out, int32_t count);
    // The bytes up to the next NUL, which is consumed; fails when no NUL
    // remains or when the text is longer than maxLength bytes.
    bool ReadCText(Core::String& text, int32_t maxLength = INT32_MAX);
    // The same without a copy: text points into the payload.
    bool ReadCTextView(std::string_view& text, int32_t maxLength = INT32_MAX);
    // Takes count bytes without copying them; null when they are not there.
    const uint8_t* Take(int32_t count);

    const uint8_t* Current() const { return m_data + m_position; }
    int32_t GetRemaining() const { return m_size - m_position; }
    bool AtEnd() const { return !m_failed && m_position == m_size; }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_position;
    bool m_failed;
};

// Appends fields to a byte vector (the manager's reused scratch buffer).
class NetPayloadWriter {
public:
    explicit NetPayloadWriter(std::vector<uint8_t>& bytes) : m_bytes(bytes) { m_bytes.clear(); }

    void WriteInt32(int32_t value);
    void WriteByte(uint8_t value);
    void WriteBytes(const void* data, size_t count);
    // The text up to its first NUL, then one NUL.
    void WriteCText(const Core::String& text);

    const uint8_t* Data() const { return m_bytes.data(); }
    int32_t Size() const { return static_cast<int32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t>& m_bytes;
};

// The characters of a string up to its first NUL.
size_t CTextLength(const Core::String& text);

}  // namespace Brimwork
