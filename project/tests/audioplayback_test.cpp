#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/paudiosegment.h"
#include "project/audio/warp/audiowarpstream.h"
#include "project/audio/warp/audiozplanestream.h"
#include "project/audiofiles/maudiocollector.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioplayer.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mroot.h"
#include "project/mtransposeplayer.h"
#include "studio/ports/pconndesc.h"
#include "transport/time/twarpcontext.h"
#include "transport/time/twarpscales.h"

namespace audioplayback_test {

using Orvantide::IPtr;

// Without a project the player counts frames at this rate; the clips use it too.
constexpr double kRate = 44100.0;

IPtr<PAudioClip> clipOf(int64_t frames)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(frames));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

// An event at 0.5 s playing one second of the clip from frame 1000.
IPtr<MAudioEvent> eventOn(PAudioClip* clip)
{
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip));
    event->setStart(0.5);
    event->setLength(kRate);
    event->setOffset(1000.0);
    return event;
}

// Answers the points it was given and records what it was asked.
class RecordingTranspose : public ITransposeContext {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    bool setRootKey(int16_t) override { return false; }
    int16_t getRootKey() override { return -1; }
    int16_t getRootKeyTransposition(int16_t) override { return 0; }
    bool getTranspositions(const TTimeDomain&, double from, double to, int16_t own, int16_t,
                           CmTArray<TransposePoint>& out) override
    {
        ++asked;
        askedFrom = from;
        askedTo = to;
        askedOwn = own;
        for (const TransposePoint& point : points)
            (void)out.add(point);
        return !points.empty();
    }
    bool hasTransposition(bool) override { return !points.empty(); }

    std::vector<TransposePoint> points;
    int32_t asked = 0;
    double askedFrom = 0.0, askedTo = 0.0;
    int16_t askedOwn = 0;
};

struct Piece {
    int64_t start, length;
    AudioWarpStreamBase* stretch;
};

std::vector<Piece> piecesOf(AudioCluster& cluster)
{
    std::vector<Piece> out;
    for (int32_t i = 0; i < cluster.countSegments(); ++i) {
        AClusterSegment* s = cluster.getSegment(i);
        out.push_back({s->getStart(), s->getLength(), dynamic_cast<AudioWarpStreamBase*>(s->getStream())});
    }
    return out;
}

TEST(AudioPlaybackStreams, TranspositionShiftsEveryStretchLongerThan100Frames)
{
    auto clip = clipOf(int64_t(kRate) * 3);
    auto event = eventOn(clip.get());
    RecordingTranspose transpose;
    const double t1 = 1.0, t2 = t1 + 101.0 / kRate, t3 = t2 + 100.0 / kRate;
    transpose.points = {{0, 0.5}, {3, t1}, {2, t2}, {5, t3}};
    MAudioPlayer player;
    player.setTransposeContext(&transpose);
    MPlayContext context(nullptr);
    IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
    ASSERT_EQ(transpose.asked, 1);
    EXPECT_NEAR(transpose.askedFrom, 0.5, 1e-9);
    EXPECT_NEAR(transpose.askedTo, 1.5, 1e-9);
    auto* cluster = dynamic_cast<AudioCluster*>(stream.get());
    ASSERT_NE(cluster, nullptr) << "a transposed event plays a cluster over its clip";
    EXPECT_EQ(cluster->getMainStream(), clip->getCluster());

    // Clip frames: the event's offset (1000) plus its time since the start.
    const int64_t o1 = 1000 + 22050, o3 = o1 + 201;
    const int64_t k3 = int64_t((1.5 - t3) * kRate + 0.5);
    struct Row {
        int64_t start, length;
        double ratio; // 0: the clip itself
    };
    const Row rows[] = {
        {0, o1, 0.0},                              // transposition 0: unshifted
        {o1, 101, std::exp2(3.0 / 12.0)},          // 101 frames are shifted
        {o1 + 101, 100, 0.0},                      // 100 frames are not
        {o3, k3, std::exp2(5.0 / 12.0)},
        {o3 + k3, int64_t(kRate) * 3 - o3 - k3, 0.0},
    };
    const std::vector<Piece> pieces = piecesOf(*cluster);
    ASSERT_EQ(pieces.size(), std::size(rows));
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].start, rows[i].start);
        EXPECT_EQ(pieces[i].length, rows[i].length);
        ASSERT_EQ(pieces[i].stretch != nullptr, rows[i].ratio != 0.0);
        if (!pieces[i].stretch)
            continue;
        EXPECT_NEAR(pieces[i].stretch->getPitchFactor(), rows[i].ratio, 1e-12);
        EXPECT_EQ(pieces[i].stretch->getRangeStart(), rows[i].start);
        EXPECT_EQ(pieces[i].stretch->getRangeEnd(), rows[i].start + rows[i].length);
        EXPECT_EQ(pieces[i].stretch->getSource(), clip->getCluster());
        EXPECT_EQ(pieces[i].stretch->getWarpContext(), nullptr) << "the clip is not warped";
        EXPECT_EQ(pieces[i].stretch->getClip(), clip.get());
    }
}

