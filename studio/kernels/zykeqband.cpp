#include "studio/kernels/zykeqband.h"

#include <algorithm>
#include <cmath>

void ZykEQBand::setFixedSettings(float slope, float range, float minGain, float maxGain)
{
    m_slope = slope;
    m_range = range;
    m_minGain = std::min(minGain, maxGain);
    m_maxGain = std::max(minGain, maxGain);
}

void ZykEQBand::recompute()
{
    m_coefficients = ZykBiquadCoefficients{};
    if (!(m_sampleRate > 0.0) || !std::isfinite(m_sampleRate))
        return;
    const double nyquist = m_sampleRate * 0.5;
    double f = std::isfinite(m_frequency) ? double(m_frequency) : 1000.0;
    f = std::clamp(f, 1.0, nyquist * 0.999);
    double q = std::isfinite(m_q) ? double(m_q) : 1.0;
    q = std::max(q, double(kMinQ));
    double gain = std::isfinite(m_gain) ? double(m_gain) : 0.0;
    gain = std::clamp(gain, double(m_minGain), double(m_maxGain));

    const double pi = 3.14159265358979323846;
    const double w0 = 2.0 * pi * f / m_sampleRate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a = std::pow(10.0, gain / 40.0);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (m_type) {
    case kPeak:
        b0 = 1.0 + alpha * a;
        b1 = -2.0 * cw;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + alpha / a;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha / a;
        break;
    case kLowShelf:
    case kHighShelf: {
        const double s = 2.0 * std::sqrt(a) * alpha;
        const double sign = m_type == kLowShelf ? 1.0 : -1.0;
        b0 = a * ((a + 1.0) - sign * (a - 1.0) * cw + s);
        b1 = sign * 2.0 * a * ((a - 1.0) - sign * (a + 1.0) * cw);
        b2 = a * ((a + 1.0) - sign * (a - 1.0) * cw - s);
        a0 = (a + 1.0) + sign * (a - 1.0) * cw + s;
        a1 = -sign * 2.0 * ((a - 1.0) + sign * (a + 1.0) * cw);
        a2 = (a + 1.0) + sign * (a - 1.0) * cw - s;
        break;
    }
    case kHighPass:
        b0 = (1.0 + cw) * 0.5;
        b1 = -(1.0 + cw);
        b2 = (1.0 + cw) * 0.5;
        a0 = 1.0 + alpha;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha;
        break;
    case kLowPass:
        b0 = (1.0 - cw) * 0.5;
        b1 = 1.0 - cw;
        b2 = (1.0 - cw) * 0.5;
        a0 = 1.0 + alpha;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha;
        break;
    default:
        return;
    }
    m_coefficients.b0 = float(b0 / a0);
    m_coefficients.b1 = float(b1 / a0);
    m_coefficients.b2 = float(b2 / a0);
    m_coefficients.a1 = float(a1 / a0);
    m_coefficients.a2 = float(a2 / a0);
}
