/*
 * Implements the named playlists of loaded music buffers and the jukebox that plays them through
 * the game's sound engine. The jukebox tracks two sources: the current one and the one fading out.
 * PlayTrack, StopMusic and the crossfade in Update each destroy the older fading source before
 * moving the current source into that slot. Update is called every frame. It counts repeats,
 * starts the next track through ChooseNextTrack when a track ends or nears its end, and moves both
 * volumes by the fade-in and fade-out rates. Save and Load write and read the buffers' resource
 * names, the playlists and the playback fields in one fixed order, and Load checks each value it
 * reads before using it.
 */
#include "framework/Brimwork_Jukebox.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "framework/Brimwork_Game.h"
#include "pal/PAL_FileSystem.h"
#include "sound/Sound_Engine.h"

namespace Brimwork {

CORE_IMPLEMENT_OBJECT(Playlist, "Brimwork::Playlist")
CORE_IMPLEMENT_OBJECT(JukeBox, "Brimwork::JukeBox")

static_assert(Playlist::MAX_TRACKS <= Core::RandomMaximum + 1, "a shuffle draw must reach every track");

namespace {

// Whether a saved music name may be joined to the game's directory: it must
// be what Save writes (a path from a "\resources" folder on) and must not
// climb out of it, so a damaged or crafted saved game cannot point the loader
// at files elsewhere.
bool IsResourceName(const Core::String& name) {
    // The name is checked part by part, split at either slash. For example,
    // "\resources\music\..\x.ogg" yields "", "resources", "music" and "..", and is refused.
    const std::string_view text(name.data(), name.size());
    if (!text.starts_with("\\resources") && !text.starts_with("\\Resources")) return false;
    size_t start = 0;
    // The bound is <= so that a name ending in a separator still has its empty last part examined
    // before the loop ends on npos.
    while (start <= text.size()) {
        const size_t end = text.find_first_of("\\/", start);
        // With no separator left, the rest of the text is the last part, because npos as a length
        // takes everything to the end.
        const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// A loaded value that is not a number keeps the default instead.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// ------------------------------------------------------------------ playlist

Playlist::Playlist(const Core::String& name, JukeBox* owner) : m_name(name), m_owner(owner) {}

bool Playlist::AllPlayed() const {
    return std::all_of(m_tracks.begin(), m_tracks.end(), [](const Track& track) { return track.played; });
}

void Playlist::ClearPlayed() {
    for (Track& track : m_tracks) track.played = false;
}

Playlist::Track* Playlist::GetTrack(int32_t index) {
    if (index < 0 || index >= GetTrackCount()) return nullptr;
    return &m_tracks[static_cast<size_t>(index)];
}

// This shares the bounds check of the non-const overload, which only reads.
const Playlist::Track* Playlist::GetTrack(int32_t index) const {
    return const_cast<Playlist*>(this)->GetTrack(index);
}

bool Playlist::AddTrack(const Core::String& fileName, SoundBuffer* buffer, int32_t repeatCount) {
    if (GetTrackCount() >= MAX_TRACKS) return false;
    m_tracks.push_back({fileName, buffer, std::max(repeatCount, 0), false});
    return true;
}

void Playlist::SetRepeatCount(int32_t index, int32_t repeatCount) {
    if (Track* track = GetTrack(index)) track->repeatCount = std::max(repeatCount, 0);
}

// Writes the name, the owner, the count, then each track's file name and repeat count, in the
// order Load reads them. Played flags and buffers are not written; buffers are found again by
// name.
void Playlist::Save(Core::File& file) {
    Core::WriteString(file, m_name);
    file.WriteObject(m_owner);
    Core::WriteInt32(file, GetTrackCount());
    for (const Track& track : m_tracks) {
        Core::WriteString(file, track.fileName);
        Core::WriteInt32(file, track.repeatCount);
    }
}

void Playlist::Load(Core::File& file) {
    Core::ReadString(file, m_name);
    // The owner is read before the tracks because each track is matched against the owner's loaded
    // buffers. With no owner, every track is still read, so the stream stays in step, and then
    // dropped.
    Core::ReadObjectReference(file, m_owner);
    int32_t count = 0;
    // Each track is at least its name's length and its repeat count.
    if (file.HasFailed() || !Core::ReadCount(file, count, 8, MAX_TRACKS)) return;
    for (int32_t i = 0; i < count; ++i) {
        // A name of length 0 leaves the string as it was: start each afresh.
        Core::String fileName;
        int32_t repeatCount = 0;
        Core::ReadString(file, fileName);
        Core::ReadInt32(file, repeatCount);
        if (file.HasFailed()) return;
        if (!m_owner) continue;
        // A track is kept only when its saved name equals the file name of a buffer the owner
        // holds. Dropped tracks shift later indexes down, which is why JukeBox::Load checks the
        // saved current track against the new count.
        for (SoundBuffer* buffer : m_owner->GetBuffers()) {
            if (buffer && fileName == buffer->GetFileName()) {
                AddTrack(fileName, buffer, repeatCount);
                break;
            }
        }
    }
}

// ------------------------------------------------------------------ jukebox

JukeBox::~JukeBox() {
    // A playlist that something else still holds must not point back here.
    for (const Core::SmartPointer<Playlist>& playlist : m_playlists) {
        if (playlist && playlist->m_owner == this) playlist->m_owner = nullptr;
    }
}

SoundEngine* JukeBox::GameSound() {
    Game* game = Game::GetInstance();
    return game ? game->GetSoundEngine() : nullptr;
}

Playlist* JukeBox::GetPlaylist(int32_t index) const {
    if (index < 0 || index >= GetPlaylistCount()) return nullptr;
    return m_playlists[static_cast<size_t>(index)].Get();
}

// Written as seconds > 0 so that a NaN also becomes 0.
void JukeBox::SetFadeTime(float seconds) { m_fadeTime = seconds > 0 ? seconds : 0.0f; }

// The fade-out rate is left as it is; Update reads it only while a fading source exists, and both
// sources are nulled here.
void JukeBox::ResetPlayback() {
    m_musicVolume = 1.0f;
    m_source = nullptr;
    m_fadingSource = nullptr;
    m_fadeTime = 0.0f;
    m_playing = false;
    m_fadeInRate = 0.0f;
    m_repeat = false;
    m_shuffle = false;
    m_elapsed = 0.0f;
}

// Buffers are appended to those of earlier calls, and each call adds another playlist named
// "Default".
void JukeBox::LoadTracks(const std::vector<Core::String>& paths) {
    SoundEngine* sound = GameSound();
    for (const Core::String& path : paths) {
        if (!sound) break;
        if (SoundBuffer* buffer = sound->Load(path.ToStd(), STREAM_THRESHOLD)) m_buffers.push_back(buffer);
    }
    // The current playlist is cleared first so that the CreatePlaylist call below makes the new
    // "Default" current.
    m_currentPlaylist = nullptr;
    m_currentTrack = -1;
    m_repeatsDone = 0;
    Playlist* playlist = CreatePlaylist("Default");
    for (const Core::String& path : paths) {
        for (SoundBuffer* buffer : m_buffers) {
            // The first buffer with a matching name is taken, so a path listed twice becomes two
            // tracks sharing one buffer.
            if (path == buffer->GetFileName()) {
                playlist->AddTrack(path, buffer, 0);
                break;
            }
        }
    }
    // Sources of an earlier load would play on with nobody to stop them.
    if (sound) {
        // These are destroyed before ResetPlayback nulls the pointers, which would otherwise lose
        // them.
        sound->DestroySource(m_source);
        sound->DestroySource(m_fadingSource);
    }
    ResetPlayback();
}

Playlist* JukeBox::CreatePlaylist(const Core::String& name) {
    auto* playlist = new Playlist(name, this);
    m_playlists.emplace_back(playlist);
    if (!m_currentPlaylist) m_currentPlaylist = playlist;
    return playlist;
}

Playlist* JukeBox::FindPlaylist(const Core::String& name) const {
    for (const Core::SmartPointer<Playlist>& playlist : m_playlists) {
        if (playlist && playlist->GetName() == name) return playlist.Get();
    }
    return nullptr;
}

bool JukeBox::SetCurrentPlaylist(const Core::String& name) {
    Playlist* found = FindPlaylist(name);
    if (!found) return false;
    // The music stops before the switch, so the old track fades out and the new list starts with
    // no current track and no repeats counted.
    StopMusic();
    m_currentTrack = -1;
    m_repeatsDone = 0;
    if (m_currentPlaylist) m_currentPlaylist->ClearPlayed();
    m_currentPlaylist = found;
    return true;
}

Playlist::Track* JukeBox::CurrentTrack() const {
    return m_currentPlaylist ? m_currentPlaylist->GetTrack(m_currentTrack) : nullptr;
}

// repeatCount counts extra plays. A track with repeatCount 2 replays while m_repeatsDone is 0 or
// 1, giving three plays in all.
bool JukeBox::HasRepeatsLeft() const {
    const Playlist::Track* track = CurrentTrack();
    return track && track->repeatCount > m_repeatsDone;
}

int32_t JukeBox::DrawUnplayedTrack() const {
    // Terminates: the list has an unplayed track, and every index below
    // Playlist::MAX_TRACKS is drawn in time.
    const int32_t count = m_currentPlaylist->GetTrackCount();
    int32_t index = 0;
    do {
        // Draws are thrown away until an unplayed track comes. With 4 tracks where 1 and 3 have
        // played, draws of 1 or 3 are retried until a 0 or 2 comes.
        index = Core::Rand() % count;
    } while (m_currentPlaylist->GetTrack(index)->played);
    return index;
}

// The field is nulled even when no engine is found.
void JukeBox::DestroyFadingSource() {
    if (SoundEngine* sound = GameSound()) sound->DestroySource(m_fadingSource);
    m_fadingSource = nullptr;
}

void JukeBox::FadeOutOver(float seconds) {
    if (!m_fadingSource) return;
    // A fade of no length (a fade time of 0, or a track already at its end)
    // would divide by 0 and leave a rate that never reaches silence.
    if (!(seconds > 0)) {
        DestroyFadingSource();
        return;
    }
    // The rate is negative, per second. A volume of 0.8 faded over 4 seconds gives -0.2, which
    // Update multiplies by dt and adds until the volume reaches 0.
    m_fadeOutRate = -m_fadingSource->GetVolume() / seconds;
}

bool JukeBox::PlayTrack(int32_t index) {
    Playlist* playlist = m_currentPlaylist;
    // A zero count is refused here because DrawUnplayedTrack takes the draw modulo the count.
    if (!playlist || playlist->GetTrackCount() == 0) return false;
    const int32_t count = playlist->GetTrackCount();
    // A finished pass starts over, so the shuffle draw below has an unplayed track to find.
    if (playlist->AllPlayed()) playlist->ClearPlayed();
    if (index < 0 || index >= count) index = m_shuffle ? DrawUnplayedTrack() : 0;
    Playlist::Track& track = *playlist->GetTrack(index);
    track.played = false;

    SoundEngine* sound = GameSound();
    // Any older fade is dropped first so the outgoing track can take the fading slot.
    DestroyFadingSource();
    m_fadingSource = m_source;
    m_source = nullptr;
    if (m_fadingSource) {
        // One buffer cannot feed two sources at once: the same track starts over.
        if (m_fadingSource->GetBuffer() == track.buffer)
            DestroyFadingSource();
        else
            FadeOutOver(m_fadeTime);
    }
    if (!sound) return false;
    m_source = sound->CreateSource(track.buffer, true, false);
    if (!sound->Play(m_source)) return false;
    // The new source starts silent and rises to the target volume over the fade time. With a fade
    // time of 0 the rate is 0, and the next Update sets the full volume.
    m_source->SetVolume(0.0f);
    SetMusicVolume(m_musicVolume, m_fadeTime);
    m_currentTrack = index;
    m_elapsed = 0.0f;
    m_repeatsDone = 0;
    m_playing = true;
    return true;
}

void JukeBox::StopMusic() {
    // The current source becomes the fading one and fades over the fade time, or goes at once when
    // that is 0. With no current source left, Update only runs the fade-out.
    DestroyFadingSource();
    m_fadingSource = m_source;
    m_source = nullptr;
    FadeOutOver(m_fadeTime);
    if (m_currentPlaylist) m_currentPlaylist->ClearPlayed();
    m_repeatsDone = 0;
    m_playing = false;
    m_elapsed = 0.0f;
    m_currentTrack = -1;
}

void JukeBox::SetMusicVolume(float volume, float time) {
    if (!m_source) return;
    m_musicVolume = volume;
    // The rate is per second, from the source's present volume: going from 0 to 1 over 2 seconds
    // gives 0.5. A time of 0 sets no rate, and Update then writes the target volume directly.
    m_fadeInRate = time == 0 ? 0.0f : (volume - m_source->GetVolume()) / time;
}

void JukeBox::ChooseNextTrack() {
    Playlist* playlist = m_currentPlaylist;
    // The playlist must be non-null; the calls in Update check it first.
    if (Playlist::Track* current = CurrentTrack()) current->played = true;
    // When the pass is over, the music ends unless the whole list repeats.
    if (playlist->AllPlayed()) {
        if (!m_repeat) return;
        playlist->ClearPlayed();
    }
    const int32_t count = playlist->GetTrackCount();
    // In order, with 3 tracks and track 2 just ended, next is 3. With repeat it wraps to 0;
    // without, it is out of range and nothing more plays.
    int32_t next = m_shuffle ? DrawUnplayedTrack() : m_currentTrack + 1;
    if (m_repeat && next >= count) next = 0;
    if (next < 0 || next >= count) return;
    Playlist::Track& track = *playlist->GetTrack(next);
    // The outgoing track's buffer cannot also feed the new source, so a crossfade into the same
    // file drops the fade.
    if (m_fadingSource && m_fadingSource->GetBuffer() == track.buffer) DestroyFadingSource();

    SoundEngine* sound = GameSound();
    if (!sound) return;
    m_source = sound->CreateSource(track.buffer, true, false);
    // If Play fails, the current track index and elapsed time stay as they were.
    if (sound->Play(m_source)) {
        m_source->SetVolume(0.0f);
        SetMusicVolume(m_musicVolume, m_fadeTime);
        m_elapsed = 0.0f;
        m_currentTrack = next;
    }
}

void JukeBox::Update(float dt) {
    SoundEngine* sound = GameSound();
    if (!sound) return;
    if (!m_source) {
        m_elapsed = 0.0f;
    } else if (!sound->GetPlayFlag(m_source)) {
        // Stopped, or ended and noticed by the sound thread.
        if (!m_playing) {
            // A source that stopped while playback is off is released without moving on in the
            // playlist.
            sound->DestroySource(m_source);
            m_source = nullptr;
            return;
        }
        // A repeat replays the same source at the full target volume, with no fade-in.
        if (HasRepeatsLeft()) {
            ++m_repeatsDone;
            sound->Play(m_source);
            m_source->SetVolume(m_musicVolume);
            m_elapsed = 0.0f;
            return;
        }
        m_repeatsDone = 0;
        // The track ended without a crossfade having begun, so it is released and the next one
        // starts without overlap.
        sound->DestroySource(m_source);
        m_elapsed = 0.0f;
        m_source = nullptr;
        if (m_currentPlaylist) ChooseNextTrack();
    } else if (sound->IsPlaying(m_source) && m_playing) {
        // Elapsed time is summed from dt here, not read from the engine.
        m_elapsed += dt;
        const SoundBuffer* buffer = m_source->GetBuffer();
        const float remaining = static_cast<float>((buffer ? buffer->GetDuration() : 0.0) - m_elapsed);
        // With a 60 second track and a 3 second fade time, this fires once m_elapsed reaches 57.
        // While repeats are left it waits, because the repeat replays the same source at its end.
        if (!HasRepeatsLeft() && remaining <= m_fadeTime) {
            // The crossfade: this track fades out over what is left of it.
            DestroyFadingSource();
            m_fadingSource = m_source;
            m_source = nullptr;
            FadeOutOver(remaining);
            m_elapsed = 0.0f;
            m_repeatsDone = 0;
            if (m_currentPlaylist) ChooseNextTrack();
        }
    }

    if (m_source) {
        // Without a fade-in rate, the volume is set to the target each frame. With one, it steps
        // toward the target and is clamped so it never passes it.
        float volume = m_musicVolume;
        if (m_fadeInRate != 0) {
            volume = m_source->GetVolume() + m_fadeInRate * dt;
            volume = m_fadeInRate > 0 ? std::min(volume, m_musicVolume) : std::max(volume, m_musicVolume);
        }
        m_source->SetVolume(volume);
    }

    if (m_fadingSource) {
        // The new track uses the same buffer as the one fading, and one buffer cannot feed both.
        if (m_source && m_source->GetBuffer() == m_fadingSource->GetBuffer()) {
            DestroyFadingSource();
        } else if (!(m_fadeOutRate < 0)) {
            DestroyFadingSource();
        } else {
            const float volume = m_fadingSource->GetVolume() + m_fadeOutRate * dt;
            m_fadingSource->SetVolume(std::max(volume, 0.0f));
            // The volume is written clamped at 0 but tested unclamped, so the last step ends the
            // fade.
            if (volume <= 0) {
                m_fadeOutRate = 0.0f;
                DestroyFadingSource();
            }
        }
    }
}

// ------------------------------------------------------------------ streams

Core::String JukeBox::GetResourceName(const Core::String& path) {
    // The search starts from the last match: "D:\game\resources\music\a.ogg" gives
    // "\resources\music\a.ogg". A path with neither spelling gives an empty name, which
    // IsResourceName refuses on load.
    const std::string_view text(path.data(), path.size());
    size_t at = text.rfind("\\resources");
    if (at == std::string_view::npos) at = text.rfind("\\Resources");
    if (at == std::string_view::npos) return Core::String();
    return Core::String(text.substr(at));
}

void JukeBox::Save(Core::File& file) {
    // The order here is the order Load reads. A new field must go into both at the same place.
    Core::WriteInt32(file, static_cast<int32_t>(m_buffers.size()));
    for (SoundBuffer* buffer : m_buffers) Core::WriteString(file, GetResourceName(Core::String(buffer->GetFileName())));
    Core::WriteObjectVector(file, m_playlists);
    file.WriteObject(m_currentPlaylist);
    Core::WriteInt32(file, m_currentTrack);
    Core::WriteInt32(file, m_repeatsDone);
    Core::WriteBool(file, m_playing);
    Core::WriteBool(file, m_repeat);
    Core::WriteBool(file, m_shuffle);
    Core::WriteFloat(file, m_musicVolume);
    Core::WriteFloat(file, m_fadeTime);
    Core::WriteFloat(file, m_fadeInRate);
    Core::WriteFloat(file, m_fadeOutRate);
    Core::WriteFloat(file, m_elapsed);
    SoundEngine* sound = GameSound();
    // This saves whether the current source was actually playing, so Load restarts only music that
    // was sounding.
    Core::WriteBool(file, sound && m_source && sound->IsPlaying(m_source));
}

void JukeBox::Load(Core::File& file) {
    int32_t count = 0;
    // The count is bounded by MAX_BUFFERS because each named file gets loaded.
    if (!Core::ReadCount(file, count, 4, MAX_BUFFERS)) return;
    const Core::String directory = PAL::GetExecutableDirectory();
    std::vector<Core::String> paths;
    for (int32_t i = 0; i < count; ++i) {
        Core::String name;
        Core::ReadString(file, name);
        if (file.HasFailed()) return;
        // A name that does not stay inside the resources loads nothing, as a
        // missing file would not.
        if (IsResourceName(name)) paths.push_back(directory + name);
    }
    // LoadTracks adds a new "Default" playlist ahead of the saved ones and resets playback. The
    // saved current playlist and fields read below then replace what it set.
    LoadTracks(paths);

    // Each playlist is at least its presence byte.
    if (!Core::ReadCount(file, count)) return;
    for (int32_t i = 0; i < count; ++i) {
        Core::SmartPointer<Playlist> playlist(Core::ReadObjectOf<Playlist>(file));
        if (file.HasFailed()) return;
        // Our playlists are never null and always name this jukebox; another
        // owner would be a second jukebox that nothing holds.
        if (!playlist || playlist->m_owner != this) {
            file.SetFailed();
            return;
        }
        m_playlists.push_back(playlist);
    }
    // The current playlist is read as an object and accepted only if it is the same object as one
    // already read into the list. Null is allowed and means no current playlist.
    Playlist* current = Core::ReadObjectOf<Playlist>(file);
    if (file.HasFailed()) return;
    if (current && !std::any_of(m_playlists.begin(), m_playlists.end(),
                                [current](const Core::SmartPointer<Playlist>& p) { return p.Get() == current; })) {
        // The current playlist is one of the list; a stray one would be held by nothing.
        file.SetFailed();
        return;
    }
    m_currentPlaylist = current;

    int32_t currentTrack = -1;
    int32_t repeatsDone = 0;
    bool playing = false;
    bool repeat = false;
    bool shuffle = false;
    // The defaults are in Save's order: target volume, fade time, fade-in rate, fade-out rate,
    // elapsed. They apply only when a read value is not finite.
    float values[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool playNow = false;
    Core::ReadInt32(file, currentTrack);
    Core::ReadInt32(file, repeatsDone);
    Core::ReadBool(file, playing);
    Core::ReadBool(file, repeat);
    Core::ReadBool(file, shuffle);
    for (float& value : values) Core::ReadFloat(file, value);
    Core::ReadBool(file, playNow);
    // Nothing read here is applied unless all of it was read.
    if (file.HasFailed()) return;

    // Tracks whose files did not load are gone from the lists, so a saved
    // index may name nothing now: it becomes "no track".
    const int32_t trackCount = m_currentPlaylist ? m_currentPlaylist->GetTrackCount() : 0;
    // For example, a saved track 5 with only 3 tracks loaded becomes -1.
    m_currentTrack = currentTrack >= 0 && currentTrack < trackCount ? currentTrack : -1;
    m_repeatsDone = std::max(repeatsDone, 0);
    m_playing = playing;
    m_repeat = repeat;
    m_shuffle = shuffle;
    m_musicVolume = FiniteOr(values[0], 1.0f);
    // This goes through SetFadeTime so that a negative saved time becomes 0.
    SetFadeTime(FiniteOr(values[1], 0.0f));
    m_fadeInRate = FiniteOr(values[2], 0.0f);
    m_fadeOutRate = FiniteOr(values[3], 0.0f);
    m_elapsed = FiniteOr(values[4], 0.0f);
    // PlayTrack with -1 starts the first track, or a random one when shuffling. On success it
    // resets elapsed time and repeats to 0.
    if (playNow) PlayTrack(m_currentTrack);
}

}  // namespace Brimwork
