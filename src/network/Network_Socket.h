#pragma once
// A socket entry of a session: the open handle with its kind, mode and
// options, its receive and send scratch buffers with their mutexes, the
// bound and peer addresses, the connection flags, and the use count that
// keeps the socket thread from removing an entry an operation still works on.
// The session owns its entries; their fields are changed under its
// socket-list lock, except the flags the socket thread sets (atomic here).

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "network/Network_Address.h"
#include "network/Network_Event.h"
#include "os/OS_Socket.h"

namespace PAL {
class ThreadManager;
struct Mutex;
}  // namespace PAL

namespace Network {

// One wait limit shared by several waits of a caller-driven receive: each
// wait gets what remains of it, so the whole receive ends within the limit.
// A negative limit waits without end.
class WaitBudget {
public:
    explicit WaitBudget(int32_t limitMs);
    int32_t Remaining() const;

private:
    int32_t m_limitMs;
    double m_deadlineMs = 0.0;
};

enum SocketType : int32_t {
    SOCKET_TYPE_NONE = -1,
    SOCKET_TYPE_STREAM = 1,
    SOCKET_TYPE_DATAGRAM = 2,
};

// Mode bits.
enum SocketMode : int32_t {
    // The socket thread watches the socket and turns what arrives into events.
    MODE_THREAD_RECEIVES = 1,
    // Sending hands the framed message to the socket thread.
    MODE_QUEUED_SENDS = 2,
};

// Option bits, applied from the lowest after the bind.
enum SocketOptionBit : int32_t {
    OPTION_BROADCAST = 1,
    OPTION_DEBUG = 2,
    OPTION_DONT_ROUTE = 4,
    OPTION_KEEP_ALIVE = 8,
    OPTION_REUSE_ADDRESS = 16,
    OPTION_NO_DELAY = 32,
    // The handle does not block; connecting and synchronous receiving do
    // not wait either.
    OPTION_NON_BLOCKING = 64,
    // Streams only: lingering off.
    OPTION_LINGER = 128,
};
// The combinations in use.
constexpr int32_t OPTIONS_DISCOVERY = OPTION_BROADCAST | OPTION_REUSE_ADDRESS | OPTION_NON_BLOCKING;  // 81

// Socket ids the engine itself uses.
enum SocketId : int32_t {
    SOCKET_ID_BROADCAST = 0,
    SOCKET_ID_DISCOVERY = 1,
    SOCKET_ID_LISTEN = 2,
    // Empty and failed datagram reads on it are ignored.
    SOCKET_ID_SERVER_DATAGRAM = 4,
};

enum SocketBuffer : int32_t { BUFFER_RECEIVE = 0, BUFFER_SEND = 1 };

class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Creates the handle of the type, binds it to address and reads back the
    // bound address; an entry that has a handle already succeeds at once.
    bool OpenHandle(int32_t socketType, const Address& address);
    // Applies the option bits from 1 to 128, stopping at the first failure.
    bool ApplyOptions(int32_t optionBits);
    // Closes the handle; on success the handle and the type become invalid.
    bool CloseHandle();

    // Grows buffer which (BUFFER_RECEIVE or BUFFER_SEND) to at least size
    // bytes, discarding its contents; never shrinks. False when the memory
    // cannot be had (the buffer is then gone).
    bool EnsureBuffer(uint32_t size, int32_t which);

    // The receive, send and use mutexes (type 0) of the thread manager.
    bool CreateMutexes(PAL::ThreadManager& threads);
    void DestroyMutexes(PAL::ThreadManager& threads);

    void AddUse(PAL::ThreadManager* threads);
    void ReleaseUse(PAL::ThreadManager* threads);
    int32_t GetUseCount() const;

    // Reads the bound address back from the handle when there is one.
    const Address& RefreshLocalAddress();

    // Thin calls over the handle; -1 without calling the platform when the
    // handle is invalid, the buffer is null or (receive, send) the size is
    // not above 0.
    int32_t ReceiveBytes(void* buffer, int32_t size);
    int32_t SendBytes(const void* data, int32_t size);
    int32_t SendBytesTo(const void* data, int32_t size, const Address& destination);

