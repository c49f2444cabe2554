#include "project/msizecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MSizeCommand, 0)
CM_REGISTER_CLASS(MOffsetCommand, 0)
CM_REGISTER_CLASS(MLengthCommand, 0)

MSizeCommand::MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset,
                           uint32_t changes)
    : MElementCommand(event, node), m_start(start), m_length(length), m_offset(offset)
{
    setComponents(changes);
}

void MSizeCommand::setComponents(uint32_t changes)
{
    for (const uint32_t component : {kStart, kLength, kOffset})
        setFlag(static_cast<uint16_t>(component), (changes & component) != 0);
}

void MSizeCommand::execute()
{
    if (!m_object) {
        setFlag(kUndoable, false);
        return;
    }
    const uint32_t changes = getChanges();
    const double start = m_object->getStart();
    const double length = m_object->getLength();
    const double offset = m_object->getOffset();
    const bool differs = ((changes & kStart) && start != m_start) || ((changes & kLength) && length != m_length) ||
                         ((changes & kOffset) && offset != m_offset);
    if (!differs) {
        setFlag(kUndoable, false);
        return;
    }
    Orvantide::IPtr<MAccessor> accessor;
    if (m_container) {
        accessor = m_container->newAccessor(MLockMode::kWrite);
        if (!accessor) {
            setFlag(kUndoable, false);
            return;
        }
    }
    // A node sorted by start keeps the event in its place only when it leaves and comes back; the
    // reference the node hands back goes in again with the event.
    const bool out = (changes & kStart) && m_container && m_container->remove(m_object);
    if (m_container && !out)
        m_container->includeEvent(m_object, true);
    if (changes & kStart) {
        m_object->setStart(m_start);
        if (m_shiftContent && getState() == kDone)
            m_object->setEndTime(m_object->getStart() - start);
    }
    if (changes & kLength)
        m_object->setLength(m_length);
    if (changes & kOffset)
        m_object->setOffset(m_offset);
    m_start = start;
    m_length = length;
    m_offset = offset;
    if (out) {
        if (!m_container->insert(m_object)) {
            // Lost to the project: the macro must roll back.
            m_object->releaseReference();
            setFlag(kFailed, true);
            return;
        }
        m_container->includeEvent(m_object, true);
    } else if (m_container && (changes & kLength)) {
        m_container->includeEvent(m_object, true);
    }
}

bool MSizeCommand::uniteWith(MCommand* later)
{
    const auto* other = castTo<MSizeCommand>(later);
    return other && sameTarget(later) && other->getChanges() == getChanges();
}

MOffsetCommand::MOffsetCommand(MEvent* event, MDataNode* node, double offset)
    : MSizeCommand(event, node, 0.0, 0.0, offset, uint32_t{kOffset})
{
}

MLengthCommand::MLengthCommand(MEvent* event, MDataNode* node, double length)
    : MSizeCommand(event, node, 0.0, length, 0.0, uint32_t{kLength})
{
}
