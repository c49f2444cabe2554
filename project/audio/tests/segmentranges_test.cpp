#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/aclustersegment.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"

namespace segmentranges_test {

namespace {

Orvantide::IPtr<AudioMemoryStream> silentStream(int32_t frames)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 16, 1, 1));
    std::vector<int16_t> samples(size_t(frames), 3);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    return stream;
}

struct Span {
    int64_t start, length;
};

AClusterSegment segment(Span s, AudioStream* stream = nullptr, int64_t offset = 0)
{
    return AClusterSegment(stream, offset, s.start, s.length);
}

} // namespace

TEST(ClusterSegmentRanges, CompareStretchesOfTheTimeline)
{
    struct Case {
        Span self, other;
        bool overlaps, contains, enclosedBy, containsStartOf, startsInside, precededBy;
    };
    const Case cases[] = {
        {{10, 10}, {10, 10}, true, true, false, true, true, false},    // the same frames
        {{10, 10}, {0, 10}, false, false, false, false, false, true},  // other ends on 9
        {{10, 10}, {20, 5}, false, false, false, false, false, false}, // other starts after the end
        {{10, 10}, {19, 5}, true, false, false, true, false, false},   // shares frame 19
        {{10, 10}, {12, 3}, true, true, false, true, false, false},    // other inside
        {{10, 10}, {5, 20}, true, false, true, false, true, false},    // other around
        {{10, 10}, {5, 15}, true, false, false, false, true, false},   // other ends on our end
        {{10, 0}, {10, 5}, false, false, false, false, true, false},   // nothing to share
        {{10, 5}, {10, 0}, false, true, false, true, false, true},     // an empty segment at the start
    };
    for (const auto& c : cases) {
        const auto self = segment(c.self);
        const auto other = segment(c.other);
        const auto row = testing::Message() << "self " << c.self.start << "+" << c.self.length << ", other "
                                            << c.other.start << "+" << c.other.length;
        EXPECT_EQ(self.overlaps(other), c.overlaps) << row;
        EXPECT_EQ(other.overlaps(self), c.overlaps) << row << " (swapped)";
        EXPECT_EQ(self.contains(other), c.contains) << row;
        EXPECT_EQ(self.enclosedBy(other), c.enclosedBy) << row;
        EXPECT_EQ(self.containsStartOf(other), c.containsStartOf) << row;
        EXPECT_EQ(self.startsInside(other), c.startsInside) << row;
        EXPECT_EQ(self.precededBy(other), c.precededBy) << row;
    }
}

TEST(ClusterSegmentRanges, CutOtherSegmentsWhereTheyMeet)
{
    auto stream = silentStream(1000);
    const auto cut = segment({100, 50});
    const auto whole = segment({0, 1000}, stream.get(), 200);

    const auto head = cut.headOf(whole);
    EXPECT_EQ(head->getStream(), stream.get());
    EXPECT_EQ(head->getStart(), 0);
    EXPECT_EQ(head->getOffset(), 200);
    EXPECT_EQ(head->getLength(), 100);

    const auto tail = cut.tailOf(whole);
    EXPECT_EQ(tail->getStart(), 150);
    EXPECT_EQ(tail->getOffset(), 350) << "the tail reads the source from where the cut ends";
    EXPECT_EQ(tail->getLength(), 850);

    auto trimmed = segment({120, 100}, stream.get(), 40);
    cut.trimHeadOf(trimmed);
    EXPECT_EQ(trimmed.getStart(), 150);
    EXPECT_EQ(trimmed.getOffset(), 70);
    EXPECT_EQ(trimmed.getLength(), 70);

    auto before = segment({60, 60}, stream.get(), 0);
    cut.trimTailOf(before);
    EXPECT_EQ(before.getStart(), 60);
    EXPECT_EQ(before.getLength(), 40);

    auto silence = segment({120, 100});
    cut.trimHeadOf(silence);
    EXPECT_EQ(silence.getOffset(), 0) << "silence reads nothing, so it has no offset to advance";
    EXPECT_EQ(silence.getLength(), 70);
}

