// The socket thread of a session: carries out the close, connect and send
// requests its operations leave, watches the sockets with one readiness wait
// per pass, accepts connections, reads streams and datagrams, completes
// background connects and queued sends, and reports through the event queue.

#include <algorithm>

#include "network/Network_Frame.h"
#include "network/Network_Kiv_Session.h"
#include "network/Network_StreamReassembler.h"
#include "os/OS_Clock.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

namespace {

enum WatchSet { SET_READ, SET_WRITE, SET_ERROR };

// Connections taken from a listening socket's queue in one pass at most.
constexpr int kAcceptsPerPass = 64;
// Connections that ended before they were taken, closed as they come off the
// queue in one pass at most: about what a full queue holds.
constexpr int kDiscardsPerPass = 4096;

}  // namespace

// Every entry with something to watch is watched: one readiness record per
// entry and pass, whatever the number of entries.
struct Kiv_Session::PassState {
    Core::Timer timer;
    double oversleep = 0.0;
    uint64_t pass = 0;
    // Where the readers' order begins: it moves on every pass, so that no
    // connection is always read after the others.
    size_t turn = 0;
    std::vector<OS::SocketWatch> watches;
    std::vector<Socket*> readers, writers, errorWatchers;
    // Reading candidates of a pass, and whether each is a listening socket.
    std::vector<std::pair<Socket*, bool>> candidates;
    // A reader of the pass holds whole messages already: the wait must not
    // sleep, and that reader is cut whether its handle is ready or not.
    bool holdsMessages = false;

    void Clear() {
        ++pass;
        holdsMessages = false;
        watches.clear();
        readers.clear();
        writers.clear();
        errorWatchers.clear();
    }

    // Watches the entry for the set and lists it, once per pass.
    void Add(std::vector<Socket*>& list, Socket* entry, WatchSet set) {
        if (entry->watchPass != pass) {
            entry->watchPass = pass;
            entry->watchIndex = watches.size();
            watches.push_back({entry->handle, false, false, false, false, false, false});
        }
        OS::SocketWatch& w = watches[entry->watchIndex];
        bool& watched = set == SET_READ ? w.watchRead : set == SET_WRITE ? w.watchWrite : w.watchError;
        if (watched) return;
        watched = true;
        list.push_back(entry);
    }

    bool Found(const Socket* entry, WatchSet set) const {
        const OS::SocketWatch& w = watches[entry->watchIndex];
        return set == SET_READ ? w.readable : set == SET_WRITE ? w.writable : w.failed;
    }
};

void Kiv_Session::SocketThreadBody(PAL::Thread* thread) {
    auto* session = static_cast<Kiv_Session*>(thread->GetUserData());
    PassState state;
    state.timer.Start();
    while (session->RunSocketPass(thread, state)) {
    }
}

void Kiv_Session::PostFromThread(Event& event, PAL::Thread* thread) {
    // Every report waits in the queue at some cost: connections that come
    // and go by the thousand count against the budget too.
    if (event.charge <= 0) event.charge = EVENT_CHARGE_BYTES;
    if (!m_queue.Push(event, thread)) event.ReleaseBuffer();
}

void Kiv_Session::PostReceived(Socket* entry, Event& event, PAL::Thread* thread) {
    event.charge = int64_t(event.totalLength) + EVENT_CHARGE_BYTES;
    event.account = entry->account;
    PostFromThread(event, thread);
}

