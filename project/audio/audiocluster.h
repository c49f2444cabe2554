#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/audio/aclustersegment.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

class AudioAccessor;

// An audio stream stitched together from stretches of other streams and silence: the model behind
// non-destructive editing. Segments follow each other on the cluster's timeline without gaps or
// overlaps from 0; the substreams (the first is the main stream, whose format the cluster reports)
// are held by reference and keep the segments' streams alive.
//
// Threads: edited on the user-interface thread; a handle opened for reading works on its own copy of
// the segments and may be read on another thread meanwhile. A live handle (opened for writing)
// works on the cluster's own list and belongs to the writing thread.
class AudioCluster : public AudioStream {
    CM_DECLARE_CLASS(AudioCluster, AudioStream)
public:
    AudioCluster() = default;
    // The stream becomes the only substream, read whole by one segment.
    explicit AudioCluster(AudioStream* stream);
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
    bool isAvailable() override;
    bool isReadOnly() override;
    AudioAccessStream* openAccess(int32_t mode) override;
    AudioAccessStream* createAccess(int32_t mode) override;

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
    void clear();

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
    bool replaceRange(int64_t start, int64_t length, AudioStream* source);
    // The range as a new cluster, the range itself becoming silence; null when nothing was there.
    [[nodiscard]] Orvantide::IPtr<AudioCluster> cutToSilence(int64_t start, int64_t length);
    // Drops empty segments and merges neighbours that continue each other (or are both silence).
    void normalize();

    std::vector<Orvantide::IPtr<AClusterSegment>>& segments() { return m_segments; }

private:
    void renumber();

    std::vector<Orvantide::IPtr<AudioStream>> m_substreams;
    std::vector<Orvantide::IPtr<AClusterSegment>> m_segments;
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
    std::vector<Orvantide::IPtr<AClusterSegment>>& walked();
    AudioAccessor* accessorFor(const AudioStream* stream) const;

    AudioCluster* m_cluster;
    int64_t m_position = 0;
    std::vector<Orvantide::IPtr<AudioAccessor>> m_accessors;
    std::vector<Orvantide::IPtr<AClusterSegment>> m_copy;
    bool m_live;
};
