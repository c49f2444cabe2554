#include "studio/hardware/clientiunknown.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <span>

#include "midi/events/pmidievent.h"
#include "midi/pmidiinterface.h"
#include "midi/ports/pmidiinput.h"
#include "studio/hardware/phm2device.h"
#include "studio/hardware/pqltdevice.h"
#include "studio/hardware/pqlteditorpanels.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

using Orvantide::MPEvent;
using Orvantide::tresult;

namespace clientiunknown_detail {
std::atomic<ClientIUnknown::KnobModeAccessor> s_knobModeAccessor{nullptr};
} // namespace clientiunknown_detail

// --- async output

tresult ClientIMPAsyncOutput::send(const MPEvent* records, int32_t count)
{
    if (!records || count != 1 || !PStudio::getStudio())
        return Orvantide::kNotImplemented;
    PPortRegistry* registry = PPortRegistry::instance();
    PPort* port = registry ? registry->findPortBySerial(static_cast<int32_t>(records->portHandle)) : nullptr;
    auto* input = castTo<PMidiInput>(port);
    if (!input)
        return Orvantide::kNotImplemented;
    std::vector<std::vector<uint8_t>> messages;
    if (const tresult result = MPEventConversion::toMessages(records, count, messages); result != Orvantide::kResultOk)
        return result;
    for (const std::vector<uint8_t>& bytes : messages) {
        Orvantide::IPtr<PMidiEvent> event;
        if (bytes[0] == 0xF0 || bytes[0] == 0xF7)
            event = Orvantide::IPtr<PMidiEvent>::adopt(
                new PSysexEvent(std::span<const uint8_t>(bytes), static_cast<int32_t>(bytes.size())));
        else
            event = Orvantide::IPtr<PMidiEvent>::adopt(
                new PMidiEvent(bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0));
        event->setTime(-1.0);
        (void)input->sendDirect(event.get());
    }
    return Orvantide::kResultOk;
}

// --- port services

tresult ClientIMPClientServices::getPorts(int32_t direction, Orvantide::MPPortList* list)
{
    if (!list)
        return Orvantide::kResultOk;
    list->count = 0;
    list->entries = 0;
    PHM2Device* device = m_client.getDevice();
    if (!device || !PStudio::getStudio())
        return Orvantide::kResultOk;
    std::vector<PPort*> ports;
    PHM2Device::collectSystemMidiPorts(ports);
    std::vector<PPort*> listed;
    FUID id;
    for (PPort* port : ports)
        if (port->getSerial() >= 0 && PMidiInterface::isHardwareOutput(port) == (direction != 0) &&
            PMidiInterface::getPortUID(port, id) && id.isValid())
            listed.push_back(port);
    if (listed.empty())
        return Orvantide::kResultOk;
    auto* entries = static_cast<Orvantide::MPPortEntry*>(
        Orvantide::mpAllocBlock(static_cast<uint32_t>(listed.size() * sizeof(Orvantide::MPPortEntry))));
    if (!entries)
        return Orvantide::kResultOk;
    for (size_t i = 0; i < listed.size(); ++i) {
        Orvantide::MPPortEntry& entry = *new (&entries[i]) Orvantide::MPPortEntry;
        entry.handle = static_cast<uint32_t>(listed[i]->getSerial());
        (void)PMidiInterface::getPortUID(listed[i], id);
        id.toRaw(entry.id);
        // Names cross as UTF-16 converted from the program's code page, so text outside ASCII
        // keeps its meaning.
        // Every byte of the code page is one UTF-16 unit.
        const FString name = listed[i]->getName();
        const int32_t units = name.length() + 1;
        auto* text = static_cast<char16_t*>(Orvantide::mpAllocBlock(static_cast<uint32_t>(units) * sizeof(char16_t)));
        if (text && !name.copyToWide(text, units))
            text[0] = 0;
        entry.name = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text));
    }
    list->count = static_cast<uint32_t>(listed.size());
    list->entries = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entries));
    return Orvantide::kResultOk;
}

