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

// How much one read may cut: each message cut is charged its length plus
// perMessage, and no message is cut once the charge has reached bytes, so a
// read passes its allowance by one message at most. What is left uncut stays
// held, in order, and is cut first by the next read; while whole messages are
// held nothing more is taken from the handle.
struct StreamAllowance {
    int64_t bytes = INT64_MAX;
    int64_t perMessage = 0;
    // False: only cut what is held, without reading the handle.
    bool readHandle = true;
};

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
    bool Read(MessageList& out, const StreamAllowance& allowance = {});
    // Whether the last read stopped at its allowance with a whole message
    // still held.
    bool HoldsWholeMessage() const { return m_holdsWhole != 0; }

    OS::SocketHandle GetHandle() const { return m_handle; }
    // Bytes held but not yet cut, and the buffer's size.
    size_t GetHeldByteCount() const { return static_cast<size_t>(m_dataEnd - m_bufferStart); }
    size_t GetCapacity() const { return static_cast<size_t>(m_capacityEnd - m_bufferStart); }

    // The most one read takes from the handle: with at most one incomplete
    // frame held, the buffer stays near MAX_FRAME_LENGTH.
    static constexpr int32_t READ_LIMIT = 256 * 1024;

private:
    bool MakeRoom(size_t count);
    // Cuts whole messages from what is held while the allowance lasts; false
    // when a length is broken or no buffer could be had.
    bool Cut(MessageList& out, const StreamAllowance& allowance, int64_t& charged);
    // Moves the incomplete frame to the buffer's start.
    void Compact();

    OS::SocketHandle m_handle;
    uint8_t* m_bufferStart;
    uint8_t* m_dataEnd;
    uint8_t* m_capacityEnd;
    uint8_t* m_parsePosition;
    int32_t m_pendingLength;
    uint8_t m_headerRead;
    uint8_t m_holdsWhole;
};

// Finds or makes the reassembler of handle and reads it. True when the
// stream has ended. holdsWhole, when given, tells whether whole messages
// were left held at the allowance.
bool ReadStream(OS::SocketHandle handle, MessageList& out, const StreamAllowance& allowance = {},
                bool* holdsWhole = nullptr);
// Forgets the reassembler of handle and the bytes it held.
void DropStreamReassembler(OS::SocketHandle handle);
// Empties the whole table.
void ClearStreamReassemblers();
size_t GetStreamReassemblerCount();

// Releases every buffer of the list and empties it.
void ReleaseMessages(MessageList& messages);

}  // namespace Network
