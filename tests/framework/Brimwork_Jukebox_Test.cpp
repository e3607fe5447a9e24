// The jukebox on OpenAL Soft's null backend, inside a game (its sound engine
// is the game's): three 0.5 s WAV tracks, time driven by explicit frame
// times, and the real end of a sound awaited with a bound. Needs a display
// (Xvfb) for the game's window.

#include <gtest/gtest.h>

#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "framework/Brimwork_Jukebox.h"
#include "pal/PAL_FileSystem.h"
#include "sound/Sound_Engine.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::JukeBox;
using Brimwork::Playlist;
using FrameworkTest::SpyFactory;
using FrameworkTest::SpyGame;

// Sample rate in frames per second for every generated track; a 0.5 s track therefore holds 22050
// frames.
constexpr uint32_t RATE = 44100;

// A mono 16-bit WAV of the given length; each seed sounds different.
std::vector<uint8_t> Track(double seconds, uint32_t seed) {
    // Rounds instead of truncating, so a product that lands a hair below a whole frame still
    // counts as that frame. 0.5 s gives lround(22050.0) = 22050.
    const auto frames = static_cast<uint32_t>(std::lround(RATE * seconds));
    // One channel of seeded signal at RATE is turned into 16-bit PCM bytes and wrapped in a WAV
    // header with the same channel count and rate, so the header and the data agree.
    return TestSupport::PcmWav(1, RATE, 16, TestSupport::PcmBytes(TestSupport::Signal(frames, 1, RATE, seed)));
}

using TestSupport::Bytes;

// LoadTracks takes Core::String, so each std::string is converted through the vector's range
// constructor, in the same order.
std::vector<Core::String> Strings(const std::vector<std::string>& list) {
    return std::vector<Core::String>(list.begin(), list.end());
}

// A folder of the test's own below the game's "Resources", where a loaded
// jukebox looks for its music; removed with its files at the end.
class ResourceFolder {
public:
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders. FilePath("") is the folder itself, made together with any missing parents.
    ResourceFolder() : m_name("JukeBoxTest" + std::to_string(getpid())) {
        std::filesystem::create_directories(FilePath(""));
    }
    // Removal uses the error_code overload, so a folder that cannot be removed is ignored and
    // nothing throws from the destructor.
    ~ResourceFolder() {
        // Holds the removal error, which is never read.
        std::error_code ignored;
        std::filesystem::remove_all(FilePath(""), ignored);
    }
    // Copying is forbidden: two copies would both remove the same folder.
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // As the OS sees it, and as a saved jukebox names it.
    std::string FilePath(const std::string& file) const {
        // Forward slashes throughout, for the file system calls that write and remove the files.
        return PAL::GetExecutableDirectory().ToStd() + "/Resources/" + m_name + "/" + file;
    }
    // The backslash form that begins at "\Resources\", which is the shape JukeBox::GetResourceName
    // returns and a saved stream stores.
    std::string SavedName(const std::string& file) const { return "\\Resources\\" + m_name + "\\" + file; }
    std::string EnginePath(const std::string& file) const {
        // The executable directory followed by the backslash form, so the path mixes separators.
        // GetResourceName maps such a path back to exactly SavedName(file), which the stream test
        // checks.
        return PAL::GetExecutableDirectory().ToStd() + SavedName(file);
    }

private:
    std::string m_name;
};

// Each test gets a game with a sound engine, three 0.5 s tracks in a temporary folder, and an
// empty jukebox. Tests are skipped where no display or audio device exists.
class Brimwork_JukeBox : public ::testing::Test {
protected:
    void SetUp() override {
        // The game opens a window, so without DISPLAY the test is skipped before anything is
        // created, and game stays null.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = new SpyGame(new SpyFactory(1, 1), 0);
        sound = game->GetSoundEngine();
        // A missing or unopened engine skips the test; every later check depends on real sources.
        if (!sound || !sound->IsOpen()) GTEST_SKIP() << "no audio device";
        // Seeds 1 to 3 make the three tracks differ. paths keeps their engine-style names, in
        // order, for LoadTracks.
        for (uint32_t i = 0; i < 3; ++i) {
            const std::string name = "track" + std::to_string(i) + ".wav";
            folder.Write(name, Track(0.5, i + 1));
            paths.push_back(folder.EnginePath(name));
        }
        // Replacing the smart pointer in a test releases the previous jukebox.
        jukeBox = new JukeBox();
        // The engine keeps a default source of its own.
        idleSources = sound->GetManagedSourceCount();
    }
    // The jukebox is released first, while the game and its sound engine still exist. game is null
    // when SetUp skipped at the display check.
    void TearDown() override {
        jukeBox.Release();
        if (game) game->Shutdown();
    }

    // Frames long enough that each ends the current track at once.
    std::vector<int32_t> PlayOn(int frames) {
        std::vector<int32_t> order;
        for (int i = 0; i < frames; ++i) {
            jukeBox->Update(1.0f);
            order.push_back(jukeBox->GetSource() ? jukeBox->GetCurrentTrack() : -1);
        }
        return order;
    }

    // -1 marks a missing source, so it cannot be confused with a source at volume 0.
    float Volume(SoundSource* source) const { return source ? source->GetVolume() : -1.0f; }

    // Holds the generated WAV files for the fixture's tracks.
    TestSupport::TempFolder folder;
    std::vector<std::string> paths;
    Core::SmartPointer<SpyGame> game;
    SoundEngine* sound = nullptr;
    size_t idleSources = 0;
    Core::SmartPointer<JukeBox> jukeBox;
};

