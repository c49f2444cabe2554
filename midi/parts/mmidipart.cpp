#include "midi/parts/mmidipart.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"
#include "midi/channel/midichannelstate.h"
#include "midi/events/mmidievent.h"
#include "midi/events/midieventconversions.h"
#include "midi/events/mmidinote.h"
#include "midi/events/mmidisysex.h"
#include "midi/events/pmidievent.h"
#include "midi/parts/mgridquantize.h"
#include "midi/parts/mmidipartcommands.h"
#include "midi/parts/mmidieditmethods.h"
#include "midi/setup/pmidisetup.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/pprojectedit.h"

#include <cstring>
#include <strings.h>

CM_REGISTER_CLASS(MMidiPart, 1)
CM_REGISTER_PERSISTENT(MMidiPart)
CM_REGISTER_CLASS(MMidiPartEvent, 2)
CM_REGISTER_PERSISTENT(MMidiPartEvent)

namespace Orvantide {
const TUID IMidiPart::iid = {0x5E, 0x0B, 0x6C, 0x21, 0x7A, 0x9D, 0x4E, 0x3F,
                             0x9C, 0x1A, 0x2B, 0x6D, 0x40, 0xF8, 0xE7, 0x13};
const TUID IMidiPart2::iid = {0x3B, 0x7F, 0x1D, 0x94, 0xC2, 0xE8, 0x4A, 0x05,
                              0xB1, 0x6E, 0x9A, 0x3F, 0x7D, 0x20, 0xC5, 0xE8};
} // namespace Orvantide

namespace midipart_detail {

// The smallest stored event: its kind byte and a 64-bit start.
constexpr int64_t kMinimumStoredMidiEvent = 9;

Orvantide::FUnknown* createMidiPartFace()
{
    return static_cast<Orvantide::IMidiPart2*>(new MMidiPartEvent);
}

void registerMidiPartClasses()
{
    (void)registerHostClass(FUID(Orvantide::IMidiPart::iid), &createMidiPartFace);
    (void)registerHostClass(FUID(Orvantide::IMidiPart2::iid), &createMidiPartFace);
}

const int32_t s_midiPartClasses = registerStartupFunction(0, &registerMidiPartClasses);

// The kinds whose class records lead the events, so that a reader knows the versions their compact
// forms were written with.
const CmClassInfo* const* midiEventRecords(int32_t& count)
{
    static const CmClassInfo* const records[] = {
        MMidiNote::ownClassInfo(),       MMidiPolyPressure::ownClassInfo(),
        MMidiController::ownClassInfo(), MMidiProgramChange::ownClassInfo(),
        MMidiAfterTouch::ownClassInfo(), MMidiPitchBend::ownClassInfo(),
        MMidiSysex::ownClassInfo(),
    };
    count = static_cast<int32_t>(sizeof(records) / sizeof(records[0]));
    return records;
}

MEvent* nextPartChild(MEvent* event)
{
    return static_cast<MEvent*>(event->getNext());
}

} // namespace midipart_detail

// ---------------------------------------------------------------- MMidiPart

