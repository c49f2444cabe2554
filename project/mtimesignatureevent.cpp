#include "project/mtimesignatureevent.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/msignaturetracknode.h"

CM_REGISTER_CLASS(MTimeSignatureEvent, 0)

MTimeSignatureEvent::MTimeSignatureEvent(int64_t position, int16_t numerator, int16_t denominator)
    : m_numerator(numerator), m_denominator(denominator)
{
    setStart(static_cast<double>(position));
}

MTimeSignatureEvent::MTimeSignatureEvent(const MTimeSignatureEvent& other)
    : MEvent(other), m_position(other.m_position), m_numerator(other.m_numerator),
      m_denominator(other.m_denominator)
{
}

void MTimeSignatureEvent::setStart(double position)
{
    // Out of range or not a number: the nearest end, never undefined behaviour.
    const double shifted = position + 0.5;
    if (std::isnan(shifted))
        m_position = 0;
    else if (shifted >= 9.2e18)
        m_position = INT64_MAX;
    else if (shifted <= -9.2e18)
        m_position = INT64_MIN;
    else
        m_position = static_cast<int64_t>(shifted);
    changeFlags(kPermanent | kPositionLocked, m_position == 0);
}

void MTimeSignatureEvent::setSignature(int16_t numerator, int16_t denominator)
{
    m_numerator = numerator;
    m_denominator = denominator;
    if (auto* node = castTo<MSignatureTrackNode>(getParentNode()))
        node->eventChanged(this);
}
