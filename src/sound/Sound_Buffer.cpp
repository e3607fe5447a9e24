// Sound files: WAV (RIFF WAVE, PCM or extensible) and Ogg Vorbis read into
// PCM for OpenAL, whole or block by block.

#include "sound/Sound_Buffer.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Core_Bytes.h"
#include "os/OS_Path.h"
#include "sound/Sound_AL.h"

namespace {

// The process-wide decoder table: every Ogg operation reaches libvorbisfile
// through it, so a table that is not ready refuses Ogg files cleanly.
struct VorbisFunctions {
    // Set only by InitVorbisFunctions once the required pointers are filled. OpenOgg, Rewind and
    // Seek check it before they touch the decoder.
    bool ready = false;
    int (*clear)(OggVorbis_File*) = nullptr;
    long (*read)(OggVorbis_File*, char*, int, int, int, int, int*) = nullptr;
    int (*rawSeek)(OggVorbis_File*, ogg_int64_t) = nullptr;
    long (*bitrate)(OggVorbis_File*, int) = nullptr;
    ogg_int64_t (*pcmTotal)(OggVorbis_File*, int) = nullptr;
    double (*timeTotal)(OggVorbis_File*, int) = nullptr;
    vorbis_info* (*info)(OggVorbis_File*, int) = nullptr;
    vorbis_comment* (*comment)(OggVorbis_File*, int) = nullptr;
    int (*openCallbacks)(void*, OggVorbis_File*, const char*, long, ov_callbacks) = nullptr;
    // These callbacks are passed to every open. Each one casts the datasource back to the FILE*
    // that was handed to openCallbacks.
    ov_callbacks callbacks = {nullptr, nullptr, nullptr, nullptr};
};

VorbisFunctions g_vorbis;

// Adapters from libvorbisfile's callbacks to stdio on that FILE*. Seeking goes through fseeko with
// an off_t offset.
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    return std::fread(ptr, size, count, static_cast<FILE*>(source));
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    return ::fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}
// This is how the decoder closes its file when it is cleared.
int CloseCallback(void* source) { return std::fclose(static_cast<FILE*>(source)); }
long TellCallback(void* source) { return ::ftello(static_cast<FILE*>(source)); }

// Limits on what a file may ask of memory. A sound held whole beyond this is
// refused; a sample rate beyond this is no playable format.
constexpr uint64_t kMaxWholeSoundBytes = 128u * 1024 * 1024;
constexpr uint32_t kMaxSampleRate = 1000000;

