// Reading sound files: names, WAV chunks and formats, Ogg Vorbis decoding,
// and damaged files, each with its result code. No device is needed.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sound/Sound_Engine.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_TempFolder.h"

using namespace TestSupport;

namespace {

// SetUp only loads the Vorbis function table when it is missing, because OggNeedsTheDecoderTable
// clears it and a second InitVorbisFunctions returns false. Each test gets its own TempFolder.
class SoundBufferFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!IsVorbisReady()) InitVorbisFunctions();
    }
    TempFolder dir;
};

std::vector<uint8_t> Silence(size_t bytes) { return std::vector<uint8_t>(bytes, 0); }

}  // namespace

// Only the last three letters decide the kind, without regard to case: "wav" gives 0 and "ogg"
// gives 1, and no dot is needed, as "nodotwav" shows. Names shorter than three letters give -1,
// and an unknown ending gives -2. A kind of 7 in a row marks a refused name.
TEST_F(SoundBufferFiles, KindComesFromTheLastThreeLettersOfTheName) {
    struct Case {
        const char* name;
        int result;
        int32_t kind;
    } cases[] = {
        {"sound.Wav", 0, 0}, {"music.ogg", 0, 1}, {"MUSIC.OGG", 0, 1}, {"nodotwav", 0, 0},
        {"ab", -1, 7},       {"", -1, 7},         {"song.mp3", -2, 7}, {"wa", -1, 7},
    };
    for (const Case& c : cases) {
        SoundBuffer buffer;
        if (c.kind == 7) {
            // Give the buffer a known kind first: a refused name must leave it alone.
            ASSERT_EQ(buffer.SetKindFromExtension("x.ogg"), 0);
        }
        EXPECT_EQ(buffer.SetKindFromExtension(c.name), c.result) << c.name;
        // For a refused name the kind must still be 1, the value set by the earlier "x.ogg" call.
        EXPECT_EQ(buffer.GetFileKind(), c.kind == 7 ? 1 : c.kind) << c.name;
    }
}

TEST_F(SoundBufferFiles, WavWithAnOddListChunkLoadsAndPointsAtTheDataBody) {
    // 100 stereo 16-bit frames make 400 bytes of PCM, and a duration of 100 / 22050 seconds.
    const std::vector<uint8_t> pcm = PcmBytes(Signal(100, 2, 22050));
    WriteBytes(dir.File("a.wav"),
              Riff({{"fmt ", FmtBody(1, 2, 22050, 16)}, {"LIST", {'I', 'N', 'F', 'O', 'x'}}, {"data", pcm}}));
    SoundBuffer buffer;
    ASSERT_EQ(buffer.Open(dir.File("a.wav")), 0);
    // 12 header + 8 + 16 fmt + 8 + 5 LIST + 1 pad + 8 data header.
    EXPECT_EQ(buffer.GetDataOffset(), 58u);
    EXPECT_EQ(buffer.GetDataSize(), pcm.size());
    EXPECT_EQ(buffer.GetChannels(), 2);
    EXPECT_EQ(buffer.GetSampleRate(), 22050u);
    EXPECT_EQ(buffer.GetALFormat(), AL_FORMAT_STEREO16);
    EXPECT_DOUBLE_EQ(buffer.GetDuration(), 100.0 / 22050.0);
    EXPECT_EQ(buffer.GetFileName(), dir.File("a.wav"));
    EXPECT_TRUE(buffer.IsFileOpen());

    // Reading it whole gives back exactly the samples written and closes the file.
    SoundBuffer whole;
    // ReadAll loads the whole data chunk into memory and closes the file afterwards.
    ASSERT_EQ(whole.ReadAll(dir.File("a.wav")), 0);
    ASSERT_NE(whole.GetData(), nullptr);
    EXPECT_EQ(std::memcmp(whole.GetData(), pcm.data(), pcm.size()), 0);
    EXPECT_FALSE(whole.IsFileOpen());
}

