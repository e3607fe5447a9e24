// Broadcast discovery of a session: the sender thread that announces a hosted
// session at a fixed interval, and the discovery socket on which searching
// sessions hear the announcements.

#include <cstring>

#include "network/Network_Frame.h"
#include "network/Network_Kiv_Session.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

// What the broadcast thread owns: the sender entry (socket id 0, whose peer
// address is the destination), the frame it sends, and the mutex that keeps
// a payload replacement from tearing a send.
class Kiv_Broadcast_Data : public Core::Object {
public:
    ~Kiv_Broadcast_Data() override { ReleaseMessageBuffer(frame); }

    Socket* sender = nullptr;
    PAL::Mutex* mutex = nullptr;
    uint8_t* frame = nullptr;
    uint32_t interval = 0;
};

uint32_t Kiv_Session::BroadcastIPv4(uint32_t localIPv4, int32_t addressClass) {
    switch (addressClass) {
    case 1: return localIPv4 | 0x000000FFu;
    case 2: return localIPv4 | 0x0000FFFFu;
    case 3: return localIPv4 | 0x00FFFFFFu;
    default: return OS::IPV4_NONE;
    }
}

Address Kiv_Session::GetBindAddress(uint16_t port) const {
    Address address;
    const uint32_t ipv4 =
        m_bindAddressSetting.empty() ? OS::IPV4_ANY : OS::ParseDottedIPv4(m_bindAddressSetting.ToStd().c_str());
    // A setting that is no address binds nowhere in particular rather than
    // to 255.255.255.255.
    address.SetIPv4(ipv4 == OS::IPV4_NONE ? OS::IPV4_ANY : ipv4);
    address.SetPort(port);
    address.UpdateText();
    return address;
}

bool Kiv_Session::StartBroadcast(uint16_t port, int32_t addressClass, uint32_t intervalMs, int32_t messageType,
                                 const void* data, int32_t length, int32_t threadPriority) {
    if (!IsCreated() || m_broadcastThread) return false;
    if (length < 0 || length > MAX_PAYLOAD_LENGTH || (length > 0 && !data)) return false;
    Socket* sender = OpenSocket(SOCKET_ID_BROADCAST, SOCKET_TYPE_DATAGRAM, GetBindAddress(0), 0, OPTIONS_DISCOVERY);
    if (!sender) return false;

    uint8_t* frame = MakeFrame(messageType, data, length);
    if (!frame) {
        CloseSocket(SOCKET_ID_BROADCAST, false);
        return false;
    }
    uint32_t destination = BroadcastIPv4(m_localAddress.GetIPv4(), addressClass);
    if (!m_broadcastAddressSetting.empty()) {
        const uint32_t chosen = OS::ParseDottedIPv4(m_broadcastAddressSetting.ToStd().c_str());
        // 255.255.255.255 parses as "none" too, and is a broadcast address.
        if (chosen != OS::IPV4_NONE || m_broadcastAddressSetting == std::string_view("255.255.255.255"))
            destination = chosen;
    }
    // The sender is not yet seen by any other thread but the socket thread,
    // which reads no peer address of a datagram socket.
    if (WriteLock()) {
        sender->peerAddress = Address();
        sender->peerAddress.SetIPv4(destination);
        sender->peerAddress.SetPort(port);
        sender->peerAddress.UpdateText();
        Unlock();
    }

    Kiv_Broadcast_Data* broadcast = nullptr;
    try {
        broadcast = new (__FILE__, __LINE__) Kiv_Broadcast_Data();
    } catch (const std::bad_alloc&) {
        ReleaseMessageBuffer(frame);
        CloseSocket(SOCKET_ID_BROADCAST, false);
        return false;
    }
    broadcast->AddReference();
    broadcast->sender = sender;
    broadcast->frame = frame;
    broadcast->interval = intervalMs;
    broadcast->mutex = m_threads->CreateMutex(0);
    PAL::Thread* thread = nullptr;
    if (broadcast->mutex)
        thread = m_threads->CreateThread(&BroadcastThreadBody, nullptr, broadcast, threadPriority, false);
    if (!thread) {
        if (broadcast->mutex) m_threads->DestroyMutex(broadcast->mutex);
        broadcast->ReleaseReference();
        CloseSocket(SOCKET_ID_BROADCAST, false);
        return false;
    }
    m_broadcastThread = thread;
    m_broadcastData = broadcast;
    return true;
}

void Kiv_Session::BroadcastThreadBody(PAL::Thread* thread) {
    auto* broadcast = static_cast<Kiv_Broadcast_Data*>(thread->GetUserData());
    for (;;) {
        if (PAL::ThreadManager::LockMutex(broadcast->mutex)) {
            // Leaves still holding the mutex: nobody takes it any more.
            if (thread->IsStopRequested()) break;
            Socket* sender = broadcast->sender;
            if (sender->handle != OS::INVALID_SOCKET_HANDLE && broadcast->frame)
                sender->SendBytesTo(broadcast->frame, GetFrameLength(broadcast->frame), sender->peerAddress);
            PAL::ThreadManager::UnlockMutex(broadcast->mutex);
        } else if (thread->IsStopRequested()) {
            break;
        }
        // Cut short by a stop request; the next lock sees it.
        PAL::ThreadManager::Sleep(broadcast->interval, thread);
    }
    if (PAL::ThreadManager* threads = thread->GetManager()) threads->DestroyMutex(broadcast->mutex);
    broadcast->ReleaseReference();
    thread->SetUserData(nullptr);
}

bool Kiv_Session::SetBroadcastData(const void* data, int32_t length) {
    if (!m_broadcastThread || !m_broadcastData) return false;
    if (length < 0 || length > MAX_PAYLOAD_LENGTH || (length > 0 && !data)) return false;
    Kiv_Broadcast_Data* broadcast = m_broadcastData;
    if (!PAL::ThreadManager::LockMutex(broadcast->mutex)) return false;
    const int32_t total = length + FRAME_HEADER_SIZE;
    bool replaced = true;
    if (total > GetFrameLength(broadcast->frame)) {
        uint8_t* frame = MakeFrame(GetFrameType(broadcast->frame), data, length);
        if (frame) {
            ReleaseMessageBuffer(broadcast->frame);
            broadcast->frame = frame;
        } else {
            replaced = false;
        }
    } else {
        WriteFrame(broadcast->frame, GetFrameType(broadcast->frame), data, length);
    }
    PAL::ThreadManager::UnlockMutex(broadcast->mutex);
    return replaced;
}

bool Kiv_Session::OpenDiscoverySocket(uint16_t port) {
    Address address = GetBindAddress(port);
    if (!m_broadcastAddressSetting.empty()) {
        const uint32_t chosen = OS::ParseDottedIPv4(m_broadcastAddressSetting.ToStd().c_str());
        if (chosen != OS::IPV4_NONE) address.SetIPv4(chosen);
    }
    return OpenSocket(SOCKET_ID_DISCOVERY, SOCKET_TYPE_DATAGRAM, address, MODE_THREAD_RECEIVES, OPTIONS_DISCOVERY) !=
           nullptr;
}

bool Kiv_Session::StopDiscovery(bool wait) { return CloseSocket(SOCKET_ID_DISCOVERY, wait); }

}  // namespace Network
