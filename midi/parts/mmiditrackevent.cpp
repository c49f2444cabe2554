#include "midi/parts/mmiditrackevent.h"

#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/mmidievent.h"
#include "midi/parts/imiditrackdata.h"
#include "midi/parts/mmidieditmethods.h"
#include "midi/parts/mmidipart.h"
#include "project/marchivemodes.h"
#include "project/mlistnode.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mcontext.h"
#include "midi/setup/pmidisetup.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/tgtransport.h"
#include <cmath>
#include "foundation/object/fstring.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/pdevicenode.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportfilter.h"
#include "studio/ports/pportid.h"
#include "studio/ports/pportregistry.h"
#include "foundation/object/cmarray.h"

#include <strings.h>

#include <cstring>

#include <memory>
#include <vector>

CM_REGISTER_CLASS(MMidiTrackEvent, 2)
CM_REGISTER_PERSISTENT(MMidiTrackEvent)

namespace Orvantide {
const TUID IMidiTrack::iid = {0x1C, 0x6A, 0x92, 0xE4, 0x5B, 0x0F, 0x4D, 0x77,
                              0xA3, 0xE1, 0x08, 0x6C, 0x9D, 0x2F, 0x41, 0xB8};
} // namespace Orvantide

namespace miditrackevent_detail {

MMidiTrackEvent::TrackDataFactory s_trackDataFactory = nullptr;

// The identity of the port new MIDI tracks play to; empty at start.
PPortID& defaultMidiOutputID()
{
    static PPortID id;
    return id;
}

Orvantide::IPtr<MTrack> makeTrackData(MRoot* root)
{
    if (!s_trackDataFactory)
        return {};
    PConnDesc output;
    (void)MMidiTrackEvent::findDefaultMidiOutput(output);
    return s_trackDataFactory(root, output);
}

constexpr int32_t kNone = -1;

// A copy of the track data made the way a duplicated track makes it: written and read back through
// memory with the in-process copy switch on.
Orvantide::IPtr<MTrack> deepCopyOf(MTrack* track)
{
    if (!track)
        return {};
    MArchiveFlagsScope copying(MArchiveModes::kTrackCopy);
    FMemoryStream memory;
    {
        FObjectArchive writer(&memory, true);
        if (!writer.writeObject(track))
            return {};
    }
    memory.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&memory, false);
    return castTo<MTrack>(reader.readObject(MTrack::kClassName));
}

bool writeEmbedded(FObjectArchiveBase& archive, CmObject* object)
{
    FMemoryStream memory;
    {
        FObjectArchive nested(&memory, true);
        if (!nested.writeObject(object))
            return false;
    }
    const int64_t size = memory.getSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    memory.seek(0, FEndianStream::kSeekSet);
    if (memory.read(bytes.data(), size) != size)
        return false;
    FStream* stream = archive.getStream();
    return stream && stream->writeInt32(static_cast<int32_t>(size)) &&
           stream->write(bytes.data(), size) == size;
}

// Null and kRecordError for a block larger than what the object may still read.
Orvantide::IPtr<CmObject> readEmbedded(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t size = 0;
    if (!stream || !stream->readInt32(size) || size < 0 || size > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream->read(bytes.data(), size) != size) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return {};
    }
    FMemoryStream memory;
    if (memory.write(bytes.data(), size) != size)
        return {};
    memory.seek(0, FEndianStream::kSeekSet);
    FObjectArchive nested(&memory, false);
    return nested.readObject(CmObject::kClassName);
}

CmObject* createMidiTrackFor(CmObject* owner, FComponentDescription* entry)
{
    (void)entry;
    return MMidiTrackEvent::createMidiTrack(castTo<MRoot>(owner)).take();
}

void registerMidiTrackKind()
{
    MMidiTrackEvent::registerTrackKind(FComponentRegistry::global(), MTrackEventConstructorArray::global());
}

const int32_t s_midiTrackKind = registerStartupFunction(0, &registerMidiTrackKind);

} // namespace miditrackevent_detail

MMidiTrackEvent::MMidiTrackEvent()
{
    setTrackFlags(getTrackFlags() | kMidiTrackFlag);
}

MMidiTrackEvent::MMidiTrackEvent(MTrack* track, const char* name) : MTrackEvent(nullptr, track)
{
    setTrackFlags(getTrackFlags() | kMidiTrackFlag);
    const auto content = Orvantide::IPtr<MListNode>::adopt(new MListNode(name));
    attach(content.get());
    (void)makeAutomationNode();
}

