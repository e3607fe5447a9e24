// Sound files: the first input byte picks the name's suffix (.wav or .ogg,
// which decides the reader), the rest is the file. Each input is opened for
// streaming, moved about in, and read whole, without an audio device. Ogg
// pages get their checksums set right unless the selector's second bit says
// not to, so that mutated headers reach the engine rather than being dropped
// by the container layer.

#include "fuzz/Fuzz_Harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/Sound_Engine.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_TempFolder.h"

namespace {

std::string WriteInput(const uint8_t* bytes, size_t count, bool ogg) {
    return Fuzz::WriteScratchFile(ogg ? "input.ogg" : "input.wav", bytes, count);
}

uint32_t OggCrc(const uint8_t* bytes, size_t count) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < count; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

// Recomputes the checksum of every whole page that starts with "OggS".
void FixOggChecksums(std::vector<uint8_t>& file) {
    size_t at = 0;
    while (at + 27 <= file.size()) {
        if (std::memcmp(&file[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += file[at + 27 + i];
        if (at + length > file.size()) break;
        std::memset(&file[at + 22], 0, 4);
        const uint32_t crc = OggCrc(&file[at], length);
        for (int i = 0; i < 4; ++i) file[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
}

std::vector<uint8_t> WithSelector(uint8_t selector, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> input{selector};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

}  // namespace

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1) return;
    if (!IsVorbisReady()) InitVorbisFunctions();
    const bool ogg = data[0] & 1;
    std::vector<uint8_t> file(data + 1, data + size);
    if (ogg && !(data[0] & 2)) FixOggChecksums(file);
    const std::string path = WriteInput(file.data(), file.size(), ogg);

    {
        SoundBuffer buffer;
        if (buffer.Open(path) == SoundError::Ok) {
            // A usable file has a frame size and a rate a stream can be cut by.
            if (buffer.GetBlockAlign() == 0 || buffer.GetSampleRate() == 0) std::abort();
            uint32_t bytes = 0;
            buffer.ReadData(bytes);
            buffer.Seek(static_cast<int32_t>(size));
            buffer.ReadData(bytes);
            buffer.Rewind();
            buffer.Close();
        }
    }
    {
        SoundBuffer whole;
        if (whole.ReadAll(path) == SoundError::Ok) {
            if (whole.GetDataSize() > 0 && !whole.GetData()) std::abort();
            // A WAV file cannot give more bytes than it holds.
            if (!ogg && whole.GetDataSize() > size) std::abort();
            volatile uint8_t sink = 0;
            if (whole.GetDataSize() > 0) sink = whole.GetData()[whole.GetDataSize() - 1];
            (void)sink;
        }
    }
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    using namespace TestSupport;
    const uint32_t rate = 8000;
    seeds.Add("mono16.wav", WithSelector(0, PcmWav(1, rate, 16, PcmBytes(Signal(200, 1, rate)))));
    seeds.Add("stereo8.wav", WithSelector(0, PcmWav(2, rate, 8, std::vector<uint8_t>(300, 0x80))));
    seeds.Add("quad16-extensible.wav",
              WithSelector(0, Riff({{"fmt ", FmtBody(0xFFFE, 4, rate, 16, 51)},
                                    {"LIST", {'I', 'N', 'F', 'O', 'x'}},
                                    {"data", PcmBytes(Signal(50, 4, rate))}})));
    seeds.Add("surround-extensible.wav",
              WithSelector(0, Riff({{"fmt ", FmtBody(0xFFFE, 6, rate, 16, 63)}, {"data", PcmBytes(Signal(40, 6, rate))}})));

    // The Ogg files go through the encoder library; small and short, so the
    // codebooks are most of each file.
    TempFolder scratch;
    const struct {
        const char* name;
        int channels;
        uint32_t frames;
    } oggs[] = {{"mono.ogg", 1, 800}, {"stereo.ogg", 2, 400}, {"surround.ogg", 6, 200}};
    for (const auto& o : oggs) {
        const std::string path = scratch.File(o.name);
        if (!WriteOgg(path, o.channels, rate, ToFloat(Signal(o.frames, static_cast<uint16_t>(o.channels), rate)), 0.0f))
            std::abort();
        seeds.Add(o.name, WithSelector(1, ReadBytes(path)));
    }

    seeds.AddWord("RIFF");
    seeds.AddWord("WAVE");
    seeds.AddWord("fmt ");
    seeds.AddWord("data");
    seeds.AddWord("LIST");
    seeds.AddWord("OggS");
    seeds.AddWord("\x01vorbis");
    seeds.AddWord("\x05vorbis");
    const uint8_t extensible[2] = {0xFE, 0xFF};
    seeds.AddWord(extensible, 2);
}
