/*
 * Runs one session's sockets: entries opened by id in one list and connections accepted on a
 * listening socket in another, both guarded by a read-write lock together with pending close,
 * connect and send requests. Callers find an entry under that lock, take a use on it so it
 * outlives the lock, then send or receive outside the lock under the entry's own send or receive
 * mutex. Each received frame becomes a message-received event that owns a copy of it. Create must
 * succeed first; Close stops the threads, closes every entry with a closed event and ends with the
 * session closed event.
 */
#include "network/Network_Kiv_Session.h"

#include <algorithm>
#include <cstring>

#include "network/Network_Frame.h"
#include "network/Network_StreamReassembler.h"
#include "os/OS_Clock.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

namespace {

// The total pause of closing: the broadcast thread ends within its next
// sleep step, and reads its sender without the list lock until then.
constexpr uint32_t kClosePauseMs = 100;

// A non-blocking socket waits for the rest of a message only briefly.
int32_t EffectiveWaitLimit(const Socket& entry, int32_t waitLimitMs) {
    // A blocking socket keeps the caller's limit as given. For a non-blocking socket, a negative
    // limit (no limit) or one above STALL_LIMIT_MS becomes STALL_LIMIT_MS.
    if (!entry.HasOption(OPTION_NON_BLOCKING)) return waitLimitMs;
    if (waitLimitMs < 0 || waitLimitMs > Kiv_Session::STALL_LIMIT_MS) return Kiv_Session::STALL_LIMIT_MS;
    return waitLimitMs;
}

// Frames the message into the entry's send buffer under its send mutex and
// hands the frame to send; false when the buffer cannot be had or the send
// fails.
template <class SendFunction>
bool SendThroughBuffer(Socket& entry, int32_t messageType, const void* data, int32_t length, SendFunction send) {
    // Send has already checked the payload against MAX_PAYLOAD_LENGTH, so this sum stays within
    // MAX_FRAME_LENGTH.
    const int32_t frameLength = length + FRAME_HEADER_SIZE;
    if (!PAL::ThreadManager::LockMutex(entry.sendMutex)) return false;
    // The send buffer is shared by every sender on the entry, so framing and sending both stay
    // inside the mutex, and the mutex is unlocked on every path.
    bool sent = entry.EnsureBuffer(static_cast<uint32_t>(frameLength), BUFFER_SEND);
    if (sent) {
        WriteFrame(entry.sendBuffer, messageType, data, length);
        sent = send(entry.sendBuffer, frameLength);
    }
    PAL::ThreadManager::UnlockMutex(entry.sendMutex);
    return sent;
}

}  // namespace

Kiv_Session::Kiv_Session()
    : m_threads(nullptr),
      m_created(0),
      m_hasPassword(0),
      m_listening(0),
      m_socketThread(nullptr),
      m_broadcastThread(nullptr),
      m_broadcastData(nullptr),
      m_listLock(nullptr),
      m_endMutex(nullptr),
      m_endCondition(nullptr),
      m_socketThreadEnded(false),
      m_selectTimeout(1),
      m_callback(nullptr),
      m_userData(nullptr) {}

// Close does nothing when the session was never created or is already closed. Whatever is still
// listed (request buffers, entries) is freed here in either case.
Kiv_Session::~Kiv_Session() {
    Close();
    for (std::list<Event>* requests : {&m_closeRequests, &m_connectRequests, &m_sendRequests}) {
        for (Event& request : *requests) request.ReleaseBuffer();
        requests->clear();
    }
    for (std::list<Socket*>* entries : {&m_sockets, &m_peers}) {
        for (Socket* entry : *entries) {
            // The reassembler is keyed by the handle, so it goes before the handle closes and the
            // number can be handed out again.
            DropStreamReassembler(entry->handle);
            entry->CloseHandle();
            delete entry;
        }
        entries->clear();
    }
    m_queue.Stop();
}