// Bytes from the current position of file to its end (0 when unknown).
uint64_t RemainingBytes(FILE* file) {
    // Moves to the end to measure and then back, so the read position is unchanged; a failed tell
    // or seek gives 0. At offset 44 of a 1044-byte file the result is 1000.
    const off_t here = ::ftello(file);
    if (here < 0 || ::fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ::ftello(file);
    ::fseeko(file, here, SEEK_SET);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

}  // namespace

bool InitVorbisFunctions() {
    // Once the table is ready, later calls return false, so only the first successful call reports
    // true.
    if (g_vorbis.ready) return false;
    g_vorbis.clear = &ov_clear;
    g_vorbis.read = &ov_read;
    g_vorbis.rawSeek = &ov_raw_seek;
    g_vorbis.bitrate = &ov_bitrate;
    g_vorbis.pcmTotal = &ov_pcm_total;
    g_vorbis.timeTotal = &ov_time_total;
    g_vorbis.info = &ov_info;
    g_vorbis.comment = &ov_comment;
    g_vorbis.openCallbacks = &ov_open_callbacks;
    g_vorbis.callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
    // timeTotal and bitrate are not among the pointers checked. OpenOgg tests timeTotal before it
    // uses it.
    if (g_vorbis.clear && g_vorbis.read && g_vorbis.rawSeek && g_vorbis.pcmTotal && g_vorbis.info &&
        g_vorbis.comment && g_vorbis.openCallbacks) {
        g_vorbis.ready = true;
        return true;
    }
    // If any required pointer is missing, the table stays not ready.
    ClearVorbisFunctions();
    return false;
}

// After this, OpenOgg, Rewind and Seek answer NoDecoder. A decoder that is still open falls back
// to ov_clear in ClearDecoder once this pointer is gone.
void ClearVorbisFunctions() {
    g_vorbis.clear = nullptr;
    g_vorbis.read = nullptr;
    g_vorbis.pcmTotal = nullptr;
    g_vorbis.info = nullptr;
    g_vorbis.comment = nullptr;
    g_vorbis.openCallbacks = nullptr;
    g_vorbis.ready = false;
}

bool IsVorbisReady() { return g_vorbis.ready; }

// Fills block with up to length bytes of PCM and returns how many bytes were written. The ov_read
// arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. It stops early at the end of
// the stream or on an error.
uint32_t DecodeVorbis(OggVorbis_File* decoder, uint8_t* block, uint32_t length, int channels) {
    uint32_t total = 0;
    if (g_vorbis.read && decoder && block) {
        // A hole in the stream is reported once per gap and costs input, so
        // going on after it always makes progress; the cap only guards
        // against a decoder that keeps answering it.
        int holes = 0;
        // One ov_read may return less than asked (often one packet), so reads repeat until the
        // block is full.
        while (total < length) {
            int bitstream = 0;
            const long got = g_vorbis.read(decoder, reinterpret_cast<char*>(block + total),
                                           static_cast<int>(length - total), 0, 2, 1, &bitstream);
            // Holes 1 to 4095 are skipped. On the 4096th hole the condition fails, and since
            // OV_HOLE is negative the next line ends the loop.
            if (got == OV_HOLE && ++holes < 4096) continue;
            if (got <= 0) break;
            total += static_cast<uint32_t>(got);
        }
    }
    if (channels == 6 && block) {
        // Vorbis orders 5.1 as FL, C, FR, RL, RR, LFE; OpenAL wants FL, FR, C, LFE, RL, RR.
        const uint32_t frames = length / 12;
        for (uint32_t f = 0; f < frames; ++f) {
            int16_t s[6];
            std::memcpy(s, block + f * 12, 12);
            const int16_t o[6] = {s[0], s[2], s[1], s[5], s[3], s[4]};
            std::memcpy(block + f * 12, o, 12);
        }
    }
    return total;
}

SoundBuffer::SoundBuffer() {
    // A buffer made before InitVorbisFunctions succeeds puts the shared table back to not ready.
    // Once the table is ready, it is left alone.
    if (!g_vorbis.ready) ClearVorbisFunctions();
}

SoundBuffer::~SoundBuffer() {
    if (m_alBuffers && m_bufferCount > 0) {
        // The calls around the delete clear any pending error and then throw away any error the
        // delete raises, so neither reaches the next checked call.
        alGetError();
        alDeleteBuffers(static_cast<ALsizei>(m_bufferCount), m_alBuffers.get());
        alGetError();
    }
    m_alBuffers.reset();
    m_bufferCount = 0;
    ClearDecoder();
    ResetFormat();
}

// Frees the whole-sound data, closes a WAV file and empties every format field; m_formatKind goes
// back to 1. The decoder is not touched, so Ogg paths call ClearDecoder first.
void SoundBuffer::ResetFormat() {
    m_data.reset();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_formatKind = 1;
    m_formatTag = 0;
    m_channels = 0;
    m_sampleRate = 0;
    m_byteRate = 0;
    m_blockAlign = 0;
    m_bitsPerSample = 0;
    m_extraSize = 0;
    m_validBitsPerSample = 0;
    m_channelMask = 0;
    std::memset(m_subFormat, 0, sizeof m_subFormat);
    m_dataSize = 0;
    m_duration = 0;
    m_dataOffset = 0;
}

void SoundBuffer::ClearDecoder() {
    // Only a decoder that finished opening (m_decoderInfo set) is cleared through the library.
    // OpenOgg has already disposed of one whose open failed.
    if (m_decoderInfo && m_decoder) {
        // The decoder owns the file since it opened; clearing it closes the file.
        if (g_vorbis.clear)
            g_vorbis.clear(m_decoder.get());
        else
            ov_clear(m_decoder.get());
    }
    m_decoderInfo = nullptr;
    m_decoder.reset();
}

bool SoundBuffer::AllocateData(uint32_t size) {
    // A size of 0 still allocates one byte, so a non-null pointer always means success. With
    // nothrow, running out of memory gives false instead of an exception.
    m_data.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    return m_data != nullptr;
}

int SoundBuffer::SetKindFromExtension(const std::string& name) {
    // Only the last three characters count, compared without case: "a.wav", "B.WAV" and even
    // "xwav" are WAV, and "c.Ogg" is Ogg. Names shorter than three characters give NoFile, and
    // other endings give BadFormat.
    if (name.size() < 3) return SoundError::NoFile;
    const char* last = name.c_str() + name.size() - 3;
    if (::strcasecmp(last, "WAV") == 0) {
        m_fileKind = 0;
        return SoundError::Ok;
    }
    if (::strcasecmp(last, "OGG") == 0) {
        m_fileKind = 1;
        return SoundError::Ok;
    }
    return SoundError::BadFormat;
}

int SoundBuffer::Open(const std::string& name) {
    // Any earlier decoder, file, format and name are dropped before the reader is chosen, so a
    // failed open leaves the buffer closed and unnamed.
    ClearDecoder();
    ResetFormat();
    m_fileName.clear();
    m_alFormat = 0;
    const int kind = SetKindFromExtension(name);
    if (kind != SoundError::Ok) return kind;
    return m_fileKind == 1 ? OpenOgg(name) : OpenWav(name);
}

int SoundBuffer::OpenOgg(const std::string& name) {
    if (!g_vorbis.ready) return SoundError::NoDecoder;
    FILE* file = std::fopen(OS::ResolvePath(name).c_str(), "rb");
    if (!file) return SoundError::NoFile;
    m_decoder = std::make_unique<OggVorbis_File>();
    // The decoder struct is zeroed before openCallbacks fills it.
    std::memset(m_decoder.get(), 0, sizeof(OggVorbis_File));
    if (g_vorbis.openCallbacks(file, m_decoder.get(), nullptr, 0, g_vorbis.callbacks) != 0) {
        // A failed open leaves the file with us.
        std::fclose(file);
        m_decoder.reset();
        return SoundError::BadFormat;
    }
    // -1 asks for the current logical bitstream.
    vorbis_info* info = g_vorbis.info(m_decoder.get(), -1);
    if (!info) {
        g_vorbis.clear(m_decoder.get());
        m_decoder.reset();
        return SoundError::BadFormat;
    }
    m_decoderInfo = info;
    m_formatKind = 1;
    m_channels = static_cast<uint16_t>(info->channels);
    m_sampleRate = static_cast<uint32_t>(info->rate);
    m_bitsPerSample = 16;
    // Vorbis always decodes to 16 bits here, so each frame is 2 bytes per channel. Stereo at 44100
    // Hz gives a block align of 4 and a byte rate of 176400.
    m_blockAlign = static_cast<uint16_t>(m_channels * 2);
    m_byteRate = static_cast<uint32_t>(m_blockAlign) * m_sampleRate;
    m_duration = g_vorbis.timeTotal ? g_vorbis.timeTotal(m_decoder.get(), -1) : 0;
    const ogg_int64_t frames = g_vorbis.pcmTotal(m_decoder.get(), -1);
    // Total frames times block align: 441000 stereo frames give 1764000 bytes. A non-positive
    // total, meaning the length is unknown, gives 0.
    m_dataSize = frames > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(frames) * m_blockAlign) : 0;
    m_dataOffset = 0;
    // Puts the raw stream at its first byte, so the first read starts at the beginning.
    Seek(0);
    int result = SelectALFormat();
    // The rate is checked only after a format was found, so a bad channel count is reported ahead
    // of a bad rate.
    if (result == SoundError::Ok && (info->rate <= 0 || info->rate > kMaxSampleRate))
        result = SoundError::BadFormat;
    if (result != SoundError::Ok) {
        ClearDecoder();
        ResetFormat();
        return result;
    }
    m_fileName = name;
    return SoundError::Ok;
}