// An object made by class name from the registry must come out empty: no buffers or playlists,
// track -1, target volume 1, fade time 0, and neither playing, repeating nor shuffling.
TEST(Brimwork_JukeBoxClass, RegistryMakesEmptyObjectsWithLoadTracksPlaybackFields) {
    Core::SmartPointer<Core::Object> made(Core::CreateObjectByName("Brimwork::JukeBox"));
    auto* jukeBox = dynamic_cast<JukeBox*>(made.Get());
    ASSERT_NE(jukeBox, nullptr);
    EXPECT_STREQ(jukeBox->GetClassName(), "Brimwork::JukeBox");
    EXPECT_TRUE(jukeBox->GetBuffers().empty());
    EXPECT_EQ(jukeBox->GetPlaylistCount(), 0);
    EXPECT_EQ(jukeBox->GetCurrentPlaylist(), nullptr);
    EXPECT_EQ(jukeBox->GetCurrentTrack(), -1);
    EXPECT_EQ(jukeBox->GetTargetVolume(), 1.0f);
    EXPECT_EQ(jukeBox->GetFadeTime(), 0.0f);
    EXPECT_FALSE(jukeBox->IsPlaying() || jukeBox->GetRepeat() || jukeBox->GetShuffle());
    // Nothing to play, and nothing to step, without a game.
    EXPECT_FALSE(jukeBox->PlayTrack(0));
    jukeBox->Update(0.5f);
    jukeBox->StopMusic();

    Core::SmartPointer<Core::Object> list(Core::CreateObjectByName("Brimwork::Playlist"));
    auto* playlist = dynamic_cast<Playlist*>(list.Get());
    ASSERT_NE(playlist, nullptr);
    EXPECT_STREQ(playlist->GetClassName(), "Brimwork::Playlist");
    // A playlist with no tracks counts as all played.
    EXPECT_TRUE(playlist->AllPlayed());  // empty
}

// Only a backslash-delimited "Resources" folder counts. Where several are present, the result
// begins at the last exactly matching capitalized one, unless the lower-case form is found, which
// is searched first.
TEST(Brimwork_JukeBoxClass, ResourceNameRunsFromTheLastResourcesFolder) {
    struct Case {
        const char* path;
        const char* saved;
    };
    // Row 2 keeps only the last "\Resources\". Row 3 starts at the lower-case folder even though a
    // capitalized one follows it. "RESOURCES", a path without the folder, and the empty path all
    // give "".
    const Case cases[] = {
        {"/opt/pyrdon\\Resources\\Music\\a.ogg", "\\Resources\\Music\\a.ogg"},
        {"/x\\Resources\\a\\Resources\\b.wav", "\\Resources\\b.wav"},
        // The lower-case folder is looked for first, with exact case.
        {"/x\\resources\\a\\Resources\\b.wav", "\\resources\\a\\Resources\\b.wav"},
        {"/x\\RESOURCES\\b.wav", ""},
        {"/tmp/music/b.wav", ""},
        {"", ""},
    };
    // Each failure message carries the path that produced it.
    for (const Case& c : cases) EXPECT_EQ(JukeBox::GetResourceName(c.path), c.saved) << c.path;
}

// LoadTracks skips a file that fails to load and keeps the others in order, so buffer i belongs to
// paths[i] and not to asked[i]. The "Default" playlist it makes is current, owned by the jukebox,
// and has repeat count 0 on every track.
TEST_F(Brimwork_JukeBox, DefaultHoldsTheFilesThatLoadedAndPlaylistsAreFoundByName) {
    std::vector<std::string> asked = {paths[0], folder.EnginePath("missing.wav"), paths[1], paths[2]};
    jukeBox->LoadTracks(Strings(asked));
    EXPECT_EQ(jukeBox->GetBuffers().size(), 3u);
    Playlist* defaults = jukeBox->GetCurrentPlaylist();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetName(), "Default");
    EXPECT_EQ(defaults->GetOwner(), jukeBox.Get());
    ASSERT_EQ(defaults->GetTrackCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(defaults->GetTrack(i)->fileName, paths[static_cast<size_t>(i)]);
        EXPECT_EQ(defaults->GetTrack(i)->buffer, jukeBox->GetBuffers()[static_cast<size_t>(i)]);
        EXPECT_EQ(defaults->GetTrack(i)->repeatCount, 0);
    }

    // A duplicate name still makes a new list, but FindPlaylist returns the first list of that
    // name. Creating a list never changes the current one.
    Playlist* second = jukeBox->CreatePlaylist("Default");
    Playlist* mix = jukeBox->CreatePlaylist("Mix");
    EXPECT_EQ(jukeBox->GetCurrentPlaylist(), defaults);  // a new list does not take over
    EXPECT_EQ(jukeBox->FindPlaylist("Default"), defaults);
    EXPECT_NE(second, defaults);
    EXPECT_EQ(jukeBox->FindPlaylist("None"), nullptr);

    // Switching to an unknown name fails and leaves track 1 playing. A successful switch stops the
    // music: track -1 and no source.
    ASSERT_TRUE(jukeBox->PlayTrack(1));
    EXPECT_FALSE(jukeBox->SetCurrentPlaylist("None"));
    EXPECT_EQ(jukeBox->GetCurrentTrack(), 1);
    EXPECT_TRUE(jukeBox->SetCurrentPlaylist("Mix"));
    EXPECT_EQ(jukeBox->GetCurrentPlaylist(), mix);
    EXPECT_EQ(jukeBox->GetCurrentTrack(), -1);
    EXPECT_EQ(jukeBox->GetSource(), nullptr);
    // An empty playlist plays nothing.
    EXPECT_FALSE(jukeBox->PlayTrack(0));
}

