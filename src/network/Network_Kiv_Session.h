#pragma once
// One network session of the socket engine: the local host's identity, the
// sockets its user opened (each under an id of the user's choosing), the
// connections accepted on listening sockets, the socket thread that watches
// them, and the event queue that reports to the user's callback.
//
// Locks: the socket-list lock comes before an entry's use mutex; an entry's
// receive and send mutexes are taken only with the list lock released; the
// event queue's mutex is never held while the callback runs. Only the socket
// thread (and Close) closes handles and removes entries, and only once no
// operation holds a use on them.

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "core/Core_Timer.h"
#include "network/Network_Address.h"
#include "network/Network_Event.h"
#include "network/Network_EventQueue.h"
#include "network/Network_SessionLimits.h"
#include "network/Network_Socket.h"

namespace PAL {
class Thread;
class ThreadManager;
struct Mutex;
struct ReadWriteLock;
struct Condition;
}  // namespace PAL

namespace Network {

using EventList = std::vector<Event>;
class Kiv_Broadcast_Data;

class Kiv_Session : public Core::Object {
public:
    // A synchronous receive waits without limit unless told otherwise.
    static constexpr int32_t WAIT_FOREVER = -1;
    // How long the rest of a split message on a non-blocking socket may
    // wait for the peer before the connection counts as broken.
    static constexpr int32_t STALL_LIMIT_MS = 1000;
    // What a received message is charged beyond its bytes: the event that
    // carries it and the allocations around it.
    static constexpr int64_t EVENT_CHARGE_BYTES = 256;

    Kiv_Session();
    ~Kiv_Session() override;

    // Settings, read by Create: the local address (a dotted address or a
    // host name; empty looks up the machine's host name).
    void SetLocalAddressSetting(const Core::String& address) { m_localAddressSetting = address; }
    // Where a broadcast goes (a dotted address; empty: derived from the
    // local address by the broadcast's address class). A discovery socket
    // binds to it when set, so that it hears exactly those broadcasts.
    void SetBroadcastAddressSetting(const Core::String& address) { m_broadcastAddressSetting = address; }
    // The address sockets bind to where no address is given (the broadcast
    // sender, the discovery socket without a broadcast address); empty or
    // "0.0.0.0" is every interface.
    void SetBindAddressSetting(const Core::String& address) { m_bindAddressSetting = address; }
    // The bind address setting as an address with the port (any interface
    // when the setting is empty or not a dotted address).
    Address GetBindAddress(uint16_t port) const;
    // The limits; set before Create (the socket thread reads them).
    void SetLimits(const SessionLimits& limits) { m_limits = limits; }
    const SessionLimits& GetLimits() const { return m_limits; }
    // A pointer the session keeps for its user's callback.
    void SetUserData(void* data) { m_userData = data; }
    void* GetUserData() const { return m_userData; }

    bool Create(const Core::String& sessionName, const Core::String& password, bool hasPassword, EventCallback callback,
                int32_t threadPriority, bool threadedDispatch, int32_t dispatcherLimit, uint32_t dispatchSleepMs,
                uint32_t selectTimeoutMs);
    bool ResolveLocalHost();

    // A new entry bound to localAddress, or null (an id already open, or a
    // failure of the platform; such an entry is closed again by the socket
    // thread, which then posts its kind 6).
    Socket* OpenSocket(int32_t socketId, int32_t socketType, const Address& localAddress, int32_t mode,
                       int32_t options);
    // Queues the close of a socket (true only when it was queued); waiting
    // returns once the socket thread has removed it.
    bool CloseSocket(int32_t socketId, bool wait);
    // The same for a connection accepted on a listening socket.
    bool Disconnect(int32_t socketId, const Address& peerAddress, bool wait);
    // A socket with the NonBlocking option connects in the background (kind
    // 2 tells the outcome). Otherwise the call waits for the connection, at
    // most timeoutMs when that is not negative; the socket keeps its mode.
    bool Connect(int32_t socketId, const Address& destination, int32_t timeoutMs = WAIT_FOREVER);
    // Lets an accepted connection stay beyond the admission time-out; false
    // when no open connection of the listening socket has that address.
    bool AdmitPeer(int32_t socketId, const Address& peerAddress);
    // Frames [type][length + 8][data] and sends it to destination (the
    // connection's peer, an accepted peer of a listening socket, or any
    // address for a datagram). It never waits on the peer: what a stream's
    // peer does not take at once waits in the connection's outgoing queue
    // for the socket thread. A stream that broke, or whose queue would pass
    // its limit, fails the send and is closed.
    bool Send(int32_t socketId, int32_t messageType, const void* data, int32_t length, const Address& destination,
              int32_t* sentCount);
    // Reads every whole message waiting on a socket the socket thread does
    // not watch, as kind-3 events appended to out. waitLimitMs bounds each
    // wait for the peer (WAIT_FOREVER: the socket's mode decides). out may
    // hold messages even when the stream turned out broken; hand it to
    // DeliverEvents or FreeEvents in every case.
    bool Receive(int32_t socketId, EventList& out, int32_t waitLimitMs = WAIT_FOREVER);
    // Calls the callback of each event in order (a message whose callback
    // answers false keeps its buffer with the callback), then empties out.
    void DeliverEvents(EventList& events);
    // Releases every buffer still in the list and empties it.
    void FreeEvents(EventList& events);

