#include "project/audiofiles/paudiostretchcommand.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(PAudioStretchCommand, 0)

PAudioStretchCommand::PAudioStretchCommand(MAudioEvent* event, PAudioClip* clip, double factor)
    : MElementCommand(event, event ? event->getParentNode() : nullptr),
      m_clip(clip),
      m_factor(std::isfinite(factor) && factor > 0.0 ? factor : 1.0)
{
}

void PAudioStretchCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    if (!event) {
        setFlag(kUndoable, false);
        return;
    }
    const double previous = event->getStretchFactor();
    if (previous == m_factor) {
        setFlag(kUndoable, false);
        return;
    }
    // The stretched range is the event's extent: the container must cover it before and after.
    if (m_container)
        m_container->includeEvent(event, true);
    (void)event->setStretchFactor(m_factor);
    m_factor = previous;
    if (m_container) {
        m_container->includeEvent(event, true);
        m_container->deferChanged(1);
    }
}

void PAudioStretchCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    MElementCommand::collectTargets(containers, objects);
    addTarget(containers, m_clip);
}
