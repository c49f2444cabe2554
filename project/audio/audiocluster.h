#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/audio/aclustersegment.h"
#include "project/audio/audiopool.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

class AudioAccessor;
class FPath;

// An audio stream stitched together from stretches of other streams and silence: the model behind
// non-destructive editing. Segments follow each other on the cluster's timeline without gaps or
// overlaps from 0; the substreams (the first is the main stream, whose format the cluster reports)
// are held by reference, and every stream a segment reads is one of them.
//
// Threads: edited on the user-interface thread; a handle opened for reading works on its own copy of
// the segments and may be read on another thread meanwhile. A live handle (opened for writing)
// works on the cluster's own list and belongs to the writing thread.
class AudioCluster final : public AudioStream {
    CM_DECLARE_CLASS(AudioCluster, AudioStream)
public:
    // From the rebuild pools (audiopool.h), the lists too.
    using SegmentList =
        std::vector<Orvantide::IPtr<AClusterSegment>, audiopool::SmallAllocator<Orvantide::IPtr<AClusterSegment>>>;
    using StreamList =
        std::vector<Orvantide::IPtr<AudioStream>, audiopool::SmallAllocator<Orvantide::IPtr<AudioStream>>>;
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    // The class of the substreams that are audio files (the audio-file layer's).
    static constexpr const char* kAudioFileClass = "AudioFile";

    // Makes the audio file object on a path: the audio-file layer, which stands above this folder,
    // installs it at start-up. addedReaderFlags go to the file's reader flags; formatOf, when given,
    // is the stream whose format a new file takes. Null when no file can be made.
    using FileMaker = Orvantide::IPtr<AudioStream> (*)(const FPath& path, bool flag,
                                                       uint32_t addedReaderFlags, AudioStream* formatOf);
    // Answers the maker installed before; null removes it.
    static FileMaker setFileMaker(FileMaker maker);
    // The reader flag a sibling made with its flag set adds to its new file.
    static constexpr uint32_t kSiblingReaderFlag = 8;

    AudioCluster() = default;
    // The stream becomes the only substream, read whole by one segment.
    explicit AudioCluster(AudioStream* stream);
    // As over the audio file made on the path (the flag passed on); empty without a file maker.
    AudioCluster(const FPath& path, bool flag);
    // References on the same substreams, copies of the segments.
    AudioCluster(const AudioCluster& other);
    ~AudioCluster() override = default;

    int32_t getFrameFormat() override;
    int32_t getFrameSize() override;
    int32_t getByteOrder() override;
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int32_t getSampleFormat() override;
    int32_t getSampleSize() override;
    bool getSpeakerArrangement(ASpeakerArrangement& arrangement) override;
    // The sum of the segment lengths.
    int64_t getFrameCount() override;
    CmObject* getSourceObject() override;
    AudioFile* getAudioFile() override;
    bool isAvailable() override;
    // Asks every audio file; false when one of them is not there.
    bool refreshAvailability() override;
    // Moves the audio file to a new path; a cluster that read the whole missing file follows the
    // length the file has at its new place. True.
    bool relocate(CmObject* source) override;
    void setLocked(bool locked) override;
    bool isLocked() override;
    bool isReadOnly() override;
    AudioAccessStream* openAccess(int32_t mode) override;
    AudioAccessStream* createAccess(int32_t mode) override;
    // The same object, or a cluster of the same length that reads the same audio throughout (equal
    // files count as the same stream).
    bool isEqual(const CmObject* other) const override;

    // Binary form: the audio file's source object, then the substream list and the segment list as
    // lists write themselves. Attribute form: the streams queued under "Substreams", the segments
    // under "Segments". Reading refuses (changing nothing) counts beyond the input, segments out of
    // order or reading a stream that is no substream, and clusters that would read themselves.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    AudioStream* getMainStream() const { return m_substreams.empty() ? nullptr : m_substreams.front().get(); }
    int32_t countSubstreams() const { return static_cast<int32_t>(m_substreams.size()); }
    AudioStream* getSubstream(int32_t index) const;
    // Adds a reference; a stream already present is not added twice.
    void addSubstream(AudioStream* stream);
    // Appends a segment after the last (the caller keeps the timeline without gaps).
    void appendSegment(AudioStream* stream, int64_t offset, int64_t length);
    int32_t countSegments() const { return static_cast<int32_t>(m_segments.size()); }
    AClusterSegment* getSegment(int32_t index) const;
    // For a position above 0 the first segment with a stream that ends at or after it; for 0 or
    // below the first segment with a stream; null when none.
    AClusterSegment* segmentAt(int64_t position) const;
    // The first segment after the given one that has a stream; null when none.
    AClusterSegment* nextSegmentWithStream(const AClusterSegment* segment) const;
    // Appends every segment from the first that ends after from to the last that starts at or
    // before to.
    void collectSegments(std::vector<AClusterSegment*>& found, int64_t from, int64_t to) const;
    // Removes every segment, then every substream.
    void clear();
    // Empties both lists, then shares the other's substreams and copies its segments.
    void assign(const AudioCluster& other);
    // Puts a substream first, so that it becomes the main stream; nothing for another stream.
    void makeMainStream(AudioStream* stream);
    // Drops the audio files other than the main stream that no segment reads.
    void dropIdleSubstreams();

