#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audiocluster.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/audio/maudioplaybackiterator.h"
#include "project/audio/paudiosegment.h"
#include "project/audiofiles/maudiocollector.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioplayer.h"
#include "project/audiofiles/maudiotrackflattener.h"
#include "project/audiofiles/paudioclip.h"
#include "studio/devices/iplaybackobject.h"

namespace audioplayer_test {

using Orvantide::IPtr;

constexpr double kRate = 1000.0;

IPtr<PAudioClip> memoryClip(int64_t frames)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(frames));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

IPtr<MAudioEvent> eventOn(PAudioClip* clip, double start, double length)
{
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip));
    event->setStart(start);
    event->setLength(length);
    return event;
}


IPtr<PAudioClip> valueClip(int64_t frames, const std::function<float(int32_t)>& value)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, 1));
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < int32_t(frames); ++i)
        samples[size_t(i)] = value(i);
    EXPECT_EQ(memory->write(int32_t(frames), samples.data()), int32_t(frames));
    (void)memory->seek(0);
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

// Linear fades, as the event's fade objects carry them.
void giveFades(MAudioEvent& event)
{
    IPtr<MInterpolator> in = MFade::makeFadeInRamp(1.0);
    IPtr<MInterpolator> out = MFade::makeFadeOutRamp(1.0);
    in->addRef();
    out->addRef();
    event.setFadeIn(IPtr<MFadeIn>::adopt(new MFadeIn(in.get())));
    event.setFadeOut(IPtr<MFadeOut>::adopt(new MFadeOut(out.get())));
}

// Adds what a segment plays, read through an accessor from its offset and times its gain, into mix.
void mixSegment(const PAudioSegment& segment, std::vector<float>& mix)
{
    const auto start = int64_t(std::llround(segment.getTime() * kRate));
    const auto length = int64_t(std::llround(segment.getLength() * kRate));
    auto accessor = IPtr<AudioAccessor>::adopt(new AudioAccessor(segment.getStream(), AudioStream::kRead, false));
    ASSERT_TRUE(accessor->isOpen());
    ASSERT_TRUE(accessor->setSampleFormat(2));
    ASSERT_TRUE(accessor->setSampleSize(32));
    (void)accessor->setPosition(int64_t(std::llround(segment.getOffset() * kRate)));
    std::vector<float> frames(size_t(length), 0.0f);
    ASSERT_EQ(accessor->read(int32_t(length), frames.data()), int32_t(length));
    for (int64_t i = 0; i < length; ++i)
        if (start + i >= 0 && start + i < int64_t(mix.size()))
            mix[size_t(start + i)] += frames[size_t(i)] * segment.getGain();
}

void expectMix(const std::vector<float>& mix, const std::function<double(int32_t)>& expected)
{
    int32_t wrong = 0;
    for (int32_t i = 0; i < int32_t(mix.size()) && wrong < 5; ++i) {
        const double want = expected(i);
        if (std::fabs(mix[size_t(i)] - want) > 1e-3 * (1.0 + std::fabs(want))) {
            ADD_FAILURE() << "frame " << i << ": " << mix[size_t(i)] << " instead of " << want;
            ++wrong;
        }
    }
}

struct Queued {
    int64_t start, end, offset;
    bool piece;
};

std::vector<Queued> drain(MAudioPlayer& player)
{
    std::vector<Queued> out;
    while (PEvent* event = player.popEvent()) {
        auto held = IPtr<PEvent>::adopt(event);
        auto* segment = castTo<PAudioSegment>(event);
        EXPECT_NE(segment, nullptr);
        out.push_back({int64_t(event->getTime() * kRate + 0.5), int64_t(event->getEnd() * kRate + 0.5),
                       int64_t(event->getOffset() * kRate + 0.5),
                       segment && segment->playbackQuery(1)});
    }
    return out;
}

