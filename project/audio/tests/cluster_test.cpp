#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audiobufferpool.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"

namespace cluster_test {

namespace {

// Mono 16-bit frames numbered from 1, so that any frame shows where it came from.
Orvantide::IPtr<AudioMemoryStream> numbered(int32_t frames, int16_t first = 1)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 16, 1, 1));
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[size_t(i)] = int16_t(first + i);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    return stream;
}

struct Handle {
    explicit Handle(AudioAccessStream* h) : handle(h) {}
    ~Handle()
    {
        if (handle) {
            (void)handle->close();
            handle->releaseAccess();
        }
    }
    AudioAccessStream* handle;
};

class AudioClusters : public ::testing::Test {
protected:
    void SetUp() override { AudioBufferPool::createGlobal(); }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }
};

} // namespace

TEST_F(AudioClusters, ReadSilenceBeforeAndAfterTheirSegments)
{
    auto file = numbered(1000);
    auto cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(file.get()));
    EXPECT_EQ(cluster->getFrameCount(), 1000);
    Handle h(cluster->openAccess(AudioStream::kRead));
    ASSERT_NE(h.handle, nullptr);
    std::vector<int16_t> out(1500, -1);
    ASSERT_EQ(h.handle->read(1500, out.data()), 1500);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[999], 1000);
    EXPECT_EQ(out[1000], 0);
    EXPECT_EQ(out[1499], 0);
    EXPECT_EQ(h.handle->getPosition(), 1500);

    h.handle->seek(-30);
    ASSERT_EQ(h.handle->read(100, out.data()), 100);
    EXPECT_EQ(out[29], 0);
    EXPECT_EQ(out[30], 1);
    EXPECT_EQ(out[99], 70);
    EXPECT_EQ(h.handle->getPosition(), 70);
    h.handle->seek(-300);
    EXPECT_EQ(h.handle->read(100, out.data()), 100);
    EXPECT_EQ(h.handle->getPosition(), -200) << "all of it before 0";
}

TEST_F(AudioClusters, ReadAcrossManySegmentsAsTheirSourcesInOrder)
{
    auto a = numbered(5000, 1);
    auto b = numbered(5000, 10001);
    AudioCluster cluster;
    // 1000 segments of 10 frames, alternating two streams and silence, jumping about in the sources.
    std::vector<int16_t> expected;
    for (int32_t i = 0; i < 1000; ++i) {
        AudioStream* stream = i % 3 == 0 ? a.get() : (i % 3 == 1 ? b.get() : nullptr);
        const int64_t offset = stream ? (i * 37) % 4990 : 0;
        cluster.appendSegment(stream, offset, 10);
        for (int32_t k = 0; k < 10; ++k)
            expected.push_back(stream == nullptr ? 0 : int16_t((stream == a.get() ? 1 : 10001) + offset + k));
    }
    EXPECT_EQ(cluster.getFrameCount(), 10000);
    for (const int32_t block : {1, 7, 333, 10000}) {
        Handle h(cluster.openAccess(AudioStream::kRead));
        ASSERT_NE(h.handle, nullptr);
        std::vector<int16_t> got;
        std::vector<int16_t> buffer(static_cast<size_t>(block));
        while (int64_t(got.size()) < 10000) {
            const int32_t n = h.handle->read(block, buffer.data());
            ASSERT_EQ(n, block);
            got.insert(got.end(), buffer.begin(), buffer.end());
        }
        got.resize(10000);
        EXPECT_EQ(got, expected) << "blocks of " << block;
    }
}

