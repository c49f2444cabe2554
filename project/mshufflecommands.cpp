#include "project/mshufflecommands.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MShiftCommand, 0)
CM_REGISTER_CLASS(MShuffleMoveCommand, 0)
CM_REGISTER_CLASS(MShuffleMoveVCommand, 0)

namespace {

// Appends a move of every accepted object by distance; the accessor's order is the container's.
template <typename Accept>
void addShuffleMoves(MMacroCommand& macro, MDataNode& container, double distance, Accept accept)
{
    auto accessor = container.newAccessor(MLockMode::kRead);
    if (!accessor)
        return;
    std::vector<MEvent*> moving;
    accessor->first();
    while (!accessor->isDone()) {
        MEvent* event = accessor->next();
        if (event && accept(event))
            moving.push_back(event);
    }
    accessor = nullptr; // the moves take their own write access
    for (MEvent* event : moving)
        macro.addCommand(new MMoveInsideCommand(event, &container, event->getStart() + distance,
                                                event->getPriority(), -1));
}

} // namespace

void MShiftCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(objects, m_event);
}

void MShiftCommand::execute()
{
    if (!m_event || !m_container) {
        setFlag(kUndoable, false);
        return;
    }
    auto accessor = m_container->newAccessor(MLockMode::kWrite);
    if (!accessor) {
        setFlag(kUndoable, false);
        return;
    }
    m_container->addFlags(MDataNode::kChangeMembership);
    const double previous = m_event->getStart();
    // The changed range covers both places.
    m_container->includeEvent(m_event, true);
    m_event->setStart(m_start);
    m_container->includeEvent(m_event, true);
    m_container->deferChanged(1);
    m_start = previous;
}

void MShuffleMoveCommand::execute()
{
    if (getState() == kNeverExecuted && count() == 0 && m_container && m_pivot) {
        const double from = m_pivot->getStart();
        addShuffleMoves(*this, *m_container, m_distance, [this, from](MEvent* event) {
            return event->getStart() >= from && (m_includePivot || event != m_pivot);
        });
    }
    if (count() == 0) {
        setFlag(kUndoable, false);
        return;
    }
    MMacroCommand::execute();
}

void MShuffleMoveVCommand::execute()
{
    if (getState() == kNeverExecuted && count() == 0 && m_container) {
        addShuffleMoves(*this, *m_container, m_distance, [this](MEvent* event) {
            return event->getStart() >= m_from &&
                   std::find(m_excluded.begin(), m_excluded.end(), event) == m_excluded.end();
        });
    }
    if (count() == 0) {
        setFlag(kUndoable, false);
        return;
    }
    MMacroCommand::execute();
}
