// Sources on OpenAL Soft's null device, which mixes in real time: play,
// pause, rewind, stop, loop, intro-and-loop switches, streams refilled by the
// update thread, and fire-and-forget sources it frees. Waits poll with a
// generous bound.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

#include "sound/Sound_Engine.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_StartsOver.h"
#include "support/TestSupport_TempFolder.h"

using namespace TestSupport;

namespace {

ALint SourceInt(const SoundSource* source, ALenum what) {
    ALint v = -1;
    alGetSourcei(source->GetALSource(), what, &v);
    return v;
}

ALint BufferSize(ALuint buffer) {
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

// Follows a source's sample offset: it drops whenever playback wraps or a
// played buffer leaves a stream's queue, so counting drops counts refills.
class OffsetWatch {
public:
    explicit OffsetWatch(const SoundSource* source) : m_source(source) {}
    int Drops() {
        const ALint now = SourceInt(m_source, AL_SAMPLE_OFFSET);
        if (now < m_last) ++m_drops;
        m_last = now;
        return m_drops;
    }

private:
    const SoundSource* m_source;
    ALint m_last = 0;
    int m_drops = 0;
};

class SoundSourcePlayback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.Init(-1, 30)); }

    // A mono 16-bit WAV of the given length at 44100 Hz.
    std::string Wav(const std::string& file, double seconds) {
        const std::string path = dir.File(file);
        WriteBytes(path, PcmWav(1, 44100, 16, PcmBytes(Signal(static_cast<uint32_t>(std::lround(44100 * seconds)), 1, 44100))));
        return path;
    }

    TempFolder dir;
    SoundEngine engine;
};

}  // namespace

TEST_F(SoundSourcePlayback, StaticSoundPlaysPausesRewindsAndStops) {
    SoundBuffer* buffer = engine.LoadStatic(Wav("long.wav", 3.0), 0);
    ASSERT_NE(buffer, nullptr);
    SoundSource* source = engine.CreateSource(buffer, false, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetPlayState(), 1);
    EXPECT_EQ(source->GetBuffer(), buffer);
    EXPECT_FALSE(engine.GetPlayFlag(source));

    ASSERT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.IsPlaying(source));
    EXPECT_TRUE(engine.GetPlayFlag(source));
    EXPECT_FALSE(engine.Play(source));  // already playing

    ASSERT_TRUE(PollUntil([&] { return SourceInt(source, AL_SAMPLE_OFFSET) > 4410; }));
    ASSERT_TRUE(engine.Pause(source));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_FALSE(engine.IsPlaying(source));
    EXPECT_TRUE(engine.GetPlayFlag(source));
    const ALint pausedAt = SourceInt(source, AL_SAMPLE_OFFSET);
    EXPECT_TRUE(engine.Play(source));  // resumes where it paused
    EXPECT_TRUE(engine.IsPlaying(source));
    EXPECT_GE(SourceInt(source, AL_SAMPLE_OFFSET), pausedAt);

    // Rewound while playing, it plays on from the start.
    const auto playedPast = [&](ALint samples) -> long {
        if (!PollUntil([&] { return SourceInt(source, AL_SAMPLE_OFFSET) > samples; })) return -1;
        return SourceInt(source, AL_SAMPLE_OFFSET);
    };
    EXPECT_TRUE(StartsOver([&] { return playedPast(4410); },
                           [&] {
                               EXPECT_TRUE(engine.Rewind(source));
                               return static_cast<long>(SourceInt(source, AL_SAMPLE_OFFSET));
                           },
                           44100));
    EXPECT_TRUE(engine.IsPlaying(source));

    ASSERT_TRUE(engine.Stop(source));
    EXPECT_FALSE(engine.IsPlaying(source));
    EXPECT_FALSE(engine.GetPlayFlag(source));
    // Rewound while stopped, it stays stopped at the start.
    ASSERT_TRUE(engine.Rewind(source));
    EXPECT_FALSE(engine.IsPlaying(source));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);

    // The setters remember only what OpenAL took.
    EXPECT_TRUE(source->SetVolume(0.5f));
    EXPECT_FALSE(source->SetVolume(-2.0f));
    EXPECT_EQ(source->GetVolume(), 0.5f);
    EXPECT_TRUE(source->SetPitch(1.5f));
    EXPECT_FALSE(source->SetPitch(-1.0f));
    EXPECT_EQ(source->GetPitch(), 1.5f);
    EXPECT_TRUE(source->SetReferenceDistance(10.0f));
    EXPECT_EQ(source->GetReferenceDistance(), 10.0f);
    EXPECT_TRUE(source->SetPosition(3, 4, 5));
    EXPECT_EQ(source->GetPosition()[1], 4.0f);

    EXPECT_TRUE(engine.DestroySource(source));
    EXPECT_FALSE(engine.DestroySource(source));
    EXPECT_EQ(engine.FindBuffer(dir.File("long.wav"), 0), buffer);  // the buffer stays
}

