#include "project/mparabolainterpolator.h"

#include <cmath>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(MParabolaInterpolator, 0)
CM_REGISTER_PERSISTENT(MParabolaInterpolator)

void MParabolaInterpolator::setRootShape(bool rootShape)
{
    if (rootShape == m_rootShape)
        return;
    m_rootShape = rootShape;
    prepare();
}

void MParabolaInterpolator::setExponent(double exponent)
{
    m_exponent = exponent;
    prepare();
}

void MParabolaInterpolator::prepare()
{
    if (countPoints() == 1) {
        m_coefficient = 1.0;
        return;
    }
    if (countPoints() != 2)
        return;
    const MPoint& p0 = points()[0];
    const MPoint& p1 = points()[1];
    const double d = std::fabs(p1.getX() - p0.getX());
    if (d == 0.0)
        return;
    if (m_rootShape == (m_exponent > 1.0) && m_exponent != 0.0)
        m_exponent = 1.0 / m_exponent;
    double coefficient = std::fabs(p1.getY() - p0.getY()) / std::pow(d, m_exponent);
    // A power that under- or overflows gives no usable scale; a flat curve rather than infinity.
    if (!std::isfinite(coefficient))
        coefficient = 0.0;
    m_coefficient = p0.getX() > p1.getX() ? -coefficient : coefficient;
    announceChange();
}

double MParabolaInterpolator::getValue(double x) const
{
    if (countPoints() == 0)
        return 0.0;
    const double distance = std::fabs(x - points()[0].getX());
    // The curve starts at 0 at the anchor, also for exponents that would make 0 to their power
    // infinite.
    if (distance == 0.0)
        return 0.0;
    return std::pow(distance, m_exponent) * m_coefficient;
}