// Also called from Create's failure paths, where some of the three may still be null. Nulling them
// lets the m_listLock check in a later Create pass.
void Kiv_Session::DestroyLocks() {
    m_threads->DestroyReadWriteLock(m_listLock);
    m_threads->DestroyMutex(m_endMutex);
    m_threads->DestroyCondition(m_endCondition);
    m_listLock = nullptr;
    m_endMutex = nullptr;
    m_endCondition = nullptr;
}

bool Kiv_Session::ReadLock() { return PAL::ThreadManager::ReadLock(m_listLock); }
bool Kiv_Session::WriteLock() { return PAL::ThreadManager::WriteLock(m_listLock); }
void Kiv_Session::Unlock() { PAL::ThreadManager::UnlockReadWriteLock(m_listLock); }

bool Kiv_Session::ResolveLocalHost() {
    std::string hostName;
    const bool named = OS::GetLocalHostName(hostName);
    // The host name is kept even when the lookup below fails.
    m_hostName = Core::String(std::string_view(hostName));
    // The setting names the address outright; without it the host's name
    // is looked up, as the machine's first address identifies the session.
    const std::string lookUp = m_localAddressSetting.empty() ? hostName : m_localAddressSetting.ToStd();
    // The host name is needed only when no local address setting is given.
    if (m_localAddressSetting.empty() && !named) return false;
    uint32_t ipv4 = OS::ParseDottedIPv4(lookUp.c_str());
    if (ipv4 == OS::IPV4_NONE && !OS::LookUpHostIPv4(lookUp.c_str(), ipv4)) return false;
    m_localAddress = Address();
    m_localAddress.SetIPv4(ipv4);
    m_localAddressText = Core::String(std::string_view(OS::FormatDottedIPv4(ipv4)));
    return true;
}

bool Kiv_Session::Create(const Core::String& sessionName, const Core::String& password, bool hasPassword,
                         EventCallback callback, int32_t threadPriority, bool threadedDispatch, int32_t dispatcherLimit,
                         uint32_t dispatchSleepMs, uint32_t selectTimeoutMs) {
    // Refuses a session that is created, or that still holds locks from an earlier Create.
    if (IsCreated() || m_listLock) return false;
    if (!ResolveLocalHost()) return false;
    m_threads = &m_queue.GetThreadManager();
    if (!m_queue.Start(&DeliverEvent, threadedDispatch, dispatcherLimit, threadPriority, dispatchSleepMs)) return false;

    m_listLock = m_threads->CreateReadWriteLock();
    m_endMutex = m_threads->CreateMutex(0);
    m_endCondition = m_threads->CreateCondition();
    if (!m_listLock || !m_endMutex || !m_endCondition) {
        DestroyLocks();
        return false;
    }
    // Stored before the thread starts, which reads them.
    m_callback = callback;
    m_sessionName = sessionName;
    m_password = password;
    m_selectTimeout = selectTimeoutMs;
    m_hasPassword = hasPassword ? 1 : 0;
    m_socketThreadEnded = false;
    // The socket thread starts only after every field it reads is stored and every lock exists.
    m_socketThread = m_threads->CreateThread(&SocketThreadBody, nullptr, this, threadPriority, false);
    if (!m_socketThread) {
        DestroyLocks();
        return false;
    }
    // Published with release ordering after the thread starts; Close's compare-exchange on this
    // flag is what lets only one Close proceed.
    m_created.store(1, std::memory_order_release);

    // Delivered directly on the calling thread, not through the queue.
    Event created(EVENT_SESSION_CREATED, this, m_callback, -1, nullptr, Address(), nullptr, 0);
    DeliverEvent(created);
    return true;
}

// The caller holds the list lock. Entries marked closing are skipped, so a new socket may reuse an
// id whose old entry is still waiting for removal.
Socket* Kiv_Session::FindSocket(int32_t socketId) const {
    for (Socket* entry : m_sockets)
        if (entry->socketId == socketId && !entry->closing.load(std::memory_order_acquire)) return entry;
    return nullptr;
}

