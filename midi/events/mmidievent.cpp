#include "midi/events/mmidievent.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "midi/setup/pmidisetup.h"
#include "midi/events/mmididatacommands.h"
#include "midi/events/mmidinote.h"
#include "midi/events/mmidisysex.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/pprojectedit.h"

CM_REGISTER_ABSTRACT_CLASS(MMidiEvent, 2)
CM_REGISTER_CLASS(MMidiPolyPressure, 0)
CM_REGISTER_PERSISTENT(MMidiPolyPressure)
CM_REGISTER_CLASS(MMidiController, 0)
CM_REGISTER_PERSISTENT(MMidiController)
CM_REGISTER_CLASS(MMidiProgramChange, 0)
CM_REGISTER_PERSISTENT(MMidiProgramChange)
CM_REGISTER_CLASS(MMidiAfterTouch, 0)
CM_REGISTER_PERSISTENT(MMidiAfterTouch)
CM_REGISTER_CLASS(MMidiPitchBend, 0)
CM_REGISTER_PERSISTENT(MMidiPitchBend)

namespace Orvantide {

const TUID IMidiEvent::iid = {0x40, 0x6C, 0x7A, 0x1B, 0x21, 0x4F, 0x5E, 0x3D,
                              0x9A, 0x0C, 0x5B, 0x7E, 0x2F, 0x41, 0x8D, 0x63};
const TUID IMidiSysex::iid = {0x17, 0x9A, 0x2E, 0x5C, 0x0E, 0x4D, 0xB3, 0x84,
                              0xB6, 0xF1, 0x20, 0x7A, 0x9D, 0x3C, 0x4E, 0x58};

} // namespace Orvantide

namespace {

constexpr double kNoFollowingEvent = 2147483647.0;

// The class identifiers under which components create the kinds.
template <class Kind>
Orvantide::FUnknown* createMidiEventForComponent()
{
    auto* event = new Kind;
    if constexpr (std::is_same_v<Kind, MMidiSysex>)
        return static_cast<Orvantide::IMidiSysex*>(event);
    else
        return static_cast<Orvantide::IMidiEvent*>(event);
}

void registerMidiEventHostClasses()
{
    MMidiEvent::registerHostClasses();
}

[[maybe_unused]] const int32_t s_midiEventHostClassToken =
    registerStartupFunction(0, &registerMidiEventHostClasses);

bool midiValueInRange(MMidiEvent::Field field, int32_t value)
{
    return value >= 0 && value <= (field == MMidiEvent::Field::kChannel ? 15 : 127);
}

} // namespace

MMidiEvent::MMidiEvent()
{
    addFlags(kSubclassFlag);
}

MMidiEvent::MMidiEvent(const MMidiEvent& other)
    : MEvent(other), IMidiEvent(), m_parentNode(other.m_parentNode), m_start(other.m_start),
      m_channel(other.m_channel), m_data1(other.m_data1), m_data2(other.m_data2), m_data3(other.m_data3)
{
}

void MMidiEvent::registerHostClasses()
{
    (void)::registerHostClass(FUID(0x4D4E6F74, 0x65A1B2C3, 0x9E8F7061, 0x52433001), &createMidiEventForComponent<MMidiNote>);
    (void)::registerHostClass(FUID(0x4D506F6C, 0x79A1B2C3, 0x9E8F7061, 0x52433002),
                              &createMidiEventForComponent<MMidiPolyPressure>);
    (void)::registerHostClass(FUID(0x4D43746C, 0x72A1B2C3, 0x9E8F7061, 0x52433003),
                              &createMidiEventForComponent<MMidiController>);
    (void)::registerHostClass(FUID(0x4D50726F, 0x67A1B2C3, 0x9E8F7061, 0x52433004),
                              &createMidiEventForComponent<MMidiProgramChange>);
    (void)::registerHostClass(FUID(0x4D416674, 0x65A1B2C3, 0x9E8F7061, 0x52433005),
                              &createMidiEventForComponent<MMidiAfterTouch>);
    (void)::registerHostClass(FUID(0x4D426E64, 0x20A1B2C3, 0x9E8F7061, 0x52433006),
                              &createMidiEventForComponent<MMidiPitchBend>);
    (void)::registerHostClass(FUID(0x4D537973, 0x78A1B2C3, 0x9E8F7061, 0x52433007), &createMidiEventForComponent<MMidiSysex>);
}

