// Sound objects on OpenAL Soft's null backend, inside a game (its sound
// engine): the load step, playback, the position modes, clones, streams and
// the script rows, with the source's state read back from OpenAL. The null
// backend mixes in real time, so the tests poll across updates.

#include <AL/al.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Sound.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "sound/Sound_Engine.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_StartsOver.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Sound;
using Core::SmartPointer;
using FrameworkTest::SpyFactory;
using FrameworkTest::SpyGame;

// Samples per second of every test file; RATE / 4 is 11025 samples, a quarter second of playback.
constexpr ALint RATE = 44100;

// A mono 16-bit WAV of the given length.
std::vector<uint8_t> Wav(double seconds, uint32_t seed = 1) {
    // The frame count is rounded from the length: 0.2 s gives 8820 frames and 2.0 s gives 88200.
    // The seed only varies the signal's content.
    const auto frames = static_cast<uint32_t>(std::lround(RATE * seconds));
    return TestSupport::PcmWav(1, RATE, 16, TestSupport::PcmBytes(TestSupport::Signal(frames, 1, RATE, seed)));
}

using TestSupport::Bytes;
using TestSupport::StartsOver;

// The stream's string from, replaced by to (int32 length, then the bytes).
std::vector<uint8_t> ReplaceString(const std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    // The key is the stream's encoding of the string: a 4-byte little-endian length, then the
    // bytes. For "ab" that is 02 00 00 00 'a' 'b'.
    std::vector<uint8_t> key(4);
    const auto length = static_cast<uint32_t>(from.size());
    for (int i = 0; i < 4; ++i) key[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    key.insert(key.end(), from.begin(), from.end());
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    // An empty result means the string was not found; callers assert on this instead of reading a
    // stream that was left unpatched.
    if (at == bytes.end()) return {};
    std::vector<uint8_t> out(bytes.begin(), at);
    const auto newLength = static_cast<uint32_t>(to.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(newLength >> (8 * i)));
    out.insert(out.end(), to.begin(), to.end());
    // Only the first match is replaced, and every byte after the old string is copied unchanged.
    out.insert(out.end(), at + static_cast<std::ptrdiff_t>(key.size()), bytes.end());
    return out;
}

// Files of the test's own in the game's sound folder, where loaded sound
// objects look for them; named after the process so parallel runs do not
// meet, and removed at the end.
class SoundFolder {
public:
    // The prefix holds the process ID, so each file name is unique to this run.
    SoundFolder() : m_prefix("SoundTest" + std::to_string(getpid()) + "_") {
        std::filesystem::create_directories(Directory());
    }
    // Errors are ignored and only files made through Write are removed; the created directories
    // stay.
    ~SoundFolder() {
        std::error_code ignored;
        for (const std::string& path : m_written) std::filesystem::remove(path, ignored);
    }
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    static std::string Resources() { return PAL::GetExecutableDirectory().ToStd() + "/Resources"; }
    static std::string Directory() { return Resources() + "/Sounds"; }
    // The bare name a saved sound object stores.
    std::string Name(const std::string& file) const { return m_prefix + file; }
    // The path as the game builds it.
    std::string EnginePath(const std::string& file) const {
        // The engine path uses backslashes and the bare name, which differs from the slash path
        // Write uses on disk. Tests compare GetFileName against this form.
        return PAL::GetExecutableDirectory().ToStd() + "\\Resources\\Sounds\\" + Name(file);
    }
    // Writes the file in the sound folder (or, with a folder, there) and
    // returns its engine path.
    std::string Write(const std::string& file, const std::vector<uint8_t>& bytes,
                      const std::string& folder = Directory()) {
        // With a folder argument the file lands outside the sounds folder, but the returned engine
        // path still points into it.
        const std::string path = folder + "/" + Name(file);
        TestSupport::WriteBytes(path, bytes);
        m_written.push_back(path);
        return EnginePath(file);
    }

private:
    std::string m_prefix;
    std::vector<std::string> m_written;
};

// A sound with no source reports -1, which no played offset can equal.
ALint SampleOffset(const Sound& sound) {
    ALint offset = -1;
    if (sound.GetSource()) alGetSourcei(sound.GetSource()->GetALSource(), AL_SAMPLE_OFFSET, &offset);
    return offset;
}

// A sound with no source reports -1.0, distinct from any gain or pitch the tests set.
float SourceFloat(const Sound& sound, ALenum parameter) {
    float value = -1.0f;
    if (sound.GetSource()) alGetSourcef(sound.GetSource()->GetALSource(), parameter, &value);
    return value;
}

class Brimwork_Sound : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display or an open audio device the test is skipped before any file is
        // written.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = new SpyGame(new SpyFactory(1, 1), 0);
        engine = game->GetSoundEngine();
        if (!engine || !engine->IsOpen()) GTEST_SKIP() << "no audio device";
        // The short file ends well within the sleeps below; the long one plays for 2 seconds, long
        // enough to poll offsets mid-play.
        shortPath = folder.Write("short.wav", Wav(0.2));
        longPath = folder.Write("long.wav", Wav(2.0, 2));
        // The engine keeps a default source of its own.
        idleSources = engine->GetManagedSourceCount();
    }
    void TearDown() override {
        // A skipped SetUp may leave no game, so Shutdown is called only on one that was made.
        if (game) game->Shutdown();
    }

    // The game's usual effect: mode 0, intensity 10, no loop, no split, no
    // static load.
    static SmartPointer<Sound> Make(const std::string& path, int32_t mode = 0, float intensity = 10.0f,
                                    bool looping = false, float splitRatio = 0.0f, bool staticLoad = false) {
        return SmartPointer<Sound>(new Sound(Core::String(path), mode, intensity, looping, splitRatio, staticLoad));
    }

    // Waits until the source has played at least the given number of samples.
    static bool PlayedPast(const Sound& sound, ALint samples) {
        // The result is whether the offset passed the given number of samples before polling gave
        // up.
        return TestSupport::PollUntil([&] { return SampleOffset(sound) > samples; });
    }
    // The same, giving the offset reached (-1 when it was not).
    static long PlayedTo(const Sound& sound, ALint samples) {
        return PlayedPast(sound, samples) ? static_cast<long>(SampleOffset(sound)) : -1;
    }

    SoundFolder folder;
    std::string shortPath;
    std::string longPath;
    SmartPointer<SpyGame> game;
    SoundEngine* engine = nullptr;
    size_t idleSources = 0;
};

