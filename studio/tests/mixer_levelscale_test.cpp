#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/mixer/zyklevelscale.h"

namespace mixer_levelscale_test {

TEST(LevelScale, FaderPositionsMapToGainsAndBack)
{
    struct Case {
        int32_t position;
        double gain;
    };
    // Each row sits on a seam of the law: the square part, the linear parts, unity and the top.
    const Case cases[] = {{0, 0.0}, {9344, 9344.0 * 9344.0 * 1.43167471e-9}, {18688, 0.5}, {25856, 1.0}, {32767, 2.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ZykLevelScale::faderPositionToGain(c.position), c.gain, 1e-6) << c.position;
        EXPECT_NEAR(ZykLevelScale::gainToFaderPosition(c.gain, true), double(c.position), 0.01) << c.gain;
    }
    EXPECT_EQ(ZykLevelScale::gainToFaderPosition(5.0, true), 32767.0);
    EXPECT_GT(ZykLevelScale::gainToFaderPosition(5.0, false), 32767.0);
    // Positions outside the fader and gains that are no number stay on the fader.
    EXPECT_EQ(ZykLevelScale::faderPositionToGain(-20), 0.0);
    EXPECT_EQ(ZykLevelScale::faderPositionToGain(40000), 2.0);
    EXPECT_EQ(ZykLevelScale::gainToFaderPosition(std::numeric_limits<double>::quiet_NaN(), true), 0.0);
    EXPECT_EQ(ZykLevelScale::gainToFaderPosition(-1.0, true), 0.0);
}

TEST(LevelScale, TextsAreReadAsDecibels)
{
    struct Case {
        const char* text;
        int32_t position;
    };
    const Case cases[] = {{"-oo", 0}, {"0", 25856}, {"0,0", 25856}, {"6.5", 32767}, {"-100", 0},
                          {"-120", 0}, {"level", 0}, {nullptr, 0}, {"-6.0206", 18687}};
    for (const auto& c : cases)
        EXPECT_NEAR(ZykLevelScale::textToFaderPosition(c.text), c.position, 1) << (c.text ? c.text : "null");
    EXPECT_NEAR(ZykLevelScale::dbToGain(-6.0206), 0.5, 1e-5);
    EXPECT_NEAR(ZykLevelScale::gainToDb(2.0), 6.0206, 1e-4);
    EXPECT_EQ(ZykLevelScale::gainToDb(0.0), -1000.0);
    EXPECT_EQ(ZykLevelScale::gainToDb(-1.0), -1000.0);
}

} // namespace mixer_levelscale_test