Socket* Kiv_Session::FindPeer(int32_t socketId, const Address& peerAddress) const {
    for (Socket* entry : m_peers)
        if (entry->socketId == socketId && entry->peerAddress.Equals(peerAddress) &&
            !entry->closing.load(std::memory_order_acquire))
            return entry;
    return nullptr;
}

// The use is added under the read lock so the entry cannot be freed once the lock is dropped.
// Callers adopt it into a SocketUse, which gives it back. The peer address is copied while the
// lock is held.
Socket* Kiv_Session::TakeSocket(int32_t socketId, Address* peerAddress) {
    if (!ReadLock()) return nullptr;
    Socket* entry = FindSocket(socketId);
    if (entry) {
        entry->AddUse(m_threads);
        if (peerAddress) *peerAddress = entry->peerAddress;
    }
    Unlock();
    return entry;
}

// The caller holds the list lock.
bool Kiv_Session::HasConnectRequest(int32_t socketId) const {
    return std::any_of(m_connectRequests.begin(), m_connectRequests.end(),
                       [socketId](const Event& request) { return request.socketId == socketId; });
}

// The caller holds the write lock. Marking the entry closing hides it from FindSocket and FindPeer
// at once. The done flag, when given, is set when the request is handled or when Close drops it.
void Kiv_Session::QueueClose(Socket* entry, uint8_t flag, const Address& address, std::atomic<uint8_t>* done) {
    entry->closing.store(1, std::memory_order_release);
    // The request names its entry: a new socket opened under the same id
    // meanwhile is not the one to close.
    Event request(EVENT_CLOSE_REQUEST, this, nullptr, entry->socketId, entry, address, nullptr, flag);
    request.doneFlag = done;
    m_closeRequests.push_back(request);
}

// The entry is listed before its handle opens, so a failure at any later step goes through the
// same queued close as a normal one. A live entry with the same id makes the call fail.
Socket* Kiv_Session::OpenSocket(int32_t socketId, int32_t socketType, const Address& localAddress, int32_t mode,
                                int32_t options) {
    if (!WriteLock()) return nullptr;
    if (FindSocket(socketId)) {
        Unlock();
        return nullptr;
    }
    Socket* entry;
    try {
        entry = new (__FILE__, __LINE__) Socket();
    } catch (const std::bad_alloc&) {
        Unlock();
        return nullptr;
    }
    entry->socketId = socketId;
    m_sockets.push_back(entry);

    bool ok = entry->OpenHandle(socketType, localAddress);
    // A descriptor the system hands out again must not inherit the bytes a
    // closed connection left behind.
    if (ok) DropStreamReassembler(entry->handle);
    ok = ok && entry->CreateMutexes(*m_threads);
    if (ok) {
        entry->localAddress = localAddress;
        entry->mode.store(mode, std::memory_order_release);
        entry->options = options;
        ok = entry->ApplyOptions(options);
    }
    if (!ok) {
        // The socket thread removes it and reports its kind 6.
        QueueClose(entry, 0, Address(), nullptr);
        Unlock();
        return nullptr;
    }
    Unlock();
    // Delivered after the lock is dropped, so the callback may call back into the session.
    Event opened(EVENT_SOCKET_OPENED, this, m_callback, socketId, nullptr, Address(), nullptr, 0);
    DeliverEvent(opened);
    return entry;
}

// With wait, this call yields in a loop until the close is done. The flag lives on this stack
// frame, which the loop keeps alive until the flag is set.
bool Kiv_Session::RequestClose(bool peer, int32_t socketId, const Address& address, bool wait) {
    std::atomic<uint8_t> done{0};
    // Waits for the lock: a close asked for is never dropped.
    if (!WriteLock()) return false;
    Socket* entry = peer ? FindPeer(socketId, address) : FindSocket(socketId);
    if (!entry) {
        Unlock();
        return false;
    }
    QueueClose(entry, peer ? EVENT_FLAG_PEER : 0, peer ? address : Address(), wait ? &done : nullptr);
    Unlock();
    if (wait) {
        while (!done.load(std::memory_order_acquire)) PAL::ThreadManager::Sleep(0, nullptr);
    }
    return true;
}

