// Drop-frame timecode: every frame of a day, split into its label and joined back, against an
// independent implementation of the drop-frame numbering run in Python.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/object/fstring.h"
#include "transport/tests/formatprint.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimefields.h"
#include "transport/time/ttimevalue.h"

namespace timecode_test {

namespace {

constexpr int64_t kFramesPerDay = 24 * 107892; // 29.97 drop-frame: 17982 per ten minutes

// Labels of every frame of one day of labels, packed as h*1000000 + m*10000 + s*100 + ff,
// little-endian int32 on stdout. The textbook formula, not ours: two labels skipped every minute but
// each tenth.
const char* const kOracle = R"(
import struct, sys
out = bytearray()
for f in range(24 * 107892):
    d, m = divmod(f, 17982)
    n = f + 18 * d + (2 * ((m - 2) // 1798) if m > 1 else 0)
    ff = n % 30; s = n // 30 % 60; mi = n // 1800 % 60; h = n // 108000 % 24
    out += struct.pack('<i', h * 1000000 + mi * 10000 + s * 100 + ff)
sys.stdout.buffer.write(out)
)";

std::vector<int32_t> oracleLabels()
{
    const std::string script = testing::TempDir() + "dropframe_oracle_" + std::to_string(::getpid()) + ".py";
    {
        std::ofstream file(script);
        file << kOracle;
    }
    std::vector<int32_t> labels;
    FILE* pipe = ::popen(("python3 '" + script + "'").c_str(), "r");
    if (!pipe)
        return labels;
    int32_t label = 0;
    while (std::fread(&label, sizeof(label), 1, pipe) == 1)
        labels.push_back(label); // the test machines are little-endian, as the oracle writes
    ::pclose(pipe);
    std::remove(script.c_str());
    return labels;
}

int32_t packed(const TTimeFields& fields)
{
    return static_cast<int32_t>(fields.getField(1) * 1000000 + fields.getField(2) * 10000 +
                                fields.getField(3) * 100 + fields.getField(4));
}

} // namespace

class DropFrameDay : public testing::TestWithParam<TTimeDomain::Format> {
protected:
    static void SetUpTestSuite() { s_labels = oracleLabels(); }
    static std::vector<int32_t> s_labels;
};
std::vector<int32_t> DropFrameDay::s_labels;

TEST_P(DropFrameDay, EveryFrameSplitsToItsLabelAndJoinsBack)
{
    ASSERT_EQ(s_labels.size(), static_cast<size_t>(kFramesPerDay)) << "python3 is needed as the oracle";
    const TTimeDomain::Format format = GetParam();
    const TTimeDomain domain(format, 44100.0);
    int64_t wrong = 0;
    for (int64_t frame = 0; frame < kFramesPerDay && wrong < 10; ++frame) {
        TTime time(domain, static_cast<double>(frame));
        TTimeFields fields(format);
        ASSERT_TRUE(fields.split(time)) << frame;
        EXPECT_EQ(fields.getField(0), 0) << "frame " << frame;
        EXPECT_EQ(fields.getField(5), 0) << "frame " << frame;
        if (packed(fields) != s_labels[static_cast<size_t>(frame)]) {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << ": label " << packed(fields) << ", oracle "
                          << s_labels[static_cast<size_t>(frame)];
        }
        TTime back(domain, -1.0);
        ASSERT_TRUE(fields.join(back)) << frame;
        if (back.getValue() != static_cast<double>(frame)) {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << " joins back as " << back.getValue();
        }
    }
}

// A day of drop-frame labels ends before a day of real time (2.6 frames before it at 29.97, 86.4 s
// before it at 30): those last frames carry into the next day rather than wrap to midnight of the
// same day, and join back from there.
TEST_P(DropFrameDay, FramesAfterADayOfLabelsCarryIntoTheNextDay)
{
    const TTimeDomain::Format format = GetParam();
    const TTimeDomain domain(format, 44100.0);
    const double framesPerRealDay = TTimeFields::unitsPerDay(format, domain);
    for (int64_t frame = kFramesPerDay; static_cast<double>(frame) < framesPerRealDay; frame += 1) {
        TTimeFields fields(format);
        ASSERT_TRUE(fields.split(TTime(domain, static_cast<double>(frame))));
        TTime back(domain, -1.0);
        ASSERT_TRUE(fields.join(back));
        ASSERT_EQ(back.getValue(), static_cast<double>(frame))
            << "frame " << frame << " shows day " << fields.getField(0) << " " << fields.getField(1) << ":"
            << fields.getField(2) << ":" << fields.getField(3) << ";" << fields.getField(4);
    }
}

TEST_P(DropFrameDay, DaysCountDaysOfLabels)
{
    const TTimeDomain::Format format = GetParam();
    const TTimeDomain domain(format, 44100.0);
    struct Case {
        double frames;
        uint16_t flags;
        std::vector<int64_t> fields; // days, h, m, s, frames, subframes
        bool negative;
    };
    const Case cases[] = {
        {kFramesPerDay, 0, {1, 0, 0, 0, 0, 0}, false},
        {kFramesPerDay + 1802.5, 0, {1, 0, 1, 0, 4, 40}, false},
        {kFramesPerDay - 0.0001, 0, {1, 0, 0, 0, 0, 0}, false}, // subframes round up to midnight
        {-1.0, 0, {1, 23, 59, 59, 29, 0}, true},                // the last label of the day before
        {-kFramesPerDay, 0, {1, 0, 0, 0, 0, 0}, true},
        {-kFramesPerDay - 1.0, 0, {2, 23, 59, 59, 29, 0}, true},
        {2.0 * kFramesPerDay + 17982.0, TTimeFields::kDuration, {2, 0, 10, 0, 0, 0}, false},
        {-kFramesPerDay - 1.0, TTimeFields::kDuration, {1, 0, 0, 0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        TTimeFields fields(format);
        fields.setFlags(c.flags);
        ASSERT_TRUE(fields.split(TTime(domain, c.frames))) << c.frames;
        EXPECT_EQ(fields.isNegative(), c.negative) << c.frames;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(fields.getField(i), c.fields[static_cast<size_t>(i)]) << c.frames << " field " << i;
        TTime back(domain, 12345.0);
        ASSERT_TRUE(fields.join(back));
        EXPECT_NEAR(back.getValue(), c.frames, 0.001) << c.frames;
    }
}

INSTANTIATE_TEST_SUITE_P(DropFrameFormats, DropFrameDay,
                         testing::Values(TTimeDomain::kFrames2997Drop, TTimeDomain::kFrames30Drop));

// Around and beyond the end of a day, in every clock format, as positions and as lengths, of either
// sign: the fields stay within their radices and join back to the time (to the smallest unit shown).
TEST(DayBoundaries, EveryClockFormatJoinsBackAcrossDays)
{
    const TTimeDomain::Format formats[] = {
        TTimeDomain::kSeconds,      TTimeDomain::kFrames24,   TTimeDomain::kFrames25,
        TTimeDomain::kFrames2997,   TTimeDomain::kFrames30,   TTimeDomain::kFrames2997Drop,
        TTimeDomain::kFrames30Drop, TTimeDomain::kUserFrames, TTimeDomain::kFrames23976,
        TTimeDomain::kFrames24975,  TTimeDomain::kFrames5994, TTimeDomain::kFrames60};
    const double seconds[] = {0.5, 86399.9, 86399.99999999, 86400.0, 86400.04, 86413.6, 90000.25,
                              2.5 * 86400.0, 40.0 * 86400.0 + 7.0};
    for (const TTimeDomain::Format format : formats) {
        const TTimeDomain domain(format, 44100.0);
        const double unit = format == TTimeDomain::kSeconds ? 0.001 : 1.0 / 80.0;
        for (const double s : seconds) {
            for (const double sign : {1.0, -1.0}) {
                for (const uint16_t flags : {uint16_t(0), uint16_t(TTimeFields::kDuration)}) {
                    const double value = sign * gSecondsDomain.convert(domain, s);
                    TTimeFields fields(format);
                    fields.setFlags(flags);
                    ASSERT_TRUE(fields.split(TTime(domain, value)));
                    EXPECT_LT(fields.getField(1), 24) << "format " << format << " value " << value;
                    for (int32_t i = 2; i <= 3; ++i)
                        EXPECT_LT(fields.getField(i), 60) << "format " << format << " value " << value;
                    TTime back(domain, 12345.0);
                    ASSERT_TRUE(fields.join(back));
                    EXPECT_NEAR(back.getValue(), value, unit * 1.01)
                        << "format " << format << " value " << value << " flags " << flags << " day "
                        << fields.getField(0) << " " << fields.getField(1) << ":" << fields.getField(2);
                }
            }
        }
    }
}

TEST(DropFrameText, LabelsReadAndTypeWithASemicolon)
{
    struct Case {
        int64_t frame;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00:00;00"},      {1799, "0:00:59;29"},   {1800, "0:01:00;02"},  {17982, "0:10:00;00"},
        {17981, "0:09:59;29"},  {107892, "1:00:00;00"}, {108000, "1:00:03;18"}, {2589407, "23:59:59;29"},
    };
    for (const TTimeDomain::Format format : {TTimeDomain::kFrames2997Drop, TTimeDomain::kFrames30Drop}) {
        for (const auto& c : cases) {
            TTimeValue value(TTimeDomain(format, 44100.0), false);
            value.setRaw(true);
            ASSERT_TRUE(value.setValueInUnits(static_cast<double>(c.frame)));
            Orvantide::String text;
            value.toString(text);
            EXPECT_STREQ(text.getText(), c.text) << "frame " << c.frame << " in format " << format;

            TTimeValue typed(TTimeDomain(format, 44100.0), false);
            typed.setRaw(true);
            typed.setString(c.text);
            EXPECT_EQ(typed.getValueInUnits(), static_cast<double>(c.frame)) << c.text;
        }
    }
}

TEST(DropFrameText, EveryLabelOfADayTypesBackToItsFrame)
{
    // The text path (toString, setString) over the whole day in steps that visit every minute and
    // every frame number within it.
    TTimeValue value(TTimeDomain(TTimeDomain::kFrames2997Drop, 44100.0), false);
    value.setRaw(true);
    TTimeValue typed(TTimeDomain(TTimeDomain::kFrames2997Drop, 44100.0), false);
    typed.setRaw(true);
    Orvantide::String text;
    int32_t wrong = 0;
    for (int64_t frame = 0; frame < kFramesPerDay && wrong < 10; frame += 7) {
        ASSERT_TRUE(value.setValueInUnits(static_cast<double>(frame)));
        value.toString(text);
        typed.setString(text.getText());
        if (typed.getValueInUnits() != static_cast<double>(frame)) {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << " shows " << text.getText() << " and types back as "
                          << typed.getValueInUnits();
        }
    }
}

}  // namespace timecode_test
