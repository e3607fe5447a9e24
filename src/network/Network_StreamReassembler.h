#pragma once
// Cuts a connected stream into whole framed messages. Each stream handle has
// one reassembler in a process-wide, locked table; it holds the bytes of the
// frame still incomplete. A reassembler goes with its connection: it is
// dropped when the handle closes and when a handle is opened or accepted, so
// a new connection on a reused descriptor starts clean.

#include <cstdint>
#include <vector>

#include "os/OS_Socket.h"

namespace Network {

// Owned message buffers, each a whole frame.
using MessageList = std::vector<uint8_t*>;

class StreamReassembler {
public:
    explicit StreamReassembler(OS::SocketHandle handle);
    ~StreamReassembler();
    StreamReassembler(const StreamReassembler&) = delete;
    StreamReassembler& operator=(const StreamReassembler&) = delete;

    // Reads what is waiting on the handle and appends every message that
    // became whole, in arrival order. True when the stream has ended: the
    // peer closed or reset it, or it announced a total length below the
    // header or above MAX_FRAME_LENGTH (messages cut before that are still
    // appended).
    bool Read(MessageList& out);

    OS::SocketHandle GetHandle() const { return m_handle; }
    // Bytes held but not yet cut, and the buffer's size.
    size_t GetHeldByteCount() const { return static_cast<size_t>(m_dataEnd - m_bufferStart); }
    size_t GetCapacity() const { return static_cast<size_t>(m_capacityEnd - m_bufferStart); }

    // The most one read takes from the handle: with at most one incomplete
    // frame held, the buffer stays near MAX_FRAME_LENGTH.
    static constexpr int32_t READ_LIMIT = 256 * 1024;

private:
    bool MakeRoom(size_t count);

    OS::SocketHandle m_handle;
    uint8_t* m_bufferStart;
    uint8_t* m_dataEnd;
    uint8_t* m_capacityEnd;
    uint8_t* m_parsePosition;
    int32_t m_pendingLength;
    uint8_t m_headerRead;
};

// Finds or makes the reassembler of handle and reads it. True when the
// stream has ended.
bool ReadStream(OS::SocketHandle handle, MessageList& out);
// Forgets the reassembler of handle and the bytes it held.
void DropStreamReassembler(OS::SocketHandle handle);
// Empties the whole table.
void ClearStreamReassemblers();
size_t GetStreamReassemblerCount();

// Releases every buffer of the list and empties it.
void ReleaseMessages(MessageList& messages);

}  // namespace Network
