#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"
#include "studio/hardware/clientconnectionpoints.h"
#include "studio/hardware/impclient.h"

class PHM2Device;
class PMidiEvent;

// Sends records to the MIDI input port (a hardware output) whose registry serial is the record's
// port handle, as events for "now".
class ClientIUnknown;

class ClientIMPAsyncOutput final : public Orvantide::InnerInterface<Orvantide::IMPAsyncOutput> {
public:
    explicit ClientIMPAsyncOutput(Orvantide::FUnknown& owner) : InnerInterface(owner) {}
    Orvantide::tresult send(const Orvantide::MPEvent* records, int32_t count) override;
};

// The system's MIDI ports for the host, and its editors' connections to them (the editor devices of
// the attached link device). Without an attached device or a studio there are no ports and no
// connection is made.
class ClientIMPClientServices final : public Orvantide::InnerInterface<Orvantide::IMPClientServices2> {
public:
    ClientIMPClientServices(Orvantide::FUnknown& owner, ClientIUnknown& client) : InnerInterface(owner), m_client(client) {}
    Orvantide::tresult getPorts(int32_t direction, Orvantide::MPPortList* list) override;
    Orvantide::tresult reserved4() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult reserved5() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult reserved6() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult setConnection(int32_t operation, const Orvantide::TUID port, const char16_t* name,
                                     const Orvantide::TUID componentClass, Orvantide::FUnknown* component,
                                     void* extra) override;

    // Frees a list made by getPorts: every name, then the entries.
    static void freePortList(Orvantide::MPPortList& list);

private:
    ClientIUnknown& m_client;
};

// The records of one hand-over to the host, ascending by time (equal times in arrival order).
// Hardware MIDI arrives on input threads: a whole hand-over (fill, pass, empty) holds the queue's
// lock, so two inputs never mix their records; the host's reads during the hand-over run on the
// handing thread and skip the lock they already hold.
class ClientIMPEventQueue final : public Orvantide::InnerInterface<Orvantide::IMPEventQueue> {
public:
    explicit ClientIMPEventQueue(Orvantide::FUnknown& owner) : InnerInterface(owner) {}

    // Both lists are kept by pointer; the caller keeps them alive while it reads.
    Orvantide::tresult setFilter(const Orvantide::MPFilterList* byPort,
                                 const Orvantide::MPFilterList* bySecondId) override;
    Orvantide::tresult getFirst(uint32_t* position, Orvantide::MPEvent* copy, uint32_t* next,
                                uint32_t typeMask) override;
    Orvantide::tresult getNext(uint32_t* position, Orvantide::MPEvent* copy, uint32_t* cursor,
                               uint32_t typeMask) override;
    Orvantide::tresult reserved6() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult getAt(uint32_t position, Orvantide::MPEvent* copy, void* unused) override;
    Orvantide::tresult reserved8() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult reserved9() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult reserved10() override { return Orvantide::kNotImplemented; }

    // --- the program's side
    void add(const Orvantide::MPEvent& record);
    int32_t count() const;
    // Drops the records; their blocks belong to whoever received them.
    void clear();
    // Fills the queue, lets pass read it, empties it: one hand-over at a time.
    void handOver(const Orvantide::MPEvent* records, int32_t count, const std::function<void()>& pass);
    // The same with the records made from hardware events of one port (events that make no
    // record are skipped).
    void handOverEvents(const PMidiEvent* const* events, int32_t count, uint32_t portHandle,
                        const std::function<void()>& pass);

private:
    // Holds the lock unless this thread is handing over (and holds it already).
    class ReadGuard {
    public:
        explicit ReadGuard(const ClientIMPEventQueue& queue)
            : m_lock(s_handingQueue == &queue ? nullptr : &queue.m_lock)
        {
            if (m_lock)
                m_lock->lock();
        }
        ~ReadGuard()
        {
            if (m_lock)
                m_lock->unlock();
        }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        FLock* m_lock;
    };
    void insertLocked(const Orvantide::MPEvent& record);
    void passAndEmpty(const std::function<void()>& pass);
    bool passes(const Orvantide::MPEvent& record, uint32_t typeMask) const;
    // The 1-based position of the first passing record at or after from; 0 when none.
    uint32_t findPassing(uint32_t from, uint32_t typeMask) const;