MMidiTrackEvent::MMidiTrackEvent(const MMidiTrackEvent& other) : MTrackEvent(other)
{
    setTrackFlags(getTrackFlags() | kMidiTrackFlag);
}

MMidiTrackEvent::~MMidiTrackEvent()
{
    dropChannelName();
}

UValue* MMidiTrackEvent::channelNameValue() const
{
    MTrack* track = getTrack();
    PDeviceNode* channel = track ? track->getChannel() : nullptr;
    return channel ? channel->getParameter(PDeviceNode::kTagName) : nullptr;
}

void MMidiTrackEvent::dropChannelName()
{
    if (m_followedName) {
        m_followedName->removeDependent(this);
        m_followedName = nullptr;
    }
}

IMidiTrackData* MMidiTrackEvent::midiData() const
{
    return dynamic_cast<IMidiTrackData*>(getTrack());
}

Orvantide::tresult MMidiTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMidiTrack::iid, static_cast<Orvantide::IMidiTrack*>(this)}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

void MMidiTrackEvent::markChooseChannel()
{
    attributes().setInt64(kChooseChannelKey, 1);
}

int32_t MMidiTrackEvent::getMidiChannel()
{
    IMidiTrackData* data = midiData();
    return data ? data->getMidiChannel() : miditrackevent_detail::kNone;
}

void MMidiTrackEvent::setMidiChannel(int32_t channel)
{
    if (IMidiTrackData* data = midiData())
        data->setMidiChannel(channel);
}

Orvantide::IPtr<MEvent> MMidiTrackEvent::clone(int32_t mode) const
{
    if (mode == 2)
        return {};
    if (mode != 1)
        return Orvantide::IPtr<MEvent>::adopt(new MMidiTrackEvent(*this));
    Orvantide::IPtr<MTrack> data = miditrackevent_detail::deepCopyOf(getTrack());
    auto copy = Orvantide::IPtr<MMidiTrackEvent>::adopt(new MMidiTrackEvent(data.get(), kContentName));
    IMidiTrackData* from = midiData();
    if (IMidiTrackData* to = copy->midiData(); from && to) {
        to->setBank(from->getBank());
        to->setProgram(from->getProgram());
        to->setPresetIndex(from->getPresetIndex());
    }
    if (getAttributes())
        copy->attributes() = *getAttributes();
    if (MDataNode* content = copy->getNode())
        content->setDomain(getContentDomain());
    return copy;
}

bool MMidiTrackEvent::answersType(const char* name) const
{
    return name && strcasecmp(name, "midi") == 0;
}

MEditMethods* MMidiTrackEvent::editMethods() const
{
    return &MMidiTrackEditMethods::instance();
}

bool MMidiTrackEvent::activate()
{
    int64_t choose = 0;
    if (getAttributes() && getAttributes()->getInt64(kChooseChannelKey, choose) && choose == 1) {
        attributes().remove(kChooseChannelKey);
        if (IMidiTrackData* data = midiData())
            data->chooseOutputChannel();
    }
    const bool activated = MTrackEvent::activate();
    if (UValue* name = channelNameValue()) {
        const char* own = getName();
        Orvantide::String current;
        name->toString(current);
        if (own && std::strcmp(current.getText(), own) != 0)
            name->setString(own);
        if (name != m_followedName) {
            dropChannelName();
            name->addDependent(this);
            m_followedName = name;
        }
    }
    return activated;
}

bool MMidiTrackEvent::deactivate()
{
    dropChannelName();
    return MTrackEvent::deactivate();
}

void MMidiTrackEvent::setName(const char* name)
{
    MTrackEvent::setName(name);
    if (UValue* value = channelNameValue()) {
        Orvantide::String current;
        value->toString(current);
        if (std::strcmp(current.getText(), name ? name : "") != 0)
            value->setString(name ? name : "");
    }
}

void MMidiTrackEvent::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_followedName) {
        if (message == 2) {
            m_followedName = nullptr;
            return;
        }
        if (message == 1) {
            Orvantide::String current;
            m_followedName->toString(current);
            const char* own = getName();
            if (!own || std::strcmp(current.getText(), own) != 0)
                MTrackEvent::setName(current.getText());
            return;
        }
    }
    MTrackEvent::update(sender, message);
}

