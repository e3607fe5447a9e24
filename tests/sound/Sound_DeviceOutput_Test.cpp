// Runs that need OpenAL Soft configured differently from the rest of the
// tests, each in a fresh process: the wave-file device, whose output shows
// exactly which samples reached the mixer, and no usable device at all.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sound/Sound_Engine.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_TempFolder.h"

using namespace TestSupport;

namespace {

constexpr uint32_t kRate = 44100;

// Runs in the child; the exit code names the first step that failed.
int PlayIntoWaveFile(const TempFolder& dir) {
    SoundEngine engine;
    if (!engine.Init(-1, 30)) return 2;

    SoundBuffer* effect = engine.LoadStatic(dir.File("effect.wav"), 0);
    SoundSource* source = effect ? engine.CreateSource(effect, true, false) : nullptr;
    if (!source || !engine.Play(source)) return 3;
    if (!PollUntil([&] { return !engine.GetPlayFlag(source); })) return 4;

    SoundBuffer* music = engine.Load(dir.File("music.ogg"), 1000);
    SoundSource* stream = music ? engine.CreateSource(music, true, false) : nullptr;
    if (!stream || stream->GetPlayState() != 3 || !engine.Play(stream)) return 5;
    if (!PollUntil([&] { return !engine.GetPlayFlag(stream); })) return 6;

    SoundBuffer* intro = engine.LoadStatic(dir.File("intro.wav"), 0.5f);
    SoundSource* looping = intro ? engine.CreateSource(intro, true, true) : nullptr;
    if (!looping || !engine.Play(looping)) return 7;
    ALint last = 0, wraps = 0;
    const bool looped = PollUntil([&] {
        ALint loopFlag = 0, offset = 0;
        alGetSourcei(looping->GetALSource(), AL_LOOPING, &loopFlag);
        alGetSourcei(looping->GetALSource(), AL_SAMPLE_OFFSET, &offset);
        if (loopFlag && offset < last) ++wraps;
        last = offset;
        return wraps >= 5;  // the switch, then the loop part four times over
    });
    if (!looped) return 8;
    engine.Stop(looping);
    engine.Shutdown();  // closing the device completes the output file
    return 0;
}

int RunWithoutDevice(const TempFolder& dir) {
    SoundEngine engine;
    if (engine.Init(-1, 30)) return 2;
    if (engine.IsOpen() || engine.Init(0, 30)) return 3;
    if (engine.LoadStatic(dir.File("effect.wav"), 0) || engine.Load(dir.File("effect.wav"), 262144) ||
        engine.LoadStream(dir.File("effect.wav"), 0.5f, 2))
        return 4;
    SoundBuffer file;
    if (file.Open(dir.File("effect.wav")) != 0) return 5;  // files still read
    if (engine.CreateSource(&file, false, false) || engine.PlayFireAndForget(&file, false, false)) return 6;
    if (engine.Play(nullptr) || engine.Stop(nullptr) || engine.IsPlaying(nullptr)) return 7;
    if (engine.SetListenerGain(0.5f) || engine.SetListenerPosition(1, 2, 3)) return 8;
    engine.StopAll();
    engine.CloseDevice();
    return 0;
}

std::vector<int16_t> Mono(const std::vector<uint8_t>& wav, uint16_t& channels, uint16_t& bits, uint32_t& rate) {
    std::vector<int16_t> out;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t size;
        std::memcpy(&size, &wav[at + 4], 4);
        if (std::memcmp(&wav[at], "fmt ", 4) == 0 && size >= 16) {
            std::memcpy(&channels, &wav[at + 10], 2);
            std::memcpy(&rate, &wav[at + 12], 4);
            std::memcpy(&bits, &wav[at + 22], 2);
        } else if (std::memcmp(&wav[at], "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, wav.size() - at - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), &wav[at + 8], n * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Where expected first appears in output at or after from, or npos.
size_t Find(const std::vector<int16_t>& output, const std::vector<int16_t>& expected, size_t from) {
    if (from > output.size()) return std::string::npos;
    auto it = std::search(output.begin() + static_cast<std::ptrdiff_t>(from), output.end(), expected.begin(),
                          expected.end());
    return it == output.end() ? std::string::npos : static_cast<size_t>(it - output.begin());
}

// Sets an environment variable for the child and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = std::make_unique<std::string>(old);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::unique_ptr<std::string> m_old;
};

// The child re-runs the test from the start; it finds the parent's directory
// in the environment instead of making its own.
std::unique_ptr<TempFolder> SharedDir(bool& isChild) {
    const char* handed = std::getenv("PYRDON_SOUND_TEST_DIR");
    isChild = handed != nullptr;
    return handed ? std::make_unique<TempFolder>(handed) : std::make_unique<TempFolder>();
}

}  // namespace

TEST(SoundWaveOutput, SamplesReachingTheOutputMatchTheInput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    bool isChild = false;
    std::unique_ptr<TempFolder> dir = SharedDir(isChild);
    const std::vector<int16_t> effect = Signal(kRate * 3 / 10, 1, kRate, 1);
    const std::vector<int16_t> intro = Signal(kRate * 3 / 10, 1, kRate, 3);
    if (!isChild) {
        WriteBytes(dir->File("effect.wav"), PcmWav(1, kRate, 16, PcmBytes(effect)));
        WriteBytes(dir->File("intro.wav"), PcmWav(1, kRate, 16, PcmBytes(intro)));
        ASSERT_TRUE(WriteOgg(dir->File("music.ogg"), 1, kRate, ToFloat(Signal(kRate * 13 / 10, 1, kRate, 2))));
        // Mono in, mono out at the same rate, no limiter or dither: the
        // mixer then passes the samples through unchanged.
        const std::string conf = "drivers=wave\nfrequency=44100\nchannels=mono\nsample-type=int16\n"
                                 "output-limiter=false\ndither=false\n[wave]\nfile=" +
                                 dir->File("out.wav") + "\n";
        WriteBytes(dir->File("alsoft.conf"), std::vector<uint8_t>(conf.begin(), conf.end()));
    }
    {
        ScopedEnv shared("PYRDON_SOUND_TEST_DIR", dir->Path());
        ScopedEnv drivers("ALSOFT_DRIVERS", "wave");
        ScopedEnv conf("ALSOFT_CONF", dir->File("alsoft.conf"));
        EXPECT_EXIT(std::exit(PlayIntoWaveFile(*dir)), ::testing::ExitedWithCode(0), "");
    }

    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    const std::vector<int16_t> output = Mono(ReadBytes(dir->File("out.wav")), channels, bits, rate);
    ASSERT_EQ(channels, 1);
    ASSERT_EQ(bits, 16);
    ASSERT_EQ(rate, kRate);

    const size_t effectAt = Find(output, effect, 0);
    ASSERT_NE(effectAt, std::string::npos) << "the static sound is not in the output";
    // The stream, refilled by the update thread, arrives whole and in order.
    const std::vector<int16_t> music = DecodeOgg(dir->File("music.ogg"));
    ASSERT_GT(music.size(), kRate);
    const size_t musicAt = Find(output, music, effectAt + effect.size());
    ASSERT_NE(musicAt, std::string::npos) << "the streamed sound is not in the output";
    // The intro once, then its loop part again and again.
    std::vector<int16_t> looped = intro;
    const size_t split = intro.size() / 2;
    for (int i = 0; i < 2; ++i) looped.insert(looped.end(), intro.begin() + split, intro.end());
    const size_t introAt = Find(output, intro, musicAt + music.size());
    ASSERT_NE(introAt, std::string::npos) << "the intro is not in the output";
    size_t same = 0;
    while (introAt + same < output.size() && same < looped.size() && output[introAt + same] == looped[same]) ++same;
    EXPECT_EQ(same, looped.size()) << "the intro and loop part differ from the output after sample " << same
                                   << " of " << looped.size();
}

TEST(SoundNoDevice, EveryOperationReportsFalseAndNothingHangs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    bool isChild = false;
    std::unique_ptr<TempFolder> dir = SharedDir(isChild);
    if (!isChild) {
        WriteBytes(dir->File("effect.wav"), PcmWav(1, kRate, 16, PcmBytes(Signal(4410, 1, kRate))));
        WriteBytes(dir->File("alsoft.conf"), {});
    }
    ScopedEnv shared("PYRDON_SOUND_TEST_DIR", dir->Path());
    ScopedEnv drivers("ALSOFT_DRIVERS", "no-such-backend");
    ScopedEnv conf("ALSOFT_CONF", dir->File("alsoft.conf"));
    EXPECT_EXIT(std::exit(RunWithoutDevice(*dir)), ::testing::ExitedWithCode(0), "");
}
