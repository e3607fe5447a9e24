/*
 * Wraps one OS socket handle: binding it, applying option bits, holding its message buffers,
 * mutexes and use count, and moving bytes in and out. Stream sends go through SendOrQueue, which
 * sends at once only when nothing is queued and otherwise appends the frame. DrainOutgoing later
 * sends the queued frames in order. The waiting byte count and the last time bytes moved are
 * atomics, updated on every send path. WaitBudget turns one time limit into the shrinking
 * time-outs that ReceiveWhole passes to each wait.
 */
#include "network/Network_Socket.h"

#include <cmath>
#include <new>

#include "network/Network_Frame.h"
#include "os/OS_Clock.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

namespace {

// Pairs an option bit with the OS socket option it switches on.
struct OptionEntry {
    int32_t bit;
    OS::SocketOption option;
};

// The option bits in the order they are applied; non-blocking mode is a
// switch of the handle, not a socket option.
constexpr OptionEntry kOptions[] = {
    {OPTION_BROADCAST, OS::SocketOption::Broadcast},   {OPTION_DEBUG, OS::SocketOption::Debug},
    {OPTION_DONT_ROUTE, OS::SocketOption::DontRoute},  {OPTION_KEEP_ALIVE, OS::SocketOption::KeepAlive},
    {OPTION_REUSE_ADDRESS, OS::SocketOption::ReuseAddress}, {OPTION_NO_DELAY, OS::SocketOption::NoDelay},
};

}  // namespace

// Releases the buffers and queued frames only; the handle and mutexes are left to CloseHandle and
// DestroyMutexes.
Socket::~Socket() {
    ReleaseMessageBuffer(receiveBuffer);
    ReleaseMessageBuffer(sendBuffer);
    ReleaseOutgoing();
}

void Socket::ReleaseOutgoing() {
    for (OutgoingFrame& waiting : m_outgoing) ReleaseMessageBuffer(waiting.frame);
    m_outgoing.clear();
    // Resetting the count keeps the counted waiting bytes equal to the now empty queue.
    m_outgoingBytes.store(0, std::memory_order_release);
}

bool Socket::OpenHandle(int32_t socketType, const Address& address) {
    // An open handle is kept as it is and not bound again.
    if (handle != OS::INVALID_SOCKET_HANDLE) return true;
    OS::SocketHandle created = OS::CreateSocket(socketType);
    if (created == OS::INVALID_SOCKET_HANDLE) return false;
    if (!OS::BindSocket(created, address.GetSocketAddress())) {
        // Closing the new handle on a failed bind leaves the socket unchanged.
        OS::CloseSocketHandle(created);
        return false;
    }
    OS::SocketAddress bound{};
    // If the bound address cannot be read, the previous address stays, but its text is still
    // rebuilt.
    if (OS::GetSocketLocalAddress(created, bound)) localAddress.SetSocketAddress(bound);
    localAddress.UpdateText();
    handle = created;
    type = socketType;
    return true;
}

bool Socket::ApplyOptions(int32_t optionBits) {
    // Tries each power of two up to OPTION_LINGER, so higher bits are ignored. A bit with no table
    // entry counts as applied. The first failure stops the walk and leaves the earlier options
    // set.
    for (int32_t bit = 1; bit <= OPTION_LINGER; bit <<= 1) {
        if (!(optionBits & bit)) continue;
        bool applied = true;
        if (bit == OPTION_NON_BLOCKING) {
            applied = OS::SetSocketNonBlocking(handle, true);
        } else if (bit == OPTION_LINGER) {
            // Linger is applied only to stream sockets; on any other socket the bit is skipped as
            // a success.
            if (type == SOCKET_TYPE_STREAM) applied = OS::SetSocketOption(handle, OS::SocketOption::NoLinger, true);
        } else {
            for (const OptionEntry& entry : kOptions)
                if (entry.bit == bit) applied = OS::SetSocketOption(handle, entry.option, true);
        }
        if (!applied) return false;
    }
    return true;
}

bool Socket::CloseHandle() {
    if (handle == OS::INVALID_SOCKET_HANDLE) return true;
    // On failure the handle stays valid, so the close can be tried again.
    if (!OS::CloseSocketHandle(handle)) return false;
    handle = OS::INVALID_SOCKET_HANDLE;
    type = SOCKET_TYPE_NONE;
    return true;
}

bool Socket::EnsureBuffer(uint32_t size, int32_t which) {
    uint8_t*& buffer = which == BUFFER_RECEIVE ? receiveBuffer : sendBuffer;
    uint32_t& capacity = which == BUFFER_RECEIVE ? receiveCapacity : sendCapacity;
    // Buffers only grow. A smaller request keeps the buffer, and a larger one discards its
    // contents without copying. Any `which` other than BUFFER_RECEIVE selects the send buffer.
    if (buffer && capacity >= size) return true;
    ReleaseMessageBuffer(buffer);
    buffer = AllocateMessageBuffer(size);
    capacity = buffer ? size : 0;
    return buffer != nullptr;
}

bool Socket::CreateMutexes(PAL::ThreadManager& threads) {
    receiveMutex = threads.CreateMutex(0);
    sendMutex = threads.CreateMutex(0);
    useMutex = threads.CreateMutex(0);
    // All three mutexes are created even if one fails; the call succeeds only when all three
    // exist.
    return receiveMutex && sendMutex && useMutex;
}

void Socket::DestroyMutexes(PAL::ThreadManager& threads) {
    threads.DestroyMutex(receiveMutex);
    threads.DestroyMutex(sendMutex);
    threads.DestroyMutex(useMutex);
    receiveMutex = sendMutex = useMutex = nullptr;
}