bool MMidiPart::writeObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(events().count())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // The archive writes each record once and refers back to it afterwards, so every part can lead
    // with all seven and a reader of any part knows the versions.
    int32_t recordCount = 0;
    const CmClassInfo* const* records = midipart_detail::midiEventRecords(recordCount);
    if (!stream->writeInt8(static_cast<int8_t>(recordCount))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (int32_t i = 0; i < recordCount; ++i)
        if (!archive.writeClassOnly(records[i]))
            return false;
    for (auto* event = static_cast<MEvent*>(events().getFirst()); event;
         event = midipart_detail::nextPartChild(event)) {
        auto* midi = castTo<MMidiEvent>(event);
        const int32_t status = midi ? midi->getMidiStatus() : 0;
        const uint8_t kind = midi && event->getRefCount() <= 1 && status > 0 && status < 256
                                 ? static_cast<uint8_t>(status)
                                 : 0;
        if (!stream->writeInt8(static_cast<int8_t>(kind))) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        if (kind != 0 ? !event->writeObject(archive) : !archive.writeObject(event))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiPart::readObject(FObjectArchiveBase& archive)
{
    if (archive.getClassVersion(kClassName) < 1)
        return MPartNode::readObject(archive);
    if (!MDataNode::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t count = 0;
    uint8_t recordCount = 0;
    if (!stream || !stream->readInt32(count) || !stream->readUInt8(recordCount)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (count < 0 || count > archive.getBytesLeft() / midipart_detail::kMinimumStoredMidiEvent) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < recordCount; ++i) {
        (void)archive.readClassOnly();
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t kind = 0;
        if (!stream->readUInt8(kind)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        Orvantide::IPtr<MEvent> event;
        if (kind == 0) {
            auto object = archive.readObject(MEvent::kClassName);
            const int32_t error = archive.getError();
            if (error == FObjectArchiveBase::kRecordError || error == FObjectArchiveBase::kObjectRefused) {
                archive.clearError();
                continue;
            }
            if (error != FObjectArchiveBase::kNoError)
                return false;
            event = castTo<MEvent>(object);
        } else {
            Orvantide::IPtr<MMidiEvent> midi = createMidiEventForStatus(kind);
            if (!midi) {
                archive.setError(FObjectArchiveBase::kRecordError);
                return false;
            }
            if (!midi->readObject(archive))
                return false;
            event = midi;
        }
        if (event && insertUnlocked(event.get(), nullptr))
            (void)event.take();
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

void MMidiPart::deferChanged(int32_t message)
{
    for (int32_t i = 0; i < countOwners(); ++i)
        if (auto* part = castTo<MMidiPartEvent>(getOwner(i)))
            part->rebuildControllerValues(false);
    MPartNode::deferChanged(message);
}

// ---------------------------------------------------------------- MMidiPartEvent

MMidiPartEvent::MMidiPartEvent() : m_quantize(Orvantide::IPtr<MGridQuantize>::adopt(new MGridQuantize(4)))
{
    setPriority(-1);
    clearControllerValues();
}

MMidiPartEvent::MMidiPartEvent(const char* name, const TTimeDomain& domain) : MMidiPartEvent()
{
    makeContent(name, domain);
}

MMidiPartEvent::MMidiPartEvent(const MMidiPartEvent& other, bool share)
    : MPartEvent(other), m_transpose(other.m_transpose), m_velocity(other.m_velocity)
{
    clearControllerValues();
    if (other.m_quantize)
        m_quantize = Orvantide::IPtr<MGridQuantize>::adopt(new MGridQuantize(*other.m_quantize));
    else
        m_quantize = Orvantide::IPtr<MGridQuantize>::adopt(new MGridQuantize(4));
    MDataNode* content = other.getNode();
    if (share || !content) {
        attach(content);
    } else {
        const auto copy = Orvantide::IPtr<CmObject>::adopt(content->clone());
        attach(castTo<MDataNode>(copy.get()));
    }
    rebuildControllerValues(false);
}

MMidiPartEvent::~MMidiPartEvent() = default;

void MMidiPartEvent::makeContent(const char* name, const TTimeDomain& domain)
{
    const auto content = Orvantide::IPtr<MMidiPart>::adopt(new MMidiPart(name));
    content->setDomain(domain);
    attach(content.get());
}

Orvantide::IPtr<MEvent> MMidiPartEvent::clone(int32_t mode) const
{
    if (mode == 1) {
        auto empty = Orvantide::IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent);
        MDataNode* content = getNode();
        const Orvantide::String* name = content ? &content->getName() : nullptr;
        empty->makeContent(name && !name->isEmpty() ? name->getText() : nullptr, getContentDomain());
        return empty;
    }
    return Orvantide::IPtr<MEvent>::adopt(new MMidiPartEvent(*this, mode == 2));
}

Orvantide::tresult MMidiPartEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMidiPart2::iid, static_cast<Orvantide::IMidiPart2*>(this)},
                                   {Orvantide::IMidiPart::iid, static_cast<Orvantide::IMidiPart2*>(this)}}))
        return Orvantide::kResultOk;
    return MPartEvent::queryInterface(iid, obj);
}

int32_t MMidiPartEvent::notify(FMessage& message)
{
    MDataNode* content = getNode();
    return content ? content->notify(message) : 0;
}

void MMidiPartEvent::setLength(double length)
{
    MPartEvent::setLength(length);
    rebuildControllerValues(false);
}

void MMidiPartEvent::setOffset(double offset)
{
    MPartEvent::setOffset(offset);
    rebuildControllerValues(false);
}

bool MMidiPartEvent::answersType(const char* name) const
{
    return name && strcasecmp(name, "midi") == 0;
}

void MMidiPartEvent::setParentNode(MDataNode* node)
{
    if (m_adoptDomain) {
        m_adoptDomain = false;
        if (!getParentNode() && node && getNode())
            getNode()->setDomain(node->getDomain());
    }
    MPartEvent::setParentNode(node);
}