TEST(AudioTrackFlattener, CrossfadePieceReadsTheClipWhereItSounds)
{
    // Earlier event 1000..2000 playing clip frames from 300; the later one starts at 1994 + overlap.
    struct Row {
        int64_t overlap;
        bool piece;
    };
    for (const Row& row : {Row{5, false}, Row{6, true}, Row{100, true}}) {
        SCOPED_TRACE(row.overlap);
        auto clip = memoryClip(5000);
        auto earlier = eventOn(clip.get(), 1000.0, 1000.0);
        auto later = eventOn(clip.get(), 2000.0 - double(row.overlap), 500.0);
        earlier->linkCrossfade(later.get());
        const auto a = AudioEventFrames::fromSeconds(earlier.get(), 1.0, 2.0, 0.3, 0.0, 2.0, kRate);
        const double laterStart = (2000.0 - double(row.overlap)) / kRate;
        const auto b = AudioEventFrames::fromSeconds(later.get(), laterStart, laterStart + 0.5, 0.0, 0.0,
                                                     laterStart + 0.5, kRate);
        MAudioTrackFlattener flattener;
        ASSERT_TRUE(flattener.queueEventFrames(a, nullptr, &b, clip->getCluster(), 7, 0.5f, kRate));
        const auto queued = drain(flattener);
        if (!row.piece) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0].end, 2000);
            continue;
        }
        ASSERT_EQ(queued.size(), 2u);
        const int64_t r0 = 2000 - row.overlap;
        EXPECT_EQ(queued[0].end, r0);
        EXPECT_FALSE(queued[0].piece);
        EXPECT_TRUE(queued[1].piece);
        EXPECT_EQ(queued[1].start, r0);
        EXPECT_EQ(queued[1].end, 2000);
        // The clip frame sounding at r0: 300 frames in at 1000.
        EXPECT_EQ(queued[1].offset, r0 - 1000 + 300);

        // The later event leaves the overlap to the earlier one's piece.
        MAudioTrackFlattener second;
        ASSERT_TRUE(second.queueEventFrames(b, &a, nullptr, clip->getCluster(), 7, 0.5f, kRate));
        const auto rest = drain(second);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].start, 2000);
        EXPECT_EQ(rest[0].offset, row.overlap);
    }
}


TEST(AudioTrackFlattener, IteratorWalksTheFlattenedQueue)
{
    MAudioTrackFlattener none;
    EXPECT_TRUE(none.makeIterator(kRate)->isDone()) << "a track without events";

    auto clip = memoryClip(5000);
    auto low = eventOn(clip.get(), 0.0, 2000.0);
    auto high = eventOn(clip.get(), 500.0, 500.0);
    MAudioTrackFlattener flattener;
    const auto a = AudioEventFrames::fromSeconds(low.get(), 0.0, 2.0, 0.0, 0.0, 2.0, kRate);
    const auto b = AudioEventFrames::fromSeconds(high.get(), 0.5, 1.0, 0.0, 0.0, 1.0, kRate);
    ASSERT_TRUE(flattener.queueEventFrames(a, nullptr, nullptr, clip->getCluster(), 0, 1.0f, kRate));
    ASSERT_TRUE(flattener.queueEventFrames(b, nullptr, nullptr, clip->getCluster(), int64_t(1) << 48, 1.0f, kRate));
    auto iterator = flattener.makeIterator(kRate);
    EXPECT_EQ(flattener.countQueued(), 0);
    std::vector<std::pair<double, double>> spans;
    while (Orvantide::IPlaybackObject* object = iterator->next())
        spans.emplace_back(object->getTime(), object->getEnd());
    const std::vector<std::pair<double, double>> expected{{0.0, 0.5}, {0.5, 1.0}, {1.0, 2.0}};
    EXPECT_EQ(spans, expected) << "the upper event hides the lower one";
}

TEST(AudioTrackFlattener, UnplayableEventKeepsASilentPlace)
{
    auto clip = memoryClip(100);
    auto event = eventOn(clip.get(), 0.0, 100.0);
    const auto f = AudioEventFrames::fromSeconds(event.get(), 0.0, 0.1, 0.0, 0.0, 0.1, kRate);
    MAudioTrackFlattener flattener;
    EXPECT_FALSE(flattener.queueEventFrames(f, nullptr, nullptr, nullptr, 0, 1.0f, 0.0)) << "no rate";
    ASSERT_TRUE(flattener.queueEventFrames(f, nullptr, nullptr, nullptr, 0, 1.0f, kRate));
    PEvent* event0 = flattener.popEvent();
    ASSERT_NE(event0, nullptr);
    auto held = IPtr<PEvent>::adopt(event0);
    EXPECT_TRUE(castTo<PAudioSegment>(event0)->playbackQuery(0));
    EXPECT_EQ(flattener.popEvent(), nullptr);
}