TEST_F(Brimwork_Sound, ASoundThatEndedLosesItsSourceAtTheNextUpdateAndPlaysAnewAfterwards) {
    SmartPointer<Sound> sound = Make(shortPath);
    ASSERT_NE(sound->GetBuffer(), nullptr);
    EXPECT_EQ(sound->GetFileName(), shortPath);
    EXPECT_EQ(sound->GetSource(), nullptr);
    sound->SetVolume(0.5f);
    sound->Play(false);
    ASSERT_NE(sound->GetSource(), nullptr);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->GetSource()->IsRelative());
    EXPECT_EQ(engine->GetManagedSourceCount(), idleSources + 1);

    // The short file lasts 0.2 s, so 300 ms is enough for it to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The update thread clears the play flag within its interval of the end;
    // a loaded machine may take longer.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return !engine->GetPlayFlag(sound->GetSource()); }));
    // The play flag is already clear, so this update releases the source and returns it to the
    // engine.
    sound->UpdateInternal(0.016f);
    EXPECT_EQ(sound->GetSource(), nullptr);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetVolume(), 0.5f);  // the stored volume from now on
    EXPECT_EQ(engine->GetManagedSourceCount(), idleSources);

    sound->Play(false);
    ASSERT_NE(sound->GetSource(), nullptr);
    EXPECT_TRUE(sound->IsPlaying());
    // The new source takes its gain from the stored volume of 0.5, set before the first play.
    EXPECT_FLOAT_EQ(SourceFloat(*sound, AL_GAIN), 0.5f);
}