// Walks the RIFF chunks after the 12-byte header. It takes the format from "fmt " and the position
// and size of the samples from "data", and leaves m_file at the first sample.
int SoundBuffer::OpenWav(const std::string& name) {
    m_file = std::fopen(OS::ResolvePath(name).c_str(), "rb");
    if (!m_file) return SoundError::NoFile;

    uint8_t header[12];
    // Bytes 0 to 3 must be RIFF and bytes 8 to 11 WAVE, in any case; the RIFF size in bytes 4 to 7
    // is not read.
    if (std::fread(header, 1, 12, m_file) != 12 || ::strncasecmp(reinterpret_cast<char*>(header), "RIFF", 4) != 0 ||
        ::strncasecmp(reinterpret_cast<char*>(header + 8), "WAVE", 4) != 0) {
        ResetFormat();
        return SoundError::BadFormat;
    }

    bool fmtFound = false;
    bool dataFound = false;
    uint8_t chunk[8];
    if (std::fread(chunk, 1, 8, m_file) != 8) {
        ResetFormat();
        return SoundError::BadFormat;
    }
    for (;;) {
        // Each chunk header is a 4-byte id followed by a little-endian 32-bit body size.
        const uint32_t size = Core::LoadLittleUInt32(chunk + 4);
        const char* id = reinterpret_cast<const char*>(chunk);
        // A "fmt " body larger than 44 bytes is not parsed; it is skipped like an unknown chunk
        // and does not count as found.
        if (::strncasecmp(id, "fmt ", 4) == 0 && size <= 44) {
            // Bodies shorter than the layout leave the missing fields zero.
            uint8_t body[44] = {};
            if (std::fread(body, 1, size, m_file) != size) {
                ResetFormat();
                return SoundError::BadFormat;
            }
            const uint16_t tag = Core::LoadLittleUInt16(body);
            // Only tags 1 and 0xFFFE are parsed. Any other tag still marks fmt as found but leaves
            // the channel count 0, so SelectALFormat refuses the file.
            if (tag == 1 || tag == 0xFFFE) {
                m_formatKind = tag == 1 ? 1 : 2;
                m_formatTag = tag;
                m_channels = Core::LoadLittleUInt16(body + 2);
                m_sampleRate = Core::LoadLittleUInt32(body + 4);
                m_byteRate = Core::LoadLittleUInt32(body + 8);
                m_blockAlign = Core::LoadLittleUInt16(body + 12);
                m_bitsPerSample = Core::LoadLittleUInt16(body + 14);
                m_extraSize = Core::LoadLittleUInt16(body + 16);
                // The extension fields follow the 18-byte base: valid bits at 18, channel mask at
                // 20 and the 16-byte subformat at 24.
                if (tag == 0xFFFE) {
                    m_validBitsPerSample = Core::LoadLittleUInt16(body + 18);
                    m_channelMask = Core::LoadLittleUInt32(body + 20);
                    std::memcpy(m_subFormat, body + 24, 16);
                }
            }
            fmtFound = true;
        } else if (::strncasecmp(id, "data", 4) == 0) {
            m_dataSize = size;
            // Duration is bytes divided by the byte rate, so 176400 bytes at 176400 bytes per
            // second is 1 second.
            m_duration = static_cast<double>(size) / static_cast<double>(m_byteRate);
            const off_t here = ::ftello(m_file);
            // The data offset is read after the chunk header, so it points at the first sample
            // byte.
            m_dataOffset = here > 0 ? static_cast<uint32_t>(here) : 0;
            ::fseeko(m_file, static_cast<off_t>(size), SEEK_CUR);
            dataFound = true;
        } else {
            ::fseeko(m_file, static_cast<off_t>(size), SEEK_CUR);
        }
        // RIFF pads odd-sized chunks to an even length, so one more byte is skipped: a 7-byte
        // chunk takes up 8.
        if (size & 1) ::fseeko(m_file, 1, SEEK_CUR);
        // The walk ends at the first chunk header that cannot be read whole, normally the end of
        // the file.
        if (std::fread(chunk, 1, 8, m_file) != 8) break;
    }

    if (!fmtFound || !dataFound) {
        ResetFormat();
        return SoundError::BadFormat;
    }
    // Clears the end-of-file state the walk left before seeking back to the samples.
    std::clearerr(m_file);
    ::fseeko(m_file, static_cast<off_t>(m_dataOffset), SEEK_SET);
    int result = SelectALFormat();
    // A frame of no bytes cannot be played or split, nor a rate beyond reason.
    if (result == SoundError::Ok && (m_blockAlign == 0 || m_sampleRate == 0 || m_sampleRate > kMaxSampleRate))
        result = SoundError::BadFormat;
    if (result != SoundError::Ok) {
        ResetFormat();
        return result;
    }
    m_fileName = name;
    return SoundError::Ok;
}

