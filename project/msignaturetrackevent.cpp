#include "project/msignaturetrackevent.h"

#include <cmath>
#include <limits>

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
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/msignaturecommand.h"
#include "project/msignaturemap.h"
#include "project/msignaturetrackeditmethods.h"
#include "project/msignaturetracknode.h"
#include "project/mtimesignatureevent.h"

CM_REGISTER_CLASS(MSignatureTrackEvent, 2)
CM_REGISTER_PERSISTENT(MSignatureTrackEvent)

namespace {

// Older files name the signature track "TSignatureTrack": reading that name makes a signature track,
// while writers keep storing "MSignatureTrackEvent".
CmClassInfo s_olderSignatureTrackName("TSignatureTrack", nullptr, &cmCreate<MSignatureTrackEvent>, 0, 1);
FPersistentClassEntry s_olderSignatureTrackPersistent("TSignatureTrack");

// Position (low 32 bits), numerator, denominator; the subdivision from archive version 1 on.
constexpr int64_t kStoredSignatureBytes = 4 + 2 + 2;
constexpr int64_t kStoredSubdivisionBytes = 4 * 2;

using SignatureEvents = std::vector<Orvantide::IPtr<MTimeSignatureEvent>>;

int16_t storedSignatureClassVersion(const FObjectArchiveBase& archive)
{
    return std::max(archive.getClassVersion(MSignatureTrackEvent::kClassName),
                    archive.getClassVersion(s_olderSignatureTrackName.getName()));
}

Orvantide::FUnknown* createFreeSignatureObject()
{
    return static_cast<Orvantide::ISignatureObject*>(new MTimeSignatureEvent);
}

Orvantide::FUnknown* createFreeSignatureTrack()
{
    return static_cast<Orvantide::ISignatureTrack*>(new MSignatureTrackEvent(4, 4));
}

void registerSignatureHostClasses()
{
    MSignatureTrackEvent::registerHostClass();
}

[[maybe_unused]] const int32_t s_signatureHostClassToken =
    registerStartupFunction(0, &registerSignatureHostClasses);

bool keepsSignIn32Bits(int64_t value)
{
    return (static_cast<int32_t>(value) < 0) == (value < 0);
}

int32_t narrowed(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

MSignatureTrackEvent::MSignatureTrackEvent()
{
    auto node = Orvantide::IPtr<MSignatureTrackNode>::adopt(new MSignatureTrackNode);
    attach(node.get());
    addFlags(kNotEditable);
    setTrackFlags(getTrackFlags() | kGlobalTrack);
}

MSignatureTrackEvent::MSignatureTrackEvent(int16_t numerator, int16_t denominator) : MSignatureTrackEvent()
{
    auto first =
        Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(0, numerator, denominator));
    if (getSignatureNode()->insert(first.get()))
        (void)first.take();
}

MSignatureTrackEvent::MSignatureTrackEvent(const MSignatureTrackEvent& other) : MTrackEvent(other)
{
    if (!getNode()) {
        MSignatureTrackNode* source = other.getSignatureNode();
        auto node = Orvantide::IPtr<MSignatureTrackNode>::adopt(source ? new MSignatureTrackNode(*source)
                                                                       : new MSignatureTrackNode);
        attach(node.get());
    }
    publishMap();
}

MSignatureTrackEvent::~MSignatureTrackEvent() = default;

Orvantide::tresult MSignatureTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* track = static_cast<Orvantide::ISignatureTrack*>(this);
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::ISignatureTrack::iid, track}, {Orvantide::ISignatureTrack::obsoleteIid, track}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

MSignatureTrackNode* MSignatureTrackEvent::getSignatureNode() const
{
    return castTo<MSignatureTrackNode>(getNode());
}

void MSignatureTrackEvent::publishMap()
{
    std::vector<MSignaturePoint> points;
    if (MSignatureTrackNode* node = getSignatureNode()) {
        points.reserve(static_cast<size_t>(node->getCount()));
        for (CmIDLink* link = node->events().getFirst(); link; link = link->getNext())
            if (auto* event = castTo<MTimeSignatureEvent>(static_cast<MEvent*>(link)))
                points.push_back({event->getPosition(), event->getNumerator(), event->getDenominator()});
    }
    m_publisher.publish(std::make_unique<const MSignatureMap>(std::move(points)));
    deferChanged(1);
}