Orvantide::tresult MMidiEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMidiEvent::iid, static_cast<Orvantide::IMidiEvent*>(this)}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

void MMidiEvent::setChannel(int32_t channel)
{
    if (channel >= 0 && channel <= 15)
        m_channel = static_cast<uint8_t>(channel);
}

MMidiEvent* MMidiEvent::walkOfKind(bool forward) const
{
    // Poly pressure and controllers are lanes per number; the other kinds one lane each.
    const bool byNumber = getMidiStatus() == 160 || getMidiStatus() == 176;
    for (CmIDLink* link = forward ? getNext() : getPrevious(); link;
         link = forward ? link->getNext() : link->getPrevious()) {
        if (!cmClassNameEquals(link->getClassName(), getClassName()))
            continue;
        auto* event = static_cast<MMidiEvent*>(link);
        if (!byNumber || event->m_data1 == m_data1)
            return event;
    }
    return nullptr;
}

MMidiEvent* MMidiEvent::nextOfKind() const
{
    return walkOfKind(true);
}

MMidiEvent* MMidiEvent::previousOfKind() const
{
    return walkOfKind(false);
}

double MMidiEvent::getLength() const
{
    const MMidiEvent* next = nextOfKind();
    return next ? next->getStart() - getStart() : kNoFollowingEvent;
}

bool MMidiEvent::isPlayableFor(int32_t purpose) const
{
    const PMidiSetup& setup = PMidiSetup::instance();
    switch (purpose) {
    case 0:
        return !setup.isExcludedFromChase(getMidiStatus());
    case 1:
        if ((setup.getChaseOptions() & PMidiSetup::kChaseProgramsOnly) != 0 || getMidiStatus() == 176)
            return false;
        return getMidiStatus() == 192;
    default:
        return true;
    }
}

const char* MMidiEvent::getName() const
{
    return translateText(getKindName());
}

int32_t MMidiEvent::getField(Field field) const
{
    switch (field) {
    case Field::kChannel:
        return m_channel;
    case Field::kData1:
        return m_data1;
    case Field::kData2:
        return m_data2;
    case Field::kData3:
        return m_data3;
    }
    return 0;
}

void MMidiEvent::setField(Field field, int32_t value)
{
    switch (field) {
    case Field::kChannel:
        setChannel(value);
        break;
    case Field::kData1:
        setData1(value);
        break;
    case Field::kData2:
        setData2(value);
        break;
    case Field::kData3:
        setData3(value);
        break;
    }
}

Orvantide::tresult MMidiEvent::changeThroughInterface(Field field, Orvantide::FUnknown* context, int32_t value,
                                                      Orvantide::FUnknown* edit)
{
    // Plug-ins are outside input: a byte outside its MIDI range would index tables of 128 (16).
    if (!midiValueInRange(field, value))
        return Orvantide::kInvalidArgument;
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        auto* projectContext = context ? castTo<MContext>(cmObjectOf(context)) : nullptr;
        if (!projectContext)
            return Orvantide::kInvalidArgument;
        MMidiDataCommand* command = nullptr;
        switch (field) {
        case Field::kChannel:
            command = new MMidiChannelCommand(this, projectContext->getRoot(), value);
            break;
        case Field::kData1:
            command = new MMidiData1Command(this, projectContext->getRoot(), value);
            break;
        case Field::kData2:
            command = new MMidiData2Command(this, projectContext->getRoot(), value);
            break;
        case Field::kData3:
            command = new MMidiData3Command(this, projectContext->getRoot(), value);
            break;
        }
        return open->submit(command);
    }
    setField(field, value);
    return Orvantide::kResultOk;
}

Orvantide::tresult MMidiEvent::setChannel(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit)
{
    return changeThroughInterface(Field::kChannel, context, value, edit);
}

Orvantide::tresult MMidiEvent::setData1(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit)
{
    return changeThroughInterface(Field::kData1, context, value, edit);
}

