#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/acrossfadestream.h"
#include "project/audio/audiocurvestream.h"
#include "project/audio/audiomemorystream.h"
#include "project/minterpolator.h"

namespace curvestreams_test {

namespace {

using Orvantide::IPtr;

// A float stream whose every sample is value.
IPtr<AudioMemoryStream> constant(int16_t channels, int64_t frames, float value)
{
    auto stream = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 32, 2, channels));
    EXPECT_TRUE(stream->setFrameCount(frames));
    std::vector<float> samples(static_cast<size_t>(frames * channels), value);
    EXPECT_EQ(stream->seek(0), 0);
    EXPECT_EQ(stream->write(static_cast<int32_t>(frames), samples.data()), frames);
    return stream;
}

// A bent shape over 0..1 (fitted to each stream's length when it opens).
IPtr<MInterpolator> bent(double y0, double y1)
{
    auto curve = IPtr<MInterpolator>::adopt(new MLinearInterpolator);
    (void)curve->addPoint(MPoint(0.0, y0));
    (void)curve->addPoint(MPoint(0.3, 0.9));
    (void)curve->addPoint(MPoint(0.7, 0.2));
    (void)curve->addPoint(MPoint(1.0, y1));
    curve->computeBounds();
    curve->prepare();
    return curve;
}

} // namespace

TEST(CurveStreams, GainsFollowTheCurve)
{
    const int64_t length = 2000;
    auto source = constant(1, length, 1.0f);
    auto curve = bent(0.0, 1.0);
    AudioCurveStream stream(source.get(), 0, curve.get(), length);
    ASSERT_NE(stream.openAccess(AudioStream::kRead), nullptr);
    std::vector<float> out(static_cast<size_t>(length));
    int64_t done = 0;
    for (int32_t block : {700, 700, 600}) {
        ASSERT_EQ(stream.read(block, out.data() + done), block);
        done += block;
    }
    const MInterpolator& fitted = *stream.getCurve();
    EXPECT_EQ(fitted.getXMax(), static_cast<double>(length));
    for (int64_t x = 0; x < length; ++x) {
        const double expected = fitted.getValue(static_cast<double>(x));
        if (x >= length - 100) {
            EXPECT_EQ(out[x], static_cast<float>(expected)) << x;
        } else {
            EXPECT_NEAR(out[x], expected, 1e-4) << x;
        }
    }
    EXPECT_TRUE(stream.close());

    // Frames past the window are silent.
    std::vector<float> past(50, 1.0f);
    ASSERT_TRUE(stream.process(past.data(), 50, 1, static_cast<int32_t>(length) - 10));
    for (int i = 10; i < 50; ++i)
        EXPECT_EQ(past[i], 0.0f) << i;
}

TEST(CurveStreams, WithoutACurveTheWindowPassesUnchanged)
{
    auto source = constant(2, 300, 0.25f);
    AudioCurveStream stream(source.get(), 100, nullptr, 150);
    ASSERT_NE(stream.openAccess(AudioStream::kRead), nullptr);
    std::vector<float> out(300, -1.0f);
    ASSERT_EQ(stream.read(150, out.data()), 150);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(out[i], 0.25f) << i;
    EXPECT_TRUE(stream.close());
}

TEST(CrossfadeStreams, TwoConstantSourcesGiveTheSumOfTheGains)
{
    struct Case {
        int32_t offset;
        int64_t frames;
    };
    for (const Case& c : {Case{0, 1001}, Case{200, 1201}}) {
        auto first = constant(1, 5000, 1.0f);
        auto second = constant(1, 5000, 1.0f);
        auto out = bent(1.0, 0.0);
        auto in = bent(0.0, 1.0);
        ACrossfadeStream fade(first.get(), 1000, out.get(), 1000, second.get(), 0, in.get(), 1000, c.offset, 0.5f);
        EXPECT_EQ(fade.getFrameCount(), c.frames);
        ASSERT_NE(fade.openAccess(AudioStream::kRead), nullptr);
        std::vector<float> mixed(static_cast<size_t>(c.frames));
        ASSERT_EQ(fade.read(static_cast<int32_t>(c.frames), mixed.data()), c.frames);
        // The same curves fitted as the stream fits its own copies.
        out->setXRange(0.0, 1000.0);
        in->setXRange(0.0, 1000.0);
        for (int64_t p = 0; p < c.frames; ++p) {
            const double xa = static_cast<double>(p);
            const double xb = static_cast<double>(p - c.offset);
            const double ga = xa >= 1000.0 ? 0.0 : out->getValue(xa);
            const double gb = xb < 0.0 ? 0.0 : 0.5 * (xb < 1000.0 ? in->getValue(xb) : 1.0);
            EXPECT_NEAR(mixed[p], ga + gb, 1e-4) << "offset " << c.offset << " frame " << p;
            if (p < c.offset) {
                EXPECT_NEAR(mixed[p], ga, 1e-4) << p;
            }
        }
        EXPECT_TRUE(fade.close());
    }
}

