// The engine on OpenAL Soft's null device: opening, listener and distance
// model, loading and sharing buffers, clearing everything, and repeated starts.

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <limits>

#include "sound/Sound_Engine.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_TempFolder.h"

using namespace TestSupport;

namespace {

// Asks OpenAL for a buffer's size in bytes. It starts at -1 so that a query that writes nothing
// cannot pass for a real size; the tests compare against 0 for empty buffers.
ALint BufferSize(ALuint buffer) {
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

// Counts this process's threads, one entry each under /proc/self/task, skipping "." and "..". It
// gives 0 when the folder cannot be opened.
size_t ThreadCount() {
    size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

// Each test gets a fresh engine and a fresh folder for its sound files. Members are destroyed in
// reverse order, so the engine goes before the folder is removed.
class SoundEngineTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test at once when the device does not open. The 30 is the update
    // interval that GetUpdateInterval reports back.
    void SetUp() override { ASSERT_TRUE(engine.Init(-1, 30)); }
    TempFolder dir;
    SoundEngine engine;
};

}  // namespace

// Before Init the device list and the Vorbis decoder are already usable; after Shutdown the
// decoder is no longer ready.
TEST(SoundEngineOpen, InitOpensTheDefaultDeviceOnce) {
    SoundEngine engine;
    ASSERT_FALSE(engine.GetDeviceNames().empty());
    EXPECT_LT(static_cast<size_t>(engine.GetDefaultDevice()), engine.GetDeviceNames().size());
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_TRUE(IsVorbisReady());

    ASSERT_TRUE(engine.Init(-1, 30));
    EXPECT_TRUE(engine.IsOpen());
    EXPECT_FALSE(engine.GetVendor().empty());
    EXPECT_FALSE(engine.GetVersion().empty());
    EXPECT_FALSE(engine.GetRenderer().empty());
    EXPECT_FLOAT_EQ(engine.GetSpeedOfSound(), 343.3f);
    // Inverse distance clamped is index 2 of the model table in the next test, the value a closed
    // engine reports in the last test.
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
    ASSERT_NE(engine.GetDefaultSource(), nullptr);
    EXPECT_TRUE(engine.GetDefaultSource()->IsCreated());
    EXPECT_TRUE(engine.GetDefaultSource()->IsRelative());
    // The one managed source is the default source that Init creates.
    EXPECT_EQ(engine.GetManagedSourceCount(), 1u);

    // A second start changes nothing.
    EXPECT_FALSE(engine.Init(-1, 10));
    // The refused second Init keeps the first interval (30), not the 10 it asked for.
    EXPECT_EQ(engine.GetUpdateInterval(), 30);
    EXPECT_EQ(engine.GetManagedSourceCount(), 1u);

    // Closed, it may open again; an index past the device list takes the default.
    engine.CloseDevice();
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_EQ(engine.GetVendor(), "");
    EXPECT_EQ(engine.GetSpeedOfSound(), 0.0f);
    // The device count is one past the last valid index.
    ASSERT_TRUE(engine.Init(static_cast<int32_t>(engine.GetDeviceNames().size()), 30));
    EXPECT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.GetManagedSourceCount(), 1u);

    engine.Shutdown();
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_FALSE(IsVorbisReady());
    // Shutdown must tolerate running again on a closed engine.
    engine.Shutdown();  // the destructor runs it once more
}

