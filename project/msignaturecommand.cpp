#include "project/msignaturecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/msignaturemap.h"
#include "project/msignaturetracknode.h"

CM_REGISTER_CLASS(MTimeSignatureCommand, 0)

MTimeSignatureCommand::MTimeSignatureCommand(MTimeSignatureEvent* event, MDataNode* container,
                                             int16_t numerator, int16_t denominator,
                                             const SignatureSubdivision* subdivision)
    : m_event(event), m_container(container), m_numerator(numerator), m_denominator(denominator)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
    if (subdivision && (!m_event || !(*subdivision == m_event->getSubdivision())))
        m_subdivision = *subdivision;
}

MTimeSignatureCommand::MTimeSignatureCommand(const MTimeSignatureCommand& other)
    : MCommand(other), m_event(other.m_event), m_container(other.m_container),
      m_numerator(other.m_numerator), m_denominator(other.m_denominator),
      m_subdivision(other.m_subdivision)
{
    if (m_event)
        m_event->addReference();
    if (m_container)
        m_container->addReference();
}

MTimeSignatureCommand::~MTimeSignatureCommand()
{
    if (m_event)
        m_event->releaseReference();
    if (m_container)
        m_container->releaseReference();
}

void MTimeSignatureCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(objects, m_event);
}

void MTimeSignatureCommand::execute()
{
    if (!m_event || !m_container || !MSignatureMap::isValidSignature(m_numerator, m_denominator)) {
        setFlag(kUndoable, false);
        return;
    }
    // The accessor's release publishes the map once, after the later signatures moved.
    const auto accessor = m_container->newAccessor(MLockMode::kWrite);
    if (!accessor) {
        setFlag(kUndoable, false);
        return;
    }
    const int16_t numerator = m_event->getNumerator();
    const int16_t denominator = m_event->getDenominator();
    if (auto* next = static_cast<MEvent*>(m_event->getNext())) {
        const int64_t before = m_event->getBarLength();
        const int64_t after = MSignatureMap::barLength(m_numerator, m_denominator);
        const int64_t bars = (static_cast<int64_t>(next->getStart()) - m_event->getPosition()) / before;
        MSignatureTrackNode::shiftFrom(next, bars * (after - before));
    }
    (void)m_event->setSignature(m_numerator, m_denominator);
    m_numerator = numerator;
    m_denominator = denominator;
    if (m_subdivision) {
        const SignatureSubdivision previous = m_event->getSubdivision();
        m_event->setSubdivision(*m_subdivision);
        m_subdivision = previous;
    }
}

bool MTimeSignatureCommand::uniteWith(MCommand* later)
{
    const auto* other = castTo<MTimeSignatureCommand>(later);
    return other && other->m_event == m_event && other->m_container == m_container;
}