// Picks an OpenAL format name from the channel count, the sample size and, for extensible WAV, the
// channel mask. It then looks the enum up by name, which lets the multichannel formats resolve
// through the OpenAL implementation.
int SoundBuffer::SelectALFormat() {
    if (!m_file && !m_decoderInfo) return SoundError::NotOpen;
    const char* format = nullptr;
    const bool eight = m_bitsPerSample == 8;
    const bool sixteen = m_bitsPerSample == 16;
    // Ogg is always 16-bit, so only the channel count matters; 1, 2, 4 and 6 channels are
    // accepted.
    if (m_fileKind == 1) {
        switch (m_channels) {
        case 1: format = "AL_FORMAT_MONO16"; break;
        case 2: format = "AL_FORMAT_STEREO16"; break;
        case 4: format = "AL_FORMAT_QUAD16"; break;
        case 6: format = "AL_FORMAT_51CHN16"; break;
        default: break;
        }
    } else if (m_formatKind == 1) {
        // Mono and stereo choose between the 8-bit and 16-bit names; quad needs 16 bits.
        if (m_channels == 1)
            format = eight ? "AL_FORMAT_MONO8" : "AL_FORMAT_MONO16";
        else if (m_channels == 2)
            format = eight ? "AL_FORMAT_STEREO8" : "AL_FORMAT_STEREO16";
        else if (m_channels == 4 && sixteen)
            format = "AL_FORMAT_QUAD16";
    } else if (m_formatKind == 2) {
        // Each channel count needs exactly the listed mask, and the layouts beyond stereo need 16
        // bits. Any other mask is refused.
        if (m_channels == 1 && m_channelMask == 4)
            format = eight ? "AL_FORMAT_MONO8" : "AL_FORMAT_MONO16";
        else if (m_channels == 2 && m_channelMask == 3)
            format = eight ? "AL_FORMAT_STEREO8" : "AL_FORMAT_STEREO16";
        else if (m_channels == 2 && m_channelMask == 48 && sixteen)
            format = "AL_FORMAT_REAR16";
        else if (m_channels == 4 && m_channelMask == 51 && sixteen)
            format = "AL_FORMAT_QUAD16";
        else if (m_channels == 6 && m_channelMask == 63 && sixteen)
            format = "AL_FORMAT_51CHN16";
        else if (m_channels == 7 && m_channelMask == 319 && sixteen)
            format = "AL_FORMAT_61CHN16";
        else if (m_channels == 8 && m_channelMask == 1599 && sixteen)
            format = "AL_FORMAT_71CHN16";
    }
    if (!format) return SoundError::BadFormat;
    m_alFormat = alGetEnumValue(format);
    return SoundError::Ok;
}