TEST_F(Brimwork_JukeBox, TracksFollowInOrderAndRepeatStartsOverAtTrackZero) {
    struct Case {
        bool repeat;
        std::vector<int32_t> order;  // the track after each frame; -1 = silence
    };
    // Without repeat, three 1 s frames end tracks 0, 1 and 2, leaving silence. With repeat, the
    // order wraps back to 0.
    const Case cases[] = {
        {false, {1, 2, -1, -1}},
        {true, {1, 2, 0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        // A fresh jukebox per case, so state from the previous case cannot carry over.
        jukeBox = new JukeBox();
        jukeBox->LoadTracks(Strings(paths));
        jukeBox->SetRepeat(c.repeat);
        // Without shuffle, -1 means starting from track 0.
        ASSERT_TRUE(jukeBox->PlayTrack(-1));
        EXPECT_EQ(jukeBox->GetCurrentTrack(), 0);
        EXPECT_EQ(PlayOn(static_cast<int>(c.order.size())), c.order);
        if (!c.repeat) {
            // The music has ended: no source is left behind.
            EXPECT_EQ(sound->GetManagedSourceCount(), idleSources);
            EXPECT_TRUE(jukeBox->IsPlaying());  // still in playing state, silent
        }
        jukeBox->StopMusic();
    }
}

// With fade time 0, a new source starts at volume 0, and the first Update lifts it straight to the
// target of 1.
TEST_F(Brimwork_JukeBox, FadeTimeZeroStartsTheNextTrackAtFullVolume) {
    jukeBox->LoadTracks(Strings(paths));
    ASSERT_TRUE(jukeBox->PlayTrack(0));
    // A track starts at 0; with no fade the first update gives it full volume.
    EXPECT_EQ(Volume(jukeBox->GetSource()), 0.0f);
    jukeBox->Update(0.1f);
    EXPECT_EQ(Volume(jukeBox->GetSource()), 1.0f);
    // 0.1 + 0.5 = 0.6 s is past the 0.5 s track, so track 1 starts. It plays at full volume with
    // no fading source, leaving one managed source beyond the idle ones.
    jukeBox->Update(0.5f);  // past the end of track 0
    EXPECT_EQ(jukeBox->GetCurrentTrack(), 1);
    EXPECT_EQ(Volume(jukeBox->GetSource()), 1.0f);
    EXPECT_EQ(jukeBox->GetFadingSource(), nullptr);
    EXPECT_EQ(sound->GetManagedSourceCount(), idleSources + 1);
}

// With no fade the old source must stop at once: a rate from a division by
// zero is infinite, or not a number when the volume is 0, and the latter
// never reaches silence.
TEST_F(Brimwork_JukeBox, AFadeOfNoLengthStopsTheOldTrackAtOnce) {
    // STOP leaves no music source. PLAY_OTHER and END_OF_TRACK leave only the new track's source.
    // Each is tried at volume 1 and at volume 0, the case where 0/0 would give not-a-number.
    enum Switch { STOP, PLAY_OTHER, END_OF_TRACK };
    struct Case {
        Switch how;
        float volume;
        size_t sourcesLeft;
    };
    const Case cases[] = {
        {STOP, 1.0f, 0}, {STOP, 0.0f, 0},
        {PLAY_OTHER, 1.0f, 1}, {PLAY_OTHER, 0.0f, 1},
        {END_OF_TRACK, 1.0f, 1}, {END_OF_TRACK, 0.0f, 1},
    };
    for (const Case& c : cases) {
        // The enum is streamed as its integer value.
        SCOPED_TRACE(testing::Message() << c.how << " at volume " << c.volume);
        jukeBox = new JukeBox();
        jukeBox->LoadTracks(Strings(paths));
        ASSERT_TRUE(jukeBox->PlayTrack(0));
        // A target of 1 or 0 with a 0 s change time; the zero-length Update below must apply it at
        // once, as the next assertion checks.
        jukeBox->SetMusicVolume(c.volume, 0.0f);
        jukeBox->Update(0.0f);
        ASSERT_EQ(Volume(jukeBox->GetSource()), c.volume);
        switch (c.how) {
            case STOP:
                jukeBox->StopMusic();
                break;
            case PLAY_OTHER:
                ASSERT_TRUE(jukeBox->PlayTrack(2));
                break;
            case END_OF_TRACK:
                // Exactly the track's length: the crossfade has 0 s left.
                jukeBox->Update(0.5f);
                EXPECT_EQ(jukeBox->GetCurrentTrack(), 1);
                break;
        }
        EXPECT_EQ(jukeBox->GetFadingSource(), nullptr);
        EXPECT_EQ(sound->GetManagedSourceCount(), idleSources + c.sourcesLeft);
        // Nor does an old track linger over the next frames.
        for (int i = 0; i < 3; ++i) jukeBox->Update(0.01f);
        EXPECT_EQ(sound->GetManagedSourceCount(), idleSources + c.sourcesLeft);
        jukeBox->StopMusic();
    }
}

TEST_F(Brimwork_JukeBox, ShufflePlaysEveryTrackOncePerPassThroughTheEngineGenerator) {
    jukeBox->LoadTracks(Strings(paths));
    jukeBox->SetShuffle(true);
    jukeBox->SetRepeat(true);
    // The first pick is the engine generator's next value modulo the count.
    Core::SeedRandom(7);
    const int32_t first = Core::Rand() % 3;
    Core::SeedRandom(7);
    ASSERT_TRUE(jukeBox->PlayTrack(-1));
    EXPECT_EQ(jukeBox->GetCurrentTrack(), first);

    // The first track plus the tracks after 11 frames gives 12 entries, which is four passes of
    // three.
    std::vector<int32_t> order{first};
    for (int32_t track : PlayOn(11)) order.push_back(track);
    for (size_t pass = 0; pass < 4; ++pass) {
        // Slices order into four consecutive runs of three: 0–2, 3–5, 6–8 and 9–11. Sorted, each
        // run must be exactly {0, 1, 2}, so no track repeats within a pass.
        std::vector<int32_t> seen(order.begin() + static_cast<long>(pass * 3), order.begin() + static_cast<long>(pass * 3 + 3));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2})) << "pass " << pass;
    }

    // Without repeat one pass is all there is.
    jukeBox->StopMusic();
    // Without repeat: the first track plus three frames. The fourth entry is silence, and the
    // first three must be a permutation of 0 to 2.
    jukeBox->SetRepeat(false);
    ASSERT_TRUE(jukeBox->PlayTrack(-1));
    order = {jukeBox->GetCurrentTrack()};
    for (int32_t track : PlayOn(3)) order.push_back(track);
    EXPECT_EQ(order[3], -1);
    std::sort(order.begin(), order.begin() + 3);
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Brimwork_JukeBox, ARepeatCountOfTwoPlaysTheTrackThreeTimesInARow) {
    jukeBox->LoadTracks(Strings(paths));
    // A repeat count of 2 on track 0 means one play plus two repeats.
    jukeBox->GetCurrentPlaylist()->SetRepeatCount(0, 2);
    ASSERT_TRUE(jukeBox->PlayTrack(0));
    // Repeats wait for the real end of the sound: each restarts at full volume.
    int32_t repeats = 0;
    bool fullOnRestart = true;
    // Frames of 0.002 s barely move the jukebox's own clock, so each repeat is driven by the sound
    // actually ending, in real time. PollUntil gives up after 20 s, and the ASSERT then fails
    // instead of hanging.
    const bool moved = TestSupport::PollUntil(
        [&] {
            jukeBox->Update(0.002f);
            // Each rise in GetRepeatsDone while track 0 is still current is one restart; its
            // source volume is sampled at that moment.
            if (jukeBox->GetCurrentTrack() == 0 && jukeBox->GetRepeatsDone() > repeats) {
                repeats = jukeBox->GetRepeatsDone();
                fullOnRestart = fullOnRestart && Volume(jukeBox->GetSource()) == 1.0f;
            }
            return jukeBox->GetCurrentTrack() != 0;
        },
        20.0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(repeats, 2);
    EXPECT_TRUE(fullOnRestart);
    EXPECT_EQ(jukeBox->GetCurrentTrack(), 1);
    // Moving on to the next track resets the repeat counter to 0.
    EXPECT_EQ(jukeBox->GetRepeatsDone(), 0);
}

TEST_F(Brimwork_JukeBox, VolumesFadeInOutAndTowardsATarget) {
    // A long track, so the frames below stay inside it.
    folder.Write("long.wav", Track(5.0, 9));
    paths[0] = folder.EnginePath("long.wav");
    jukeBox->LoadTracks(Strings(paths));
    jukeBox->SetFadeTime(1.0f);
    ASSERT_TRUE(jukeBox->PlayTrack(0));
    // The fade-in rate is 1/1.0 s, so 0.5 s gives 0.5. A further 0.75 s would give 1.25, which is
    // clamped to the target.
    jukeBox->Update(0.5f);
    EXPECT_FLOAT_EQ(Volume(jukeBox->GetSource()), 0.5f);
    jukeBox->Update(0.75f);
    EXPECT_EQ(Volume(jukeBox->GetSource()), 1.0f);  // a rising fade stops at the target

    // From 1 to 0.5 over 2 s is -0.25 per second. Four 0.25 s frames make 1 s, giving 0.75. The
    // extra 1.5 s would overshoot to 0.375 and is clamped at 0.5.
    jukeBox->SetMusicVolume(0.5f, 2.0f);
    for (int i = 0; i < 4; ++i) jukeBox->Update(0.25f);
    EXPECT_NEAR(Volume(jukeBox->GetSource()), 0.75f, 1e-5f);
    jukeBox->Update(1.5f);
    EXPECT_EQ(Volume(jukeBox->GetSource()), 0.5f);  // a falling one as well
    EXPECT_EQ(jukeBox->GetCurrentTrack(), 0);

    // Stopping fades the track out over the fade time.
    jukeBox->StopMusic();
    EXPECT_EQ(jukeBox->GetCurrentTrack(), -1);
    EXPECT_EQ(jukeBox->GetSource(), nullptr);
    ASSERT_NE(jukeBox->GetFadingSource(), nullptr);
    jukeBox->Update(0.5f);
    EXPECT_FLOAT_EQ(Volume(jukeBox->GetFadingSource()), 0.25f);
    jukeBox->Update(0.6f);
    EXPECT_EQ(jukeBox->GetFadingSource(), nullptr);
    EXPECT_EQ(sound->GetManagedSourceCount(), idleSources);
}

TEST_F(Brimwork_JukeBox, TheNextTrackFadesInWhileTheOldOneFadesOutOverItsLastSeconds) {
    jukeBox->LoadTracks(Strings(paths));
    jukeBox->SetFadeTime(0.2f);
    ASSERT_TRUE(jukeBox->PlayTrack(0));
    int frames = 0;
    while (jukeBox->GetCurrentTrack() == 0 && frames++ < 100) jukeBox->Update(0.02f);
    ASSERT_EQ(jukeBox->GetCurrentTrack(), 1);
    // The crossfade began in the first frame with at most 0.2 s of track 0
    // left: the old track fades out over what remained.
    SoundSource* old = jukeBox->GetFadingSource();
    ASSERT_NE(old, nullptr);
    // The old source, at volume 1, has to reach 0 over the 0.18 to 0.2 s left when the switch
    // happened, so its rate lies between -1/0.18 and -1/0.2, with small tolerances.
    EXPECT_LE(jukeBox->GetFadeOutRate(), -1.0f / 0.2f + 1e-3f);
    EXPECT_GE(jukeBox->GetFadeOutRate(), -1.0f / 0.18f - 1e-2f);
    // The new track fades in at 1/0.2 = 5 per second and has already had one 0.02 s frame: 5 ×
    // 0.02 = 0.1.
    EXPECT_NEAR(Volume(jukeBox->GetSource()), 0.1f, 1e-5f);
    EXPECT_LT(Volume(old), 1.0f);
    EXPECT_GT(Volume(old), 0.0f);
    // 12 × 0.02 = 0.24 s covers both the 0.18 s remaining fade-in and the old track's fade-out of
    // at most 0.2 s, leaving just the new source.
    for (int i = 0; i < 12; ++i) jukeBox->Update(0.02f);
    EXPECT_EQ(Volume(jukeBox->GetSource()), 1.0f);
    EXPECT_EQ(jukeBox->GetFadingSource(), nullptr);
    EXPECT_EQ(sound->GetManagedSourceCount(), idleSources + 1);
}

TEST_F(Brimwork_JukeBox, TheLevelStepsItsJukeBoxAndStopsItWhenUnloaded) {
    // Only the level holds the jukebox through SetJukeBox, besides the fixture.
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    level->SetJukeBox(jukeBox.Get());
    jukeBox->LoadTracks(Strings(paths));
    ASSERT_TRUE(jukeBox->PlayTrack(0));
    // One 1 s layer update steps the jukebox past the 0.5 s track, so track 1 follows.
    level->UpdateLayers(1.0f);
    EXPECT_EQ(jukeBox->GetCurrentTrack(), 1);
    // Unloading clears the level's jukebox and stops it. With fade time 0 no source is left
    // fading.
    level->Unload();
    EXPECT_EQ(level->GetJukeBox(), nullptr);
    EXPECT_FALSE(jukeBox->IsPlaying());
    EXPECT_EQ(sound->GetManagedSourceCount(), idleSources);  // fade time 0: silent at once
}

TEST_F(Brimwork_JukeBox, ScriptMethods) {
    jukeBox->LoadTracks(Strings(paths));
    TestSupport::LuaState lua;
    // Pushed to Lua as the global "jb". The rows run in order against this one jukebox, so each
    // row sees the state the rows before it left.
    jukeBox->PushToLua(lua);
    lua_setglobal(lua, "jb");
    struct Row {
        const char* chunk;
        const char* expected;
    };
    // Stepping stops at the ends: PreviousTrack on track 0 stays at 0, and NextTrack on the last
    // track stays there. An out-of-range index plays track 0, and 2.9 plays track 2. A negative
    // fade time becomes 0. A missing argument leaves the fade time and repeat unchanged, and 1 and
    // nil count as true and false for shuffle. Calls missing their argument return no values.
    // Pausing ends IsPlaying. Switching playlist resets the track to -1.
    const Row rows[] = {
        {"return jb:GetCurrentTrack()", "-1"},
        {"return tostring(jb:IsPlaying())", "false"},
        {"return jb:GetMusicVolume()", "0"},
        {"jb:PlayMusic() return jb:GetCurrentTrack()", "0"},
        {"return tostring(jb:IsPlaying())", "true"},
        {"jb:PreviousTrack() return jb:GetCurrentTrack()", "0"},
        {"jb:NextTrack() return jb:GetCurrentTrack()", "1"},
        {"jb:PlayMusic(2) jb:NextTrack() return jb:GetCurrentTrack()", "2"},
        {"jb:PreviousTrack() return jb:GetCurrentTrack()", "1"},
        {"jb:PlayMusic(7) return jb:GetCurrentTrack()", "0"},
        {"jb:PlayMusic(2.9) return jb:GetCurrentTrack()", "2"},
        {"jb:SetFadeTime(-2) return jb:GetFadeTime()", "0"},
        {"jb:SetFadeTime(1.5) return jb:GetFadeTime()", "1.5"},
        {"jb:SetFadeTime() return jb:GetFadeTime()", "1.5"},
        {"jb:SetFadeTime(0) return jb:GetFadeTime()", "0"},
        {"jb:SetRepeat(true) return tostring(jb:GetRepeat())", "true"},
        {"jb:SetRepeat() return tostring(jb:GetRepeat())", "true"},
        {"jb:SetRepeat(false) return tostring(jb:GetRepeat())", "false"},
        {"jb:SetShuffle(1) return tostring(jb:GetShuffle())", "true"},
        {"jb:SetShuffle(nil) return tostring(jb:GetShuffle())", "false"},
        {"return select('#', jb:SetMusicVolume())", "0"},
        {"return select('#', jb:SetCurrentPlaylist())", "0"},
        {"return tostring(jb:SetCurrentPlaylist('None'))", "false"},
        {"jb:PauseMusic() return tostring(jb:IsPlaying())", "false"},
        {"return tostring(jb:SetCurrentPlaylist('Default'))", "true"},
        {"return jb:GetCurrentTrack()", "-1"},
        {"return jb:GetMusicVolume()", "0"},
        {"jb:PlayMusic(1) jb:StopMusic() return jb:GetCurrentTrack()", "-1"},
    };
    // Each failure message carries the chunk that produced it.
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;

    // The volume rows read the source, which the next update sets.
    EXPECT_EQ(lua.Eval("jb:PlayMusic(0) jb:SetMusicVolume(0.5) return jb:GetMusicVolume()"), "0");
    // A zero-length update applies the 0.5 target with fade time 0.
    jukeBox->Update(0.0f);
    EXPECT_EQ(lua.Eval("return jb:GetMusicVolume()"), "0.5");
    jukeBox->Update(0.1f);
    EXPECT_GT(jukeBox->GetElapsed(), 0.0f);
    // Rewinding resets elapsed time to 0 and keeps the music playing.
    EXPECT_EQ(lua.Eval("jb:RewindMusic() return tostring(jb:IsPlaying())"), "true");
    EXPECT_EQ(jukeBox->GetElapsed(), 0.0f);
}

// ----------------------------------------------------------------- streams

class Brimwork_JukeBoxStream : public Brimwork_JukeBox {
protected:
    // Adds three tracks under the executable's real "Resources" folder, since a saved jukebox
    // stores names from that folder and loads them from there.
    void SetUp() override {
        Brimwork_JukeBox::SetUp();
        // After a skip the base fixture has no game, so no files are written.
        if (IsSkipped()) return;
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            // Each name's first character serves as its seed, so the three tracks differ.
            TestSupport::WriteBytes(resources.FilePath(name), Track(0.5, static_cast<uint32_t>(name[0])));
            resourcePaths.push_back(resources.EnginePath(name));
        }
    }

    // A jukebox with "Default" over a, b, c, a playlist "Mix" (c repeated
    // twice, then a) current and playing its second track.
    Core::SmartPointer<JukeBox> MakeJukeBox() {
        // "Mix" holds c, whose repeat count of 2 is saved, followed by a. Playing its track 1
        // plays buffer 0, and the 0.1 s update starts that track's fade-in before anything is
        // saved.
        Core::SmartPointer<JukeBox> made(new JukeBox());
        made->LoadTracks(Strings(resourcePaths));
        Playlist* mix = made->CreatePlaylist("Mix");
        const std::vector<SoundBuffer*>& buffers = made->GetBuffers();
        mix->AddTrack(Core::String(resourcePaths[2]), buffers[2], 2);
        mix->AddTrack(Core::String(resourcePaths[0]), buffers[0], 0);
        made->SetCurrentPlaylist("Mix");
        made->SetRepeat(true);
        made->SetFadeTime(0.25f);
        EXPECT_TRUE(made->PlayTrack(1));
        made->Update(0.1f);
        return made;
    }

    // Reads one object pointer from the bytes. The optional flag reports whether the reader
    // failed; the pointer may then be null.
    static Core::SmartPointer<JukeBox> Read(const std::vector<uint8_t>& bytes, bool* failed = nullptr) {
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::SmartPointer<JukeBox> loaded;
        Core::ReadObjectPointer(reader, loaded);
        if (failed) *failed = reader.HasFailed();
        return loaded;
    }

    // Serialises the jukebox as an object and returns its bytes.
    static std::vector<uint8_t> Write(JukeBox* jukeBox) {
        Core::MemoryFile file;
        file.WriteObject(jukeBox);
        return Bytes(file);
    }

    ResourceFolder resources;
    std::vector<std::string> resourcePaths;
};

