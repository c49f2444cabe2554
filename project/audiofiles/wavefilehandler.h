#pragma once

#include <cstdint>

#include "foundation/stream/ffiletype.h"
#include "project/audiofiles/audiofilehandler.h"

// The handler of RIFF WAVE files: PCM, IEEE float and the extensible form, with "bext", "iXML",
// "acid" and "strc" chunks. Writes every odd chunk with its pad byte and keeps reading the files of
// older versions that wrote odd pad chunks without one. A data chunk is limited to 4 GiB - 1 bytes;
// writes past that are refused so that the file stays valid.
class WaveFileHandler : public AudioFileHandler {
    CM_DECLARE_CLASS(WaveFileHandler, AudioFileHandler)
public:
    explicit WaveFileHandler(AudioFile* file = nullptr) : AudioFileHandler(file) {}
    WaveFileHandler(const WaveFileHandler& other) = default;

    AudioAccessStream* createStream(int32_t mode) override;
    bool parseHeader(FStream& stream) override;
    bool supportsWriting() const override { return true; }
    [[nodiscard]] bool createHeader(FStream& stream) override;
    [[nodiscard]] bool rewriteHeader(FStream& stream) override;
    [[nodiscard]] bool repairSizes(FStream& stream) override;
    void copySupportedAttributes(OvMedia::IAttributes& source) override;
    void pruneAttributes() override;
    int64_t getDataOffset() const override { return m_dataOffset; }
    int64_t getDataLimit() const override;
    void sampleRateChanged(float oldRate, float newRate) override;

    // The registration (idempotent): the file type, its detector and the handler creator.
    static void registerHandler();
    static const FFileType& waveFileType();
    static const FFileType& broadcastFileType();

private:
    bool parsePass(FStream& stream, bool padded, bool& sawOddChunk);
    int64_t blockAlign();

    int64_t m_dataOffset = 0;
    bool m_padded = true; // chunks end on even positions (false: an older file with odd pad chunks)
};
