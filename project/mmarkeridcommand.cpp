#include "project/mmarkeridcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mmarkerevent.h"
#include "project/mmarkertrackevent.h"

CM_REGISTER_CLASS(MMarkerIdCommand, 0)

MMarkerIdCommand::MMarkerIdCommand(MMarkerEvent* marker, MMarkerTrackEvent* track, int32_t id)
    : m_marker(marker), m_track(track), m_id(id), m_range(marker && marker->isA("MRangeMarkerEvent"))
{
    if (m_marker)
        m_marker->addReference();
    if (m_track)
        m_track->addReference();
}

MMarkerIdCommand::MMarkerIdCommand(const MMarkerIdCommand& other)
    : MCommand(other), m_marker(other.m_marker), m_track(other.m_track), m_id(other.m_id), m_range(other.m_range)
{
    if (m_marker)
        m_marker->addReference();
    if (m_track)
        m_track->addReference();
}

MMarkerIdCommand::~MMarkerIdCommand()
{
    if (m_marker)
        m_marker->releaseReference();
    if (m_track)
        m_track->releaseReference();
}

void MMarkerIdCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_track ? m_track->getNode() : nullptr);
    addTarget(objects, m_marker);
}

void MMarkerIdCommand::execute()
{
    MDataNode* node = m_track ? m_track->getNode() : nullptr;
    if (!m_marker || !node) {
        setFlag(kUndoable, false);
        return;
    }
    const int32_t old = m_marker->getMarkerId();
    const bool free = m_range ? m_track->isRangeMarkerIdFree(m_id) : m_track->isMarkerIdFree(m_id);
    MMarkerEvent* holder = nullptr;
    if (!free) {
        holder = m_range ? m_track->findRangeMarker(m_id) : m_track->findMarker(m_id);
        if (!holder || !holder->isFreeForEdit()) {
            setFlag(kUndoable, false);
            return;
        }
    }
    {
        const auto accessor = node->newAccessor(MLockMode::kWrite);
        if (holder) {
            holder->setMarkerId(old);
            node->includeEvent(holder, true);
        }
        m_marker->setMarkerId(m_id);
        node->includeEvent(m_marker, true);
    }
    m_id = old;
}