// Saves the playing jukebox, reads its stream head directly to check the stored names, then loads
// it twice: once with all files present and once after one file is deleted.
TEST_F(Brimwork_JukeBoxStream, SavedMusicLoadsFromTheGamesResourcesAfterAFreshDefault) {
    Core::SmartPointer<JukeBox> saved = MakeJukeBox();
    const std::vector<uint8_t> bytes = Write(saved.Get());
    saved->StopMusic();

    // The stream names the music from the resources folder on.
    Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    uint8_t present = 0;
    Core::String className;
    int32_t id = 0;
    int32_t count = 0;
    Core::String first;
    // The stream opens with a presence byte, the class name and an id, then the buffer count and
    // names. The names are stored in the "\Resources\..." form.
    Core::ReadByte(reader, present);
    Core::ReadString(reader, className);
    Core::ReadInt32(reader, id);
    Core::ReadInt32(reader, count);
    Core::ReadString(reader, first);
    EXPECT_EQ(className, "Brimwork::JukeBox");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, resources.SavedName("a.wav"));

    bool failed = true;
    Core::SmartPointer<JukeBox> loaded = Read(bytes, &failed);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetBuffers().size(), 3u);
    // A fresh "Default", then the saved "Default" and "Mix".
    ASSERT_EQ(loaded->GetPlaylistCount(), 3);
    EXPECT_EQ(loaded->GetPlaylist(0)->GetName(), "Default");
    EXPECT_EQ(loaded->GetPlaylist(1)->GetName(), "Default");
    EXPECT_EQ(loaded->FindPlaylist("Default"), loaded->GetPlaylist(0));
    Playlist* mix = loaded->GetPlaylist(2);
    EXPECT_EQ(mix->GetName(), "Mix");
    EXPECT_EQ(mix->GetOwner(), loaded.Get());
    ASSERT_EQ(mix->GetTrackCount(), 2);
    EXPECT_EQ(mix->GetTrack(0)->repeatCount, 2);
    EXPECT_EQ(mix->GetTrack(0)->buffer, loaded->GetBuffers()[2]);
    EXPECT_EQ(loaded->GetCurrentPlaylist(), mix);
    EXPECT_TRUE(loaded->GetRepeat());
    EXPECT_FALSE(loaded->GetShuffle());
    EXPECT_EQ(loaded->GetFadeTime(), 0.25f);
    // It was playing: its track starts again, fading in.
    EXPECT_EQ(loaded->GetCurrentTrack(), 1);
    ASSERT_NE(loaded->GetSource(), nullptr);
    EXPECT_EQ(loaded->GetSource()->GetBuffer(), loaded->GetBuffers()[0]);
    // The restarted track fades in from 0 at 1/0.25 s = 4 per second.
    EXPECT_EQ(Volume(loaded->GetSource()), 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetFadeInRate(), 4.0f);
    loaded->StopMusic();

    // A file gone from disk drops its buffer and every track naming it.
    std::filesystem::remove(resources.FilePath("c.wav"));
    loaded = Read(bytes, &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(loaded->GetBuffers().size(), 2u);
    EXPECT_EQ(loaded->GetPlaylist(0)->GetTrackCount(), 2);
    ASSERT_EQ(loaded->GetPlaylist(2)->GetTrackCount(), 1);
    EXPECT_EQ(loaded->GetPlaylist(2)->GetTrack(0)->fileName, resourcePaths[0]);
    // Track 1 of "Mix" is no more: the restart plays its first track.
    EXPECT_EQ(loaded->GetCurrentTrack(), 0);
    loaded->StopMusic();
}

