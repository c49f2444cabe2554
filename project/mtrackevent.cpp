#include "project/mtrackevent.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/value/uvalue.h"
#include "foundation/stream/fstream.h"
#include "project/iautomationnode.h"
#include "project/itrackchannel.h"
#include "project/marchivemodes.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mnodedomaincommand.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mcontext.h"
#include "project/mmixerinterfaces.h"
#include "studio/devices/pdevicenode.h"
#include "transport/time/tgtransport.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(MTrackEvent, 2)
CM_REGISTER_PERSISTENT(MTrackEvent)

namespace {

MTrackEvent* loopTrack(const CmObject* track)
{
    return castTo<MTrackEvent>(const_cast<CmObject*>(track));
}

// The loop handler reaches the track's flag word, device link and automation tracks through these.
const TrackLoopHandler::TrackHooks s_loopHooks = {
    [](const CmObject* track) -> uint32_t {
        const MTrackEvent* event = loopTrack(track);
        return event ? event->getTrackFlags() : 0;
    },
    [](CmObject* track, uint32_t flags) {
        if (MTrackEvent* event = loopTrack(track))
            event->setTrackFlags(flags);
    },
    [](CmObject* track) {
        if (MTrackEvent* event = loopTrack(track))
            event->updateTrack();
    },
    [](CmObject* track, void (*visit)(TrackLoopHandler&, void*), void* data) {
        MTrackEvent* event = loopTrack(track);
        MDataNode* node = event ? event->getAutomationNode() : nullptr;
        if (!node)
            return;
        for (int32_t i = 0; i < node->getCount(); ++i) {
            MTrackEvent* lane = castTo<MTrackEvent>(node->getAt(i));
            if (lane && lane != event && lane->isAutomationTrack())
                visit(*lane->getLoopHandler(), data);
        }
    },
};

struct LoopHooksInstaller {
    LoopHooksInstaller() { TrackLoopHandler::setTrackHooks(s_loopHooks); }
} s_loopHooksInstaller;

// A stored height of 0 means none was stored.
int32_t usableHeight(int32_t height)
{
    return height == 0 ? MTrackEvent::kDefaultHeight : height;
}

// User-interface thread.
bool s_recordFollowsSelection = true;
bool s_mixerSelectionFollows = true;
MTrackEvent::ColorControllerFactory s_colorControllerFactory = nullptr;

// The channel's selection value the track follows, or null.
UValue* heldSelection(const MEvent& track)
{
    const FIntIDAttributeList* attributes = track.getAttributes();
    return attributes ? castTo<UValue>(attributes->getObject(MTrackEvent::kChannelSelectionKey)) : nullptr;
}


} // namespace

IAutomationNode* IAutomationNode::of(MDataNode* node)
{
    return dynamic_cast<IAutomationNode*>(node);
}

MTrackEvent::MTrackEvent() : m_loopHandler(std::make_unique<TrackLoopHandler>(this)) {}

MTrackEvent::MTrackEvent(MDataNode* node) : MTrackEvent()
{
    attach(node);
}

MTrackEvent::MTrackEvent(MDataNode* node, MTrack* track) : MTrackEvent()
{
    attach(node);
    setTrack(track);
}

MTrackEvent::MTrackEvent(const MTrackEvent& other)
    : MEvent(other), m_laneMode(other.m_laneMode), m_height(other.m_height), m_start(other.m_start),
      m_length(other.m_length), m_delay(other.m_delay), m_timeOffset(other.m_timeOffset),
      m_trackFlags(other.m_trackFlags), m_loopHandler(std::make_unique<TrackLoopHandler>(this))
{
    m_loopHandler->copyRange(*other.m_loopHandler);
}

MTrackEvent::~MTrackEvent()
{
    // A track that goes while active leaves no dependency behind.
    if (UValue* selection = heldSelection(*this))
        selection->removeDependent(this);
    if (m_colorRoot)
        m_colorRoot->removeDependent(m_colorController.get());
    attach(nullptr);
    setTrack(nullptr);
    setAutomationNode(nullptr);
}

