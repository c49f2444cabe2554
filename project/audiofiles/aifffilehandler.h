#pragma once

#include <cstdint>

#include "foundation/stream/ffiletype.h"
#include "foundation/object/funknown.h"
#include "project/audiofiles/audiofilehandler.h"
#include "project/audiofiles/rex2filehandler.h"

// The handler of AIFF and AIFF-C files: big-endian PCM, little-endian PCM ("sowt"), 32-bit float
// ("fl32"), markers with the instrument chunk's two loops, "bext" and "REX " application chunks and
// "iXML". A header rewrite keeps the file's own compression type, its name and its sample size, so
// a file never changes how its samples are read. The form and sample chunk sizes are 32 bits:
// writes past 4 GiB are refused.
class AIFFFileHandler : public AudioFileHandler {
    CM_DECLARE_CLASS(AIFFFileHandler, AudioFileHandler)
public:
    explicit AIFFFileHandler(AudioFile* file = nullptr) : AudioFileHandler(file) {}
    AIFFFileHandler(const AIFFFileHandler& other) = default;

    AudioAccessStream* createStream(int32_t mode) override;
    bool parseHeader(FStream& stream) override;
    bool supportsWriting() const override { return true; }
    [[nodiscard]] bool createHeader(FStream& stream) override;
    [[nodiscard]] bool rewriteHeader(FStream& stream) override;
    void copySupportedAttributes(OvMedia::IAttributes& source) override;
    int64_t getDataOffset() const override { return m_dataOffset; }
    int64_t getDataLimit() const override;
    void sampleRateChanged(float oldRate, float newRate) override;
    // Auditioning the slices of a file with a "REX " chunk, through the REX library; false or 0 for
    // other files and while the library is missing.
    bool canPreview() const override;
    bool startPreview() override;
    bool stopPreview() override;
    bool renderPreview(int32_t frames, float** buffers) override;
    int64_t getPreviewLength() const override;

    // The IEEE 754 80-bit extended form of the COMM chunk's sample rate, big-endian.
    static void encodeExtended(double value, uint8_t bytes[10]);
    static double decodeExtended(const uint8_t bytes[10]);

    // The registration (idempotent): the three file types, their detector and the handler creator.
    static void registerHandler();
    static const FFileType& aiffFileType();
    static const FFileType& aifcFileType();
    static const FFileType& rexFileType();

    // The fixed part of a "REX " application body before its slices, and the magic it starts with.
    static constexpr int64_t kRexFixedBody = 1020;
    static constexpr uint32_t kRexMagic = 0xD1D1D1DAu;

private:
    bool hasSlices() const;
    REX2Previewer* previewer() const;

    int64_t m_dataOffset = 0;
    // Opened on first use; a copy of the handler shares it.
    mutable Orvantide::IPtr<REX2Previewer> m_slicePreviewer;
};