bool MMidiPartEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                           Orvantide::IPtr<MEvent>& right)
{
    if (!getNode())
        return MPartEvent::split(context, position, left, right);
    const PMidiSetup& setup = PMidiSetup::instance();
    const bool splitEvents =
        setup.isSet(PMidiSetup::kSplitEvents) || setup.isSet(PMidiSetup::kSplitControllers);
    if (!splitWithContent(context, position, splitEvents, &MShouldSplitFilter::instance(), left, right))
        return false;
    for (auto* piece : {castTo<MMidiPartEvent>(left.get()), castTo<MMidiPartEvent>(right.get())})
        if (piece)
            piece->copyPartParameters(*this);
    return true;
}

MEditMethods* MMidiPartEvent::editMethods() const
{
    return &MMidiPartEditMethods::instance();
}

int16_t MMidiPartEvent::getRootKey() const
{
    int64_t key = -1;
    if (getAttributes() && getAttributes()->getInt64(kRootKeyKey, key))
        return static_cast<int16_t>(key);
    return -1;
}

void MMidiPartEvent::setRootKey(int16_t key)
{
    if (key == -1) {
        if (getAttributes())
            attributes().remove(kRootKeyKey);
        return;
    }
    attributes().setInt64(kRootKeyKey, key);
}

bool MMidiPartEvent::isTransposeLocked() const
{
    return getAttributes() && getAttributes()->hasKey(kTransposeLockKey);
}

void MMidiPartEvent::setTransposeLocked(bool locked)
{
    if (locked)
        attributes().setInt64(kTransposeLockKey, 1);
    else if (getAttributes())
        attributes().remove(kTransposeLockKey);
}

bool MMidiPartEvent::getMusicalTempo(double& tempo) const
{
    return getAttributes() && getAttributes()->getDouble(kMusicalTempoKey, tempo);
}

void MMidiPartEvent::setMusicalTempo(double tempo)
{
    attributes().setDouble(kMusicalTempoKey, tempo);
}

void MMidiPartEvent::copyPartParameters(MMidiPartEvent& other)
{
    setVerticalPosition(other.getVerticalPosition());
    m_transpose = other.getTranspose();
    m_velocity = other.getVelocity();
    if (other.m_quantize)
        m_quantize = Orvantide::IPtr<MGridQuantize>::adopt(new MGridQuantize(*other.m_quantize));
    else
        m_quantize = nullptr;
    setTransposeLocked(other.isTransposeLocked());
    setRootKey(other.getRootKey());
}

Orvantide::tresult MMidiPartEvent::setTranspose(int16_t value, Orvantide::FUnknown* edit,
                                                Orvantide::FUnknown* context)
{
    if (PProjectEdit* projectEdit = PProjectEdit::openEditOf(edit)) {
        auto* editContext = castTo<MContext>(PProjectEdit::objectOf(context, MContext::kClassName));
        if (!editContext)
            return Orvantide::kInvalidArgument;
        return projectEdit->submit(new MMidiPartTransposeCommand(this, editContext->getRoot(), value));
    }
    m_transpose = value;
    return Orvantide::kResultOk;
}

Orvantide::tresult MMidiPartEvent::setVelocity(int16_t value, Orvantide::FUnknown* edit,
                                               Orvantide::FUnknown* context)
{
    if (PProjectEdit* projectEdit = PProjectEdit::openEditOf(edit)) {
        auto* editContext = castTo<MContext>(PProjectEdit::objectOf(context, MContext::kClassName));
        if (!editContext)
            return Orvantide::kInvalidArgument;
        return projectEdit->submit(new MMidiPartVelocityCommand(this, getParentNode(), value));
    }
    m_velocity = value;
    return Orvantide::kResultOk;
}

Orvantide::tresult MMidiPartEvent::createData(const char* name, CmObject* owner)
{
    if (getNode())
        return kResultUnexpected;
    auto* event = castTo<MEvent>(owner);
    if (!event)
        return Orvantide::kInvalidArgument;
    makeContent(name, event->getContentDomain());
    return Orvantide::kResultOk;
}

Orvantide::tresult MMidiPartEvent::createData(const char* name, Orvantide::FUnknown* owner)
{
    return createData(name, owner ? cmObjectOf(owner) : nullptr);
}

// ---------------------------------------------------------------- controller table

