// Time values as text: the display formats, what they show, what typing gives, the display offsets,
// lengths, and input that is not a time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/object/fstring.h"
#include "transport/time/itimedisplaysettings.h"
#include "transport/time/tdifftimevalue.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttimedisplayformats.h"
#include "transport/time/ttimefields.h"
#include "transport/time/ttimevalue.h"

namespace displayformats_test {

namespace {

// A musical domain at 120 quarter notes per minute (1 s = 960 ticks) in a signature of choice.
TTimeDomain musicalDomain(int32_t numerator = 4, int32_t denominator = 4)
{
    const auto tempo = Orvantide::IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(120.0f));
    const auto signature =
        Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(numerator, denominator));
    return TTimeDomain(tempo.get(), signature.get());
}

// A domain of a stored format code.
TTimeDomain domainOf(int32_t code)
{
    const auto format = static_cast<TTimeDomain::Format>(code);
    return format == TTimeDomain::kMusical ? musicalDomain() : TTimeDomain(format, 44100.0);
}

std::string textOf(const TTimeValueBase& value)
{
    Orvantide::String text;
    value.toString(text);
    return text.getText();
}

std::string alternateTextOf(const TTimeValueBase& value)
{
    Orvantide::String text;
    value.toStringAlternate(text);
    return text.getText();
}

double seconds(const TTimeValue& value)
{
    return value.getTime().getSeconds();
}

// Subframes shown for the life of the object.
class ShownSubframes {
public:
    ShownSubframes() : m_old(getTimeDisplayOptions()) { setTimeDisplayOptions(m_old | kShowSubframes); }
    ~ShownSubframes() { setTimeDisplayOptions(m_old); }

private:
    int32_t m_old;
};

class TimeValueText : public testing::Test {
protected:
    void SetUp() override
    {
        setTimeDisplayOptions(0);
        gUserFrameRate = 60;
    }
};

} // namespace

TEST_F(TimeValueText, ShowsOneAndAHalfSecondsInEveryFormat)
{
    const char* const expected[TTimeDomain::kFormatCount] = {
        "1.04.01.000", "0:00:01.500", "0:00:01:12", "0:00:01:12", "0:00:01:14", "0:00:01:15",
        "0:00:01;14",  "0:00:01;15",  "0'36",       "2+04",       "66150",      "0.00.01.30",
        "0.00.01.11",  "0.00.01.12",  "0.00.01.29", "0.00.01.30",
    };
    for (int32_t format = 0; format < TTimeDomain::kFormatCount; ++format) {
        const TTimeValue value(TTime(domainOf(format), TTime(gSecondsDomain, 1.5)), false);
        EXPECT_EQ(textOf(value), expected[format]) << "format " << format;
    }
}

TEST_F(TimeValueText, NamesTheFormats)
{
    const char* const names[TTimeDomain::kFormatCount] = {
        "Bars+Beats", "Seconds",          "24 fps",           "25 fps",     "29.97 fps", "30 fps",
        "29.97 dfps", "30 dfps",          "Feet+Frames 16mm", "Feet+Frames 35mm", "Samples", "60 fps (User)",
        "23.9 fps",   "24.9 fps",         "59.9 fps",         "60 fps",
    };
    for (int32_t format = 0; format < TTimeDomain::kFormatCount; ++format)
        EXPECT_STREQ(getTimeFormatName(static_cast<TTimeDomain::Format>(format)), names[format]) << format;
    gUserFrameRate = 48;
    EXPECT_STREQ(getTimeFormatName(TTimeDomain::kUserFrames), "48 fps (User)");
    for (const int32_t unknown : {-1, 16, 1000, std::numeric_limits<int32_t>::min()})
        EXPECT_STREQ(getTimeFormatName(static_cast<TTimeDomain::Format>(unknown)), "") << unknown;
}

TEST_F(TimeValueText, ShowsSecondsWithDaysAndSigns)
{
    struct Case {
        double seconds;
        bool duration;
        bool compact;
        const char* text;
    };
    const Case cases[] = {
        {1.5, false, false, "0:00:01.500"},     {1.5, false, true, "1.500"},
        {3725.25, false, false, "1:02:05.250"}, {90000.0, false, false, "1 01:00:00.000"},
        {-1.0, false, false, "-1 23:59:59.000"}, {-1.0, true, false, "-0:00:01.000"},
        {90.0, true, true, "1:30.000"},
    };
    for (const auto& c : cases) {
        TTimeValue value(TTime(gSecondsDomain, c.seconds), true);
        value.setDuration(c.duration);
        value.setCompact(c.compact);
        EXPECT_EQ(textOf(value), c.text) << c.seconds;
    }
}