// Used on I/O failure paths: accepted connections close by id and peer address, other entries by
// id alone, and neither waits.
void Kiv_Session::CloseEnded(Socket* entry) {
    if (entry->acceptedPeer.load(std::memory_order_acquire))
        Disconnect(entry->socketId, entry->peerAddress, false);
    else
        CloseSocket(entry->socketId, false);
}

bool Kiv_Session::CloseSocket(int32_t socketId, bool wait) { return RequestClose(false, socketId, Address(), wait); }

bool Kiv_Session::Disconnect(int32_t socketId, const Address& peerAddress, bool wait) {
    return RequestClose(true, socketId, peerAddress, wait);
}

bool Kiv_Session::AdmitPeer(int32_t socketId, const Address& peerAddress) {
    if (!WriteLock()) return false;
    Socket* entry = FindPeer(socketId, peerAddress);
    if (entry) entry->admitted = 1;
    Unlock();
    return entry != nullptr;
}

bool Kiv_Session::Connect(int32_t socketId, const Address& destination, int32_t timeoutMs) {
    Socket* entry = TakeSocket(socketId, nullptr);
    if (!entry) return false;
    SocketUse use(entry, m_threads, SocketUse::ADOPT);

    // A non-blocking socket only queues the connect, with at most one pending request per id; a
    // second call fails while one is queued.
    if (entry->HasOption(OPTION_NON_BLOCKING)) {
        if (!WriteLock()) return false;
        if (HasConnectRequest(socketId)) {
            Unlock();
            return false;
        }
        m_connectRequests.push_back(
            Event(EVENT_CONNECT_REQUEST, this, nullptr, socketId, nullptr, destination, nullptr, 0));
        Unlock();
        return true;
    }
    if (entry->handle == OS::INVALID_SOCKET_HANDLE) return false;
    bool connected;
    // A negative timeout means a plain blocking connect.
    if (timeoutMs < 0) {
        connected = OS::ConnectSocket(entry->handle, destination.GetSocketAddress());
    } else {
        // Bounded: the connect goes on in the background while this call
        // waits for it, then the socket is put back in its blocking mode.
        if (!OS::SetSocketNonBlocking(entry->handle, true)) return false;
        connected = OS::ConnectSocket(entry->handle, destination.GetSocketAddress());
        // InProgress means the connect goes on. It succeeded once the socket turns writable and
        // its pending error reads 0.
        if (!connected && OS::GetLastSocketError() == OS::SocketError::InProgress)
            connected = OS::WaitForSocket(entry->handle, true, timeoutMs) && OS::TakeSocketError(entry->handle) == 0;
        // Blocking mode is restored even after a failed connect; if the restore fails, so does the
        // call.
        connected = OS::SetSocketNonBlocking(entry->handle, false) && connected;
    }
    if (!connected) return false;
    // The peer address and connected flag change under the write lock, because readers copy the
    // peer address under the lock.
    if (!WriteLock()) return false;
    entry->peerAddress = destination;
    entry->connected.store(1, std::memory_order_release);
    Unlock();
    return true;
}