int32_t MMidiTrackEvent::notify(FMessage& message)
{
    if (message.hasName("WriteAccessInRecord")) {
        if (IMidiTrackData* data = midiData())
            data->writeAccessInRecord();
        return 1;
    }
    if (message.hasName("HasOutput")) {
        IMidiTrackData* data = midiData();
        CmObject* device = message.getObjectArg("Device");
        return data && device && data->outputReaches(device) ? 1 : 0;
    }
    return MTrackEvent::notify(message);
}

void MMidiTrackEvent::applyOlderKeys()
{
    if (!getAttributes())
        return;
    IMidiTrackData* data = midiData();
    int64_t value = 0;
    if (getAttributes()->getInt64(kMonitorKey, value)) {
        if (data)
            data->applyMonitor(static_cast<int32_t>(value));
        attributes().remove(kMonitorKey);
    }
    if (getAttributes()->getInt64(kSoloKey, value)) {
        if (data)
            data->applySolo(static_cast<int32_t>(value));
        attributes().remove(kSoloKey);
    }
}

namespace miditrackevent_detail {

// The settings' second flag word: set while the MIDI track view shows bars.
constexpr uint32_t kBarsShownFlag = 0x2;

bool snapsRecordToBars()
{
    const PMidiSetup& setup = PMidiSetup::instance();
    return setup.isSet(PMidiSetup::kSnapRecordToPart) && (setup.getFlags() & kBarsShownFlag) != 0;
}

bool cycleIsOn()
{
    const TGTransport* transport = TGTransport::instance();
    return transport && transport->isCycleOn();
}

} // namespace miditrackevent_detail

bool MMidiTrackEvent::extendStartToCycle(MContext& context, MEvent* event)
{
    if (!miditrackevent_detail::snapsRecordToBars())
        return MTrackEvent::extendStartToCycle(context, event);
    if (!event)
        return true;
    const double start = context.getEventStartSeconds(event);
    if (miditrackevent_detail::cycleIsOn()) {
        const double left = TGTransport::instance()->getLeftLocatorSeconds();
        if (left < start) {
            context.trimEventStartTo(event, left);
            return true;
        }
    }
    MRoot* root = context.getRoot();
    Orvantide::ISignatureTrack* signature = root ? root->getSignatureTrack() : nullptr;
    if (!signature || !root->getTempoTrack())
        return true;
    const double ticks = context.secondsToTicks(start);
    const double bar =
        static_cast<double>(signature->snapToBar(static_cast<int64_t>(std::floor(ticks)), 1, 0));
    const double target = context.ticksToSeconds(bar);
    if (target < start)
        context.trimEventStartTo(event, target);
    return true;
}

bool MMidiTrackEvent::fitEndToCycle(MContext& context, MEvent* event)
{
    if (!miditrackevent_detail::snapsRecordToBars())
        return MTrackEvent::fitEndToCycle(context, event);
    MRoot* root = context.getRoot();
    Orvantide::ISignatureTrack* signature = root ? root->getSignatureTrack() : nullptr;
    if (!event || miditrackevent_detail::cycleIsOn() || !signature || !root->getTempoTrack())
        return true;
    const double end = context.getEventEndSeconds(event);
    const double ticks = context.secondsToTicks(end);
    const double bar =
        static_cast<double>(signature->snapToBar(static_cast<int64_t>(std::ceil(ticks)), 2, 0));
    const double target = context.ticksToSeconds(bar);
    if (target > end)
        context.setEventEndSeconds(event, target);
    return true;
}