TEST_F(AudioClusters, RecordingGrowsSegmentsOfDataAndSilence)
{
    auto file = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 16, 1, 1));
    auto cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(file.get()));
    Handle h(cluster->openAccess(AudioStream::kRead | AudioStream::kWrite));
    ASSERT_NE(h.handle, nullptr);
    std::vector<int16_t> data(100, 5);
    EXPECT_EQ(h.handle->write(100, data.data()), 100);
    EXPECT_EQ(h.handle->write(50, nullptr), 50);
    EXPECT_EQ(h.handle->write(100, data.data()), 100);
    ASSERT_EQ(cluster->countSegments(), 3);
    struct Row {
        bool hasStream;
        int64_t offset, start, length;
    };
    const Row rows[] = {{true, 0, 0, 100}, {false, 0, 100, 50}, {true, 100, 150, 100}};
    for (int32_t i = 0; i < 3; ++i) {
        const AClusterSegment* s = cluster->getSegment(i);
        EXPECT_EQ(s->getStream() != nullptr, rows[i].hasStream) << i;
        EXPECT_EQ(s->getOffset(), rows[i].offset) << i;
        EXPECT_EQ(s->getStart(), rows[i].start) << i;
        EXPECT_EQ(s->getLength(), rows[i].length) << i;
    }
    EXPECT_EQ(file->getFrameCount(), 200);
    EXPECT_EQ(h.handle->seek(0), 250) << "a live handle of a cluster in pieces stays put";
    EXPECT_TRUE(cluster->isReadOnly());
    EXPECT_EQ(cluster->createAccess(AudioStream::kWrite), nullptr) << "the memory stream creates nothing";
}

namespace {

struct Piece {
    bool fromFile;
    int64_t offset, length;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> piecesOf(const AudioCluster& cluster, const AudioStream* file)
{
    std::vector<Piece> pieces;
    int64_t start = 0;
    for (int32_t i = 0; i < cluster.countSegments(); ++i) {
        const AClusterSegment* s = cluster.getSegment(i);
        EXPECT_EQ(s->getStart(), start) << "segments follow each other from 0";
        start += s->getLength();
        pieces.push_back({s->getStream() == file, s->getStream() ? s->getOffset() : 0, s->getLength()});
    }
    return pieces;
}

} // namespace

TEST_F(AudioClusters, EditRangesByMovingSegments)
{
    auto file = numbered(1000);
    auto other = numbered(50, 5000);
    {
        AudioCluster cluster(file.get());
        ASSERT_TRUE(cluster.removeRange(100, 50));
        EXPECT_EQ(piecesOf(cluster, file.get()), (std::vector<Piece>{{true, 0, 100}, {true, 150, 850}}));
    }
    {
        AudioCluster cluster(file.get());
        auto cut = cluster.extractRange(100, 50);
        ASSERT_TRUE(cut);
        ASSERT_TRUE(cluster.removeRange(100, 50));
        ASSERT_TRUE(cluster.insertAt(100, 50, cut.get()));
        EXPECT_EQ(piecesOf(cluster, file.get()), (std::vector<Piece>{{true, 0, 1000}}))
            << "the pieces merge again";
    }
    {
        AudioCluster cluster(file.get());
        ASSERT_TRUE(cluster.removeRange(0, 1000));
        EXPECT_EQ(cluster.getFrameCount(), 0);
        EXPECT_EQ(piecesOf(cluster, file.get()), (std::vector<Piece>{{false, 0, 0}}));
    }
    {
        AudioCluster cluster(file.get());
        ASSERT_TRUE(cluster.replaceRange(500, 50, other.get()));
        ASSERT_EQ(cluster.countSegments(), 3);
        EXPECT_EQ(cluster.getSegment(1)->getStream(), other.get());
        EXPECT_EQ(cluster.getSegment(1)->getOffset(), 0);
        EXPECT_EQ(cluster.getFrameCount(), 1000);
        EXPECT_FALSE(cluster.insertAt(0, 51, other.get())) << "a source shorter than asked";
        EXPECT_FALSE(cluster.removeRange(-1, 5));
    }
    {
        AudioCluster cluster(file.get());
        auto lead = cluster.extractRange(-10, 20);
        ASSERT_TRUE(lead);
        EXPECT_EQ(piecesOf(*lead, file.get()), (std::vector<Piece>{{false, 0, 10}, {true, 0, 10}}));
        EXPECT_FALSE(cluster.extractRange(2000, 10)) << "nothing there";
    }
    {
        AudioCluster cluster(file.get());
        auto cut = cluster.cutToSilence(100, 50);
        ASSERT_TRUE(cut);
        EXPECT_EQ(piecesOf(*cut, file.get()), (std::vector<Piece>{{true, 100, 50}}));
        EXPECT_EQ(piecesOf(cluster, file.get()),
                  (std::vector<Piece>{{true, 0, 100}, {false, 0, 50}, {true, 150, 850}}));
        ASSERT_TRUE(cluster.insertAt(1200, 10, nullptr));
        EXPECT_EQ(cluster.getFrameCount(), 1210) << "a gap up to the start is silence";
        EXPECT_EQ(piecesOf(cluster, file.get()).back(), (Piece{false, 0, 210})) << "silences merge";
        // Reading shows the edit.
        Handle h(cluster.openAccess(AudioStream::kRead));
        ASSERT_NE(h.handle, nullptr);
        std::vector<int16_t> out(4);
        h.handle->seek(98);
        ASSERT_EQ(h.handle->read(4, out.data()), 4);
        EXPECT_EQ(out, (std::vector<int16_t>{99, 100, 0, 0}));
        h.handle->seek(148);
        ASSERT_EQ(h.handle->read(4, out.data()), 4);
        EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 151, 152}));
    }
}

}  // namespace cluster_test