void ClientIMPClientServices::freePortList(Orvantide::MPPortList& list)
{
    auto* entries = reinterpret_cast<Orvantide::MPPortEntry*>(static_cast<uintptr_t>(list.entries));
    for (uint32_t i = 0; entries && i < list.count; ++i)
        Orvantide::mpFreeBlock(reinterpret_cast<void*>(static_cast<uintptr_t>(entries[i].name)));
    Orvantide::mpFreeBlock(entries);
    list.count = 0;
    list.entries = 0;
}

tresult ClientIMPClientServices::setConnection(int32_t operation, const Orvantide::TUID port, const char16_t* name,
                                               const Orvantide::TUID componentClass, Orvantide::FUnknown* component,
                                               void* extra)
{
    if (!port || !componentClass || !component)
        return Orvantide::kNotImplemented;
    PHM2Device* device = m_client.getDevice();
    PPort* hardware = PHM2Device::findSystemMidiPort(FUID(port));
    const FUID classId(componentClass);
    PQLTDevice* editor = device ? device->findEditorDevice(classId, component, extra) : nullptr;
    if (!hardware || operation < 0 || operation > Orvantide::IMPClientServices2::kReconnect)
        return Orvantide::kNotImplemented;
    FString text;
    if (name && !text.assignWide(name, -1))
        return Orvantide::kNotImplemented;
    switch (operation) {
    case Orvantide::IMPClientServices2::kDisconnect:
        if (editor) {
            editor->removePortPair(hardware);
            device->removeEditorDeviceWhenEmpty(editor);
        }
        return Orvantide::kResultOk;
    case Orvantide::IMPClientServices2::kConnect:
        if (!name)
            return Orvantide::kNotImplemented;
        if (!editor && device)
            editor = device->createEditorDevice(classId, component, text.getText(), extra);
        if (editor)
            editor->addPortPair(hardware);
        return Orvantide::kResultOk;
    case Orvantide::IMPClientServices2::kRename:
        if (!name)
            return Orvantide::kNotImplemented;
        if (editor)
            if (PStudio* studio = PStudio::getStudio())
                studio->makeDeviceNameUnique(editor, text.getText());
        return Orvantide::kResultOk;
    default:
        if (editor)
            editor->reconnectPortPair(hardware);
        return Orvantide::kNotImplemented;
    }
}

// --- event queue

thread_local const ClientIMPEventQueue* ClientIMPEventQueue::s_handingQueue = nullptr;

tresult ClientIMPEventQueue::setFilter(const Orvantide::MPFilterList* byPort, const Orvantide::MPFilterList* bySecondId)
{
    ReadGuard guard(*this);
    m_byPort = byPort;
    m_bySecondId = bySecondId;
    return Orvantide::kResultOk;
}

namespace {
bool clientListHolds(const Orvantide::MPFilterList* list, uint32_t id)
{
    if (!list || !list->ids)
        return false;
    return std::find(list->ids, list->ids + list->count, id) != list->ids + list->count;
}
} // namespace

inline bool ClientIMPEventQueue::passes(const MPEvent& record, uint32_t typeMask) const
{
    if ((record.type & typeMask) == 0)
        return false;
    if (!m_byPort && !m_bySecondId)
        return true;
    return clientListHolds(m_byPort, record.portHandle) || clientListHolds(m_bySecondId, record.secondId);
}

inline uint32_t ClientIMPEventQueue::findPassing(uint32_t from, uint32_t typeMask) const
{
    const size_t start = from == 0 ? 0 : from - 1;
    // Without filter lists the next record passes whenever its type does.
    if (!m_byPort && !m_bySecondId && start < m_records.size() && (m_records[start].type & typeMask) != 0)
        return static_cast<uint32_t>(start + 1);
    for (size_t i = from == 0 ? 0 : from - 1; i < m_records.size(); ++i)
        if (passes(m_records[i], typeMask))
            return static_cast<uint32_t>(i + 1);
    return 0;
}

