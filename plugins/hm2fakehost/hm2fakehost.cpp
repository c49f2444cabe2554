// A stand-in for the studio-manager host, for the tests: one host class that keeps what the program
// hands it, reads the client's event queue, saves and loads a state, names one property page and
// sends MIDI back through the client. Built in variants: another interface version, and a factory
// that makes no host.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/component/ipluginfactory.h"
#include "plugins/hm2fakehost/hm2fakeprobe.h"

#define HM2_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef WS_HM2_FAKE_VERSION
#define WS_HM2_FAKE_VERSION "HM2 Interfaces 1"
#endif

namespace {

// The module links nothing of the program, so it spells the base interface out.
constexpr Orvantide::TUID kUnknownIid = WS_IID_BYTES(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);

bool sameId(const Orvantide::TUID a, const Orvantide::TUID b) { return std::memcmp(a, b, 16) == 0; }

template <class T> T* queryOf(Orvantide::FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(T::iid, &answer) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<T*>(answer);
}

class Host;

// The host's one editor component: nothing but an identity the program is handed.
class Editor final : public Orvantide::FUnknown {
public:
    explicit Editor(Orvantide::FUnknown& host) : m_host(host) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid)) {
            addRef();
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return m_host.addRef(); }
    uint32_t release() override { return m_host.release(); }

private:
    Orvantide::FUnknown& m_host;
};

class Sink final : public Orvantide::IHM2EventSink {
public:
    explicit Sink(Host& host) : m_host(host) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    Orvantide::tresult events(Orvantide::IMPEventQueue* queue, const Orvantide::MPEventRange* range) override;
    Orvantide::tresult status(uint32_t* a, uint32_t* b, uint32_t* c) override;
    Orvantide::tresult enable(int32_t on) override;

private:
    Host& m_host;
};