bool Kiv_Session::RunSocketPass(PAL::Thread* thread, PassState& state) {
    if (!WriteLock()) {
        PAL::ThreadManager::Sleep(1, thread);
        return true;
    }
    if (thread->IsStopRequested()) {
        Unlock();
        PAL::ThreadManager::LockMutex(m_endMutex);
        m_socketThreadEnded = true;
        PAL::ThreadManager::SignalCondition(m_endCondition, false);
        PAL::ThreadManager::UnlockMutex(m_endMutex);
        return false;
    }
    state.Clear();
    const double now = OS::GetMonotonicMilliseconds();

    // Close requests. An entry still in use is shut down, which ends the
    // operation on it, and closed only once it is free: its descriptor must
    // not be handed to a new socket under an operation still using it.
    for (auto it = m_closeRequests.begin(); it != m_closeRequests.end();) {
        Event& request = *it;
        std::list<Socket*>& owner = request.flag == EVENT_FLAG_PEER ? m_peers : m_sockets;
        auto found = std::find(owner.begin(), owner.end(), request.entry);
        if (found == owner.end()) {
            if (request.doneFlag) request.doneFlag->store(1, std::memory_order_release);
            it = m_closeRequests.erase(it);
            continue;
        }
        Socket* entry = *found;
        if (entry->GetUseCount() > 0) {
            OS::ShutdownSocket(entry->handle);
            ++it;
            continue;
        }
        // What waits to go to it goes first, as far as the system takes it
        // at once: an answer queued just before the close still reaches the
        // peer. No operation holds a use on it, so none holds its send mutex.
        if (entry->GetOutgoingBytes() > 0) DrainEntry(entry);
        // Dropped first: once closed, the descriptor may at once belong to
        // a new connection of another thread.
        DropStreamReassembler(entry->handle);
        if (!entry->CloseHandle()) {
            ++it;
            continue;
        }
        entry->DestroyMutexes(*m_threads);
        owner.erase(found);
        Event closed(request.flag == EVENT_FLAG_PEER ? EVENT_PEER_CLOSED : EVENT_SOCKET_CLOSED, this, m_callback,
                     entry->socketId, nullptr, entry->peerAddress, nullptr, 0);
        delete entry;
        PostFromThread(closed, thread);
        if (request.doneFlag) request.doneFlag->store(1, std::memory_order_release);
        it = m_closeRequests.erase(it);
    }

    CloseOverdue(now);

    // Connect requests.
    for (auto it = m_connectRequests.begin(); it != m_connectRequests.end();) {
        Event& request = *it;
        Socket* entry = FindSocket(request.socketId);
        bool failed = entry == nullptr;
        if (entry && !entry->connecting.load(std::memory_order_acquire)) {
            entry->connecting.store(1, std::memory_order_release);
            failed = entry->handle == OS::INVALID_SOCKET_HANDLE;
            if (!failed && !OS::ConnectSocket(entry->handle, request.address.GetSocketAddress())) {
                const OS::SocketError error = OS::GetLastSocketError();
                failed = error != OS::SocketError::InProgress && error != OS::SocketError::WouldBlock;
            }
            // A connect that failed at once leaves the socket free to try again.
            if (failed) entry->connecting.store(0, std::memory_order_release);
        }
        if (failed) {
            Event result(EVENT_CONNECT_FINISHED, this, m_callback, request.socketId, nullptr, request.address, nullptr,
                         EVENT_FLAG_FAILED);
            PostFromThread(result, thread);
            it = m_connectRequests.erase(it);
            continue;
        }
        state.Add(state.writers, entry, SET_WRITE);
        state.Add(state.errorWatchers, entry, SET_ERROR);
        ++it;
    }

    // Send requests: each is matched to the entry it goes out on (for a
    // listening socket, the accepted connection with the destination's
    // address), so sends to several peers never meet the wrong one.
    for (auto it = m_sendRequests.begin(); it != m_sendRequests.end();) {
        Event& request = *it;
        Socket* entry = FindSocket(request.socketId);
        Socket* target = entry;
        if (entry && entry->IsStream() && !entry->connected.load(std::memory_order_acquire)) {
            if (entry->connecting.load(std::memory_order_acquire)) {
                ++it;
                continue;
            }
            target = FindPeer(request.socketId, request.address);
        } else if (entry && entry->IsStream() && !entry->peerAddress.Equals(request.address)) {
            target = nullptr;
        }
        if (!target) {
            request.ReleaseBuffer();
            Event result(EVENT_SEND_FINISHED, this, m_callback, request.socketId, nullptr, request.address, nullptr,
                         EVENT_FLAG_FAILED);
            PostFromThread(result, thread);
            it = m_sendRequests.erase(it);
            continue;
        }
        request.entry = target;
        state.Add(state.writers, target, SET_WRITE);
        ++it;
    }

    // Streams with bytes waiting to go out.
    for (std::list<Socket*>* entries : {&m_sockets, &m_peers})
        for (Socket* entry : *entries)
            if (entry->GetOutgoingBytes() > 0 && !entry->closing.load(std::memory_order_acquire) &&
                entry->handle != OS::INVALID_SOCKET_HANDLE)
                state.Add(state.writers, entry, SET_WRITE);

    ListReaders(state);
    Unlock();

    if (state.watches.empty()) {
        // Nothing to watch: sleep the time-out, paying back oversleep.
        if (state.timer.GetElapsedTime() <= state.oversleep) {
            PAL::ThreadManager::Sleep(0, nullptr);
        } else {
            state.timer.Reset();
            state.timer.Start();
            PAL::ThreadManager::Sleep(m_selectTimeout, thread);
            state.oversleep = state.timer.GetElapsedTime() - m_selectTimeout;
            state.timer.Reset();
            state.timer.Start();
        }
        return true;
    }

    // The time-out as the readiness wait of the original platform reads it:
    // whole seconds plus the whole count again as a fraction.
    const int64_t timeoutMs =
        state.holdsMessages ? 0 : std::min<int64_t>(int64_t(m_selectTimeout / 1000) * 1000 + m_selectTimeout, INT32_MAX);
    const int32_t ready = OS::WaitForSockets(state.watches.data(), state.watches.size(), static_cast<int32_t>(timeoutMs));
    if (ready <= 0 && !state.holdsMessages) return true;

    for (Socket* reader : state.readers) {
        const bool readable = ready > 0 && state.Found(reader, SET_READ);
        if (readable || reader->holdsMessages) ReadSocket(reader, thread, readable);
    }
    if (ready <= 0) return true;
    for (Socket* writer : state.writers)
        if (state.Found(writer, SET_WRITE)) CompleteWrite(writer, thread);
    for (Socket* watcher : state.errorWatchers)
        if (state.Found(watcher, SET_ERROR) && watcher->connecting.load(std::memory_order_acquire))
            FailConnect(watcher, thread);
    return true;
}