TEST(AudioPlayer, CrossfadeRegionFollowsTheLinkedOverlap)
{
    auto clip = memoryClip(5000);
    auto earlier = eventOn(clip.get(), 0.0, 1000.0);
    auto later = eventOn(clip.get(), 900.0, 1000.0);
    auto a = AudioEventFrames::fromSeconds(earlier.get(), 0.0, 1.0, 0.0, 0.0, 0.95, kRate);
    auto b = AudioEventFrames::fromSeconds(later.get(), 0.9, 1.9, 0.0, 0.02, 1.9, kRate);
    EXPECT_EQ(a.fadeOut, 50);
    EXPECT_EQ(b.fadeIn, 20);
    auto region = MAudioPlayer::crossfadeRegion(a, b);
    EXPECT_EQ(region.r0, 900);
    EXPECT_EQ(region.r1, 1000);
    EXPECT_EQ(a.fadeOut, 100) << "an active crossfade spans the overlap";
    EXPECT_EQ(b.fadeIn, 100);

    earlier->setCrossfadeActive(false);
    a = AudioEventFrames::fromSeconds(earlier.get(), 0.0, 1.0, 0.0, 0.0, 0.95, kRate);
    b = AudioEventFrames::fromSeconds(later.get(), 0.9, 1.9, 0.0, 0.02, 1.9, kRate);
    region = MAudioPlayer::crossfadeRegion(a, b);
    EXPECT_EQ(region.r0, 900);
    EXPECT_EQ(region.r1, 1000);
    EXPECT_EQ(a.fadeOut, 50);
}

TEST(AudioPlayer, LayerKeysOrderPartsBeforeTheirEvents)
{
    auto clip = memoryClip(10);
    const auto keyOf = [&](int32_t lane, int32_t priority, const MEvent* part) {
        auto event = eventOn(clip.get(), 0.0, 1.0);
        event->setVerticalPosition(lane);
        event->setPriority(priority);
        return MAudioPlayer::layerKey(*event, part);
    };
    EXPECT_EQ(keyOf(2, 3, nullptr), (int64_t(2) << 48) + (int64_t(3) << 32));
    EXPECT_LT(keyOf(1, 1000, nullptr), keyOf(2, 0, nullptr));
    EXPECT_LT(keyOf(-1, 0, nullptr), keyOf(0, -5, nullptr));

    auto lowPart = eventOn(clip.get(), 0.0, 1.0);
    lowPart->setVerticalPosition(0);
    lowPart->setPriority(1);
    auto highPart = eventOn(clip.get(), 0.0, 1.0);
    highPart->setVerticalPosition(0);
    highPart->setPriority(2);
    EXPECT_LT(keyOf(5, 5, lowPart.get()), keyOf(0, 0, highPart.get())) << "Z-order of the part first";
    EXPECT_LT(keyOf(0, 9, lowPart.get()), keyOf(1, 0, lowPart.get()));
    // Lanes at the limits wrap instead of overflowing (the sanitizer watches).
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t small = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(keyOf(0, small, nullptr), int64_t(small) * (int64_t(1) << 32));
    (void)keyOf(big, big, highPart.get());
    (void)keyOf(small, small, nullptr);
}

TEST(AudioPlayer, PlayableEventsAreAudibleWithAClip)
{
    auto clip = memoryClip(10);
    auto event = eventOn(clip.get(), 0.0, 5.0);
    MAudioPlayer player;
    EXPECT_TRUE(player.isEventPlayable(event.get()));
    event->setMuted(true);
    EXPECT_FALSE(player.isEventPlayable(event.get()));
    player.setPlayerFlags(MAudioPlayer::kPlayMuted);
    EXPECT_TRUE(player.isEventPlayable(event.get()));
    if (event->setVolume(0.0f)) {
        EXPECT_FALSE(player.isEventPlayable(event.get()));
    }
    auto orphan = IPtr<MAudioEvent>::adopt(new MAudioEvent(nullptr));
    EXPECT_FALSE(player.isEventPlayable(orphan.get()));
    EXPECT_FALSE(player.isEventPlayable(nullptr));

    player.setSkipTrackFades(true);
    EXPECT_EQ(player.getPlayerFlags(), MAudioPlayer::kPlayMuted | MAudioPlayer::kSkipTrackFades);
    player.setSkipTrackFades(false);
    EXPECT_EQ(player.getPlayerFlags(), MAudioPlayer::kPlayMuted);
}


