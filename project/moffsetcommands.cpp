#include "project/mbaroffsetcommand.h"
#include "project/mdisplayoffsetcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/iprojectsetuphost.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/parrangement.h"

CM_REGISTER_CLASS(MDisplayOffsetCommand, 0)
CM_REGISTER_CLASS(MBarOffsetCommand, 0)

namespace {

// The transport holds the offsets of the active project; the setup those of the others.
IProjectSetupHost* transportOf(const PArrangement* document)
{
    MProject* list = MProject::instance();
    if (!document || !document->getRoot() || !list || list->getActiveRoot() != document->getRoot())
        return nullptr;
    return IProjectSetupHost::installed();
}

void hold(PArrangement* document)
{
    if (document)
        document->addReference();
}

void drop(PArrangement* document)
{
    if (document)
        document->releaseReference();
}

} // namespace

MDisplayOffsetCommand::MDisplayOffsetCommand(PArrangement* document, const TTime& start, const TTime& displayOffset)
    : m_document(document), m_displayOffset(displayOffset), m_start(start)
{
    hold(m_document);
}

MDisplayOffsetCommand::MDisplayOffsetCommand(const MDisplayOffsetCommand& other)
    : MCommand(other), m_document(other.m_document), m_displayOffset(other.m_displayOffset), m_start(other.m_start)
{
    hold(m_document);
}

MDisplayOffsetCommand::~MDisplayOffsetCommand()
{
    drop(m_document);
}

void MDisplayOffsetCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)containers;
    addTarget(objects, m_document);
}

void MDisplayOffsetCommand::execute()
{
    PArrangeSetup* setup = m_document ? m_document->getSetup() : nullptr;
    if (!setup) {
        setFlag(kUndoable, false);
        return;
    }
    double previousStart = 0.0;
    double previousOffset = 0.0;
    if (IProjectSetupHost* transport = transportOf(m_document)) {
        previousStart = transport->getTransportStart();
        previousOffset = transport->getTransportDisplayOffset();
        transport->setTransportOffsets(m_start.getSeconds(), m_displayOffset.getSeconds());
    } else {
        previousStart = setup->getStart().getSeconds();
        previousOffset = setup->getDisplayOffset().getSeconds();
    }
    setup->setStart(m_start.getSeconds());
    setup->setDisplayOffset(m_displayOffset.getSeconds());
    m_start = TTime(gSecondsDomain, previousStart);
    m_displayOffset = TTime(gSecondsDomain, previousOffset);
}

MBarOffsetCommand::MBarOffsetCommand(PArrangement* document, int32_t barOffset)
    : m_document(document), m_barOffset(barOffset)
{
    hold(m_document);
}

MBarOffsetCommand::MBarOffsetCommand(const MBarOffsetCommand& other)
    : MCommand(other), m_document(other.m_document), m_barOffset(other.m_barOffset)
{
    hold(m_document);
}

MBarOffsetCommand::~MBarOffsetCommand()
{
    drop(m_document);
}

void MBarOffsetCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)containers;
    addTarget(objects, m_document);
}

void MBarOffsetCommand::execute()
{
    PArrangeSetup* setup = m_document ? m_document->getSetup() : nullptr;
    if (!setup) {
        setFlag(kUndoable, false);
        return;
    }
    int32_t previous = 0;
    if (IProjectSetupHost* transport = transportOf(m_document)) {
        previous = transport->getTransportBarOffset();
        transport->setTransportBarOffset(m_barOffset);
    } else {
        previous = setup->getBarOffset();
    }
    setup->setBarOffset(m_barOffset);
    m_barOffset = previous;
}