TEST_F(Brimwork_Sound, PlayWithoutRestartContinuesAndWithRestartStartsOver) {
    SmartPointer<Sound> sound = Make(longPath);
    sound->Play(false);
    SoundSource* source = sound->GetSource();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(PlayedPast(*sound, RATE / 4));

    ALint before = SampleOffset(*sound);
    // A second Play(false) on a playing sound keeps the same source and does not move its offset
    // back.
    sound->Play(false);
    EXPECT_EQ(sound->GetSource(), source);
    EXPECT_GE(SampleOffset(*sound), before);
    EXPECT_TRUE(PlayedPast(*sound, before + RATE / 20)) << "playback goes on";

    EXPECT_TRUE(StartsOver([&] { return PlayedTo(*sound, RATE / 4); },
                           [&] {
                               sound->Play(true);
                               return static_cast<long>(SampleOffset(*sound));
                           },
                           RATE));
    EXPECT_EQ(sound->GetSource(), source);
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(Brimwork_Sound, APausedSoundKeepsItsSourceAndResumesWherePaused) {
    SmartPointer<Sound> sound = Make(longPath);
    sound->Play(false);
    SoundSource* source = sound->GetSource();
    ASSERT_TRUE(PlayedPast(*sound, RATE / 4));
    sound->Pause();
    const ALint paused = SampleOffset(*sound);
    EXPECT_FALSE(sound->IsPlaying());
    // A pause keeps the play flag: the update leaves the source in place.
    sound->UpdateInternal(0.016f);
    EXPECT_EQ(sound->GetSource(), source);
    // A paused source must not advance, so its offset is checked again after 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SampleOffset(*sound), paused);

    sound->Play(false);
    EXPECT_EQ(sound->GetSource(), source);
    EXPECT_TRUE(sound->IsPlaying());
    // Resuming continues from the paused offset instead of starting at zero.
    EXPECT_GE(SampleOffset(*sound), paused);
    EXPECT_TRUE(PlayedPast(*sound, paused));

    // Restarting a paused sound starts it from the beginning.
    EXPECT_TRUE(StartsOver([&] { return PlayedTo(*sound, RATE / 4); },
                           [&] {
                               sound->Pause();
                               sound->Play(true);
                               return static_cast<long>(SampleOffset(*sound));
                           },
                           RATE));
    EXPECT_TRUE(sound->IsPlaying());

    // A stop clears the play flag: the next update lets the source go.
    sound->Stop();
    sound->UpdateInternal(0.016f);
    EXPECT_EQ(sound->GetSource(), nullptr);
    EXPECT_EQ(engine->GetManagedSourceCount(), idleSources);
}

TEST_F(Brimwork_Sound, NegativeVolumesAndPitchesAtOrBelowZeroChangeNothing) {
    SmartPointer<Sound> sound = Make(longPath);
    // Stored before there is a source, applied when it is made.
    sound->SetVolume(-0.5f);
    sound->SetPitch(0.0f);
    // Both rejected values leave the default of 1.0 in place.
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetPitch(), 1.0f);
    sound->SetVolume(0.25f);
    sound->SetPitch(1.5f);
    sound->Play(false);
    ASSERT_NE(sound->GetSource(), nullptr);

    struct Case {
        float volume, pitch;      // what is asked for
        float gain, sourcePitch;  // what the source has afterwards
    };
    // Each rejected row leaves the last accepted values in place, 0.25 and 1.5, until the fourth
    // row sets 0 and 0.5. Rejected inputs include a tiny negative volume, a negative pitch and
    // NaN.
    const Case cases[] = {
        {-0.5f, 0.0f, 0.25f, 1.5f},
        {-1e-6f, -2.0f, 0.25f, 1.5f},
        {std::nanf(""), std::nanf(""), 0.25f, 1.5f},
        {0.0f, 0.5f, 0.0f, 0.5f},  // silence is a volume; a small pitch is a pitch
        {0.75f, 2.0f, 0.75f, 2.0f},
    };
    for (const Case& c : cases) {
        sound->SetVolume(c.volume);
        sound->SetPitch(c.pitch);
        EXPECT_FLOAT_EQ(SourceFloat(*sound, AL_GAIN), c.gain) << c.volume;
        EXPECT_FLOAT_EQ(SourceFloat(*sound, AL_PITCH), c.sourcePitch) << c.pitch;
        // The stored values always match what the source holds, including after rejected calls.
        EXPECT_EQ(sound->GetVolume(), c.gain);
        EXPECT_EQ(sound->GetPitch(), c.sourcePitch);
    }
}