bool Kiv_Session::Send(int32_t socketId, int32_t messageType, const void* data, int32_t length,
                       const Address& destination, int32_t* sentCount) {
    // Same checks as MakeFrame; for example, a 100-byte payload reports a sentCount of 108.
    if (length < 0 || length > MAX_PAYLOAD_LENGTH || (length > 0 && !data)) return false;
    const int32_t frameLength = length + FRAME_HEADER_SIZE;

    Address peer;
    Socket* entry = TakeSocket(socketId, &peer);
    if (!entry) return false;
    SocketUse use(entry, m_threads, SocketUse::ADOPT);
    const bool stream = entry->IsStream();
    const bool connected = entry->connected.load(std::memory_order_acquire) != 0;

    if (entry->HasMode(MODE_QUEUED_SENDS)) {
        // The frame is built now and owned by the request; it is released here if the lock cannot
        // be had.
        uint8_t* frame = MakeFrame(messageType, data, length);
        if (!frame) return false;
        if (!WriteLock()) {
            ReleaseMessageBuffer(frame);
            return false;
        }
        m_sendRequests.push_back(Event(EVENT_SEND_REQUEST, this, nullptr, socketId, nullptr, destination, frame, 0));
        Unlock();
        return true;
    }

    bool sent;
    if (stream && connected) {
        // A connected stream sends only to its own peer.
        if (!destination.Equals(peer)) return false;
        sent = SendOnStream(entry, messageType, data, length);
    } else if (stream) {
        // A listening socket: the destination names one of its connections.
        if (!ReadLock()) return false;
        Socket* target = FindPeer(socketId, destination);
        if (!target) {
            Unlock();
            return false;
        }
        // The target's use is taken before the lock drops, so the connection stays alive during
        // the send.
        SocketUse targetUse(target, m_threads);
        Unlock();
        sent = SendOnStream(target, messageType, data, length);
    } else {
        sent = SendThroughBuffer(*entry, messageType, data, length, [&](const uint8_t* frame, int32_t size) {
            // A datagram sent only in part counts as failed.
            return entry->SendBytesTo(frame, size, destination) == size;
        });
    }
    if (!sent) return false;
    if (sentCount) *sentCount = frameLength;
    return true;
}

bool Kiv_Session::SendOnStream(Socket* target, int32_t messageType, const void* data, int32_t length) {
    uint8_t* frame = MakeFrame(messageType, data, length);
    if (!frame) return false;
    // Part of a frame may have gone out, or the peer takes too little to
    // keep up: the stream cannot go on.
    const bool sent = QueueOnStream(target, frame, length + FRAME_HEADER_SIZE);
    // This only queues the close; the entry stays listed, marked closing, until the request is
    // handled.
    if (!sent) CloseEnded(target);
    return sent;
}

bool Kiv_Session::Receive(int32_t socketId, EventList& out, int32_t waitLimitMs) {
    Address peer;
    Socket* entry = TakeSocket(socketId, &peer);
    if (!entry) return false;
    SocketUse use(entry, m_threads, SocketUse::ADOPT);
    const bool stream = entry->IsStream();
    const bool connected = entry->connected.load(std::memory_order_acquire) != 0;
    // Checked after TakeSocket, so the adopted use is still given back on this refusal.
    if (entry->HasMode(MODE_THREAD_RECEIVES)) return false;

    if (stream && connected) return ReceiveStream(entry, peer, out, waitLimitMs);
    if (stream) return ReceiveFromPeers(socketId, entry->HasOption(OPTION_NON_BLOCKING), out, waitLimitMs);
    return ReceiveDatagrams(entry, out, waitLimitMs);
}

// Splits the received bytes into frames, one event each. Only the last frame may run past the
// bytes, and its rest is then read from the socket. For 20 bytes holding a 12-byte frame and then
// a header claiming 16, the first frame is copied and 8 more bytes are read for the second. A
// false return leaves events already added in out.
bool Kiv_Session::WalkStream(Socket* entry, const Address& peer, const uint8_t* bytes, int32_t count, EventList& out,
                             const WaitBudget& wait) {
    int32_t position = 0;
    while (position < count) {
        const int32_t available = count - position;
        uint8_t header[FRAME_HEADER_SIZE];
        const int32_t headerPart = std::min(available, FRAME_HEADER_SIZE);
        std::memcpy(header, bytes + position, static_cast<size_t>(headerPart));
        // A header cut short is completed from the socket: with 3 bytes left, 5 more are read.
        if (headerPart < FRAME_HEADER_SIZE &&
            !entry->ReceiveWhole(header + headerPart, FRAME_HEADER_SIZE - headerPart, wait))
            return false;
        const int32_t totalLength = GetFrameLength(header);
        // A length below the header would never advance; a huge one would
        // wait for bytes that never come.
        if (!IsValidFrameLength(totalLength)) return false;
        uint8_t* message = AllocateMessageBuffer(static_cast<size_t>(totalLength));
        if (!message) return false;
        // The whole frame is in the bytes, so copy it and go on to the next one.
        if (available >= totalLength) {
            std::memcpy(message, bytes + position, static_cast<size_t>(totalLength));
            out.push_back(Event(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, peer, message, 0));
            position += totalLength;
            continue;
        }
        // The message extends beyond what arrived: read its rest.
        std::memcpy(message, header, FRAME_HEADER_SIZE);
        if (available > FRAME_HEADER_SIZE)
            std::memcpy(message + FRAME_HEADER_SIZE, bytes + position + FRAME_HEADER_SIZE,
                        static_cast<size_t>(available - FRAME_HEADER_SIZE));
        // If the header itself was completed from the socket, no payload arrived yet. For 3 bytes
        // available and a total of 20, have is 8 and 12 bytes are read.
        const int32_t have = std::max(available, FRAME_HEADER_SIZE);
        if (!entry->ReceiveWhole(message + have, totalLength - have, wait)) {
            ReleaseMessageBuffer(message);
            return false;
        }
        out.push_back(Event(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, peer, message, 0));
        // The read went past the bytes, so nothing more of them remains to walk.
        break;
    }
    return true;
}