TEST(AudioPlaybackStreams, CentsJoinEveryTranspositionAndALockedClipIsNotAsked)
{
    auto clip = clipOf(int64_t(kRate) * 3);
    auto event = eventOn(clip.get());
    ASSERT_TRUE(event->setPitchFactor(std::exp2(2.0 / 12.0) * std::exp2(20.0 / 1200.0)));
    RecordingTranspose transpose;
    transpose.points = {{2, 0.5}};
    {
        MAudioPlayer player;
        player.setTransposeContext(&transpose);
        MPlayContext context(nullptr);
        IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
        EXPECT_EQ(transpose.askedOwn, 2) << "the event's own whole semitones";
        auto* cluster = dynamic_cast<AudioCluster*>(stream.get());
        ASSERT_NE(cluster, nullptr);
        const std::vector<Piece> pieces = piecesOf(*cluster);
        ASSERT_EQ(pieces.size(), 3u);
        ASSERT_NE(pieces[1].stretch, nullptr);
        EXPECT_NEAR(pieces[1].stretch->getPitchFactor(), std::exp2(2.0 / 12.0) * std::exp2(20.0 / 1200.0), 1e-12);
        EXPECT_EQ(pieces[1].start, 1000);
        EXPECT_EQ(pieces[1].length, int64_t(kRate));
    }
    clip->setTransposeLocked(true);
    transpose.asked = 0;
    MAudioPlayer player;
    player.setTransposeContext(&transpose);
    MPlayContext context(nullptr);
    IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
    EXPECT_EQ(transpose.asked, 0);
    auto* stretch = dynamic_cast<AudioWarpStream*>(stream.get());
    ASSERT_NE(stretch, nullptr) << "the event's own pitch over its frames";
    EXPECT_NEAR(stretch->getPitchFactor(), event->getPitchFactor(), 1e-12);
    EXPECT_EQ(stretch->getRangeStart(), 1000);
    EXPECT_EQ(stretch->getRangeEnd(), 1000 + int64_t(kRate));
}

TEST(AudioPlaybackStreams, StretchStreamFollowsTheClipsPresetAndSettings)
{
    auto clip = clipOf(int64_t(kRate) * 3);
    auto event = eventOn(clip.get());
    ASSERT_TRUE(event->setPitchFactor(std::exp2(-1.0 / 12.0)));
    clip->setGrainSize(2048);
    clip->setWarpOverlap(0.25);
    clip->setWarpVariance(0.125);
    {
        MAudioPlayer player;
        player.setTransposeContext(nullptr);
        MPlayContext context(nullptr);
        IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
        auto* warp = dynamic_cast<AudioWarpStream*>(stream.get());
        ASSERT_NE(warp, nullptr);
        EXPECT_EQ(warp->getGrainSize(), 2048);
        EXPECT_EQ(warp->getPrecision(), clip->getWarpPrecision());
        EXPECT_EQ(warp->getOverlap(), 1024) << "a quarter of the block of two grains";
        EXPECT_EQ(warp->getVariance(), 256) << "an eighth of a grain";
        EXPECT_FALSE(warp->isAvailable()) << "nothing stretches until the warp engine does";
    }
    ASSERT_TRUE(clip->setStretchPreset(6));
    MAudioPlayer player;
    player.setTransposeContext(nullptr);
    MPlayContext context(nullptr);
    IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
    EXPECT_NE(dynamic_cast<AudioZPlaneStream*>(stream.get()), nullptr);
}