// An object's header in a stream: presence byte, class name, id; alone, it
// is a repeated reference.
void WriteHeader(Core::File& file, const char* className, int32_t id) {
    Core::WriteByte(file, 1);
    Core::WriteString(file, className);
    Core::WriteInt32(file, id);
}

// A jukebox stream written field by field, for names and values our own
// writer never produces. With tracks, it holds one playlist (id 2) of those
// file names, current.
struct HandStream {
    std::vector<std::string> names;
    std::vector<std::string> tracks;
    int32_t currentTrack = -1;
    int32_t repeatsDone = 0;
    float volume = 1.0f;
    float fadeTime = 0.0f;
    bool playNow = false;

    void WriteNames(Core::File& file) const {
        // The count comes before the names it covers.
        Core::WriteInt32(file, static_cast<int32_t>(names.size()));
        for (const std::string& name : names) Core::WriteString(file, name);
    }
    void WriteFields(Core::File& file) const {
        // Only the first two float fields, target volume and fade time, are set by tests; the
        // three bools and the other three floats are written as false and 0.
        Core::WriteInt32(file, currentTrack);
        Core::WriteInt32(file, repeatsDone);
        for (int i = 0; i < 3; ++i) Core::WriteBool(file, false);
        for (float value : {volume, fadeTime, 0.0f, 0.0f, 0.0f}) Core::WriteFloat(file, value);
        Core::WriteBool(file, playNow);
    }
    std::vector<uint8_t> Bytes() const {
        Core::MemoryFile file;
        WriteHeader(file, "Brimwork::JukeBox", 1);
        WriteNames(file);
        if (tracks.empty()) {
            Core::WriteInt32(file, 0);
            // With no playlists, a 0 byte stands for a null current-playlist pointer.
            Core::WriteByte(file, 0);
        } else {
            Core::WriteInt32(file, 1);
            WriteHeader(file, "Brimwork::Playlist", 2);
            Core::WriteString(file, "List");
            WriteHeader(file, "Brimwork::JukeBox", 1);
            Core::WriteInt32(file, static_cast<int32_t>(tracks.size()));
            for (const std::string& track : tracks) {
                Core::WriteString(file, track);
                // Each track's repeat count is 0.
                Core::WriteInt32(file, 0);
            }
            WriteHeader(file, "Brimwork::Playlist", 2);
        }
        WriteFields(file);
        // Qualified so it calls the free Bytes function brought in from TestSupport, not this
        // member of the same name.
        return ::Bytes(file);
    }
};

