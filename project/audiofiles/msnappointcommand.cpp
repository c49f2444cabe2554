#include "project/audiofiles/msnappointcommand.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/maudioevent.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MSnapPointCommand, 0)

MSnapPointCommand::MSnapPointCommand(MEvent* event, MDataNode* container, double position)
    : MElementCommand(event, container), m_position(position)
{
}

void MSnapPointCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    if (!event || !std::isfinite(m_position) || event->getSnapPoint() == m_position) {
        setFlag(kUndoable, false);
        return;
    }
    const double previous = event->getSnapPoint();
    event->setSnapPoint(m_position);
    m_position = previous;
    if (m_container) {
        m_container->includeEvent(event, true);
        m_container->deferChanged(1);
    }
}
