#include "project/mtempotrackevent.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "project/maccessor.h"
#include "project/minsertcommand.h"
#include "project/mtempotrackeditmethods.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/msettempocommand.h"
#include "project/mtempoevent.h"
#include "project/mtempotracknode.h"
#include "project/mtempotypecommand.h"

CM_REGISTER_CLASS(MTempoTrackEvent, 2)
CM_REGISTER_PERSISTENT(MTempoTrackEvent)

namespace {

// Older files name the tempo track "TTempoTrack": reading that name makes a tempo track, while
// writers keep storing "MTempoTrackEvent".
CmClassInfo s_olderTempoTrackName("TTempoTrack", nullptr, &cmCreate<MTempoTrackEvent>, 0, 1);
FPersistentClassEntry s_olderTempoTrackPersistent("TTempoTrack");

// Seconds per quarter, start time, position, type.
constexpr int64_t kStoredEventBytes = 4 + 8 + 8 + 2;
// Events closer than this to a position are the event at that position.
constexpr double kSamePosition = 0.0001;
// A tempo change smaller than this is no change.
constexpr float kSameTempo = 0.0001f;

using TempoEvents = std::vector<Orvantide::IPtr<MTempoEvent>>;

Orvantide::FUnknown* createFreeTempoTrack()
{
    return static_cast<Orvantide::ITempoTrack*>(new MTempoTrackEvent(120.0f));
}

void registerTempoHostClasses()
{
    MTempoTrackEvent::registerHostClass();
}

[[maybe_unused]] const int32_t s_tempoHostClassToken = registerStartupFunction(0, &registerTempoHostClasses);

int16_t storedClassVersion(const FObjectArchiveBase& archive)
{
    return std::max(archive.getClassVersion(MTempoTrackEvent::kClassName),
                    archive.getClassVersion(s_olderTempoTrackName.getName()));
}

} // namespace

MTempoTrackEvent::MTempoTrackEvent()
{
    auto node = Orvantide::IPtr<MTempoTrackNode>::adopt(new MTempoTrackNode);
    attach(node.get());
    addFlags(kNotEditable);
    setTrackFlags(getTrackFlags() | kGlobalTrack);
}

MTempoTrackEvent::MTempoTrackEvent(float bpm) : MTempoTrackEvent()
{
    auto first = Orvantide::IPtr<MTempoEvent>::adopt(new MTempoEvent(0.0, bpm, MTempoEvent::kJump));
    if (getTempoNode()->insert(first.get()))
        (void)first.take();
}

MTempoTrackEvent::MTempoTrackEvent(const MTempoTrackEvent& other)
    : MTrackEvent(other), m_rehearsalTempo(other.m_rehearsalTempo), m_rehearsalMode(other.m_rehearsalMode)
{
    if (!getNode()) {
        MTempoTrackNode* source = other.getTempoNode();
        auto node = Orvantide::IPtr<MTempoTrackNode>::adopt(source ? new MTempoTrackNode(*source)
                                                                   : new MTempoTrackNode);
        attach(node.get());
    }
    recalculate();
}

MTempoTrackEvent::~MTempoTrackEvent() = default;

Orvantide::tresult MTempoTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::ITempoTrack::iid, static_cast<Orvantide::ITempoTrack*>(this)},
             {Orvantide::ITempoMapSerial::iid, static_cast<Orvantide::ITempoMapSerial*>(this)}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

MTempoTrackNode* MTempoTrackEvent::getTempoNode() const
{
    return castTo<MTempoTrackNode>(getNode());
}

// ---- conversions: the published map only

float MTempoTrackEvent::getTempoAtTicks(double ticks)
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->getTempo(ticks);
}

float MTempoTrackEvent::getTempoAtSeconds(double seconds)
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->getTempoAtSeconds(seconds);
}

double MTempoTrackEvent::secondsToTicks(double seconds)
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->secondsToTicks(seconds);
}

double MTempoTrackEvent::ticksToSeconds(double ticks)
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->ticksToSeconds(ticks);
}

float MTempoTrackEvent::getFixedTempo()
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->getRehearsalTempo();
}

bool MTempoTrackEvent::isFixedMode()
{
    const MTempoMapPublisher::Reader map(m_publisher);
    return map->isRehearsalMode();
}