TEST_F(Brimwork_JukeBoxStream, SavedNamesOutsideTheResourcesLoadNothing) {
    // "\Resources\" is 11 characters, so what remains is the test folder's name followed by a
    // backslash.
    const std::string folderName = resources.SavedName("").substr(11);  // the test's folder and a backslash
    HandStream stream;
    // Only the first name loads, though every name reaches a real file: names containing ".."
    // segments or forward slashes yield no buffer.
    stream.names = {
        resources.SavedName("a.wav"),
        // Each of these names an existing file.
        "\\Resources\\..\\Resources\\" + folderName + "b.wav",
        "\\Resources/../Resources/" + folderName + "c.wav",
        "\\Resources\\" + folderName + "..\\" + folderName + "c.wav",
    };
    bool failed = true;
    Core::SmartPointer<JukeBox> loaded = Read(stream.Bytes(), &failed);
    ASSERT_FALSE(failed);
    ASSERT_EQ(loaded->GetBuffers().size(), 1u);
    EXPECT_EQ(loaded->GetBuffers()[0]->GetFileName(), resourcePaths[0]);
}

TEST_F(Brimwork_JukeBoxStream, LoadedValuesOutsideTheirRangesAreMadeSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t currentTrack;
        int32_t repeatsDone;
        float fadeTime;
        float volume;
        int32_t expectedTrack;
        float expectedFade;
        float expectedVolume;
    };
    // Row 1 is in range and kept as is. A track index at or past the count, or negative, becomes
    // -1. A negative repeat count becomes 0. A fade time that is negative, NaN or infinite becomes
    // 0. A NaN or infinite volume becomes 1.
    const Case cases[] = {
        {1, 2, 0.5f, 0.25f, 1, 0.5f, 0.25f},
        {3, -9, -1.0f, nan, -1, 0.0f, 1.0f},
        {-7, 5, nan, inf, -1, 0.0f, 1.0f},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), inf, 0.5f, -1, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentTrack);
        HandStream stream;
        stream.names = {resources.SavedName("a.wav"), resources.SavedName("b.wav"), resources.SavedName("c.wav")};
        stream.tracks = resourcePaths;
        stream.currentTrack = c.currentTrack;
        stream.repeatsDone = c.repeatsDone;
        stream.volume = c.volume;
        stream.fadeTime = c.fadeTime;
        bool failed = true;
        Core::SmartPointer<JukeBox> loaded = Read(stream.Bytes(), &failed);
        ASSERT_FALSE(failed);
        // Index 1, because loading puts a fresh "Default" at index 0.
        ASSERT_EQ(loaded->GetCurrentPlaylist(), loaded->GetPlaylist(1));
        EXPECT_EQ(loaded->GetCurrentPlaylist()->GetTrackCount(), 3);
        EXPECT_EQ(loaded->GetCurrentTrack(), c.expectedTrack);
        EXPECT_EQ(loaded->GetRepeatsDone(), std::max(c.repeatsDone, 0));
        EXPECT_EQ(loaded->GetFadeTime(), c.expectedFade);
        EXPECT_EQ(loaded->GetTargetVolume(), c.expectedVolume);
    }

    // Playing again from an index that names nothing starts the first track.
    HandStream stream;
    stream.names = {resources.SavedName("a.wav"), resources.SavedName("b.wav")};
    stream.tracks = resourcePaths;  // c did not load: the list keeps a and b
    // Index 2 is out of range for the two tracks that loaded. Because playNow is set, the jukebox
    // starts track 0 and gets a source, where the cases above left the track at -1.
    stream.currentTrack = 2;
    stream.playNow = true;
    Core::SmartPointer<JukeBox> loaded = Read(stream.Bytes());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetCurrentPlaylist()->GetTrackCount(), 2);
    EXPECT_EQ(loaded->GetCurrentTrack(), 0);
    EXPECT_NE(loaded->GetSource(), nullptr);
    loaded->StopMusic();
}

