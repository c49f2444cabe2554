#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "transport/tests/formatprint.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimefields.h"

namespace timevalues_test {

using Orvantide::IPtr;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 4/4 musical domain at a tempo, holding its own tracks.
struct Musical {
    explicit Musical(float tempo = 120.0f, int32_t numerator = 4, int32_t denominator = 4)
        : tempoTrack(IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(tempo))),
          signatureTrack(IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(numerator, denominator))),
          domain(tempoTrack.get(), signatureTrack.get())
    {
    }
    IPtr<TSingleTempoTrack> tempoTrack;
    IPtr<TFixedSignatureTrack> signatureTrack;
    TTimeDomain domain;
};

// Codes as the oracle's tables and stored files give them.
TTimeDomain::Format formatCode(int32_t code)
{
    return static_cast<TTimeDomain::Format>(code);
}

TTimeDomain linear(TTimeDomain::Format format, double rate = 44100.0)
{
    TTimeDomain d;
    EXPECT_TRUE(d.setFormat(format, rate)) << static_cast<int32_t>(format);
    return d;
}

int64_t ulpDistance(double a, double b)
{
    if (a == b)
        return 0;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
        return std::numeric_limits<int64_t>::max();
    int64_t ia = 0;
    int64_t ib = 0;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    return ia > ib ? ia - ib : ib - ia;
}

double parseRate(const std::string& text)
{
    const size_t slash = text.find('/');
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// The domain a table row names: code, units per second, tempo for the musical code.
TTimeDomain rowDomain(int32_t code, const std::string& rate, const Musical& musical)
{
    if (formatCode(code) == TTimeDomain::kMusical)
        return musical.domain;
    return linear(formatCode(code), formatCode(code) == TTimeDomain::kSamples ? parseRate(rate) : 44100.0);
}

} // namespace

// ---- conversions -------------------------------------------------------------------------------

TEST(TimeConversion, MatchesExactFractions)
{
    std::ifstream in(std::string(WS_TEST_DATA) + "/conversions.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int32_t rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int32_t src = 0, dst = 0, ulps = 0;
        std::string srcRate, dstRate, tempoText, inputText, expectedText;
        fields >> src >> srcRate >> dst >> dstRate >> tempoText >> inputText >> expectedText >> ulps;
        const Musical musical(static_cast<float>(std::strtod(tempoText.c_str(), nullptr)));
        const TTimeDomain from = rowDomain(src, srcRate, musical);
        const TTimeDomain to = rowDomain(dst, dstRate, musical);
        const double input = std::strtod(inputText.c_str(), nullptr);
        const double expected = std::strtod(expectedText.c_str(), nullptr);
        const double got = from.convert(to, input);
        EXPECT_LE(ulpDistance(got, expected), ulps) << line << "\n got " << got << " expected " << expected;
        ++rows;
    }
    EXPECT_GT(rows, 800);
}

TEST(TimeConversion, KnownValues)
{
    const TTimeDomain samples = linear(TTimeDomain::kSamples, 44100.0);
    EXPECT_EQ(gSecondsDomain.convert(samples, 1.5), 66150.0);
    EXPECT_EQ(samples.convert(gSecondsDomain, 66150.0), 1.5);
    // A rounded period would give 335.99999999999994 here.
    EXPECT_EQ(gSecondsDomain.convert(linear(TTimeDomain::kSamples, 48000.0), 0.007), 336.0);

    const Musical musical;
    EXPECT_EQ(musical.domain.convert(gSecondsDomain, 480.0), 0.5);
    EXPECT_EQ(gSecondsDomain.convert(musical.domain, 1.0), 960.0);
    EXPECT_EQ(samples.convert(musical.domain, 44100.0), 960.0);

    const TTime t(samples, 22050.0);
    EXPECT_EQ(t.getValueIn(musical.domain), 480.0);
    EXPECT_TRUE(t == TTime(gSecondsDomain, 0.5));
    EXPECT_TRUE(t < TTime(musical.domain, 481.0));
}