TEST(AudioPlayer, MutedEventsFollowThePlayerFlags)
{
    auto clip = memoryClip(5000);
    auto event = eventOn(clip.get(), 0.5, 1000.0);
    event->setOffset(100.0);
    event->setVerticalPosition(3);
    event->setPriority(2);
    struct Row {
        int32_t flags;
        bool muted;
        bool segment;
        bool stream;
    };
    const Row rows[] = {
        {0, false, true, true},
        {0, true, true, false}, // a silent segment keeps the event's place
        {MAudioPlayer::kPlayMuted, true, true, true},
        {MAudioPlayer::kMutedMakesNothing, true, false, false},
        {MAudioPlayer::kMutedMakesNothing, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " muted " << row.muted);
        event->setMuted(row.muted);
        MAudioPlayer player;
        player.setPlayerFlags(row.flags | MAudioPlayer::kKeepEvent);
        MPlayContext context(nullptr);
        auto segment = player.createPlaybackEvent(context, event.get());
        ASSERT_EQ(segment != nullptr, row.segment);
        if (!segment)
            continue;
        EXPECT_EQ(segment->getStream() != nullptr, row.stream);
        EXPECT_NEAR(segment->getTime(), 0.5, 1e-4);
        EXPECT_NEAR(segment->getLength(), 1.0, 1e-4) << "the clip's frames at its own rate";
        EXPECT_NEAR(segment->getOffset(), 0.1, 1e-4);
        EXPECT_EQ(segment->getPriority(), (int64_t(3) << 48) + (int64_t(2) << 32));
        EXPECT_EQ(segment->getSourceObject(), event.get());
    }
    event->setMuted(false);
    if (event->setVolume(0.0f)) {
        MAudioPlayer player;
        MPlayContext context(nullptr);
        auto silent = player.createPlaybackEvent(context, event.get());
        ASSERT_TRUE(silent);
        EXPECT_EQ(silent->getStream(), nullptr);
    }
}


TEST(AudioPlayer, RenderingCutsToTheWindowAndQueues)
{
    auto clip = memoryClip(5000);
    auto event = eventOn(clip.get(), 0.5, 1000.0);
    event->setOffset(100.0);
    MAudioPlayer player;
    MPlayContext context(nullptr);
    PlayWindow window;
    window.includeOverlapping = 1;
    window.from = 1.0;
    window.clipEnd = 1;
    window.cut = 1.2;
    window.offset = 10.0;
    player.renderEvent(event.get(), context, window);
    window.cut = 0.4;
    player.renderEvent(event.get(), context, window);
    ASSERT_EQ(player.countQueued(), 1) << "a segment cut to nothing is not queued";
    auto segment = IPtr<PEvent>::adopt(player.popEvent());
    EXPECT_NEAR(segment->getTime(), 11.0, 1e-4);
    EXPECT_NEAR(segment->getEnd(), 11.2, 1e-4);
    EXPECT_NEAR(segment->getOffset(), 0.6, 1e-4) << "the head cut moves the offset along";
}

TEST(AudioPlayer, QueueHandsSegmentsOutInTimeOrder)
{
    MAudioPlayer player;
    for (double start : {3.0, 1.0, 2.0, 1.0}) {
        auto segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(nullptr));
        segment->setTime(start);
        segment->setLength(start == 2.0 ? 0.0 : 1.0);
        player.queueSegment(segment.get());
    }
    EXPECT_EQ(player.countQueued(), 3) << "no segment of no length";
    std::vector<double> order;
    while (PEvent* event = player.popEvent()) {
        order.push_back(event->getTime());
        event->releaseReference();
    }
    EXPECT_EQ(order, (std::vector<double>{1.0, 1.0, 3.0}));
}


class AudioPlayerSegments : public ::testing::Test {
protected:
    void SetUp() override { AudioBufferPool::createGlobal(); }
};