TEST_F(TimeValueText, ShowsSubframesOnlyWhenTheProgramShowsThem)
{
    struct Case {
        int32_t format;
        const char* hidden;
        const char* shown;
    };
    const Case cases[] = {
        {3, "0:00:01:12", "0:00:01:12.40"},
        {6, "0:00:01;14", "0:00:01;14.76"},
        {9, "2+04", "2+04:0"},
        {1, "0:00:01.500", "0:00:01.500"},
    };
    for (const auto& c : cases) {
        TTimeValue value(TTime(domainOf(c.format), TTime(gSecondsDomain, 1.5)), false);
        EXPECT_EQ(textOf(value), c.hidden) << c.format;
        {
            ShownSubframes shown;
            EXPECT_EQ(textOf(value), c.shown) << c.format;
            value.setHideSubframes(true);
            EXPECT_EQ(textOf(value), c.hidden) << c.format << " with the value's own option";
        }
    }
}

TEST_F(TimeValueText, ShowsSamplesPaddedToFourDigits)
{
    struct Case {
        double samples;
        const char* text;
    };
    const Case cases[] = {{44100, "44100"}, {12, "0012"}, {-5, "-0005"}, {0, "0000"}, {-0.3, "0000"}};
    for (const auto& c : cases) {
        const TTimeValue value(TTime(TTimeDomain(TTimeDomain::kSamples, 44100.0), c.samples), true);
        EXPECT_EQ(textOf(value), c.text) << c.samples;
    }
}

TEST_F(TimeValueText, ShowsBarsAndTheirCompactForm)
{
    TTimeValue value(TTime(musicalDomain(), 0.0), false);
    EXPECT_EQ(textOf(value), "1.01.01.000");
    EXPECT_EQ(alternateTextOf(value), "1.1.1.0");
    EXPECT_FALSE(value.isCompact()) << "the alternate text leaves the option as it was";
    ASSERT_TRUE(value.setValueInUnits(99999.0 * 1920.0 + 480.0 + 130.0));
    EXPECT_EQ(textOf(value), "100000.02.02") << "bar 100000 and later hide the ticks";
}

TEST_F(TimeValueText, ParsesTypedTimes)
{
    struct Case {
        int32_t format;
        bool subframes;
        const char* text;
        double units;
    };
    const Case cases[] = {
        {1, false, "1:30", 1.030},
        {1, false, "0:01:30.000", 90.0},
        {1, false, "1 00:00:00.000", 86400.0},
        {1, false, "1::30", 60.030},
        {1, false, "no digits", 0.0},
        {1, false, "-5.000", -5.0},
        {1, false, "-1 23:59:55.000", -5.0},
        {3, false, "-0:00:01:12", -37.0},
        {3, false, "1:00:00:00", 90000.0},
        {3, true, "1:00:00:00", 1500.0},
        {0, false, "5", 4 * 1920.0},
        {0, false, "5.2", 4 * 1920.0 + 480.0},
        {0, false, "3.4.2.60", 2 * 1920.0 + 3 * 480.0 + 120.0 + 60.0},
        {0, false, "123456", 12344 * 1920.0 + 5 * 480.0},
        {0, false, "5..", 4 * 1920.0},
        {10, false, "44,100", 44100.0},
        {10, false, "-12", -12.0},
        {8, false, "2'10", 90.0},
        {9, false, "2+04", 144.0},
    };
    for (const auto& c : cases) {
        const int32_t old = getTimeDisplayOptions();
        setTimeDisplayOptions(c.subframes ? kShowSubframes : 0);
        TTimeValue value(domainOf(c.format), true);
        value.setString(c.text);
        setTimeDisplayOptions(old);
        EXPECT_NEAR(value.getValueInUnits(), c.units, 1e-9) << "'" << c.text << "' in format " << c.format;
    }
}

