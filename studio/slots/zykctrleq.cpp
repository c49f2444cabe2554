#include "studio/slots/zykctrleq.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopeq.h"

CM_REGISTER_CLASS(ZykCtrlEQ, 1)

void ZykCtrlEQ::parameterChanged(int32_t tag, float value)
{
    if (m_eq)
        m_eq->setParameter(value, tag);
}

void ZykCtrlEQ::applyBand(int32_t index, int32_t type, bool on, float gain, float frequency, float q)
{
    if (m_eq && m_eq->setBand(index, type, on, gain, frequency, q))
        m_eq->updateBand(index);
}