    // Stream frames go out in order through the outgoing queue; the caller
    // holds the send mutex for both. SendOrQueue takes the owned frame: it
    // sends what the system takes at once when nothing waits before it and
    // queues the rest. False (the frame released) when the stream broke, or
    // when the bytes waiting would pass queueLimit (overflow set). Nothing
    // waits on the peer.
    bool SendOrQueue(uint8_t* frame, int32_t size, int64_t queueLimit, double nowMs, bool& overflow);
    // Sends what waits as far as the system takes it; false when the stream
    // broke.
    bool DrainOutgoing(double nowMs);
    // Bytes waiting to be sent; readable without the send mutex.
    int64_t GetOutgoingBytes() const { return m_outgoingBytes.load(std::memory_order_acquire); }
    // When the waiting bytes last moved, or began to wait (milliseconds of
    // the monotonic clock).
    double GetLastDrainMs() const { return m_lastDrainMs.load(std::memory_order_acquire); }
    // Receives exactly size bytes within what remains of the wait (a
    // negative limit waits without end); fails on the stream's end. A peer
    // that sends a byte now and then cannot stretch the wait.
    bool ReceiveWhole(void* buffer, int32_t size, const WaitBudget& wait);

    bool IsStream() const { return type == SOCKET_TYPE_STREAM; }
    bool HasOption(int32_t bit) const { return (options & bit) != 0; }
    bool HasMode(int32_t bit) const { return (mode & bit) != 0; }

    OS::SocketHandle handle = OS::INVALID_SOCKET_HANDLE;
    int32_t type = SOCKET_TYPE_NONE;
    uint8_t* receiveBuffer = nullptr;
    uint8_t* sendBuffer = nullptr;
    uint32_t receiveCapacity = 0;
    uint32_t sendCapacity = 0;
    PAL::Mutex* receiveMutex = nullptr;
    PAL::Mutex* sendMutex = nullptr;
    int32_t socketId = -1;
    std::atomic<int32_t> mode{0};
    int32_t options = 0;
    Address localAddress;
    PAL::Mutex* useMutex = nullptr;
    std::atomic<uint8_t> acceptedPeer{0};
    std::atomic<uint8_t> connecting{0};
    std::atomic<uint8_t> connected{0};
    std::atomic<uint8_t> closing{0};
    Address peerAddress;
    // An accepted connection: when it was accepted (milliseconds of the
    // monotonic clock), and whether the user admitted it (under the list
    // lock).
    double acceptedAtMs = 0.0;
    uint8_t admitted = 0;
    // Waiting to be admitted: whether the first message it sent was its
    // request to be admitted, and that one is the last handed out for
    // dispatch (the socket thread's).
    enum : uint8_t { FIRST_NOT_YET = 0, FIRST_IS_REQUEST = 1, FIRST_PASSED = 2 };
    uint8_t firstMessage = FIRST_NOT_YET;
    // An accepted connection whose peer ended its stream: when the socket
    // thread saw the end (milliseconds of the monotonic clock; 0: not ended).
    // It is read no more and closed once what it sent has been handled and
    // what waits to go to it has gone (the socket thread's).
    double endedAtMs = 0.0;
    // Whole messages left with its reassembler at the receive budget: cut
    // in a later pass without waiting for the handle.
    uint8_t holdsMessages = 0;
    // Waiting to be admitted, as the socket thread saw it when it listed the
    // pass's readers: one message of it waits for dispatch at a time.
    uint8_t oneAtATime = 0;
    // What this socket's received messages waiting for dispatch are
    // charged; the messages keep it when the socket goes.
    std::shared_ptr<ReceiveAccount> account = std::make_shared<ReceiveAccount>();
    // The socket thread's bookkeeping for one pass: the pass that last
    // watched it and its watch there.
    uint64_t watchPass = 0;
    size_t watchIndex = 0;

private:
    struct OutgoingFrame {
        uint8_t* frame;
        int32_t size;
        int32_t sent;
    };
    void ReleaseOutgoing();

    std::atomic<int32_t> m_useCount{0};
    std::deque<OutgoingFrame> m_outgoing;
    std::atomic<int64_t> m_outgoingBytes{0};
    std::atomic<double> m_lastDrainMs{0.0};
};

// Holds one use of an entry for a scope: the socket thread removes no entry
// in use.
class SocketUse {
public:
    // Takes over a use the caller already holds.
    enum Adopt { ADOPT };

    SocketUse(Socket* socket, PAL::ThreadManager* threads) : m_socket(socket), m_threads(threads) {
        if (m_socket) m_socket->AddUse(m_threads);
    }
    SocketUse(Socket* socket, PAL::ThreadManager* threads, Adopt) : m_socket(socket), m_threads(threads) {}
    ~SocketUse() {
        if (m_socket) m_socket->ReleaseUse(m_threads);
    }
    SocketUse(const SocketUse&) = delete;
    SocketUse& operator=(const SocketUse&) = delete;

private:
    Socket* m_socket;
    PAL::ThreadManager* m_threads;
};

}  // namespace Network
