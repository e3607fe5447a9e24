/*
 * Packs a player into the 22 + n byte record that session messages carry, reads it back, and picks
 * the keyboard and mouse that drive the player. IsValidRecord gates ReadRecord, so bytes that fail
 * the check change nothing. The local flag, devices, ready flag and ping time are not part of the
 * record, so they are set only on this side.
 */
#include "network/Brimwork_KivPlayer.h"

#include <cstring>

#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Brimwork_NetPayload.h"
#include "network/Network_Frame.h"

namespace Brimwork {

namespace {
// The id fills bytes 0-3 and the host flag byte 4, so the address spans bytes 5-20 and the name
// starts at 21.
constexpr int32_t kAddressOffset = 5;
constexpr int32_t kAddressSize = 16;
}  // namespace

KivPlayer::KivPlayer() : m_id(0), m_local(0), m_host(0), m_ready(0), m_pingTime(0.0) {}

KivPlayer::KivPlayer(const Core::String& name, bool local, bool host, const Network::Address& address)
    : m_name(name), m_id(0), m_local(local ? 1 : 0), m_host(host ? 1 : 0), m_ready(0), m_pingTime(0.0) {
    m_address.Assign(address);
}

KivPlayer::~KivPlayer() = default;

Input::Keyboard* KivPlayer::GetKeyboard() const {
    // The program's own host player reads the global devices. Every other player gets its remote
    // pointers, which stay null until SetRemoteDevices is called.
    if (m_local && m_host) return Input::Keyboard::GetInstance();
    return m_keyboard.Get();
}

Input::Mouse* KivPlayer::GetMouse() const {
    if (m_local && m_host) return Input::Mouse::GetInstance();
    return m_mouse.Get();
}

void KivPlayer::SetRemoteDevices(Input::Keyboard* keyboard, Input::Mouse* mouse) {
    m_keyboard = keyboard;
    m_mouse = mouse;
}

// For the name "Ann": 22 + 3 = 25 bytes.
int32_t KivPlayer::GetRecordSize() const { return MIN_RECORD_SIZE + static_cast<int32_t>(CTextLength(m_name)); }

// Copying the name only up to its first NUL and writing one terminator keeps the result valid for
// IsValidRecord: "Ann" lands at bytes 21-23 and its NUL at byte 24.
void KivPlayer::WriteRecord(uint8_t* out) const {
    Network::WriteLittleEndianInt32(out, m_id);
    out[4] = m_host;
    std::memcpy(out + kAddressOffset, m_address.GetSocketAddress().bytes, kAddressSize);
    const size_t length = CTextLength(m_name);
    std::memcpy(out + RECORD_NAME_OFFSET, m_name.data(), length);
    out[RECORD_NAME_OFFSET + length] = 0;
}

// Writes after whatever out already holds, so successive calls pack records back to back.
void KivPlayer::AppendRecord(std::vector<uint8_t>& out) const {
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(GetRecordSize()));
    WriteRecord(out.data() + start);
}

// With size 25, byte 24 must be 0, and memchr over bytes 21-24 must first hit a NUL there; a NUL
// inside the name at byte 22 rejects the record.
bool KivPlayer::IsValidRecord(const uint8_t* record, int32_t size) {
    if (!record || size < MIN_RECORD_SIZE || record[size - 1] != 0) return false;
    // The first NUL of the name ends the record.
    return std::memchr(record + RECORD_NAME_OFFSET, 0, static_cast<size_t>(size - RECORD_NAME_OFFSET)) ==
           record + size - 1;
}

bool KivPlayer::ReadRecord(const uint8_t* record, int32_t size) {
    if (!IsValidRecord(record, size)) return false;
    m_id = Network::ReadLittleEndianInt32(record);
    m_host = record[4];
    OS::SocketAddress address;
    std::memcpy(address.bytes, record + kAddressOffset, kAddressSize);
    m_address.SetSocketAddress(address);
    m_address.UpdateText();
    // size - 22 is the name's length without its NUL.
    m_name = Core::String(std::string_view(reinterpret_cast<const char*>(record + RECORD_NAME_OFFSET),
                                           static_cast<size_t>(size - MIN_RECORD_SIZE)));
    return true;
}

}  // namespace Brimwork
