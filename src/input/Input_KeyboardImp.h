#pragma once
// The keyboard: a live one samples the OS layer once per update; a remote one
// takes its keys from a replay or a peer and never reads the hardware.

#include <cstdint>
#include <vector>

#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"

namespace Input {

class KeyboardImp : public Keyboard {
public:
    enum Mode : int32_t { LIVE = 0, REMOTE = 1 };

    // Size of one snapshot entry: a key record, padding, the virtual key.
    static constexpr int32_t SNAPSHOT_ENTRY_SIZE = 12;
    // Updates the release latch waits at most before sampling anyway.
    static constexpr int32_t RELEASE_WAIT_LIMIT = 120;

    // A live keyboard that becomes the live instance, with one reference.
    static KeyboardImp* Create();
    // A remote keyboard, with one reference; not the live instance.
    static KeyboardImp* CreateRemote();

    ~KeyboardImp() override;

    int32_t PushToLua(lua_State* state) override;

    void Update() override;
    bool IsPressed(int32_t key) override;
    bool IsTriggered(int32_t key) override;
    bool IsDown(int32_t key) override;
    bool IsUp(int32_t key) override;
    bool AnyKey() override;
    bool GetPressed(int32_t& key) override;
    bool GetTriggered(int32_t& key) override;
    char GetKeyAsChar(int32_t key) override;
    void WaitForRelease() override;
    void CancelWaitForRelease() override;
    void ApplySnapshot(const uint8_t* bytes, int32_t size) override;
    void GetSnapshot(const uint8_t*& bytes, int32_t& size) override;
    bool GetChanges(std::vector<uint8_t>& keys, std::vector<KeyRecord>& records) override;
    void ApplyChanges(const std::vector<uint8_t>& keys, const std::vector<KeyRecord>& records) override;
    void SetReplayEndKey(int32_t key) override;
    int32_t GetReplayEndKey() override;

    Mode GetMode() const { return m_mode; }
    const KeyRecord& GetRecord(int32_t virtualKey) const { return m_keys[virtualKey & 0xFF]; }

    // Script bindings: the first argument at stack index 1.
    int IsPressed(lua_State* state);
    int IsTriggered(lua_State* state);
    int IsDown(lua_State* state);
    int IsUp(lua_State* state);
    int AnyKey(lua_State* state);
    int GetPressed(lua_State* state);
    int GetTriggered(lua_State* state);
    int GetKeyAsChar(lua_State* state);

private:
    explicit KeyboardImp(Mode mode);

    // The record of an engine code's virtual key, or null outside 0..195.
    const KeyRecord* Record(int32_t key) const;
    void ClearRecords();

    KeyRecord m_keys[256];
    Mode m_mode;
    std::vector<uint8_t> m_changedKeys;
    std::vector<KeyRecord> m_changedRecords;
    int32_t m_replayEndKey = KEY_ESCAPE;
    int32_t m_releaseCounter = 0;
    bool m_releaseLatch = true;
};

}  // namespace Input