TEST_F(Brimwork_Sound, ModesPlaceTheSourceInTheListenersPlaneInItsOwnLayersOrNowhere) {
    // The listener camera sits in the layer at z = -3, and the sounds sit in the layer at z = 5.
    SmartPointer<Brimwork::Layer> back(new Brimwork::Layer(-3.0f));
    SmartPointer<Brimwork::Layer> front(new Brimwork::Layer(5.0f));
    auto* camera = new Brimwork::Camera();
    camera->MakeActiveListener();
    back->AddGameObject(camera);
    back->Update(0.016f);

    struct Case {
        int32_t mode;
        bool relative;
        float z;  // of a placed source
    };
    // Mode 7 matches none of the named modes.
    const Case cases[] = {{Sound::MODE_LISTENER_RELATIVE, true, 0.0f},
                          {Sound::MODE_LISTENER_PLANE, false, -3.0f},
                          {Sound::MODE_OWN_LAYER_PLANE, false, 5.0f},
                          {7, false, 0.0f}};  // any other mode is placed nowhere
    std::vector<SmartPointer<Sound>> sounds;
    for (const Case& c : cases) {
        // Intensity 4 with looping on keeps every source alive through the three checks.
        SmartPointer<Sound> sound = Make(longPath, c.mode, 4.0f, true);
        sound->SetPositionXY(10.0f, 20.0f);
        front->AddGameObject(sound.Get());
        sound->Play(false);
        sounds.push_back(sound);
    }
    // Updates the sounds' layer, then reads back each source's state. Both plane modes take the
    // object's x and y; the listener-plane mode takes the listener's z and the own-layer mode
    // takes z = 5. Every other mode stays at the origin, and the reference distance always equals
    // the intensity.
    const auto check = [&](float x, float y, float listenerZ) {
        front->Update(0.016f);
        for (size_t i = 0; i < sounds.size(); ++i) {
            const Case& c = cases[i];
            const Sound& sound = *sounds[i];
            ASSERT_NE(sound.GetSource(), nullptr) << c.mode;
            const ALuint source = sound.GetSource()->GetALSource();
            ALint relative = -1;
            alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
            EXPECT_EQ(relative != 0, c.relative) << c.mode;
            float p[3] = {-1.0f, -1.0f, -1.0f};
            alGetSource3f(source, AL_POSITION, &p[0], &p[1], &p[2]);
            const bool placed = c.mode == Sound::MODE_LISTENER_PLANE || c.mode == Sound::MODE_OWN_LAYER_PLANE;
            const float z = c.mode == Sound::MODE_LISTENER_PLANE ? listenerZ : c.z;
            EXPECT_EQ(p[0], placed ? x : 0.0f) << c.mode;
            EXPECT_EQ(p[1], placed ? y : 0.0f) << c.mode;
            EXPECT_EQ(p[2], placed ? z : 0.0f) << c.mode;
            EXPECT_FLOAT_EQ(SourceFloat(sound, AL_REFERENCE_DISTANCE), sounds[i]->GetIntensity()) << c.mode;
        }
    };
    check(10.0f, 20.0f, -3.0f);
    // The sources follow their objects every update, with a new intensity.
    for (const SmartPointer<Sound>& sound : sounds) {
        sound->SetPositionXY(-30.0f, 40.0f);
        sound->SetIntensity(2.5f);
    }
    check(-30.0f, 40.0f, -3.0f);
    // Without a listener camera the listener's plane is z = 0.
    camera->Destroy();
    back->Update(0.016f);
    ASSERT_EQ(Brimwork::Camera::GetActiveListener(), nullptr);
    check(-30.0f, 40.0f, 0.0f);
}