TEST(TimeConversion, ZeroNeedsNoTrack)
{
    const TTimeDomain bare(static_cast<Orvantide::ITempoTrack*>(nullptr), nullptr);
    ASSERT_TRUE(bare.isMusical());
    const Musical musical;
    for (int32_t code = 1; code < TTimeDomain::kFormatCount; ++code) {
        const TTimeDomain d = linear(formatCode(code));
        EXPECT_EQ(d.convert(bare, 0.0), 0.0) << code;
        EXPECT_EQ(bare.convert(d, 0.0), 0.0) << code;
        EXPECT_EQ(musical.domain.convert(d, 0.0), 0.0) << code;
    }
    // Anything else through a musical domain without its tempo track is not a number, never a guess.
    EXPECT_TRUE(std::isnan(bare.convert(gSecondsDomain, 480.0)));
    EXPECT_TRUE(std::isnan(gSecondsDomain.convert(bare, 1.0)));
}

TEST(TimeConversion, NonFiniteValuesPassThroughAndCompareFalse)
{
    const TTimeDomain samples = linear(TTimeDomain::kSamples, 48000.0);
    EXPECT_TRUE(std::isnan(gSecondsDomain.convert(samples, kNaN)));
    EXPECT_EQ(gSecondsDomain.convert(samples, kInf), kInf);
    EXPECT_EQ(gSecondsDomain.convert(samples, -kInf), -kInf);

    const TTime nan(gSecondsDomain, kNaN);
    const TTime one(gSecondsDomain, 1.0);
    EXPECT_FALSE(nan == one);
    EXPECT_FALSE(nan < one);
    EXPECT_FALSE(nan >= one);
    EXPECT_FALSE(one <= nan);
    EXPECT_FALSE(nan == nan);
}

// ---- domains -----------------------------------------------------------------------------------

TEST(TimeDomain, FormatsAndRates)
{
    TTimeDomain d;
    EXPECT_EQ(d.getFormat(), TTimeDomain::kSeconds);
    EXPECT_TRUE(d.setFormat(TTimeDomain::kMusical, 44100.0));
    EXPECT_EQ(d.getFormat(), TTimeDomain::kSeconds); // code 0 gives seconds, not a musical domain
    EXPECT_EQ(d.getPeriod(), 1.0);

    EXPECT_DOUBLE_EQ(TTimeDomain::framesPerSecond(formatCode(4)), 30000.0 / 1001.0);
    EXPECT_EQ(TTimeDomain::framesPerSecond(formatCode(9)), 96.0);
    for (int32_t code : {0, 1, 10, 16, -1})
        EXPECT_EQ(TTimeDomain::framesPerSecond(formatCode(code)), 1.0) << code;
    for (int32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(TTimeDomain::isDropFrame(formatCode(code)), code == 6 || code == 7) << code;
        EXPECT_EQ(TTimeDomain::isFractionalRate(formatCode(code)),
                  code == 4 || code == 6 || code == 12 || code == 13 || code == 14)
            << code;
    }

    ASSERT_TRUE(d.setFormat(TTimeDomain::kSamples, 96000.0));
    for (double bad : {0.0, -44100.0, kNaN, kInf}) {
        EXPECT_FALSE(d.setFormat(TTimeDomain::kSamples, bad)) << bad;
        EXPECT_EQ(d.getRate(), 96000.0); // unchanged
    }
    EXPECT_FALSE(d.setFormat(formatCode(16), 1.0));
    EXPECT_FALSE(d.setFormat(formatCode(-1), 1.0));
    EXPECT_EQ(d.getFormat(), TTimeDomain::kSamples);

    EXPECT_EQ(linear(TTimeDomain::kSamples, 44100.0), linear(TTimeDomain::kSamples, 44100.0));
    EXPECT_NE(linear(TTimeDomain::kSamples, 44100.0), linear(TTimeDomain::kSamples, 48000.0));
    EXPECT_NE(linear(TTimeDomain::kFrames30),
              linear(TTimeDomain::kFrames30Drop)); // same rate, different numbering
}