// Each damaged stream must fail and yield null, and must leave the count of live objects where it
// was before reading.
TEST_F(Brimwork_JukeBoxStream, DamagedStreamsFailAndFreeWhatTheyMade) {
    Core::SmartPointer<JukeBox> saved = MakeJukeBox();
    const std::vector<uint8_t> bytes = Write(saved.Get());
    saved->StopMusic();
    // Taken after the saved jukebox has stopped, so only objects made by the reads below can
    // change the count.
    const int32_t liveBefore = Core::Object::GetLiveCount();

    struct Case {
        std::string what;
        std::vector<uint8_t> stream;
    };
    std::vector<Case> cases;
    // Every cut of a valid stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
        cases.push_back({"cut at " + std::to_string(cut), std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))});
    {
        HandStream tooMany;
        // One buffer name more than MAX_BUFFERS allows.
        tooMany.names.assign(JukeBox::MAX_BUFFERS + 1, "");
        cases.push_back({"buffers beyond the cap", tooMany.Bytes()});
    }
    {
        // A top-level playlist with a null owner byte and one track more than MAX_TRACKS. Zero
        // bytes are appended so the stream does not run out before the count is checked.
        Core::MemoryFile file;
        WriteHeader(file, "Brimwork::Playlist", 1);
        Core::WriteString(file, "Big");
        Core::WriteByte(file, 0);
        Core::WriteInt32(file, Playlist::MAX_TRACKS + 1);
        std::vector<uint8_t> big = Bytes(file);
        big.resize(big.size() + 8 * (Playlist::MAX_TRACKS + 1), 0);
        cases.push_back({"tracks beyond the cap", big});
    }
    {
        // A playlist owned by a second jukebox that nothing would hold.
        HandStream empty;
        Core::MemoryFile file;
        WriteHeader(file, "Brimwork::JukeBox", 1);
        empty.WriteNames(file);
        Core::WriteInt32(file, 1);
        WriteHeader(file, "Brimwork::Playlist", 2);
        Core::WriteString(file, "Stray");
        WriteHeader(file, "Brimwork::JukeBox", 3);
        empty.WriteNames(file);
        Core::WriteInt32(file, 0);
        Core::WriteByte(file, 0);
        empty.WriteFields(file);
        Core::WriteInt32(file, 0);  // the playlist's tracks
        Core::WriteByte(file, 0);
        empty.WriteFields(file);
        cases.push_back({"a playlist of another jukebox", Bytes(file)});
    }
    {
        // A current playlist that is not in the list.
        HandStream empty;
        Core::MemoryFile file;
        WriteHeader(file, "Brimwork::JukeBox", 1);
        empty.WriteNames(file);
        Core::WriteInt32(file, 0);
        WriteHeader(file, "Brimwork::Playlist", 2);
        Core::WriteString(file, "Stray");
        WriteHeader(file, "Brimwork::JukeBox", 1);
        Core::WriteInt32(file, 0);
        empty.WriteFields(file);
        cases.push_back({"a current playlist outside the list", Bytes(file)});
    }
    {
        // A null entry in the list.
        HandStream empty;
        Core::MemoryFile file;
        WriteHeader(file, "Brimwork::JukeBox", 1);
        empty.WriteNames(file);
        Core::WriteInt32(file, 1);
        Core::WriteByte(file, 0);
        Core::WriteByte(file, 0);
        empty.WriteFields(file);
        cases.push_back({"a missing playlist", Bytes(file)});
    }
    for (const Case& c : cases) {
        Core::MemoryFile reader(c.stream.data(), static_cast<int32_t>(c.stream.size()));
        // Read through the plain object interface, so the result is not cast before the checks.
        Core::ObjectPointer loaded(reader.ReadObject());
        EXPECT_TRUE(reader.HasFailed()) << c.what;
        EXPECT_EQ(loaded.Get(), nullptr) << c.what;
        EXPECT_EQ(Core::Object::GetLiveCount(), liveBefore) << c.what;
    }
}

// A level saved with its jukebox must read back with the same jukebox. The stream must be read to
// its end, and loading adds a fresh "Default" before the two saved lists.
TEST_F(Brimwork_JukeBoxStream, ALevelKeepsItsJukeBoxAndEachLoadAddsADefault) {
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    level->SetJukeBox(MakeJukeBox().Get());
    Core::MemoryFile first;
    first.WriteObject(level.Get());
    level->Unload();

    Core::MemoryFile reader(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    Core::SmartPointer<Brimwork::Level> loaded;
    Core::ReadObjectPointer(reader, loaded);
    ASSERT_FALSE(reader.HasFailed());
    ASSERT_NE(loaded->GetJukeBox(), nullptr);
    // The whole stream was consumed, with nothing left over after the level.
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(loaded->GetJukeBox()->GetPlaylistCount(), 3);
    EXPECT_EQ(loaded->GetJukeBox()->GetCurrentPlaylist()->GetName(), "Mix");
    loaded->Unload();
}

}  // namespace
