#include "studio/hardware/phm2device.h"

#include <cstdio>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/settings/fdefaultpool.h"
#include "midi/events/pmidievent.h"
#include "midi/pmidiinterface.h"
#include "midi/ports/pdecoupledmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "studio/hardware/pqltdevice.h"
#include "studio/ports/pportfilter.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"
#include "studio/hardware/fmstream2istream.h"

CM_REGISTER_CLASS(PHM2Device, 1)

namespace phm2device_detail {

template <class T> Orvantide::IPtr<T> queryFace(Orvantide::FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(T::iid, &answer) != Orvantide::kResultOk || !answer)
        return nullptr;
    return Orvantide::IPtr<T>::adopt(static_cast<T*>(answer));
}

} // namespace phm2device_detail


PHM2Device::PHM2Device() : PDevice(kDeviceName, kDisplayName) {}

PHM2Device::PHM2Device(FComponentRegistry* registry)
    : PDevice(kDeviceName, kDisplayName), m_registry(registry ? registry : &FComponentRegistry::global())
{
    linkStart();
}

// The copy shares the host but does not own the link: only the original stops it. Its editor
// devices (clones) forward through the copy.
PHM2Device::PHM2Device(const PHM2Device& other)
    : PDevice(other), m_registry(other.m_registry), m_client(other.m_client),
      m_component(other.m_component), m_host(other.m_host), m_editor(other.m_editor), m_sink(other.m_sink),
      m_pages(other.m_pages), m_loadMessage(other.m_loadMessage)
{
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* editor = castTo<PQLTDevice>(getChild(i)))
            editor->setHost(this);
}

PHM2Device::~PHM2Device()
{
    if (m_linked)
        linkStop();
    else
        removeEditorDevices();
}

// --- the system's MIDI ports

void PHM2Device::collectSystemMidiPorts(std::vector<PPort*>& ports)
{
    ports.clear();
    PPortRegistry* registry = PPortRegistry::instance();
    if (!registry)
        return;
    PortFilter filter(PortFilter::kEitherDirection, "midi");
    filter.addSubtype(PMidiInterface::kSubType);
    filter.visibility = PortFilter::kEitherVisibility;
    for (int32_t i = 0; i < registry->getPortCount(); ++i) {
        PPort* port = registry->getPortAt(i);
        if (filter.accepts(port) && PMidiInterface::isHardwarePort(port))
            ports.push_back(port);
    }
}

PPort* PHM2Device::findSystemMidiPort(const FUID& id)
{
    std::vector<PPort*> ports;
    collectSystemMidiPorts(ports);
    FUID own;
    for (PPort* port : ports)
        if (PMidiInterface::getPortUID(port, own) && own == id)
            return port;
    return nullptr;
}

FString PHM2Device::settingsKey(const PPort& port)
{
    FString key(PMidiInterface::isHardwareOutput(&port) ? kInFlagsKey : kOutFlagsKey);
    key.appendString(port.getName());
    return key;
}

bool PHM2Device::isConnected(int32_t index) const
{
    std::vector<PPort*> ports;
    collectSystemMidiPorts(ports);
    if (index < 0 || index >= static_cast<int32_t>(ports.size()))
        return false;
    PPort* hardware = ports[static_cast<size_t>(index)];
    for (int32_t i = 0; i < hardware->getConnectionCount(); ++i) {
        PPort* partner = hardware->getConnection(i);
        if (partner && partner->getOwner() == this)
            return true;
    }
    return false;
}

void PHM2Device::setConnected(int32_t index, bool on)
{
    std::vector<PPort*> ports;
    collectSystemMidiPorts(ports);
    if (index < 0 || index >= static_cast<int32_t>(ports.size()) || isConnected(index) == on)
        return;
    PPort* hardware = ports[static_cast<size_t>(index)];
    const bool toHardware = PMidiInterface::isHardwareOutput(hardware);
    if (on && toHardware) {
        auto* output = new PMidiOutput(this, hardware->getName().getText());
        (void)addOutput(output, false);
        (void)output->connect(hardware);
    } else if (on) {
        auto* input = new PDecoupledMidiInput(this, hardware->getName().getText(), this, getInputCount());
        (void)addInput(input, false);
        (void)hardware->connect(input);
    } else if (toHardware) {
        for (int32_t i = 0; i < getOutputCount(); ++i) {
            PPort* output = getOutputPort(i);
            if (output->getConnectionCount() == 1 && output->getConnection(0) == hardware) {
                (void)removeOutput(output);
                break;
            }
        }
    } else {
        for (int32_t i = 0; i < getInputCount(); ++i) {
            PPort* input = getInputPort(i);
            if (input->getConnectionCount() == 1 && input->getConnection(0) == hardware) {
                (void)removeInput(input);
                break;
            }
        }
        renumberInputs();
    }
}

