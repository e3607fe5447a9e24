#pragma once
// A game object that plays one sound file: it holds a buffer that the sound
// engine loaded (shared by file name) and, while it plays, one managed source
// that it places in the world each frame and hands back to the engine once
// playback has stopped or ended. The engine owns buffers and sources and frees
// them all at a level change; the object only points at them.

#include <cstdint>

#include "core/Core_String.h"
#include "framework/Brimwork_GameObject.h"

class SoundBuffer;
class SoundEngine;
class SoundSource;

namespace Brimwork {

class Sound : public GameObject {
    CORE_DECLARE_OBJECT(Sound)
public:
    // Where a playing source is placed each frame.
    enum Mode : int32_t {
        // Relative to the listener: never given a position.
        MODE_LISTENER_RELATIVE = 0,
        // At the object's (x, y) in the plane of the listener camera's layer.
        MODE_LISTENER_PLANE = 1,
        // At the object's (x, y) in the plane of its own layer.
        MODE_OWN_LAYER_PLANE = 2,
    };

    // Files with less sound data than this stay in memory; larger ones stream.
    static constexpr uint32_t STREAM_THRESHOLD = 262144;

    // fileName is the file's full path. A split ratio other than 0 or the
    // static flag load the whole file into memory.
    Sound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
          bool staticLoad);
    // The registry's object: no buffer, no source; Load fills it in.
    Sound();
    // The source is left to the engine, which frees it at a level change.
    ~Sound() override;

    int32_t PushToLua(lua_State* state) override;
    // After the game object's block: the bare file name, mode, split ratio,
    // static flag, volume, pitch, intensity, looping and playing.
    void Save(Core::File& file) override;
    // Loads the named file from the game's sound folder; a sound saved while
    // playing starts again from the beginning.
    void Load(Core::File& file) override;
    // As any object, then stops the source.
    void Destroy() override;
    // Ages the object, then gives the source its reference distance and
    // position, and lets go of it once its play flag is off.
    void UpdateInternal(float dt) override;
    // After the game object's sync block: volume, pitch, intensity, looping
    // and whether it plays; the receiver plays or stops to match.
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;

    // Creates a source when there is none; restart stops a present source
    // first so that playback starts from the beginning. Without restart a
    // playing or paused source continues.
    void Play(bool restart);
    void Stop();
    void Pause();
    void Rewind();
    bool IsPlaying() const;
    // Negative volumes are ignored.
    void SetVolume(float volume);
    // The source's volume while there is one, else the stored one.
    float GetVolume() const;
    // Pitches at or below 0 are ignored.
    void SetPitch(float pitch);
    float GetPitch() const;
    // The source's reference distance, given at the next update.
    void SetIntensity(float intensity) { m_intensity = intensity; }
    float GetIntensity() const { return m_intensity; }
    void SetLooping(bool looping);
    bool GetLooping() const { return m_looping; }
    const Core::String& GetFileName() const { return m_fileName; }
    int32_t GetMode() const { return m_mode; }
    float GetSplitRatio() const { return m_splitRatio; }
    bool GetStaticLoad() const { return m_staticLoad; }
    SoundBuffer* GetBuffer() const { return m_buffer; }
    SoundSource* GetSource() const { return m_source; }

    // ------------------------------------------------------- script methods
    int32_t GetFileName(lua_State* state);
    int32_t Play(lua_State* state);
    int32_t Stop(lua_State* state);
    int32_t Pause(lua_State* state);
    int32_t Rewind(lua_State* state);
    int32_t IsPlaying(lua_State* state);
    int32_t SetVolume(lua_State* state);
    int32_t GetVolume(lua_State* state);
    int32_t SetPitch(lua_State* state);
    int32_t GetPitch(lua_State* state);
    int32_t SetIntensity(lua_State* state);
    int32_t GetIntensity(lua_State* state);
    int32_t SetLooping(lua_State* state);
    int32_t GetLooping(lua_State* state);
    int32_t Clone(lua_State* state);

private:
    // Finds or loads the buffer and resets the playing state; a previous
    // source is not touched.
    void LoadSound(const Core::String& fileName, int32_t mode, float intensity, bool looping, float splitRatio,
                   bool staticLoad);
    // The game's sound engine, or null without a game.
    static SoundEngine* GameSoundEngine();

    SoundBuffer* m_buffer = nullptr;  // the engine's
    SoundSource* m_source = nullptr;  // the engine's
    Core::String m_fileName;
    bool m_looping = false;
    float m_splitRatio = 0.0f;
    int32_t m_mode = MODE_LISTENER_RELATIVE;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    float m_intensity = 0.0f;
    bool m_staticLoad = false;
};

}  // namespace Brimwork