    bool Listen(int32_t socketId, int32_t backlog);
    // Opens socket id 2 as a watched, non-blocking stream on address and
    // listens on it.
    bool StartListening(const Address& address, int32_t backlog);
    bool StopListening(bool wait);

    bool SetSocketMode(int32_t socketId, int32_t mode);
    bool GetLocalAddress(int32_t socketId, Address& out);
    bool GetPeerAddress(int32_t socketId, Address& out);

    void DispatchEvents(uint32_t budgetMs, uint32_t idleBudgetMs, int32_t* delivered, int32_t* remaining) {
        m_queue.DispatchEvents(budgetMs, idleBudgetMs, delivered, remaining);
    }

    // Broadcast discovery. A broadcast sends [type][length + 8][data] from
    // socket id 0 to the broadcast address on port every intervalMs, from a
    // thread of its own, until the session closes; one per session.
    bool StartBroadcast(uint16_t port, int32_t addressClass, uint32_t intervalMs, int32_t messageType,
                        const void* data, int32_t length, int32_t threadPriority);
    // Replaces the payload from the next send on.
    bool SetBroadcastData(const void* data, int32_t length);
    // Socket id 1: a watched datagram socket on port that hears broadcasts.
    bool OpenDiscoverySocket(uint16_t port);
    bool StopDiscovery(bool wait);
    // The destination of a broadcast from localIPv4 by address class: 1 sets
    // the last byte to 255, 2 the last two, 3 the last three, any other
    // value gives 255.255.255.255.
    static uint32_t BroadcastIPv4(uint32_t localIPv4, int32_t addressClass);
    bool IsBroadcasting() const { return m_broadcastThread != nullptr; }

    // Stops the threads, closes every socket (kind 6 each, then kind 7 for
    // each accepted connection, through the queue, delivered here), then
    // delivers kind 8. False when the session was not created.
    bool Close();

    const Core::String& GetLocalAddressText() const { return m_localAddressText; }
    const Address& GetLocalHostAddress() const { return m_localAddress; }
    const Core::String& GetHostName() const { return m_hostName; }
    const Core::String& GetSessionName() const { return m_sessionName; }
    bool HasPassword() const { return m_hasPassword != 0; }
    const Core::String& GetPassword() const { return m_password; }
    bool IsCreated() const { return m_created.load(std::memory_order_acquire) != 0; }
    bool IsListening() const { return m_listening != 0; }
    EventQueue& GetEventQueue() { return m_queue; }
    // Entries open in the socket list and the peer list (closing ones too).
    size_t GetSocketCount();
    size_t GetPeerCount();

private:
    struct PassState;