TEST(AudioPlaybackStreams, AStretchedEventPlaysThroughItsWarp)
{
    auto clip = clipOf(int64_t(kRate) * 3);
    auto event = eventOn(clip.get());
    MPlayContext context(nullptr);
    TWarpContext none;
    EXPECT_FALSE(event->applyWarp(context, none)) << "neither a warp scale nor a stretch";
    ASSERT_TRUE(event->setStretchFactor(2.0));
    MAudioPlayer player;
    player.setTransposeContext(nullptr);
    IPtr<AudioStream> stream = player.buildEventStream(event.get(), context);
    auto* stretch = dynamic_cast<AudioWarpStreamBase*>(stream.get());
    ASSERT_NE(stretch, nullptr) << "a warped event is stretched even at pitch 1";
    EXPECT_DOUBLE_EQ(stretch->getPitchFactor(), 1.0);
    TWarpContext* warp = stretch->getWarpContext();
    ASSERT_NE(warp, nullptr);
    ASSERT_EQ(warp->countScales(), 1);
    auto* factor = dynamic_cast<PWarpFactor*>(warp->getScale(0));
    ASSERT_NE(factor, nullptr);
    EXPECT_DOUBLE_EQ(factor->getFactor(), 2.0);
    EXPECT_NEAR(warp->getOrigin().getSeconds(),
                context.getEventStartSeconds(event.get()) - context.getEventOffsetSeconds(event.get()), 1e-9)
        << "where clip frame 0 would sound";
}

TEST(AudioPlaybackStreams, BuiltStreamsAreCachedOnTheEventWhileTheirPlayerLives)
{
    auto clip = clipOf(int64_t(kRate) * 3);
    auto plain = eventOn(clip.get());
    auto pitched = eventOn(clip.get());
    ASSERT_TRUE(pitched->setPitchFactor(std::exp2(4.0 / 12.0)));
    {
        MAudioPlayer player;
        player.setTransposeContext(nullptr);
        MPlayContext context(nullptr);
        EXPECT_EQ(player.getPlaybackStream(plain.get(), context), clip->getCluster());
        AudioStream* built = player.getPlaybackStream(pitched.get(), context);
        ASSERT_NE(built, nullptr);
        EXPECT_NE(built, clip->getCluster());
        EXPECT_EQ(player.getPlaybackStream(pitched.get(), context), built) << "the cached stream again";
        EXPECT_EQ(player.countStreamUsers(), 1) << "the clip's own stream is not cached";
        ASSERT_NE(pitched->getAttributes(), nullptr);
        EXPECT_EQ(pitched->getAttributes()->getObject(MAudioPlayer::kPlaybackStreamKey), built);

        // The segment plays the built stream.
        IPtr<PAudioSegment> segment = player.createPlaybackEvent(context, pitched.get());
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->getStream(), built);

        // A copy of the event does not take the cache along.
        MAudioEvent copy(*pitched);
        EXPECT_TRUE(!copy.getAttributes() || !copy.getAttributes()->getObject(MAudioPlayer::kPlaybackStreamKey));
    }
    EXPECT_EQ(pitched->getAttributes()->getObject(MAudioPlayer::kPlaybackStreamKey), nullptr)
        << "the player takes its streams along";
}

