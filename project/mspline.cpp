#include "project/mspline.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(MSpline, 0)
CM_REGISTER_PERSISTENT(MSpline)
CM_REGISTER_CLASS(MFramedSpline, 0)
CM_REGISTER_PERSISTENT(MFramedSpline)
CM_REGISTER_CLASS(MConstrainedSpline, 0)
CM_REGISTER_PERSISTENT(MConstrainedSpline)

// ---- MSpline ----

void MSpline::setPointCount(int32_t pointCount)
{
    const int32_t segments = pointCount - 1;
    if (segments == m_segments)
        return;
    m_segments = segments;
    m_coefficients.clear();
    if (segments >= 2)
        m_coefficients.assign(static_cast<size_t>(segments) * 4, 0.0);
}

bool MSpline::getCoefficients(int32_t segment, double coefficients[4]) const
{
    if (m_coefficients.empty() || segment < 0 || segment >= m_segments)
        return false;
    std::copy_n(coefficientsOf(segment), 4, coefficients);
    return true;
}

bool MSpline::pointsIncrease() const
{
    const auto& p = points();
    for (size_t i = 0; i < p.size(); ++i) {
        if (!std::isfinite(p[i].getX()) || !std::isfinite(p[i].getY()))
            return false;
        if (i > 0 && !(p[i - 1].getX() < p[i].getX()))
            return false;
    }
    return true;
}

void MSpline::prepare()
{
    setPointCount(countPoints());
    resetHint();
    if (m_segments >= 2)
        prepareNatural();
    announceChange();
}

void MSpline::prepareNatural()
{
    const auto& p = points();
    const int32_t n = m_segments;
    auto x = [&p](int32_t i) { return p[static_cast<size_t>(i)].getX(); };
    auto y = [&p](int32_t i) { return p[static_cast<size_t>(i)].getY(); };
    if (!pointsIncrease()) {
        for (int32_t i = 0; i < n; ++i) {
            const double h = x(i + 1) - x(i);
            double* k = coefficientsOf(i);
            k[0] = k[1] = 0.0;
            k[2] = h > 0.0 && std::isfinite(h) ? (y(i + 1) - y(i)) / h : 0.0;
            k[3] = y(i);
        }
        return;
    }
    if (n == 2) {
        const double h0 = x(1) - x(0);
        const double h1 = x(2) - x(1);
        const double g = (3.0 * (y(2) - y(1)) / h1 - 3.0 * (y(1) - y(0)) / h0) / (2.0 * (x(2) - x(0)));
        double* k0 = coefficientsOf(0);
        double* k1 = coefficientsOf(1);
        k0[0] = g / (3.0 * h0);
        k0[1] = 0.0;
        k0[2] = (y(1) - y(0)) / h0 - g * h0 / 3.0;
        k0[3] = y(0);
        k1[0] = -g / (3.0 * h1);
        k1[1] = g;
        k1[2] = (y(2) - y(1)) / h1 - 2.0 * g * h1 / 3.0;
        k1[3] = y(1);
        return;
    }
    // Second derivatives M(1)..M(n-1) of the tridiagonal system, M(0) = M(n) = 0 (Thomas method).
    std::vector<double> m(static_cast<size_t>(n) + 1, 0.0);
    std::vector<double> upper(static_cast<size_t>(n) + 1, 0.0);
    auto h = [&x](int32_t i) { return x(i + 1) - x(i); };
    auto secant = [&](int32_t i) { return (y(i + 1) - y(i)) / h(i); };
    for (int32_t i = 1; i < n; ++i) {
        const double lower = h(i - 1);
        const double pivot = 2.0 * (h(i - 1) + h(i)) - lower * upper[static_cast<size_t>(i) - 1];
        const double rhs = 6.0 * (secant(i) - secant(i - 1));
        upper[static_cast<size_t>(i)] = h(i) / pivot;
        m[static_cast<size_t>(i)] = (rhs - lower * m[static_cast<size_t>(i) - 1]) / pivot;
    }
    for (int32_t i = n - 2; i >= 1; --i)
        m[static_cast<size_t>(i)] -= upper[static_cast<size_t>(i)] * m[static_cast<size_t>(i) + 1];
    for (int32_t i = 0; i < n; ++i) {
        const double hi = h(i);
        const double m0 = m[static_cast<size_t>(i)];
        const double m1 = m[static_cast<size_t>(i) + 1];
        double* k = coefficientsOf(i);
        k[0] = (m1 - m0) / (6.0 * hi);
        k[1] = m0 / 2.0;
        k[2] = secant(i) - (2.0 * m0 + m1) * hi / 6.0;
        k[3] = y(i);
    }
}

double MSpline::lineThroughTwoPoints(double x) const
{
    const MPoint& p0 = points()[0];
    const MPoint& p1 = points()[1];
    if (p1.getX() == p0.getX())
        return x < p1.getX() ? p0.getY() : p1.getY();
    const double slope = (p1.getY() - p0.getY()) / (p1.getX() - p0.getX());
    return p0.getY() + (x - p0.getX()) * slope;
}