// Per the rows, 8 bits is accepted only for mono and stereo PCM. 24-bit PCM maps to a 16-bit
// format. Three channels, float tag 3, and an extensible mask that does not fit the channel count
// are each refused with -2.
TEST_F(SoundBufferFiles, WavFormatSelection) {
    struct Case {
        const char* what;
        uint16_t tag, channels, bits;
        uint32_t mask;
        int result;
        const char* format;
    } cases[] = {
        {"PCM mono 8", 1, 1, 8, 0, 0, "AL_FORMAT_MONO8"},
        {"PCM mono 24 plays as 16", 1, 1, 24, 0, 0, "AL_FORMAT_MONO16"},
        {"PCM stereo 8", 1, 2, 8, 0, 0, "AL_FORMAT_STEREO8"},
        {"PCM quad 16", 1, 4, 16, 0, 0, "AL_FORMAT_QUAD16"},
        {"PCM quad 8", 1, 4, 8, 0, -2, nullptr},
        {"PCM 3 channels", 1, 3, 16, 0, -2, nullptr},
        {"extensible mono", 0xFFFE, 1, 16, 4, 0, "AL_FORMAT_MONO16"},
        {"extensible stereo", 0xFFFE, 2, 8, 3, 0, "AL_FORMAT_STEREO8"},
        {"extensible rear 16", 0xFFFE, 2, 16, 48, 0, "AL_FORMAT_REAR16"},
        {"extensible rear 8", 0xFFFE, 2, 8, 48, -2, nullptr},
        {"extensible 5.1", 0xFFFE, 6, 16, 63, 0, "AL_FORMAT_51CHN16"},
        {"extensible 6.1", 0xFFFE, 7, 16, 319, 0, "AL_FORMAT_61CHN16"},
        {"extensible 7.1", 0xFFFE, 8, 16, 1599, 0, "AL_FORMAT_71CHN16"},
        {"extensible stereo with a wrong mask", 0xFFFE, 2, 16, 5, -2, nullptr},
        {"float samples (tag 3)", 3, 1, 32, 0, -2, nullptr},
    };
    // The largest "fmt " body read: 44 bytes, four more than the layout.
    std::vector<uint8_t> fmt44 = FmtBody(0xFFFE, 2, 8000, 16, 3);
    // The four extra bytes are filled with 0xEE. Open must ignore them, and still report format
    // kind 2 with the channel mask of 3 taken from the body.
    fmt44.resize(44, 0xEE);
    WriteBytes(dir.File("44.wav"), Riff({{"fmt ", fmt44}, {"data", Silence(48)}}));
    SoundBuffer big;
    EXPECT_EQ(big.Open(dir.File("44.wav")), 0);
    EXPECT_EQ(big.GetFormatKind(), 2);
    EXPECT_EQ(big.GetChannelMask(), 3u);

    for (const Case& c : cases) {
        const std::string path = dir.File("f.wav");
        WriteBytes(path, Riff({{"fmt ", FmtBody(c.tag, c.channels, 8000, c.bits, c.mask)}, {"data", Silence(48)}}));
        SoundBuffer buffer;
        EXPECT_EQ(buffer.Open(path), c.result) << c.what;
        if (c.format) {
            // alGetEnumValue looks up the OpenAL enum by name, which lets the table hold names. A
            // null name marks a refused row with no format to check.
            EXPECT_EQ(buffer.GetALFormat(), alGetEnumValue(c.format)) << c.what;
        }
        if (c.result != 0) {
            // A refused file leaves nothing open and no name behind.
            EXPECT_FALSE(buffer.IsFileOpen()) << c.what;
            EXPECT_EQ(buffer.GetFileName(), "") << c.what;
        }
    }
}