    // The index-th substream that is an audio file, or null.
    AudioFile* audioFileAt(int32_t index) const;
    AudioStream* audioFileStreamAt(int32_t index) const;
    // Substreams of exactly the audio-file class.
    int32_t countAudioFiles() const;
    // The cluster reads its one audio file whole (only the first segment is looked at).
    bool isWholeFile();
    // The first segment takes the audio file's length; true when that changed it.
    bool syncLength();
    // The index-th audio file holds every frame the segments read of it; a cluster of one segment
    // is shortened to the file instead. False without that file, when it is missing, or at the
    // first segment that does not fit.
    bool checkFileLength(int32_t index);
    // The two clusters read the same audio over the range: segments in step, from the same streams
    // (the same objects with sameObjects, else also equal files), covering the same frames and
    // reading the same source frames there.
    bool equalRange(const AudioCluster& other, int64_t start, int64_t length, bool sameObjects) const;

    // Editing: every operation keeps the segments in order from 0 without gaps or overlaps, and
    // moves segments only, never the audio. Live handles must not be in use meanwhile.
    // The range as a new cluster (the main stream first among its substreams; frames before 0 are
    // silence), or null when it would be empty.
    [[nodiscard]] Orvantide::IPtr<AudioCluster> extractRange(int64_t start, int64_t length) const;
    // Puts length frames of the source (an AudioCluster, another stream, or silence for null) at
    // start, moving what follows; a start beyond the end leaves silence up to it. False for a source
    // shorter than length, a negative start or length.
    bool insertAt(int64_t start, int64_t length, AudioStream* source);
    // Takes the range out and closes the gap. False for a negative start or length.
    bool removeRange(int64_t start, int64_t length);
    // The range replaced by length frames of the source; refused as insertAt refuses, with nothing
    // changed.
    bool replaceRange(int64_t start, int64_t length, AudioStream* source);
    // The range as a new cluster, the range itself becoming silence; null when nothing was there.
    [[nodiscard]] Orvantide::IPtr<AudioCluster> cutToSilence(int64_t start, int64_t length);
    // Drops empty segments and merges neighbours that continue each other (or are both silence).
    void normalize();
    // A cluster over a new, empty audio file beside the main file (in the folder when one is given),
    // named after it with the next free number; the flag adds kSiblingReaderFlag to the file's
    // reader flags. Null without a main file path, with a folder that is none, or without a file
    // maker.
    [[nodiscard]] Orvantide::IPtr<AudioCluster> createSiblingCluster(const FPath* folder, bool flag) const;
    // The path createSiblingCluster makes its file on (already unique among existing files).
    [[nodiscard]] Orvantide::IPtr<FPath> siblingPath(const FPath* folder) const;

    SegmentList& segments() { return m_segments; }

private:
    // replaceRange's short way for a new stream put inside one segment; false when it does not apply.
    bool splitInPlace(int64_t start, int64_t length, AudioStream* source);
    void renumber();
    AudioStream* fileStream() const;
    bool usedBySegment(const AudioStream* stream) const;
    // Takes read lists if they make a sound cluster; changes nothing otherwise.
    bool adoptRead(StreamList& substreams, SegmentList& segments);

    StreamList m_substreams;
    SegmentList m_segments;
};

// The handle of a cluster: one accessor per substream delivering it in the cluster's format, and
// the segments to walk (a copy taken at opening, or the cluster's own list when live).
class AudioClusterAccessStream : public AudioAccessStream {
public:
    // The value a source passes on when it could not keep up; answered unchanged.
    static constexpr int32_t kSourceLate = INT32_MIN + 2;

    AudioClusterAccessStream(AudioCluster* cluster, bool live);
    ~AudioClusterAccessStream() override;

    // False when a substream that a segment uses could not be opened.
    bool open(int32_t mode);
    // Wraps a handle of the main stream (createAccess).
    void adoptMainHandle(AudioAccessStream* handle);
    bool hasAccessors() const { return !m_accessors.empty(); }

    int32_t read(int32_t frames, void* buffer) override;
    int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override { return m_position; }
    bool close() override;

private:
    AudioCluster::SegmentList& walked();
    AudioAccessor* accessorFor(const AudioStream* stream) const;

    AudioCluster* m_cluster;
    int64_t m_position = 0;
    std::vector<Orvantide::IPtr<AudioAccessor>> m_accessors;
    AudioCluster::SegmentList m_copy;
    bool m_live;
};
