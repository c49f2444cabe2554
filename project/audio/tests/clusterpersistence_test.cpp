#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/aclustersegment.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"

namespace clusterpersistence_test {

namespace {

Orvantide::IPtr<AudioMemoryStream> counting(int32_t frames, int16_t first)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 16, 1, 1));
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[size_t(i)] = int16_t(first + i);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    return stream;
}

// Two streams and silence: a(0..99) silence(10) b(0..19) a(150..999).
struct Sample {
    Orvantide::IPtr<AudioMemoryStream> a = counting(1000, 1);
    Orvantide::IPtr<AudioMemoryStream> b = counting(20, 5000);
    Orvantide::IPtr<AudioCluster> cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(a.get()));
    Sample()
    {
        EXPECT_TRUE(cluster->removeRange(100, 50));
        EXPECT_TRUE(cluster->insertAt(100, 10, nullptr));
        EXPECT_TRUE(cluster->insertAt(110, 20, b.get()));
    }
};

std::vector<uint8_t> bytesOf(const FMemoryStream& stream)
{
    return {stream.getData(), stream.getData() + stream.getSize()};
}

// The cluster's own record, without the archive's object header, as readObject reads it.
std::vector<uint8_t> record(AudioCluster& cluster)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(cluster.writeObject(archive));
    return bytesOf(bytes);
}

bool readRecord(AudioCluster& target, const std::vector<uint8_t>& bytes, size_t size)
{
    FMemoryStream input;
    EXPECT_EQ(input.write(bytes.data(), int64_t(size)), int64_t(size));
    input.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&input, false);
    return target.readObject(archive);
}

std::vector<int16_t> readAll(AudioCluster& cluster)
{
    std::vector<int16_t> out(size_t(cluster.getFrameCount()));
    AudioAccessStream* handle = cluster.openAccess(AudioStream::kRead);
    EXPECT_NE(handle, nullptr);
    if (handle == nullptr)
        return {};
    EXPECT_EQ(handle->read(int32_t(out.size()), out.data()), int32_t(out.size()));
    (void)handle->close();
    handle->releaseAccess();
    return out;
}

class ClusterPersistence : public ::testing::Test {
protected:
    void SetUp() override { AudioBufferPool::createGlobal(); }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }
};

} // namespace

TEST_F(ClusterPersistence, ComeBackFromBothArchiveForms)
{
    Sample sample;
    const auto expected = readAll(*sample.cluster);
    ASSERT_EQ(expected.size(), 980u);

    FMemoryStream bytes;
    {
        FObjectArchive writer(&bytes, true);
        ASSERT_TRUE(writer.writeObject(sample.cluster.get()));
    }
    bytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&bytes, false);
    auto object = reader.readObject(AudioCluster::kClassName);
    ASSERT_TRUE(object) << "archive error " << reader.getError();
    auto* binary = static_cast<AudioCluster*>(object.get());
    EXPECT_TRUE(binary->isEqual(sample.cluster.get()));
    ASSERT_EQ(binary->countSubstreams(), 2);
    ASSERT_EQ(binary->countSegments(), 4);
    EXPECT_EQ(binary->getSegment(0)->getStream(), binary->getSubstream(0))
        << "segments read the read streams";
    EXPECT_EQ(binary->getSegment(3)->getStream(), binary->getSubstream(0));
    EXPECT_EQ(binary->getSegment(2)->getStream(), binary->getSubstream(1));
    EXPECT_EQ(readAll(*binary), expected);

    FAttributes attributes;
    ASSERT_TRUE(sample.cluster->storeAttributes(attributes));
    AudioCluster restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_TRUE(restored.isEqual(sample.cluster.get()));
    EXPECT_EQ(readAll(restored), expected);
}

