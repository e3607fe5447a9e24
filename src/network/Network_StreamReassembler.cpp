#include "network/Network_StreamReassembler.h"

#include <algorithm>
#include <cstring>

#include "core/Core_MemoryPool.h"
#include "network/Network_Frame.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

namespace {

// The process-wide table. Its lock comes from a thread manager of its own
// that is never destroyed, so socket threads of several sessions (and one
// still ending at process exit) always find it alive; made on first use, by
// whichever thread comes first.
class ReassemblerTable {
public:
    ReassemblerTable() : m_lock(m_threads.CreateMutex(0)) {}

    static ReassemblerTable& Get() {
        static ReassemblerTable* table = new ReassemblerTable();
        return *table;
    }

    // Runs action with the table locked.
    template <class Action>
    auto Locked(Action action) {
        struct Guard {
            PAL::Mutex* mutex;
            bool locked;
            ~Guard() {
                if (locked) PAL::ThreadManager::UnlockMutex(mutex);
            }
        } guard{m_lock, PAL::ThreadManager::LockMutex(m_lock)};
        return action(m_entries);
    }

private:
    PAL::ThreadManager m_threads;
    PAL::Mutex* m_lock;
    std::vector<StreamReassembler*> m_entries;
};

}  // namespace

StreamReassembler::StreamReassembler(OS::SocketHandle handle)
    : m_handle(handle),
      m_bufferStart(nullptr),
      m_dataEnd(nullptr),
      m_capacityEnd(nullptr),
      m_parsePosition(nullptr),
      m_pendingLength(0),
      m_headerRead(0),
      m_holdsWhole(0) {}

StreamReassembler::~StreamReassembler() { ReleaseMessageBuffer(m_bufferStart); }

bool StreamReassembler::MakeRoom(size_t count) {
    if (!m_bufferStart) {
        m_bufferStart = AllocateMessageBuffer(count);
        if (!m_bufferStart) return false;
        m_dataEnd = m_parsePosition = m_bufferStart;
        m_capacityEnd = m_bufferStart + count;
        return true;
    }
    if (static_cast<size_t>(m_capacityEnd - m_dataEnd) >= count) return true;
    const size_t held = GetHeldByteCount();
    const size_t parsed = static_cast<size_t>(m_parsePosition - m_bufferStart);
    uint8_t* grown = AllocateMessageBuffer(held + count);
    if (!grown) return false;
    if (held > 0) std::memcpy(grown, m_bufferStart, held);
    ReleaseMessageBuffer(m_bufferStart);
    m_bufferStart = grown;
    m_dataEnd = grown + held;
    m_parsePosition = grown + parsed;
    m_capacityEnd = grown + held + count;
    return true;
}

bool StreamReassembler::Cut(MessageList& out, const StreamAllowance& allowance, int64_t& charged) {
    for (;;) {
        const auto available = static_cast<size_t>(m_dataEnd - m_parsePosition);
        if (!m_headerRead) {
            if (available < static_cast<size_t>(FRAME_HEADER_SIZE)) return true;
            m_pendingLength = GetFrameLength(m_parsePosition);
            if (!IsValidFrameLength(m_pendingLength)) return false;
            m_parsePosition += FRAME_HEADER_SIZE;
            m_headerRead = 1;
            continue;
        }
        const auto payload = static_cast<size_t>(m_pendingLength - FRAME_HEADER_SIZE);
        if (available < payload) return true;
        // Checked per message: a read of many small frames stops as surely
        // as one of a few large ones.
        if (charged >= allowance.bytes) {
            m_holdsWhole = 1;
            return true;
        }
        uint8_t* message = AllocateMessageBuffer(static_cast<size_t>(m_pendingLength));
        if (!message) return false;
        std::memcpy(message, m_parsePosition - FRAME_HEADER_SIZE, static_cast<size_t>(m_pendingLength));
        out.push_back(message);
        charged += int64_t(m_pendingLength) + allowance.perMessage;
        m_parsePosition += payload;
        m_headerRead = 0;
    }
}