tresult ClientIMPEventQueue::getFirst(uint32_t* position, MPEvent* copy, uint32_t* next, uint32_t typeMask)
{
    if (!position || !copy || !next)
        return Orvantide::kResultOk;
    ReadGuard guard(*this);
    *position = 0;
    *next = 0;
    const uint32_t first = findPassing(1, typeMask);
    if (first == 0)
        return Orvantide::kResultOk;
    *copy = m_records[first - 1];
    *position = first;
    *next = findPassing(first + 1, typeMask);
    return Orvantide::kResultOk;
}

tresult ClientIMPEventQueue::getNext(uint32_t* position, MPEvent* copy, uint32_t* cursor, uint32_t typeMask)
{
    if (!position || !copy || !cursor)
        return Orvantide::kResultOk;
    ReadGuard guard(*this);
    const uint32_t at = *cursor;
    if (at == 0 || at > m_records.size() || !passes(m_records[at - 1], typeMask)) {
        *cursor = 0;
        return Orvantide::kResultOk;
    }
    *copy = m_records[at - 1];
    *position = at;
    *cursor = findPassing(at + 1, typeMask);
    return Orvantide::kResultOk;
}

tresult ClientIMPEventQueue::getAt(uint32_t position, MPEvent* copy, void* unused)
{
    (void)unused;
    ReadGuard guard(*this);
    if (copy && position >= 1 && position <= m_records.size())
        *copy = m_records[position - 1];
    return Orvantide::kResultOk;
}

void ClientIMPEventQueue::add(const MPEvent& record)
{
    ReadGuard guard(*this);
    insertLocked(record);
}

void ClientIMPEventQueue::insertLocked(const MPEvent& record)
{
    // Records mostly come in time order: append without a search.
    if (m_records.empty() || m_records.back().time <= record.time) {
        m_records.push_back(record);
        return;
    }
    auto at = std::upper_bound(m_records.begin(), m_records.end(), record.time,
                               [](int64_t time, const MPEvent& r) { return time < r.time; });
    m_records.insert(at, record);
}

int32_t ClientIMPEventQueue::count() const
{
    ReadGuard guard(*this);
    return static_cast<int32_t>(m_records.size());
}

void ClientIMPEventQueue::clear()
{
    ReadGuard guard(*this);
    m_records.clear();
}

void ClientIMPEventQueue::passAndEmpty(const std::function<void()>& pass)
{
    const ClientIMPEventQueue* outer = s_handingQueue;
    s_handingQueue = this;
    if (pass)
        pass();
    s_handingQueue = outer;
    m_records.clear();
}

void ClientIMPEventQueue::handOver(const MPEvent* records, int32_t count, const std::function<void()>& pass)
{
    FScopedLock guard(&m_lock);
    for (int32_t i = 0; records && i < count; ++i)
        insertLocked(records[i]);
    passAndEmpty(pass);
}

void ClientIMPEventQueue::handOverEvents(const PMidiEvent* const* events, int32_t count, uint32_t portHandle,
                                         const std::function<void()>& pass)
{
    FScopedLock guard(&m_lock);
    // Records made here carry time 0: behind the queue's records when none is later, so they are
    // made in place at the end.
    const bool append = m_records.empty() || m_records.back().time <= 0;
    if (append && events && count > 0)
        m_records.reserve(m_records.size() + static_cast<size_t>(count));
    MPEvent record;
    for (int32_t i = 0; events && i < count; ++i) {
        if (!events[i])
            continue;
        if (!append) {
            if (MPEventConversion::fromEvent(*events[i], portHandle, record))
                insertLocked(record);
        } else if (!MPEventConversion::fromEvent(*events[i], portHandle, m_records.emplace_back())) {
            m_records.pop_back();
        }
    }
    passAndEmpty(pass);
}

// --- client info

