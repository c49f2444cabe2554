#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/stream/ffiletype.h"
#include "project/audiofiles/audiofilehandler.h"
#include "project/audiofiles/rex2library.h"
#include "studio/devices/audioaccessstream.h"

class FPath;
class FStream;
namespace OvMedia {
class PAttributes;
}

// One REX loop opened through the REX library. Reads as interleaved 32-bit floats: each slice
// followed by a quarter of a second of silence, then silence for ever. Files above a fixed size
// are refused, as are loops whose properties make no sense (channels other than 1 or 2, no rate,
// negative counts or lengths). One thread at a time.
class REX2Decoder {
public:
    static constexpr int64_t kMaxFileBytes = 64ll * 1024 * 1024;
    static constexpr int32_t kMaxSliceFrames = 1 << 24;

    explicit REX2Decoder(FStream& stream);
    ~REX2Decoder();
    REX2Decoder(const REX2Decoder&) = delete;
    REX2Decoder& operator=(const REX2Decoder&) = delete;

    bool hasHandle() const { return m_handle != 0; }
    const rex2::Info& info() const { return m_info; }
    uint64_t framesDelivered() const { return m_framesDelivered; }
    int32_t gap() const;

    void reset();
    // Interleaved frames into the buffer; the count asked for, or -1 without a loop.
    int64_t readFrames(int32_t count, float* buffer);
    // The slice list and the stream's frame count into the set; false without slices or when a
    // slice cannot be described.
    bool makeSliceList(OvMedia::PAttributes& set);
    bool startPreview();
    bool stopPreview();
    bool renderPreview(int32_t frames, float* left, float* right);
    int64_t getPreviewLength() const;

private:
    bool renderNext();

    rex2::Handle m_handle = 0;
    rex2::Info m_info{};
    std::vector<uint8_t> m_fileData;
    std::vector<float> m_left, m_right;
    rex2::SliceInfo m_slice{};
    int32_t m_currentSlice = -1;
    int32_t m_slicePos = 0;
    uint64_t m_framesDelivered = 0;
};

// Auditions a file with REX data (a REX2 file, or an AIFF file with a "REX " chunk).
class REX2Previewer : public CmObject {
    CM_DECLARE_CLASS(REX2Previewer, CmObject)
public:
    REX2Previewer() = default;
    explicit REX2Previewer(const FPath& path);
    REX2Previewer(const REX2Previewer& other) = default; // shares the decoder

    bool isValid() const { return m_decoder && m_decoder->hasHandle(); }
    bool startPreview();
    bool stopPreview();
    bool renderPreview(int32_t frames, float** buffers);
    int64_t getPreviewLength() const;

private:
    std::shared_ptr<REX2Decoder> m_decoder;
};

// The handler of REX2 loop files ("rx2"): read only, through the REX library.
class REX2FileHandler : public AudioFileHandler {
    CM_DECLARE_CLASS(REX2FileHandler, AudioFileHandler)
public:
    explicit REX2FileHandler(AudioFile* file = nullptr) : AudioFileHandler(file) {}
    REX2FileHandler(const REX2FileHandler& other) = default; // shares the decoder

    AudioAccessStream* openReadStream(int32_t mode) override;
    AudioAccessStream* createStream(int32_t mode) override;
    bool parseHeader(FStream& stream) override;
    bool supportsWriting() const override { return false; }
    [[nodiscard]] bool createHeader(FStream& stream) override;
    [[nodiscard]] bool rewriteHeader(FStream& stream) override;
    void copySupportedAttributes(OvMedia::IAttributes& source) override;
    bool isSliceFile() const override { return true; }
    bool canPreview() const override { return m_decoder != nullptr; }
    bool startPreview() override;
    bool stopPreview() override;
    bool renderPreview(int32_t frames, float** buffers) override;
    int64_t getPreviewLength() const override;

    // A new audio file on the path (given the "REX File" type) in this file's format with its
    // slice data, for the caller to write the audio into; null for a file without slices.
    Orvantide::IPtr<AudioFile> createSliceFileCopy(FPath& path);

    REX2Decoder* decoder() const { return m_decoder.get(); }

    static void registerHandler();
    static const FFileType& rex2FileType();

private:
    std::shared_ptr<REX2Decoder> m_decoder;
};

// Sequential reading of a REX2 file: only the current position and frame 0 can be sought.
class REX2FileAccessStream : public AudioAccessStream {
public:
    REX2FileAccessStream(AudioStream* owner, REX2Decoder* decoder) : AudioAccessStream(owner), m_decoder(decoder) {}

    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    [[nodiscard]] int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override;

private:
    REX2Decoder* m_decoder; // the handler's
};

// File types of the AIFF family: 0 "AIFF File", 1 "AIFC File", else null.
const FFileType* getAiffFileType(int32_t variant);
const FFileType* getRexFileType();
const FFileType* sniffAiff(const uint8_t* block, int32_t length);
const FFileType* sniffAifc(const uint8_t* block, int32_t length);
