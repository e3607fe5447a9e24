#pragma once
// Starts and stops the platform's socket service and owns the sessions made
// through it. The settings given here reach every session it creates before
// the session resolves its local host.

#include <cstdint>
#include <list>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_Event.h"
#include "network/Network_SessionLimits.h"

namespace Network {

class Kiv_Session;

class Kiv_Network_Manager : public Core::Object {
public:
    Kiv_Network_Manager();
    // Destroys every session; ends the socket service when it started it.
    ~Kiv_Network_Manager() override;
    Kiv_Network_Manager(const Kiv_Network_Manager&) = delete;
    Kiv_Network_Manager& operator=(const Kiv_Network_Manager&) = delete;

    // False when already started.
    bool Startup();
    bool IsStarted() const { return m_started != 0; }

    // The session settings (see Kiv_Session): local address, broadcast
    // address and bind address.
    void SetSessionSettings(const Core::String& localAddress, const Core::String& broadcastAddress,
                            const Core::String& bindAddress);

    // The limits every session made from now on gets (see SessionLimits).
    void SetSessionLimits(const SessionLimits& limits) { m_limits = limits; }

    // A created session, listed here, or null.
    Kiv_Session* CreateSession(const Core::String& sessionName, const Core::String& password, bool hasPassword,
                               EventCallback callback, int32_t threadPriority, bool threadedDispatch,
                               int32_t dispatcherLimit, uint32_t dispatchSleepMs, uint32_t selectTimeoutMs);
    // Closes and destroys a listed session; false for one not listed or that
    // was no longer created (it then stays listed).
    bool DestroySession(Kiv_Session* session);
    void DestroyAllSessions();
    size_t GetSessionCount() const { return m_sessions.size(); }

private:
    uint8_t m_started;
    std::list<Kiv_Session*> m_sessions;
    Core::String m_localAddress;
    Core::String m_broadcastAddress;
    Core::String m_bindAddress;
    SessionLimits m_limits;
};

}  // namespace Network