    // The queue this thread is handing over (and whose lock it holds), if any.
    static thread_local const ClientIMPEventQueue* s_handingQueue;

    mutable FLock m_lock;
    std::vector<Orvantide::MPEvent> m_records;
    const Orvantide::MPFilterList* m_byPort = nullptr;
    const Orvantide::MPFilterList* m_bySecondId = nullptr;
};

class ClientIMPClientInfo final : public Orvantide::InnerInterface<Orvantide::IMPClientInfo> {
public:
    explicit ClientIMPClientInfo(Orvantide::FUnknown& owner) : InnerInterface(owner) {}
    Orvantide::tresult reserved3() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult reserved4() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult getInfo(const Orvantide::TUID key, uint32_t unused1, uint32_t unused2, uint32_t unused3,
                               uint32_t size, uint32_t* out) override;
    Orvantide::tresult reserved6() override { return Orvantide::kNotImplemented; }
};

// The host's requests for editor windows, served by the installed editor panels (PQLTEditorPanels).
class ClientIHM2CompClient final : public Orvantide::InnerInterface<Orvantide::IHM2CompClient> {
public:
    explicit ClientIHM2CompClient(Orvantide::FUnknown& owner) : InnerInterface(owner) {}
    Orvantide::tresult request(Orvantide::FUnknown* page, int32_t code, Orvantide::HM2RequestData* data) override;
};

class ClientIMPBlockAllocator final : public Orvantide::InnerInterface<Orvantide::IMPBlockAllocator> {
public:
    explicit ClientIMPBlockAllocator(Orvantide::FUnknown& owner) : InnerInterface(owner) {}
    void* allocateBlock(uint32_t size) override { return Orvantide::mpAllocBlock(size); }
    void freeBlock(void* block) override { Orvantide::mpFreeBlock(block); }
};

// The client object the host is given: one reference count for itself and its faces (each face's
// queryInterface, addRef and release go here). Made with one reference; gone with the last release.
class ClientIUnknown final : public CmObject {
public:
    // The program's knob mode, filled by the controls library; 0 ("circular") until then.
    using KnobModeAccessor = int32_t (*)();
    static void setKnobModeAccessor(KnobModeAccessor accessor);
    static int32_t knobMode();

    ClientIUnknown() = default;
    ClientIUnknown(const ClientIUnknown&) = delete;
    ClientIUnknown& operator=(const ClientIUnknown&) = delete;

    // IUnknown answers the aggregate; then, in order, the async output, the port services (under
    // both its identifiers), the event queue, the client info, the editor-window face, the
    // connection-point container and the block allocator.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    CmObject* clone() const override { return nullptr; }

    // The link device the services work for (not counted); null before it attaches and after it
    // leaves. User-interface thread.
    void attachDevice(PHM2Device* device) { m_device = device; }
    PHM2Device* getDevice() const { return m_device; }

    ClientIMPAsyncOutput& getAsyncOutput() { return m_output; }
    ClientIMPClientServices& getServices() { return m_services; }
    ClientIMPEventQueue& getEventQueue() { return m_queue; }
    ClientIMPClientInfo& getClientInfo() { return m_info; }
    ClientIHM2CompClient& getCompClient() { return m_compClient; }
    ClientIConnectionPointContainer& getConnectionPoints() { return m_points; }

    // Turns hardware events of one port into records and hands them to the host through pass
    // (which reads the event queue). Events that make no record are skipped.
    void handOverEvents(const PMidiEvent* const* events, int32_t count, uint32_t portHandle,
                        const std::function<void()>& pass);

private:
    PHM2Device* m_device = nullptr;
    ClientIMPAsyncOutput m_output{*this};
    ClientIMPClientServices m_services{*this, *this};
    ClientIMPEventQueue m_queue{*this};
    ClientIMPClientInfo m_info{*this};
    ClientIHM2CompClient m_compClient{*this};
    ClientIConnectionPointContainer m_points{*this};
    ClientIMPBlockAllocator m_allocator{*this};
};
