#include "studio/engine/zykmpbarrierprocess.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykMpBarrierProcess, 1)
CM_REGISTER_CLASS(ZykMpTerminatorBarrierProcess, 1)

ZykMpBarrierProcess::ZykMpBarrierProcess(int32_t participants)
{
    setParticipantCount(participants);
}

ZykMpBarrierProcess::~ZykMpBarrierProcess() = default;

void ZykMpBarrierProcess::setParticipantCount(int32_t count)
{
    m_participantCount = count < 0 ? 0 : count;
    m_barrier = m_participantCount > 1 ? std::make_unique<FThreadBarrier>(m_participantCount) : nullptr;
}

bool ZykMpBarrierProcess::process()
{
    if (m_participantCount > 1 && m_barrier)
        m_barrier->wait();
    return true;
}