void PHM2Device::renumberInputs()
{
    int32_t number = 0;
    for (int32_t i = 0; i < getInputCount(); ++i)
        if (auto* input = castTo<PMidiInput>(getInputPort(i)))
            input->setSourceKind(number++);
}

// --- editor devices

PQLTDevice* PHM2Device::createEditorDevice(const FUID& componentClass, Orvantide::FUnknown* component,
                                           const char* name, const void* extra)
{
    if (!PStudio::getStudio())
        return nullptr;
    auto* device = new PQLTDevice(this, componentClass, component, extra, name);
    if (!addChild(device)) {
        device->releaseReference();
        return nullptr;
    }
    (void)device->activate();
    return device;
}

PQLTDevice* PHM2Device::findEditorDevice(const FUID& componentClass, const Orvantide::FUnknown* component,
                                         const void* extra) const
{
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* device = castTo<PQLTDevice>(getChild(i));
        if (device && device->isFor(componentClass, component, extra))
            return device;
    }
    return nullptr;
}

int32_t PHM2Device::countEditorDevices() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < countChildren(); ++i)
        if (castTo<PQLTDevice>(getChild(i)))
            ++count;
    return count;
}

void PHM2Device::removeEditorDeviceWhenEmpty(PQLTDevice* device)
{
    if (!device || !PStudio::getStudio() || device->hasPorts() || device->getParent() != this)
        return;
    (void)device->deactivate();
    device->setHost(nullptr);
    if (removeChild(device))
        device->releaseReference();
}

void PHM2Device::removeEditorDevices()
{
    for (int32_t i = countChildren() - 1; i >= 0; --i) {
        auto* device = castTo<PQLTDevice>(getChild(i));
        if (!device)
            continue;
        (void)device->deactivate();
        device->setHost(nullptr);
        if (removeChild(device))
            device->releaseReference();
    }
}

bool PHM2Device::isFirstEditorListener(const PPort& hardware, const PPort& listener) const
{
    PPortConnectionView links(hardware);
    for (int32_t i = 0; i < links.count(); ++i) {
        PPort* partner = links.at(i);
        PDeviceNode* owner = partner ? partner->getOwner() : nullptr;
        if (owner && (owner == this || castTo<PQLTDevice>(owner)))
            return partner == &listener;
    }
    return false;
}

void PHM2Device::receive(int32_t inputIndex, const PMidiEvent& event)
{
    PPort* listener = nullptr;
    for (int32_t i = 0; i < getInputCount() && !listener; ++i) {
        auto* input = castTo<PMidiInput>(getInputPort(i));
        if (input && input->getSourceKind() == inputIndex)
            listener = input;
    }
    if (!listener)
        return;
    PPortConnectionView links(*listener);
    PPort* hardware = links.at(0);
    if (hardware && isFirstEditorListener(*hardware, *listener))
        postEvent(&event, hardware->getSerial());
}

// --- the link

void PHM2Device::linkStart()
{
    if (m_linked || !m_registry)
        return;
    m_linked = true;
    m_client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
    m_client->attachDevice(this);
    load();
}

void PHM2Device::linkStop()
{
    if (!m_linked)
        return;
    unload();
    m_client->attachDevice(nullptr);
    m_client = nullptr;
    m_linked = false;
}