bool MTrackEvent::attach(MDataNode* node)
{
    MDataNode::rebindOwner(this, m_node, node);
    return true;
}

void MTrackEvent::setTrack(MTrack* track)
{
    if (track == m_track)
        return;
    if (track)
        track->addReference();
    if (m_track)
        m_track->releaseReference();
    m_track = track;
}

bool MTrackEvent::setAutomationNode(MDataNode* node)
{
    MDataNode::rebindOwner(this, m_automationNode, node);
    return true;
}

MDataNode* MTrackEvent::makeAutomationNode()
{
    if (m_automationNode)
        return m_automationNode;
    CmClassDictionary* classes = CmClassDictionary::instance();
    auto node = castTo<MDataNode>(classes ? classes->createObject(IAutomationNode::kClassName)
                                          : Orvantide::IPtr<CmObject>());
    if (!node || !IAutomationNode::of(node.get()))
        return nullptr;
    node->setRoot(getProjectRoot());
    setAutomationNode(node.get());
    return m_automationNode;
}

IAutomationNode* MTrackEvent::automation() const
{
    return m_automationNode ? IAutomationNode::of(m_automationNode) : nullptr;
}

double MTrackEvent::getTotalDelay() const
{
    return m_delay + (m_track ? m_track->getTimeOffset() : 0.0);
}

double MTrackEvent::getTimeOffset() const
{
    return m_timeOffset + (m_track ? m_track->getTimeOffset() : 0.0);
}

void MTrackEvent::setLoopRange(double startSeconds, double endSeconds)
{
    m_loopHandler->setLoopStart(startSeconds);
    m_loopHandler->setLoopEnd(endSeconds);
}

double MTrackEvent::getLoopStart() const
{
    return m_loopHandler->getLoopStart();
}

double MTrackEvent::getLoopEnd() const
{
    return m_loopHandler->getLoopEnd();
}

bool MTrackEvent::isFrozen() const
{
    if (IMixerChannelInfo* channel = mixerChannelInfoOf(m_track ? m_track->getChannel() : nullptr))
        return channel->isChannelFrozen();
    return getAttributes() && getAttributes()->hasKey(kFrozenKey);
}

bool MTrackEvent::isLocked() const
{
    return (m_trackFlags & kTrackLocked) != 0 || isFrozen() || MEvent::isLocked();
}

bool MTrackEvent::acceptsEdits() const
{
    return !hasFlag(kPermanent) && !isFrozen() && !hasFlag(kLockFlags);
}

void MTrackEvent::setMuted(bool muted)
{
    MEvent::setMuted(muted);
    if (m_track)
        m_track->setMuted(muted);
}

void MTrackEvent::setRoot(MRoot* root)
{
    MEvent::setRoot(root);
    if (m_automationNode)
        m_automationNode->setRoot(root);
}

bool MTrackEvent::activate()
{
    MEvent::activate();
    if (m_track)
        (void)m_track->connect();
    PDeviceNode* channel = m_track ? m_track->getChannel() : nullptr;
    if (IAutomationNode* automation = this->automation()) {
        automation->bindChannel(channel);
        automation->activateAutomation();
    }
    if (getAttributes())
        attributes().remove(kFrozenKey);
    if (channel) {
        if (ITrackChannel* face = trackChannelOf(channel)) {
            face->setLoopHandler(m_loopHandler.get());
            face->setColorController(ensureColorController());
            face->setOwnerTrack(this);
        }
        MRoot* root = getProjectRoot();
        if (m_colorController && root && !m_colorRoot) {
            root->addDependent(m_colorController.get());
            m_colorRoot = root;
        }
        UValue* selection = m_track->isConnected() ? channel->getParameter(kChannelSelectionTag) : nullptr;
        if (selection && selection->getMode() == UValue::kModeTwoState && heldSelection(*this) != selection) {
            selection->addDependent(this);
            // Not stored and not copied: it belongs to this activation.
            attributes().setObject(kChannelSelectionKey, selection, 0, 3);
            const bool selected = hasFlag(kSelected);
            if ((selection->getValue() > 0) != selected)
                selection->setValue(selected ? 1 : 0);
        }
    }
    if (s_recordFollowsSelection)
        recordFollowsSelection(hasFlag(kSelected));
    return true;
}

