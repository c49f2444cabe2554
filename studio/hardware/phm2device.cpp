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
#include "midi/events/pmidievent.h"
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

// The copy shares the host but does not own the link: only the original stops it.
PHM2Device::PHM2Device(const PHM2Device& other)
    : PDevice(other), m_registry(other.m_registry), m_client(other.m_client),
      m_component(other.m_component), m_host(other.m_host), m_editor(other.m_editor), m_sink(other.m_sink),
      m_pages(other.m_pages), m_loadMessage(other.m_loadMessage)
{
}

PHM2Device::~PHM2Device()
{
    if (m_linked)
        linkStop();
}

// --- the link

void PHM2Device::linkStart()
{
    if (m_linked || !m_registry)
        return;
    m_linked = true;
    m_client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
    load();
}

void PHM2Device::linkStop()
{
    if (!m_linked)
        return;
    unload();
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