void PHM2Device::load()
{
    m_loadMessage.clear();
    const FUID classId(Orvantide::kHM2HostClassId);
    FComponentDescription* entry = m_registry ? m_registry->findEntryById(classId) : nullptr;
    if (!entry) {
        m_loadMessage = kNotInstalledText;
        return;
    }
    const char* version = entry->getSdkVersion().getText();
    if (!version || std::strcmp(version, Orvantide::kHM2InterfaceVersion) != 0) {
        char text[512];
        std::snprintf(text, sizeof text, kOtherVersionText, version && *version ? version : "none");
        m_loadMessage = text;
        return;
    }
    m_component = Orvantide::IPtr<Orvantide::FUnknown>::adopt(m_registry->createPluginById(classId, true));
    m_host = phm2device_detail::queryFace<Orvantide::IHM2Host>(m_component.get());
    m_editor = phm2device_detail::queryFace<Orvantide::IHM2Editor>(m_component.get());
    if (!m_host) {
        m_loadMessage = kRefusedText;
        m_editor = nullptr;
        m_component = nullptr;
        return;
    }
    const uint32_t recordSize = sizeof(Orvantide::MPEvent);
    if (m_host->initialize(static_cast<Orvantide::FUnknown*>(m_client.get()), &m_client->getAsyncOutput(), 1, 0,
                           &recordSize) < 0)
        return;
    m_sink = phm2device_detail::queryFace<Orvantide::IHM2EventSink>(m_host.get());
    auto pages = phm2device_detail::queryFace<Orvantide::ISpecifyPropertyPages>(m_component.get());
    if (pages) {
        Orvantide::PageList list;
        if (pages->getPages(&list) < 0) {
            m_host = nullptr;
            m_component = nullptr;
        } else {
            const auto* ids = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(list.classIds));
            for (uint32_t i = 0; ids && i < list.count; ++i)
                m_pages.emplace_back(ids + 16 * i);
            Orvantide::mpFreeBlock(const_cast<uint8_t*>(ids));
        }
    }
    if (m_sink) {
        uint32_t a = 0, b = 0, c = 0;
        (void)m_sink->status(&a, &b, &c);
        (void)m_sink->enable(1);
    }
}

void PHM2Device::unload()
{
    removeEditorDevices();
    if (m_host)
        (void)m_host->terminate();
    m_sink = nullptr;
    m_editor = nullptr;
    m_host = nullptr;
    m_component = nullptr;
    m_pages.clear();
}

void PHM2Device::postEvents(const PMidiEvent* const* events, int32_t count, int32_t portHandle)
{
    Orvantide::IPtr<Orvantide::IHM2EventSink> sink = m_sink;
    ClientIUnknown* client = m_client.get();
    if (portHandle < 0 || !sink || !client || count <= 0)
        return;
    const Orvantide::MPEventRange range;
    client->handOverEvents(events, count, static_cast<uint32_t>(portHandle),
                           [&]() { (void)sink->events(&client->getEventQueue(), &range); });
}

bool PHM2Device::showEditor(const Orvantide::TUID componentClass, Orvantide::FUnknown* component)
{
    if (!m_editor)
        return false;
    return m_editor->showEditor(componentClass, component) == Orvantide::kResultOk;
}

// --- PDevice

bool PHM2Device::activate()
{
    if (!PStudio::getStudio())
        return false;
    std::vector<PPort*> ports;
    collectSystemMidiPorts(ports);
    FDefaultPool& settings = FDefaultPool::global();
    for (size_t i = 0; i < ports.size(); ++i) {
        int32_t stored = 0;
        const bool on = settings.tryGetInt(kDeviceName, settingsKey(*ports[i]).getText(), stored)
                            ? stored != 0
                            : !PMidiInterface::isHardwareOutput(ports[i]);
        setConnected(static_cast<int32_t>(i), on);
    }
    return true;
}

// The mirrored ports go with their connections: left unconnected they would stand beside the ones
// the next activation makes.
bool PHM2Device::deactivate()
{
    while (getOutputCount() > 0)
        (void)removeOutput(getOutputPort(getOutputCount() - 1));
    while (getInputCount() > 0)
        (void)removeInput(getInputPort(getInputCount() - 1));
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* editor = castTo<PQLTDevice>(getChild(i)))
            (void)editor->deactivate();
    return PDevice::deactivate();
}

void PHM2Device::applyDriverSettings()
{
    std::vector<PPort*> ports;
    collectSystemMidiPorts(ports);
    for (size_t i = 0; i < ports.size(); ++i)
        (void)FDefaultPool::global().setInt(kDeviceName, settingsKey(*ports[i]).getText(),
                                            isConnected(static_cast<int32_t>(i)) ? 1 : 0);
}