bool Kiv_Session::ReceiveStream(Socket* entry, const Address& peer, EventList& out, int32_t waitLimitMs) {
    const bool nonBlocking = entry->HasOption(OPTION_NON_BLOCKING);
    // One limit for the whole receive: the wait for its first bytes and for
    // the rest of a message cut short.
    const WaitBudget wait(EffectiveWaitLimit(*entry, waitLimitMs));
    // With nothing pending, a blocking socket waits once within the budget; a non-blocking one
    // returns false at once.
    int32_t waiting = OS::GetPendingByteCount(entry->handle);
    if (waiting <= 0) {
        if (nonBlocking || !OS::WaitForSocket(entry->handle, false, wait.Remaining())) return false;
        // Readable with nothing to read: the stream has ended.
        waiting = OS::GetPendingByteCount(entry->handle);
        if (waiting <= 0) return false;
    }
    // Bytes beyond the cap stay in the socket for the next call.
    waiting = std::min(waiting, StreamReassembler::READ_LIMIT);
    // Held across the walk, so completing a cut frame cannot interleave with another receiver's
    // read.
    if (!PAL::ThreadManager::LockMutex(entry->receiveMutex)) return false;
    const size_t before = out.size();
    bool whole = false;
    int32_t received = -1;
    if (entry->EnsureBuffer(static_cast<uint32_t>(waiting), BUFFER_RECEIVE))
        received = entry->ReceiveBytes(entry->receiveBuffer, waiting);
    if (received > 0) whole = WalkStream(entry, peer, entry->receiveBuffer, received, out, wait);
    PAL::ThreadManager::UnlockMutex(entry->receiveMutex);
    // A failed or empty read returns false without closing the stream.
    if (received <= 0) return false;
    if (!whole) {
        // Bytes of the stream were lost or lie: it cannot be followed.
        CloseEnded(entry);
        // Messages completed before the break are still handed back.
        return out.size() > before;
    }
    return true;
}

// Uses on the listening socket's live connections are taken under the read lock. Each pass reads
// from every connection with bytes waiting, and disconnects and drops the ones that have ended. A
// blocking call with nothing found waits for any of them to turn readable, then passes again.
bool Kiv_Session::ReceiveFromPeers(int32_t socketId, bool nonBlocking, EventList& out, int32_t waitLimitMs) {
    std::vector<Socket*> peers;
    if (!ReadLock()) return false;
    for (Socket* peer : m_peers) {
        if (peer->socketId == socketId && !peer->closing.load(std::memory_order_acquire)) {
            peer->AddUse(m_threads);
            peers.push_back(peer);
        }
    }
    Unlock();

    bool found = false;
    while (!found && !peers.empty()) {
        std::vector<Socket*> ended;
        for (Socket* peer : peers) {
            if (OS::GetPendingByteCount(peer->handle) > 0) {
                if (ReceiveStream(peer, peer->peerAddress, out, waitLimitMs)) found = true;
            } else if (OS::WaitForSocket(peer->handle, false, 0)) {
                ended.push_back(peer);  // readable with nothing to read
            }
        }
        for (Socket* peer : ended) {
            Disconnect(socketId, peer->peerAddress, false);
            peers.erase(std::find(peers.begin(), peers.end(), peer));
            peer->ReleaseUse(m_threads);
        }
        if (found || nonBlocking || peers.empty()) break;
        std::vector<OS::SocketWatch> watches;
        for (Socket* peer : peers) watches.push_back({peer->handle, true, false, false, false, false, false});
        if (OS::WaitForSockets(watches.data(), watches.size(), waitLimitMs) <= 0) break;
    }
    // Gives back the uses of connections that were not dropped.
    for (Socket* peer : peers) peer->ReleaseUse(m_threads);
    return found;
}

