#include "project/msizecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MSizeCommand, 0)
CM_REGISTER_CLASS(MOffsetCommand, 0)
CM_REGISTER_CLASS(MLengthCommand, 0)
CM_REGISTER_CLASS(MSizeStartCommand, 0)
CM_REGISTER_CLASS(MMoveStartCommand, 0)
CM_REGISTER_CLASS(MSizeEndCommand, 0)
CM_REGISTER_CLASS(MMoveEndCommand, 0)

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

MSizeStartCommand::MSizeStartCommand(MEvent* event, MContext* context, double start)
    : MSizeStartCommand(event, context, start, true)
{
}

MSizeStartCommand::MSizeStartCommand(MEvent* event, MContext* context, double start, bool keepContent)
    : MSizeCommand(event, context ? context->getNode() : nullptr, start, 0.0, 0.0,
                   keepContent ? uint32_t{kStart | kLength | kOffset} : uint32_t{kStart | kLength})
{
    if (!event)
        return;
    m_length = event->getLength();
    m_offset = event->getOffset();
    if (!context) {
        // Without a context there is nothing to measure against: a step without effect.
        m_start = event->getStart();
        return;
    }
    double delta = 0.0;
    if (context->getEventDomain(event) == context->getTimeFormat()) {
        delta = start - event->getStart();
        m_length -= delta;
    } else {
        // Measured in the event's own domain through seconds, so that the end stays exactly put.
        const double end = context->secondsToEventPosition(event, context->getEventEndSeconds(event));
        delta = context->secondsToEventPosition(event, context->toSeconds(start));
        m_length = end - delta;
    }
    if (keepContent)
        m_offset += delta;
}

MMoveStartCommand::MMoveStartCommand(MEvent* event, MContext* context, double start)
    : MSizeStartCommand(event, context, start, false)
{
}

MSizeEndCommand::MSizeEndCommand(MEvent* event, MContext* context, double end, const double* startSeconds)
    : MSizeEndCommand(event, context, end, startSeconds, false)
{
}

MSizeEndCommand::MSizeEndCommand(MEvent* event, MContext* context, double end, const double* startSeconds,
                                 bool moveContent)
    : MSizeCommand(event, context ? context->getNode() : nullptr, 0.0, 0.0, 0.0,
                   moveContent ? uint32_t{kLength | kOffset} : uint32_t{kLength})
{
    if (!event)
        return;
    m_start = event->getStart();
    m_offset = event->getOffset();
    if (!context) {
        m_length = event->getLength();
        return;
    }
    if (context->getEventDomain(event) == context->getTimeFormat()) {
        const double from = startSeconds ? context->fromSeconds(*startSeconds) : event->getStart();
        m_length = end - from;
    } else {
        const double from =
            startSeconds ? context->secondsToEventPosition(event, *startSeconds) : 0.0;
        m_length = context->secondsToEventPosition(event, context->toSeconds(end)) - from;
    }
    if (moveContent)
        m_offset += event->getLength() - m_length;
}

MMoveEndCommand::MMoveEndCommand(MEvent* event, MContext* context, double end)
    : MSizeEndCommand(event, context, end, nullptr, true)
{
}