// ---- queries: the published map only

bool MSignatureTrackEvent::getBarPosition(double ticks, Orvantide::BarPosition* out)
{
    if (!out)
        return false;
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->ticksToBars(ticks, *out);
}

double MSignatureTrackEvent::barsToTicks(int64_t bar, int32_t beat, double tick)
{
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->barsToTicks(bar, beat, tick);
}

int64_t MSignatureTrackEvent::snapToBar(int64_t position, int32_t mode, int32_t threshold)
{
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->snapToBar(position, mode, threshold);
}

bool MSignatureTrackEvent::isSignatureMapModified()
{
    const MDataNode* node = getNode();
    return node && node->isModified();
}

bool MSignatureTrackEvent::ticksToBars32(double ticks, Orvantide::BarPosition32* out)
{
    Orvantide::BarPosition wide;
    if (!out || !getBarPosition(ticks, &wide))
        return false;
    if (!keepsSignIn32Bits(wide.barStart) || !keepsSignIn32Bits(wide.bar) ||
        !keepsSignIn32Bits(wide.signaturePosition) || wide.nextBarStart < 0)
        return false;
    out->barStart = static_cast<int32_t>(wide.barStart);
    out->nextBarStart = narrowed(wide.nextBarStart);
    out->bar = static_cast<int32_t>(wide.bar);
    out->beat = wide.beat;
    out->tick = wide.tick;
    out->signaturePosition = static_cast<int32_t>(wide.signaturePosition);
    out->nextSignaturePosition = narrowed(wide.nextSignaturePosition);
    out->numerator = wide.numerator;
    out->denominator = wide.denominator;
    return true;
}

double MSignatureTrackEvent::barsToTicks32(int32_t bar, int32_t beat, double tick)
{
    return barsToTicks(bar, beat, tick);
}

void MSignatureTrackEvent::setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator)
{
    setSignatureAt(position, numerator, denominator);
}

int32_t MSignatureTrackEvent::snapToBar32(int32_t position, int32_t mode, int32_t threshold)
{
    const int64_t snapped = snapToBar(position, mode, threshold);
    return keepsSignIn32Bits(snapped) && snapped == static_cast<int32_t>(snapped)
               ? static_cast<int32_t>(snapped)
               : position;
}

// ---- edits

void MSignatureTrackEvent::setSignatureAt(int64_t position, int32_t numerator, int32_t denominator)
{
    MSignatureTrackNode* node = getSignatureNode();
    if (!node || !MSignatureMap::isValidSignature(numerator, denominator))
        return;
    const auto n = static_cast<int16_t>(numerator);
    const auto d = static_cast<int16_t>(denominator);
    MRoot* root = getProjectRoot();
    // A root that takes changes directly keeps no history of them.
    if (root && root->hasFlag(kOtherLocked))
        root = nullptr;
    MTimeSignatureEvent* existing = nullptr;
    {
        const auto accessor = node->newAccessor(root ? MLockMode::kRead : MLockMode::kNone);
        existing = castTo<MTimeSignatureEvent>(accessor->nearest(static_cast<double>(position)));
    }
    Orvantide::IPtr<MCommand> command;
    const char* description = nullptr;
    if (existing && existing->getPosition() == position) {
        command = Orvantide::IPtr<MCommand>::adopt(new MTimeSignatureCommand(existing, node, n, d));
        description = "Modify Signature";
    } else {
        auto event = Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(position, n, d));
        command = Orvantide::IPtr<MCommand>::adopt(new MInsertCommand(event.get(), node));
        if (!root)
            command->setFlag(MCommand::kOwnsObject, false);
        description = "Add Signature";
    }
    if (root) {
        (void)command->perform(translateText(description), root);
        return;
    }
    command->executeWithoutHistory();
}