// Waits once, zero for a non-blocking socket, then reads every datagram already waiting without
// waiting again.
bool Kiv_Session::ReceiveDatagrams(Socket* entry, EventList& out, int32_t waitLimitMs) {
    const bool nonBlocking = entry->HasOption(OPTION_NON_BLOCKING);
    if (!OS::WaitForSocket(entry->handle, false, nonBlocking ? 0 : waitLimitMs)) return false;
    const size_t before = out.size();
    do {
        // An empty datagram shows as nothing waiting; it is still read.
        const int32_t waiting = std::max(OS::GetPendingByteCount(entry->handle), 1);
        if (!PAL::ThreadManager::LockMutex(entry->receiveMutex)) break;
        Address sender;
        OS::SocketAddress from{};
        int32_t received = -1;
        if (entry->EnsureBuffer(static_cast<uint32_t>(waiting), BUFFER_RECEIVE))
            received = OS::ReceiveDatagram(entry->handle, entry->receiveBuffer, waiting, from);
        // A datagram that is not exactly one frame is dropped, and the loop goes on; only a failed
        // read ends it.
        uint8_t* message = received > 0 ? CutDatagram(entry->receiveBuffer, received) : nullptr;
        PAL::ThreadManager::UnlockMutex(entry->receiveMutex);
        if (received < 0) break;
        if (message) {
            sender.SetSocketAddress(from);
            sender.UpdateText();
            out.push_back(Event(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, sender, message, 0));
        }
    } while (OS::WaitForSocket(entry->handle, false, 0));
    // True only when at least one message was added.
    return out.size() > before;
}

void Kiv_Session::DeliverEvents(EventList& events) {
    for (Event& event : events) {
        if (!DeliverEvent(event)) event.DetachBuffer();  // the callback keeps it
    }
    events.clear();
}

// For events that will not be delivered: each buffer is released before the list is emptied.
void Kiv_Session::FreeEvents(EventList& events) {
    for (Event& event : events) event.ReleaseBuffer();
    events.clear();
}

bool Kiv_Session::Listen(int32_t socketId, int32_t backlog) {
    Socket* entry = TakeSocket(socketId, nullptr);
    if (!entry) return false;
    SocketUse use(entry, m_threads, SocketUse::ADOPT);
    return entry->handle != OS::INVALID_SOCKET_HANDLE && OS::ListenOnSocket(entry->handle, backlog);
}

bool Kiv_Session::StartListening(const Address& address, int32_t backlog) {
    // Only one listening socket per session. It has a fixed id, is non-blocking, and is received
    // by the thread; if listen fails, it is closed without waiting.
    if (m_listening) return false;
    if (!OpenSocket(SOCKET_ID_LISTEN, SOCKET_TYPE_STREAM, address, MODE_THREAD_RECEIVES, OPTION_NON_BLOCKING))
        return false;
    if (!Listen(SOCKET_ID_LISTEN, backlog)) {
        CloseSocket(SOCKET_ID_LISTEN, false);
        return false;
    }
    m_listening = 1;
    return true;
}