TEST_F(Brimwork_Sound, DestroyStopsTheSourceButLettingGoOfTheObjectLeavesItToTheEngine) {
    SmartPointer<Sound> destroyed = Make(longPath);
    destroyed->Play(false);
    ASSERT_TRUE(destroyed->IsPlaying());
    destroyed->Destroy();
    EXPECT_FALSE(destroyed->IsPlaying());
    // The destroyed sound still reports its source, but that source's play flag is now cleared.
    EXPECT_FALSE(engine->GetPlayFlag(destroyed->GetSource()));

    // The engine owns its sources and frees them all at a level change: an
    // effect outlives its object.
    SmartPointer<Sound> released = Make(longPath);
    released->Play(false);
    SoundSource* source = released->GetSource();
    const size_t sources = engine->GetManagedSourceCount();
    // Dropping the last pointer to a playing sound does not stop it: the engine keeps the source,
    // still playing.
    released = nullptr;
    EXPECT_EQ(engine->GetManagedSourceCount(), sources);
    EXPECT_TRUE(engine->IsPlaying(source));
}

TEST_F(Brimwork_Sound, TheLoadStepSharesInMemoryBuffersAndStreamsLargeFilesUnlessStatic) {
    // More than 262144 bytes of sound data.
    const std::string bigPath = folder.Write("big.wav", Wav(3.5, 3));
    struct Case {
        const std::string& path;
        float splitRatio;
        bool staticLoad;
        int32_t playState;  // 1 whole, 2 intro and loop, 3 streamed
        bool shared;        // a second object of the same settings gets the same buffer
    };
    // In this order: streams are never found again, while a file once in
    // memory is found before anything is streamed.
    const Case cases[] = {
        {longPath, 0.0f, false, 1, true},
        {longPath, 0.5f, false, 2, true},
        {bigPath, 0.0f, false, 3, false},
        {bigPath, 0.0f, true, 1, true},
        {bigPath, 0.0f, false, 1, true},
        {bigPath, 0.25f, false, 2, true},
    };
    for (const Case& c : cases) {
        SmartPointer<Sound> first = Make(c.path, 0, 10.0f, false, c.splitRatio, c.staticLoad);
        SmartPointer<Sound> second = Make(c.path, 0, 10.0f, false, c.splitRatio, c.staticLoad);
        ASSERT_NE(first->GetBuffer(), nullptr) << c.path << " " << c.splitRatio;
        // Each case loads two objects with identical settings and checks whether they share a
        // buffer.
        EXPECT_EQ(first->GetBuffer() == second->GetBuffer(), c.shared) << c.path << " " << c.splitRatio;
        first->Play(false);
        ASSERT_NE(first->GetSource(), nullptr);
        EXPECT_EQ(first->GetSource()->GetPlayState(), c.playState) << c.path << " " << c.splitRatio;
        // Stopping and then updating releases the source before the next case starts.
        first->Stop();
        first->UpdateInternal(0.0f);
    }
    // An in-memory buffer of another split ratio is another buffer.
    EXPECT_NE(Make(longPath)->GetBuffer(), Make(longPath, 0, 10.0f, false, 0.5f)->GetBuffer());
}

TEST_F(Brimwork_Sound, AMissingFileGivesASilentIdleObject) {
    SmartPointer<Sound> sound = Make(folder.EnginePath("missing.wav"));
    EXPECT_EQ(sound->GetBuffer(), nullptr);
    // A failed load leaves the file name empty rather than holding the path that was asked for.
    EXPECT_EQ(sound->GetFileName(), "");
    sound->Play(true);
    EXPECT_EQ(sound->GetSource(), nullptr);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Pause();
    sound->Rewind();
    sound->Stop();
    sound->SetVolume(0.5f);
    sound->SetLooping(true);
    sound->UpdateInternal(0.016f);
    sound->Destroy();
    // The volume is stored even though there was never a source to apply it to.
    EXPECT_EQ(sound->GetVolume(), 0.5f);
    EXPECT_EQ(engine->GetManagedSourceCount(), idleSources);
}

