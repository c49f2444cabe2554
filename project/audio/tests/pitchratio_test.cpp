#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "project/audio/pitchratio.h"

namespace pitchratio_test {

namespace {

// What the counting loops give, from logarithms: the loops stop as soon as the rest lies within the
// bounds, which are not symmetric around 0.
int32_t oracleSemitones(double factor)
{
    const double s = 12.0 * std::log2(factor);
    const double upper = 12.0 * std::log2(1.0297315471796478);
    const double lower = 12.0 * std::log2(0.971937156340846764);
    if (s > upper)
        return static_cast<int32_t>(std::ceil(s - upper));
    if (s < lower)
        return static_cast<int32_t>(std::floor(s - lower));
    return 0;
}

int32_t oracleCents(double factor)
{
    const double rest = 1200.0 * std::log2(factor) - 100.0 * oracleSemitones(factor);
    const double half = 1200.0 * std::log2(1.0002888947532775);
    const double lowHalf = 1200.0 * std::log2(0.9997112720706904);
    if (rest > half)
        return static_cast<int32_t>(std::ceil(rest - half));
    if (rest < lowHalf)
        return static_cast<int32_t>(std::floor(rest - lowHalf));
    return 0;
}

} // namespace

TEST(PitchRatios, FactorsFromSemitonesAndCents)
{
    EXPECT_EQ(semitoneFactor(0), 1.0);
    EXPECT_EQ(centFactor(0), 1.0);
    EXPECT_NEAR(semitoneFactor(12), 2.0, 1e-13);
    EXPECT_NEAR(semitoneFactor(-12), 0.5, 1e-13);
    EXPECT_EQ(centFactor(-1), 0.9994225441413808);
    EXPECT_EQ(semitoneFactor(1), 1.0594630943592953);
    EXPECT_EQ(pitchFactor(3, 25), centFactor(25) * semitoneFactor(3));
    EXPECT_EQ(factorToCents(pitchFactor(3, 25)), 25);
    EXPECT_EQ(factorToSemitones(pitchFactor(3, 25)), 3);
    // Huge counts end once the product is out of range.
    EXPECT_EQ(semitoneFactor(std::numeric_limits<int32_t>::max()), std::numeric_limits<double>::infinity());
    EXPECT_LT(semitoneFactor(std::numeric_limits<int32_t>::min()), 1e-320);
}

TEST(PitchRatios, RoundingFollowsTheAsymmetricBounds)
{
    struct Case {
        double factor;
        int32_t semitones;
    };
    for (const Case& c : {Case{1.0297, 0}, Case{1.0298, 1}, Case{0.9720, 0}, Case{0.9719, -1}, Case{2.0, 12},
                          Case{0.5, -12}})
        EXPECT_EQ(factorToSemitones(c.factor), c.semitones) << c.factor;

    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    for (int i = 0; i < 2000; ++i) {
        const double factor = std::exp2(exponent(random) / 12.0);
        EXPECT_EQ(factorToSemitones(factor), oracleSemitones(factor)) << factor;
        EXPECT_EQ(factorToCents(factor), oracleCents(factor)) << factor;
    }
}

TEST(PitchRatios, FactorsThatAreNotFinitePositiveCountAsOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.0, -0.0, -1.0, -inf, inf, nan, std::numeric_limits<double>::denorm_min()}) {
        EXPECT_EQ(factorToSemitones(bad), 0) << bad;
        EXPECT_EQ(factorToCents(bad), 0) << bad;
        EXPECT_FALSE(isValidPitchFactor(bad));
        EXPECT_EQ(validPitchFactor(bad), 1.0);
    }
    EXPECT_EQ(validPitchFactor(1.5), 1.5);
    // Extreme but valid factors still end.
    EXPECT_GT(factorToSemitones(1e300), 11000);
    EXPECT_LT(factorToSemitones(std::numeric_limits<double>::min()), -12000);
}

} // namespace pitchratio_test
