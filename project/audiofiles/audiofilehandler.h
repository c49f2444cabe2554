#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class AudioFile;
class AudioAccessStream;
class FStream;
namespace OvMedia {
class IAttributes;
}

// The format side of an audio file: which chunks exist, where the samples start, how a header is
// parsed, created and brought up to date. The AudioFile owns one handler, chosen by file type from
// the handler registry, and decides when each of these runs. The handler keeps a plain pointer to
// its file (the file owns it). Used by the thread that owns the file.
class AudioFileHandler : public CmObject {
    CM_DECLARE_CLASS(AudioFileHandler, CmObject)
public:
    // Open modes of the file layer.
    static constexpr int32_t kModeRead = 5;
    static constexpr int32_t kModeReadWrite = 15;
    static constexpr int32_t kModeBlocks = 0x20;

    explicit AudioFileHandler(AudioFile* file) : m_file(file) {}
    AudioFileHandler(const AudioFileHandler& other) = default;
    ~AudioFileHandler() override = default;

    // Block-cached reading for bit 0x20 without the write bits; else a plain access stream.
    virtual AudioAccessStream* openReadStream(int32_t mode);
    // Creates the file and writes a new header; on failure the new file is deleted.
    virtual AudioAccessStream* createStream(int32_t mode);
    // Parses the header with readingHeader set. When the parse found the sizes out of date, repairs
    // them on disk at once (repairSizes), touching nothing else.
    virtual bool readHeader();
    // Rewrites the header of the file on disk (mode 15); false when the file cannot be opened.
    [[nodiscard]] virtual bool updateHeader();
    virtual bool parseHeader(FStream& stream) = 0;
    virtual bool supportsWriting() const = 0;
    [[nodiscard]] virtual bool createHeader(FStream& stream) = 0;
    [[nodiscard]] virtual bool rewriteHeader(FStream& stream) = 0;
    // Writes only the size fields of a file whose data is longer or shorter than its header says.
    [[nodiscard]] virtual bool repairSizes(FStream& stream) { return rewriteHeader(stream); }
    virtual void copySupportedAttributes(OvMedia::IAttributes& source);
    virtual void pruneAttributes() {}
    virtual bool isSliceFile() const { return false; }
    virtual bool canRandomAccess() const { return true; }
    virtual bool canPreview() const { return false; }
    virtual bool startPreview() { return false; }
    virtual bool stopPreview() { return false; }
    virtual bool renderPreview(int32_t frames, float** buffers)
    {
        (void)frames;
        (void)buffers;
        return false;
    }
    virtual int64_t getPreviewLength() const { return 0; }
    virtual int64_t getDataOffset() const { return 0; }
    // The largest byte position sample data may reach; writes past it are refused.
    virtual int64_t getDataLimit() const { return INT64_MAX; }
    virtual void sampleRateChanged(float oldRate, float newRate)
    {
        (void)oldRate;
        (void)newRate;
    }

    AudioFile* getAudioFile() const { return m_file; }

    // The file of the audio file's path, or null (an empty file counts as none).
    Orvantide::IPtr<FStream> openStream(uint32_t mode);
    // Closes a stream this handler opened; false when the close lost data.
    [[nodiscard]] bool closeStream(FStream& stream);
    // Undoes a creation whose header could not be written: closes and deletes the file.
    void discardCreated(FStream& stream);
    // "AudioOriginTime" and "MediaDuration" from frames and rate; false without a usable rate.
    bool deriveTimeAttributes();

protected:
    AudioFile* m_file;
};