bool MTempoTrackEvent::isTempoMapModified()
{
    const MDataNode* node = getNode();
    return node && (node->isModified() || node->hasChanges());
}

// ---- edits

void MTempoTrackEvent::recalculate()
{
    std::vector<MTempoEvent*> events;
    std::vector<MTempoPoint> points;
    if (MTempoTrackNode* node = getTempoNode()) {
        const MEventArray& array = node->events();
        events.reserve(static_cast<size_t>(array.count()));
        points.reserve(static_cast<size_t>(array.count()));
        for (int32_t i = 0; i < array.count(); ++i) {
            auto* event = castTo<MTempoEvent>(array.eventAt(i));
            if (!event)
                continue;
            events.push_back(event);
            MTempoPoint point;
            point.position = event->getStart();
            point.secondsPerQuarter = event->getSecondsPerQuarter();
            point.type = event->getType();
            points.push_back(point);
        }
    }
    // The map sorts its points stably by position; sorted alike here (an event moved in place may
    // not be), its points and the events stay index for index.
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&points](size_t a, size_t b) { return points[a].position < points[b].position; });
    std::vector<MTempoEvent*> sortedEvents;
    std::vector<MTempoPoint> sortedPoints;
    sortedEvents.reserve(order.size());
    sortedPoints.reserve(order.size());
    for (size_t i : order) {
        sortedEvents.push_back(events[i]);
        sortedPoints.push_back(points[i]);
    }
    events.swap(sortedEvents);
    auto map = std::make_unique<const MTempoMap>(std::move(sortedPoints), m_rehearsalTempo, m_rehearsalMode);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i]->setStartTime(map->points()[i].startTime);
        events[i]->changeFlags(kPermanent | kPositionLocked, i == 0);
    }
    m_publisher.publish(std::move(map));
    m_mapSerial.store(Orvantide::ITempoMapSerial::nextSerial(), std::memory_order_release);
    // Dependents (the transport's musical locators) hear of it later, on this thread, never from
    // inside the writer's lock.
    deferChanged(1);
}

bool MTempoTrackEvent::setRehearsalTempo(float bpm)
{
    if (!isUsableTempo(bpm))
        return false;
    const float tempo = MTempoMap::clampTempo(bpm);
    if (tempo == m_rehearsalTempo)
        return true;
    m_rehearsalTempo = tempo;
    rehearsalChanged();
    return true;
}

void MTempoTrackEvent::setFixedMode(bool fixed)
{
    if (fixed == m_rehearsalMode)
        return;
    m_rehearsalMode = fixed;
    rehearsalChanged();
}

void MTempoTrackEvent::rehearsalChanged()
{
    recalculate();
    if (MDataNode* node = getNode()) {
        node->addFlags(kChangeRehearsal);
        node->deferChanged(1);
    }
    if (!getProjectRoot())
        changed(1);
}

bool MTempoTrackEvent::hasTempoChanges() const
{
    const MDataNode* node = getNode();
    return node && node->getCount() > 1;
}