namespace cluster_test {

namespace {

struct ClusterPiece {
    AudioStream* stream;
    int64_t offset, start, length;
    bool operator==(const ClusterPiece&) const = default;
};

std::vector<ClusterPiece> clusterPieces(const AudioCluster& cluster)
{
    std::vector<ClusterPiece> out;
    for (int32_t i = 0; i < cluster.countSegments(); ++i) {
        const AClusterSegment* s = cluster.getSegment(i);
        out.push_back({s->getStream(), s->getOffset(), s->getStart(), s->getLength()});
    }
    return out;
}

} // namespace

TEST_F(AudioClusters, ReplacingARangeGivesWhatRemovingAndInsertingGive)
{
    // The short way for a new stream inside one segment must leave the segments the long way leaves.
    auto file = numbered(1000);
    auto other = numbered(1200, 5000);
    struct Row {
        int64_t start, length;
        bool silenceAfter; // the cluster ends in a silence segment
        bool otherKnown;   // the new stream is a substream already
    };
    const Row rows[] = {
        {100, 50, false, false}, {0, 50, false, false},   {950, 50, false, false}, {0, 1000, false, false},
        {100, 50, true, false},  {1000, 100, true, false}, {990, 20, true, false}, {100, 50, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << "+" << row.length << " silence " << row.silenceAfter
                                        << " known " << row.otherKnown);
        auto made = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(file.get()));
        if (row.silenceAfter)
            made->appendSegment(nullptr, 0, 200);
        if (row.otherKnown)
            made->addSubstream(other.get());
        auto expected = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(*made));
        ASSERT_TRUE(expected->removeRange(row.start, row.length));
        ASSERT_TRUE(expected->insertAt(row.start, row.length, other.get()));
        ASSERT_TRUE(made->replaceRange(row.start, row.length, other.get()));
        EXPECT_TRUE(clusterPieces(*made) == clusterPieces(*expected));
        EXPECT_EQ(made->countSubstreams(), expected->countSubstreams());
        EXPECT_EQ(made->getFrameCount(), expected->getFrameCount());
    }
    auto refused = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(file.get()));
    EXPECT_FALSE(refused->replaceRange(100, 1300, other.get())) << "a source shorter than the range";
    EXPECT_EQ(refused->countSegments(), 1);
    EXPECT_EQ(refused->getFrameCount(), 1000) << "nothing removed";
}

} // namespace cluster_test