TEST_F(SoundSourcePlayback, FinishedSoundClearsItsPlayFlagInTheUpdatePass) {
    SoundBuffer* buffer = engine.LoadStatic(Wav("short.wav", 0.1), 0);
    SoundBuffer* split = engine.LoadStatic(dir.File("short.wav"), 0.5f);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(split, nullptr);
    for (SoundBuffer* b : {buffer, split}) {
        SoundSource* source = engine.CreateSource(b, false, false);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(engine.Play(source));
        ASSERT_TRUE(PollUntil([&] { return !engine.IsPlaying(source); }));
        EXPECT_TRUE(PollUntil([&] { return !engine.GetPlayFlag(source); }));
        // Played again from its end, a static sound starts over.
        ASSERT_TRUE(engine.Play(source));
        EXPECT_TRUE(engine.GetPlayFlag(source));
        EXPECT_TRUE(engine.DestroySource(source));
    }
}

TEST_F(SoundSourcePlayback, LoopingStaticSoundWrapsAround) {
    SoundBuffer* buffer = engine.LoadStatic(Wav("loop.wav", 0.05), 0);
    ASSERT_NE(buffer, nullptr);
    // The wish is stored before the binding and applied by it.
    SoundSource* source = engine.CreateSource(buffer, false, true);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
    ASSERT_TRUE(engine.Play(source));
    OffsetWatch watch(source);
    EXPECT_TRUE(PollUntil([&] { return watch.Drops() >= 3 && engine.IsPlaying(source); }));
    EXPECT_TRUE(engine.GetPlayFlag(source));
    EXPECT_TRUE(source->SetLooping(false));
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    EXPECT_TRUE(PollUntil([&] { return !engine.GetPlayFlag(source); }));
}

TEST_F(SoundSourcePlayback, IntroPlaysOnceThenTheLoopRepeats) {
    SoundBuffer* buffer = engine.LoadStatic(Wav("intro.wav", 0.2), 0.5f);
    ASSERT_NE(buffer, nullptr);
    SoundSource* source = engine.CreateSource(buffer, false, true);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetPlayState(), 2);
    EXPECT_EQ(source->GetBuffer(), buffer);  // recorded for every kind of sound
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    ASSERT_TRUE(engine.Play(source));

    // The update pass drops the intro and lets the loop buffer repeat.
    ASSERT_TRUE(PollUntil([&] { return SourceInt(source, AL_LOOPING) == AL_TRUE; }));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
    OffsetWatch watch(source);
    EXPECT_TRUE(PollUntil([&] { return watch.Drops() >= 2 && engine.IsPlaying(source); }));
    EXPECT_TRUE(engine.GetPlayFlag(source));
    EXPECT_TRUE(engine.Stop(source));
    EXPECT_TRUE(engine.DestroySource(source));

    // A loop part of nothing plays the intro only.
    SoundBuffer* introOnly = engine.LoadStatic(dir.File("intro.wav"), 1.0f);
    SoundSource* once = engine.CreateSource(introOnly, false, true);
    ASSERT_NE(once, nullptr);
    ASSERT_TRUE(engine.Play(once));
    EXPECT_TRUE(PollUntil([&] { return !engine.IsPlaying(once); }));
}

TEST_F(SoundSourcePlayback, StreamKeepsPlayingPastItsRefills) {
    // Blocks of 0.1 s; the file holds 3.5 of them, so the fourth is short.
    SoundBuffer* stream = engine.LoadStream(Wav("stream.wav", 0.35), 0.1f, 2);
    ASSERT_NE(stream, nullptr);
    const ALint block = 8820, tail = 4410;
    SoundSource* source = engine.CreateSource(stream, false, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetPlayState(), 3);
    EXPECT_EQ(source->GetBuffer(), stream);
    ASSERT_TRUE(engine.Play(source));

    // The short last block only ever reaches a buffer through the refills.
    ASSERT_TRUE(PollUntil([&] {
        return BufferSize(stream->GetALBuffer(0)) == tail || BufferSize(stream->GetALBuffer(1)) == tail;
    }));

    // At the end the play flag clears and the queue is refilled from the start.
    ASSERT_TRUE(PollUntil([&] { return !engine.GetPlayFlag(source); }));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(BufferSize(stream->GetALBuffer(0)), block);
    EXPECT_EQ(BufferSize(stream->GetALBuffer(1)), block);
    ASSERT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.IsPlaying(source));
}

