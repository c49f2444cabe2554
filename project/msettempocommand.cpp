#include "project/msettempocommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mtempoevent.h"

CM_REGISTER_CLASS(MSetTempoCommand, 0)

MSetTempoCommand::MSetTempoCommand(MTempoEvent* event, MDataNode* container, float tempo)
    : m_event(event), m_container(container), m_tempo(tempo)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
}

MSetTempoCommand::MSetTempoCommand(const MSetTempoCommand& other)
    : MCommand(other), m_event(other.m_event), m_container(other.m_container), m_tempo(other.m_tempo)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
}

MSetTempoCommand::~MSetTempoCommand()
{
    if (m_event)
        m_event->releaseReference();
    if (m_container)
        m_container->releaseReference();
}

void MSetTempoCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(objects, m_event);
}

void MSetTempoCommand::execute()
{
    if (!m_event) {
        setFlag(kUndoable, false);
        return;
    }
    const float previous = m_event->getTempo();
    {
        // The event tells its node; the accessor's release recalculates the map once.
        const auto accessor =
            m_container ? m_container->newAccessor(MLockMode::kWrite) : Orvantide::IPtr<MAccessor>();
        m_event->setTempo(m_tempo);
    }
    m_tempo = previous;
}

bool MSetTempoCommand::uniteWith(MCommand* later)
{
    const auto* other = castTo<MSetTempoCommand>(later);
    return other && other->m_event == m_event && other->m_container == m_container;
}
