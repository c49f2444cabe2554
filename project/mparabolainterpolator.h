#pragma once

#include "project/minterpolator.h"

// A power curve anchored at the first point's x (value 0 there), scaled to reach the second point's
// height difference at the second point. The root shape keeps the exponent at or below 1, the plain
// shape above 1. Only the first two points count, in the order given. Thread rule as MInterpolator.
class MParabolaInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MParabolaInterpolator, MInterpolator)
public:
    MParabolaInterpolator() = default;
    MParabolaInterpolator(const MParabolaInterpolator&) = default;

    void setRootShape(bool rootShape);
    void setExponent(double exponent);
    bool isRootShape() const { return m_rootShape; }
    double getExponent() const { return m_exponent; }
    double getCoefficient() const { return m_coefficient; }

    void prepare() override;
    double getValue(double x) const override;

protected:
    bool needsOrderedPoints() const override { return false; }

private:
    double m_coefficient = 0.0;
    bool m_rootShape = false;
    double m_exponent = 2.0;
};