bool MTempoTrackEvent::setTempoAt(double ticks, float bpm, int32_t type)
{
    MTempoTrackNode* node = getTempoNode();
    if (!node || !std::isfinite(ticks))
        return false;
    MRoot* root = getProjectRoot();
    // A root that takes changes directly keeps no history of them.
    if (root && root->hasFlag(kOtherLocked))
        root = nullptr;
    auto isAt = [ticks](const MTempoEvent* event) {
        return event && (event->getStart() == ticks || std::fabs(event->getStart() - ticks) < kSamePosition);
    };

    if (!root) {
        const auto accessor = node->newAccessor(MLockMode::kNone);
        auto* existing = castTo<MTempoEvent>(accessor->nearest(ticks));
        if (isAt(existing)) {
            existing->setTempo(bpm);
            existing->setType(type);
            return true;
        }
        auto event = Orvantide::IPtr<MTempoEvent>::adopt(new MTempoEvent(ticks, bpm, type));
        if (!accessor->insert(event.get()))
            return false;
        (void)event.take();
        return true;
    }

    Orvantide::IPtr<MTempoEvent> existing;
    {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        existing = Orvantide::IPtr<MTempoEvent>::share(castTo<MTempoEvent>(accessor->nearest(ticks)));
    }
    Orvantide::IPtr<MCommand> command;
    if (isAt(existing.get())) {
        // Compared as the event would hold it, so a tempo below 1 BPM is no change at 1 BPM.
        const float tempo = MTempoMap::sixtyOver(
            MTempoMap::clampSecondsPerQuarter(MTempoMap::sixtyOver(MTempoMap::clampTempo(bpm))));
        Orvantide::IPtr<MCommand> tempoCommand;
        Orvantide::IPtr<MCommand> typeCommand;
        if (std::fabs(existing->getTempo() - tempo) >= kSameTempo)
            tempoCommand = Orvantide::IPtr<MCommand>::adopt(new MSetTempoCommand(existing.get(), node, bpm));
        if (existing->getType() != type)
            typeCommand = Orvantide::IPtr<MCommand>::adopt(new MTempoTypeCommand(existing.get(), node, type));
        if (tempoCommand && typeCommand) {
            auto macro = Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
            (void)macro->addCommand(tempoCommand.take());
            (void)macro->addCommand(typeCommand.take());
            command = std::move(macro);
        } else {
            command = tempoCommand ? std::move(tempoCommand) : std::move(typeCommand);
        }
    } else {
        auto event = Orvantide::IPtr<MTempoEvent>::adopt(new MTempoEvent(ticks, bpm, type));
        command = Orvantide::IPtr<MCommand>::adopt(new MInsertCommand(event.get(), node));
    }
    if (!command)
        return false;
    return command->perform(translateText("Set Tempo"), root);
}

void MTempoTrackEvent::setRoot(MRoot* root)
{
    if (MDataNode* node = getNode())
        node->setDomain(
            root ? TTimeDomain(static_cast<Orvantide::ITempoTrack*>(this), root->getSignatureTrack())
                 : TTimeDomain());
    MTrackEvent::setRoot(root);
}

// ---- stored forms

void MTempoTrackEvent::replaceContent(const std::vector<Orvantide::IPtr<MTempoEvent>>& events,
                                      float rehearsalTempo, bool rehearsalMode)
{
    MTempoTrackNode* node = getTempoNode();
    if (!node) {
        auto fresh = Orvantide::IPtr<MTempoTrackNode>::adopt(new MTempoTrackNode);
        attach(fresh.get());
        node = fresh.get();
    }
    m_rehearsalTempo = rehearsalTempo;
    m_rehearsalMode = rehearsalMode;
    {
        // One recalculation, when the accessor goes.
        const auto accessor = node->newAccessor(MLockMode::kWrite);
        (void)accessor->removeAll();
        for (const auto& event : events) {
            event->addReference();
            if (!accessor->insert(event.get()))
                event->releaseReference();
        }
        // The release recalculates, also when only the rehearsal settings differ.
        node->markAllChanged(true);
    }
}