// SetDistanceModel takes an index into this table. Going downward from 6, each call changes the
// model from the one before, starting from the default 2.
TEST_F(SoundEngineTest, DistanceModelsAndListener) {
    const ALenum models[] = {AL_NONE,
                             AL_INVERSE_DISTANCE,
                             AL_INVERSE_DISTANCE_CLAMPED,
                             AL_LINEAR_DISTANCE,
                             AL_LINEAR_DISTANCE_CLAMPED,
                             AL_EXPONENT_DISTANCE,
                             AL_EXPONENT_DISTANCE_CLAMPED};
    for (int m = 6; m >= 0; --m) {
        EXPECT_TRUE(engine.SetDistanceModel(m));
        EXPECT_EQ(engine.GetDistanceModel(), m);
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), models[m]);
    }
    // Other values are only remembered.
    for (int m : {9, -1}) {
        EXPECT_TRUE(engine.SetDistanceModel(m));
        EXPECT_EQ(engine.GetDistanceModel(), m);
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
    }

    // The position is both passed to OpenAL and remembered by the engine.
    EXPECT_TRUE(engine.SetListenerPosition(1, 2, 3));
    ALfloat p[3];
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(engine.GetListenerPosition()[1], 2.0f);
    EXPECT_TRUE(engine.SetListenerGain(4.5f));
    EXPECT_EQ(engine.GetListenerGain(), 4.5f);
    // A refused gain keeps the remembered one.
    EXPECT_FALSE(engine.SetListenerGain(-1.0f));
    EXPECT_EQ(engine.GetListenerGain(), 4.5f);
    // A NaN coordinate is refused, so the remembered x stays at 1 from the earlier call.
    EXPECT_FALSE(engine.SetListenerPosition(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_EQ(engine.GetListenerPosition()[0], 1.0f);
}

// 250 frames × 2 channels × 2 bytes gives 1000 bytes in total.
TEST_F(SoundEngineTest, StaticLoadsSplitAtTheRatioAndAreShared) {
    // 1000 bytes, 4 bytes a frame.
    const std::string name = dir.File("split.wav");
    WriteBytes(name, PcmWav(2, 8000, 16, PcmBytes(Signal(250, 2, 8000))));

    // A quarter of 1000 is 250 bytes, which is 62.5 frames. That rounds down to 62 frames, 248
    // bytes, so a frame is never cut; the rest, 752 bytes, goes to the second buffer.
    SoundBuffer* quarter = engine.LoadStatic(name, 0.25f);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->GetBufferCount(), 2u);
    EXPECT_EQ(quarter->GetSplitRatio(), 0.25f);
    EXPECT_EQ(BufferSize(quarter->GetALBuffer(0)), 248);
    EXPECT_EQ(BufferSize(quarter->GetALBuffer(1)), 752);
    EXPECT_EQ(quarter->GetData(), nullptr);  // no PCM kept after the upload
    EXPECT_FALSE(quarter->IsFileOpen());

    // The ratio is clamped to 1, which still gives two buffers; the second holds nothing.
    SoundBuffer* clamped = engine.LoadStatic(name, 1.5f);
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(clamped->GetSplitRatio(), 1.0f);
    EXPECT_EQ(BufferSize(clamped->GetALBuffer(0)), 1000);
    EXPECT_EQ(BufferSize(clamped->GetALBuffer(1)), 0);

    // A ratio of 0 means no split: a single buffer.
    SoundBuffer* whole = engine.LoadStatic(name, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetBufferCount(), 1u);
    EXPECT_EQ(BufferSize(whole->GetALBuffer(0)), 1000);

    // NaN is treated as a ratio of 0.
    SoundBuffer* nan = engine.LoadStatic(name, std::numeric_limits<float>::quiet_NaN());
    ASSERT_NE(nan, nullptr);
    EXPECT_EQ(nan->GetBufferCount(), 1u);
    EXPECT_EQ(nan->GetSplitRatio(), 0.0f);

    // Lookup is by name and stored ratio. 1.5 is not found because it was stored as 1.0, and names
    // match case-sensitively. Each LoadStatic call adds an entry, even for a name and ratio
    // already loaded, hence the count of 4.
    EXPECT_EQ(engine.FindBuffer(name, 0.25f), quarter);
    EXPECT_EQ(engine.FindBuffer(name, 1.5f), nullptr);
    EXPECT_EQ(engine.FindBuffer(name, 1.0f), clamped);
    EXPECT_EQ(engine.FindBuffer(name, 0.0f), whole);  // the first entry with that name and ratio
    EXPECT_EQ(engine.FindBuffer(dir.File("SPLIT.wav"), 0.0f), nullptr);
    EXPECT_EQ(engine.GetLoadedBufferCount(), 4u);
}