TEST_F(TimeValueText, TextShownTypesBackToTheSameTime)
{
    // Under a day of drop-frame labels: a day of a fractional frame rate is not a whole number of
    // frames, and a day of drop-frame labels is shorter than a day.
    const double times[] = {0.0, 1.5, 59.999, 3725.25, 86000.0};
    for (int32_t format = 0; format < TTimeDomain::kFormatCount; ++format) {
        for (const double time : times) {
            TTimeValue value(TTime(domainOf(format), TTime(gSecondsDomain, time)), false);
            // Whole units of the format, so that the text holds all of the time.
            const double unit = format == 9 ? 4.0 : 1.0; // quarter frames are hidden
            ASSERT_TRUE(value.setValueInUnits(std::floor(value.getValueInUnits() / unit) * unit));
            TTimeValue typed(domainOf(format), false);
            typed.setString(textOf(value).c_str());
            EXPECT_EQ(typed.getValueInUnits(), value.getValueInUnits())
                << "'" << textOf(value) << "' in format " << format;
        }
    }
}

TEST_F(TimeValueText, ClampsToTheLimits)
{
    TTimeValue value(gSecondsDomain, false);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 31536000);
    value.setString("-5.000");
    EXPECT_EQ(value.getValueInUnits(), 0.0);
    TTimeValue samples(TTimeDomain(TTimeDomain::kSamples, 44100.0), false);
    samples.setString("-12");
    EXPECT_EQ(samples.getValueInUnits(), 0.0);
    samples.setString("123456789012345678901234567890");
    EXPECT_EQ(samples.getValueInUnits(), 31536000.0 * 44100.0);

    TTimeValue negative(gSecondsDomain, true);
    EXPECT_EQ(negative.getMin(), -31536000);
    ASSERT_TRUE(negative.setTime(TTime(gSecondsDomain, 1e12)));
    EXPECT_EQ(negative.getValueInUnits(), 31536000.0);

    value.setMaximumValue(10.0);
    ASSERT_TRUE(value.setValueInUnits(20.0));
    EXPECT_EQ(value.getValueInUnits(), 10.0);
    value.setMinimumValue(15.0);
    EXPECT_EQ(value.getMaximumValue(), 15.0) << "the maximum rises to a new minimum above it";
    EXPECT_EQ(value.getValueInUnits(), 15.0);
}