bool MSignatureTrackEvent::findBarPosition(double ticks, Orvantide::BarPosition* out,
                                           MTimeSignatureEvent** event)
{
    if (event)
        *event = nullptr;
    if (!out)
        return false;
    int32_t index = -1;
    {
        const MSignatureMapPublisher::Reader map(m_publisher);
        if (!map->findBarPosition(ticks, *out, index))
            return false;
    }
    if (event)
        if (MSignatureTrackNode* node = getSignatureNode()) {
            const auto accessor = node->newAccessor(MLockMode::kRead);
            *event = castTo<MTimeSignatureEvent>(accessor->getAt(index));
        }
    return true;
}

bool MSignatureTrackEvent::addDefaultSignature(int16_t numerator, int16_t denominator)
{
    MSignatureTrackNode* node = getSignatureNode();
    if (!node || !MSignatureMap::isValidSignature(numerator, denominator))
        return false;
    auto event = Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(0, numerator, denominator));
    const auto accessor = node->newAccessor(MLockMode::kWrite);
    if (!node->appendStored(event.get()))
        return false;
    (void)event.take();
    return true;
}

bool MSignatureTrackEvent::alignSignatureEvents(MMacroCommand* macro)
{
    MSignatureTrackNode* node = getSignatureNode();
    if (!node)
        return false;
    const auto accessor = node->newAccessor(MLockMode::kWrite);
    if (accessor->count() == 0)
        return true;
    bool changed = false;
    for (;;) {
        MTimeSignatureEvent* event = castTo<MTimeSignatureEvent>(accessor->getAt(0));
        MTimeSignatureEvent* next = nullptr;
        int64_t remainder = 0;
        for (; event; event = next) {
            next = castTo<MTimeSignatureEvent>(static_cast<MEvent*>(event->getNext()));
            if (!next)
                break;
            if (next->getPosition() == event->getPosition())
                break;
            remainder = (next->getPosition() - event->getPosition()) % event->getBarLength();
            if (remainder != 0)
                break;
        }
        if (!next)
            return changed;
        changed = true;
        const bool samePosition = remainder == 0;
        if (macro) {
            Orvantide::IPtr<MCommand> command =
                samePosition
                    ? Orvantide::IPtr<MCommand>::adopt(new MRemoveCommand(next, node))
                    : Orvantide::IPtr<MCommand>::adopt(new MMoveInsideCommand(
                          next, node, static_cast<double>(next->getPosition() - remainder),
                          next->getPriority(), -1));
            command->executeWithoutHistory();
            (void)macro->addCommand(command.take());
        } else if (samePosition) {
            if (accessor->remove(next))
                next->releaseReference();
        } else {
            next->setPosition(next->getPosition() - remainder);
            node->includeEvent(next, true);
        }
    }
}

// ---- stored forms

void MSignatureTrackEvent::replaceContent(const SignatureEvents& events)
{
    MSignatureTrackNode* node = getSignatureNode();
    if (!node) {
        auto fresh = Orvantide::IPtr<MSignatureTrackNode>::adopt(new MSignatureTrackNode);
        attach(fresh.get());
        node = fresh.get();
    }
    const auto accessor = node->newAccessor(MLockMode::kWrite);
    (void)accessor->removeAll();
    for (const auto& event : events) {
        event->addReference();
        if (!node->appendStored(event.get()))
            event->releaseReference();
    }
    if (!events.empty())
        events.front()->addFlags(MEvent::kPermanent | MEvent::kPositionLocked);
    node->markAllChanged(true);
}

