#include "project/mrelativetimevalue.h"

#include <cfloat>

#include "foundation/object/cmclassinfo.h"
#include "project/mcontext.h"

CM_CLASS_WITHOUT_RECORD(MRelativeTimeValue)

MRelativeTimeValue::MRelativeTimeValue() : UFloatValue(0.0f, FLT_MAX) {}

MRelativeTimeValue::MRelativeTimeValue(MEvent* event, MContext* context, int32_t mode, bool holdContext)
    : UFloatValue(0.0f, FLT_MAX), m_event(event), m_context(context), m_mode(mode), m_holdsContext(holdContext)
{
    if (m_holdsContext && m_context)
        m_context->addReference();
}

MRelativeTimeValue::~MRelativeTimeValue()
{
    detach();
}

void MRelativeTimeValue::setLength(double length)
{
    setFloat(static_cast<float>(length));
}

void MRelativeTimeValue::step(int32_t steps)
{
    double unit = 0.01;
    if (m_event && m_context)
        unit = m_context->secondsToEventLength(m_event, 0.01);
    setFloatNotify(static_cast<float>(getLength() + unit * steps));
}

void MRelativeTimeValue::detach()
{
    m_event = nullptr;
    if (m_holdsContext && m_context)
        m_context->releaseReference();
    m_context = nullptr;
    m_holdsContext = false;
}