class Host final : public Orvantide::IHM2Host,
                   public Orvantide::IHM2Editor,
                   public Orvantide::IPersistStream,
                   public Orvantide::ISpecifyPropertyPages,
                   public IHM2FakeProbe {
public:
    ~Host()
    {
        if (m_services)
            m_services->release();
        if (m_allocator)
            m_allocator->release();
        if (m_client)
            m_client->release();
    }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        void* face = nullptr;
        if (sameId(iid, kUnknownIid) || sameId(iid, Orvantide::IHM2Host::iid))
            face = static_cast<Orvantide::IHM2Host*>(this);
        else if (sameId(iid, Orvantide::IHM2Editor::iid))
            face = static_cast<Orvantide::IHM2Editor*>(this);
        else if (sameId(iid, Orvantide::IPersistStream::iid))
            face = static_cast<Orvantide::IPersistStream*>(this);
        else if (sameId(iid, Orvantide::ISpecifyPropertyPages::iid))
            face = static_cast<Orvantide::ISpecifyPropertyPages*>(this);
        else if (sameId(iid, IHM2FakeProbe::iid))
            face = static_cast<IHM2FakeProbe*>(this);
        else if (sameId(iid, Orvantide::IHM2EventSink::iid))
            face = static_cast<Orvantide::IHM2EventSink*>(&m_sink);
        *obj = face;
        if (!face)
            return Orvantide::kNoInterface;
        addRef();
        return Orvantide::kResultOk;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }

    // --- host
    Orvantide::tresult initialize(Orvantide::FUnknown* client, Orvantide::IMPAsyncOutput* output, int32_t one,
                                  int32_t zero, const uint32_t* recordSize) override
    {
        ++m_calls.initialized;
        m_calls.initializeArgs[0] = one;
        m_calls.initializeArgs[1] = zero;
        m_calls.initializeArgs[2] = recordSize ? static_cast<int32_t>(*recordSize) : -1;
        if (!client || !output)
            return Orvantide::kInvalidArgument;
        m_client = client;
        m_client->addRef();
        m_output = output;
        m_allocator = queryOf<Orvantide::IMPBlockAllocator>(client);
        m_services = queryOf<Orvantide::IMPClientServices2>(client);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult terminate() override
    {
        ++m_calls.terminated;
        return Orvantide::kResultOk;
    }

    // --- editor
    Orvantide::tresult showEditor(const Orvantide::TUID, Orvantide::FUnknown*) override
    {
        ++m_calls.shownEditors;
        return Orvantide::kResultOk;
    }
    Orvantide::tresult recall(uint64_t) override
    {
        ++m_calls.recalls;
        return Orvantide::kResultOk;
    }

    // --- state
    Orvantide::tresult isDirty() override { return Orvantide::kResultFalse; }
    Orvantide::tresult load(Orvantide::IStream* stream) override
    {
        ++m_calls.loads;
        m_loaded.clear();
        uint8_t chunk[64];
        uint32_t done = 0;
        while (stream && stream->read(chunk, sizeof chunk, &done) == Orvantide::kResultOk && done > 0)
            m_loaded.insert(m_loaded.end(), chunk, chunk + done);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult save(Orvantide::IStream* stream, int32_t) override
    {
        uint32_t done = 0;
        if (!stream)
            return Orvantide::kInvalidArgument;
        if (m_state.empty())
            return Orvantide::kResultOk;
        return stream->write(m_state.data(), static_cast<uint32_t>(m_state.size()), &done) == Orvantide::kResultOk &&
                       done == m_state.size()
                   ? Orvantide::kResultOk
                   : Orvantide::kResultFailed;
    }
    Orvantide::tresult getSizeMax(uint64_t* size) override
    {
        if (!size)
            return Orvantide::kInvalidArgument;
        *size = m_state.size();
        return Orvantide::kResultOk;
    }

    // --- pages
    Orvantide::tresult getPages(Orvantide::PageList* pages) override
    {
        if (!pages || !m_allocator)
            return Orvantide::kInvalidArgument;
        void* block = m_allocator->allocateBlock(16);
        if (!block)
            return Orvantide::kResultFailed;
        std::memcpy(block, kHM2FakePageClass, 16);
        pages->count = 1;
        pages->classIds = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
        return Orvantide::kResultOk;
    }

    // --- probe
    const Calls* calls() override { return &m_calls; }
    int32_t countEvents() override { return static_cast<int32_t>(m_events.size()); }
    const Orvantide::MPEvent* eventAt(int32_t index) override
    {
        return index >= 0 && index < countEvents() ? &m_events[static_cast<size_t>(index)] : nullptr;
    }
    uint32_t sysexByteCount(int32_t index) override
    {
        return index >= 0 && index < countEvents() ? static_cast<uint32_t>(m_sysex[static_cast<size_t>(index)].size()) : 0;
    }
    const uint8_t* sysexBytes(int32_t index) override
    {
        return index >= 0 && index < countEvents() ? m_sysex[static_cast<size_t>(index)].data() : nullptr;
    }
    void setState(const uint8_t* bytes, uint32_t size) override { m_state.assign(bytes, bytes + size); }
    uint32_t loadedSize() override { return static_cast<uint32_t>(m_loaded.size()); }
    const uint8_t* loadedBytes() override { return m_loaded.data(); }
    Orvantide::tresult sendThroughClient(const Orvantide::MPEvent* record, int32_t count) override
    {
        return m_output ? m_output->send(record, count) : Orvantide::kNotImplemented;
    }

    Orvantide::tresult listPorts(int32_t direction, Orvantide::MPPortList* list) override
    {
        return m_services ? m_services->getPorts(direction, list) : Orvantide::kNotImplemented;
    }
    Orvantide::tresult connectEditor(int32_t operation, const Orvantide::TUID port, const char16_t* name,
                                     void* extra) override
    {
        return m_services ? m_services->setConnection(operation, port, name, kHM2FakeEditorClass, &m_editor, extra)
                          : Orvantide::kNotImplemented;
    }
    Orvantide::FUnknown* editorComponent() override { return &m_editor; }

    // --- the sink's work
    void take(Orvantide::IMPEventQueue* queue, const Orvantide::MPEventRange* range)
    {
        ++m_calls.eventCalls;
        m_calls.rangeFlags = range ? static_cast<int32_t>(range->flags) : -1;
        uint32_t position = 0, cursor = 0;
        Orvantide::MPEvent record;
        if (queue->getFirst(&position, &record, &cursor, 0xFFFFFFFFu) != Orvantide::kResultOk || position == 0)
            return;
        keep(record);
        while (cursor != 0) {
            queue->getNext(&position, &record, &cursor, 0xFFFFFFFFu);
            keep(record);
        }
    }
    Calls m_calls;

private:
    // The host owns the blocks of the records it is given.
    void keep(Orvantide::MPEvent record)
    {
        std::vector<uint8_t> bytes;
        if (record.sysexBlock) {
            const auto* block = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(record.sysexBlock));
            bytes.assign(block, block + record.count);
            if (m_allocator)
                m_allocator->freeBlock(const_cast<uint8_t*>(block));
            record.sysexBlock = 0;
        }
        m_events.push_back(record);
        m_sysex.push_back(std::move(bytes));
    }

    uint32_t m_count = 1;
    Orvantide::FUnknown* m_client = nullptr;
    Orvantide::IMPAsyncOutput* m_output = nullptr; // a face of the client
    Orvantide::IMPBlockAllocator* m_allocator = nullptr;
    Orvantide::IMPClientServices2* m_services = nullptr;
    Sink m_sink{*this};
    Editor m_editor{static_cast<Orvantide::IHM2Host&>(*this)};
    std::vector<Orvantide::MPEvent> m_events;
    std::vector<std::vector<uint8_t>> m_sysex;
    std::vector<uint8_t> m_state;
    std::vector<uint8_t> m_loaded;
};