void Kiv_Session::EndStream(Socket* entry) {
    // An accepted peer that ended its sending side may still read: what its
    // messages make the user answer reaches it before the close.
    if (entry->acceptedPeer.load(std::memory_order_acquire)) {
        entry->endedAtMs = std::max(OS::GetMonotonicMilliseconds(), 1.0);
        return;
    }
    CloseEnded(entry);
}

void Kiv_Session::QueueEndedClose(Socket* entry) {
    const bool peer = entry->acceptedPeer.load(std::memory_order_acquire) != 0;
    QueueClose(entry, peer ? EVENT_FLAG_PEER : 0, peer ? entry->peerAddress : Address(), nullptr);
}

void Kiv_Session::CloseOverdue(double nowMs) {
    // A peer that ended its stream may still be answered: it is closed once
    // its messages have been handled and what they made the user send has
    // gone out, or when its messages still wait a stall limit after its end.
    for (Socket* peer : m_peers) {
        if (peer->endedAtMs <= 0.0 || peer->closing.load(std::memory_order_acquire)) continue;
        const bool handled = peer->account->bytes.load(std::memory_order_acquire) <= 0;
        if (handled ? peer->GetOutgoingBytes() == 0 : nowMs - peer->endedAtMs >= m_limits.sendStallLimitMs)
            QueueEndedClose(peer);
    }
    if (m_limits.admissionTimeoutMs > 0) {
        for (Socket* peer : m_peers)
            if (!peer->admitted && !peer->closing.load(std::memory_order_acquire) &&
                nowMs - peer->acceptedAtMs >= m_limits.admissionTimeoutMs)
                QueueEndedClose(peer);
    }
    // A peer that takes nothing of what waits for it holds the memory and
    // the game's messages back: its connection ends.
    for (std::list<Socket*>* entries : {&m_sockets, &m_peers})
        for (Socket* entry : *entries)
            if (entry->GetOutgoingBytes() > 0 && !entry->closing.load(std::memory_order_acquire) &&
                nowMs - entry->GetLastDrainMs() >= m_limits.sendStallLimitMs)
                QueueEndedClose(entry);
}

