#pragma once
// Sound files read for playback (WAV and Ogg Vorbis) and the result codes of
// reading them. OpenAL's own types stay in the .cpp files: buffer names and
// formats are kept here as the plain integers they are.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct OggVorbis_File;
struct vorbis_info;

// Results of opening and reading sound files.
namespace SoundError {
constexpr int Ok = 0;
constexpr int NoFile = -1;        // name shorter than 3 characters, or the file cannot be opened
constexpr int BadFormat = -2;     // not a usable WAV or Ogg Vorbis file, or no OpenAL format
constexpr int NotOpen = -13;      // neither a file nor a decoder is open
constexpr int NoDecoder = -16;    // the Ogg Vorbis decoder table is not ready
}  // namespace SoundError

// Fills the process-wide Ogg Vorbis decoder table; false when it was already
// ready or an entry point is missing.
bool InitVorbisFunctions();
// Empties the decoder table and marks it not ready (the engine's shut-down does it).
void ClearVorbisFunctions();
bool IsVorbisReady();

// Decodes up to length bytes of 16-bit little-endian PCM into block and
// returns the bytes decoded; six-channel frames are put in OpenAL's order.
uint32_t DecodeVorbis(OggVorbis_File* decoder, uint8_t* block, uint32_t length, int channels);

// One sound file opened for playback: its PCM format, its data and the OpenAL
// buffers holding it, either whole (static, or intro and loop) or as a stream
// refilled from the still open file.
class SoundBuffer {
public:
    SoundBuffer();
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int SetKindFromExtension(const std::string& name);
    int Open(const std::string& name);
    int ReadAll(const std::string& name);
    int SelectALFormat();
    int ReadData(uint32_t& bytesRead);
    int Rewind();
    int Seek(int32_t offset);
    int Close();
    void ResetFormat();

    const std::string& GetFileName() const { return m_fileName; }
    double GetDuration() const { return m_duration; }

    int32_t GetFileKind() const { return m_fileKind; }
    int32_t GetFormatKind() const { return m_formatKind; }
    uint16_t GetFormatTag() const { return m_formatTag; }
    uint16_t GetChannels() const { return m_channels; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    uint32_t GetByteRate() const { return m_byteRate; }
    uint16_t GetBlockAlign() const { return m_blockAlign; }
    uint16_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint32_t GetChannelMask() const { return m_channelMask; }
    uint32_t GetDataSize() const { return m_dataSize; }
    uint32_t GetDataOffset() const { return m_dataOffset; }
    const uint8_t* GetData() const { return m_data.get(); }
    int32_t GetALFormat() const { return m_alFormat; }
    uint32_t GetBufferCount() const { return m_bufferCount; }
    uint32_t GetALBuffer(uint32_t index) const { return index < m_bufferCount ? m_alBuffers[index] : 0; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    float GetSplitRatio() const { return m_splitRatio; }
    bool IsFileOpen() const { return m_file != nullptr; }
    bool IsDecoderOpen() const { return m_decoderInfo != nullptr; }

private:
    friend class SoundEngine;
    friend class SoundSource;

    int OpenOgg(const std::string& name);
    int OpenWav(const std::string& name);
    void ClearDecoder();
    bool AllocateData(uint32_t size);

    int32_t m_fileKind = 0;
    // The format record: ResetFormat frees and zeroes it in one step.
    int32_t m_formatKind = 1;
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint16_t m_extraSize = 0;
    uint16_t m_validBitsPerSample = 0;
    uint32_t m_channelMask = 0;
    uint8_t m_subFormat[16] = {};
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_dataSize = 0;
    double m_duration = 0;
    FILE* m_file = nullptr;
    uint32_t m_dataOffset = 0;
    // End of the format record.
    std::unique_ptr<OggVorbis_File> m_decoder;
    vorbis_info* m_decoderInfo = nullptr;  // set while the decoder is open
    std::string m_fileName;
    int32_t m_alFormat = 0;                  // an OpenAL format (ALenum)
    std::unique_ptr<uint32_t[]> m_alBuffers;  // OpenAL buffer names (ALuint)
    uint32_t m_bufferCount = 0;
    uint32_t m_blockSize = 0;
    float m_splitRatio = 0;
};