Orvantide::tresult Sink::queryInterface(const Orvantide::TUID iid, void** obj) { return m_host.queryInterface(iid, obj); }
uint32_t Sink::addRef() { return m_host.addRef(); }
uint32_t Sink::release() { return m_host.release(); }
Orvantide::tresult Sink::events(Orvantide::IMPEventQueue* queue, const Orvantide::MPEventRange* range)
{
    if (!queue)
        return Orvantide::kInvalidArgument;
    m_host.take(queue, range);
    return Orvantide::kResultOk;
}
Orvantide::tresult Sink::status(uint32_t* a, uint32_t* b, uint32_t* c)
{
    ++m_host.m_calls.statusAsked;
    if (a && b && c)
        *a = *b = *c = 0;
    return Orvantide::kResultOk;
}
Orvantide::tresult Sink::enable(int32_t on)
{
    m_host.m_calls.enabled = on;
    return Orvantide::kResultOk;
}

class Factory final : public Orvantide::IPluginFactory2 {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid) || sameId(iid, Orvantide::IPluginFactory::iid) ||
            sameId(iid, Orvantide::IPluginFactory2::iid)) {
            addRef();
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }
    Orvantide::tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Test Bench");
        return Orvantide::kResultOk;
    }
    int32_t countClasses() override { return 1; }
    Orvantide::tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (index != 0)
            return Orvantide::kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, Orvantide::kHM2HostClassId, 16);
        info->cardinality = 1;
        std::strcpy(info->category, "Studio Manager");
        std::strcpy(info->name, "Fake Studio Manager");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult getClassInfo2(int32_t index, PClassInfo* info) override
    {
        const Orvantide::tresult result = getClassInfo(index, info);
        if (result == Orvantide::kResultOk) {
            std::strcpy(info->version, "1.0");
            std::strcpy(info->sdkVersion, WS_HM2_FAKE_VERSION);
        }
        return result;
    }
    Orvantide::tresult createInstance(const Orvantide::TUID classId, const Orvantide::TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (!sameId(classId, Orvantide::kHM2HostClassId))
            return Orvantide::kInvalidArgument;
#ifdef WS_HM2_FAKE_NULL
        (void)iid;
        return Orvantide::kResultOk; // answers success and no object
#else
        auto* host = new Host;
        const Orvantide::tresult result = host->queryInterface(iid, obj);
        host->release();
        return result;
#endif
    }

private:
    uint32_t m_count = 1;
};

} // namespace

HM2_FAKE_EXPORT bool InitDll() { return true; }

HM2_FAKE_EXPORT bool ExitDll() { return true; }

HM2_FAKE_EXPORT Orvantide::FUnknown* GetPluginFactory() { return new Factory; }