TEST_F(SoundSourcePlayback, StoppedStreamStartsAgainFromTheBeginning) {
    SoundBuffer* stream = engine.LoadStream(Wav("stream.wav", 0.25), 0.1f, 2);
    ASSERT_NE(stream, nullptr);
    SoundSource* source = engine.CreateSource(stream, false, false);
    ASSERT_TRUE(engine.Play(source));
    // Wait until the short third block has been read into a buffer.
    ASSERT_TRUE(PollUntil([&] {
        return BufferSize(stream->GetALBuffer(0)) == 4410 || BufferSize(stream->GetALBuffer(1)) == 4410;
    }));
    ASSERT_TRUE(engine.Stop(source));
    EXPECT_FALSE(engine.GetPlayFlag(source));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0);
    EXPECT_EQ(BufferSize(stream->GetALBuffer(0)), 8820);
    EXPECT_EQ(BufferSize(stream->GetALBuffer(1)), 8820);
    ASSERT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.IsPlaying(source));

    ASSERT_TRUE(engine.Pause(source));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(engine.GetPlayFlag(source));
    EXPECT_TRUE(engine.Play(source));
}

TEST_F(SoundSourcePlayback, LoopingStreamStartsOverAtTheEndOfTheFile) {
    SoundBuffer* stream = engine.LoadStream(Wav("stream.wav", 0.25), 0.1f, 2);
    ASSERT_NE(stream, nullptr);
    SoundSource* source = engine.CreateSource(stream, false, true);
    ASSERT_TRUE(engine.Play(source));
    // More drops than the file has blocks: it went round more than once.
    OffsetWatch watch(source);
    EXPECT_TRUE(PollUntil([&] { return watch.Drops() >= 6; }));
    EXPECT_TRUE(engine.GetPlayFlag(source));
    EXPECT_TRUE(engine.IsPlaying(source));
}

TEST_F(SoundSourcePlayback, OggStreamPlaysThroughTheUpdateThread) {
    const std::string path = dir.File("music.ogg");
    ASSERT_TRUE(WriteOgg(path, 2, 22050, ToFloat(Signal(22050 * 3 / 2, 2, 22050))));
    // Over the limit, so the engine streams it with two half-second blocks.
    SoundBuffer* stream = engine.Load(path, 1000);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsDecoderOpen());
    EXPECT_EQ(stream->GetBlockSize(), 44100u);
    SoundSource* source = engine.CreateSource(stream, false, false);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine.Play(source));
    OffsetWatch watch(source);
    ASSERT_TRUE(PollUntil([&] { return watch.Drops() >= 2; }));
    EXPECT_TRUE(PollUntil([&] { return !engine.GetPlayFlag(source); }));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);

    // Destroyed while playing, nothing of it stays.
    ASSERT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.DestroySource(source));
    EXPECT_EQ(engine.GetManagedSourceCount(), 1u);  // the default source
}

TEST_F(SoundSourcePlayback, FireAndForgetSourcesEndAndAreFreed) {
    SoundBuffer* effect = engine.LoadStatic(Wav("effect.wav", 0.05), 0);
    SoundBuffer* split = engine.LoadStatic(dir.File("effect.wav"), 0.5f);
    SoundBuffer* stream = engine.LoadStream(Wav("stream.wav", 0.2), 0.05f, 2);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(split, nullptr);
    ASSERT_NE(stream, nullptr);
    // A looping one lives on until everything is stopped; the others end by themselves.
    ASSERT_TRUE(engine.PlayFireAndForget(effect, false, true));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(engine.PlayFireAndForget(effect, false, false));
    ASSERT_TRUE(engine.PlayFireAndForget(split, false, false));
    ASSERT_TRUE(engine.PlayFireAndForget(stream, false, false));
    EXPECT_GE(engine.GetFireAndForgetSourceCount(), 1u);
    EXPECT_TRUE(PollUntil([&] { return engine.GetFireAndForgetSourceCount() == 1; }));
    EXPECT_FALSE(engine.PlayFireAndForget(nullptr, false, false));
    engine.StopAll();
    EXPECT_EQ(engine.GetFireAndForgetSourceCount(), 0u);
}

TEST_F(SoundSourcePlayback, CreateSourceNeedsABufferAndAddsNothingOtherwise) {
    EXPECT_EQ(engine.CreateSource(nullptr, false, false), nullptr);
    // A buffer with no OpenAL buffers cannot be bound.
    SoundBuffer empty;
    EXPECT_EQ(engine.CreateSource(&empty, false, false), nullptr);
    EXPECT_EQ(engine.GetManagedSourceCount(), 1u);
    SoundSource stranger;
    EXPECT_FALSE(engine.DestroySource(&stranger));
}