TEST_F(AudioPlayerSegments, LinkedCrossfadeIsPlayedByTheEarlierSegment)
{
    const auto a = [](int32_t i) { return 1.0 + i * 0.0001; };
    const auto b = [](int32_t i) { return -1.0 - i * 0.0001; };
    auto first = valueClip(3000, [&](int32_t i) { return float(a(i)); });
    auto second = valueClip(3000, [&](int32_t i) { return float(b(i)); });
    // Overlaps of 5 and 6 frames sit at the threshold; 100 is an ordinary crossfade.
    for (int64_t overlap : {5, 6, 100}) {
        SCOPED_TRACE(overlap);
        auto earlier = eventOn(first.get(), 0.0, 1000.0);
        auto later = eventOn(second.get(), 1000.0 - double(overlap), 500.0);
        ASSERT_TRUE(earlier->setVolume(0.5f));
        giveFades(*earlier);
        giveFades(*later);
        earlier->linkCrossfade(later.get());
        const double laterStart = (1000.0 - double(overlap)) / kRate;
        const auto e = AudioEventFrames::fromSeconds(earlier.get(), 0.0, 1.0, 0.0, 0.0, 1.0, kRate);
        const auto n = AudioEventFrames::fromSeconds(later.get(), laterStart, laterStart + 0.5, 0.2, 0.0,
                                                     laterStart + 0.5, kRate);
        auto trackFades = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
        trackFades->setAutoFadeFlags(0x7);
        MAudioPlayer player;
        player.setPlayerFlags(MAudioPlayer::kNoStartCorrection);
        MAudioPlayer::SegmentSources sources;
        sources.stream = first->getCluster();
        sources.next = &n;
        sources.nextStream = second->getCluster();
        sources.trackFades = trackFades.get();
        auto own = player.makeSegment(e, sources, kRate);
        MAudioPlayer::SegmentSources laterSources;
        laterSources.stream = second->getCluster();
        laterSources.previous = &e;
        laterSources.trackFades = trackFades.get();
        auto rest = player.makeSegment(n, laterSources, kRate);
        ASSERT_TRUE(own && rest);
        EXPECT_EQ(own->getFlags(), PAudioSegment::kAutoFadeIn) << "the neighbours keep the joint";
        EXPECT_EQ(rest->getFlags(), PAudioSegment::kAutoFadeOut | PAudioSegment::kAutoCrossfade);
        EXPECT_EQ(own->getGain(), 0.5f);
        std::vector<float> mix(1500, 0.0f);
        mixSegment(*own, mix);
        mixSegment(*rest, mix);
        const int64_t r0 = 1000 - overlap;
        if (overlap <= 5) {
            EXPECT_EQ(own->getSourceStream(), nullptr) << "no crossfade stream";
            EXPECT_DOUBLE_EQ(rest->getTime(), laterStart);
            expectMix(mix, [&](int32_t i) {
                const double later = i >= r0 && i < r0 + 500 ? b(int32_t(i - r0 + 200)) : 0.0;
                return (i < 1000 ? 0.5 * a(i) : 0.0) + later;
            });
            continue;
        }
        EXPECT_EQ(own->getSourceStream(), first->getCluster());
        EXPECT_DOUBLE_EQ(rest->getTime(), 1.0) << "the later event starts after the crossfade";
        expectMix(mix, [&](int32_t i) {
            if (i < r0)
                return 0.5 * a(i);
            if (i < 1000) {
                const double x = double(i - r0) / double(overlap);
                // The later event's gain relative to the earlier one's: 1 / 0.5.
                return 0.5 * (a(i) * (1.0 - x) + 2.0 * b(int32_t(i - r0 + 200)) * x);
            }
            return i < r0 + 500 ? b(int32_t(i - r0 + 200)) : 0.0;
        });
    }
}