TEST_F(SoundBufferFiles, DamagedWavFilesGiveTheirCodes) {
    const std::vector<uint8_t> good = PcmWav(1, 8000, 16, Silence(64));
    std::vector<uint8_t> fmtTruncated = Riff({{"fmt ", FmtBody(1, 1, 8000, 16)}});
    // Dropping 6 bytes leaves the fmt chunk header claiming more body bytes than the file still
    // holds.
    fmtTruncated.resize(fmtTruncated.size() - 6);  // the body ends early
    // Every damaged layout must give -2 from both Open and ReadAll. The rows cover a 50-byte fmt
    // body, longer than the 44 bytes read; a zero block alignment ("frames of no bytes"); and a
    // zero sample rate.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"empty file", {}, -2},
        {"truncated RIFF header", std::vector<uint8_t>(good.begin(), good.begin() + 8), -2},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), -2},
        {"not RIFF", Riff({{"fmt ", FmtBody(1, 1, 8000, 16)}, {"data", Silence(8)}}), -2},
        {"fmt of 50 bytes only", Riff({{"fmt ", Silence(50)}, {"data", Silence(8)}}), -2},
        {"no data chunk", Riff({{"fmt ", FmtBody(1, 1, 8000, 16)}, {"LIST", Silence(4)}}), -2},
        {"no fmt chunk", Riff({{"data", Silence(8)}}), -2},
        {"fmt body cut short", fmtTruncated, -2},
        {"fmt shorter than its fields", Riff({{"fmt ", {1, 0, 1}}, {"data", Silence(8)}}), -2},
        {"frames of no bytes", Riff({{"fmt ", FmtBody(1, 1, 8000, 16, 0, 0)}, {"data", Silence(8)}}), -2},
        {"sample rate 0", Riff({{"fmt ", FmtBody(1, 1, 0, 16)}, {"data", Silence(8)}}), -2},
    };
    // This overwrites the first byte of the RIFF magic in the "not RIFF" row after Riff has built
    // a valid header.
    cases[3].bytes[0] = 'X';
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.wav");
        WriteBytes(path, c.bytes);
        SoundBuffer buffer;
        EXPECT_EQ(buffer.Open(path), c.result) << c.what;
        EXPECT_FALSE(buffer.IsFileOpen()) << c.what;
        SoundBuffer whole;
        EXPECT_EQ(whole.ReadAll(path), c.result) << c.what;
        // After a failed ReadAll, no sample memory is left attached to the buffer.
        EXPECT_EQ(whole.GetData(), nullptr) << c.what;
    }
    SoundBuffer missing;
    // A missing file gives -1 whatever its extension, unlike the -2 returned for a file that
    // exists but is damaged.
    EXPECT_EQ(missing.Open(dir.File("nothing-here.wav")), -1);
    EXPECT_EQ(missing.Open(dir.File("nothing-here.ogg")), -1);
}

TEST_F(SoundBufferFiles, DataClaimingMoreThanTheFileHoldsIsBounded) {
    // The header claims almost 4 GB; the file holds 64 bytes.
    const std::string path = dir.File("liar.wav");
    // The third field replaces the size written in the data chunk header, so the header disagrees
    // with the 64 bytes actually stored.
    WriteBytes(path, Riff({{"fmt ", FmtBody(1, 1, 8000, 16)}, {"data", Silence(64), 0xFFFFFFF0}}));
    SoundBuffer opened;
    ASSERT_EQ(opened.Open(path), 0);
    // Open accepts the claimed size as it stands, and only ReadAll refuses it.
    EXPECT_EQ(opened.GetDataSize(), 0xFFFFFFF0u);
    // Read whole, it fails without allocating what the header claims.
    SoundBuffer whole;
    EXPECT_EQ(whole.ReadAll(path), -2);
    EXPECT_EQ(whole.GetData(), nullptr);
}