tresult ClientIMPClientInfo::getInfo(const Orvantide::TUID key, uint32_t, uint32_t, uint32_t, uint32_t size,
                                     uint32_t* out)
{
    const bool knobMode = key && Orvantide::sameIid(key, Orvantide::IMPClientInfo::kKnobModeKey);
    const bool zero = key && Orvantide::sameIid(key, Orvantide::IMPClientInfo::kZeroKey);
    if (!knobMode && !zero)
        return Orvantide::kNotImplemented;
    if (size != 4 || !out)
        return Orvantide::kInvalidArgument;
    *out = knobMode ? static_cast<uint32_t>(ClientIUnknown::knobMode()) : 0u;
    return Orvantide::kResultOk;
}

// --- editor windows

tresult ClientIHM2CompClient::request(Orvantide::FUnknown* page, int32_t code, Orvantide::HM2RequestData* data)
{
    if (!page)
        return Orvantide::kNotImplemented;
    IQLTEditorPanels* panels = PQLTEditorPanels::installed();
    switch (code) {
    case 0: {
        const auto* bytes = data ? reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(data->bytes)) : nullptr;
        const uint32_t size = data && bytes ? data->size : 0;
        return panels && panels->open(page, bytes, size) ? Orvantide::kResultOk : Orvantide::kResultFalse;
    }
    case 5:
        return Orvantide::kResultFalse;
    case 4: {
        if (!data)
            return Orvantide::kNotImplemented;
        uint32_t size = 0;
        void* block = nullptr;
        if (!PQLTEditorPanels::getWindowState(page, size, block))
            return Orvantide::kNotImplemented;
        data->size = size;
        data->bytes = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
        return Orvantide::kResultOk;
    }
    case 1:
        return panels && panels->activate(page) ? Orvantide::kResultOk : Orvantide::kNotImplemented;
    case 2:
        return panels && panels->close(page) ? Orvantide::kResultOk : Orvantide::kNotImplemented;
    case 3:
        return panels && panels->updateTitle(page) ? Orvantide::kResultOk : Orvantide::kNotImplemented;
    default:
        return Orvantide::kNotImplemented;
    }
}

// --- the aggregate

void ClientIUnknown::setKnobModeAccessor(KnobModeAccessor accessor)
{
    clientiunknown_detail::s_knobModeAccessor.store(accessor, std::memory_order_release);
}

int32_t ClientIUnknown::knobMode()
{
    KnobModeAccessor accessor = clientiunknown_detail::s_knobModeAccessor.load(std::memory_order_acquire);
    return accessor ? accessor() : 0;
}

tresult ClientIUnknown::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, static_cast<CmObject*>(this),
                                      {{Orvantide::FUnknown::iid, static_cast<Orvantide::FUnknown*>(this)},
                                       {Orvantide::IMPAsyncOutput::iid, static_cast<Orvantide::IMPAsyncOutput*>(&m_output)},
                                       {Orvantide::IMPClientServices2::iid,
                                        static_cast<Orvantide::IMPClientServices2*>(&m_services)},
                                       {Orvantide::IMPClientServices2::kServicesIid,
                                        static_cast<Orvantide::IMPClientServices2*>(&m_services)},
                                       {Orvantide::IMPEventQueue::iid, static_cast<Orvantide::IMPEventQueue*>(&m_queue)},
                                       {Orvantide::IMPClientInfo::iid, static_cast<Orvantide::IMPClientInfo*>(&m_info)},
                                       {Orvantide::IHM2CompClient::iid, static_cast<Orvantide::IHM2CompClient*>(&m_compClient)},
                                       {Orvantide::IConnectionPointContainer::iid,
                                        static_cast<Orvantide::IConnectionPointContainer*>(&m_points)},
                                       {Orvantide::IMPBlockAllocator::iid, static_cast<Orvantide::IMPBlockAllocator*>(&m_allocator)}});
}

void ClientIUnknown::handOverEvents(const PMidiEvent* const* events, int32_t count, uint32_t portHandle,
                                    const std::function<void()>& pass)
{
    m_queue.handOverEvents(events, count, portHandle, pass);
}