TEST(TimeDomain, HoldsOneReferencePerCopy)
{
    auto tempo = IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(100.0f));
    auto signature = IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack);
    {
        TTimeDomain a(tempo.get(), signature.get());
        EXPECT_EQ(tempo->getRefCount(), 2);
        TTimeDomain b(a);
        TTimeDomain c;
        c = b;
        c = c;
        b = std::move(a);
        EXPECT_EQ(tempo->getRefCount(), 3);
        EXPECT_EQ(signature->getRefCount(), 3);
        EXPECT_TRUE(b == c);
        EXPECT_TRUE(c.setFormat(TTimeDomain::kSamples, 44100.0));
        EXPECT_EQ(tempo->getRefCount(), 2);
        EXPECT_FALSE(c.setMusical(tempo.get(), nullptr));
        EXPECT_EQ(c.getFormat(), TTimeDomain::kSamples);
    }
    EXPECT_EQ(tempo->getRefCount(), 1);
    EXPECT_EQ(signature->getRefCount(), 1);
}

TEST(TimeDomain, InterfaceIdentifiers)
{
    struct Case {
        const uint8_t* iid;
        uint32_t words[4];
    };
    const Case cases[] = {
        {Orvantide::ITempoTrack::iid, {0x0B690540, 0xC24D11D5, 0xBECC00A0, 0xC9A636BC}},
        {Orvantide::ISignatureTrack::iid, {0x563A1D42, 0x6C144D83, 0xA7DB1CDB, 0x979367F5}},
        {Orvantide::ISignatureTrack::obsoleteIid, {0xC59B6D20, 0xC6DC11D5, 0xBECC00A0, 0xC9A636BC}},
        {IEternalTransformer::iid, {0xC1F05945, 0xA34640A5, 0xADFB0EB3, 0x71FC7E6E}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FUID(c.iid), FUID(c.words[0], c.words[1], c.words[2], c.words[3]));
}

// ---- time values -------------------------------------------------------------------------------

TEST(TimeValue, ArithmeticConvertsTheOtherOperand)
{
    const Musical musical;
    TTime t(musical.domain, 960.0);
    EXPECT_EQ(t.add(TTime(gSecondsDomain, 0.5)), 1440.0);
    EXPECT_EQ(t.subtract(TTime(linear(TTimeDomain::kSamples, 48000.0), 48000.0)), 480.0);
    EXPECT_EQ(t.plus(TTime(gSecondsDomain, 1.0)), 1440.0);
    EXPECT_EQ(t.distanceFrom(TTime(gSecondsDomain, 1.0)), -480.0);
    EXPECT_EQ(t.getValue(), 480.0);
    EXPECT_EQ(t.setTime(TTime(gSecondsDomain, 2.0)), 1920.0);

    t.changeDomain(linear(TTimeDomain::kSamples, 44100.0));
    EXPECT_EQ(t.getValue(), 88200.0);
    const TTime copy(TTimeDomain::kFrames25, 0.0, t);
    EXPECT_EQ(copy.getValue(), 50.0);
    IPtr<CmObject> clone = IPtr<CmObject>::adopt(copy.clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(*castTo<TTime>(clone.get()) == copy);
}

// ---- fields ------------------------------------------------------------------------------------

namespace {

struct SplitCase {
    int32_t code;
    double value;
    uint16_t flags; // duration etc.
    std::vector<int64_t> fields;
    bool negative;
};

} // namespace

TEST(TimeFields, SplitsAndJoinsLinearTimes)
{
    const SplitCase cases[] = {
        {1, 1.5, 0, {0, 0, 0, 1, 500}, false},
        {1, -1.0, 0, {1, 23, 59, 59, 0}, true}, // the time of day on the day before
        {1, -1.0, TTimeFields::kDuration, {0, 0, 0, 1, 0}, true},
        {1, 90061.001, 0, {1, 1, 1, 1, 1}, false},
        {1, -86400.0, 0, {1, 0, 0, 0, 0}, true},
        {1, 0.0004, 0, {0, 0, 0, 0, 0}, false},
        {2, 10.9995, 0, {0, 0, 0, 0, 11, 0}, false}, // subframes round up into the frame
        {3, 25.0 * 3600 + 12.5, 0, {0, 1, 0, 0, 12, 40}, false},
        {8, -41.0, 0, {1, 1}, true},
        {9, 16.0 * 4 * 2 + 4 * 3 + 2, 0, {2, 3, 2}, false},
        {10, -0.3, 0, {0}, true},
        {10, 1e6 + 0.5, 0, {1000001}, false},
    };
    for (const SplitCase& c : cases) {
        const TTime time(formatCode(c.code), 44100.0, c.value);
        TTimeFields fields(formatCode(c.code));
        fields.setFlags(c.flags);
        ASSERT_TRUE(fields.split(time)) << c.code << " " << c.value;
        EXPECT_EQ(fields.isNegative(), c.negative) << c.code << " " << c.value;
        ASSERT_EQ(fields.fieldCount(), static_cast<int32_t>(c.fields.size())) << c.code;
        for (int32_t i = 0; i < fields.fieldCount(); ++i)
            EXPECT_EQ(fields.getField(i), c.fields[static_cast<size_t>(i)]) << c.code << " " << c.value << " field " << i;
    }
    // Joining gives the split value back where the fields resolve it.
    for (double v : {-1.0, 1.5, -3725.25, 86399.5, 200000.125}) {
        for (uint16_t flags : {uint16_t(0), uint16_t(TTimeFields::kDuration)}) {
            TTime time(gSecondsDomain, v);
            TTimeFields fields(TTimeDomain::kSeconds);
            fields.setFlags(flags);
            ASSERT_TRUE(fields.split(time));
            time.setValue(12345.0);
            ASSERT_TRUE(fields.join(time));
            EXPECT_DOUBLE_EQ(time.getValue(), v) << v << " flags " << flags;
        }
    }
}

TEST(TimeFields, SampleSignWithoutMagnitudeShowsNoMinus)
{
    TTimeFields fields(TTime(TTimeDomain::kSamples, 44100.0, -0.3));
    EXPECT_TRUE(fields.isNegative());
    EXPECT_EQ(fields.getField(0), 0);
    EXPECT_FALSE(fields.showsMinus());
}

TEST(TimeFields, DropFrameLabels)
{
    struct Case {
        double frames;
        int64_t label;
        std::vector<int64_t> fields; // days, h, m, s, frames, subframes
    };
    const Case cases[] = {
        {1800.0, 1802, {0, 0, 1, 0, 2, 0}},
        {17982.0, 18000, {0, 0, 10, 0, 0, 0}},
        {108000.0, 108108, {0, 1, 0, 3, 18, 0}},
        {1799.5, 1799, {0, 0, 0, 59, 29, 40}},
    };
    for (const Case& c : cases) {
        const TTime time(TTimeDomain::kFrames2997Drop, 0.0, c.frames);
        TTimeFields fields(time);
        int64_t units = 0;
        ASSERT_TRUE(fields.toUnits(c.frames, units));
        EXPECT_EQ(units / 80, c.label) << c.frames;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(fields.getField(i), c.fields[static_cast<size_t>(i)]) << c.frames << " field " << i;
        TTime back(TTimeDomain::kFrames2997Drop, 0.0, 0.0);
        ASSERT_TRUE(fields.join(back));
        EXPECT_EQ(back.getValue(), c.frames);
    }
}

TEST(TimeFields, DropFrameCountsMatchTheLabelRule)
{
    // The label rule stated step by step (2 labels skipped each minute but every tenth), against the
    // counts the fields make, over three hours of frames.
    auto labelOf = [](int64_t f) {
        int64_t r = f, l = f;
        while (r > 108000) { r -= 107892; l += 108; }
        while (r >= 17982) { r -= 17982; l += 18; }
        while (r >= 1800) { r -= 1798; l += 2; }
        return l;
    };
    auto frameOf = [](int64_t l) {
        int64_t r = l, f = l;
        while (r > 108000) { r -= 108000; f -= 108; }
        while (r > 18000) { r -= 18000; f -= 18; }
        while (r > 1800) { r -= 1800; f -= 2; }
        return f;
    };
    TTimeFields fields(TTimeDomain::kFrames30Drop);
    for (int64_t f = 0; f < 3 * 108000; f += 7) {
        int64_t units = 0;
        ASSERT_TRUE(fields.toUnits(static_cast<double>(f), units));
        ASSERT_EQ(units, labelOf(f) * 80) << f;
        ASSERT_EQ(fields.fromUnits(units), static_cast<double>(frameOf(units / 80))) << f;
    }
    // A length of years counts without walking minute by minute.
    int64_t units = 0;
    ASSERT_TRUE(fields.toUnits(1e13, units));
    EXPECT_GT(units, 0);
}

TEST(TimeFields, MusicalSplitRoundsToTheNearestTick)
{
    const Musical musical;
    struct Case {
        double ticks;
        int64_t bar, beat, sixteenth, tick; // as shown, counting from 1
    };
    const Case cases[] = {
        {479.6, 1, 2, 1, 0},
        {479.4, 1, 1, 4, 119},
        {479.5, 1, 1, 4, 119},
        {1920.0 * 3 + 480 * 2 + 120 * 3 + 7, 4, 3, 4, 7},
    };
    for (const Case& c : cases) {
        TTimeFields fields(TTime(musical.domain, c.ticks));
        EXPECT_EQ(fields.getDisplayField(0), c.bar) << c.ticks;
        EXPECT_EQ(fields.getDisplayField(1), c.beat) << c.ticks;
        EXPECT_EQ(fields.getDisplayField(2), c.sixteenth) << c.ticks;
        EXPECT_EQ(fields.getDisplayField(3), c.tick) << c.ticks;
    }
    // One tick before the start: bar -1 (stored as its magnitude), last beat, sixteenth and tick.
    TTimeFields before(TTime(musical.domain, -1.0));
    EXPECT_TRUE(before.isNegative());
    EXPECT_EQ(before.getField(0), 1);
    EXPECT_EQ(before.getField(1), 3);
    EXPECT_EQ(before.getField(2), 3);
    EXPECT_EQ(before.getField(3), 119);

    // Without a signature track the fields are left alone and the split says so.
    TTimeFields fields(TTimeDomain::kMusical);
    fields.setField(0, 7);
    EXPECT_FALSE(fields.split(TTime(TTimeDomain(musical.tempoTrack.get(), nullptr), 480.0)));
    EXPECT_EQ(fields.getField(0), 7);
}

TEST(TimeFields, MusicalJoinOfZeroBeatAndSixteenth)
{
    const Musical musical;
    TTime time(musical.domain, 0.0);
    TTimeFields fields(TTimeDomain::kMusical);
    auto joinShown = [&](int64_t bar, int64_t beat, int64_t sixteenth, int64_t tick) {
        fields.setDisplayField(0, bar);
        fields.setDisplayField(1, beat);
        fields.setDisplayField(2, sixteenth);
        fields.setDisplayField(3, tick);
        EXPECT_TRUE(fields.join(time));
        return time.getValue();
    };
    EXPECT_EQ(joinShown(3, 0, 0, 0), 3840.0);             // both 0: the bar's first beat and sixteenth
    EXPECT_EQ(joinShown(3, 0, 1, 0), 3840.0 - 480.0);     // beat 0 alone reaches into the bar before
    EXPECT_EQ(joinShown(3, 1, 0, 0), 3840.0 - 120.0);     // sixteenth 0 alone reaches into the beat before
    EXPECT_EQ(joinShown(2, 3, 2, 5), 1920.0 + 960 + 120 + 5);

    TTime linearTime(gSecondsDomain, 4.0);
    EXPECT_FALSE(fields.join(linearTime)); // codes differ
    EXPECT_EQ(linearTime.getValue(), 4.0);
}

TEST(TimeFields, VisibleFields)
{
    TTimeFields bars(TTimeDomain::kMusical);
    int32_t first = -1, last = -1;
    bars.visibleRange(false, first, last);
    EXPECT_EQ(last, 3);
    bars.setField(0, 99999);
    bars.visibleRange(false, first, last);
    EXPECT_EQ(last, 2); // no room for ticks

    TTimeFields frames(TTime(TTimeDomain::kFrames25, 0.0, 25.5));
    gTimeDisplayOptions = 0;
    frames.visibleRange(false, first, last);
    EXPECT_EQ(first, 1); // days of 0 skipped
    EXPECT_EQ(last, 4);  // subframes hidden
    gTimeDisplayOptions = kShowSubframes;
    frames.visibleRange(true, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    frames.setFlags(TTimeFields::kHideLeadingZeros);
    frames.visibleRange(false, first, last);
    EXPECT_EQ(first, 3); // hours and minutes of 0 go too
    gTimeDisplayOptions = 0;

    EXPECT_EQ(frames.separatorAfter(0), ' ');
    EXPECT_EQ(frames.separatorAfter(4), '.');
    EXPECT_EQ(frames.separatorAfter(5), '\0');
    EXPECT_FALSE(frames.isZeroPadded(1));
    EXPECT_TRUE(frames.isZeroPadded(2));
    EXPECT_EQ(TTimeFields(TTimeDomain::kSamples).fieldWidth(0), 10);
}

TEST(TimeFields, StepFieldCrossesZeroWithTheSign)
{
    TTimeFields samples(TTime(TTimeDomain::kSamples, 44100.0, 5.0));
    samples.stepField(0, -7);
    EXPECT_TRUE(samples.isNegative());
    EXPECT_EQ(samples.getField(0), 2);
    samples.stepField(0, -2); // on a negative time a step down moves toward zero
    EXPECT_EQ(samples.getField(0), 4);
    samples.stepField(0, 4);
    EXPECT_EQ(samples.getField(0), 0);
    EXPECT_FALSE(samples.isNegative());

    TTimeFields seconds(TTime(gSecondsDomain, 3.0));
    seconds.stepField(3, 100); // no carry
    EXPECT_EQ(seconds.getField(3), 103);
    seconds.stepField(0, std::numeric_limits<int64_t>::min()); // refused, not overflowed
    EXPECT_EQ(seconds.getField(0), 0);
}

TEST(TimeFields, RefusesValuesThatCannotBeSplit)
{
    const Musical musical;
    for (int32_t code : {1, 2, 6, 8, 9, 10}) {
        for (double v : {kNaN, kInf, -kInf, 1e300}) {
            TTimeFields fields(formatCode(code));
            fields.setField(1, 5);
            EXPECT_FALSE(fields.split(TTime(formatCode(code), 44100.0, v))) << code << " " << v;
            EXPECT_EQ(fields.getField(1), 0);
            EXPECT_FALSE(fields.isNegative());
        }
    }
    TTimeFields fields(TTimeDomain::kMusical);
    EXPECT_FALSE(fields.split(TTime(musical.domain, kNaN)));
    EXPECT_FALSE(fields.split(TTime(musical.domain, 1e300)));
}

TEST(TimeFields, JoinRefusesFieldsThatOverflow)
{
    TTime time(gSecondsDomain, 7.0);
    TTimeFields fields(TTimeDomain::kSeconds);
    fields.setField(1, std::numeric_limits<int64_t>::max() / 2);
    EXPECT_FALSE(fields.join(time));
    EXPECT_EQ(time.getValue(), 7.0);
    TTime film(TTimeDomain::kFilm16mm, 0.0, 7.0);
    TTimeFields feet(TTimeDomain::kFilm16mm);
    feet.setField(0, std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(feet.join(film));
    EXPECT_EQ(film.getValue(), 7.0);
}

// toFields used to drop the sign, so that -1 s came back as 47:59:59.
TEST(TimeFields, ToFieldsAndBackKeepsTheSign)
{
    const Musical musical;
    struct Case {
        TTimeDomain domain;
        double value;
    };
    const Case cases[] = {
        {gSecondsDomain, -1.0},
        {gSecondsDomain, -90061.5},
        {gSecondsDomain, 3725.25},
        {linear(TTimeDomain::kFrames25), -100.5},
        {linear(TTimeDomain::kFrames30Drop), -18000.0},
        {linear(TTimeDomain::kFilm16mm), -5.0},  // feet of 0: the sign rides on the frames
        {linear(TTimeDomain::kFilm35mm), -70.0},
        {linear(TTimeDomain::kSamples), -123456.0},
        {musical.domain, -2400.0},
        {musical.domain, 10000.0},
    };
    for (const Case& c : cases) {
        const TTime time(c.domain, c.value);
        int64_t fields[TTime::kFieldCount];
        ASSERT_TRUE(time.toFields(fields)) << c.value;
        double back = 0.0;
        ASSERT_TRUE(time.fromFields(fields, back)) << c.value;
        EXPECT_DOUBLE_EQ(back, c.value) << "code " << c.domain.getFormat();
    }
    int64_t fields[TTime::kFieldCount];
    ASSERT_TRUE(TTime(gSecondsDomain, -1.0).toFields(fields));
    EXPECT_EQ(fields[0], -1); // the day before ...
    EXPECT_EQ(fields[1], 23); // ... at 23:59:59
    EXPECT_FALSE(TTime(gSecondsDomain, kNaN).toFields(fields));
}

// ---- the fixed signature -----------------------------------------------------------------------

TEST(FixedSignature, BarPositions)
{
    TFixedSignatureTrack track(3, 4);
    struct Case {
        double ticks;
        int64_t bar;
        int32_t beat;
        double tick;
        int64_t barStart;
    };
    const Case cases[] = {
        {0.0, 0, 0, 0.0, 0},
        {1439.0, 0, 2, 479.0, 0},
        {1440.5, 1, 0, 0.5, 1440},
        {-1.0, -1, 2, 479.0, -1440},
        {-1440.0, -1, 0, 0.0, -1440},
        {-1441.0, -2, 2, 479.0, -2880},
        {2879.99999999, 2, 0, 0.0, 2880}, // within 1e-7 below a whole tick counts as that tick
    };
    for (const Case& c : cases) {
        Orvantide::BarPosition p;
        ASSERT_TRUE(track.getBarPosition(c.ticks, &p)) << c.ticks;
        EXPECT_EQ(p.bar, c.bar) << c.ticks;
        EXPECT_EQ(p.beat, c.beat) << c.ticks;
        EXPECT_NEAR(p.tick, c.tick, 1e-6) << c.ticks;
        EXPECT_EQ(p.barStart, c.barStart) << c.ticks;
        EXPECT_EQ(p.numerator, 3);
        EXPECT_NEAR(track.barsToTicks(p.bar, p.beat, p.tick), c.ticks, 1e-6);
    }
    // Before 0 the fraction is added within the beat, as the project's signature track does.
    Orvantide::BarPosition negative;
    ASSERT_TRUE(track.getBarPosition(-1.25, &negative));
    EXPECT_EQ(negative.beat, 2);
    EXPECT_DOUBLE_EQ(negative.tick, 479.25);
    EXPECT_EQ(negative.nextBarStart, 0);
    Orvantide::BarPosition p;
    EXPECT_FALSE(track.getBarPosition(kNaN, &p));
    EXPECT_FALSE(track.getBarPosition(1e300, &p));
    EXPECT_FALSE(track.setSignature(0, 4));
    EXPECT_FALSE(track.setSignature(4, 3));
    EXPECT_EQ(track.snapToBar(2000, 0, 0), 1440);
    EXPECT_EQ(track.snapToBar(2200, 0, 0), 2880);
    EXPECT_EQ(track.snapToBar(-5, 0, 0), 0);
    Orvantide::BarPosition32 narrow;
    EXPECT_FALSE(track.ticksToBars32(1e15, &narrow));
    ASSERT_TRUE(track.ticksToBars32(1440.0, &narrow));
    EXPECT_EQ(narrow.bar, 1);
}

// ---- stored forms ------------------------------------------------------------------------------

TEST(TimeStorage, AttributesRoundTrip)
{
    const Musical musical(90.0f, 6, 8);
    for (const TTime& original :
         {TTime(linear(TTimeDomain::kSamples, 96000.0), -480000.0),
          TTime(linear(TTimeDomain::kFrames2997Drop), 1800.0), TTime(musical.domain, 2400.0)}) {
        FAttributes attributes;
        TTime copy(original);
        ASSERT_TRUE(copy.storeAttributes(attributes));
        TTime restored;
        ASSERT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_EQ(restored.getValue(), original.getValue());
        EXPECT_EQ(restored.getDomain().getFormat(), original.getDomain().getFormat());
        EXPECT_EQ(restored.getSeconds(), original.getSeconds());
    }
}

TEST(TimeStorage, MusicalTimeWithoutTracksFallsBackToSecondsAndSaysSo)
{
    FAttributes attributes;
    auto domain = IPtr<FAttributes>::adopt(new FAttributes);
    (void)domain->setInt64("Type", 0);
    ASSERT_TRUE(attributes.setObject("Domain", std::move(domain)));
    (void)attributes.setDouble("Time", 1920.0);
    TTime restored(linear(TTimeDomain::kSamples), 5.0);
    EXPECT_FALSE(restored.restoreAttributes(attributes));
    EXPECT_EQ(restored.getDomain().getFormat(), TTimeDomain::kSeconds);
    EXPECT_EQ(restored.getValue(), 1920.0);

    // Tracks stored beside the sub-archive are found there.
    attributes.setObject("Tempo Track", Orvantide::IPtr<CmObject>::adopt(new TSingleTempoTrack(60.0f)));
    attributes.setObject("Signature Track", Orvantide::IPtr<CmObject>::adopt(new TFixedSignatureTrack));
    EXPECT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_TRUE(restored.getDomain().isMusical());
    EXPECT_EQ(restored.getSeconds(), 4.0);
}

TEST(TimeStorage, RefusesBadDomainRecords)
{
    struct Case {
        int64_t type;
        double period;
    };
    for (const Case& c : {Case{16, 1.0}, Case{-1, 1.0}, Case{10, 0.0}, Case{10, -1.0}, Case{2, kNaN}}) {
        FAttributes attributes;
        auto sub = IPtr<FAttributes>::adopt(new FAttributes);
        (void)sub->setInt64("Type", c.type);
        (void)sub->setDouble("Period", c.period);
        ASSERT_TRUE(attributes.setObject("Domain", std::move(sub)));
        TTimeDomain domain = linear(TTimeDomain::kSamples, 48000.0);
        EXPECT_FALSE(domain.restoreAttributes(attributes, "Domain")) << c.type << " " << c.period;
        EXPECT_EQ(domain, linear(TTimeDomain::kSamples, 48000.0));
    }
    FAttributes empty;
    TTimeDomain domain = linear(TTimeDomain::kFrames25);
    EXPECT_FALSE(domain.restoreAttributes(empty, "Domain"));
    EXPECT_EQ(domain, linear(TTimeDomain::kFrames25));
}

namespace {

std::vector<uint8_t> archiveBytes(TTime& time)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        EXPECT_TRUE(archive.writeObject(&time));
        EXPECT_EQ(archive.getError(), 0);
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<TTime> readTime(std::vector<uint8_t> bytes)
{
    FMemoryStream stream;
    stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    FObjectArchive archive(&stream, false);
    return castTo<TTime>(archive.readObject("TTime"));
}

} // namespace

TEST(TimeStorage, BinaryRoundTripAndTruncation)
{
    const Musical musical(150.0f);
    TTime times[] = {TTime(linear(TTimeDomain::kFrames23976), 1234.5), TTime(musical.domain, 7.0),
                     TTime(linear(TTimeDomain::kSamples, 22050.0), -1.0)};
    for (TTime& original : times) {
        const std::vector<uint8_t> bytes = archiveBytes(original);
        IPtr<TTime> copy = readTime(bytes);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getValue(), original.getValue());
        EXPECT_EQ(copy->getDomain().getFormat(), original.getDomain().getFormat());
        EXPECT_EQ(copy->getSeconds(), original.getSeconds());
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            IPtr<TTime> partial = readTime(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            if (partial && original.getDomain().isMusical())
                continue; // a musical record cut inside its tracks still reads, as seconds at worst
            EXPECT_FALSE(partial) << "cut at " << cut;
        }
    }
}

}  // namespace timevalues_test