void StreamReassembler::Compact() {
    if (!m_bufferStart) return;
    uint8_t* frameStart = m_headerRead ? m_parsePosition - FRAME_HEADER_SIZE : m_parsePosition;
    const auto remaining = static_cast<size_t>(m_dataEnd - frameStart);
    if (frameStart != m_bufferStart && remaining > 0) std::memmove(m_bufferStart, frameStart, remaining);
    m_dataEnd = m_bufferStart + remaining;
    m_parsePosition = m_bufferStart + (m_headerRead ? FRAME_HEADER_SIZE : 0);
}

bool StreamReassembler::Read(MessageList& out, const StreamAllowance& allowance) {
    // What is held goes first; while whole messages stay held the handle is
    // left alone, so the buffer never holds more than one read's worth.
    int64_t charged = 0;
    m_holdsWhole = 0;
    if (!Cut(out, allowance, charged)) return true;
    if (m_holdsWhole || !allowance.readHandle) return false;
    Compact();

    // A readable stream with nothing to read has been closed by its peer.
    const int32_t waiting = OS::GetPendingByteCount(m_handle);
    if (waiting <= 0) return true;
    // Without room for what arrives the stream cannot be followed any more.
    if (!MakeRoom(static_cast<size_t>(std::min(waiting, READ_LIMIT)))) return true;

    const auto room = static_cast<int32_t>(std::min<size_t>(m_capacityEnd - m_dataEnd, READ_LIMIT));
    const int32_t received = OS::ReceiveFromSocket(m_handle, m_dataEnd, room);
    if (received == 0) return true;
    if (received < 0) {
        const OS::SocketError error = OS::GetLastSocketError();
        if (error == OS::SocketError::ConnectionReset || error == OS::SocketError::ConnectionAborted) return true;
        // Any other failure adds nothing; what is held is still cut.
    } else {
        m_dataEnd += received;
    }

    // Cut what the allowance lets through, then move what remains once.
    if (!Cut(out, allowance, charged)) return true;
    if (!m_holdsWhole) Compact();
    return false;
}

bool ReadStream(OS::SocketHandle handle, MessageList& out, const StreamAllowance& allowance, bool* holdsWhole) {
    return ReassemblerTable::Get().Locked([&](std::vector<StreamReassembler*>& entries) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [handle](const StreamReassembler* r) { return r->GetHandle() == handle; });
        StreamReassembler* reassembler;
        if (found != entries.end()) {
            reassembler = *found;
        } else {
            // Without memory for its record the stream cannot be followed.
            try {
                reassembler = new (__FILE__, __LINE__) StreamReassembler(handle);
                entries.push_back(reassembler);
            } catch (const std::bad_alloc&) {
                if (holdsWhole) *holdsWhole = false;
                return true;
            }
        }
        const bool ended = reassembler->Read(out, allowance);
        if (holdsWhole) *holdsWhole = reassembler->HoldsWholeMessage();
        return ended;
    });
}

void DropStreamReassembler(OS::SocketHandle handle) {
    StreamReassembler* dropped = ReassemblerTable::Get().Locked([&](std::vector<StreamReassembler*>& entries) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [handle](const StreamReassembler* r) { return r->GetHandle() == handle; });
        if (found == entries.end()) return static_cast<StreamReassembler*>(nullptr);
        StreamReassembler* r = *found;
        entries.erase(found);
        return r;
    });
    delete dropped;
}

void ClearStreamReassemblers() {
    std::vector<StreamReassembler*> dropped;
    ReassemblerTable::Get().Locked([&](std::vector<StreamReassembler*>& entries) {
        dropped.swap(entries);
        return 0;
    });
    for (StreamReassembler* r : dropped) delete r;
}

size_t GetStreamReassemblerCount() {
    return ReassemblerTable::Get().Locked([](std::vector<StreamReassembler*>& entries) { return entries.size(); });
}

void ReleaseMessages(MessageList& messages) {
    for (uint8_t* message : messages) ReleaseMessageBuffer(message);
    messages.clear();
}

}  // namespace Network