TEST_F(SoundEngineTest, LoadStreamsFromTheSizeLimitOn) {
    // 8-bit mono: one byte a frame, so the sizes are exact.
    WriteBytes(dir.File("at.wav"), PcmWav(1, 22050, 8, std::vector<uint8_t>(262144, 128)));
    WriteBytes(dir.File("below.wav"), PcmWav(1, 22050, 8, std::vector<uint8_t>(262143, 128)));

    // 262144 data bytes reach the limit, so the file streams. The block is half a second: 22050
    // frames/s × 1 byte ÷ 2 = 11025 bytes, and both buffers are prefilled with it.
    SoundBuffer* stream = engine.Load(dir.File("at.wav"), 262144);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetBufferCount(), 2u);
    EXPECT_EQ(stream->GetSplitRatio(), 0.0f);
    EXPECT_EQ(stream->GetBlockSize(), 11025u);
    EXPECT_TRUE(stream->IsFileOpen());
    EXPECT_EQ(BufferSize(stream->GetALBuffer(0)), 11025);
    EXPECT_EQ(BufferSize(stream->GetALBuffer(1)), 11025);
    // Streams are never shared.
    EXPECT_EQ(engine.FindBuffer(dir.File("at.wav"), 0), nullptr);

    // One byte under the limit, the file loads as a single static buffer and is findable.
    SoundBuffer* fixed = engine.Load(dir.File("below.wav"), 262144);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetBufferCount(), 1u);
    EXPECT_EQ(engine.FindBuffer(dir.File("below.wav"), 0), fixed);

    // A sound shorter than the prefill leaves the last buffers empty.
    WriteBytes(dir.File("short.wav"), PcmWav(1, 10000, 8, std::vector<uint8_t>(1200, 128)));
    // A ratio of 0.1 at 10000 Hz makes blocks of 1000 one-byte frames. The 1200 bytes fill 1000 +
    // 200, and the third buffer gets 0.
    SoundBuffer* shortStream = engine.LoadStream(dir.File("short.wav"), 0.1f, 3);
    ASSERT_NE(shortStream, nullptr);
    EXPECT_EQ(BufferSize(shortStream->GetALBuffer(0)), 1000);
    EXPECT_EQ(BufferSize(shortStream->GetALBuffer(1)), 200);
    EXPECT_EQ(BufferSize(shortStream->GetALBuffer(2)), 0);
    // At least two buffers, whatever is asked.
    SoundBuffer* two = engine.LoadStream(dir.File("short.wav"), 0.1f, 0);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetBufferCount(), 2u);
}

TEST_F(SoundEngineTest, FilesThatDoNotLoadLeaveNothingBehind) {
    // This is a RIFF header alone; the file ends after four bytes.
    WriteBytes(dir.File("bad.wav"), {'R', 'I', 'F', 'F'});
    WriteBytes(dir.File("bad.ogg"), std::vector<uint8_t>(300, 7));
    // Claims 4 GB of data: too big to hold, so it streams what is there.
    WriteBytes(dir.File("liar.wav"),
              Riff({{"fmt ", FmtBody(1, 1, 8000, 16)}, {"data", PcmBytes(Signal(400, 1, 8000)), 0xFFFFFFF0}}));
    // Here are a truncated WAV, an OGG of junk, a file that does not exist and an unsupported
    // extension. All three loaders must return null for each one.
    for (const char* name : {"bad.wav", "bad.ogg", "missing.wav", "x.mp3"}) {
        EXPECT_EQ(engine.Load(dir.File(name), 262144), nullptr) << name;
        EXPECT_EQ(engine.LoadStatic(dir.File(name), 0.5f), nullptr) << name;
        EXPECT_EQ(engine.LoadStream(dir.File(name), 0.5f, 2), nullptr) << name;
    }
    // The declared size is too large to hold in memory, so the static load fails.
    EXPECT_EQ(engine.LoadStatic(dir.File("liar.wav"), 0), nullptr);
    // Failed loads register no buffers, named or not.
    EXPECT_EQ(engine.GetLoadedBufferCount(), 0u);
    EXPECT_EQ(engine.GetNamedBufferCount(), 0u);

    // The declared size is over the limit, so Load streams the file.
    SoundBuffer* liar = engine.Load(dir.File("liar.wav"), 262144);
    ASSERT_NE(liar, nullptr);
    // 8000 bytes is half a second of 16-bit mono at 8000 Hz (16000 bytes/s). The file really holds
    // 400 frames × 2 bytes = 800.
    EXPECT_EQ(liar->GetBlockSize(), 8000u);
    EXPECT_EQ(BufferSize(liar->GetALBuffer(0)), 800);  // all the file really holds
    SoundSource* source = engine.CreateSource(liar, true, false);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine.Play(source));
    // The flag clears once the update pass sees playback end, which shows the stream ends at the
    // real data.
    EXPECT_TRUE(PollUntil([&] { return !engine.GetPlayFlag(source); }));
}