bool Kiv_Session::LimitUnadmitted(int32_t socketId) {
    if (m_limits.admissionTimeoutMs <= 0 || m_limits.maxUnadmittedPeers <= 0) return true;
    auto waiting = [socketId](const Socket* peer) {
        return peer->socketId == socketId && !peer->admitted && !peer->closing.load(std::memory_order_acquire);
    };
    auto count = static_cast<int32_t>(std::count_if(m_peers.begin(), m_peers.end(), waiting));
    // The oldest go first, whatever they sent, so that an honest joiner, the
    // youngest, is not closed in the moments before its request comes: first
    // those that have had their say (a whole message of theirs handed out,
    // a request answered or anything else), then the others. A flood that
    // holds its places with messages of any kind, or with requests already
    // answered, makes room for a newcomer, and its own new connections, once
    // heard, go before a joiner still sending. Only a connection awaiting the
    // answer to its request stays. The list is in accepting order.
    for (const bool heardOnly : {true, false}) {
        for (auto it = m_peers.begin(); it != m_peers.end() && count >= m_limits.maxUnadmittedPeers; ++it) {
            if (!waiting(*it) || AwaitsAnswer(*it)) continue;
            if (heardOnly && (*it)->firstMessage == Socket::FIRST_NOT_YET) continue;
            QueueEndedClose(*it);
            --count;
        }
    }
    return count < m_limits.maxUnadmittedPeers;
}

bool Kiv_Session::AwaitsAnswer(const Socket* peer) const {
    // Its request waits for dispatch or is being handled: the queue counts
    // a message against its connection until the callback is done with it.
    return m_limits.admissionRequestType >= 0 && peer->firstMessage == Socket::FIRST_IS_REQUEST &&
           peer->account->bytes.load(std::memory_order_acquire) > 0;
}

void Kiv_Session::ListReaders(PassState& state) {
    state.candidates.clear();
    for (std::list<Socket*>* entries : {&m_sockets, &m_peers}) {
        for (Socket* entry : *entries) {
            if (!entry->HasMode(MODE_THREAD_RECEIVES) || entry->closing.load(std::memory_order_acquire) ||
                entry->handle == OS::INVALID_SOCKET_HANDLE || entry->endedAtMs > 0.0)
                continue;
            // A stream that is neither connected nor listening has nothing to
            // read; reading it would take the outcome of its connect.
            const bool listening = entry->IsStream() && !entry->connected.load(std::memory_order_acquire);
            if (listening && !OS::IsListeningSocket(entry->handle)) continue;
            state.candidates.push_back({entry, listening});
        }
    }
    if (state.candidates.empty()) return;

    // Past the budget nothing is read and no connection taken in until the
    // user has dispatched some; a socket past its own budget waits likewise.
    const bool overBudget = m_queue.GetQueuedBytes() >= m_limits.receiveBudgetBytes;
    const size_t count = state.candidates.size();
    const size_t first = state.turn++ % count;
    for (size_t i = 0; i < count; ++i) {
        const auto& [entry, listening] = state.candidates[(first + i) % count];
        if (overBudget) continue;
        if (!listening) {
            entry->oneAtATime = m_limits.admissionTimeoutMs > 0 && entry->acceptedPeer.load(std::memory_order_acquire) &&
                                !entry->admitted;
            if (ReceiveAllowance(entry) <= 0) continue;
        }
        state.Add(state.readers, entry, SET_READ);
        if (entry->holdsMessages) state.holdsMessages = true;
    }
}

