/*
 * Builds the sound fixtures the tests read: WAV bytes assembled from RIFF chunks whose sizes and
 * padding the caller sets, a deterministic test signal in int16, byte and float form, and Ogg
 * Vorbis files written and decoded with libvorbis. Signal feeds PcmBytes and PcmWav, or ToFloat
 * and WriteOgg, and DecodeOgg gives the reference decoding to compare against.
 */
#include "support/TestSupport_SoundFiles.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace TestSupport {

namespace {

// Little-endian, low byte first, as RIFF stores its fields; Put32 does the same over four bytes.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t mask,
                             int blockAlign) {
    std::vector<uint8_t> body;
    // Bytes per frame from whole bytes per sample: 2 channels of 16 bits give 4, and 1 channel of
    // 12 bits gives (12 + 7) / 8 = 1 byte per sample, so 1.
    if (blockAlign < 0) blockAlign = channels * ((bits + 7) / 8);
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * static_cast<uint32_t>(blockAlign));
    Put16(body, static_cast<uint16_t>(blockAlign));
    Put16(body, bits);
    // The extensible layout adds a size of 22, the valid bits, the channel mask and the subformat,
    // making the body 40 bytes instead of 16.
    if (tag == 0xFFFE) {
        Put16(body, 22);
        Put16(body, bits);
        Put32(body, mask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guid, guid + 16);
    }
    return body;
}

std::vector<uint8_t> Riff(const std::vector<RiffChunk>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const RiffChunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        // A non-negative declaredSize is written even when it disagrees with the body, so tests
        // can build truncated or overlong chunks.
        Put32(out, c.declaredSize >= 0 ? static_cast<uint32_t>(c.declaredSize) : static_cast<uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.pad && (c.body.size() & 1)) out.push_back(0);
    }
    // Counts everything after the 8-byte RIFF header: "WAVE" plus a 24-byte fmt chunk and a
    // 12-byte data chunk give 40.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
}

std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm) {
    return Riff({{"fmt ", FmtBody(1, channels, rate, bits)}, {"data", pcm}});
}

// Each channel c mixes a tone at 220 + 37(seed + c) Hz with a rising one from 1330 + 91(seed + 2c)
// Hz, so seed 1, channel 0 uses 257 Hz and 1421 Hz.
std::vector<int16_t> Signal(uint32_t frames, uint16_t channels, uint32_t rate, uint32_t seed) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (uint16_t c = 0; c < channels; ++c) {
            const double f1 = 220.0 + 37.0 * (seed + c);
            const double f2 = 1330.0 + 91.0 * (seed + 2 * c);
            // A slow sweep keeps every stretch of the signal distinct.
            const double v = 0.45 * std::sin(2 * M_PI * f1 * t) + 0.25 * std::sin(2 * M_PI * (f2 + 300 * t) * t);
            // The peak is at most 0.7 * 0.9 * 32767, about 20643, so the cast cannot overflow
            // int16.
            out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v * 32767.0 * 0.9));
        }
    }
    return out;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<float> ToFloat(const std::vector<int16_t>& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = samples[i] / 32768.0f;
    return out;
}

// Returns false only when the file cannot be opened or the encoder rejects the channels, rate or
// quality.
bool WriteOgg(const std::string& path, int channels, long rate, const std::vector<float>& interleaved,
              float quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(f);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The three header packets go out on pages of their own before any audio.
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, f);
        std::fwrite(page.body, 1, page.body_len, f);
    }
    const size_t frames = interleaved.size() / channels;
    size_t done = 0;
    bool end = false;
    while (!end) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // Writing zero frames tells the encoder the input has ended, so it emits its last
            // packets and an end-of-stream page.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) in[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // A page per packet: many small pages, so tests can damage one.
                while (ogg_stream_flush(&stream, &page)) {
                    std::fwrite(page.header, 1, page.header_len, f);
                    std::fwrite(page.body, 1, page.body_len, f);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
        // Zero frames are left only after that end was signalled, so the loop stops once this pass
        // has been drained.
        if (n == 0) end = true;
    }
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, f);
        std::fwrite(page.body, 1, page.body_len, f);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(f);
    return true;
}

// Interleaved 16-bit samples of the whole file, or empty when libvorbisfile cannot open it.
std::vector<int16_t> DecodeOgg(const std::string& path) {
    std::vector<int16_t> out;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    char buffer[8192];
    int section = 0;
    long got;
    // ov_read below asks for little-endian, 16-bit, signed samples and returns 0 at the end or a
    // negative value on an error; either stops the loop, keeping what was read.
    std::vector<uint8_t> bytes;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    ov_clear(&vf);
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

}  // namespace TestSupport