TEST_F(TimeValueText, RefusesTimesThatAreNotNumbers)
{
    TTimeValue value(TTime(gSecondsDomain, 2.0), true);
    EXPECT_FALSE(value.setTime(TTime(gSecondsDomain, std::nan(""))));
    EXPECT_FALSE(value.setValueInUnits(std::nan("")));
    EXPECT_EQ(value.getValueInUnits(), 2.0);
    value.setMinimumValue(std::nan(""));
    value.setMaximumValue(std::nan(""));
    EXPECT_EQ(value.getMinimumValue(), -31536000.0);
    EXPECT_EQ(value.getMaximumValue(), 31536000.0);

    ASSERT_TRUE(value.setValueInUnits(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(value.getValueInUnits(), 31536000.0);
    ASSERT_TRUE(value.setValueInUnits(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(value.getValueInUnits(), -31536000.0);

    value.setString(nullptr);
    value.setString("");
    EXPECT_EQ(value.getValueInUnits(), -31536000.0);
    const std::string longText(5000, '9');
    value.setString(longText.c_str());
    EXPECT_TRUE(std::isfinite(value.getValueInUnits()));
    EXPECT_LT(textOf(value).size(), static_cast<size_t>(TTimeValueBase::kMaxTextLength));
}

TEST_F(TimeValueText, StepsByOneUnitOrOneQuarterNote)
{
    TTimeValue secondsValue(TTime(gSecondsDomain, 1.5), false);
    secondsValue.increment();
    EXPECT_EQ(secondsValue.getValueInUnits(), 2.5);
    TTimeValue bars(TTime(musicalDomain(), 960.0), false);
    bars.increment();
    EXPECT_EQ(bars.getValueInUnits(), 1440.0);
    bars.decrement();
    bars.decrement();
    bars.decrement();
    EXPECT_EQ(bars.getValueInUnits(), 0.0) << "held at the minimum";
}

TEST_F(TimeValueText, KeepsTheInstantWhenTheDomainChanges)
{
    TTimeValue value(TTime(gSecondsDomain, 1.5), false);
    value.setDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    EXPECT_EQ(value.getValueInUnits(), 72000.0);
    EXPECT_EQ(value.getMaximumValue(), 31536000.0 * 48000.0);
    EXPECT_EQ(value.getValue(), 72000);
}

// --- display offsets

namespace {

class FakeDisplaySettings : public ITimeDisplaySettings {
public:
    FakeDisplaySettings(double offset, int32_t bars) : m_offset(offset), m_bars(bars) { install(this); }
    ~FakeDisplaySettings() { install(nullptr); }
    void getDisplayOffset(TTime& offset) override { offset = TTime(gSecondsDomain, m_offset); }
    int32_t getBarOffset() override { return m_bars; }
    CmObject* getTimeFormatParameter() override { return m_parameter; }

    CmObject* m_parameter = nullptr;

private:
    double m_offset;
    int32_t m_bars;
};

} // namespace

TEST_F(TimeValueText, AppliesDisplayOffsetsUnlessRawOrALength)
{
    FakeDisplaySettings settings(3600.0, 1);
    TTimeValue position(TTime(gSecondsDomain, 1.5), false);
    EXPECT_EQ(textOf(position), "1:00:01.500");
    position.setString("1:00:02.000");
    EXPECT_EQ(seconds(position), 2.0);
    position.setRaw(true);
    EXPECT_EQ(textOf(position), "0:00:02.000");
    position.setRaw(false);
    position.setDuration(true);
    EXPECT_EQ(textOf(position), "0:00:02.000");

    TTimeValue bars(TTime(musicalDomain(), 1440.0), false);
    EXPECT_EQ(textOf(bars), "2.04.01.000") << "the bar offset, and no seconds offset in bars";
    bars.setString("3.01.01.000");
    EXPECT_EQ(bars.getValueInUnits(), 1920.0);
}

TEST_F(TimeValueText, FollowsTheTransportDisplayFormatParameter)
{
    FakeDisplaySettings settings(0.0, 0);
    auto parameter = Orvantide::IPtr<UValue>::adopt(new UValue());
    parameter->setFlagBit12(true); // tells its dependents at once
    settings.m_parameter = parameter.get();
    FDependencies* dependencies = FDependencies::instance();

    TTimeValue value(TTime(TTimeDomain(TTimeDomain::kSamples, 44100.0), 44100.0), false);
    value.setFollowsDisplayFormat(true);
    EXPECT_EQ(dependencies->countDependents(parameter.get()), 1);
    EXPECT_EQ(textOf(value), "0:00:01.000") << "shown in the display domain (seconds without a transport)";
    value.setString("0:00:02.000");
    EXPECT_EQ(value.getValueInUnits(), 88200.0);
    {
        TTimeValue copy(value);
        EXPECT_EQ(dependencies->countDependents(parameter.get()), 2);
    }
    EXPECT_EQ(dependencies->countDependents(parameter.get()), 1);

    parameter = {}; // the parameter goes away
    settings.m_parameter = nullptr;
    EXPECT_FALSE(value.followsDisplayFormat());
    EXPECT_EQ(textOf(value), "88200");
    value.setFollowsDisplayFormat(false);
}

// --- lengths

TEST_F(TimeValueText, ShowsLengthsInBarsInTheStartBarsSignature)
{
    struct Case {
        int32_t numerator;
        int32_t denominator;
        double start;
        double end;
        const char* text;
    };
    const Case cases[] = {
        {4, 4, 3 * 1920.0, 4 * 1920.0, "1.00.00.000"},
        {4, 4, 4 * 1920.0, 3 * 1920.0, "-1.00.00.000"},
        {4, 4, 480.0 + 360.0, 960.0 + 120.0, "0.00.02.000"},
        {6, 8, 120.0, 240.0, "0.00.01.000"},          // a beat of two sixteenths
        {6, 8, 240.0, 1440.0, "0.05.00.000"},
        {6, 8, 1440.0 + 130.0, 2 * 1440.0 + 10.0, "0.05.01.000"},
        {3, 2, 840.0, 1080.0, "0.00.02.000"},         // a beat of eight sixteenths
        {3, 2, 2880.0 - 10.0, 2880.0 + 960.0, "0.01.00.010"},
        {7, 32, 50.0, 70.0, "0.00.00.020"},           // a beat shorter than a sixteenth
        {7, 32, 50.0, 60.0 * 7 + 10.0, "0.06.00.020"},
    };
    for (const auto& c : cases) {
        TDiffTimeValue length(musicalDomain(c.numerator, c.denominator), c.start, c.end);
        EXPECT_EQ(textOf(length), c.text) << c.numerator << "/" << c.denominator << " from " << c.start
                                          << " to " << c.end;
    }
}

TEST_F(TimeValueText, TypedLengthsMoveTheEndInTheStartBarsSignature)
{
    struct Case {
        int32_t numerator;
        int32_t denominator;
        double start;
        const char* text;
        double end;
    };
    const Case cases[] = {
        {4, 4, 3 * 1920.0, "1.00.00.000", 4 * 1920.0},
        {4, 4, 3 * 1920.0, "-1.00.00.000", 2 * 1920.0},
        {6, 8, 120.0, "0.00.01.000", 240.0},
        {6, 8, 1200.0, "0.01.00.000", 1440.0},
        {6, 8, 0.0, "0.03.01.000", 840.0},
        {3, 2, 840.0, "0.00.02.000", 1080.0},
        {3, 2, 0.0, "2", 2 * 2880.0},
    };
    for (const auto& c : cases) {
        TDiffTimeValue length(musicalDomain(c.numerator, c.denominator), c.start, c.start);
        length.setString(c.text);
        EXPECT_EQ(length.getEnd().getValue(), c.end) << c.text << " in " << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TimeValueText, LengthsShownTypeBackToTheSameEnd)
{
    const int32_t signatures[][2] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}, {3, 2}, {5, 16}, {7, 32}};
    for (const auto& s : signatures) {
        for (double start = 0.0; start < 6000.0; start += 737.0) {
            for (double end = 0.0; end < 9000.0; end += 1013.0) {
                TDiffTimeValue length(musicalDomain(s[0], s[1]), start, end);
                const std::string text = textOf(length);
                TDiffTimeValue typed(musicalDomain(s[0], s[1]), start, start);
                typed.setString(text.c_str());
                EXPECT_EQ(typed.getEnd().getValue(), end)
                    << s[0] << "/" << s[1] << " from " << start << " shows " << text;
            }
        }
    }
}

TEST_F(TimeValueText, ShowsAndTypesLinearLengths)
{
    TDiffTimeValue length(gSecondsDomain, 10.0, 100.0);
    EXPECT_EQ(textOf(length), "0:01:30.000");
    length.setString("0:00:05.000");
    EXPECT_EQ(length.getEnd().getValue(), 15.0);
    length.increment();
    EXPECT_DOUBLE_EQ(length.getEnd().getValue(), 15.001);
    TDiffTimeValue backwards(gSecondsDomain, 10.0, 9.0);
    EXPECT_EQ(textOf(backwards), "-0:00:01.000");
    TDiffTimeValue frames(TTimeDomain(TTimeDomain::kFrames25, 44100.0), 0.0, 30.0);
    frames.increment();
    EXPECT_EQ(frames.getEnd().getValue(), 31.0);
}

TEST_F(TimeValueText, LengthsWithoutASignatureTrackStayPut)
{
    TDiffTimeValue length(TTimeDomain(nullptr, nullptr), 0.0, 0.0);
    EXPECT_EQ(textOf(length), "0.00.00.000");
    length.setString("1.00.00.000");
    EXPECT_EQ(length.getEnd().getValue(), 0.0);
}

// --- the preference

namespace {
int32_t s_redraws = 0;
void countRedraw()
{
    ++s_redraws;
}
} // namespace

TEST_F(TimeValueText, SubframePreferenceRedrawsOnlyWhenItChanges)
{
    setRedrawTimeDisplaysHook(&countRedraw);
    s_redraws = 0;
    setShowTimecodeSubframes(true);
    EXPECT_TRUE(getShowTimecodeSubframes());
    setShowTimecodeSubframes(true);
    EXPECT_EQ(s_redraws, 1);
    setShowTimecodeSubframes(false);
    EXPECT_EQ(s_redraws, 2);
    EXPECT_EQ(getTimeDisplayOptions(), 0);
    setRedrawTimeDisplaysHook(nullptr);
}

}  // namespace displayformats_test