TEST_F(SoundBufferFiles, DataBeforeFmtTakesItsDurationWithNoByteRate) {
    const std::string path = dir.File("late.wav");
    // With data ahead of fmt, the data body starts right after the 12-byte RIFF header and the
    // 8-byte data chunk header, at 20. The duration comes out infinite, as the test name says it
    // is taken with no byte rate.
    WriteBytes(path, Riff({{"data", Silence(16)}, {"fmt ", FmtBody(1, 1, 8000, 16)}}));
    SoundBuffer buffer;
    ASSERT_EQ(buffer.Open(path), 0);
    EXPECT_TRUE(std::isinf(buffer.GetDuration()));
    EXPECT_EQ(buffer.GetDataOffset(), 20u);
}

TEST_F(SoundBufferFiles, UnopenedBufferReportsNothingOpen) {
    SoundBuffer buffer;
    uint32_t n = 99;
    // Every call that needs an open file returns -13 on a fresh buffer. ReadData also sets its
    // count to 0, and Close on nothing returns 0.
    EXPECT_EQ(buffer.SelectALFormat(), -13);
    EXPECT_EQ(buffer.ReadData(n), -13);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buffer.Rewind(), -13);
    EXPECT_EQ(buffer.Seek(0), -13);
    EXPECT_EQ(buffer.Close(), 0);
}

TEST_F(SoundBufferFiles, OggDecodesToTheEncodedStream) {
    const std::string path = dir.File("tone.ogg");
    // Half a second of stereo at 22050 Hz. Decoded as 16-bit, each frame is 4 bytes (the block
    // align), so the byte rate is 22050 × 4 = 88200.
    ASSERT_TRUE(WriteOgg(path, 2, 22050, ToFloat(Signal(22050 / 2, 2, 22050))));
    SoundBuffer opened;
    ASSERT_EQ(opened.Open(path), 0);
    EXPECT_EQ(opened.GetFileKind(), 1);
    EXPECT_EQ(opened.GetChannels(), 2);
    EXPECT_EQ(opened.GetBitsPerSample(), 16);
    EXPECT_EQ(opened.GetBlockAlign(), 4);
    EXPECT_EQ(opened.GetByteRate(), 88200u);
    EXPECT_EQ(opened.GetDataOffset(), 0u);
    EXPECT_EQ(opened.GetALFormat(), AL_FORMAT_STEREO16);
    EXPECT_TRUE(opened.IsDecoderOpen());
    EXPECT_FALSE(opened.IsFileOpen());  // the decoder owns the file
    EXPECT_NEAR(opened.GetDuration(), 0.5, 0.01);

    // DecodeOgg gives an independent decode of the same file, and ReadAll must match it byte for
    // byte.
    const std::vector<uint8_t> reference = PcmBytes(DecodeOgg(path));
    SoundBuffer whole;
    ASSERT_EQ(whole.ReadAll(path), 0);
    EXPECT_EQ(whole.GetDataSize(), opened.GetDataSize());
    ASSERT_EQ(whole.GetDataSize(), reference.size());
    EXPECT_EQ(std::memcmp(whole.GetData(), reference.data(), reference.size()), 0);
    EXPECT_FALSE(whole.IsDecoderOpen());
}

