#include "project/mprojectshifter.h"

#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mevent.h"
#include "project/meventkindmask.h"
#include "project/mmovecommand.h"
#include "project/msizecommand.h"

namespace {
constexpr uint32_t kVideoKind = 0x10000;
} // namespace

int32_t MProjectShifter::visit(MEvent* event, MContext& context)
{
    if (!event || event->isTrack() || (eventKindMask(event, 0) & kVideoKind) != 0)
        return kDescend;
    MDataNode* container = context.getNode();
    if (context.getEventDomain(event).getFormat() == TTimeDomain::kSamples) {
        m_preparer.addCommand(new MSimpleMoveCommand(event, container, event->getStart() * m_factor));
    } else {
        m_preparer.addCommand(new MSizeCommand(event, container, event->getStart() * m_factor,
                                               event->getLength() * m_factor, event->getOffset() * m_factor,
                                               MSizeCommand::kStart | MSizeCommand::kLength | MSizeCommand::kOffset));
    }
    return kDescend;
}
