#include "project/mwaveinterpolator.h"

#include <cmath>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(MWaveInterpolator, 0)
CM_REGISTER_CLASS(MSineInterpolator, 0)
CM_REGISTER_PERSISTENT(MSineInterpolator)
CM_REGISTER_CLASS(MTriangleInterpolator, 0)
CM_REGISTER_PERSISTENT(MTriangleInterpolator)
CM_REGISTER_CLASS(MSquareInterpolator, 0)
CM_REGISTER_PERSISTENT(MSquareInterpolator)

namespace {

// As the stored shapes were always drawn: not the full-precision 2 pi.
constexpr double kWaveTwoPi = 6.283185307;

} // namespace

// ---- MWaveInterpolator ----

void MWaveInterpolator::scaleTime(double k)
{
    m_period *= k;
    m_phase *= k;
}

void MWaveInterpolator::addPhase(double d)
{
    m_phase += d;
}

void MWaveInterpolator::setPeriod(double p)
{
    if (!(p > 0.0))
        return;
    if (m_period > 0.0)
        m_phase = p * m_phase / m_period;
    m_period = p;
}

void MWaveInterpolator::setDuty(double d)
{
    m_duty = d;
    prepare();
}

bool MWaveInterpolator::prepareWave()
{
    if (countPoints() != 2)
        return false;
    if (m_period == 0.0)
        m_period = kDefaultPeriod;
    m_amplitude = std::fabs(points()[0].getY() - points()[1].getY());
    return true;
}

void MWaveInterpolator::prepare()
{
    if (prepareWave())
        announceChange();
}

bool MWaveInterpolator::positionOf(double x, double& position) const
{
    if (m_period == 0.0 || countPoints() == 0)
        return false;
    position = x - points()[0].getX() + m_phase;
    return true;
}

// ---- MSineInterpolator ----

double MSineInterpolator::getValue(double x) const
{
    double position = 0.0;
    if (!positionOf(x, position))
        return 0.0;
    return std::sin(position / m_period * kWaveTwoPi) * m_amplitude;
}

// ---- MTriangleInterpolator ----

void MTriangleInterpolator::scaleTime(double k)
{
    MWaveInterpolator::scaleTime(k);
    prepare();
}

void MTriangleInterpolator::addPhase(double d)
{
    MWaveInterpolator::addPhase(d);
    prepare();
}

void MTriangleInterpolator::setPeriod(double p)
{
    // Unlike the other waves any period is taken; only a phase over a zero period is left alone,
    // as it would turn into infinity or NaN.
    if (m_period != 0.0)
        m_phase = p * m_phase / m_period;
    m_period = p;
    prepare();
}

void MTriangleInterpolator::prepare()
{
    if (!prepareWave())
        return;
    const double peak = m_duty * m_period;
    if (m_duty > 0.0001 && peak != 0.0) {
        m_riseSlope = m_amplitude / peak;
        m_riseIntercept = 0.0;
    } else {
        m_riseSlope = 0.0;
        m_riseIntercept = 0.0;
    }
    const double fallWidth = m_period - peak;
    // A duty of 1 leaves no falling part (it is never used then); its slope would divide by zero.
    m_fallSlope = fallWidth != 0.0 ? -m_amplitude / fallWidth : 0.0;
    m_fallIntercept = m_amplitude - m_fallSlope * peak;
    announceChange();
}

double MTriangleInterpolator::getValue(double x) const
{
    double t = 0.0;
    if (!positionOf(x, t))
        return 0.0;
    t -= m_period * std::trunc(t / m_period);
    if (t < 0.0)
        t += m_period;
    if (t / m_period > m_duty)
        return m_fallSlope * t + m_fallIntercept;
    return m_riseSlope * t + m_riseIntercept;
}

// ---- MSquareInterpolator ----

double MSquareInterpolator::getValue(double x) const
{
    double position = 0.0;
    if (!positionOf(x, position))
        return 0.0;
    const double cycles = position / m_period;
    const double f = cycles - std::trunc(cycles);
    const bool low = (f >= 0.0 && f >= m_duty) || (f < 0.0 && f >= -m_duty);
    return low ? -m_amplitude : m_amplitude;
}
