#pragma once
// The background music of a level: music files loaded through the sound
// engine, grouped into named playlists and played one track after another,
// in order or shuffled, with repeats of single tracks and of the whole list,
// and crossfades between tracks. The level steps it every frame after its
// layers and stops it when it unloads; scripts steer it through "JukeBox".

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

class SoundBuffer;
class SoundEngine;
class SoundSource;

namespace Brimwork {

class JukeBox;

// One named list of tracks of a jukebox. A track names one of the buffers its
// jukebox loaded, how often it plays again at once, and whether it has played
// in the current pass. The playlist points back at its jukebox without
// holding it.
class Playlist : public Core::Object {
    CORE_DECLARE_OBJECT(Playlist)
public:
    struct Track {
        Core::String fileName;
        SoundBuffer* buffer = nullptr;
        int32_t repeatCount = 0;  // extra plays in a row, at least 0
        bool played = false;
    };

    // A shuffle draw reaches only the first 32768 tracks of a list (the
    // engine's random values stop there), so a longer list could never end
    // a pass.
    static constexpr int32_t MAX_TRACKS = 32768;

    Playlist() = default;
    Playlist(const Core::String& name, JukeBox* owner);

    void Save(Core::File& file) override;
    // Keeps only the tracks whose file the owner has loaded.
    void Load(Core::File& file) override;

    // True when every track has played; an empty playlist has.
    bool AllPlayed() const;
    void ClearPlayed();

    const Core::String& GetName() const { return m_name; }
    JukeBox* GetOwner() const { return m_owner; }
    int32_t GetTrackCount() const { return static_cast<int32_t>(m_tracks.size()); }
    // Null outside 0..count - 1.
    Track* GetTrack(int32_t index);
    const Track* GetTrack(int32_t index) const;
    // Appends an unplayed track (a negative repeat count is stored as 0);
    // false, and nothing appended, once the list holds MAX_TRACKS.
    bool AddTrack(const Core::String& fileName, SoundBuffer* buffer, int32_t repeatCount);
    // A negative count is stored as 0; nothing for an index outside the list.
    void SetRepeatCount(int32_t index, int32_t repeatCount);

private:
    friend class JukeBox;

    std::vector<Track> m_tracks;
    Core::String m_name;
    JukeBox* m_owner = nullptr;
};

class JukeBox : public Core::Object {
    CORE_DECLARE_OBJECT(JukeBox)
public:
    // The size below which a music file is read whole; larger ones stream.
    static constexpr uint32_t STREAM_THRESHOLD = 262144;
    // The most music files a stream may name: each one is loaded, and held
    // by the sound engine until the level changes.
    static constexpr int32_t MAX_BUFFERS = 256;

    // Empty: no buffers, no playlists, the playback fields as LoadTracks
    // leaves them.
    JukeBox() = default;
    // Releases the playlists; the sources stay with the sound engine (the
    // level stops the music first).
    ~JukeBox() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Loads the saved music files from the game's directory, then the
    // playlists after a fresh "Default" one, then the playback fields; starts
    // the current track again when it was playing.
    void Load(Core::File& file) override;

    // Loads each file through the sound engine and makes "Default" of those
    // that loaded, in order; resets the playback fields.
    void LoadTracks(const std::vector<Core::String>& paths);
    // A new playlist with this jukebox as owner; the current one when there
    // is none.
    Playlist* CreatePlaylist(const Core::String& name);
    // The first playlist of that name, or null.
    Playlist* FindPlaylist(const Core::String& name) const;
    // Stops the music and makes the named playlist current; false when no
    // playlist has the name.
    bool SetCurrentPlaylist(const Core::String& name);

    // Plays the track at index of the current playlist, fading the previous
    // one out and this one in over the fade time. An index outside the list
    // plays the first track, or a random unplayed one when shuffling. False
    // without a playlist with tracks, or when the sound does not start.
    bool PlayTrack(int32_t index);
    // Lets the current track fade out over the fade time; nothing plays on.
    void StopMusic();
    // Moves the current track's volume to volume over time seconds (at once
    // for 0); nothing without a current track.
    void SetMusicVolume(float volume, float time);
    // Once per frame: repeats, the next track at a track's end, crossfades
    // and the volumes of both sources.
    void Update(float dt);

