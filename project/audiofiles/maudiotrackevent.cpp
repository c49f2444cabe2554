#include "project/audiofiles/maudiotrackevent.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <strings.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uvalue.h"
#include "project/audio/iaudioevent.h"
#include "project/audio/maudioplaybackiterator.h"
#include "project/audio/mautofadesetting.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackflattener.h"
#include "project/iautomationnode.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mlistnode.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"
#include "studio/ports/aspeakerarrangement.h"
#include "transport/time/ttimedomain.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(PlaySection, 0)
CM_REGISTER_CLASS(MEventNotMuted, 0)
CM_REGISTER_CLASS(MEventIsMuted, 0)
CM_REGISTER_CLASS(MAudioTrackEvent, 1)
CM_REGISTER_PERSISTENT(MAudioTrackEvent)

const Orvantide::TUID Orvantide::IAudioTrack::iid = {0x5E, 0x5B, 0x3A, 0x1A, 0x16, 0xAC, 0x4B, 0x42,
                                                     0x8A, 0xA2, 0x20, 0x69, 0xFF, 0xE3, 0xF0, 0xA9};

namespace {

std::atomic<bool> s_audioTrackMutedAsDeleted{true};
std::atomic<bool> s_audioTrackImagesDuringRecord{true};

// Old projects kept audio tracks inside a folder of this class: it reads as an audio track marked
// for the import.
CmObject* createAudioTrackFolderImport()
{
    auto* track = new MAudioTrackEvent;
    (void)track->attributes().setInt64(MAudioTrackEvent::kFolderImportKey, 1, 0);
    return track;
}

const CmClassInfo s_audioTrackFolderClassInfo("MAudioTrackFolder", nullptr, &createAudioTrackFolderImport,
                                              static_cast<uint16_t>(sizeof(MAudioTrackEvent)), 0);
const FPersistentClassEntry s_audioTrackFolderPersistent("MAudioTrackFolder");

CmObject* createAudioTrackOfKind(CmObject* owner, FComponentDescription* entry)
{
    (void)entry;
    IPtr<MTrackEvent> track = MAudioTrackEvent::createAudioTrack(owner);
    if (!track)
        return nullptr;
    if (MTrack* link = track->getChannelLink()) {
        PConnDesc connection = link->getConnection();
        auto mono = IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(ASpeakerArrangement::kMono));
        connection.setArrangement(mono.get());
        link->setConnection(connection);
    }
    return track.take();
}

bool audioTrackImagesDuringRecord()
{
    return s_audioTrackImagesDuringRecord.load();
}

void setAudioTrackImagesDuringRecord(bool on)
{
    s_audioTrackImagesDuringRecord.store(on);
}

const FInitializer s_audioTrackKindStart(&MAudioTrackEvent::registerAudioTrackKind, "MAudioTrack");

// The free ranges of the track while play sections are cut out of them: start -> end, disjoint.
using PlaySectionFreeList = std::multimap<double, double>;

struct PlaySectionCandidate {
    double start;
    double end;
    MEvent* event;
};

constexpr double kPlaySectionSameStart = 0.001;

// Cuts the candidate out of the free ranges; what it takes is handed to emit.
template <class Emit>
void cutPlaySection(const PlaySectionCandidate& section, PlaySectionFreeList& free, Emit&& emit)
{
    const double s = section.start;
    const double e = section.end;
    auto it = free.upper_bound(s);
    while (it != free.begin() && std::prev(it)->second >= s)
        --it;
    while (it != free.end()) {
        auto following = std::next(it);
        const double rs = it->first;
        const double re = it->second;
        if (rs > e)
            break;
        if (re < s) {
            it = following;
            continue;
        }
        if (rs > s) {
            if (re > e) {
                emit(rs, e);
                free.erase(it);
                free.emplace(e, re);
            } else {
                emit(rs, re);
                free.erase(it);
            }
        } else if (rs == s || std::fabs(rs - s) < kPlaySectionSameStart) {
            if (re <= e) {
                emit(rs, re);
                free.erase(it);
            } else {
                emit(rs, e);
                free.erase(it);
                free.emplace(e, re);
            }
        } else {
            if (re > e) {
                emit(s, e);
                it->second = s;
                free.emplace(e, re);
            } else {
                emit(s, re);
                it->second = s;
            }
        }
        it = following;
    }
}

} // namespace

