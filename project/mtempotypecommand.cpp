#include "project/mtempotypecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mtempoevent.h"

CM_REGISTER_CLASS(MTempoTypeCommand, 0)

MTempoTypeCommand::MTempoTypeCommand(MTempoEvent* event, MDataNode* container, int32_t type)
    : m_event(event), m_container(container), m_type(type)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
}

MTempoTypeCommand::MTempoTypeCommand(const MTempoTypeCommand& other)
    : MCommand(other), m_event(other.m_event), m_container(other.m_container), m_type(other.m_type)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
}

MTempoTypeCommand::~MTempoTypeCommand()
{
    if (m_event)
        m_event->releaseReference();
    if (m_container)
        m_container->releaseReference();
}

void MTempoTypeCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(objects, m_event);
}

void MTempoTypeCommand::execute()
{
    if (!m_event) {
        setFlag(kUndoable, false);
        return;
    }
    const int32_t previous = m_event->getType();
    {
        // The event tells its node; the accessor's release recalculates the map once.
        const auto accessor =
            m_container ? m_container->newAccessor(MLockMode::kWrite) : Orvantide::IPtr<MAccessor>();
        m_event->setType(m_type);
    }
    m_type = previous;
}

bool MTempoTypeCommand::uniteWith(MCommand* later)
{
    const auto* other = castTo<MTempoTypeCommand>(later);
    return other && other->m_event == m_event && other->m_container == m_container;
}