int32_t MSpline::selectSegment(double x, int32_t& hint) const
{
    if (m_coefficients.empty())
        return -1;
    const int32_t count = countPoints();
    if (x > points()[static_cast<size_t>(count) - 1].getX())
        hint = count - 1;
    else
        (void)findSegment(x, hint);
    // The last point begins no segment: its value is that of the segment ending there.
    return std::min(hint, m_segments - 1);
}

double MSpline::getValue(double x) const
{
    int32_t hint = m_hint.get();
    const double value = getValueHinted(x, hint);
    m_hint.set(hint);
    return value;
}

double MSpline::getValueHinted(double x, int32_t& hint) const
{
    // The coefficients may lag behind edits made since prepare: points and block must agree.
    if (m_segments < 1 || countPoints() != m_segments + 1)
        return countPoints() == 2 ? lineThroughTwoPoints(x) : x;
    if (m_segments == 1)
        return lineThroughTwoPoints(x);
    const int32_t segment = selectSegment(x, hint);
    const double* k = coefficientsOf(segment);
    const double t = x - points()[static_cast<size_t>(segment)].getX();
    return ((k[0] * t + k[1]) * t + k[2]) * t + k[3];
}

// ---- MFramedSpline ----

double MFramedSpline::getValueHinted(double x, int32_t& hint) const
{
    const double value = MSpline::getValueHinted(x, hint);
    // Not std::clamp: a frame restored upside down must not be undefined behaviour.
    return std::max(getYMin(), std::min(getYMax(), value));
}

// ---- MConstrainedSpline ----

void MConstrainedSpline::prepare()
{
    setPointCount(countPoints());
    resetHint();
    const int32_t n = getSegmentCount();
    if (n >= 2) {
        const auto& p = points();
        auto x = [&p](int32_t i) { return p[static_cast<size_t>(i)].getX(); };
        auto y = [&p](int32_t i) { return p[static_cast<size_t>(i)].getY(); };
        if (!pointsIncrease()) {
            for (int32_t i = 0; i < n; ++i) {
                const double dx = x(i + 1) - x(i);
                double* k = coefficientsOf(i);
                k[0] = k[1] = 0.0;
                k[2] = dx > 0.0 && std::isfinite(dx) ? (y(i + 1) - y(i)) / dx : 0.0;
                k[3] = y(i) - k[2] * x(i);
            }
        } else {
            std::vector<double> slope(static_cast<size_t>(n) + 1, 0.0);
            auto dx = [&x](int32_t i) { return x(i + 1) - x(i); };
            auto dy = [&y](int32_t i) { return y(i + 1) - y(i); };
            for (int32_t i = 1; i < n; ++i) {
                const double before = dy(i - 1);
                const double after = dy(i);
                if (before == 0.0 || after == 0.0 || (before < 0.0) != (after < 0.0))
                    slope[static_cast<size_t>(i)] = 0.0;
                else
                    slope[static_cast<size_t>(i)] = 2.0 / (dx(i - 1) / before + dx(i) / after);
            }
            slope[0] = 1.5 * dy(0) / dx(0) - slope[1] / 2.0;
            slope[static_cast<size_t>(n)] = 1.5 * dy(n - 1) / dx(n - 1) - slope[static_cast<size_t>(n) - 1] / 2.0;
            for (int32_t i = 0; i < n; ++i) {
                const double w = dx(i);
                const double rise = dy(i);
                const double s0 = slope[static_cast<size_t>(i)];
                const double s1 = slope[static_cast<size_t>(i) + 1];
                const double left = -2.0 * (s1 + 2.0 * s0) / w + 6.0 * rise / (w * w);
                const double right = 2.0 * (2.0 * s1 + s0) / w - 6.0 * rise / (w * w);
                const double x0 = x(i);
                const double x1 = x(i + 1);
                double* k = coefficientsOf(i);
                k[0] = (right - left) / (6.0 * w);
                k[1] = (x1 * left - x0 * right) / (2.0 * w);
                k[2] = (rise - k[1] * (x1 * x1 - x0 * x0) - k[0] * (x1 * x1 * x1 - x0 * x0 * x0)) / w;
                k[3] = y(i) - k[2] * x0 - k[1] * x0 * x0 - k[0] * x0 * x0 * x0;
            }
        }
    }
    announceChange();
}

double MConstrainedSpline::getValueHinted(double x, int32_t& hint) const
{
    const int32_t n = getSegmentCount();
    if (n < 1 || countPoints() != n + 1)
        return countPoints() == 2 ? lineThroughTwoPoints(x) : x;
    if (n == 1)
        return lineThroughTwoPoints(x);
    const int32_t segment = selectSegment(x, hint);
    if (x > getXMax())
        return getYMax();
    if (x < getXMin())
        return getYMin();
    const double* k = coefficientsOf(segment);
    return ((k[0] * x + k[1]) * x + k[2]) * x + k[3];
}