TEST_F(AudioPlayerSegments, OwnFadesShapeTheEventsEdges)
{
    auto clip = valueClip(2000, [](int32_t) { return 1.0f; });
    auto event = eventOn(clip.get(), 0.0, 1000.0);
    giveFades(*event);
    const auto f = AudioEventFrames::fromSeconds(event.get(), 0.1, 1.1, 0.3, 0.1, 0.9, kRate);
    EXPECT_EQ(f.clipOrigin, -200);
    MAudioPlayer player;
    MAudioPlayer::SegmentSources sources;
    sources.stream = clip->getCluster();
    sources.playbackOffset = 50;
    auto segment = player.makeSegment(f, sources, kRate);
    ASSERT_TRUE(segment);
    EXPECT_NEAR(segment->getTime(), 0.15, 1e-9) << "the playback offset applies";
    EXPECT_FALSE(segment->hasAutoFadeFlags()) << "no track fades given";
    std::vector<float> mix(1200, 0.0f);
    mixSegment(*segment, mix);
    expectMix(mix, [](int32_t i) {
        if (i < 150 || i >= 1150)
            return 0.0;
        const int32_t k = i - 150;
        if (k < 100)
            return k / 100.0;
        if (k >= 800)
            return 1.0 - (k - 800) / 205.0;
        return 1.0;
    });

    player.setPlayerFlags(MAudioPlayer::kNoStartCorrection);
    const auto empty = AudioEventFrames::fromSeconds(event.get(), 0.5, 0.5, 0.0, 0.0, 0.5, kRate);
    EXPECT_FALSE(player.makeSegment(empty, sources, kRate)) << "nothing of the event remains";
    sources.stream = nullptr;
    auto silent = player.makeSegment(f, sources, kRate);
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->playbackQuery(0));
    EXPECT_NEAR(silent->getTime(), 0.1, 1e-9);
}


TEST(AudioCollector, MovesToTheObjectsTimeAndCutsAtTheLimit)
{
    MAudioCollector collector;
    EXPECT_EQ(collector.getPlayerFlags() & MAudioPlayer::kNoStartCorrection, MAudioPlayer::kNoStartCorrection);
    EXPECT_FALSE(collector.collectQueued(0.0, 0.0, 0.0)) << "nothing queued";
    auto clip = memoryClip(10000);
    for (double start : {0.5, 1.0, 2.0, 3.0, 4.0}) {
        auto segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(clip->getCluster()));
        segment->setTime(start);
        segment->setLength(start == 0.5 ? 0.4 : 1.0);
        segment->setOffset(1.0);
        collector.queueSegment(segment.get());
    }
    ASSERT_TRUE(collector.collectQueued(1.0, 0.5, 2.0));
    EXPECT_EQ(collector.countQueued(), 0);
    struct Span {
        double start, end, offset;
    };
    std::vector<Span> spans;
    for (auto* event = collector.collected().firstEvent(); event; event = static_cast<PEvent*>(event->getNext()))
        spans.push_back({event->getTime(), event->getEnd(), event->getOffset()});
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_DOUBLE_EQ(spans[0].start, 0.0);
    EXPECT_DOUBLE_EQ(spans[0].end, 0.5);
    EXPECT_DOUBLE_EQ(spans[0].offset, 1.5) << "the head cut moves the offset along";
    EXPECT_DOUBLE_EQ(spans[1].start, 0.5);
    EXPECT_DOUBLE_EQ(spans[1].end, 1.5);
    EXPECT_DOUBLE_EQ(spans[2].start, 1.5);
    EXPECT_DOUBLE_EQ(spans[2].end, 2.0) << "cut at the limit";
}

TEST(AudioPlaybackIterator, WalksFindsAndCopiesItsPosition)
{
    MAudioPlaybackIterator empty;
    empty.reset();
    EXPECT_TRUE(empty.isDone());
    EXPECT_EQ(empty.next(), nullptr);

    MAudioPlaybackIterator iterator;
    for (double start : {0.0, 2.0, 5.0}) {
        auto segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(nullptr));
        segment->setTime(start);
        segment->setLength(1.0);
        ASSERT_TRUE(iterator.segments().insertByTime(segment.get()));
    }
    iterator.reset();
    ASSERT_FALSE(iterator.isDone());
    Orvantide::IPlaybackObject* first = iterator.next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTime(), 0.0);
    MAudioPlaybackIterator copy(iterator);
    EXPECT_EQ(copy.next()->getTime(), 2.0) << "the copy continues where the original stood";
    EXPECT_EQ(iterator.next()->getTime(), 2.0);
    EXPECT_EQ(iterator.next()->getTime(), 5.0);
    EXPECT_TRUE(iterator.isDone());
    EXPECT_EQ(iterator.next(), nullptr);

    EXPECT_EQ(iterator.findSegment(2.5)->getTime(), 2.0);
    EXPECT_EQ(iterator.findSegment(3.0)->getTime(), 2.0) << "an end at the time counts";
    EXPECT_EQ(iterator.findSegment(3.5)->getTime(), 5.0);
    EXPECT_EQ(iterator.findSegment(6.5), nullptr);
    iterator.reset();
    EXPECT_EQ(iterator.next(), first);
}

} // namespace audioplayer_test