TEST_F(Brimwork_Sound, ClonesAreNewObjectsOfTheSameFileAndSettingsWithoutASource) {
    SmartPointer<Sound> prototype = Make(longPath, 2, 7.0f, true, 0.5f, false);
    prototype->SetVolume(0.25f);
    prototype->SetPitch(2.0f);
    prototype->SetName("boom");
    prototype->SetPositionXY(5.0f, 6.0f);
    prototype->SetLifeTime(3.0f);
    prototype->SetOpacity(0.5f);
    prototype->Play(false);

    // The prototype is playing when cloned, yet the clone must come out without a source.
    SmartPointer<Sound> clone(dynamic_cast<Sound*>(prototype->CreateInstance()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetFileName(), prototype->GetFileName());
    EXPECT_EQ(clone->GetBuffer(), prototype->GetBuffer());
    EXPECT_EQ(clone->GetMode(), 2);
    EXPECT_EQ(clone->GetIntensity(), 7.0f);
    EXPECT_TRUE(clone->GetLooping());
    EXPECT_EQ(clone->GetSplitRatio(), 0.5f);
    EXPECT_FALSE(clone->GetStaticLoad());
    EXPECT_EQ(clone->GetVolume(), 0.25f);
    EXPECT_EQ(clone->GetPitch(), 2.0f);
    EXPECT_EQ(clone->GetName(), "boom");
    EXPECT_EQ(clone->GetPosition(), Math::Vector2D(5.0f, 6.0f));
    EXPECT_EQ(clone->GetSource(), nullptr);
    EXPECT_FALSE(clone->IsPlaying());
    // A clone takes a new, higher ID, not the prototype's.
    EXPECT_GT(clone->GetID(), prototype->GetID());
    // Built fresh, not copied: the rest of the game object keeps its defaults.
    EXPECT_EQ(clone->GetLifeTime(), 0.0f);
    EXPECT_EQ(clone->GetOpacity(), 1.0f);
}

TEST_F(Brimwork_Sound, ASavedPlayingSoundLoadsAndPlaysFromTheBeginningAndSavesTheSameBytes) {
    SmartPointer<Sound> sound = Make(longPath, 2, 7.0f, true, 0.0f, true);
    sound->SetVolume(0.5f);
    sound->SetPitch(1.25f);
    sound->Play(false);
    // Half a second of playback, 22050 samples, before the save.
    ASSERT_TRUE(PlayedPast(*sound, RATE / 2));

    Core::MemoryFile first;
    first.WriteObject(sound.Get());
    ASSERT_FALSE(first.HasFailed());
    const std::vector<uint8_t> bytes = Bytes(first);
    // Only the bare file name is stored.
    EXPECT_FALSE(ReplaceString(bytes, folder.Name("long.wav"), "x").empty());

    // Loaded, it plays from the beginning: behind where the saved sound has
    // come (both play at 1.25 times the file's rate).
    SmartPointer<Sound> loaded;
    EXPECT_TRUE(StartsOver([&] { return static_cast<long>(SampleOffset(*sound)); },
                           [&] {
                               Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size()));
                               loaded = SmartPointer<Sound>();
                               Core::ReadObjectPointer(reader, loaded);
                               EXPECT_FALSE(reader.HasFailed());
                               // The read must consume every byte, so nothing is left unread at
                               // the end of the stream.
                               EXPECT_EQ(reader.GetRemaining(), 0);
                               return loaded ? static_cast<long>(SampleOffset(*loaded)) : -1L;
                           },
                           RATE * 5 / 4));
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->GetSource(), nullptr);
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_EQ(loaded->GetFileName(), longPath);
    // The static load is shared, so the loaded object finds the same buffer.
    EXPECT_EQ(loaded->GetBuffer(), sound->GetBuffer());
    EXPECT_EQ(loaded->GetMode(), 2);
    EXPECT_EQ(loaded->GetIntensity(), 7.0f);
    EXPECT_TRUE(loaded->GetLooping());
    EXPECT_TRUE(loaded->GetStaticLoad());
    EXPECT_EQ(loaded->GetVolume(), 0.5f);
    EXPECT_EQ(loaded->GetPitch(), 1.25f);
    EXPECT_FLOAT_EQ(SourceFloat(*loaded, AL_GAIN), 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(*loaded, AL_PITCH), 1.25f);

    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    // Saving the loaded object must reproduce the first save byte for byte.
    EXPECT_EQ(Bytes(second), bytes);

    // A sound saved while idle loads idle.
    sound->Stop();
    sound->UpdateInternal(0.0f);
    Core::MemoryFile idle;
    idle.WriteObject(sound.Get());
    Core::MemoryFile idleReader(idle.GetBuffer().GetData(), idle.GetBuffer().GetSize());
    SmartPointer<Sound> idleLoaded;
    Core::ReadObjectPointer(idleReader, idleLoaded);
    ASSERT_TRUE(idleLoaded);
    EXPECT_EQ(idleLoaded->GetSource(), nullptr);
    EXPECT_EQ(idleLoaded->GetBuffer(), sound->GetBuffer());
}