bool MMidiTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    IMidiTrackData* data = midiData();
    if (!data)
        return false;
    if (!MTrackEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    CmObject* preset = data->getPresetObject();
    if (!stream || !stream->writeInt32(data->getBank()) || !stream->writeInt32(data->getProgram()) ||
        !stream->writeInt32(data->getPresetIndex()) || !stream->writeInt8(preset ? 1 : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (preset && !miditrackevent_detail::writeEmbedded(archive, preset)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiTrackEvent::readObject(FObjectArchiveBase& archive)
{
    const int16_t version = archive.getClassVersion(kClassName);
    if (!MTrackEvent::readObject(archive))
        return false;
    if (!getTrack())
        if (Orvantide::IPtr<MTrack> made = miditrackevent_detail::makeTrackData(getProjectRoot()))
            setTrack(made.get());
    if (!getAutomationNode())
        (void)makeAutomationNode();
    applyOlderKeys();

    FStream* stream = archive.getStream();
    int32_t bank = miditrackevent_detail::kNone;
    int32_t program = miditrackevent_detail::kNone;
    int32_t presetIndex = miditrackevent_detail::kNone;
    uint8_t hasPreset = 0;
    Orvantide::IPtr<CmObject> preset;
    if (version > 0 && (!stream || !stream->readInt32(bank) || !stream->readInt32(program))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (version > 1) {
        if (!stream->readInt32(presetIndex) || !stream->readUInt8(hasPreset)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        if (hasPreset == 1) {
            preset = miditrackevent_detail::readEmbedded(archive);
            if (archive.getError() != FObjectArchiveBase::kNoError)
                return false;
        }
    }
    if (IMidiTrackData* data = midiData()) {
        data->setBank(bank);
        data->setProgram(program);
        data->setPresetIndex(presetIndex);
        if (preset)
            data->setPresetObject(preset);
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiTrackEvent::restoreAttributes(FAttributes& attributes)
{
    const bool ok = MTrackEvent::restoreAttributes(attributes);
    if (!getAutomationNode())
        (void)makeAutomationNode();
    applyOlderKeys();
    return ok;
}

void MMidiTrackEvent::setTrackDataFactory(TrackDataFactory factory)
{
    miditrackevent_detail::s_trackDataFactory = factory;
}

MMidiTrackEvent::TrackDataFactory MMidiTrackEvent::getTrackDataFactory()
{
    return miditrackevent_detail::s_trackDataFactory;
}

Orvantide::IPtr<MMidiTrackEvent> MMidiTrackEvent::createMidiTrack(MRoot* root)
{
    if (!root)
        return {};
    Orvantide::IPtr<MTrack> data = miditrackevent_detail::makeTrackData(root);
    if (!data)
        return {};
    return Orvantide::IPtr<MMidiTrackEvent>::adopt(new MMidiTrackEvent(data.get(), kContentName));
}

bool MMidiTrackEvent::findDefaultMidiOutput(PConnDesc& output)
{
    output = PConnDesc();
    output.setKind(PConnDesc::kTwoNames);
    PPortRegistry* registry = PPortRegistry::instance();
    if (!registry)
        return false;
    PPortID& id = miditrackevent_detail::defaultMidiOutputID();
    PPort* port = id.isEmpty() ? nullptr : registry->findPortByID(id.getText());
    if (!port) {
        CmArray outputs(0, 10);
        if (registry->collectPorts(PortFilter(PortFilter::kCarriesOut, "midi"), outputs) &&
            outputs.count() > 0)
            port = static_cast<PPort*>(outputs.at(0));
        if (port)
            (void)id.setFromPort(port);
    }
    return port && registry->getPortAddress(port, output);
}

void MMidiTrackEvent::setDefaultMidiOutput(PPort* port)
{
    PPortID& id = miditrackevent_detail::defaultMidiOutputID();
    if (!port || !id.setFromPort(port))
        id = "";
}

const char* MMidiTrackEvent::getDefaultMidiOutputID()
{
    return miditrackevent_detail::defaultMidiOutputID().getText();
}

void MMidiTrackEvent::registerTrackKind(FComponentRegistry& registry,
                                        MTrackEventConstructorArray& constructors)
{
    static constexpr const char* kTrackClassName = "MIDI";
    if (registry.findEntry(MTrackClasses::kCategory, kTrackClassName))
        return;
    (void)registry.registerClass(MTrackClasses::kCategory, kTrackClassName, INT32_MAX,
                                 &miditrackevent_detail::createMidiTrackFor, nullptr);
    constructors.registerTrackConstructor(std::make_unique<MMIDITrackConstructor>());
}

Orvantide::IPtr<MTrackEvent> MMIDITrackConstructor::create(CmObject* object, MRoot* root)
{
    Orvantide::IPtr<MMidiTrackEvent> track = MMidiTrackEvent::createMidiTrack(root);
    if (!track)
        return {};
    track->markChooseChannel();
    if (auto* part = castTo<MMidiPartEvent>(object);
        part && part->getNode() && !part->getContentDomain().isMusical())
        if (MDataNode* content = track->getNode())
            content->setDomain(part->getContentDomain());
    return track;
}

bool MMIDITrackConstructor::accepts(CmObject* object, MRoot* root)
{
    (void)root;
    return object && (object->isA(MMidiPartEvent::kClassName) || object->isA(MMidiEvent::kClassName));
}
