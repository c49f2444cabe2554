#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "studio/kernels/zykbiquad.h"
#include "studio/kernels/zykeqband.h"

namespace biquad_test {

namespace {

// The magnitude in dB of a section's response at a frequency, evaluated in double precision.
double responseDb(const ZykBiquadCoefficients& c, double frequency, double rate)
{
    const double w = 2.0 * M_PI * frequency / rate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                                   (1.0 + double(c.a1) * z1 + double(c.a2) * z2);
    return 20.0 * std::log10(std::abs(h));
}

} // namespace

TEST(Biquad, FiltersStepByStepAndKeepsItsMemoryAcrossCalls)
{
    // y[n] = 0.5 x[n] + 0.5 x[n-1] + 0.5 y[n-1]: an impulse gives 0.5, 0.75, 0.375, 0.1875 ...
    const ZykBiquadCoefficients c{0.5f, 0.5f, 0.0f, -0.5f, 0.0f};
    std::vector<float> in(8, 0.0f), out(8, 0.0f);
    in[0] = 1.0f;
    ZykBiquadState state;
    zykBiquad(8, in.data(), out.data(), c, state);
    const float expected[] = {0.5f, 0.75f, 0.375f, 0.1875f, 0.09375f, 0.046875f, 0.0234375f, 0.01171875f};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(out[size_t(i)], expected[i]) << i;

    // In two calls, in place, the same as in one.
    const ZykBiquadCoefficients d{0.2f, -0.3f, 0.1f, -1.2f, 0.5f};
    std::vector<float> signal(100);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin(0.3f * float(i));
    std::vector<float> whole(100), split = signal;
    ZykBiquadState a, b;
    zykBiquad(100, signal.data(), whole.data(), d, a);
    zykBiquad(37, split.data(), split.data(), d, b);
    zykBiquad(63, split.data() + 37, split.data() + 37, d, b);
    EXPECT_EQ(whole, split);
    EXPECT_TRUE(a.isFinite());
    a.y1 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a.isFinite());
}

TEST(EQBand, DesignsMeetTheirGainWhereTheyShouldAndNothingElseMoves)
{
    struct Case {
        int32_t type;
        float gain;
        float frequency;
        double probe;      // where the band's gain must show
        double expectDb;
        double far;        // where the band must leave the signal alone
    };
    const Case cases[] = {
        {ZykEQBand::kPeak, 6.0f, 1000.0f, 1000.0, 6.0, 20.0},
        {ZykEQBand::kPeak, -12.0f, 3000.0f, 3000.0, -12.0, 20.0},
        {ZykEQBand::kLowShelf, 9.0f, 200.0f, 1.0, 9.0, 20000.0},
        {ZykEQBand::kHighShelf, -6.0f, 8000.0f, 23999.0, -6.0, 20.0},
        {ZykEQBand::kPeak, 40.0f, 1000.0f, 1000.0, 24.0, 20.0},   // held to the gain range
    };
    for (const auto& c : cases) {
        ZykEQBand band;
        band.setFixedSettings(0.33f, 36.0f, -24.0f, 24.0f);
        band.setSampleRate(48000.0);
        band.setType(c.type);
        band.setGain(c.gain);
        band.setFrequency(c.frequency);
        band.setQ(1.0f);
        band.recompute();
        EXPECT_NEAR(responseDb(band.coefficients(), c.probe, 48000.0), c.expectDb, 0.05) << c.type << " " << c.gain;
        EXPECT_NEAR(responseDb(band.coefficients(), c.far, 48000.0), 0.0, 0.3) << c.type << " " << c.gain;
    }
}

TEST(EQBand, HostileSettingsStillGiveAFiniteFilter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float frequency;
        float q;
        float gain;
        double rate;
    };
    const Case cases[] = {{nan, 1.0f, 3.0f, 48000.0}, {1000.0f, 0.0f, 3.0f, 48000.0}, {1000.0f, -4.0f, 3.0f, 48000.0},
                          {1e9f, 1.0f, 3.0f, 48000.0}, {-50.0f, 1.0f, 3.0f, 48000.0}, {1000.0f, 1.0f, inf, 48000.0},
                          {1000.0f, 1.0f, 3.0f, 0.0}, {1000.0f, 1.0f, 3.0f, -1.0}};
    for (int32_t type : {int32_t(ZykEQBand::kPeak), int32_t(ZykEQBand::kLowShelf), int32_t(ZykEQBand::kHighPass), 99}) {
        for (const auto& c : cases) {
            ZykEQBand band;
            band.setType(type);
            band.setFrequency(c.frequency);
            band.setQ(c.q);
            band.setGain(c.gain);
            band.setSampleRate(c.rate);
            band.recompute();
            const ZykBiquadCoefficients& k = band.coefficients();
            for (float v : {k.b0, k.b1, k.b2, k.a1, k.a2})
                ASSERT_TRUE(std::isfinite(v)) << type << " " << c.frequency << " " << c.q << " " << c.rate;
        }
    }
    // An unknown type, or no rate, passes the signal unchanged.
    ZykEQBand band;
    band.setType(99);
    band.setSampleRate(48000.0);
    band.recompute();
    EXPECT_EQ(band.coefficients().b0, 1.0f);
    EXPECT_EQ(band.coefficients().a1, 0.0f);
}

} // namespace biquad_test