// Streams one block of at most m_blockSize bytes into m_data. With no m_data nothing is read and
// bytesRead stays 0; a result of 0 with Ok marks the end.
int SoundBuffer::ReadData(uint32_t& bytesRead) {
    bytesRead = 0;
    if (!m_file && !m_decoderInfo) return SoundError::NotOpen;
    if (m_fileKind == 1) {
        if (!m_decoderInfo) return SoundError::NotOpen;
        bytesRead = DecodeVorbis(m_decoder.get(), m_data.get(), m_data ? m_blockSize : 0, m_channels);
        return SoundError::Ok;
    }
    if (m_fileKind == 0) {
        if (!m_file) return SoundError::NotOpen;
        const off_t here = ::ftello(m_file);
        // WAV reads stop at the end of the data chunk, not of the file. With data at 44 holding
        // 1000 bytes and the position at 1000, a 4096-byte block reads 44 bytes.
        const int64_t end = static_cast<int64_t>(m_dataOffset) + m_dataSize;
        int64_t want = here < 0 ? 0 : end - here;
        if (want > static_cast<int64_t>(m_blockSize)) want = m_blockSize;
        if (want > 0 && m_data) bytesRead = static_cast<uint32_t>(std::fread(m_data.get(), 1, static_cast<size_t>(want), m_file));
        return SoundError::Ok;
    }
    return SoundError::BadFormat;
}

