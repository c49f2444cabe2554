#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/object/cmobject.h"

class AudioStream;
class FStream;
class UProgressHook;

// The peak values of an audio stream for waveform displays: per F frames (256) and channel, the
// largest sample above 0 and the largest magnitude of those at or below 0. Computed by reading the
// stream, kept up to date while it grows or changes length, and stored in a peak file ("PIFF"
// header, big-endian, then the pairs as little-endian floats) so that it need not be computed again.
//
// Threads: the caller's; `building` keeps reset from dropping the data while a computation runs.
class AudioImage : public CmObject {
    CM_DECLARE_CLASS(AudioImage, CmObject)
public:
    enum ImageFlag : uint32_t {
        kPeakFileValid = 0x1,
        kComparing = 0x2,
        kModified = 0x4,
        kFromArchive = 0x8,
        kReadError = 0x10,
        kBuilding = 0x20,
    };
    static constexpr int32_t kHeaderSize = 96;
    static constexpr int32_t kDefaultFramesPerPeak = 256;
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kRevision = 200;
    static constexpr int32_t kChunkFrames = 16384;
    // A peak file's channel count beyond this is refused (no audio file holds more).
    static constexpr int32_t kMaxChannels = 65535;

    AudioImage() = default;
    AudioImage(const AudioImage& other);
    // load: the peak file is loaded now (when both are given).
    AudioImage(AudioStream* stream, FPath* peakPath, bool load);
    // The peaks of frames [startFrame, startFrame + frames) of the source, for another stream.
    AudioImage(AudioStream* stream, const AudioImage& source, int64_t startFrame, int64_t frames);
    ~AudioImage() override = default;

    // The peak file's path in `folder` for `audioPath` (or the stream's own path).
    static Orvantide::IPtr<FNPath> peakPathFor(AudioStream* stream, const FPath& folder,
                                               const FPath* audioPath);
    // An image on a matching, valid peak file in `folder` (also one named for an earlier path, which
    // is then renamed), or null.
    static Orvantide::IPtr<AudioImage> findImage(AudioStream* stream, const FPath& folder,
                                                 const FPath* earlierPath);
    // The hash of a path text; '/' and '\' separate its steps.
    static int32_t pathHash(const std::string& text);

    bool loadPeakFile();
    // With data the whole image; without, the header alone (after a rename). Never leaves a
    // half-written file: the new file replaces the old one only when complete.
    [[nodiscard]] bool writePeakFile(bool withData);
    bool isOutdated();
    bool isIncomplete() const;
    // Frames from startFrame (0 or less: to the end). Progress through the caller's hook when
    // given; a set cancel flag ends the computation with false.
    bool computePeaks(bool showProgress, int64_t startFrame, int64_t frames, std::atomic<bool>* cancel,
                      UProgressHook* progress);
    bool ensurePeaks(bool showProgress, std::atomic<bool>* cancel, UProgressHook* progress = nullptr);
    bool resizeForLength(int64_t changeFrame, int64_t frameDelta);
    void relocatePeakFile();
    [[nodiscard]] bool movePeakFile(FPath& newPath);
    void reset(bool deleteFile);
    void ensureCapacity(int64_t frames, int64_t granularity);
    void setPeak(int64_t entry, float positive, float negative);

    // The archive form inside a project: F, 200, 1, the byte count, the data.
    [[nodiscard]] bool writePeakData(FStream& stream) const;
    [[nodiscard]] bool readPeakData(FStream& stream);

    int64_t getEntryCount() const { return m_entryCount; }
    int32_t getFramesPerPeak() const { return m_framesPerPeak; }
    uint32_t getImageFlags() const { return m_imageFlags; }
    // Entry k: positive at [2k], negative magnitude at [2k + 1].
    const std::vector<float>& getPeaks() const { return m_peaks; }
    FNPath* getPeakPath() const { return m_peakPath.get(); }
    AudioStream* getStream() const { return m_stream.get(); }
    // Entries the whole stream needs: channels × ceil(frames / F).
    int64_t entriesNeeded() const;

private:
    friend class AudioImageBuilder;
    struct Header {
        int32_t channels = 0;
        int64_t frames = 0;
        int32_t framesPerPeak = 0;
        int32_t revision = 0;
        int32_t hash = 0;
        std::string name;
    };
    static bool readHeader(FStream& stream, Header& header);
    static Header expectedHeader(AudioStream* stream, const FPath* audioPath);
    static bool matches(const Header& found, const Header& expected, bool byName);
    int32_t channels() const;
    int64_t frames() const;

    Orvantide::IPtr<AudioStream> m_stream;
    std::vector<float> m_peaks;
    int64_t m_entryCount = 0;
    Orvantide::IPtr<FNPath> m_peakPath;
    int32_t m_framesPerPeak = kDefaultFramesPerPeak;
    uint32_t m_imageFlags = 0;
};

// Peaks of audio that arrives in pieces (a recording), gathered in a ring and moved into an image.
// addFrames runs on the recording thread, flush on the thread that shows the image; an overrun is
// detected (failed) rather than prevented, and the peaks are then computed from the file later.
class AudioImageBuilder {
public:
    static constexpr int32_t kRingFrames = 16384;
    static constexpr int64_t kGranularity = 32768;

    explicit AudioImageBuilder(AudioImage& image) : m_image(image) {}

    void reset();
    // Interleaved float frames of the image's channel count.
    bool addFrames(const float* samples, int32_t frames);
    void flush();
    void finish();
    bool hasFailed() const { return m_failed; }

private:
    AudioImage& m_image;
    int32_t m_channels = 0;
    int64_t m_totalFrames = 0;
    int32_t m_peakFill = 0;
    std::vector<float> m_maxPositive, m_maxNegative;
    std::vector<float> m_ring; // entries as pairs
    int64_t m_ringFill = 0;    // entries written into the ring since its start
    int64_t m_flushedTo = 0;
    int64_t m_wrapAt = -1;
    int64_t m_flushedEntries = 0;
    bool m_failed = false;
};
