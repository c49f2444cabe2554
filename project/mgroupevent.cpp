#include "project/mgroupevent.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdevicetrackevent.h"
#include "project/meditcontext.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtracklist.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"

CM_REGISTER_CLASS(MGroupEvent, 0)
CM_REGISTER_PERSISTENT(MGroupEvent)

namespace {

constexpr const char* kVirtualGroupsKey = "VirtualGroups";

void collectFrom(MDataNode* node, std::vector<MTrackEvent*>& list, bool recurse, bool withAutomation)
{
    if (!node)
        return;
    auto tracks = node->newAccessor(MLockMode::kRead);
    if (!tracks)
        return;
    for (tracks->first(); !tracks->isDone();) {
        MEvent* event = tracks->next();
        if (!event || !event->isTrack())
            break;
        auto* track = static_cast<MTrackEvent*>(event);
        list.push_back(track);
        if (withAutomation)
            collectFrom(track->getAutomationNode(), list, false, false);
        if (recurse)
            collectFrom(track->getNode(), list, true, withAutomation);
    }
}

double latestEndIn(MDataNode* node)
{
    double latest = 0.0;
    if (!node)
        return latest;
    auto events = node->newAccessor(MLockMode::kRead);
    const TTimeDomain& domain = node->getDomain();
    for (events->first(); !events->isDone();) {
        MEvent* event = events->next();
        if (!event)
            continue;
        if (event->isTrack()) {
            latest = std::max(latest, latestEndIn(event->getNode()));
            continue;
        }
        const double end = event->isPointEvent() ? event->getStart() : event->getStart() + event->getLength();
        latest = std::max(latest, domain.toSeconds(end));
    }
    return latest;
}

void markMembers(MVirtualGroupEvent* group, bool on)
{
    MVirtualGroup* members = group->getGroup();
    if (!members)
        return;
    auto walk = members->newAccessor(MLockMode::kRead);
    for (walk->first(); !walk->isDone();)
        if (MEvent* member = walk->next())
            member->changeFlags(MEvent::kVirtualGroupMember, on);
}

} // namespace

MGroupEvent::MGroupEvent(const char* name)
{
    auto* tracks = new MTrackList(name);
    (void)attach(tracks);
    tracks->releaseReference();
}

MGroupEvent::MGroupEvent(const MGroupEvent& other)
    : MPartEvent(other), m_virtualGroups(other.m_virtualGroups), m_link(other.m_link)
{
}

MGroupEvent::~MGroupEvent()
{
    (void)m_virtualGroups.setOwnership(CmContainer::kOwned);
    m_virtualGroups.removeAll();
}

void MGroupEvent::collectTracks(std::vector<MTrackEvent*>& list, bool recurse, bool withAutomation)
{
    collectFrom(getNode(), list, recurse, withAutomation);
}

void MGroupEvent::setLength(double length)
{
    MPartEvent::setLength(length);
    refreshEditContextsOf(this);
    std::vector<MTrackEvent*> tracks;
    collectTracks(tracks, true, true);
    for (MTrackEvent* track : tracks) {
        track->setLength(length);
        refreshEditContextsOf(track);
    }
}

MRoot* MGroupEvent::boundRoot()
{
    return isA(MRoot::kClassName) ? static_cast<MRoot*>(static_cast<MEvent*>(this)) : nullptr;
}

void MGroupEvent::bind(MVirtualGroupEvent* group)
{
    group->setRoot(boundRoot());
}

MVirtualGroupEvent* MGroupEvent::createVirtualGroup(const char* name)
{
    auto* group = new MVirtualGroupEvent(name);
    if (!m_virtualGroups.appendLink(group)) {
        group->releaseReference();
        return nullptr;
    }
    bind(group);
    return group;
}

bool MGroupEvent::addVirtualGroup(MVirtualGroupEvent* group)
{
    if (!group || m_virtualGroups.isMember(group) || group->getList())
        return false;
    markMembers(group, true);
    bind(group);
    return m_virtualGroups.appendLink(group);
}

bool MGroupEvent::removeVirtualGroup(MVirtualGroupEvent* group)
{
    if (!group || !m_virtualGroups.isMember(group))
        return false;
    // In the plain mode the unlink releases nothing: the reference goes back to the caller.
    (void)m_virtualGroups.removeLink(group);
    markMembers(group, false);
    return true;
}

MVirtualGroupEvent* MGroupEvent::findVirtualGroup(MEvent* event) const
{
    for (CmIDLink* link = m_virtualGroups.getFirst(); link; link = link->getNext()) {
        auto* group = static_cast<MVirtualGroupEvent*>(link);
        if (MVirtualGroup* members = group->getGroup(); members && members->contains(event))
            return group;
    }
    return nullptr;
}

bool MGroupEvent::storeAttributes(FAttributes& attributes)
{
    if (!MPartEvent::storeAttributes(attributes))
        return false;
    for (CmIDLink* link = m_virtualGroups.getFirst(); link; link = link->getNext())
        if (!attributes.addPlainListObject(kVirtualGroupsKey, link))
            return false;
    return true;
}

bool MGroupEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MPartEvent::restoreAttributes(attributes))
        return false;
    for (int32_t i = 0, n = attributes.getListCount(kVirtualGroupsKey); i < n; ++i) {
        auto object = attributes.getNextListObject(kVirtualGroupsKey, MVirtualGroupEvent::kClassName);
        if (!object)
            continue;
        auto* group = static_cast<MVirtualGroupEvent*>(object.get());
        if (!m_virtualGroups.appendLink(group))
            continue;
        (void)object.take(); // the list keeps the reference
        bind(group);
    }
    return true;
}

bool MGroupEvent::writeObject(FObjectArchiveBase& archive)
{
    return MPartEvent::writeObject(archive) && m_virtualGroups.writeObject(archive);
}

bool MGroupEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MPartEvent::readObject(archive))
        return false;
    convertAutomationTracks(archive);
    // Read as owned, so that the one reference of each group read stays with this group.
    if (m_virtualGroups.isEmpty())
        (void)m_virtualGroups.setOwnership(CmContainer::kOwned);
    const bool ok = m_virtualGroups.readObject(archive);
    (void)m_virtualGroups.setOwnership(CmContainer::kPlain);
    return ok;
}

void MGroupEvent::convertAutomationTracks(FObjectArchiveBase& archive)
{
    MDataNode* node = getNode();
    if (!node || !node->isA(MListNode::kClassName))
        return;
    auto* tracks = static_cast<MListNode*>(node);
    for (int32_t i = 0; i < tracks->getCount(); ++i) {
        MEvent* event = tracks->getAt(i);
        if (!event || !event->isTrack() || !static_cast<MTrackEvent*>(event)->isAutomationTrack())
            continue;
        auto* old = static_cast<MTrackEvent*>(event);
        MTrack* link = old->getChannelLink();
        auto* replacement = new MDeviceTrackEvent(node->getRoot(), link ? link->getDevice() : nullptr, 0);
        if (MDataNode* automation = old->getAutomationNode())
            replacement->setAutomationNode(automation);
        if (!tracks->insertAt(replacement, i)) {
            replacement->releaseReference();
            continue;
        }
        (void)tracks->remove(old);
        old->setTrack(nullptr);
        // The node handed the old track back; the archive disposes of it when reading ends.
        if (!archive.retainObject(old))
            old->releaseReference();
    }
}

double MGroupEvent::contentEnd() const
{
    return latestEndIn(getNode());
}

void MGroupEvent::fitLengthToContent()
{
    const double end = contentEnd();
    if (getLength() < end)
        setLength(end + 10.0);
}