TEST(ClusterSegmentRanges, EditsCutAndPlaceAtSegmentEdges)
{
    auto a = silentStream(100);
    auto b = silentStream(100);
    // Each piece: which stream (0 none, 1 a, 2 b), offset, length.
    using Pieces = std::vector<std::array<int64_t, 3>>;
    struct Case {
        const char* what;
        bool remove;
        int64_t start, length;
        Pieces expected;
    };
    const Case cases[] = {
        {"remove across the edge", true, 50, 100, {{1, 0, 50}, {2, 50, 50}}},
        {"remove from the edge", true, 100, 50, {{1, 0, 100}, {2, 50, 50}}},
        {"remove up to the edge", true, 50, 50, {{1, 0, 50}, {2, 0, 100}}},
        {"remove past the end", true, 150, 1000, {{1, 0, 100}, {2, 0, 50}}},
        {"remove a whole segment", true, 0, 100, {{2, 0, 100}}},
        {"insert at the edge", false, 100, 10, {{1, 0, 100}, {0, 0, 10}, {2, 0, 100}}},
        {"insert at the front", false, 0, 10, {{0, 0, 10}, {1, 0, 100}, {2, 0, 100}}},
        {"insert inside the second", false, 150, 10, {{1, 0, 100}, {2, 0, 50}, {0, 0, 10}, {2, 50, 50}}},
    };
    for (const auto& c : cases) {
        AudioCluster cluster(a.get());
        ASSERT_TRUE(cluster.insertAt(100, 100, b.get()));
        ASSERT_TRUE(c.remove ? cluster.removeRange(c.start, c.length)
                             : cluster.insertAt(c.start, c.length, nullptr))
            << c.what;
        Pieces got;
        int64_t start = 0;
        for (int32_t i = 0; i < cluster.countSegments(); ++i) {
            const AClusterSegment* s = cluster.getSegment(i);
            EXPECT_EQ(s->getStart(), start) << c.what << ": segments follow each other from 0";
            start += s->getLength();
            const int64_t which = s->getStream() == a.get() ? 1 : (s->getStream() == b.get() ? 2 : 0);
            got.push_back({which, s->getOffset(), s->getLength()});
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(ClusterEquality, ClustersAreEqualWhenTheyReadTheSameAudio)
{
    auto a = silentStream(1000);
    auto b = silentStream(1000);
    auto c = silentStream(1000);
    (void)c->seek(0);
    const int16_t other = 9;
    ASSERT_EQ(c->write(1, &other), 1); // c's bytes differ from a's
    auto build = [](std::vector<AClusterSegment> pieces) {
        auto cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster);
        for (const auto& p : pieces)
            cluster->appendSegment(p.getStream(), p.getOffset(), p.getLength());
        return cluster;
    };
    const auto reference = build({segment({0, 100}, a.get(), 0), segment({100, 100}, c.get(), 0)});
    struct Case {
        const char* what;
        Orvantide::IPtr<AudioCluster> other;
        int64_t start, length;
        bool sameObjects, equal;
    };
    const Case cases[] = {
        {"the same pieces", build({segment({0, 100}, a.get()), segment({100, 100}, c.get())}), 0, 200, true,
         true},
        {"an equal stream in place of a", build({segment({0, 100}, b.get()), segment({100, 100}, c.get())}),
         0, 200, false, true},
        {"an equal stream, but the same objects asked",
         build({segment({0, 100}, b.get()), segment({100, 100}, c.get())}), 0, 200, true, false},
        {"the first piece shorter, the second one sooner",
         build({segment({0, 50}, a.get()), segment({50, 100}, c.get())}), 0, 200, true, false},
        {"the second piece reading later frames",
         build({segment({0, 100}, a.get()), segment({100, 100}, c.get(), 5)}), 0, 200, true, false},
        {"a longer first piece, then the second stream read from where it would be",
         build({segment({0, 150}, a.get()), segment({150, 50}, c.get(), 50)}), 0, 200, true, false},
        {"only the equal first piece compared",
         build({segment({0, 100}, a.get()), segment({100, 100}, b.get())}), 0, 100, true, true},
        {"silence in place of audio", build({segment({0, 100}, a.get()), segment({100, 100})}), 0, 200, true,
         false},
        {"a range wholly before 0", build({segment({0, 10})}), -50, 20, true, true},
        {"a range starting before 0", build({segment({0, 100}, a.get()), segment({100, 100}, b.get())}), -50,
         120, true, true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(reference->equalRange(*row.other, row.start, row.length, row.sameObjects), row.equal)
            << row.what;

    EXPECT_TRUE(reference->isEqual(build({segment({0, 100}, b.get()), segment({100, 100}, c.get())}).get()));
    EXPECT_FALSE(reference->isEqual(build({segment({0, 100}, a.get())}).get())) << "shorter";
    EXPECT_FALSE(build({segment({0, 100}, a.get())})->isEqual(reference.get())) << "longer";
    EXPECT_FALSE(reference->isEqual(a.get())) << "no cluster";
}

} // namespace segmentranges_test
