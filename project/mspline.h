#pragma once

#include <cstdint>
#include <vector>

#include "project/minterpolator.h"

// Smooth curves through the points, one cubic per segment computed in prepare: the natural cubic
// spline (MSpline), the same clamped into the frame's value range (MFramedSpline), and a constrained
// spline that never overshoots between points (MConstrainedSpline). Thread rule as MInterpolator.
//
// Points out of order or sharing an x (appended or restored, never added) have no spline through
// them: such segments get straight lines instead, so that values stay finite.
class MSpline : public MInterpolator {
    CM_DECLARE_CLASS(MSpline, MInterpolator)
public:
    MSpline() = default;
    MSpline(const MSpline&) = default;

    double getValue(double x) const override;
    // Fewer than two points: x itself; two: the line through them; right of the last point its
    // segment's cubic goes on.
    double getValueHinted(double x, int32_t& hint) const override;
    void prepare() override;

    int32_t getSegmentCount() const { return m_segments; }
    // a, b, c, d of segment i, i in 0..getSegmentCount() - 1; false without coefficients.
    bool getCoefficients(int32_t segment, double coefficients[4]) const;

protected:
    // Sizes the block for the number of points; a zeroed block only with two segments or more.
    void setPointCount(int32_t pointCount);
    // The segment whose cubic answers for x; -1 with fewer than three points.
    int32_t selectSegment(double x, int32_t& hint) const;
    // The straight line through the two points (a step when they share an x).
    double lineThroughTwoPoints(double x) const;
    const double* coefficientsOf(int32_t segment) const { return &m_coefficients[static_cast<size_t>(segment) * 4]; }
    double* coefficientsOf(int32_t segment) { return &m_coefficients[static_cast<size_t>(segment) * 4]; }
    bool pointsIncrease() const;
    void resetHint() { m_hint.set(0); }

private:
    void prepareNatural();

    int32_t m_segments = 0;
    // Per segment a, b, c, d side by side: one cache line per evaluated segment.
    std::vector<double> m_coefficients;
    mutable MSegmentHint m_hint;
};

// The natural spline, its values clamped into [YMin, YMax].
class MFramedSpline : public MSpline {
    CM_DECLARE_CLASS(MFramedSpline, MSpline)
public:
    MFramedSpline() = default;
    MFramedSpline(const MFramedSpline&) = default;

    double getValueHinted(double x, int32_t& hint) const override;
};

// Slopes from the harmonic mean of neighbouring secants (0 at a turn), so monotone data stays
// monotone. Coefficients are in absolute x; outside the frame the value is YMin or YMax.
class MConstrainedSpline : public MSpline {
    CM_DECLARE_CLASS(MConstrainedSpline, MSpline)
public:
    MConstrainedSpline() = default;
    MConstrainedSpline(const MConstrainedSpline&) = default;

    double getValueHinted(double x, int32_t& hint) const override;
    void prepare() override;
};