bool MSignatureTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    MSignatureTrackNode* node = getSignatureNode();
    if (!stream || !node)
        return false;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    const int32_t count = accessor->count();
    if (!stream->writeInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* event = castTo<MTimeSignatureEvent>(accessor->getAt(i));
        if (!event)
            break;
        const SignatureSubdivision& subdivision = event->getSubdivision();
        if (!stream->writeInt32(static_cast<int32_t>(event->getPosition())) ||
            !stream->writeInt16(event->getNumerator()) || !stream->writeInt16(event->getDenominator()) ||
            !stream->writeInt16(subdivision.subNumerator1) || !stream->writeInt16(subdivision.subNumerator2) ||
            !stream->writeInt16(subdivision.subNumerator3) ||
            !stream->writeInt16(static_cast<int16_t>(subdivision.flags))) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        ++written;
    }
    if (written != count)
        return false;
    const FIntIDAttributeList* list = getAttributes();
    const bool listWritten = list ? list->write(archive) : stream->writeInt32(0);
    return listWritten && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MSignatureTrackEvent::readObject(FObjectArchiveBase& archive)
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
    const bool withSubdivision = archive.getVersion() > 0;
    const int64_t eventBytes = kStoredSignatureBytes + (withSubdivision ? kStoredSubdivisionBytes : 0);
    if (count > archive.getBytesLeft() / eventBytes)
        return refuse(FObjectArchiveBase::kRecordError);
    SignatureEvents events;
    if (count < 1)
        events.push_back(Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(0, 4, 4)));
    else
        events.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t position = 0;
        int16_t numerator = 0;
        int16_t denominator = 0;
        SignatureSubdivision subdivision;
        if (!stream->readInt32(position) || !stream->readInt16(numerator) || !stream->readInt16(denominator))
            return refuse(FObjectArchiveBase::kStreamError);
        if (withSubdivision) {
            int16_t flags = 0;
            if (!stream->readInt16(subdivision.subNumerator1) || !stream->readInt16(subdivision.subNumerator2) ||
                !stream->readInt16(subdivision.subNumerator3) || !stream->readInt16(flags))
                return refuse(FObjectArchiveBase::kStreamError);
            subdivision.flags = static_cast<uint16_t>(flags);
        }
        if (!MSignatureMap::isValidSignature(numerator, denominator))
            return refuse(FObjectArchiveBase::kRecordError);
        auto event =
            Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(position, numerator, denominator));
        event->setSubdivision(subdivision);
        events.push_back(std::move(event));
    }
    FIntIDAttributeList list;
    const bool hasList = storedSignatureClassVersion(archive) > 1;
    if (hasList && !list.read(archive))
        return false;
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    if (hasList)
        attributes() = list;
    replaceContent(events);
    return true;
}

bool MSignatureTrackEvent::storeAttributes(FAttributes& attributes)
{
    if (MSignatureTrackNode* node = getSignatureNode()) {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        for (int32_t i = 0; i < accessor->count(); ++i)
            if (auto* event = castTo<MTimeSignatureEvent>(accessor->getAt(i)))
                attributes.addListObject("SignatureEvent", Orvantide::IPtr<CmObject>::share(event));
    }
    if (const FIntIDAttributeList* list = getAttributes())
        attributes.storeIdAttributes(*list);
    return true;
}

bool MSignatureTrackEvent::restoreAttributes(FAttributes& attributes)
{
    SignatureEvents events;
    for (;;) {
        const auto object = attributes.getNextListObject("SignatureEvent");
        auto* stored = castTo<MTimeSignatureEvent>(object.get());
        if (!stored)
            break;
        // A copy: the stored entry may still lie in another track's node.
        auto copy = Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(*stored));
        if (!MSignatureMap::isValidSignature(copy->getNumerator(), copy->getDenominator()))
            return false;
        events.push_back(std::move(copy));
    }
    if (events.empty())
        events.push_back(Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(0, 4, 4)));
    FIntIDAttributeList list;
    if (attributes.restoreIdAttributes(list))
        this->attributes() = list;
    replaceContent(events);
    return true;
}

void MSignatureTrackEvent::setRoot(MRoot* root)
{
    if (MDataNode* node = getNode())
        node->setDomain(
            root ? TTimeDomain(root->getTempoTrack(), static_cast<Orvantide::ISignatureTrack*>(this))
                 : TTimeDomain());
    MTrackEvent::setRoot(root);
}

void MSignatureTrackEvent::registerHostClass()
{
    (void)::registerHostClass(FUID(Orvantide::ISignatureTrack::iid), &createFreeSignatureTrack);
    (void)::registerHostClass(FUID(Orvantide::ISignatureTrack::obsoleteIid), &createFreeSignatureTrack);
    (void)::registerHostClass(FUID(Orvantide::ISignatureObject::iid), &createFreeSignatureObject);
}

MEditMethods* MSignatureTrackEvent::editMethods() const
{
    return &MSignatureTrackEditMethods::instance();
}