TEST_F(Brimwork_Sound, ASavedFileNameCannotLeaveTheSoundsFolder) {
    // A file one folder above the sounds: no saved name may reach it.
    folder.Write("outside.wav", Wav(0.2), SoundFolder::Resources());
    SmartPointer<Sound> sound = Make(longPath);
    Core::MemoryFile saved;
    sound->Save(saved);
    const std::vector<uint8_t> bytes = Bytes(saved);

    struct Case {
        std::string name;
        std::string loads;  // the engine path loaded, or "" for none
    };
    // Both outside rows expect nothing to load, since outside.wav is not in the sounds folder. The
    // rows that put other folders in front of long.wav still expect longPath.
    const Case cases[] = {
        {folder.Name("long.wav"), longPath},
        {"..\\" + folder.Name("outside.wav"), ""},
        {"../" + folder.Name("outside.wav"), ""},
        {"..\\..\\Sounds\\" + folder.Name("long.wav"), longPath},
        {"/tmp/" + folder.Name("long.wav"), longPath},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Each case swaps the stored name in the saved stream for the row's name, length prefix
        // included.
        const std::vector<uint8_t> patched = ReplaceString(bytes, folder.Name("long.wav"), c.name);
        ASSERT_FALSE(patched.empty());
        Core::MemoryFile reader(patched.data(), static_cast<int32_t>(patched.size()));
        SmartPointer<Sound> loaded(new Sound());
        loaded->Load(reader);
        // A rejected name is not a stream failure: the reader must stay healthy.
        ASSERT_FALSE(reader.HasFailed()) << c.name;
        EXPECT_EQ(loaded->GetFileName(), c.loads) << c.name;
        EXPECT_EQ(loaded->GetBuffer() != nullptr, !c.loads.empty()) << c.name;
    }
}

// The rows run in order on one object and their effects carry over. For example, row 4's invalid
// volumes leave the 0.5 set by row 3.
TEST_F(Brimwork_Sound, ScriptRowsDriveTheObjectAndDoNothingWithoutTheirArgument) {
    SmartPointer<Sound> sound = Make(longPath);
    TestSupport::LuaState lua;
    sound->PushToLua(lua);
    lua_setglobal(lua, "s");
    // The clone keeps the file and the volume of 0.5 but is not playing.
    const std::string cloneAnswer = longPath + " 0.5 false";
    struct Row {
        const char* chunk;
        const char* expected;
    };
    const Row rows[] = {
        {"return s:GetFileName()", longPath.c_str()},
        {"return tostring(s:IsPlaying())", "false"},
        {"s:SetVolume(0.5) return tostring(s:GetVolume())", "0.5"},
        {"s:SetVolume(-1) s:SetVolume() s:SetVolume('loud') return tostring(s:GetVolume())", "0.5"},
        {"s:SetPitch(0) s:SetPitch() return tostring(s:GetPitch())", "1"},
        {"s:SetPitch(2) return tostring(s:GetPitch())", "2"},
        {"s:SetIntensity(-3) return tostring(s:GetIntensity())", "-3"},
        {"s:SetIntensity() return tostring(s:GetIntensity())", "-3"},
        {"s:SetLooping(true) return tostring(s:GetLooping())", "true"},
        {"s:SetLooping() return tostring(s:GetLooping())", "true"},
        {"return select('#', s:Play())", "0"},
        {"return tostring(s:IsPlaying())", "true"},
        {"return tostring(s:GetVolume()) .. ' ' .. tostring(s:GetPitch())", "0.5 2"},
        {"s:Pause() return tostring(s:IsPlaying())", "false"},
        {"s:Play(false) return tostring(s:IsPlaying())", "true"},
        {"s:Rewind() return tostring(s:IsPlaying())", "true"},
        {"s:Play(true) return tostring(s:IsPlaying())", "true"},
        {"s:Stop() return tostring(s:IsPlaying())", "false"},
        {"local c = s:Clone() return c:GetFileName() .. ' ' .. tostring(c:GetVolume()) .. ' ' .. "
         "tostring(c:IsPlaying())",
         cloneAnswer.c_str()},
    };
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    EXPECT_TRUE(sound->GetLooping());
    // Looping was set from script before the script's Play, and the source it made loops too.
    EXPECT_TRUE(sound->GetSource()->IsLooping());
}