void MMidiPartEvent::clearControllerValues()
{
    for (auto& channel : m_controllers)
        channel.fill(-1);
    m_channelMarks.fill(0);
}

void MMidiPartEvent::enterController(int32_t channel, int32_t controller, int32_t value)
{
    // Data above 127 would not fit the signed cell, and channels beyond 15 have none.
    if (channel < 0 || channel >= kChannels || controller < 0 || controller >= kFirstModeController ||
        value < 0 || value > 127)
        return;
    m_controllers[static_cast<size_t>(channel)][static_cast<size_t>(controller)] = static_cast<int8_t>(value);
    m_channelMarks[static_cast<size_t>(channel)] = 1;
}

void MMidiPartEvent::rebuildControllerValues(bool forced)
{
    if (hasFlag(kRecord) && !forced)
        return;
    MDataNode* content = getNode();
    if (!content)
        return;
    clearControllerValues();
    const double from = getOffset();
    const double to = getOffset() + getLength();
    Orvantide::IPtr<MAccessor> walk = content->newAccessor(MLockMode::kRead);
    if (!walk)
        return;
    walk->first();
    while (MEvent* event = walk->next()) {
        const double start = event->getStart();
        if (start < from)
            continue;
        if (start > to)
            break;
        auto* midi = castTo<MMidiEvent>(event);
        if (midi && midi->getMidiStatus() == 176)
            enterController(midi->getChannel(), midi->getData1(), midi->getData2());
    }
}

int32_t MMidiPartEvent::getControllerValue(int32_t channel, int32_t controller) const
{
    if (channel < 0 || channel >= kChannels || controller < 0 || controller >= kControllers)
        return -1;
    return m_controllers[static_cast<size_t>(channel)][static_cast<size_t>(controller)];
}

bool MMidiPartEvent::hasControllerValues(int32_t channel) const
{
    return channel >= 0 && channel < kChannels && m_channelMarks[static_cast<size_t>(channel)] != 0;
}

void MMidiPartEvent::emitControllerValues(MidiChannelStates& states) const
{
    const PMidiSetup& setup = PMidiSetup::instance();
    if ((setup.getChaseOptions() & PMidiSetup::kChaseProgramsOnly) != 0 || setup.isExcludedFromChase(176))
        return;
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        if (!hasControllerValues(channel))
            continue;
        for (int32_t controller = 0; controller < kControllers; ++controller) {
            const int32_t value = getControllerValue(channel, controller);
            if (value >= 0)
                (void)states.record(PMidiEvent(176, channel, controller, value), 0);
        }
    }
}

// ---------------------------------------------------------------- stored forms

bool MMidiPartEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MPartEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(getZOrder()) || !stream->writeInt16(m_transpose) ||
        !stream->writeInt16(m_velocity)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiPartEvent::readObject(FObjectArchiveBase& archive)
{
    const int16_t version = archive.getClassVersion(kClassName);
    if (!MPartEvent::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t zOrder = 0;
    if (!stream || !stream->readInt32(zOrder)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    setPriority(zOrder);
    if (version > 0 && !stream->readInt16(m_transpose)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (version > 1 && !stream->readInt16(m_velocity)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!MArchiveModes::hasFlag(MArchiveModes::kTrackCopy) && !MArchiveModes::isInProcessCopy())
        m_adoptDomain = true;
    rebuildControllerValues(false);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiPartEvent::storeAttributes(FAttributes& attributes)
{
    if (!MPartEvent::storeAttributes(attributes))
        return false;
    if (getZOrder() != 0)
        attributes.setInt64("Z-Order", getZOrder());
    if (m_transpose != 0)
        attributes.setInt64("Transpose", m_transpose);
    if (m_velocity != 0)
        attributes.setInt64("Velocity", m_velocity);
    if (m_quantize)
        attributes.setObject("Quantize", Orvantide::IPtr<CmObject>::share(m_quantize.get()));
    return true;
}

bool MMidiPartEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MPartEvent::restoreAttributes(attributes))
        return false;
    int32_t zOrder = 0;
    (void)attributes.getInt32("Z-Order", zOrder);
    setPriority(zOrder);
    m_transpose = 0;
    (void)attributes.getInt16("Transpose", m_transpose);
    m_velocity = 0;
    (void)attributes.getInt16("Velocity", m_velocity);
    m_quantize = castTo<MGridQuantize>(attributes.getObject("Quantize", MGridQuantize::kClassName));
    rebuildControllerValues(false);
    return true;
}