// ---- PlaySection and the filters

int32_t PlaySection::compare(const CmObject* other) const
{
    auto* section = castTo<PlaySection>(const_cast<CmObject*>(other));
    return section && start >= section->start ? 1 : -1;
}

bool MEventNotMuted::accept(MEvent* event)
{
    return event && !event->projectObject()->isMuted();
}

bool MEventIsMuted::accept(MEvent* event)
{
    return event && event->projectObject()->isMuted();
}

// ---- MAudioTrackEvent

MAudioTrackEvent::MAudioTrackEvent() = default;

MAudioTrackEvent::MAudioTrackEvent(MRoot* root, const PConnDesc& connection, const char* name)
{
    auto link = IPtr<MAudioTrack>::adopt(new MAudioTrack(root, connection));
    auto node = IPtr<MListNode>::adopt(new MListNode(name, true));
    attach(node.get());
    setTrack(link.get());
    setContentDomain(gSecondsDomain);
    if (MDataNode* automationNode = makeAutomationNode())
        (void)automationNode;
}

MAudioTrackEvent::MAudioTrackEvent(const MAudioTrackEvent& other)
    : MTrackEvent(other), m_autoFade(other.m_autoFade), m_legacyOffset(other.m_legacyOffset)
{
}

MAudioTrackEvent::~MAudioTrackEvent() = default;

Orvantide::tresult MAudioTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioTrack::iid, static_cast<Orvantide::IAudioTrack*>(&m_face)}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

MAudioTrack* MAudioTrackEvent::getAudioTrack() const
{
    return castTo<MAudioTrack>(getChannelLink());
}

void MAudioTrackEvent::copyChannelStateTo(MEvent& copy) const
{
    auto* track = castTo<MTrackEvent>(&copy);
    MTrack* from = getChannelLink();
    MTrack* to = track ? track->getChannelLink() : nullptr;
    if (from && to)
        to->setSavedChannelState(from->copyChannelState());
}

IPtr<MEvent> MAudioTrackEvent::clone(int32_t mode) const
{
    if (mode == kCloneNone)
        return {};
    if (mode == kCloneEmptyTrack) {
        MTrack* link = getChannelLink();
        const PConnDesc connection = link ? link->getConnection() : PConnDesc();
        auto copy = IPtr<MAudioTrackEvent>::adopt(
            new MAudioTrackEvent(link ? link->getRoot() : getProjectRoot(), connection, translateText("Audio")));
        copyChannelStateTo(*copy);
        copy->setContentDomain(getContentDomain());
        if (const FIntIDAttributeList* attributes = getAttributes())
            copy->attributes() = *attributes;
        return copy;
    }
    IPtr<MEvent> copy = MEvent::clone(mode);
    auto* track = castTo<MAudioTrackEvent>(copy.get());
    if (track && !track->getChannelLink() && getChannelLink()) {
        auto link = IPtr<MTrack>::adopt(castTo<MTrack>(getChannelLink()->clone()));
        track->setTrack(link.get());
    }
    if (copy)
        copyChannelStateTo(*copy);
    return copy;
}

void MAudioTrackEvent::setName(const char* name)
{
    MTrackEvent::setName(name);
    MTrack* link = getChannelLink();
    PDeviceNode* channel = link ? link->getChannel() : nullptr;
    const char* own = getName();
    if (channel && own && std::strcmp(channel->getDeviceName().getText(), own) != 0)
        channel->setDeviceName(own);
}

