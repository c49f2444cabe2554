#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/maudioflattransformer.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/audio/paudiosegment.h"
#include "studio/devices/peventqueue.h"

namespace audioflattening_test {

using Orvantide::IPtr;

constexpr double kRate = 1000.0;

IPtr<AudioMemoryStream> floatStream(int32_t frames, const std::function<float(int32_t)>& value)
{
    auto stream = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, 1));
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[size_t(i)] = value(i);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    (void)stream->seek(0);
    return stream;
}

// The player's queue as the flattener drains it.
class SegmentQueue : public IEventQueue {
public:
    PEvent* popEvent() override { return static_cast<PEvent*>(m_queue.removeFirst()); }
    // Frames at kRate.
    PAudioSegment* add(AudioStream* stream, int64_t start, int64_t length, int64_t offset, MAutoFadeSetting* fades,
                       int64_t key = 0)
    {
        auto segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(stream));
        segment->setTime(double(start) / kRate);
        segment->setLength(double(length) / kRate);
        segment->setOffset(double(offset) / kRate);
        segment->setPriority(key);
        segment->setAutoFadeSetting(fades);
        EXPECT_TRUE(m_queue.insertByTime(segment.get()));
        return segment.get();
    }

private:
    PEventQueue m_queue;
};

IPtr<MAutoFadeSetting> autoFades(uint16_t flags, int64_t lengthFrames)
{
    auto setting = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
    setting->setAutoFadeFlags(flags);
    setting->setFadeLength(double(lengthFrames) / kRate);
    setting->setFadeInCurve(MFade::makeFadeInRamp(1.0));
    setting->setFadeOutCurve(MFade::makeFadeOutRamp(1.0));
    setting->setCrossfadeInCurve(MFade::makeFadeInRamp(1.0));
    setting->setCrossfadeOutCurve(MFade::makeFadeOutRamp(1.0));
    return setting;
}

struct Played {
    int64_t start;
    int64_t length;
};

// Renders the play list the way the channel does: every segment read through an accessor from its
// offset, times its gain, at its place on the timeline.
struct Rendering {
    std::vector<float> mix;
    std::vector<Played> segments;
};

Rendering render(MAudioFlatTransformer& flattener, int32_t total)
{
    Rendering out;
    out.mix.assign(size_t(total), 0.0f);
    while (IPtr<PEvent> event = flattener.next()) {
        auto* segment = castTo<PAudioSegment>(event.get());
        EXPECT_NE(segment, nullptr);
        if (!segment)
            continue;
        const auto start = int64_t(std::llround(segment->getTime() * kRate));
        const auto length = int64_t(std::llround(segment->getLength() * kRate));
        out.segments.push_back({start, length});
        auto accessor = IPtr<AudioAccessor>::adopt(new AudioAccessor(segment->getStream(), AudioStream::kRead, false));
        EXPECT_TRUE(accessor->isOpen());
        EXPECT_TRUE(accessor->setSampleFormat(2));
        EXPECT_TRUE(accessor->setSampleSize(32));
        (void)accessor->setPosition(int64_t(std::llround(segment->getOffset() * kRate)));
        std::vector<float> frames(size_t(length), 0.0f);
        EXPECT_EQ(accessor->read(int32_t(length), frames.data()), int32_t(length));
        for (int64_t i = 0; i < length && start + i < total; ++i)
            out.mix[size_t(start + i)] += frames[size_t(i)] * segment->getGain();
    }
    return out;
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

class AudioFlattening : public ::testing::Test {
protected:
    void SetUp() override { AudioBufferPool::createGlobal(); }
};

TEST(AudioSegment, CopiesAndSettingsFollowTheirRules)
{
    auto stream = floatStream(10, [](int32_t) { return 1.0f; });
    PAudioSegment original(stream.get());
    original.setTime(2.0);
    original.setLength(1.0);
    original.setGain(-3.0f);
    EXPECT_EQ(original.getGain(), 0.0f) << "never below 0";
    original.setGain(0.5f);
    original.setPriority(7);
    original.setFade(new MFadeIn);
    ASSERT_NE(original.getFade(), nullptr);

    PAudioSegment withoutTimes(original, false);
    EXPECT_EQ(withoutTimes.getTime(), -1.0);
    EXPECT_EQ(withoutTimes.getStream(), nullptr);
    EXPECT_EQ(withoutTimes.getGain(), 0.5f);
    EXPECT_EQ(withoutTimes.getPriority(), 7);
    PAudioSegment withTimes(original, true);
    EXPECT_EQ(withTimes.getTime(), 2.0);
    EXPECT_EQ(withTimes.getStream(), stream.get());

    auto copy = IPtr<CmObject>::adopt(original.clone());
    auto* segment = castTo<PAudioSegment>(copy.get());
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->getFade(), nullptr) << "the fade stays with the original";
    EXPECT_EQ(segment->getGain(), 0.5f);
    EXPECT_EQ(segment->getEnd(), 3.0);
    EXPECT_TRUE(segment->isA("PEvent"));
}

