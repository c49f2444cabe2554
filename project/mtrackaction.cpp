#include "project/mtrackaction.h"

#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditmethods.h"
#include "project/mevent.h"
#include "project/meventfilter.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"

int32_t MTrackAction::visit(MEvent* event, MContext& context)
{
    if (!event)
        return kSkip;
    if (dynamic_cast<MTrackList*>(event->getNode()))
        return kDescend;
    if (!event->isTrack())
        return kSkip;
    if (event->isLocked())
        return kAutomationOnly;
    if (m_filter && !m_filter->accept(event))
        return kDescend;
    MContext trackContext(context, event);
    m_result = m_preparer && apply(trackContext);
    return m_result == m_testOnly ? kStop : kAutomationOnly;
}

bool MTrackAction::run(MDataNode* node, const MContext& context)
{
    m_result = false;
    (void)traverseNode(node, &context, *this);
    return m_result;
}

bool MInsertTimeAction::apply(MContext& trackContext)
{
    MEditMethods* methods = trackContext.getEditMethods();
    if (!methods)
        return false;
    const double end = m_start + m_length;
    // Ticks need the project's tempo; a context outside a project has none to ask.
    const bool musical = trackContext.getRoot() != nullptr;
    const MTimeSpan span(musical ? trackContext.secondsToTicks(m_start) : 0.0,
                         musical ? trackContext.secondsToTicks(end) : 0.0, m_start, end);
    return methods->insertTime(*m_preparer, trackContext, span, m_testOnly, m_option != 0, {}, m_extra);
}

bool MDeleteTimeAction::apply(MContext& trackContext)
{
    MEditMethods* methods = trackContext.getEditMethods();
    return methods &&
           methods->deleteTime(*m_preparer, trackContext, m_start, m_length, m_testOnly, m_option != 0, {}, m_extra);
}

bool MDeleteRangeAction::apply(MContext& trackContext)
{
    MEditMethods* methods = trackContext.getEditMethods();
    return methods && methods->deleteRange(*m_preparer, trackContext, m_start, m_length, m_testOnly, {}, m_option != 0);
}

bool MSplitRangeAction::apply(MContext& trackContext)
{
    MEditMethods* methods = trackContext.getEditMethods();
    return methods && methods->splitRange(*m_preparer, trackContext, m_start, m_length, m_testOnly, m_option != 0, {});
}
