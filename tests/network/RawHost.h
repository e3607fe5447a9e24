#pragma once
// A host played by the test over plain loopback sockets, for clients that
// must hold out against their host: it takes one client's connection,
// answers its join with the given id, and then sends whatever frames the
// test hands it, in order, on a thread of its own, keeping to the wire
// format and to nothing else. Also the wire pieces such a host sends.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetworkTestSupport.h"
#include "network/Brimwork_NetMessage.h"

namespace NetworkTest {

using Bytes = std::vector<uint8_t>;

inline void PutInt(Bytes& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

inline void PutText(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

inline Bytes FrameOf(int32_t type, const Bytes& payload) {
    Bytes frame(payload.size() + Network::FRAME_HEADER_SIZE);
    Network::WriteFrame(frame.data(), type, payload.data(), static_cast<int32_t>(payload.size()));
    return frame;
}

// A player record: id, host flag, a loopback socket address, the name.
inline Bytes PlayerRecord(int32_t id, bool host, const std::string& name, uint16_t port = 9) {
    Bytes record;
    PutInt(record, id);
    record.push_back(host ? 1 : 0);
    const OS::SocketAddress address = OS::MakeSocketAddress(OS::IPV4_LOOPBACK, port);
    record.insert(record.end(), address.bytes, address.bytes + sizeof(address.bytes));
    PutText(record, name);
    return record;
}

// A text from player `from` to the group with id `group`.
inline Bytes TextPayload(int32_t from, int32_t group, const std::string& text) {
    Bytes payload;
    PutInt(payload, from);
    PutInt(payload, group);
    PutText(payload, text);
    return payload;
}

class RawHost {
public:
    explicit RawHost(int32_t joinAnswer) : m_listener(OS::SOCKET_KIND_STREAM) {
        EXPECT_TRUE(OS::ListenOnSocket(m_listener.Handle(), 4));
        m_thread = std::thread([this, joinAnswer] { Serve(joinAnswer); });
    }
    ~RawHost() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (m_connection != OS::INVALID_SOCKET_HANDLE) OS::CloseSocketHandle(m_connection);
    }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    Network::Address Address() const { return Loopback(m_listener.Port()); }

    // Queued behind what was handed before; sent as the client reads.
    void Send(Bytes frame) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(frame));
        }
        m_changed.notify_all();
    }
    // Once everything handed before has gone, the connection closes.
    void Close() { Send(Bytes()); }
    // Whether everything handed so far has gone (or the connection broke).
    bool Drained() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.empty() && !m_sending;
    }

private:
    void Serve(int32_t joinAnswer) {
        if (!OS::WaitForSocket(m_listener.Handle(), false, 30000)) return;
        OS::SocketAddress peer{};
        m_connection = OS::AcceptOnSocket(m_listener.Handle(), peer, true);
        if (m_connection == OS::INVALID_SOCKET_HANDLE) return;
        // The join request: read whole, answered, not looked at further.
        Bytes request;
        uint8_t buffer[4096];
        while (request.size() < 8 || request.size() < static_cast<size_t>(Network::GetFrameLength(request.data()))) {
            if (Stopped() || !OS::WaitForSocket(m_connection, false, 100)) {
                if (Stopped()) return;
                continue;
            }
            const int32_t got = OS::ReceiveFromSocket(m_connection, buffer, sizeof(buffer));
            if (got <= 0) return;
            request.insert(request.end(), buffer, buffer + got);
        }
        Bytes answer;
        PutInt(answer, joinAnswer);
        if (!SendWhole(FrameOf(Brimwork::NET_MESSAGE_JOIN_RESULT, answer))) return;
        for (;;) {
            Bytes frame;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop) return;
                frame = std::move(m_queue.front());
                m_queue.pop_front();
                m_sending = true;
            }
            const bool sent = !frame.empty() && SendWhole(frame);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sending = false;
            if (!sent) {
                m_queue.clear();
                OS::CloseSocketHandle(m_connection);
                m_connection = OS::INVALID_SOCKET_HANDLE;
                return;
            }
        }
    }
    bool Stopped() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }
    // Every byte, waiting for room while the client reads; false once the
    // test ends or the connection fails.
    bool SendWhole(const Bytes& bytes) {
        size_t offset = 0;
        while (offset < bytes.size()) {
            if (Stopped()) return false;
            const int32_t sent = OS::SendOnSocket(m_connection, bytes.data() + offset,
                                                  static_cast<int32_t>(std::min<size_t>(bytes.size() - offset, 1 << 16)));
            if (sent > 0) {
                offset += static_cast<size_t>(sent);
            } else if (sent < 0 && OS::GetLastSocketError() == OS::SocketError::WouldBlock) {
                OS::WaitForSocket(m_connection, true, 50);
            } else {
                return false;
            }
        }
        return true;
    }

    RawSocket m_listener;
    OS::SocketHandle m_connection = OS::INVALID_SOCKET_HANDLE;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Bytes> m_queue;
    bool m_sending = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace NetworkTest