TEST_F(SoundEngineTest, StopAllEmptiesEveryListAndTheEngineStaysOpen) {
    const std::string name = dir.File("a.wav");
    WriteBytes(name, PcmWav(1, 8000, 16, PcmBytes(Signal(8000, 1, 8000))));
    SoundBuffer* buffer = engine.LoadStatic(name, 0);
    SoundBuffer* stream = engine.LoadStream(name, 0.1f, 2);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(stream, nullptr);
    SoundSource* a = engine.CreateSource(buffer, false, true);
    SoundSource* b = engine.CreateSource(stream, false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The names are copied now because StopAll destroys the source objects; alIsSource checks them
    // afterwards.
    const ALuint names[2] = {a->GetALSource(), b->GetALSource()};
    EXPECT_TRUE(engine.Play(a));
    EXPECT_TRUE(engine.Play(b));
    EXPECT_TRUE(engine.PlayFireAndForget(buffer, true, true));
    // The count is the default source plus a and b; the fire-and-forget source is counted apart.
    EXPECT_EQ(engine.GetManagedSourceCount(), 3u);

    engine.StopAll();
    EXPECT_EQ(engine.GetManagedSourceCount(), 0u);
    EXPECT_EQ(engine.GetFireAndForgetSourceCount(), 0u);
    EXPECT_EQ(engine.GetDefaultSource(), nullptr);
    // StopAll also releases every loaded buffer, so the name is no longer found.
    EXPECT_EQ(engine.FindBuffer(name, 0), nullptr);
    EXPECT_EQ(engine.GetLoadedBufferCount(), 0u);
    for (ALuint n : names) EXPECT_FALSE(alIsSource(n));
    EXPECT_TRUE(engine.IsOpen());

    // The engine stayed open, so loading and binding work again right away.
    SoundBuffer* again = engine.LoadStatic(name, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(engine.CreateSource(again, false, false), nullptr);
}

TEST_F(SoundEngineTest, SourcesAreGivenBackToOpenAL) {
    // OpenAL Soft allows 256 sources a context: a leak would exhaust them.
    const std::string name = dir.File("a.wav");
    WriteBytes(name, PcmWav(1, 8000, 16, PcmBytes(Signal(800, 1, 8000))));
    SoundBuffer* buffer = engine.LoadStatic(name, 0);
    SoundBuffer* split = engine.LoadStatic(name, 0.5f);
    SoundBuffer* stream = engine.LoadStream(name, 0.02f, 2);
    // Each create/destroy pair must hand its OpenAL source back. The three buffer kinds cover
    // plain, split and streamed bindings.
    for (int i = 0; i < 300; ++i) {
        SoundBuffer* b = i % 3 == 0 ? buffer : i % 3 == 1 ? split : stream;
        SoundSource* source = engine.CreateSource(b, false, false);
        ASSERT_NE(source, nullptr) << i;
        ASSERT_TRUE(engine.DestroySource(source)) << i;
    }
    for (int i = 0; i < 300; ++i) {
        SoundBuffer* b = engine.LoadStatic(name, 0);
        ASSERT_NE(b, nullptr) << i;
        ASSERT_NE(engine.CreateSource(b, false, false), nullptr) << i;
        ASSERT_NE(engine.CreateSource(b, true, false), nullptr) << i;
        // StopAll releases both sources and the buffer, so the next round loads the file anew.
        engine.StopAll();
    }
}

TEST(SoundEngineLifetime, RepeatedStartsLeaveNoThreadRunning) {
    TempFolder dir;
    const std::string name = dir.File("a.ogg");
    ASSERT_TRUE(WriteOgg(name, 1, 22050, ToFloat(Signal(22050, 1, 22050))));
    // The baseline is taken before any engine exists, so threads left by the engines show up above
    // it.
    const size_t baseline = ThreadCount();
    for (int i = 0; i < 8; ++i) {
        // Each engine is destroyed at the end of its iteration while its stream and effect may
        // still be playing.
        SoundEngine engine;
        ASSERT_TRUE(engine.Init(-1, 5));
        SoundBuffer* stream = engine.LoadStream(name, 0.05f, 2);
        ASSERT_NE(stream, nullptr);
        SoundSource* source = engine.CreateSource(stream, false, true);
        ASSERT_TRUE(engine.Play(source));
        SoundBuffer* effect = engine.LoadStatic(name, 0);
        ASSERT_TRUE(engine.PlayFireAndForget(effect, false, false));
        if (i % 2) engine.CloseDevice();  // then the destructor finds it closed
    }
    // Threads may take a moment to exit, hence the polling.
    EXPECT_TRUE(PollUntil([&] { return ThreadCount() <= baseline; })) << ThreadCount() << " > " << baseline;
}

// Without Init there is no current context, and every call must fail without touching OpenAL.
TEST(SoundEngineClosed, EveryOperationFailsWithoutAnOpenEngine) {
    TempFolder dir;
    const std::string name = dir.File("a.wav");
    WriteBytes(name, PcmWav(1, 8000, 16, PcmBytes(Signal(800, 1, 8000))));
    SoundEngine engine;
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(engine.LoadStatic(name, 0), nullptr);
    EXPECT_EQ(engine.Load(name, 262144), nullptr);
    EXPECT_EQ(engine.LoadStream(name, 0.5f, 2), nullptr);
    EXPECT_EQ(engine.GetLoadedBufferCount(), 0u);
    EXPECT_FALSE(engine.SetListenerGain(0.5f));
    // The remembered defaults stay in place: gain 1.0 and distance model 2.
    EXPECT_EQ(engine.GetListenerGain(), 1.0f);
    EXPECT_FALSE(engine.SetListenerPosition(1, 1, 1));
    EXPECT_FALSE(engine.SetDistanceModel(1));
    EXPECT_EQ(engine.GetDistanceModel(), 2);

    // This buffer is opened on its own, outside the engine; Open returns 0 on success here.
    SoundBuffer standalone;
    ASSERT_EQ(standalone.Open(name), 0);
    EXPECT_EQ(engine.CreateSource(&standalone, false, false), nullptr);
    EXPECT_FALSE(engine.PlayFireAndForget(&standalone, false, false));
    SoundSource stray;
    // The checks cover both a null pointer and a source the engine never created.
    for (SoundSource* s : {static_cast<SoundSource*>(nullptr), &stray}) {
        EXPECT_FALSE(engine.Play(s));
        EXPECT_FALSE(engine.Pause(s));
        EXPECT_FALSE(engine.Stop(s));
        EXPECT_FALSE(engine.Rewind(s));
        EXPECT_FALSE(engine.IsPlaying(s));
        EXPECT_FALSE(engine.GetPlayFlag(s));
        EXPECT_FALSE(engine.DestroySource(s));
    }
    // A source cannot be created with no context, so its setter is refused and the remembered
    // volume stays at 1.
    EXPECT_FALSE(stray.Create(false, false));
    EXPECT_FALSE(stray.SetVolume(0.5f));
    EXPECT_EQ(stray.GetVolume(), 1.0f);
    // Both calls must be harmless on an engine that never opened.
    engine.StopAll();
    engine.CloseDevice();
}