bool MAudioTrackEvent::activate()
{
    (void)MTrackEvent::activate();
    MTrack* link = getChannelLink();
    PDeviceNode* channel = link ? link->getChannel() : nullptr;
    if (!channel)
        return true;
    if (const char* own = getName())
        channel->setDeviceName(own);
    if (UValue* nameValue = channel->getParameter(kChannelNameTag))
        nameValue->addDependent(this);
    if (IAutomationNode* automation = this->automation())
        if (!automation->hasAutomationTrack(kChannelVolumeTag, channel))
            (void)automation->createAutomationTrack(kChannelVolumeTag, channel);
    return true;
}

bool MAudioTrackEvent::deactivate()
{
    MTrack* link = getChannelLink();
    if (PDeviceNode* channel = link ? link->getChannel() : nullptr)
        if (UValue* nameValue = channel->getParameter(kChannelNameTag))
            nameValue->removeDependent(this);
    return MTrackEvent::deactivate();
}

void MAudioTrackEvent::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (value && message == 1 && value->getTag() == kChannelNameTag && value->isEnabled()) {
        MTrack* link = getChannelLink();
        PDeviceNode* channel = link ? link->getChannel() : nullptr;
        const char* own = getName();
        if (channel && (!own || std::strcmp(channel->getDeviceName().getText(), own) != 0))
            setName(channel->getDeviceName().getText());
    }
    MTrackEvent::update(sender, message);
}

bool MAudioTrackEvent::answersType(const char* name) const
{
    return name && strcasecmp(name, "audio") == 0;
}

PSoloHandler* MAudioTrackEvent::getSoloHandler() const
{
    MTrack* link = getChannelLink();
    if (!link || std::strcmp(link->getClassName(), MAudioTrack::kClassName) != 0)
        return nullptr;
    return static_cast<MAudioTrack*>(link);
}

int32_t MAudioTrackEvent::getAudioChannelCount() const
{
    MAudioTrack* link = getAudioTrack();
    return link ? link->getAudioChannelCount() : 2;
}

// ---- automatic fades

void MAudioTrackEvent::setAutoFadeSetting(IPtr<MAutoFadeSetting> setting)
{
    if (setting.get() == m_autoFade.get())
        return;
    m_autoFade = std::move(setting);
    if (MRoot* root = getProjectRoot())
        root->setModified();
    if (MDataNode* node = getNode()) {
        node->extendRange(0.0, 86400.0, true);
        node->changed(1);
    }
}

MAutoFadeSetting* MAudioTrackEvent::getEffectiveAutoFadeSetting() const
{
    if (m_autoFade)
        return m_autoFade.get();
    MRoot* root = getProjectRoot();
    return root ? castTo<MAutoFadeSetting>(root->getAutoFadeSettings()) : nullptr;
}

// ---- play sections

bool MAudioTrackEvent::playMutedAsDeleted()
{
    return s_audioTrackMutedAsDeleted.load();
}

void MAudioTrackEvent::setPlayMutedAsDeleted(bool on)
{
    if (s_audioTrackMutedAsDeleted.exchange(on) == on)
        return;
    MAudioEvent::setPlayMutedAsDeleted(on);
    MTrack::refreshAll(MAudioTrack::kClassName);
}