// A sound object whose script can be switched on as a script row would.
class ScriptedSound : public Sound {
public:
    using Sound::Sound;
    void EnableScript(const std::string& name) {
        // Sets the flag directly before naming and attaching the script.
        m_scriptEnabled = true;
        SetScriptName(Core::String(name));
        AttachScript(false);
    }
};

TEST_F(Brimwork_Sound, ACloneCallsOnCloneInThePrototypesOwnScript) {
    // The script name holds the process ID, so parallel runs do not overwrite each other's
    // scripts.
    const std::string scriptName = "SoundTest" + std::to_string(getpid()) + ".lua";
    const std::string scripts = SoundFolder::Resources() + "/Scripts";
    std::filesystem::create_directories(scripts);
    const std::string code =
        "clones = 0\n"
        "function OnClone(prototype)\n"
        "  clones = clones + 1\n"
        "  seen = prototype:GetFileName()\n"
        "end\n";
    TestSupport::WriteBytes(scripts + "/" + scriptName, std::vector<uint8_t>(code.begin(), code.end()));
    // The destructor removes the script even when an assertion ends the test early.
    struct RemoveScript {
        std::string path;
        ~RemoveScript() { std::filesystem::remove(path); }
    } removeScript{scripts + "/" + scriptName};

    SmartPointer<ScriptedSound> prototype(
        new ScriptedSound(Core::String(longPath), 0, 10.0f, false, 0.0f, false));
    prototype->EnableScript(scriptName);
    ASSERT_TRUE(prototype->IsScriptRunning());
    lua_State* state = prototype->GetScriptEngine()->GetState();
    SmartPointer<Core::Object> first(prototype->CreateInstance());
    SmartPointer<Core::Object> second(prototype->CreateInstance());
    // Both clones ran OnClone in the prototype's own script state, so its counter reached 2.
    EXPECT_EQ(TestSupport::LuaGlobal(state, "clones"), "2");
    EXPECT_EQ(TestSupport::LuaGlobal(state, "seen"), longPath);
}

TEST(Brimwork_SoundClass, TheRegistryMakesAnIdleObjectAndNothingPlaysWithoutAGame) {
    SmartPointer<Core::Object> made(Core::CreateObjectByName("Brimwork::Sound"));
    auto* sound = dynamic_cast<Sound*>(made.Get());
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->GetClassName(), "Brimwork::Sound");
    EXPECT_EQ(sound->GetBuffer(), nullptr);
    EXPECT_EQ(sound->GetFileName(), "");
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetPitch(), 1.0f);
    // With no game there is no sound engine, so Play leaves the object idle.
    sound->Play(false);
    EXPECT_FALSE(sound->IsPlaying());
    sound->UpdateInternal(0.016f);

    // A damaged stream fails and leaves the object as it was.
    SmartPointer<Sound> full(new Sound(Core::String("nowhere.wav"), 1, 3.0f, true, 0.0f, false));
    Core::MemoryFile saved;
    full->Save(saved);
    // Each cut shortens the same saved stream by 1, 5 or 12 bytes from its end.
    for (int32_t cut : {1, 5, 12}) {
        const std::vector<uint8_t> bytes = Bytes(saved);
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(bytes.size()) - cut);
        SmartPointer<Sound> loaded(new Sound());
        loaded->Load(reader);
        EXPECT_TRUE(reader.HasFailed()) << cut;
        // Mode 0 and no looping are a new object's defaults, so the failed load left the object as
        // constructed.
        EXPECT_EQ(loaded->GetMode(), 0) << cut;
        EXPECT_FALSE(loaded->GetLooping()) << cut;
    }
}

}  // namespace