int64_t Kiv_Session::ReceiveAllowance(const Socket* entry) const {
    const int64_t own = entry->account->bytes.load(std::memory_order_acquire);
    const int64_t allowance =
        std::min(m_limits.socketReceiveBudgetBytes - own, m_limits.receiveBudgetBytes - m_queue.GetQueuedBytes());
    // A connection not admitted yet has one thing to say, its request: the
    // rest of what it sends waits with it until that has been dispatched, so
    // that connections which never join cost the step one message each.
    if (entry->oneAtATime) return own > 0 ? 0 : std::min<int64_t>(allowance, 1);
    return allowance;
}

void Kiv_Session::ReadSocket(Socket* entry, PAL::Thread* thread, bool readable) {
    // Checked again for each socket and each message: what the pass's
    // earlier reads queued counts, and a read of many small messages stops
    // within one message of the budget as one of a few large ones does.
    const int64_t allowance = ReceiveAllowance(entry);
    const bool listening = entry->IsStream() && !entry->connected.load(std::memory_order_acquire);
    if (allowance <= 0 && !listening) return;
    if (entry->connected.load(std::memory_order_acquire)) {
        MessageList messages;
        bool holds = false;
        const bool ended = ReadStream(entry->handle, messages, {allowance, EVENT_CHARGE_BYTES, readable}, &holds);
        entry->holdsMessages = holds && !ended;
        // A connection waiting to be admitted has one message out at a time.
        // Only its first can be the request that keeps its place: a
        // connection refused once may ask again, but not hold a place by
        // asking without pause.
        if (entry->oneAtATime && !messages.empty()) {
            const bool request = entry->firstMessage == Socket::FIRST_NOT_YET && messages.size() == 1 &&
                                 GetFrameType(messages.front()) == m_limits.admissionRequestType;
            entry->firstMessage = request ? Socket::FIRST_IS_REQUEST : Socket::FIRST_PASSED;
        }
        // Whole messages that came before an end or a broken header still
        // reach the user, in order.
        for (uint8_t* message : messages) {
            Event received(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, entry->peerAddress,
                           message, 0);
            PostReceived(entry, received, thread);
        }
        if (ended) EndStream(entry);
        return;
    }
    if (OS::IsListeningSocket(entry->handle)) {
        AcceptConnection(entry, thread);
        return;
    }

    int32_t waiting = OS::GetPendingByteCount(entry->handle);
    if (waiting <= 0) waiting = 1;
    waiting = std::min(waiting, MAX_FRAME_LENGTH);
    if (!PAL::ThreadManager::LockMutex(entry->receiveMutex)) return;
    OS::SocketAddress from{};
    int32_t received = -1;
    bool grown = entry->EnsureBuffer(static_cast<uint32_t>(waiting), BUFFER_RECEIVE);
    if (grown) received = OS::ReceiveDatagram(entry->handle, entry->receiveBuffer, waiting, from);
    const OS::SocketError error = received < 0 ? OS::GetLastSocketError() : OS::SocketError::None;
    // A datagram shorter than its header, or whose length field disagrees
    // with its size, is dropped.
    uint8_t* message = received > 0 ? CutDatagram(entry->receiveBuffer, received) : nullptr;
    PAL::ThreadManager::UnlockMutex(entry->receiveMutex);
    if (!grown) return;

    if (received <= 0) {
        if (entry->socketId == SOCKET_ID_SERVER_DATAGRAM) return;
        // An empty datagram is only a short one; for a stream, 0 is its end.
        const bool ended = received == 0 ? entry->IsStream() : error == OS::SocketError::ConnectionReset;
        if (ended) CloseEnded(entry);
        return;
    }
    if (!message) return;
    Address sender;
    sender.SetSocketAddress(from);
    sender.UpdateText();
    Event event(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, sender, message, 0);
    PostReceived(entry, event, thread);
}

