#include "project/mfoldertrack.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackaction.h"
#include "project/mtracklist.h"

CM_REGISTER_CLASS(MFolderTrack, 0)
CM_REGISTER_PERSISTENT(MFolderTrack)

MFolderTrack::MFolderTrack()
{
    setTrackFlags(getTrackFlags() | kTrackExpanded);
}

MFolderTrack::MFolderTrack(MRoot* root, const char* name)
{
    auto content = Orvantide::IPtr<MTrackList>::adopt(new MTrackList(name));
    content->setRoot(root);
    (void)attach(content.get());
    // Every track of a project has its device link; a folder's carries no device.
    auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
    setTrack(link.get());
    setTrackFlags(getTrackFlags() | kTrackExpanded);
}

MEditMethods* MFolderTrack::editMethods() const
{
    return &MFolderEditMethods::instance();
}

void MFolderTrack::setExpanded(bool expanded, bool silent)
{
    if (expanded == isExpanded())
        return;
    setTrackFlags(expanded ? (getTrackFlags() | kTrackExpanded) : (getTrackFlags() & ~uint32_t(kTrackExpanded)));
    MDataNode* content = getNode();
    if (!silent && content) {
        content->addFlags(MDataNode::kChangeMembership);
        content->changed(1);
    }
    if (expanded || !content)
        return;
    MTrackEventCollector inner;
    (void)traverseNodeWithoutContext(inner, content);
    for (MTrackEvent* track : inner.tracks)
        if (track->hasFlag(kSelected))
            track->setSelected(false);
}

bool MFolderTrack::storeAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::storeAttributes(attributes))
        return false;
    attributes.setInt64("Expanded", isExpanded() ? 1 : 0);
    return true;
}

bool MFolderTrack::restoreAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::restoreAttributes(attributes))
        return false;
    int64_t expanded = 0;
    if (attributes.getInt64("Expanded", expanded))
        setExpanded(expanded > 0, true);
    return true;
}

int32_t MFolderTrack::folderDepth(const MTrackEvent* track)
{
    int32_t depth = 0;
    // Bounded: a broken tree must not loop.
    for (int32_t step = 0; track && step < 256; ++step) {
        MDataNode* container = track->getParentNode();
        auto* owner = container ? dynamic_cast<MTrackEvent*>(container->getFirstOwner()) : nullptr;
        if (!owner)
            break;
        if (owner->getAutomationNode() == container || owner->isFolderTrack())
            ++depth;
        track = owner;
    }
    return depth;
}

MFolderEditMethods& MFolderEditMethods::instance()
{
    static MFolderEditMethods methods;
    return methods;
}

MFolderTrack* MFolderEditMethods::folderFor(MCommandPreparer& preparer, MContext& context, bool testOnly,
                                            bool insert)
{
    auto* folder = dynamic_cast<MFolderTrack*>(context.getEvent());
    if (!folder || !folder->getNode())
        return nullptr;
    if (insert)
        return folder->isExpanded() ? nullptr : folder;
    MMacroCommand* macro = preparer.isEmpty() ? nullptr : preparer.getMacro();
    const bool onePrepared = macro && macro->count() == 1;
    return (!folder->isExpanded() || onePrepared || testOnly) ? folder : nullptr;
}

bool MFolderEditMethods::insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span,
                                    bool testOnly, bool shiftInContext, Orvantide::IPtr<MAccessor> accessor,
                                    CmObject* extra)
{
    (void)accessor;
    (void)extra;
    MFolderTrack* folder = folderFor(preparer, context, testOnly, true);
    if (!folder)
        return false;
    MInsertTimeAction action(&preparer, span.seconds.start, span.seconds.length(), testOnly, shiftInContext ? 1 : 0);
    return action.run(folder->getNode(), context);
}

bool MFolderEditMethods::deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length,
                                    bool testOnly, bool shiftInContext, Orvantide::IPtr<MAccessor> accessor,
                                    CmObject* extra)
{
    (void)accessor;
    (void)extra;
    MFolderTrack* folder = folderFor(preparer, context, testOnly, false);
    if (!folder)
        return false;
    MDeleteTimeAction action(&preparer, start, length, testOnly, shiftInContext ? 1 : 0);
    return action.run(folder->getNode(), context);
}

bool MFolderEditMethods::deleteRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                                     bool testOnly, Orvantide::IPtr<MAccessor> accessor, bool editableByFlag)
{
    (void)accessor;
    MFolderTrack* folder = folderFor(preparer, context, testOnly, false);
    if (!folder)
        return false;
    MDeleteRangeAction action(&preparer, start, length, testOnly, editableByFlag ? 1 : 0);
    return action.run(folder->getNode(), context);
}

bool MFolderEditMethods::splitRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                                    bool testOnly, bool selectedOnly, Orvantide::IPtr<MAccessor> accessor)
{
    (void)accessor;
    MFolderTrack* folder = folderFor(preparer, context, testOnly, false);
    if (!folder)
        return false;
    MSplitRangeAction action(&preparer, start, length, testOnly, selectedOnly ? 1 : 0);
    return action.run(folder->getNode(), context);
}