TEST_F(ClusterPersistence, RefuseDamagedRecordsAndKeepWhatTheyHad)
{
    Sample sample;
    const auto good = record(*sample.cluster);
    auto kept = counting(30, 7);
    AudioCluster target(kept.get());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(readRecord(target, good, cut)) << "cut at " << cut;
        ASSERT_EQ(target.countSegments(), 1) << "cut at " << cut;
        EXPECT_EQ(target.getSubstream(0), kept.get());
    }
    ASSERT_TRUE(readRecord(target, good, good.size()));
    EXPECT_TRUE(target.isEqual(sample.cluster.get()));

    // Clusters our edits never make, written as they are.
    struct Case {
        const char* what;
        void (*damage)(AudioCluster& cluster, AudioStream* stranger);
    };
    const Case cases[] = {
        {"a negative offset", [](AudioCluster& c, AudioStream*) { c.getSegment(1)->setOffset(-5); }},
        {"a negative length", [](AudioCluster& c, AudioStream*) { c.getSegment(1)->setLength(-5); }},
        {"an end beyond 64 bits",
         [](AudioCluster& c, AudioStream*) { c.getSegment(3)->setLength(INT64_MAX); }},
        {"segments out of order", [](AudioCluster& c, AudioStream*) { c.getSegment(2)->setStart(0); }},
        {"a segment of a stream that is no substream",
         [](AudioCluster& c, AudioStream* stranger) {
             c.segments().push_back(Orvantide::IPtr<AClusterSegment>::adopt(
                 new AClusterSegment(stranger, 0, c.getFrameCount(), 5)));
         }},
    };
    auto stranger = counting(5, 1);
    for (const auto& c : cases) {
        Sample damaged;
        c.damage(*damaged.cluster, stranger.get());
        const auto bytes = record(*damaged.cluster);
        AudioCluster intact(kept.get());
        EXPECT_FALSE(readRecord(intact, bytes, bytes.size())) << c.what;
        EXPECT_EQ(intact.getSegment(0)->getStream(), kept.get()) << c.what;
        EXPECT_EQ(intact.getFrameCount(), 30) << c.what;

        FAttributes attributes;
        ASSERT_TRUE(damaged.cluster->storeAttributes(attributes));
        EXPECT_FALSE(intact.restoreAttributes(attributes)) << c.what;
        EXPECT_EQ(intact.getFrameCount(), 30) << c.what;
    }

    // A count of segments no input can hold: the last 32-bit count before the segments' records.
    auto huge = good;
    Sample probe;
    probe.cluster->segments().clear();
    const auto noSegments = record(*probe.cluster);
    ASSERT_GE(noSegments.size(), 4u);
    const size_t countAt = noSegments.size() - 4;
    const int32_t absurd = 0x7F7F7F7F; // the same in either byte order
    std::memcpy(huge.data() + countAt, &absurd, 4);
    AudioCluster intact(kept.get());
    EXPECT_FALSE(readRecord(intact, huge, huge.size()));
    EXPECT_EQ(intact.getFrameCount(), 30);

    // A cluster that reads itself would read for ever.
    auto self = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(kept.get()));
    self->addSubstream(self.get());
    FMemoryStream selfBytes;
    {
        FObjectArchive writer(&selfBytes, true);
        ASSERT_TRUE(writer.writeObject(self.get()));
    }
    self->clear(); // lets it go
    selfBytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&selfBytes, false);
    EXPECT_FALSE(reader.readObject(AudioCluster::kClassName));
}

TEST_F(ClusterPersistence, GapsOfStoredClustersReadAsSilence)
{
    auto a = counting(10, 1);
    AudioCluster gapped(a.get());
    gapped.segments().push_back(
        Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(a.get(), 5, 15, 5)));
    const auto bytes = record(gapped);
    AudioCluster read;
    ASSERT_TRUE(readRecord(read, bytes, bytes.size()));
    ASSERT_EQ(read.countSegments(), 2);
    std::vector<int16_t> out(22, -1);
    AudioAccessStream* handle = read.openAccess(AudioStream::kRead);
    ASSERT_NE(handle, nullptr);
    (void)handle->seek(8);
    EXPECT_EQ(handle->read(14, out.data()), 14);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 0) << "frame 10, in the gap";
    EXPECT_EQ(out[6], 0) << "frame 14, in the gap";
    EXPECT_EQ(out[7], 6) << "frame 15, the second segment from its offset";
    EXPECT_EQ(out[11], 10);
    EXPECT_EQ(out[12], 0) << "after the end";
    (void)handle->close();
    handle->releaseAccess();
}

TEST_F(ClusterPersistence, SegmentsRestoreOnlyWithAllTheirNumbers)
{
    auto stream = counting(10, 1);
    AClusterSegment original(stream.get(), 3, 4, 5);
    FAttributes full;
    ASSERT_TRUE(original.storeAttributes(full));
    AClusterSegment restored;
    ASSERT_TRUE(restored.restoreAttributes(full));
    EXPECT_EQ(restored.getStream(), stream.get());
    EXPECT_EQ(restored.getOffset(), 3);
    EXPECT_EQ(restored.getStart(), 4);
    EXPECT_EQ(restored.getLength(), 5);

    for (const char* missing : {"Offset", "Length", "Start"}) {
        FAttributes partial;
        ASSERT_TRUE(original.storeAttributes(partial));
        ASSERT_TRUE(partial.remove(missing));
        AClusterSegment target(nullptr, 1, 2, 3);
        EXPECT_FALSE(target.restoreAttributes(partial)) << missing;
        EXPECT_EQ(target.getOffset(), 1) << missing;
        EXPECT_EQ(target.getLength(), 3) << missing;
    }
    FAttributes negative;
    ASSERT_TRUE(original.storeAttributes(negative));
    (void)negative.setInt64("Length", -1);
    AClusterSegment target;
    EXPECT_FALSE(target.restoreAttributes(negative));
}

} // namespace clusterpersistence_test