TEST_F(SoundBufferFiles, DamagedOggFilesGiveTheirCodes) {
    const std::string good = dir.File("good.ogg");
    ASSERT_TRUE(WriteOgg(good, 1, 22050, ToFloat(Signal(22050, 1, 22050))));
    const std::vector<uint8_t> bytes = ReadBytes(good);

    std::vector<uint8_t> garbage(4096);
    // A fixed arithmetic pattern makes the garbage file the same on every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + (i >> 3));
    WriteBytes(dir.File("garbage.ogg"), garbage);
    std::vector<uint8_t> headerless = bytes;
    // XOR over the first 200 bytes destroys the Vorbis header pages while the rest of the stream
    // stays intact.
    for (size_t i = 0; i < 200 && i < headerless.size(); ++i) headerless[i] ^= 0x5A;
    WriteBytes(dir.File("headerless.ogg"), headerless);
    WriteBytes(dir.File("empty.ogg"), {});
    // Three channels have no matching format, so a valid Ogg file of that layout is still refused
    // with -2.
    ASSERT_TRUE(WriteOgg(dir.File("three.ogg"), 3, 22050, ToFloat(Signal(2205, 3, 22050))));

    struct Case {
        const char* name;
        int result;
    } cases[] = {{"garbage.ogg", -2}, {"headerless.ogg", -2}, {"empty.ogg", -2}, {"three.ogg", -2}};
    for (const Case& c : cases) {
        SoundBuffer buffer;
        EXPECT_EQ(buffer.Open(dir.File(c.name)), c.result) << c.name;
        EXPECT_FALSE(buffer.IsDecoderOpen()) << c.name;
        SoundBuffer whole;
        EXPECT_EQ(whole.ReadAll(dir.File(c.name)), c.result) << c.name;
    }

    // Cut in the middle, or with garbage after the headers: what decodes is
    // kept, the rest is dropped, and nothing reads past what is there.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    WriteBytes(dir.File("cut.ogg"), cut);
    std::vector<uint8_t> scrambled = bytes;
    for (size_t i = bytes.size() / 3; i < scrambled.size(); i += 3) scrambled[i] ^= 0xA5;
    WriteBytes(dir.File("scrambled.ogg"), scrambled);
    for (const char* name : {"cut.ogg", "scrambled.ogg"}) {
        SoundBuffer whole;
        const int result = whole.ReadAll(dir.File(name));
        // A damaged stream may either fail with -2 or keep only what decoded.
        EXPECT_TRUE(result == 0 || result == -2) << name;
        if (result == 0) {
            // One second of mono 16-bit is 22050 × 2 = 44100 bytes. A kept result may exceed that
            // by at most 4096 bytes.
            EXPECT_LE(whole.GetDataSize(), 22050u * 2 + 4096) << name;
        }
    }
}

TEST_F(SoundBufferFiles, DecodingGoesOnAfterAHoleInTheStream) {
    const std::string path = dir.File("whole.ogg");
    ASSERT_TRUE(WriteOgg(path, 1, 22050, ToFloat(Signal(22050 * 4, 1, 22050))));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // Split into pages and drop one from the middle: the decoder reports a hole there.
    std::vector<std::pair<size_t, size_t>> pages;
    // Each Ogg page has a 27-byte header whose byte 26 is the segment count. The segment table
    // follows the header, and the body length is the sum of its entries.
    for (size_t at = 0; at + 27 <= bytes.size();) {
        ASSERT_EQ(std::memcmp(&bytes[at], "OggS", 4), 0);
        const size_t segments = bytes[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
        pages.emplace_back(at, length);
        at += length;
    }
    // With at least six pages, the middle page lies past the header pages and before the last
    // page.
    ASSERT_GE(pages.size(), 6u);
    // The dropped page is the one at half the page count.
    const size_t dropped = pages.size() / 2;
    std::vector<uint8_t> holed(bytes.begin(), bytes.begin() + pages[dropped].first);
    holed.insert(holed.end(), bytes.begin() + pages[dropped].first + pages[dropped].second, bytes.end());
    WriteBytes(dir.File("holed.ogg"), holed);

    SoundBuffer whole;
    ASSERT_EQ(whole.ReadAll(path), 0);
    SoundBuffer gap;
    ASSERT_EQ(gap.ReadAll(dir.File("holed.ogg")), 0);
    // Everything but the dropped page's share decodes, not just what came before it.
    EXPECT_GT(gap.GetDataSize(), whole.GetDataSize() * 3 / 4);
    EXPECT_LT(gap.GetDataSize(), whole.GetDataSize());
}

TEST_F(SoundBufferFiles, SixChannelOggComesOutInOpenALOrder) {
    // Each channel in the Vorbis order (FL, C, FR, RL, RR, LFE) gets its own loudness.
    const double amplitude[6] = {0.05, 0.10, 0.20, 0.30, 0.40, 0.50};
    const uint32_t rate = 22050, frames = rate / 2;
    std::vector<float> in(frames * 6);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 6; ++c) in[i * 6 + c] = static_cast<float>(amplitude[c] * std::sin(2 * M_PI * 60.0 * i / rate));
    const std::string path = dir.File("surround.ogg");
    ASSERT_TRUE(WriteOgg(path, 6, rate, in, 0.9f));

    SoundBuffer whole;
    ASSERT_EQ(whole.ReadAll(path), 0);
    EXPECT_EQ(whole.GetALFormat(), alGetEnumValue("AL_FORMAT_51CHN16"));
    // A 6-channel 16-bit frame is 12 bytes, so this is the number of whole frames.
    const size_t n = whole.GetDataSize() / 12;
    ASSERT_GT(n, frames / 2);
    std::vector<int16_t> pcm(n * 6);
    std::memcpy(pcm.data(), whole.GetData(), n * 12);
    double rms[6] = {};
    for (size_t i = n / 4; i < n * 3 / 4; ++i)
        for (int c = 0; c < 6; ++c) rms[c] += double(pcm[i * 6 + c]) * pcm[i * 6 + c];
    // Only the middle half of the frames, n / 2 of them, is summed to avoid the edges. The RMS of
    // a sine times √2 is its peak, and dividing by 32768 scales that back to the amplitudes above.
    for (double& r : rms) r = std::sqrt(r / (n / 2)) / 32768.0 * std::sqrt(2.0);
    // OpenAL order FL, FR, C, LFE, RL, RR comes from Vorbis channels 0, 2, 1, 5, 3, 4.
    const int from[6] = {0, 2, 1, 5, 3, 4};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(rms[c], amplitude[from[c]], 0.025) << "channel " << c;
}