void MAudioTrackEvent::computePlaySections(MContext& context, std::vector<IPtr<PlaySection>>& out, bool force)
{
    if (!force && !hasLanes())
        return;
    // Only at track level: the context's part is then the root itself.
    if (context.getPart() && context.getPart() != context.getRoot())
        return;
    MDataNode* node = getNode();
    IPtr<MAccessor> accessor = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!accessor)
        return;
    std::array<std::vector<PlaySectionCandidate>, kTopLane + 1> sounding;
    std::array<std::vector<PlaySectionCandidate>, kTopLane + 1> muted;
    const auto laneOf = [](MEvent* event) { return std::min(event->projectObject()->getVerticalPosition(), kTopLane); };
    // An event of no length (or a negative one) sounds nowhere and hides nothing.
    const auto take = [&](MEvent* event, std::array<std::vector<PlaySectionCandidate>, kTopLane + 1>& lanes,
                          double s, double t) {
        const int32_t lane = laneOf(event);
        if (lane >= 0 && t > s)
            lanes[static_cast<size_t>(lane)].push_back({s, t, event});
    };
    double rangeStart = -1.0;
    double rangeEnd = -1.0;
    MEventNotMuted notMuted;
    accessor->setFilter(&notMuted);
    while (MEvent* event = accessor->next()) {
        const double s = context.getEventStartSeconds(event);
        const double t = context.getEventEndSeconds(event);
        if (rangeStart < 0.0)
            rangeStart = s;
        rangeEnd = std::max(rangeEnd, t);
        take(event, sounding, s, t);
    }
    PlaySectionFreeList free;
    free.emplace(rangeStart, rangeEnd);
    const bool mutedHide = !playMutedAsDeleted();
    if (mutedHide) {
        MEventIsMuted isMuted;
        accessor->setFilter(&isMuted);
        accessor->first();
        while (MEvent* event = accessor->next())
            take(event, muted, context.getEventStartSeconds(event), context.getEventEndSeconds(event));
    }
    accessor->setFilter(nullptr);
    for (int32_t lane = kTopLane; lane >= 0; --lane) {
        if (mutedHide)
            for (const PlaySectionCandidate& section : muted[static_cast<size_t>(lane)])
                cutPlaySection(section, free, [](double, double) {});
        for (const PlaySectionCandidate& section : sounding[static_cast<size_t>(lane)])
            cutPlaySection(section, free, [&](double from, double to) {
                out.push_back(IPtr<PlaySection>::adopt(new PlaySection(from, to, section.event)));
            });
    }
}

IPtr<MAudioPlaybackIterator> MAudioTrackEvent::createPlaybackIterator()
{
    return MAudioTrackFlattener::makeTrackIterator(getChannelLink());
}

// ---- making tracks

IPtr<MTrackEvent> MAudioTrackEvent::createAudioTrack(CmObject* root)
{
    auto* projectRoot = root && root->isA(MRoot::kClassName) ? static_cast<MRoot*>(root) : nullptr;
    PDeviceList* studio = PDeviceList::current();
    PDevice* device = nullptr;
    for (int32_t i = 0; studio && i < studio->countDevices() && !device; ++i) {
        PDevice* candidate = studio->getDeviceAt(i);
        if (candidate && candidate->isA("PAudioDevice"))
            device = candidate;
    }
    if (!device)
        return {};
    PConnDesc connection(device->getDeviceName().getText(), 0);
    connection.setKind(PConnDesc::kNameAndNumber);
    return IPtr<MTrackEvent>::adopt(new MAudioTrackEvent(projectRoot, connection, translateText("Audio")));
}

bool MAudioTrackEvent::registerAudioTrackKind()
{
    FComponentRegistry& registry = FComponentRegistry::global();
    if (!registry.findEntry(MTrackClasses::kCategory, kTrackClassName))
        (void)registry.registerClass(MTrackClasses::kCategory, kTrackClassName, kTrackClassOrder,
                                     &createAudioTrackOfKind, nullptr);
    static std::atomic<bool> offered{false};
    if (offered.exchange(true))
        return true;
    FPreferenceOffer record;
    record.label = "Create Audio Images During Record";
    record.page = "Record/Audio";
    record.owner = "Audio Record";
    record.key = "Create Images During Record";
    record.read = &audioTrackImagesDuringRecord;
    record.write = &setAudioTrackImagesDuringRecord;
    FPreferenceRegistry::offer(record);
    FPreferenceOffer muted;
    muted.label = "Treat Muted Audio Events like Deleted";
    muted.page = "Editing/Audio";
    muted.owner = "Audio";
    muted.key = "Play Muted Events as if Deleted";
    muted.read = &playMutedAsDeleted;
    muted.write = &setPlayMutedAsDeleted;
    FPreferenceRegistry::offer(muted);
    return true;
}

// ---- the plug-in face