// Goes back to the first sample: raw byte 0 for Ogg, the data offset for WAV.
int SoundBuffer::Rewind() {
    if (!m_file && !m_decoderInfo) return SoundError::NotOpen;
    if (m_fileKind == 1) {
        if (!g_vorbis.ready) return SoundError::NoDecoder;
        if (m_decoderInfo) g_vorbis.rawSeek(m_decoder.get(), 0);
    } else if (m_file) {
        std::clearerr(m_file);
        ::fseeko(m_file, static_cast<off_t>(m_dataOffset), SEEK_SET);
    }
    return SoundError::Ok;
}

// For WAV, offset counts bytes from the first sample: offset 4000 with data at 44 seeks to 4044.
// For Ogg, it is a raw stream byte position.
int SoundBuffer::Seek(int32_t offset) {
    if (!m_file && !m_decoderInfo) return SoundError::NotOpen;
    if (m_fileKind == 1) {
        if (!g_vorbis.ready) return SoundError::NoDecoder;
        if (m_decoderInfo) g_vorbis.rawSeek(m_decoder.get(), offset);
    } else if (m_file) {
        std::clearerr(m_file);
        ::fseeko(m_file, static_cast<off_t>(m_dataOffset) + offset, SEEK_SET);
    }
    return SoundError::Ok;
}

// Releases the file or decoder but keeps the format fields and m_data, so a sound read whole by
// ReadAll stays usable.
int SoundBuffer::Close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    ClearDecoder();
    return SoundError::Ok;
}

int SoundBuffer::ReadAll(const std::string& name) {
    const int opened = Open(name);
    if (opened != SoundError::Ok) return opened;
    if (m_fileKind == 1) {
        // Decode a second at a time until a piece comes back short.
        std::vector<uint8_t> pcm;
        // One piece is one second of PCM, for example 176400 bytes for 16-bit stereo at 44100 Hz.
        const uint32_t piece = m_byteRate;
        uint32_t got = piece;
        // A full piece means more may follow; the first short piece ends the loop.
        while (got == piece) {
            // The cap is checked before growing, so no more than kMaxWholeSoundBytes is ever
            // reserved.
            if (pcm.size() + piece > kMaxWholeSoundBytes) {
                ClearDecoder();
                ResetFormat();
                return SoundError::BadFormat;
            }
            const size_t at = pcm.size();
            pcm.resize(at + piece);
            got = DecodeVorbis(m_decoder.get(), pcm.data() + at, piece, m_channels);
            pcm.resize(at + got);
        }
        if (!AllocateData(static_cast<uint32_t>(pcm.size()))) {
            ClearDecoder();
            ResetFormat();
            return SoundError::BadFormat;
        }
        if (!pcm.empty()) std::memcpy(m_data.get(), pcm.data(), pcm.size());
        // For Ogg, the size becomes what was actually decoded rather than the estimate from the
        // frame total.
        m_dataSize = static_cast<uint32_t>(pcm.size());
        Close();
        return SoundError::Ok;
    }
    // A header that claims more data than the file holds reads short: refuse
    // it before allocating what it claims.
    if (m_dataSize > RemainingBytes(m_file) || m_dataSize > kMaxWholeSoundBytes || !AllocateData(m_dataSize)) {
        // ResetFormat also closes m_file and frees any partly filled data.
        ResetFormat();
        return SoundError::BadFormat;
    }
    if (std::fread(m_data.get(), 1, m_dataSize, m_file) != m_dataSize) {
        ResetFormat();
        return SoundError::BadFormat;
    }
    // Only the samples and the format are kept; the file is released.
    Close();
    return SoundError::Ok;
}
