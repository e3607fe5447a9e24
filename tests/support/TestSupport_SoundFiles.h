#pragma once
// Sound files made by the tests: WAV files chunk by chunk (so damaged ones are
// easy to write), Ogg Vorbis files through the encoder library, and the
// signals to put in them.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct RiffChunk {
    std::string id;
    std::vector<uint8_t> body;
    int64_t declaredSize = -1;  // the size written in the header; -1 = the body's size
    bool pad = true;            // an odd body is followed by one pad byte
};

// A "fmt " body: 16 bytes for PCM, 40 for the extensible layout.
// blockAlign < 0 computes it from channels and bits.
std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t mask = 0,
                             int blockAlign = -1);
std::vector<uint8_t> Riff(const std::vector<RiffChunk>& chunks);
// A plain PCM WAV file of the given samples.
std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm);

// A deterministic 16-bit signal: a few sines per channel, loud enough that no
// sample pattern repeats within a second.
std::vector<int16_t> Signal(uint32_t frames, uint16_t channels, uint32_t rate, uint32_t seed = 1);
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples);

// Encodes interleaved float samples (-1..1) to an Ogg Vorbis file.
bool WriteOgg(const std::string& path, int channels, long rate, const std::vector<float>& interleaved,
              float quality = 0.6f);
std::vector<float> ToFloat(const std::vector<int16_t>& samples);
// The whole stream decoded with the decoder library itself, as a reference.
std::vector<int16_t> DecodeOgg(const std::string& path);

}  // namespace TestSupport