bool MTrackEvent::deactivate()
{
    if (UValue* selection = heldSelection(*this)) {
        selection->removeDependent(this);
        attributes().remove(kChannelSelectionKey);
    }
    PDeviceNode* channel = m_track ? m_track->getChannel() : nullptr;
    if (IAutomationNode* automation = this->automation()) {
        automation->deactivateAutomation();
        automation->bindChannel(nullptr);
    }
    if (channel) {
        // The channel's frozen state outlives the connection.
        if (isFrozen())
            attributes().setInt64(kFrozenKey, 1);
        if (ITrackChannel* face = trackChannelOf(channel)) {
            face->setOwnerTrack(nullptr);
            face->setColorController(nullptr);
            face->setLoopHandler(nullptr);
        }
    }
    if (m_track)
        (void)m_track->disconnect();
    MEvent::deactivate();
    if (m_colorRoot) {
        m_colorRoot->removeDependent(m_colorController.get());
        m_colorRoot = nullptr;
    }
    return true;
}

void MTrackEvent::setSelected(bool selected)
{
    if (selected == hasFlag(kSelected))
        return;
    MEvent::setSelected(selected);
    // Passing the selection to the mixer is the project window's, through its track list collection.
    if (s_recordFollowsSelection)
        recordFollowsSelection(selected);
}

void MTrackEvent::update(CmObject* sender, int32_t message)
{
    UValue* selection = heldSelection(*this);
    if (sender && sender == selection) {
        // A change (1) reaches the project's selection through the project window's track list.
        if (message == UValue::kMessageDestroyed) {
            selection->removeDependent(this);
            attributes().remove(kChannelSelectionKey);
        }
        return;
    }
    MEvent::update(sender, message);
}

void MTrackEvent::recordFollowsSelection(bool selected)
{
    PDeviceNode* channel = m_track && m_track->isConnected() ? m_track->getChannel() : nullptr;
    UValue* record = channel ? channel->getParameter(kChannelRecordTag) : nullptr;
    if (record && record->isEnabled())
        record->setValue(selected ? 1 : 0);
}

CmObject* MTrackEvent::ensureColorController()
{
    if (!m_colorController && s_colorControllerFactory)
        m_colorController = s_colorControllerFactory(*this);
    return m_colorController.get();
}

void MTrackEvent::setColorControllerFactory(ColorControllerFactory factory)
{
    s_colorControllerFactory = factory;
}

bool MTrackEvent::recordFollowsSelectionPreference()
{
    return s_recordFollowsSelection;
}

void MTrackEvent::setRecordFollowsSelectionPreference(bool on)
{
    s_recordFollowsSelection = on;
}

bool MTrackEvent::mixerSelectionFollowsPreference()
{
    return s_mixerSelectionFollows;
}

void MTrackEvent::setMixerSelectionFollowsPreference(bool on)
{
    s_mixerSelectionFollows = on;
}

void MTrackEvent::offerPreferences()
{
    FPreferenceOffer record;
    record.label = "Enable Record on Selected Track";
    record.page = "Editing/Project & Mixer";
    record.owner = "Record";
    record.key = "Enable Record on Select Track";
    record.read = &recordFollowsSelectionPreference;
    record.write = &setRecordFollowsSelectionPreference;
    FPreferenceRegistry::offer(record);
    FPreferenceOffer mixer;
    mixer.label = "Sync Project and Mixer Selection";
    mixer.page = "Editing/Project & Mixer";
    mixer.owner = "Edit";
    mixer.key = "Mixer Selection Follows Project";
    mixer.read = &mixerSelectionFollowsPreference;
    mixer.write = &setMixerSelectionFollowsPreference;
    FPreferenceRegistry::offer(mixer);
}

// ---- stored forms

