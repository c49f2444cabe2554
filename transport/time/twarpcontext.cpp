#include "transport/time/twarpcontext.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(TWarpScale, 0)
CM_REGISTER_CLASS(TWarpContext, 0)

TWarpContext::TWarpContext(TWarpScale* firstScale)
{
    addScale(firstScale);
}

TWarpContext::TWarpContext(const TWarpContext& other)
    : CmObject(other), m_chain(other.m_chain), m_domain(other.m_domain), m_origin(other.m_origin)
{
    for (TWarpScale* scale : m_chain)
        scale->addRef();
}

TWarpContext::~TWarpContext()
{
    for (TWarpScale* scale : m_chain)
        scale->release();
}

void TWarpContext::addScale(TWarpScale* scale)
{
    if (!scale)
        return;
    scale->addRef();
    m_chain.push_back(scale);
    scale->attach(*this);
}

TWarpScale* TWarpContext::getScale(int32_t index) const
{
    return index >= 0 && index < countScales() ? m_chain[static_cast<size_t>(index)] : nullptr;
}

double TWarpContext::warp(double position) const
{
    for (TWarpScale* scale : m_chain)
        position = scale->warp(position, *this);
    return position;
}

double TWarpContext::unwarp(double position) const
{
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
        position = (*it)->unwarp(position, *this);
    return position;
}

void TWarpContext::setDomain(const TTimeDomain& domain)
{
    m_domain = domain;
    attachAll();
}

void TWarpContext::setOrigin(const TTime& time)
{
    m_origin.setTime(time);
    attachAll();
}

void TWarpContext::attachAll()
{
    for (TWarpScale* scale : m_chain)
        scale->attach(*this);
}

double TWarpContext::convertRelative(double position, const TTimeDomain& from, const TTimeDomain& to) const
{
    if (from == to)
        return position;
    if (m_origin.getValue() > 0.0) {
        const double absolute = position + m_origin.getValueIn(from);
        return from.convert(to, absolute) - m_origin.getValueIn(to);
    }
    return from.convert(to, position);
}