Orvantide::tresult MMidiEvent::setData2(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit)
{
    return changeThroughInterface(Field::kData2, context, value, edit);
}

Orvantide::tresult MMidiEvent::setData3(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit)
{
    return changeThroughInterface(Field::kData3, context, value, edit);
}

bool MMidiEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const auto flags = static_cast<uint16_t>(getFlags() & typeFlags());
    if (!stream->writeDouble(m_start) || !stream->writeUInt8(m_channel) || !stream->writeUInt8(m_data1) ||
        !stream->writeUInt8(m_data2) || !stream->writeUInt16(flags)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    bool written = true;
    if (!getAttributes()) {
        written = stream->writeInt32(0);
    } else if (MArchiveModes::isInProcessCopy()) {
        // A copy within the program leaves out what is local to this event.
        const FIntIDAttributeList copied(*getAttributes());
        written = copied.write(archive);
    } else {
        written = getAttributes()->write(archive);
    }
    if (!written)
        archive.setError(FObjectArchiveBase::kStreamError);
    return written && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    double start = 0.0;
    uint8_t channel = 0, data1 = 0, data2 = 0;
    if (!stream->readDouble(start) || !stream->readUInt8(channel) || !stream->readUInt8(data1) ||
        !stream->readUInt8(data2)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(start)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_start = start;
    m_channel = channel;
    m_data1 = data1;
    m_data2 = data2;
    const int16_t version = archive.getClassVersion(kClassName);
    if (version >= 1) {
        uint16_t flags = 0;
        if (!stream->readUInt16(flags)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        addFlags(static_cast<uint16_t>(flags & typeFlags()));
    }
    if (version >= 2 && !attributes().read(archive))
        return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiEvent::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Start", m_start);
    if (m_channel != 0)
        attributes.setInt64("Channel", m_channel);
    if (m_data1 != 0)
        attributes.setInt64("Data1", m_data1);
    if (m_data2 != 0)
        attributes.setInt64("Data2", m_data2);
    const auto flags = static_cast<uint16_t>(getFlags() & typeFlags());
    if (flags != 0)
        attributes.setInt64("Flags", flags);
    if (getAttributes())
        attributes.storeIdAttributes(*getAttributes());
    return true;
}

bool MMidiEvent::restoreAttributes(FAttributes& attributes)
{
    double start = m_start;
    int64_t channel = m_channel, data1 = m_data1, data2 = m_data2, flags = 0;
    auto read = [&attributes](const char* key, int64_t& value) {
        return !attributes.contains(key) || attributes.getInt64(key, value);
    };
    if ((attributes.contains("Start") && !attributes.getDouble("Start", start)) || !std::isfinite(start) ||
        !read("Channel", channel) || !read("Data1", data1) || !read("Data2", data2) || !read("Flags", flags))
        return false;
    FIntIDAttributeList stored;
    const bool hasStored = attributes.restoreIdAttributes(stored);
    m_start = start;
    m_channel = static_cast<uint8_t>(channel);
    m_data1 = static_cast<uint8_t>(data1);
    m_data2 = static_cast<uint8_t>(data2);
    addFlags(static_cast<uint16_t>(static_cast<uint16_t>(flags) & typeFlags()));
    if (hasStored)
        (void)attributes.restoreIdAttributes(this->attributes(), nullptr, true);
    return true;
}

MMidiPolyPressure::MMidiPolyPressure(int32_t key, int32_t pressure)
{
    MMidiEvent::setData1(key);
    MMidiEvent::setData2(pressure);
}

MMidiController::MMidiController(int32_t number, int32_t value)
{
    MMidiEvent::setData1(number);
    MMidiEvent::setData2(value);
}

MMidiProgramChange::MMidiProgramChange(int32_t program)
{
    MMidiEvent::setData1(program);
}

MMidiAfterTouch::MMidiAfterTouch(int32_t pressure)
{
    MMidiEvent::setData1(pressure);
}

MMidiPitchBend::MMidiPitchBend(int32_t lsb, int32_t msb)
{
    MMidiEvent::setData1(lsb);
    MMidiEvent::setData2(msb);
}

void MMidiPitchBend::setValue(int32_t value)
{
    setData1(value & 0x7F);
    setData2(value >> 7);
}