bool MTempoTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    MTempoTrackNode* node = getTempoNode();
    if (!stream || !node)
        return false;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    const int32_t count = accessor->count();
    // The reader refuses a track without events: such a record could never be read back.
    if (count < 1) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (!stream->writeInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* event = castTo<MTempoEvent>(accessor->getAt(i));
        if (!event)
            break;
        if (!stream->writeFloat(event->getSecondsPerQuarter()) ||
            !stream->writeDouble(event->getStartTime()) || !stream->writeDouble(event->getStart()) ||
            !stream->writeInt16(static_cast<int16_t>(event->getType()))) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        ++written;
    }
    if (written != count)
        return false;
    if (!stream->writeFloat(m_rehearsalTempo) || !stream->writeInt16(m_rehearsalMode ? 1 : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const FIntIDAttributeList* list = getAttributes();
    const bool listWritten = list ? list->write(archive) : stream->writeInt32(0);
    return listWritten && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTempoTrackEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    auto refuse = [&archive](int32_t error) {
        archive.setError(error);
        return false;
    };
    int32_t count = 0;
    if (!stream->readInt32(count))
        return refuse(FObjectArchiveBase::kStreamError);
    // No events, or more than the bytes left can hold: refused before anything is made.
    if (count < 1 || count > archive.getBytesLeft() / kStoredEventBytes)
        return refuse(FObjectArchiveBase::kRecordError);
    TempoEvents events;
    events.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        float secondsPerQuarter = 0.0f;
        double startTime = 0.0;
        double position = 0.0;
        int16_t type = 0;
        if (!stream->readFloat(secondsPerQuarter) || !stream->readDouble(startTime) ||
            !stream->readDouble(position) || !stream->readInt16(type))
            return refuse(FObjectArchiveBase::kStreamError);
        // A tempo of 0, below 0 or not finite would make every later time infinite or NaN.
        if (!MTempoMap::isUsableSecondsPerQuarter(secondsPerQuarter) || !std::isfinite(position))
            return refuse(FObjectArchiveBase::kRecordError);
        auto event = Orvantide::IPtr<MTempoEvent>::adopt(new MTempoEvent(position, 120.0f, type));
        event->setSecondsPerQuarter(MTempoMap::clampSecondsPerQuarter(secondsPerQuarter));
        events.push_back(std::move(event));
    }
    float rehearsalTempo = m_rehearsalTempo;
    bool rehearsalMode = m_rehearsalMode;
    if (archive.getVersion() > 0) {
        int16_t mode = 0;
        if (!stream->readFloat(rehearsalTempo) || !stream->readInt16(mode))
            return refuse(FObjectArchiveBase::kStreamError);
        if (!isUsableTempo(rehearsalTempo))
            return refuse(FObjectArchiveBase::kRecordError);
        rehearsalTempo = MTempoMap::clampTempo(rehearsalTempo);
        rehearsalMode = mode != 0;
    }
    FIntIDAttributeList list;
    const bool hasList = storedClassVersion(archive) >= 2;
    if (hasList && !list.read(archive))
        return false;
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    if (hasList)
        attributes() = list;
    replaceContent(events, rehearsalTempo, rehearsalMode);
    return true;
}

bool MTempoTrackEvent::storeAttributes(FAttributes& attributes)
{
    if (MTempoTrackNode* node = getTempoNode()) {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        for (int32_t i = 0; i < accessor->count(); ++i)
            if (auto* event = castTo<MTempoEvent>(accessor->getAt(i)))
                attributes.addListObject("TempoEvent", Orvantide::IPtr<CmObject>::share(event));
    }
    attributes.setDouble("RehearsalTempo", static_cast<double>(m_rehearsalTempo));
    if (m_rehearsalMode)
        attributes.setInt64("RehearsalMode", 1);
    if (const FIntIDAttributeList* list = getAttributes())
        attributes.storeIdAttributes(*list);
    return true;
}

bool MTempoTrackEvent::restoreAttributes(FAttributes& attributes)
{
    TempoEvents events;
    for (;;) {
        const auto object = attributes.getNextListObject("TempoEvent");
        auto* stored = castTo<MTempoEvent>(object.get());
        if (!stored)
            break;
        // A copy: the stored entry may still lie in another track's node.
        auto copy = Orvantide::IPtr<MTempoEvent>::adopt(new MTempoEvent(*stored));
        if (!MTempoMap::isUsableSecondsPerQuarter(copy->getSecondsPerQuarter()) ||
            !std::isfinite(copy->getStart()))
            return false;
        copy->setStartTime(0.0);
        events.push_back(std::move(copy));
    }
    float rehearsalTempo = 120.0f;
    if (attributes.contains("RehearsalTempo")) {
        if (!attributes.getFloat("RehearsalTempo", rehearsalTempo) || !isUsableTempo(rehearsalTempo))
            return false;
        rehearsalTempo = MTempoMap::clampTempo(rehearsalTempo);
    }
    int32_t mode = 0;
    if (attributes.contains("RehearsalMode") && !attributes.getInt32("RehearsalMode", mode))
        return false;
    FIntIDAttributeList list;
    const bool hasList = attributes.restoreIdAttributes(list);
    if (hasList)
        this->attributes() = list;
    replaceContent(events, rehearsalTempo, mode != 0);
    return true;
}

void MTempoTrackEvent::registerHostClass()
{
    (void)::registerHostClass(FUID(Orvantide::ITempoTrack::iid), &createFreeTempoTrack);
}

MEditMethods* MTempoTrackEvent::editMethods() const
{
    return &MTempoTrackEditMethods::instance();
}