bool MTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    IAutomationNode* automation = this->automation();
    if (automation && automation->getDisplayFlags() >= 0)
        attributes().setInt64(kDisplayFlagsKey, automation->getDisplayFlags());
    attributes().setInt64(kLaneModeKey, m_laneMode);
    const bool base = MEvent::writeObject(archive);
    attributes().remove(kLaneModeKey);
    attributes().remove(kDisplayFlagsKey);
    if (!base)
        return false;
    FStream* stream = archive.getStream();
    if (!archive.writeObject(m_track) || !stream || !stream->writeInt32(m_height) ||
        !stream->writeDouble(m_delay) || !archive.writeObject(m_automationNode)) {
        if (archive.getError() == FObjectArchiveBase::kNoError)
            archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTrackEvent::readObject(FObjectArchiveBase& archive)
{
    const int16_t version = archive.getClassVersion(kClassName);
    if (!MEvent::readObject(archive))
        return false;
    int64_t laneMode = 0;
    if (getAttributes() && attributes().getInt64(kLaneModeKey, laneMode)) {
        attributes().remove(kLaneModeKey);
        if (laneMode < INT16_MIN || laneMode > INT16_MAX) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    m_laneMode = static_cast<int16_t>(laneMode);
    clearFlags(kSavedMute | kHidden);

    auto link = archive.readObject(MTrack::kClassName);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    setTrack(castTo<MTrack>(link.get()));

    FStream* stream = archive.getStream();
    if (version >= 1) {
        int32_t height = 0;
        if (version == 1) {
            int32_t colour = 0;
            if (!stream || !stream->readInt32(colour) || !stream->readInt32(height)) {
                archive.setError(FObjectArchiveBase::kStreamError);
                return false;
            }
            if (colour != 0)
                attributes().setInt64(kColorKey, colour);
        } else {
            double delay = 0.0;
            if (!stream || !stream->readInt32(height) || !stream->readDouble(delay)) {
                archive.setError(FObjectArchiveBase::kStreamError);
                return false;
            }
            if (!std::isfinite(delay)) {
                archive.setError(FObjectArchiveBase::kRecordError);
                return false;
            }
            m_delay = delay;
            auto object = archive.readObject(IAutomationNode::kClassName);
            if (archive.getError() != FObjectArchiveBase::kNoError)
                return false;
            // A node that the archive already gave to another track is not shared.
            auto* node = castTo<MDataNode>(object.get());
            setAutomationNode(node && node->countOwners() == 0 ? node : nullptr);
        }
        m_height = usableHeight(height);
    }
    if (hasFlag(kMuted) && m_track)
        m_track->setMuted(true);
    int64_t displayFlags = 0;
    if (getAttributes() && attributes().getInt64(kDisplayFlagsKey, displayFlags)) {
        attributes().remove(kDisplayFlagsKey);
        if (IAutomationNode* automation = this->automation())
            automation->setDisplayFlags(static_cast<int32_t>(displayFlags));
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTrackEvent::storeAttributes(FAttributes& attributes)
{
    if (!MEvent::storeAttributes(attributes))
        return false;
    if (m_track)
        attributes.setPlainObject("Track Device", m_track);
    if (!MArchiveModes::hasFlag(MArchiveModes::kAsPreset) && m_height != 0 && m_height != kDefaultHeight)
        attributes.setInt64("Height", m_height);
    if (m_delay != 0.0)
        attributes.setDouble("Delay", m_delay);
    if (m_automationNode)
        attributes.setPlainObject("Automation", m_automationNode);
    return true;
}

bool MTrackEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MEvent::restoreAttributes(attributes))
        return false;
    if (m_track) {
        // A link of its own keeps its connection; a stored sub-archive only updates it.
        if (attributes.getAttributes("Track Device") && !attributes.restoreObject("Track Device", m_track))
            return false;
    } else {
        auto link = attributes.getObject("Track Device", MTrack::kClassName);
        setTrack(castTo<MTrack>(link.get()));
    }
    if (!m_track)
        return false;
    if (!MArchiveModes::hasFlag(MArchiveModes::kAsPreset)) {
        int32_t height = 0;
        m_height = usableHeight(attributes.getInt32("Height", height) ? height : 0);
    }
    double delay = 0.0;
    m_delay = attributes.getDouble("Delay", delay) && std::isfinite(delay) ? delay : 0.0;
    if (!m_automationNode) {
        auto object = attributes.getObject("Automation", IAutomationNode::kClassName);
        setAutomationNode(castTo<MDataNode>(object.get()));
    }
    if (hasFlag(kMuted))
        m_track->setMuted(true);
    return true;
}

// ---- plug-in face

Orvantide::tresult MTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* face = static_cast<Orvantide::ITrack2*>(this);
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::ITrack::iid, face}, {Orvantide::ITrack2::iid, face}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

Orvantide::FUnknown* MTrackEvent::getValue(const char* name)
{
    (void)name;
    return nullptr;
}

bool MTrackEvent::isLinearTime()
{
    return m_node && !m_node->getDomain().isMusical();
}

Orvantide::tresult MTrackEvent::setTimeLinear(Orvantide::FUnknown* context, bool linear, Orvantide::FUnknown* edit)
{
    (void)edit;
    auto* editContext = castTo<MEditContext>(cmObjectOf(context));
    MRoot* root = editContext ? editContext->getRoot() : nullptr;
    if (!root || root != getProjectRoot())
        return Orvantide::kInvalidArgument;
    if (!m_node)
        return Orvantide::kResultFailed;
    const TTimeDomain domain = linear ? TTimeDomain() : root->makeMusicalDomain();
    if (m_node->getCount() == 0) {
        setContentDomain(domain);
        return Orvantide::kResultOk;
    }
    auto command = Orvantide::IPtr<MCommand>::adopt(new MNodeDomainCommand(m_node, domain));
    return command->perform(nullptr, root) ? Orvantide::kResultOk : Orvantide::kResultFailed;
}

Orvantide::FUnknown* MTrackEvent::getAutomation()
{
    return m_automationNode;
}

Orvantide::tresult MTrackEvent::getRange(double* start, double* end)
{
    double from = 0.0;
    double to = 0.0;
    if (!m_node || !start || !end || !m_node->getRange(from, to))
        return Orvantide::kResultFalse;
    const TTimeDomain& domain = m_node->getDomain();
    *start = domain.toSeconds(from);
    *end = domain.toSeconds(to);
    return Orvantide::kResultOk;
}

// ---- lanes

namespace {

std::vector<MEvent*> eventsOf(MDataNode* node)
{
    std::vector<MEvent*> events;
    if (!node)
        return events;
    Orvantide::IPtr<MAccessor> walk = node->newAccessor(MLockMode::kRead);
    while (MEvent* event = walk->next())
        events.push_back(event);
    return events;
}

} // namespace

int32_t MTrackEvent::laneForNewEvent(const MEvent* event)
{
    if (!event)
        return 0;
    const double start = event->getStart();
    const double end = start + event->getLength();
    const std::vector<MEvent*> events = eventsOf(m_node);
    if (m_laneMode == 1) {
        int32_t sounding = 0;
        for (const MEvent* other : events)
            if (other != event && other->getStart() <= start && start < other->getStart() + other->getLength())
                ++sounding;
        return 1 + sounding;
    }
    if (m_laneMode != 0 && m_laneMode != 2)
        return 0;
    int32_t highest = -1;
    for (const MEvent* other : events) {
        if (other == event || (other->getFlags() & kRecord) != 0)
            continue;
        const double otherStart = other->getStart();
        const double otherEnd = otherStart + other->getLength();
        const bool overlaps = (otherStart >= start && otherStart < end) || (start >= otherStart && start < otherEnd);
        if (overlaps)
            highest = std::max(highest, other->getVerticalPosition());
    }
    return highest + 1;
}

void MTrackEvent::layoutLanes()
{
    if (!hasLanes())
        return;
    const std::vector<MEvent*> events = eventsOf(m_node);
    if (m_laneMode == 2) {
        int32_t highest = 0;
        for (const MEvent* event : events)
            highest = std::max(highest, event->getVerticalPosition());
        for (MEvent* event : events)
            if (event->getLane() != highest)
                event->setLane(highest);
        setLane(highest);
        return;
    }
    for (MEvent* event : events)
        event->setVerticalPosition(32767);
    std::vector<double> laneEnds{0.0};
    int32_t maximum = 0;
    for (MEvent* event : events) {
        const double start = event->getStart();
        const double end = start + event->getLength();
        size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(end);
        else
            laneEnds[lane] = end;
        event->setVerticalPosition(static_cast<int32_t>(lane));
        maximum = std::max(maximum, static_cast<int32_t>(lane));
    }
    // A cluster of mutually overlapping events shows as many lanes as its highest member needs.
    size_t first = 0;
    while (first < events.size()) {
        double clusterEnd = events[first]->getStart() + events[first]->getLength();
        int32_t clusterLanes = events[first]->getVerticalPosition();
        size_t next = first + 1;
        while (next < events.size() && events[next]->getStart() < clusterEnd) {
            clusterEnd = std::max(clusterEnd, events[next]->getStart() + events[next]->getLength());
            clusterLanes = std::max(clusterLanes, events[next]->getVerticalPosition());
            ++next;
        }
        for (size_t i = first; i < next; ++i)
            events[i]->setLane(clusterLanes);
        first = next;
    }
    setLane(maximum);
}

bool MTrackEvent::isEditInPlace() const
{
    int64_t value = 0;
    return getAttributes() && getAttributes()->getInt64(kEditInPlaceKey, value) && value > 0;
}

void MTrackEvent::setEditInPlace(bool on)
{
    if (on == isEditInPlace())
        return;
    if (on)
        attributes().setInt64(kEditInPlaceKey, 1);
    else
        attributes().remove(kEditInPlaceKey);
    changed(1);
}

void MTrackEvent::updateTrack()
{
    if (m_track)
        m_track->refresh();
}

void MTrackEvent::invalidateRange(const TTime& start, const TTime& end)
{
    if (m_track)
        m_track->rangeChanged(start, end);
}

namespace {
// User-interface thread.
int32_t s_defaultTrackTimeType = MTrackEvent::kTimeMusical;
} // namespace

bool MTrackEvent::extendStartToCycle(MContext& context, MEvent* event)
{
    const TGTransport* transport = TGTransport::instance();
    if (!event || !transport || !transport->isCycleOn())
        return true;
    const double left = transport->getLeftLocatorSeconds();
    if (context.getEventStartSeconds(event) > left)
        context.trimEventStartTo(event, left);
    return true;
}

bool MTrackEvent::fitEndToCycle(MContext& context, MEvent* event)
{
    const TGTransport* transport = TGTransport::instance();
    if (!event || !transport || !transport->isCycleOn())
        return true;
    const double excess = context.getEventEndSeconds(event) - transport->getRightLocatorSeconds();
    if (std::fabs(excess) >= 1e-5)
        context.shortenEventSeconds(event, excess);
    return true;
}

int32_t MTrackEvent::getDefaultTimeType()
{
    return s_defaultTrackTimeType;
}

void MTrackEvent::setDefaultTimeType(int32_t type)
{
    if (type >= kTimeMusical && type <= kTimeFollowTransport)
        s_defaultTrackTimeType = type;
}

void MTrackEvent::applyDefaultTimeDomain(MTrackEvent* track, MRoot* root)
{
    if (!track || !root)
        return;
    TTimeDomain domain = root->makeMusicalDomain();
    switch (s_defaultTrackTimeType) {
    case kTimeLinear:
        domain = gSecondsDomain;
        break;
    case kTimeFollowTransport: {
        const TGTransport* transport = TGTransport::instance();
        if (!transport)
            return;
        if (!transport->getDisplayDomain().isMusical())
            domain = gSecondsDomain;
        break;
    }
    default:
        break;
    }
    if (MDataNode* content = track->getNode())
        content->setDomain(domain);
    if (MDataNode* automation = track->getAutomationNode())
        automation->setDomain(domain);
}

bool MTrackEvent::attachFollowingNode(MDataNode* node)
{
    MDataNode* old = getNode();
    if (old == node)
        return MTrackEvent::attach(node);
    if (old)
        old->removeDependent(this);
    const bool attached = MTrackEvent::attach(node);
    if (MDataNode* now = getNode())
        now->addDependent(this);
    return attached;
}