bool PHM2Device::restart()
{
    applyDriverSettings();
    (void)deactivate();
    linkStop();
    linkStart();
    return activate();
}

int32_t PHM2Device::notify(FMessage& message)
{
    if (message.getName().compare(kRecallMessage) == 0) {
        if (m_editor)
            (void)m_editor->recall(0);
        return 1;
    }
    return PDevice::notify(message);
}

bool PHM2Device::saveState(std::vector<uint8_t>& bytes)
{
    auto persist = phm2device_detail::queryFace<Orvantide::IPersistStream>(m_editor.get());
    if (!persist)
        return false;
    uint64_t size = 0;
    if (persist->getSizeMax(&size) != Orvantide::kResultOk || size >= static_cast<uint64_t>(kMaxStateSize))
        return false;
    auto memory = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!memory->setSize(static_cast<int64_t>(size)))
        return false;
    memory->rewind();
    auto adapter = Orvantide::IPtr<FMStream2IStream>::adopt(new FMStream2IStream(memory.get()));
    if (persist->save(adapter->stream(), 1) != Orvantide::kResultOk)
        return false;
    const uint8_t* data = memory->getData();
    bytes.assign(data, data + static_cast<size_t>(size));
    return true;
}

bool PHM2Device::loadState(FMemoryStream& stream)
{
    auto persist = phm2device_detail::queryFace<Orvantide::IPersistStream>(m_editor.get());
    if (!persist)
        return false;
    stream.rewind();
    auto adapter = Orvantide::IPtr<FMStream2IStream>::adopt(new FMStream2IStream(&stream));
    return persist->load(adapter->stream()) == Orvantide::kResultOk;
}

bool PHM2Device::storeAttributes(FAttributes& attributes)
{
    if (!phm2device_detail::queryFace<Orvantide::IPersistStream>(m_editor.get()))
        return false;
    bool stored = attributes.setInt64(kVersionKey, kStoredVersion);
    std::vector<uint8_t> bytes;
    if (!saveState(bytes))
        return false;
    stored = attributes.setInt64(kSizeKey, static_cast<int64_t>(bytes.size())) && stored;
    stored = attributes.setBinary(kDataKey, bytes.data(), static_cast<int32_t>(bytes.size())) && stored;
    return stored;
}

bool PHM2Device::restoreAttributes(FAttributes& attributes)
{
    if (m_linked) {
        unload();
        load();
    }
    if (!phm2device_detail::queryFace<Orvantide::IPersistStream>(m_editor.get()))
        return true;
    int64_t version = 0;
    if (!attributes.getInt64(kVersionKey, version) || version != kStoredVersion)
        return true;
    int64_t size = -1;
    const bool hasSize = attributes.getInt64(kSizeKey, size);
    const int32_t held = attributes.getBinarySize(kDataKey);
    // A size that disagrees with the block would make the host read past it or lose its tail.
    if (!hasSize || size < 0 || size >= kMaxStateSize || held < 0 || size != held) {
        runWarningAlert(kStateMismatchText);
        return true;
    }
    auto memory = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    const void* data = attributes.getBinaryPointer(kDataKey);
    if (size > 0 && (!data || memory->write(data, size) != size))
        return true;
    (void)loadState(*memory);
    return true;
}

bool PHM2Device::readObject(FObjectArchiveBase& archive)
{
    if (m_linked) {
        unload();
        load();
    }
    if (!phm2device_detail::queryFace<Orvantide::IPersistStream>(m_editor.get()))
        return true;
    FStream* stream = archive.getStream();
    int32_t version = -1;
    if (!stream || !stream->readInt32(version))
        return true;
    if (version == 1) {
        Orvantide::IPtr<CmObject> ignored = archive.readObject("FAttributes");
        (void)ignored;
    } else if (version != 0) {
        return true;
    }
    int64_t size = -1;
    if (!stream->readInt64(size) || size < 0 || size >= kMaxStateSize)
        return true;
    Orvantide::IPtr<CmObject> object = archive.readObject("FMemoryStream");
    if (auto* memory = castTo<FMemoryStream>(object.get()))
        (void)loadState(*memory);
    return true;
}