TEST_F(SoundBufferFiles, SixChannelReorderStaysInsideAnOddBlock) {
    std::vector<float> in(2205 * 6, 0.25f);
    const std::string path = dir.File("six.ogg");
    ASSERT_TRUE(WriteOgg(path, 6, 22050, in));
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
    // 100 bytes is eight whole frames and four bytes of the ninth; the heap
    // block is exactly that long, so any write past it is caught.
    std::unique_ptr<uint8_t[]> block(new uint8_t[100]);
    std::memset(block.get(), 0x11, 100);
    // DecodeVorbis must never report more bytes than the 100 it was given, even though 100 is not
    // a whole number of 12-byte frames.
    EXPECT_LE(DecodeVorbis(&vf, block.get(), 100, 6), 100u);
    // The file was opened with ov_fopen directly, so it has to be closed here with ov_clear.
    ov_clear(&vf);
}

TEST_F(SoundBufferFiles, OggNeedsTheDecoderTable) {
    const std::string path = dir.File("t.ogg");
    ASSERT_TRUE(WriteOgg(path, 1, 22050, ToFloat(Signal(2205, 1, 22050))));
    SoundBuffer streaming;
    ASSERT_EQ(streaming.Open(path), 0);

    // Without the table, opening Ogg fails with -16, and a buffer already streaming Ogg also fails
    // Rewind and Seek with -16.
    ClearVorbisFunctions();
    SoundBuffer buffer;
    EXPECT_EQ(buffer.Open(path), -16);
    EXPECT_EQ(streaming.Rewind(), -16);
    EXPECT_EQ(streaming.Seek(0), -16);
    // A WAV file does not need it.
    WriteBytes(dir.File("t.wav"), PcmWav(1, 8000, 16, Silence(16)));
    EXPECT_EQ(buffer.Open(dir.File("t.wav")), 0);

    // The table is reloaded at the end so the tests that follow can decode Ogg again.
    EXPECT_TRUE(InitVorbisFunctions());
    EXPECT_FALSE(InitVorbisFunctions());  // already ready
    EXPECT_EQ(buffer.Open(path), 0);
}