void Socket::AddUse(PAL::ThreadManager*) {
    // The count changes even when the lock cannot be taken.
    const bool locked = PAL::ThreadManager::LockMutex(useMutex);
    m_useCount.fetch_add(1, std::memory_order_acq_rel);
    if (locked) PAL::ThreadManager::UnlockMutex(useMutex);
}

void Socket::ReleaseUse(PAL::ThreadManager*) {
    const bool locked = PAL::ThreadManager::LockMutex(useMutex);
    m_useCount.fetch_sub(1, std::memory_order_acq_rel);
    if (locked) PAL::ThreadManager::UnlockMutex(useMutex);
}

int32_t Socket::GetUseCount() const { return m_useCount.load(std::memory_order_acquire); }

const Address& Socket::RefreshLocalAddress() {
    OS::SocketAddress bound{};
    if (handle != OS::INVALID_SOCKET_HANDLE && OS::GetSocketLocalAddress(handle, bound)) {
        localAddress.SetSocketAddress(bound);
        localAddress.UpdateText();
    }
    return localAddress;
}

int32_t Socket::ReceiveBytes(void* buffer, int32_t size) {
    // Returns -1 without calling the OS for a closed handle, a null buffer or a size of 0 or
    // below.
    if (handle == OS::INVALID_SOCKET_HANDLE || !buffer || size <= 0) return -1;
    return OS::ReceiveFromSocket(handle, buffer, size);
}

int32_t Socket::SendBytes(const void* data, int32_t size) {
    if (handle == OS::INVALID_SOCKET_HANDLE || !data || size <= 0) return -1;
    return OS::SendOnSocket(handle, data, size);
}

int32_t Socket::SendBytesTo(const void* data, int32_t size, const Address& destination) {
    if (handle == OS::INVALID_SOCKET_HANDLE || !data) return -1;
    return OS::SendDatagram(handle, data, size, destination.GetSocketAddress());
}

// Takes ownership of frame: it is released or queued on every path. False with overflow unset
// means a send error or allocation failure. Example with an 8 MiB (8388608) limit: a 100-byte
// frame that sends 40 adds 60. With 8388600 already waiting, the total is 8388660, so overflow is
// set.
bool Socket::SendOrQueue(uint8_t* frame, int32_t size, int64_t queueLimit, double nowMs, bool& overflow) {
    overflow = false;
    int32_t sent = 0;
    // Sending directly only when nothing is queued keeps frames in order.
    if (m_outgoing.empty()) {
        sent = SendBytes(frame, size);
        if (sent == size) {
            ReleaseMessageBuffer(frame);
            return true;
        }
        if (sent < 0 && OS::GetLastSocketError() != OS::SocketError::WouldBlock) {
            ReleaseMessageBuffer(frame);
            return false;
        }
        // A WouldBlock result is negative; it counts as nothing sent.
        sent = sent > 0 ? sent : 0;
        // The peer's stall is timed from when bytes begin to wait.
        m_lastDrainMs.store(nowMs, std::memory_order_release);
    }
    // Only the unsent part of the frame is charged.
    const int64_t waiting = m_outgoingBytes.load(std::memory_order_acquire) + (size - sent);
    if (waiting > queueLimit) {
        ReleaseMessageBuffer(frame);
        overflow = true;
        return false;
    }
    try {
        m_outgoing.push_back({frame, size, sent});
    } catch (const std::bad_alloc&) {
        ReleaseMessageBuffer(frame);
        return false;
    }
    m_outgoingBytes.store(waiting, std::memory_order_release);
    return true;
}

bool Socket::DrainOutgoing(double nowMs) {
    while (!m_outgoing.empty()) {
        OutgoingFrame& front = m_outgoing.front();
        // Resumes the front frame at its sent offset.
        const int32_t sent = SendBytes(front.frame + front.sent, front.size - front.sent);
        if (sent > 0) {
            front.sent += sent;
            m_outgoingBytes.fetch_sub(sent, std::memory_order_acq_rel);
            m_lastDrainMs.store(nowMs, std::memory_order_release);
            if (front.sent == front.size) {
                ReleaseMessageBuffer(front.frame);
                m_outgoing.pop_front();
            }
            continue;
        }
        // Stops at the first send that moves nothing. It returns true only for WouldBlock; a
        // result of 0 or any other error returns false.
        return sent < 0 && OS::GetLastSocketError() == OS::SocketError::WouldBlock;
    }
    return true;
}

WaitBudget::WaitBudget(int32_t limitMs) : m_limitMs(limitMs) {
    // A negative limit sets no deadline.
    if (limitMs >= 0) m_deadlineMs = OS::GetMonotonicMilliseconds() + limitMs;
}

int32_t WaitBudget::Remaining() const {
    if (m_limitMs < 0) return m_limitMs;
    const double left = m_deadlineMs - OS::GetMonotonicMilliseconds();
    // Rounds up, so 0.2 ms left gives 1 rather than 0; past the deadline it gives 0.
    return left > 0.0 ? static_cast<int32_t>(std::ceil(left)) : 0;
}

// Every wait draws on one shared budget. Returns false on a failed wait, a closed peer (0 bytes),
// or an error other than WouldBlock. Bytes already read stay in the buffer; a size of 0 returns
// true.
bool Socket::ReceiveWhole(void* buffer, int32_t size, const WaitBudget& wait) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        if (!OS::WaitForSocket(handle, false, wait.Remaining())) return false;
        const int32_t received = ReceiveBytes(bytes, size);
        if (received > 0) {
            bytes += received;
            size -= received;
            continue;
        }
        if (received == 0 || OS::GetLastSocketError() != OS::SocketError::WouldBlock) return false;
    }
    return true;
}

}  // namespace Network
