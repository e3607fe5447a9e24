/*
 * Implements the payload reader and writer. Every read goes through Take or a bounded NUL search,
 * and any overrun sets a sticky failure flag, so a run of reads can be checked once through
 * Failed. The writer appends to the caller's vector, and texts are cut at their first NUL so they
 * read back whole.
 */
#include "network/Brimwork_NetPayload.h"

#include <algorithm>
#include <cstring>

#include "network/Network_Frame.h"

namespace Brimwork {

// A negative count, or one above what remains, fails the reader for good. Once failed, every later
// Take returns null, even for 0 bytes. E.g. with 3 bytes left, Take(4) gives null and the position
// stays where it was.
const uint8_t* NetPayloadReader::Take(int32_t count) {
    if (m_failed || count < 0 || count > GetRemaining()) {
        m_failed = true;
        return nullptr;
    }
    const uint8_t* start = m_data + m_position;
    m_position += count;
    return start;
}

bool NetPayloadReader::ReadInt32(int32_t& value) {
    const uint8_t* bytes = Take(4);
    if (!bytes) return false;
    value = Network::ReadLittleEndianInt32(bytes);
    return true;
}

bool NetPayloadReader::ReadByte(uint8_t& value) {
    const uint8_t* bytes = Take(1);
    if (!bytes) return false;
    value = *bytes;
    return true;
}

bool NetPayloadReader::ReadBytes(void* out, int32_t count) {
    const uint8_t* bytes = Take(count);
    if (!bytes) return false;
    // The copy is skipped for 0 bytes, so out is not touched when nothing is asked.
    if (count > 0) std::memcpy(out, bytes, static_cast<size_t>(count));
    return true;
}

bool NetPayloadReader::ReadCText(Core::String& text, int32_t maxLength) {
    std::string_view view;
    if (!ReadCTextView(view, maxLength)) return false;
    text = Core::String(view);
    return true;
}

bool NetPayloadReader::ReadCTextView(std::string_view& text, int32_t maxLength) {
    if (m_failed) return false;
    // The NUL is looked for no further than the limit allows: a text past
    // its limit costs neither a copy nor a scan of the rest.
    const int64_t room = std::max<int64_t>(static_cast<int64_t>(maxLength) + 1, 0);
    // room is maxLength + 1 so that the NUL itself fits: with maxLength 3, "abc" and its NUL are
    // found within the 4 bytes scanned, while "abcd" fails. The int64 keeps INT32_MAX + 1 from
    // overflowing.
    const auto scan = static_cast<size_t>(std::min<int64_t>(GetRemaining(), room));
    const auto* end = static_cast<const uint8_t*>(std::memchr(Current(), 0, scan));
    if (!end) {
        m_failed = true;
        return false;
    }
    const auto length = static_cast<int32_t>(end - Current());
    text = std::string_view(reinterpret_cast<const char*>(Current()), static_cast<size_t>(length));
    m_position += length + 1;
    return true;
}

void NetPayloadWriter::WriteInt32(int32_t value) {
    uint8_t bytes[4];
    Network::WriteLittleEndianInt32(bytes, value);
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
}

void NetPayloadWriter::WriteByte(uint8_t value) { m_bytes.push_back(value); }

void NetPayloadWriter::WriteBytes(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (count > 0) m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void NetPayloadWriter::WriteCText(const Core::String& text) {
    WriteBytes(text.data(), CTextLength(text));
    WriteByte(0);
}

size_t CTextLength(const Core::String& text) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

}  // namespace Brimwork
