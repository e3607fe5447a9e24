#pragma once
// The keyboard as the game sees it: per-update key records looked up by
// engine key code, with the byte forms that replays and peers exchange.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "input/Input_KeyRecord.h"

namespace Input {

class Keyboard : public Core::Object {
public:
    virtual void Update() = 0;
    virtual bool IsPressed(int32_t key) = 0;
    virtual bool IsTriggered(int32_t key) = 0;
    virtual bool IsDown(int32_t key) = 0;
    virtual bool IsUp(int32_t key) = 0;
    virtual bool AnyKey() = 0;
    virtual bool GetPressed(int32_t& key) = 0;
    virtual bool GetTriggered(int32_t& key) = 0;
    virtual char GetKeyAsChar(int32_t key) = 0;
    virtual void WaitForRelease() = 0;
    virtual void CancelWaitForRelease() = 0;
    virtual void ApplySnapshot(const uint8_t* bytes, int32_t size) = 0;
    virtual void GetSnapshot(const uint8_t*& bytes, int32_t& size) = 0;
    virtual bool GetChanges(std::vector<uint8_t>& keys, std::vector<KeyRecord>& records) = 0;
    virtual void ApplyChanges(const std::vector<uint8_t>& keys, const std::vector<KeyRecord>& records) = 0;
    virtual void SetReplayEndKey(int32_t key) = 0;
    virtual int32_t GetReplayEndKey() = 0;

    // The live keyboard, or null before one is created.
    static Keyboard* GetInstance();
};

}  // namespace Input
