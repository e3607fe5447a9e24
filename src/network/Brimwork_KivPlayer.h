#pragma once
// A participant of a network session: its name, the id the server gave it,
// whether it is this program's own player or the host's, the address its
// stream and datagrams use, and on a hosting server the remote keyboard and
// mouse that its input messages drive. Players travel as a packed record of
// 22 + n bytes: int32 id, host flag byte, the 16-byte socket address, the
// name as C text.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_Address.h"

namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input

namespace Brimwork {

class KivPlayer : public Core::Object {
public:
    static constexpr int32_t RECORD_NAME_OFFSET = 21;
    // An empty name: the header and the name's NUL.
    static constexpr int32_t MIN_RECORD_SIZE = 22;

    KivPlayer();
    KivPlayer(const Core::String& name, bool local, bool host, const Network::Address& address);
    ~KivPlayer() override;

    int32_t PushToLua(lua_State* state) override;
    const char* GetClassName() const override { return "KivPlayer"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(KivPlayer)); }

    // The live devices for this program's own host player; the remote ones
    // given by a hosting server otherwise (none on a client).
    Input::Keyboard* GetKeyboard() const;
    Input::Mouse* GetMouse() const;
    Input::Keyboard* GetRemoteKeyboard() const { return m_keyboard.Get(); }
    Input::Mouse* GetRemoteMouse() const { return m_mouse.Get(); }
    void SetRemoteDevices(Input::Keyboard* keyboard, Input::Mouse* mouse);

    // 22 + the name's length up to its first NUL.
    int32_t GetRecordSize() const;
    // Writes the record at the start of out, which holds GetRecordSize bytes.
    void WriteRecord(uint8_t* out) const;
    // Appends the record.
    void AppendRecord(std::vector<uint8_t>& out) const;
    // A record is at least 22 bytes and its name's NUL is its last byte.
    static bool IsValidRecord(const uint8_t* record, int32_t size);
    // Reads id, host flag, address (its text rebuilt) and name from a valid
    // record; false, changing nothing, for any other bytes. The local flag,
    // devices, ready flag and ping time keep their values.
    bool ReadRecord(const uint8_t* record, int32_t size);

    // Copies the address with its text as given.
    void SetAddress(const Network::Address& address) { m_address.Assign(address); }
    const Network::Address& GetAddress() const { return m_address; }

    int32_t GetPlayerID() const { return m_id; }
    void SetPlayerID(int32_t id) { m_id = id; }
    const Core::String& GetName() const { return m_name; }
    bool IsLocal() const { return m_local != 0; }
    bool IsHost() const { return m_host != 0; }
    void SetHost(bool host) { m_host = host ? 1 : 0; }
    bool IsReady() const { return m_ready != 0; }
    void SetReady(bool ready) { m_ready = ready ? 1 : 0; }
    double GetPingTime() const { return m_pingTime; }
    void SetPingTime(double milliseconds) { m_pingTime = milliseconds; }

    // Script bindings: each pushes one value.
    int32_t GetName(lua_State* state);
    int32_t IsLocal(lua_State* state);
    int32_t IsHost(lua_State* state);
    int32_t GetID(lua_State* state);
    int32_t GetPingTime(lua_State* state);

private:
    Core::SmartPointer<Input::Keyboard> m_keyboard;
    Core::SmartPointer<Input::Mouse> m_mouse;
    Core::String m_name;
    int32_t m_id;
    uint8_t m_local;
    uint8_t m_host;
    Network::Address m_address;
    uint8_t m_ready;
    double m_pingTime;
};

}  // namespace Brimwork