bool Kiv_Session::StopListening(bool wait) {
    // The flag clears only once a close has been queued; without a listening socket, it keeps its
    // value.
    if (!CloseSocket(SOCKET_ID_LISTEN, wait)) return false;
    m_listening = 0;
    return true;
}

bool Kiv_Session::SetSocketMode(int32_t socketId, int32_t mode) {
    if (!ReadLock()) return false;
    Socket* entry = FindSocket(socketId);
    // The read lock is enough, since mode is atomic.
    if (entry) entry->mode.store(mode, std::memory_order_release);
    Unlock();
    return entry != nullptr;
}

bool Kiv_Session::GetLocalAddress(int32_t socketId, Address& out) {
    // The refresh writes the entry: the write lock keeps two callers apart.
    if (!WriteLock()) return false;
    Socket* entry = FindSocket(socketId);
    if (entry) out = entry->RefreshLocalAddress();
    Unlock();
    return entry != nullptr;
}

bool Kiv_Session::GetPeerAddress(int32_t socketId, Address& out) {
    if (!ReadLock()) return false;
    Socket* entry = FindSocket(socketId);
    if (entry) out = entry->peerAddress;
    Unlock();
    return entry != nullptr;
}

// The count includes entries marked closing that have not yet been removed.
size_t Kiv_Session::GetSocketCount() {
    if (!ReadLock()) return 0;
    const size_t count = m_sockets.size();
    Unlock();
    return count;
}

size_t Kiv_Session::GetPeerCount() {
    if (!ReadLock()) return 0;
    const size_t count = m_peers.size();
    Unlock();
    return count;
}

bool Kiv_Session::Close() {
    uint8_t expected = 1;
    // Only the call that switches the flag from 1 to 0 goes on; any other returns false.
    if (!m_created.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return false;

    if (m_broadcastThread) {
        m_threads->StopThread(m_broadcastThread, false);
        m_broadcastThread = nullptr;
        m_broadcastData = nullptr;
    }

    PAL::ThreadManager::LockMutex(m_endMutex);
    m_threads->StopThread(m_socketThread, false);
    // Waits until the socket thread reports its end; a failed wait ends the loop instead of
    // hanging.
    while (!m_socketThreadEnded) {
        if (!PAL::ThreadManager::WaitCondition(m_endCondition, m_endMutex)) break;
    }
    PAL::ThreadManager::UnlockMutex(m_endMutex);
    m_socketThread = nullptr;

    PAL::ThreadManager::Sleep(kClosePauseMs, nullptr);

    // From here the lists are emptied under the write lock, so no caller can find an entry.
    WriteLock();
    // Only this session's connections lose their reassemblers; another
    // session's streams go on.
    auto closeAll = [this](std::list<Socket*>& entries, int32_t kind) {
        for (Socket* entry : entries) {
            // What the system takes at once still goes out.
            DrainEntry(entry);
            DropStreamReassembler(entry->handle);
            entry->CloseHandle();
            entry->DestroyMutexes(*m_threads);
            // Closed events go through the queue and are delivered below, before the session
            // closed event.
            m_queue.Post(Event(kind, this, m_callback, entry->socketId, nullptr, entry->peerAddress, nullptr, 0));
            delete entry;
        }
        entries.clear();
    };
    closeAll(m_sockets, EVENT_SOCKET_CLOSED);
    closeAll(m_peers, EVENT_PEER_CLOSED);
    // The requests lose their entries; a waiting closer is let go.
    for (Event& request : m_closeRequests)
        if (request.doneFlag) request.doneFlag->store(1, std::memory_order_release);
    m_closeRequests.clear();
    m_connectRequests.clear();
    for (Event& request : m_sendRequests) request.ReleaseBuffer();
    m_sendRequests.clear();
    m_listening = 0;
    Unlock();

    m_queue.Stop();
    // Delivered before the locks are destroyed and before the final event.
    m_queue.DeliverAll();
    DestroyLocks();

    Event closed(EVENT_SESSION_CLOSED, this, m_callback, -1, nullptr, Address(), nullptr, 0);
    DeliverEvent(closed);
    return true;
}

}  // namespace Network