void Kiv_Session::AcceptConnection(Socket* listener, PAL::Thread* thread) {
    int taken = 0;
    int discarded = 0;
    while (taken < kAcceptsPerPass && discarded < kDiscardsPerPass) {
        switch (AcceptOne(listener, thread)) {
            case AcceptOutcome::Taken: ++taken; break;
            case AcceptOutcome::Discarded: ++discarded; break;
            case AcceptOutcome::None: return;
        }
    }
}

Kiv_Session::AcceptOutcome Kiv_Session::AcceptOne(Socket* listener, PAL::Thread* thread) {
    Address peer;
    OS::SocketAddress from{};
    const OS::SocketHandle handle =
        OS::AcceptOnSocket(listener->handle, from, listener->HasOption(OPTION_NON_BLOCKING));
    if (handle == OS::INVALID_SOCKET_HANDLE) {
        // Another caller may have taken the connection first; only a real
        // failure is reported.
        if (OS::GetLastSocketError() == OS::SocketError::WouldBlock) return AcceptOutcome::None;
        Event failed(EVENT_CONNECTION_ACCEPTED, this, m_callback, listener->socketId, nullptr, peer, nullptr,
                     EVENT_FLAG_FAILED);
        PostFromThread(failed, thread);
        return AcceptOutcome::None;
    }
    // Where connections wait to be admitted, one that ended before it said
    // anything (a flood of connects reset at once) is nobody's: it is closed
    // here, unreported, at the cost of a few system calls. Entries, locks and
    // events are kept for connections that may yet join, and the accept
    // queue is emptied faster than such a flood fills it.
    if (m_limits.admissionTimeoutMs > 0 && OS::HasStreamEndedUnheard(handle)) {
        OS::CloseSocketHandle(handle);
        return AcceptOutcome::Discarded;
    }
    peer.SetSocketAddress(from);
    peer.UpdateText();
    DropStreamReassembler(handle);

    Socket* entry = nullptr;
    try {
        entry = new (__FILE__, __LINE__) Socket();
    } catch (const std::bad_alloc&) {
    }
    bool ok = entry != nullptr;
    if (ok) {
        entry->handle = handle;
        entry->type = SOCKET_TYPE_STREAM;
        entry->socketId = listener->socketId;
        entry->mode.store(listener->mode.load(std::memory_order_acquire), std::memory_order_release);
        entry->options = listener->options;
        entry->localAddress = listener->localAddress;
        entry->acceptedPeer.store(1, std::memory_order_release);
        entry->connected.store(1, std::memory_order_release);
        entry->peerAddress = peer;
        entry->acceptedAtMs = OS::GetMonotonicMilliseconds();
    }
    // The thread manager's lists change only under the list lock.
    WriteLock();
    if (ok) ok = entry->CreateMutexes(*m_threads);
    if (ok) {
        const bool room = LimitUnadmitted(listener->socketId);
        m_peers.push_back(entry);
        // Every connection waiting has its message in: the newcomer goes.
        if (!room) QueueEndedClose(entry);
    } else if (entry) {
        entry->DestroyMutexes(*m_threads);
    }
    Unlock();
    if (!ok) {
        OS::CloseSocketHandle(handle);
        if (entry) entry->handle = OS::INVALID_SOCKET_HANDLE;
        delete entry;
        Event failed(EVENT_CONNECTION_ACCEPTED, this, m_callback, listener->socketId, nullptr, peer, nullptr,
                     EVENT_FLAG_FAILED);
        PostFromThread(failed, thread);
        return AcceptOutcome::None;
    }
    Event accepted(EVENT_CONNECTION_ACCEPTED, this, m_callback, listener->socketId, entry, peer, nullptr, 0);
    PostFromThread(accepted, thread);
    return AcceptOutcome::Taken;
}