TEST(AudioSegment, MirrorsAutoFadeFlagsAndAnswersQueries)
{
    auto settings = autoFades(0x5, 10);
    PAudioSegment segment(nullptr);
    segment.setFlags(PAudioSegment::kAutoFadeOut | 0x1);
    segment.setAutoFadeSetting(settings.get());
    EXPECT_EQ(segment.getFlags(), PAudioSegment::kAutoFadeIn | PAudioSegment::kAutoCrossfade | 0x1);
    EXPECT_TRUE(segment.hasAutoFadeFlags());
    EXPECT_TRUE(segment.playbackQuery(0)) << "no stream to play";
    EXPECT_FALSE(segment.playbackQuery(1));
    segment.setFlags(PAudioSegment::kCrossfadePiece);
    EXPECT_TRUE(segment.playbackQuery(1));
    EXPECT_FALSE(segment.playbackQuery(2));
    EXPECT_FALSE(segment.hasAutoFadeFlags());

    auto stream = floatStream(4, [](int32_t) { return 0.0f; });
    auto other = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    PAudioSegment built(other.get());
    EXPECT_EQ(built.getIdentityStream(), other.get());
    built.setSourceStream(stream.get());
    EXPECT_EQ(built.getIdentityStream(), stream.get());
}

TEST_F(AudioFlattening, SeamlessJointKeepsTheAudioWhole)
{
    auto clip = floatStream(3000, [](int32_t i) { return 1.0f + float(i) * 0.001f; });
    auto fades = autoFades(0x7, 100);
    SegmentQueue queue;
    queue.add(clip.get(), 0, 1000, 0, fades.get());
    queue.add(clip.get(), 1000, 1000, 1000, fades.get());
    MAudioFlatTransformer flattener(&queue, kRate);
    const Rendering out = render(flattener, 2000);
    ASSERT_EQ(out.segments.size(), 2u);
    EXPECT_EQ(out.segments[1].start, 1000) << "no crossfade moved the joint";
    expectMix(out.mix, [](int32_t i) {
        const double source = 1.0 + i * 0.001;
        if (i < 100)
            return source * i / 100.0;
        if (i >= 1900)
            return source * (1.0 - (i - 1900) / 102.0);
        return source;
    });
}

TEST_F(AudioFlattening, CrossfadeMixesBothEventsAroundTheJoint)
{
    auto first = floatStream(2000, [](int32_t i) { return 1.0f + float(i) * 0.0001f; });
    auto second = floatStream(3000, [](int32_t i) { return -1.0f - float(i) * 0.0001f; });
    auto fades = autoFades(0x4, 200);
    SegmentQueue queue;
    queue.add(first.get(), 0, 1000, 0, fades.get())->setGain(0.5f);
    queue.add(second.get(), 1000, 1000, 500, fades.get())->setGain(1.0f);
    MAudioFlatTransformer flattener(&queue, kRate);
    const Rendering out = render(flattener, 2000);
    ASSERT_EQ(out.segments.size(), 2u);
    EXPECT_EQ(out.segments[0].length, 1100);
    EXPECT_EQ(out.segments[1].start, 1100);
    EXPECT_EQ(out.segments[1].length, 900);
    const auto a = [](int32_t i) { return 1.0 + i * 0.0001; };
    const auto b = [](int32_t i) { return -1.0 - i * 0.0001; };
    expectMix(out.mix, [&](int32_t i) {
        if (i < 900)
            return 0.5 * a(i);
        if (i < 1100) {
            // The second gain is relative to the first event's: 1.0 / 0.5.
            const double x = (i - 900) / 200.0;
            return 0.5 * (a(i) * (1.0 - x) + 2.0 * b(i - 500) * x);
        }
        return b(i - 500);
    });
}

TEST_F(AudioFlattening, CrossfadeTakesAtMostHalfOfAnEvent)
{
    auto first = floatStream(2000, [](int32_t) { return 1.0f; });
    auto second = floatStream(4000, [](int32_t) { return 1.0f; });
    auto fades = autoFades(0x4, 1000);
    SegmentQueue queue;
    queue.add(first.get(), 0, 200, 0, fades.get());
    queue.add(second.get(), 200, 2000, 1000, fades.get());
    MAudioFlatTransformer flattener(&queue, kRate);
    const Rendering out = render(flattener, 2200);
    ASSERT_EQ(out.segments.size(), 2u);
    // Crossfade of half of the shorter event (100 frames) centred on the joint.
    EXPECT_EQ(out.segments[0].length, 250);
    EXPECT_EQ(out.segments[1].start, 250);
    expectMix(out.mix, [](int32_t) { return 1.0; });
}

TEST_F(AudioFlattening, AutomaticFadesShareAShortEvent)
{
    auto clip = floatStream(1000, [](int32_t) { return 1.0f; });
    auto fades = autoFades(0x3, 1000);
    SegmentQueue queue;
    queue.add(clip.get(), 0, 100, 0, fades.get());
    MAudioFlatTransformer flattener(&queue, kRate);
    const Rendering out = render(flattener, 100);
    ASSERT_EQ(out.segments.size(), 1u);
    expectMix(out.mix, [](int32_t i) { return i < 50 ? i / 50.0 : 1.0 - (i - 50) / 52.0; });
}

TEST_F(AudioFlattening, TopmostSegmentWinsAndPlainSegmentsPassUnchanged)
{
    auto low = floatStream(1000, [](int32_t) { return 1.0f; });
    auto high = floatStream(1000, [](int32_t) { return 2.0f; });
    SegmentQueue queue;
    queue.add(low.get(), 0, 1000, 0, nullptr, 1);
    queue.add(high.get(), 300, 200, 0, nullptr, int64_t(1) << 48);
    MAudioFlatTransformer flattener(&queue, kRate);
    const Rendering out = render(flattener, 1000);
    ASSERT_EQ(out.segments.size(), 3u);
    expectMix(out.mix, [](int32_t i) { return i >= 300 && i < 500 ? 2.0 : 1.0; });
    EXPECT_EQ(flattener.next(), nullptr);
    flattener.reset();
    EXPECT_EQ(flattener.next(), nullptr) << "the queue was drained";
}

} // namespace audioflattening_test
