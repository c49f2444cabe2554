#include "transport/time/twarpscales.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PDisplayWarpScale, 0)
CM_REGISTER_CLASS(PWarpFactor, 0)

void PDisplayWarpScale::attach(const TWarpContext& context)
{
    m_originInContext = context.getOrigin().getValueIn(context.getDomain());
    m_originInOwn = context.getOrigin().getValueIn(m_domain);
}

double PDisplayWarpScale::warp(double position, const TWarpContext& context) const
{
    if (m_factor == 0.0)
        return position;
    const double absolute = context.getDomain().convert(m_domain, m_originInContext + position);
    return (absolute - m_originInOwn) / m_factor;
}

double PDisplayWarpScale::unwarp(double position, const TWarpContext& context) const
{
    if (m_factor == 0.0)
        return position;
    const double absolute = m_domain.convert(context.getDomain(), m_factor * position + m_originInOwn);
    return absolute - m_originInContext;
}

double PWarpFactor::warp(double position, const TWarpContext& context) const
{
    if (m_factor == 0.0)
        return position;
    const TTimeDomain& domain = context.getDomain();
    return gSecondsDomain.convert(domain, domain.convert(gSecondsDomain, position) * m_factor);
}

double PWarpFactor::unwarp(double position, const TWarpContext& context) const
{
    if (m_factor == 0.0)
        return position;
    const TTimeDomain& domain = context.getDomain();
    return gSecondsDomain.convert(domain, domain.convert(gSecondsDomain, position) / m_factor);
}
