#include "input/Input_KeyboardImp.h"

#include <algorithm>
#include <cstring>

#include "core/Core_Bytes.h"
#include "core/Core_InstanceSlot.h"
#include "os/OS_Input.h"

namespace Input {

namespace {

// Shared by every keyboard: a snapshot stays valid until the next one is taken.
uint8_t g_snapshot[256 * KeyboardImp::SNAPSHOT_ENTRY_SIZE];

}  // namespace

Keyboard* Keyboard::GetInstance() { return Core::InstanceSlot<Keyboard>::Get(); }

KeyboardImp::KeyboardImp(Mode mode) : m_mode(mode) {}

KeyboardImp::~KeyboardImp() {
    // The global holds no reference; it must not outlive the keyboard it names.
    Core::InstanceSlot<Keyboard>::Clear(this);
}

KeyboardImp* KeyboardImp::Create() {
    KeyboardImp* keyboard = new ("Internal_Keyboard", 707) KeyboardImp(LIVE);
    keyboard->AddReference();
    Core::InstanceSlot<Keyboard>::Set(keyboard);
    return keyboard;
}

KeyboardImp* KeyboardImp::CreateRemote() {
    KeyboardImp* keyboard = new ("Internal_Keyboard", 718) KeyboardImp(REMOTE);
    keyboard->AddReference();
    return keyboard;
}

int32_t KeyboardImp::PushToLua(lua_State* state) { return Core::PushObject(state, this, "KeyboardImp"); }

void KeyboardImp::Update() {
    if (m_mode == REMOTE) return;

    uint8_t state[256];
    OS::GetInputSource().GetKeyboardState(state);

    // After creation or a level change the keys read nothing until every key
    // is up, so a key held across the change does not act in the new level.
    if (m_releaseLatch) {
        ++m_releaseCounter;
        if (m_releaseCounter <= RELEASE_WAIT_LIMIT) {
            for (int vk = 0; vk < 255; ++vk) {
                if (state[vk] & OS::KEY_DOWN_BIT) return;
            }
        }
        m_releaseLatch = false;
        m_releaseCounter = 0;
    }

    m_changedKeys.clear();
    m_changedRecords.clear();
    for (int vk = 0; vk < 255; ++vk) {  // key 255 is never sampled
        if (m_keys[vk].Step((state[vk] & OS::KEY_DOWN_BIT) != 0)) {
            m_changedKeys.push_back(static_cast<uint8_t>(vk));
            m_changedRecords.push_back(m_keys[vk]);
        }
    }
}

const KeyRecord* KeyboardImp::Record(int32_t key) const {
    int32_t vk = EngineKeyToVirtualKey(key);
    return vk < 0 ? nullptr : &m_keys[vk];
}

bool KeyboardImp::IsPressed(int32_t key) {
    const KeyRecord* r = Record(key);
    return r && r->pressed;
}

bool KeyboardImp::IsTriggered(int32_t key) {
    const KeyRecord* r = Record(key);
    return r && r->triggered;
}

bool KeyboardImp::IsDown(int32_t key) {
    const KeyRecord* r = Record(key);
    return r && r->down;
}

bool KeyboardImp::IsUp(int32_t key) {
    const KeyRecord* r = Record(key);
    return r && r->up;
}

bool KeyboardImp::AnyKey() {
    for (int vk = 6; vk < 256; ++vk) {
        if (m_keys[vk].pressed) return true;
    }
    return false;
}

// Engine codes 0..5 (mouse buttons and cancel) are never reported as keys.
bool KeyboardImp::GetPressed(int32_t& key) {
    for (int32_t code = 6; code < ENGINE_KEY_COUNT; ++code) {
        if (IsPressed(code)) {
            key = code;
            return true;
        }
    }
    return false;
}

bool KeyboardImp::GetTriggered(int32_t& key) {
    for (int32_t code = 6; code < ENGINE_KEY_COUNT; ++code) {
        if (IsTriggered(code)) {
            key = code;
            return true;
        }
    }
    return false;
}

// US layout. Shift is the keyboard's own sampled state; the lock keys are
// read live, and caps lock only changes letters.
char KeyboardImp::GetKeyAsChar(int32_t key) {
    const bool caps = OS::IsKeyToggled(OS::VK_CAPITAL);
    const bool shift = m_keys[OS::VK_LSHIFT].pressed || m_keys[OS::VK_RSHIFT].pressed;
    const bool upper = shift != caps;
    const bool numLock = OS::IsKeyToggled(OS::VK_NUMLOCK);

    switch (key) {
        case 7: return 9;
        case 9: return 10;
        case 27: return ' ';
        case 93: return '*';
        case 94: return '+';
        case 96: return '-';
        case 98: return '/';
        case 97: return numLock ? '.' : 0;
        default: break;
    }
    if (key >= 43 && key <= 52) return shift ? ")!@#$%^&*("[key - 43] : static_cast<char>('0' + key - 43);
    if (key >= 53 && key <= 78) return static_cast<char>((upper ? 'A' : 'a') + key - 53);
    if (key >= 83 && key <= 92) return numLock ? static_cast<char>('0' + key - 83) : 0;
    if (key >= 155 && key <= 161) return (shift ? ":+<_>?~" : ";=,-./`")[key - 155];
    if (key >= 162 && key <= 165) return (shift ? "{|}\"" : "[\\]'")[key - 162];
    return 0;
}

void KeyboardImp::ClearRecords() {
    for (KeyRecord& r : m_keys) r = KeyRecord{};
}

void KeyboardImp::WaitForRelease() {
    ClearRecords();
    // The change export describes the cleared records, not the keys of the
    // last update: a replay recorded while the latch holds must replay as
    // idle keys, as the live game saw them.
    m_changedKeys.clear();
    m_changedRecords.clear();
    m_releaseLatch = true;
}

void KeyboardImp::CancelWaitForRelease() {
    m_releaseLatch = false;
    m_releaseCounter = 0;
}

void KeyboardImp::ApplySnapshot(const uint8_t* bytes, int32_t size) {
    if (m_mode != REMOTE) return;
    WaitForRelease();
    if (!bytes || size <= 0) return;
    for (int32_t i = 0; i < size / SNAPSHOT_ENTRY_SIZE; ++i) {
        const uint8_t* entry = bytes + i * SNAPSHOT_ENTRY_SIZE;
        int32_t vk = Core::LoadLittleInt32(entry + 8);
        if (vk < 0 || vk > 255) continue;  // a peer's code that names no key
        m_keys[vk] = KeyRecord::FromBytes(entry);
    }
}

void KeyboardImp::GetSnapshot(const uint8_t*& bytes, int32_t& size) {
    bytes = nullptr;
    size = 0;
    if (m_mode == REMOTE) return;

    std::memset(g_snapshot, 0, sizeof(g_snapshot));
    int32_t count = 0;
    for (int32_t vk = 0; vk < 256; ++vk) {
        if (m_keys[vk].IsIdle()) continue;
        uint8_t* entry = g_snapshot + count * SNAPSHOT_ENTRY_SIZE;
        m_keys[vk].ToBytes(entry);
        Core::StoreLittleInt32(entry + 8, vk);
        ++count;
    }
    if (count > 0) {
        bytes = g_snapshot;
        size = count * SNAPSHOT_ENTRY_SIZE;
    }
}

bool KeyboardImp::GetChanges(std::vector<uint8_t>& keys, std::vector<KeyRecord>& records) {
    if (m_changedKeys.empty()) return false;
    keys = m_changedKeys;
    records = m_changedRecords;
    return true;
}

void KeyboardImp::ApplyChanges(const std::vector<uint8_t>& keys, const std::vector<KeyRecord>& records) {
    ClearRecords();
    // Lists of unequal length (a damaged replay or message) use the shorter.
    size_t n = std::min(keys.size(), records.size());
    for (size_t i = 0; i < n; ++i) m_keys[keys[i]] = records[i];
}

void KeyboardImp::SetReplayEndKey(int32_t key) { m_replayEndKey = key; }

int32_t KeyboardImp::GetReplayEndKey() { return m_replayEndKey; }

}  // namespace Input