TEST(CrossfadeStreams, MonoWithStereoGivesStereo)
{
    auto mono = constant(1, 2000, 1.0f);
    auto stereo = constant(2, 2000, 1.0f);
    ACrossfadeStream fade(mono.get(), 0, nullptr, 500, stereo.get(), 0, nullptr, 500, 0, 1.0f);
    EXPECT_EQ(fade.getChannelCount(), 2);
    ASSERT_NE(fade.openAccess(AudioStream::kRead), nullptr);
    std::vector<float> out(2 * 200);
    ASSERT_EQ(fade.read(200, out.data()), 200);
    // Without curves: the first at full gain, the second at its gain; both channels carry both.
    for (float v : out)
        EXPECT_NEAR(v, 2.0f, 1e-6);
    EXPECT_TRUE(fade.close());
}

// A read past a source's end answered an error, and the cluster dropped the whole block.
TEST(CrossfadeStreams, ASourceEndingEarlyReadsAsSilence)
{
    auto first = constant(1, 300, 1.0f); // ends 300 frames into a 1001-frame crossfade
    auto second = constant(1, 2000, 1.0f);
    ACrossfadeStream fade(first.get(), 0, nullptr, 1000, second.get(), 0, nullptr, 1000, 0, 0.0f);
    EXPECT_EQ(fade.read(10, nullptr), -1); // closed
    ASSERT_NE(fade.openAccess(AudioStream::kRead), nullptr);
    std::vector<float> out(1001, -1.0f);
    ASSERT_EQ(fade.read(1001, out.data()), 1001);
    EXPECT_EQ(fade.getPosition(), 1001);
    for (int p = 0; p < 1001; ++p)
        EXPECT_EQ(out[p], p < 300 ? 1.0f : 0.0f) << p;
    EXPECT_TRUE(fade.close());
    EXPECT_FALSE(fade.close());
}

} // namespace curvestreams_test

namespace curvestreams_test {

TEST(SharedCurveStreams, PlayAsCopyingOnesAndLeaveTheSharedCurveAlone)
{
    // A shared curve is fitted on a copy when the stream opens; the shared one keeps its range, so
    // every stream built from one snapshot reads the same shape.
    auto source = constant(1, 3000, 1.0f);
    auto shape = bent(0.0, 1.0);
    AudioCurveStream copying(source.get(), 100, shape.get(), 1500);
    AudioCurveStream shared(source.get(), 100, SharedCurve{shape.get()}, 1500);
    EXPECT_EQ(shared.getCurve(), shape.get()) << "no copy before the stream opens";
    std::vector<float> a(1500), b(1500);
    const std::pair<AudioCurveStream*, std::vector<float>*> curveRuns[] = {{&copying, &a}, {&shared, &b}};
    for (const auto& [stream, out] : curveRuns) {
        ASSERT_NE(stream->openAccess(AudioStream::kRead), nullptr);
        ASSERT_EQ(stream->read(1500, out->data()), 1500);
        EXPECT_TRUE(stream->close());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(shared.getCurve(), shape.get());
    EXPECT_EQ(shape->getXMax(), 1.0) << "the shared curve is not fitted";

    auto first = constant(1, 5000, 1.0f);
    auto second = constant(1, 5000, 1.0f);
    auto out = bent(1.0, 0.0);
    ACrossfadeStream copyingFade(first.get(), 1000, out.get(), 800, second.get(), 0, shape.get(), 800, 0, 0.5f);
    ACrossfadeStream sharedFade(first.get(), 1000, SharedCurve{out.get()}, 800, second.get(), 0,
                                SharedCurve{shape.get()}, 800, 0, 0.5f);
    std::vector<float> c(801), d(801);
    const std::pair<ACrossfadeStream*, std::vector<float>*> fadeRuns[] = {{&copyingFade, &c}, {&sharedFade, &d}};
    for (const auto& [fade, mixed] : fadeRuns) {
        ASSERT_NE(fade->openAccess(AudioStream::kRead), nullptr);
        ASSERT_EQ(fade->read(801, mixed->data()), 801);
        EXPECT_TRUE(fade->close());
    }
    EXPECT_EQ(c, d);
    EXPECT_EQ(out->getXMax(), 1.0);
    EXPECT_EQ(shape->getXMax(), 1.0);
}

} // namespace curvestreams_test