void Kiv_Session::CompleteWrite(Socket* entry, PAL::Thread* thread) {
    if (entry->connecting.load(std::memory_order_acquire)) {
        // The background connect has finished; its outcome waits in the
        // socket's pending error.
        const int32_t error = OS::TakeSocketError(entry->handle);
        if (error != 0) {
            FailConnect(entry, thread);
            return;
        }
        WriteLock();
        Address destination = entry->peerAddress;
        for (auto it = m_connectRequests.begin(); it != m_connectRequests.end(); ++it) {
            if (it->socketId == entry->socketId) {
                destination = it->address;
                m_connectRequests.erase(it);
                break;
            }
        }
        entry->peerAddress = destination;
        entry->connecting.store(0, std::memory_order_release);
        entry->connected.store(1, std::memory_order_release);
        Unlock();
        Event finished(EVENT_CONNECT_FINISHED, this, m_callback, entry->socketId, entry, destination, nullptr, 0);
        PostFromThread(finished, thread);
        return;
    }

    std::list<Event> sends;
    WriteLock();
    for (auto it = m_sendRequests.begin(); it != m_sendRequests.end();) {
        auto next = std::next(it);
        if (it->entry == entry) sends.splice(sends.end(), m_sendRequests, it);
        it = next;
    }
    Unlock();

    bool broken = false;
    for (Event& request : sends) {
        bool ok = !broken && request.buffer;
        if (ok) {
            const int32_t length = GetFrameLength(request.buffer);
            if (entry->IsStream()) {
                ok = entry->connected.load(std::memory_order_acquire) && entry->peerAddress.Equals(request.address);
                // A stream frame joins the connection's outgoing queue, which
                // takes it over: the thread never waits on one peer.
                if (ok) {
                    ok = QueueOnStream(entry, request.buffer, length);
                    broken = !ok;
                    request.DetachBuffer();
                }
            } else {
                ok = entry->SendBytesTo(request.buffer, length, request.address) == length;
            }
        }
        request.ReleaseBuffer();
        Event finished(EVENT_SEND_FINISHED, this, m_callback, entry->socketId, nullptr, request.address, nullptr,
                       ok ? 0 : EVENT_FLAG_FAILED);
        PostFromThread(finished, thread);
    }
    if (!broken && entry->GetOutgoingBytes() > 0) broken = !DrainEntry(entry);
    // Part of a frame may have gone out: the stream cannot go on.
    if (broken) CloseEnded(entry);
}

bool Kiv_Session::QueueOnStream(Socket* entry, uint8_t* frame, int32_t length) {
    if (!PAL::ThreadManager::LockMutex(entry->sendMutex)) {
        ReleaseMessageBuffer(frame);
        return false;
    }
    bool overflow = false;
    const bool queued =
        entry->SendOrQueue(frame, length, m_limits.sendQueueBytes, OS::GetMonotonicMilliseconds(), overflow);
    PAL::ThreadManager::UnlockMutex(entry->sendMutex);
    return queued;
}

bool Kiv_Session::DrainEntry(Socket* entry) {
    if (!PAL::ThreadManager::LockMutex(entry->sendMutex)) return true;
    const bool drained = entry->DrainOutgoing(OS::GetMonotonicMilliseconds());
    PAL::ThreadManager::UnlockMutex(entry->sendMutex);
    return drained;
}

void Kiv_Session::FailConnect(Socket* entry, PAL::Thread* thread) {
    WriteLock();
    // The failure names the peer the socket has stored, not where the
    // attempt went.
    const Address peer = entry->peerAddress;
    for (auto it = m_connectRequests.begin(); it != m_connectRequests.end();) {
        if (it->socketId == entry->socketId) {
            it = m_connectRequests.erase(it);
        } else {
            ++it;
        }
    }
    entry->connecting.store(0, std::memory_order_release);
    entry->connected.store(0, std::memory_order_release);
    Unlock();
    Event failed(EVENT_CONNECT_FINISHED, this, m_callback, entry->socketId, nullptr, peer, nullptr,
                 EVENT_FLAG_FAILED);
    PostFromThread(failed, thread);
}

}  // namespace Network
