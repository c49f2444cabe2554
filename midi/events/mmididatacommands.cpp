#include "midi/events/mmididatacommands.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MMidiDataCommand, 0)
CM_REGISTER_CLASS(MMidiChannelCommand, 0)
CM_REGISTER_CLASS(MMidiData1Command, 0)
CM_REGISTER_CLASS(MMidiData2Command, 0)
CM_REGISTER_CLASS(MMidiData3Command, 0)

MMidiDataCommand::MMidiDataCommand(MMidiEvent* event, MDataNode* container, MMidiEvent::Field field, int32_t value)
    : MElementCommand(event, container ? container : event ? event->getParentNode() : nullptr), m_field(field),
      m_value(value)
{
}

MMidiDataCommand::MMidiDataCommand(MMidiEvent* event, MRoot* project, MMidiEvent::Field field, int32_t value)
    : MMidiDataCommand(event, static_cast<MDataNode*>(nullptr), field, value)
{
    (void)project; // the event's node leads to its project
}

void MMidiDataCommand::execute()
{
    auto* event = castTo<MMidiEvent>(m_object);
    if (!event || (!m_executed && event->getField(m_field) == m_value)) {
        setFlag(kUndoable, false);
        return;
    }
    m_executed = true;
    const int32_t previous = event->getField(m_field);
    event->setField(m_field, m_value);
    if (m_container)
        m_container->includeEvent(event, true);
    m_value = previous;
}