    // The part of a music file's path that is saved: from its last
    // "\resources" on, else from its last "\Resources" on, else nothing.
    static Core::String GetResourceName(const Core::String& path);

    const std::vector<SoundBuffer*>& GetBuffers() const { return m_buffers; }
    int32_t GetPlaylistCount() const { return static_cast<int32_t>(m_playlists.size()); }
    // Null outside 0..count - 1.
    Playlist* GetPlaylist(int32_t index) const;
    Playlist* GetCurrentPlaylist() const { return m_currentPlaylist; }
    int32_t GetCurrentTrack() const { return m_currentTrack; }
    int32_t GetRepeatsDone() const { return m_repeatsDone; }
    SoundSource* GetSource() const { return m_source; }
    SoundSource* GetFadingSource() const { return m_fadingSource; }
    bool IsPlaying() const { return m_playing; }
    void SetRepeat(bool repeat) { m_repeat = repeat; }
    bool GetRepeat() const { return m_repeat; }
    void SetShuffle(bool shuffle) { m_shuffle = shuffle; }
    bool GetShuffle() const { return m_shuffle; }
    // A negative time is stored as 0.
    void SetFadeTime(float seconds);
    float GetFadeTime() const { return m_fadeTime; }
    float GetTargetVolume() const { return m_musicVolume; }
    float GetFadeInRate() const { return m_fadeInRate; }
    float GetFadeOutRate() const { return m_fadeOutRate; }
    float GetElapsed() const { return m_elapsed; }

    // ------------------------------------------------------- script methods
    int32_t PlayMusic(lua_State* state);
    int32_t SetCurrentPlaylist(lua_State* state);
    int32_t StopMusic(lua_State* state);
    int32_t PauseMusic(lua_State* state);
    int32_t RewindMusic(lua_State* state);
    int32_t IsPlaying(lua_State* state);
    int32_t SetMusicVolume(lua_State* state);
    int32_t GetMusicVolume(lua_State* state);
    int32_t SetRepeat(lua_State* state);
    int32_t GetRepeat(lua_State* state);
    int32_t SetShuffle(lua_State* state);
    int32_t GetShuffle(lua_State* state);
    int32_t SetFadeTime(lua_State* state);
    int32_t GetFadeTime(lua_State* state);
    int32_t GetCurrentTrack(lua_State* state);
    int32_t NextTrack(lua_State* state);
    int32_t PreviousTrack(lua_State* state);

private:
    // The game's sound engine, or null without a game.
    static SoundEngine* GameSound();
    Playlist::Track* CurrentTrack() const;
    bool HasRepeatsLeft() const;
    // A random unplayed track of the current playlist, which must have one.
    int32_t DrawUnplayedTrack() const;
    // After the current track ended or began to fade: marks it played and
    // starts the next one, when the playlist goes on.
    void ChooseNextTrack();
    // fadingSource fades out from its volume to 0 over seconds; a fade of no
    // length stops it at once.
    void FadeOutOver(float seconds);
    void DestroyFadingSource();
    void ResetPlayback();

    std::vector<SoundBuffer*> m_buffers;
    std::vector<Core::SmartPointer<Playlist>> m_playlists;
    Playlist* m_currentPlaylist = nullptr;
    int32_t m_currentTrack = -1;
    int32_t m_repeatsDone = 0;
    SoundSource* m_source = nullptr;
    SoundSource* m_fadingSource = nullptr;
    bool m_playing = false;
    bool m_repeat = false;
    bool m_shuffle = false;
    float m_musicVolume = 1.0f;
    float m_fadeTime = 0.0f;
    float m_fadeInRate = 0.0f;
    float m_fadeOutRate = 0.0f;
    float m_elapsed = 0.0f;
};

}  // namespace Brimwork