TEST(AudioPlaybackStreams, WarpSettingsStayInTheirRanges)
{
    AudioWarpStream stream(nullptr);
    struct FactorRow {
        double asked, kept;
    };
    for (const FactorRow& row : {FactorRow{0.0, 0.2}, FactorRow{-2.0, 0.2}, FactorRow{9.0, 5.0}, FactorRow{1.5, 1.5}}) {
        stream.setPitchFactor(row.asked);
        EXPECT_DOUBLE_EQ(stream.getPitchFactor(), row.kept) << row.asked;
    }
    stream.setPitchFactor(std::nan(""));
    EXPECT_DOUBLE_EQ(stream.getPitchFactor(), 1.5) << "not a number changes nothing";
    EXPECT_EQ(stream.getRangeStart(), -1) << "unset";
    stream.setRange(-1, 10);
    stream.setRange(10, 10);
    EXPECT_EQ(stream.getRangeEnd(), -1);
    stream.setRange(5, 10);
    EXPECT_EQ(stream.getRangeStart(), 5);
    EXPECT_EQ(stream.getRangeEnd(), 10);
    EXPECT_EQ(stream.getFrameCount(), 0);
    struct GrainRow {
        int32_t asked, kept;
    };
    for (const GrainRow& row : {GrainRow{0, 1740}, GrainRow{100, 222}, GrainRow{9000, 7500}, GrainRow{2000, 2000}}) {
        stream.setGrainSize(row.asked);
        EXPECT_EQ(stream.getGrainSize(), row.kept) << row.asked;
    }
    stream.setPrecision(31);
    EXPECT_EQ(stream.getPrecision(), 3);
    stream.setOverlap(0.9);
    EXPECT_EQ(stream.getOverlap(), 800) << "more than a grain: 0.2 of the block";
    stream.setVariance(-1.0);
    EXPECT_EQ(stream.getVariance(), 2000) << "out of range: a whole grain";
}

TEST(AudioPlayList, AnEventHeldAcrossARebuildLeavesTheOldListBehindSafely)
{
    // A reader (the channel's loader) may hold an event of the list while the track rebuilds it; the
    // held event must not point at the list it left, which lived on the rebuild's stack.
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto clip = clipOf(int64_t(kRate) * 10);
    auto* track = new MAudioTrackEvent(root.get(), PConnDesc("Disk", 0), "Audio");
    ASSERT_TRUE(root->getNode()->insert(track));
    for (int i = 0; i < 3; ++i) {
        auto* event = new MAudioEvent(clip.get());
        event->setStart(double(i) * 2.0);
        event->setLength(kRate);
        ASSERT_TRUE(track->getNode()->insert(event));
    }
    MAudioTrack* list = track->getAudioTrack();
    ASSERT_NE(list, nullptr);
    list->rebuildPlayList();
    ASSERT_GT(list->countPlayEvents(), 0);
    auto held = IPtr<PEvent>::adopt(list->getNextPlayEvent(0.0, nullptr));
    ASSERT_TRUE(held);
    list->rebuildPlayList();
    EXPECT_EQ(held->getList(), nullptr) << "out of every list";
    auto next = IPtr<PEvent>::adopt(list->getNextPlayEvent(held->getTime(), held.get()));
    ASSERT_TRUE(next) << "a stale event finds its place in the new list by time";
    EXPECT_NE(next.get(), held.get());
    held = {}; // the last reference: the event goes without touching any list
    EXPECT_GT(list->countPlayEvents(), 0);
}

TEST(AudioPlayList, CollectingThroughTheWarpPlaylistCollectsTheSameSegments)
{
    // Until the warp engine warps, the real-time playlist hands the flattened segments on unchanged.
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto clip = clipOf(int64_t(kRate) * 10);
    auto* track = new MAudioTrackEvent(root.get(), PConnDesc("Disk", 0), "Audio");
    ASSERT_TRUE(root->getNode()->insert(track));
    for (int i = 0; i < 3; ++i) {
        auto* event = new MAudioEvent(clip.get());
        event->setStart(double(i) * 0.75);
        event->setLength(kRate);
        event->setVerticalPosition(i % 2);
        ASSERT_TRUE(track->getNode()->insert(event));
    }
    MContext rootContext(root.get());
    std::vector<std::pair<double, double>> spans[2];
    for (int warp = 0; warp < 2; ++warp) {
        MAudioCollector collector;
        if (warp)
            collector.setPlayerFlags(collector.getPlayerFlags() | MAudioPlayer::kRealtimeWarp);
        ASSERT_TRUE(collector.collectObject(rootContext, track, 0.0, 0.0));
        for (CmIDLink* link = collector.collected().getFirst(); link; link = link->getNext()) {
            auto* segment = static_cast<PEvent*>(link);
            spans[warp].emplace_back(segment->getTime(), segment->getEnd());
        }
    }
    EXPECT_GE(spans[0].size(), 3u);
    EXPECT_EQ(spans[0], spans[1]);
}

} // namespace audioplayback_test
