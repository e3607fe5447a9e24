/*
 * Keeps a list of the sessions it made, together with the settings and limits each new one gets.
 * CreateSession hands a session those values before calling its Create, and lists it only when
 * Create succeeds. The manager holds one reference to each listed session. DestroySession and
 * DestroyAllSessions give that reference back after closing the session. Startup only sets a flag.
 */
#include "network/Network_Kiv_Network_Manager.h"

#include <algorithm>
#include <new>

#include "network/Network_Kiv_Session.h"

namespace Network {

Kiv_Network_Manager::Kiv_Network_Manager() : m_started(0) {}

Kiv_Network_Manager::~Kiv_Network_Manager() {
    DestroyAllSessions();
    // The platform's sockets need no service start-up; the flag alone is kept.
    m_started = 0;
}

// Only a flag is set; a second call returns false and changes nothing.
bool Kiv_Network_Manager::Startup() {
    if (m_started) return false;
    m_started = 1;
    return true;
}

void Kiv_Network_Manager::SetSessionSettings(const Core::String& localAddress, const Core::String& broadcastAddress,
                                             const Core::String& bindAddress) {
    m_localAddress = localAddress;
    m_broadcastAddress = broadcastAddress;
    m_bindAddress = bindAddress;
}

Kiv_Session* Kiv_Network_Manager::CreateSession(const Core::String& sessionName, const Core::String& password,
                                                bool hasPassword, EventCallback callback, int32_t threadPriority,
                                                bool threadedDispatch, int32_t dispatcherLimit,
                                                uint32_t dispatchSleepMs, uint32_t selectTimeoutMs) {
    Kiv_Session* session;
    try {
        session = new (__FILE__, __LINE__) Kiv_Session();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The manager's own reference; when Create fails, releasing it is the only cleanup done here.
    session->AddReference();
    // The settings must be in place before Create, which resolves the local host from the local
    // address setting.
    session->SetLocalAddressSetting(m_localAddress);
    session->SetBroadcastAddressSetting(m_broadcastAddress);
    session->SetBindAddressSetting(m_bindAddress);
    session->SetLimits(m_limits);
    if (!session->Create(sessionName, password, hasPassword, callback, threadPriority, threadedDispatch,
                         dispatcherLimit, dispatchSleepMs, selectTimeoutMs)) {
        session->ReleaseReference();
        return nullptr;
    }
    // Only sessions whose Create succeeded are listed, so every listed session has a reference to
    // give back.
    m_sessions.push_back(session);
    return session;
}

bool Kiv_Network_Manager::DestroySession(Kiv_Session* session) {
    auto found = std::find(m_sessions.begin(), m_sessions.end(), session);
    // A null or unlisted pointer is refused before any call is made on it.
    if (!session || found == m_sessions.end()) return false;
    // If Close fails, the session is neither unlisted nor released.
    if (!session->Close()) return false;
    m_sessions.erase(found);
    session->ReleaseReference();
    return true;
}

void Kiv_Network_Manager::DestroyAllSessions() {
    // Closing delivers events whose handlers may reach this list; take the
    // sessions out first.
    std::list<Kiv_Session*> sessions;
    sessions.swap(m_sessions);
    for (Kiv_Session* session : sessions) {
        // Close returns false for a session that is already closed; the reference is still given
        // back.
        session->Close();
        session->ReleaseReference();
    }
}

}  // namespace Network