bool MAudioTrackEvent::Face::setChannelCount(int32_t channels)
{
    MTrack* link = m_track.getChannelLink();
    if (!link || link->getChannel() || channels < 0)
        return false;
    PConnDesc connection = link->getConnection();
    auto arrangement = IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement);
    arrangement->setGeneric(channels);
    connection.setArrangement(arrangement.get());
    link->setConnection(connection);
    return true;
}

Orvantide::IAudioEvent* MAudioTrackEvent::Face::getRecordedEvent(bool verify)
{
    MAudioTrack* link = m_track.getAudioTrack();
    auto* event = link ? castTo<MAudioEvent>(link->getLastRecordedEvent()) : nullptr;
    if (!event)
        return nullptr;
    if (verify) {
        MDataNode* node = m_track.getNode();
        bool found = false;
        for (int32_t i = 0; node && i < node->getCount() && !found; ++i)
            found = node->getAt(i) == event;
        if (!found)
            return nullptr;
    }
    return event->getEventInterface();
}

// ---- stored forms

bool MAudioTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MTrackEvent::writeObject(archive))
        return false;
    if (!archive.writeObject(m_autoFade.get()))
        return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioTrackEvent::readObject(FObjectArchiveBase& archive)
{
    int64_t folder = 0;
    if (getAttributes() && getAttributes()->getInt64(kFolderImportKey, folder) && folder == 1)
        return readFolderImport(archive);
    const int16_t version = archive.getClassVersion(kClassName);
    if (!MTrackEvent::readObject(archive))
        return false;
    m_autoFade = {};
    if (version > 0) {
        IPtr<CmObject> setting = archive.readObject(MAutoFadeSetting::kClassName);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        m_autoFade = IPtr<MAutoFadeSetting>::share(castTo<MAutoFadeSetting>(setting.get()));
    }
    if (m_legacyOffset != 0.0) {
        setDelay(-m_legacyOffset);
        m_legacyOffset = 0.0;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioTrackEvent::readFolderImport(FObjectArchiveBase& archive)
{
    attributes() = FIntIDAttributeList();
    if (!MTrackEvent::readObject(archive))
        return false;
    MDataNode* folder = getNode();
    IPtr<MAudioTrackEvent> audio;
    IPtr<MTrackEvent> automationTrack;
    for (int32_t i = 0; folder && i < std::min(folder->getCount(), 2); ++i) {
        MEvent* element = folder->getAt(i);
        if (!audio && castTo<MAudioTrackEvent>(element))
            audio = IPtr<MAudioTrackEvent>::share(castTo<MAudioTrackEvent>(element));
        else if (!automationTrack && element && element->isA("MAutomationTrackEvent"))
            automationTrack = IPtr<MTrackEvent>::share(castTo<MTrackEvent>(element));
    }
    if (audio) {
        const std::string name = folder && !folder->getName().isEmpty() ? folder->getName().getText() : "";
        IPtr<MTrack> link = IPtr<MTrack>::share(audio->getChannelLink());
        audio->setTrack(nullptr);
        setTrack(link.get());
        IPtr<MDataNode> list = IPtr<MDataNode>::share(audio->getNode());
        audio->attach(nullptr);
        attach(list.get());
        if (list)
            list->setName(name.c_str());
    }
    if (automationTrack && automationTrack->getAutomationNode())
        setAutomationNode(automationTrack->getAutomationNode());
    if (!getAutomationNode())
        (void)makeAutomationNode();
    return true;
}

bool MAudioTrackEvent::storeAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::storeAttributes(attributes))
        return false;
    if (m_autoFade && !MArchiveModes::hasFlag(MArchiveModes::kAsPreset))
        attributes.setObject("Autofade Settings", IPtr<CmObject>::share(m_autoFade.get()));
    return true;
}

bool MAudioTrackEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::restoreAttributes(attributes))
        return false;
    if (!MArchiveModes::hasFlag(MArchiveModes::kAsPreset)) {
        IPtr<CmObject> setting = attributes.getObject("Autofade Settings", MAutoFadeSetting::kClassName);
        m_autoFade = IPtr<MAutoFadeSetting>::share(castTo<MAutoFadeSetting>(setting.get()));
    }
    return true;
}