    static void SocketThreadBody(PAL::Thread* thread);
    static void BroadcastThreadBody(PAL::Thread* thread);
    // One pass of the socket thread; false once it has ended.
    bool RunSocketPass(PAL::Thread* thread, PassState& state);
    // readable: the handle has something (a socket holding whole messages
    // is cut without it).
    void ReadSocket(Socket* entry, PAL::Thread* thread, bool readable);
    // What the entry's next read may queue: its own budget's rest and the
    // session's, whichever is smaller; one message for a connection waiting
    // to be admitted that has none waiting.
    int64_t ReceiveAllowance(const Socket* entry) const;
    void AcceptConnection(Socket* listener, PAL::Thread* thread);
    void CompleteWrite(Socket* entry, PAL::Thread* thread);
    // Sends what waits in the entry's outgoing queue; false when the stream
    // broke.
    bool DrainEntry(Socket* entry);
    // A stream frame to target through its outgoing queue (see Send);
    // SendOnStream closes a stream that broke or overflowed, QueueOnStream
    // (which takes the owned frame over) leaves that to its caller.
    bool SendOnStream(Socket* target, int32_t messageType, const void* data, int32_t length);
    bool QueueOnStream(Socket* target, uint8_t* frame, int32_t length);
    // Connections taken from the listening socket's queue, up to a number per
    // pass. AcceptOne: Taken, Discarded (it had ended unheard and is closed),
    // or None once none waits or accepting failed.
    enum class AcceptOutcome { None, Taken, Discarded };
    AcceptOutcome AcceptOne(Socket* listener, PAL::Thread* thread);
    // A received message, charged to the entry's account.
    void PostReceived(Socket* entry, Event& event, PAL::Thread* thread);
    // Under the list lock, in a pass: closes connections that waited too
    // long to be admitted or whose outgoing bytes stalled, and peers that
    // ended their stream once nothing of them waits, and lists the entries
    // to watch.
    void CloseOverdue(double nowMs);
    // Under the list lock: makes room for one more unadmitted connection of
    // the listening socket by closing the oldest ones not awaiting the answer
    // to their request, those that have had a whole message handed out
    // first; false when no room could be made.
    bool LimitUnadmitted(int32_t socketId);
    // Whether a waiting connection's request to be admitted waits for
    // dispatch or is being handled.
    bool AwaitsAnswer(const Socket* peer) const;
    // A stream the socket thread read to its end: an accepted peer is read
    // no more and closed once nothing of it waits (CloseOverdue); any other
    // socket is closed.
    void EndStream(Socket* entry);
    // Under the list lock: a close of the entry without waiting.
    void QueueEndedClose(Socket* entry);
    // Under the list lock: the entries to read this pass, in a turning
    // order; none past the receive budget, no socket past its own.
    void ListReaders(PassState& state);
    void FailConnect(Socket* entry, PAL::Thread* thread);
    // Closes an entry whose stream ended or broke, without waiting.
    void CloseEnded(Socket* entry);
    void PostFromThread(Event& event, PAL::Thread* thread);

    // Under the list lock.
    Socket* FindSocket(int32_t socketId) const;
    Socket* FindPeer(int32_t socketId, const Address& peerAddress) const;
    void QueueClose(Socket* entry, uint8_t flag, const Address& address, std::atomic<uint8_t>* done);
    bool HasConnectRequest(int32_t socketId) const;
    // Takes the read lock: the open entry with the id, with one use taken for
    // the caller, and its peer address when asked; null when there is none.
    Socket* TakeSocket(int32_t socketId, Address* peerAddress);

    bool ReadLock();
    bool WriteLock();
    void Unlock();
    // The list lock, the end mutex and the end condition.
    void DestroyLocks();

    // CloseSocket (peer false) and Disconnect (peer true).
    bool RequestClose(bool peer, int32_t socketId, const Address& address, bool wait);

    bool ReceiveStream(Socket* entry, const Address& peer, EventList& out, int32_t waitLimitMs);
    bool ReceiveFromPeers(int32_t socketId, bool nonBlocking, EventList& out, int32_t waitLimitMs);
    bool ReceiveDatagrams(Socket* entry, EventList& out, int32_t waitLimitMs);
    // Cuts the received bytes into messages, reading the rest of a message
    // that extends beyond them within what remains of the wait; false when
    // the stream is broken.
    bool WalkStream(Socket* entry, const Address& peer, const uint8_t* bytes, int32_t count, EventList& out,
                    const WaitBudget& wait);

    EventQueue m_queue;
    PAL::ThreadManager* m_threads;
    std::atomic<uint8_t> m_created;
    uint8_t m_hasPassword;
    uint8_t m_listening;
    Core::String m_hostName;
    Core::String m_localAddressText;
    Address m_localAddress;
    Core::String m_sessionName;
    Core::String m_password;
    std::list<Socket*> m_sockets;
    std::list<Socket*> m_peers;
    std::list<Event> m_closeRequests;
    std::list<Event> m_connectRequests;
    std::list<Event> m_sendRequests;
    PAL::Thread* m_socketThread;
    PAL::Thread* m_broadcastThread;
    // Owned by the broadcast thread; reached here only while it runs.
    Kiv_Broadcast_Data* m_broadcastData;
    PAL::ReadWriteLock* m_listLock;
    PAL::Mutex* m_endMutex;
    PAL::Condition* m_endCondition;
    bool m_socketThreadEnded;
    uint32_t m_selectTimeout;
    EventCallback m_callback;
    Core::String m_localAddressSetting;
    Core::String m_broadcastAddressSetting;
    Core::String m_bindAddressSetting;
    SessionLimits m_limits;
    void* m_userData;
};

}  // namespace Network
