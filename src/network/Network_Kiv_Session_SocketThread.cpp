// The socket thread of a session: carries out the close, connect and send
// requests its operations leave, watches the sockets with one readiness wait
// per pass, accepts connections, reads streams and datagrams, completes
// background connects and queued sends, and reports through the event queue.

#include <algorithm>

#include "network/Network_Frame.h"
#include "network/Network_Kiv_Session.h"
#include "network/Network_StreamReassembler.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

namespace {

struct Listed {
    Socket* entry;
    int32_t watch;  // index into the watches; -1 when its set was full
};

enum WatchSet { SET_READ, SET_WRITE, SET_ERROR };

}  // namespace

struct Kiv_Session::PassState {
    Core::Timer timer;
    double oversleep = 0.0;
    std::vector<OS::SocketWatch> watches;
    std::vector<Listed> readers, writers, errorWatchers;
    size_t setSizes[3] = {0, 0, 0};

    void Clear() {
        watches.clear();
        readers.clear();
        writers.clear();
        errorWatchers.clear();
        setSizes[0] = setSizes[1] = setSizes[2] = 0;
    }

    // Lists the entry; its handle joins the set unless the set is full.
    void Add(std::vector<Listed>& list, Socket* entry, WatchSet set) {
        for (const Listed& listed : list)
            if (listed.entry == entry) return;
        int32_t index = -1;
        for (size_t i = 0; i < watches.size(); ++i)
            if (watches[i].handle == entry->handle) index = static_cast<int32_t>(i);
        bool* flag = nullptr;
        if (index >= 0) {
            OS::SocketWatch& w = watches[static_cast<size_t>(index)];
            flag = set == SET_READ ? &w.watchRead : set == SET_WRITE ? &w.watchWrite : &w.watchError;
        }
        if (!flag || !*flag) {
            if (setSizes[set] >= MAX_WATCHED_PER_SET) {
                list.push_back({entry, -1});
                return;
            }
            ++setSizes[set];
            if (index < 0) {
                watches.push_back({entry->handle, false, false, false, false, false, false});
                index = static_cast<int32_t>(watches.size() - 1);
            }
            OS::SocketWatch& w = watches[static_cast<size_t>(index)];
            (set == SET_READ ? w.watchRead : set == SET_WRITE ? w.watchWrite : w.watchError) = true;
        }
        list.push_back({entry, index});
    }

    bool Found(const Listed& listed, WatchSet set) const {
        if (listed.watch < 0) return false;
        const OS::SocketWatch& w = watches[static_cast<size_t>(listed.watch)];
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
    if (!m_queue.Push(event, thread)) event.ReleaseBuffer();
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

    // Readers, unless the user has fallen far behind with the events.
    if (m_queue.GetQueuedCount() < MAX_QUEUED_EVENTS) {
        for (std::list<Socket*>* entries : {&m_sockets, &m_peers}) {
            for (Socket* entry : *entries) {
                if (!entry->HasMode(MODE_THREAD_RECEIVES) || entry->closing.load(std::memory_order_acquire) ||
                    entry->handle == OS::INVALID_SOCKET_HANDLE)
                    continue;
                // A stream that is neither connected nor listening has nothing
                // to read; reading it would take the outcome of its connect.
                if (entry->IsStream() && !entry->connected.load(std::memory_order_acquire) &&
                    !OS::IsListeningSocket(entry->handle))
                    continue;
                state.Add(state.readers, entry, SET_READ);
            }
        }
    }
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
    const int64_t timeoutMs = std::min<int64_t>(int64_t(m_selectTimeout / 1000) * 1000 + m_selectTimeout, INT32_MAX);
    const int32_t ready = OS::WaitForSockets(state.watches.data(), state.watches.size(), static_cast<int32_t>(timeoutMs));
    if (ready <= 0) return true;

    for (const Listed& reader : state.readers)
        if (state.Found(reader, SET_READ)) ReadSocket(reader.entry, thread);
    for (const Listed& writer : state.writers)
        if (state.Found(writer, SET_WRITE)) CompleteWrite(writer.entry, thread);
    for (const Listed& watcher : state.errorWatchers)
        if (state.Found(watcher, SET_ERROR) && watcher.entry->connecting.load(std::memory_order_acquire))
            FailConnect(watcher.entry, thread);
    return true;
}

void Kiv_Session::ReadSocket(Socket* entry, PAL::Thread* thread) {
    if (entry->connected.load(std::memory_order_acquire)) {
        MessageList messages;
        const bool ended = ReadStream(entry->handle, messages);
        // Whole messages that came before an end or a broken header still
        // reach the user, in order.
        for (uint8_t* message : messages) {
            Event received(EVENT_MESSAGE_RECEIVED, this, m_callback, entry->socketId, entry, entry->peerAddress,
                           message, 0);
            PostFromThread(received, thread);
        }
        if (ended) CloseEnded(entry);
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
    PostFromThread(event, thread);
}

void Kiv_Session::AcceptConnection(Socket* listener, PAL::Thread* thread) {
    Address peer;
    OS::SocketAddress from{};
    const OS::SocketHandle handle =
        OS::AcceptOnSocket(listener->handle, from, listener->HasOption(OPTION_NON_BLOCKING));
    if (handle == OS::INVALID_SOCKET_HANDLE) {
        // Another caller may have taken the connection first; only a real
        // failure is reported.
        if (OS::GetLastSocketError() == OS::SocketError::WouldBlock) return;
        Event failed(EVENT_CONNECTION_ACCEPTED, this, m_callback, listener->socketId, nullptr, peer, nullptr,
                     EVENT_FLAG_FAILED);
        PostFromThread(failed, thread);
        return;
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
    }
    // The thread manager's lists change only under the list lock.
    WriteLock();
    if (ok) ok = entry->CreateMutexes(*m_threads);
    if (ok) {
        m_peers.push_back(entry);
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
        return;
    }
    Event accepted(EVENT_CONNECTION_ACCEPTED, this, m_callback, listener->socketId, entry, peer, nullptr, 0);
    PostFromThread(accepted, thread);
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
                if (ok && !entry->SendWhole(request.buffer, length, STALL_LIMIT_MS)) ok = false, broken = true;
            } else {
                ok = entry->SendBytesTo(request.buffer, length, request.address) == length;
            }
        }
        request.ReleaseBuffer();
        Event finished(EVENT_SEND_FINISHED, this, m_callback, entry->socketId, nullptr, request.address, nullptr,
                       ok ? 0 : EVENT_FLAG_FAILED);
        PostFromThread(finished, thread);
    }
    // Part of a frame may have gone out: the stream cannot go on.
    if (broken) CloseEnded(entry);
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
