#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "studio/ports/iport.h"

class FAttributes;
class FMessage;
class PDeviceNode;
class PEvent;
class PPort;

// An immutable list of connected ports. A port publishes a new one for every change, so a thread
// that delivers through the port never sees a list being changed. Made and retired on the UI thread.
class PPortConnections : public CmObject {
    CM_DECLARE_CLASS(PPortConnections, CmObject)
public:
    explicit PPortConnections(std::vector<PPort*> ports) : m_ports(std::move(ports)) {}
    PPortConnections(const PPortConnections&) = delete;
    PPortConnections& operator=(const PPortConnections&) = delete;

    int32_t count() const { return static_cast<int32_t>(m_ports.size()); }
    PPort* at(int32_t index) const
    {
        return index >= 0 && index < count() ? m_ports[static_cast<size_t>(index)] : nullptr;
    }
    const std::vector<PPort*>& ports() const { return m_ports; }

private:
    const std::vector<PPort*> m_ports;
};

// The connections of a port as they were when the view was taken. Safe on any thread: taking and
// dropping a view neither allocates, frees nor waits; while it lives, the list it shows stays alive.
// Keep it for the span of one delivery.
class PPortConnectionView {
public:
    explicit PPortConnectionView(const PPort& port);
    PPortConnectionView(const PPortConnectionView&) = delete;
    PPortConnectionView& operator=(const PPortConnectionView&) = delete;
    ~PPortConnectionView();

    int32_t count() const { return m_list ? m_list->count() : 0; }
    PPort* at(int32_t index) const { return m_list ? m_list->at(index) : nullptr; }

private:
    const PPort& m_port;
    const PPortConnections* m_list;
};

// A named connection point of a device; the base of every port of the program.
//
// Direction: the flag kDeviceInput speaks from the device's side (the port takes data into its
// device); IPort::isInput and the port ID speak from the program's side and answer the opposite.
//
// Ownership: the owner is a plain pointer (the owner holds the port); partners are plain pointers
// too (a port neither retains nor releases them). The owner disconnects and unregisters the port
// before releasing it, and stops deliveries through it first; a port destroyed while still connected
// takes itself out of its partners' lists.
//
// Threads: names, flags and connections change on the UI thread. deliver, deliverToConnections,
// broadcastValue and sendEvent may run on MIDI and audio threads: they walk the connection list
// published at the moment of the call (see PPortConnections) and never allocate or wait.
// Restored in place only, into an object its owner made: files never create one.
class PPort : public CmObject {
    CM_DECLARE_CLASS(PPort, CmObject)
public:
    enum Flags : uint32_t {
        kDeviceInput = 0x01,   // takes data into its device (the PInput family)
        kMulti = 0x02,         // may hold several connections
        kRegistered = 0x04,    // set and cleared by the port registry only
        kHidden = 0x08,        // hidden from port choices; stored as "Hidden"
        kExclusive = 0x10,     // whoever connects to it drops its other connections
        kInactive = 0x20,
        kNoPassThrough = 0x40, // deliver does nothing
    };
    // Codes of the registry's change notice.
    enum ChangeCode : int32_t {
        kChangeRegistration = 100,
        kChangeUserName = 101,
        kChangeShown = 102,
        kChangeConnections = 103,
    };

    ~PPort() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The interface view, without a reference of its own; lives as long as the port.
    Orvantide::IPort* getIPort() { return &m_view; }
    // The port behind an interface pointer, or null; no reference added.
    static PPort* fromUnknown(Orvantide::FUnknown* unknown);

    // --- description
    virtual const char* getMediaType() const { return nullptr; }   // "midi", "audio"
    virtual const char* getSubType() const { return nullptr; }     // "system", "extern", ...
    // The port ID ("I|device|port" or "O|device|port"); false when it cannot be built.
    virtual bool getFullName(Orvantide::String& id) const;
    virtual bool prepareSocket(void* argument);
    // The owner's node name; true when it is not empty.
    virtual bool getDeviceName(Orvantide::String& out) const;
    virtual void setName(const char* text) { m_name = text; }
    virtual FString getName() const { return m_name; }
    virtual FString getDisplayName() const { return m_name; }
    virtual FString getUserName() const { return m_userName; }
    // Tells the registry (kChangeUserName) only when the text differs.
    virtual void setUserName(const char* text);
    virtual void getVisibleName(Orvantide::String& out) const;
    virtual bool getDriverIndex(int32_t& index) const;

    // --- state
    virtual bool open() { return true; }
    virtual bool close() { return true; }
    // Then driverChanged(this) on every partner.
    virtual void setActive(bool active);
    virtual void driverChanged(PPort* other);

    // --- connections (UI thread)
    // Both sides; a partner refusing its half leaves both unconnected (see addConnection).
    virtual bool connect(PPort* other);
    virtual bool disconnect(PPort* other);
    virtual bool disconnectAll();
    virtual int32_t getConnectionCount() const;
    // In the order of connecting; null outside the list.
    virtual PPort* getConnection(int32_t index) const;

    // --- delivery (any thread)
    // deliver on every partner in order; the last result, 0 without partners.
    virtual int32_t deliverToConnections(CmObject* data);
    // Pass-through: data reaching a device's input leaves through all its outputs, and back.
    virtual int32_t deliver(CmObject* data);
    // notify on every partner; the last result.
    virtual int32_t broadcastValue(FMessage* message);
    virtual void sendEvent(PEvent* event);
    virtual bool sendDirect(PEvent* event);

    // --- stored settings: "UserName" and "Hidden"
    virtual bool writeAttributes(FAttributes& attributes) const;
    virtual bool readAttributes(const FAttributes& attributes);

    // --- one side of a connection. addConnection refuses null and a partner already held; a single
    // port drops its partners first, a multi port too when the old first or the new partner is
    // exclusive.
    virtual bool addConnection(PPort* other);
    virtual bool removeConnection(PPort* other);

    // Binary object form: name, 0, the connection count, two empty strings per connection.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

    // --- plain accessors
    PDeviceNode* getOwner() const { return m_owner; }
    void setOwner(PDeviceNode* owner) { m_owner = owner; }
    uint32_t getFlags() const { return m_flags.load(std::memory_order_relaxed); }
    bool hasFlag(uint32_t flag) const { return (getFlags() & flag) != 0; }
    void setFlag(uint32_t flag, bool on);
    bool isDeviceInput() const { return hasFlag(kDeviceInput); }
    bool isMulti() const { return hasFlag(kMulti); }
    bool isShown() const { return !hasFlag(kHidden); }
    // Hides or shows; tells the registry (kChangeShown) only on a change.
    void setShown(bool shown);
    int32_t getSerial() const { return m_serial; }
    // The next program-wide serial (the first is 1); a port that has one keeps it.
    void assignSerial();

    bool isConnectedTo(const PPort* other) const;
    PPort* firstRegisteredConnection() const;
    bool hasActiveConnection() const;
    bool firstConnectionIsExclusive() const;
    // Moves the other port's connections to this one, in their order.
    void takeConnectionsFrom(PPort* other);

    // Tells the port registry of a change of this port, when a registry exists.
    void tellRegistry(int32_t code);

protected:
    PPort();
    PPort(PDeviceNode* owner, const char* name);
    // Owner, connections (a list of its own), flags, names and serial.
    PPort(const PPort& other);
    PPort& operator=(const PPort&) = delete;

private:
    friend class PPortConnectionView;

    // The IPort view; forwards reference counting and queries to the port.
    class View : public Orvantide::InnerInterface<Orvantide::IPort> {
    public:
        explicit View(PPort& port) : InnerInterface(port), m_port(port) {}
        bool getID(Orvantide::ITextReceiver* out) override;
        bool isMediaType(const char* type) override;
        bool isSubType(const char* type) override;
        bool isInput() override;
        const char* getDisplayName() override;
        const char* getDeviceName() override;
        const char* getVisibleName() override;
        bool setUserName(const char* name) override;
        bool isShown() override;
        void setShown(bool shown) override;
        bool isConnected() override;

    private:
        PPort& m_port;
        FString m_displayName; // keep the answered texts alive
        FString m_deviceName;
        FString m_visibleName;
    };

    // Publishes a new list (UI thread) and frees retired lists no reader can still reach.
    void publish(std::vector<PPort*> ports);
    // Frees the retired lists when no view of this port is open; with wait set, waits for that.
    void purgeRetired(bool wait);
    const PPortConnections* current() const { return m_connections.load(std::memory_order_acquire); }

    PDeviceNode* m_owner = nullptr;
    std::atomic<PPortConnections*> m_connections{nullptr}; // null when empty
    mutable std::atomic<int32_t> m_readers{0};              // open views of this port
    std::vector<PPortConnections*> m_retired;               // replaced lists a view may still show
    std::atomic<uint32_t> m_flags{0};
    FString m_name;
    FString m_userName;
    int32_t m_serial = -1;
    View m_view{*this};
};

// Takes data into its device.
class PInput : public PPort {
    CM_DECLARE_CLASS(PInput, PPort)
public:
    PInput();
    PInput(PDeviceNode* owner, const char* name);
    PInput(const PInput& other) = default;
};

// Gives data out of its device.
class POutput : public PPort {
    CM_DECLARE_CLASS(POutput, PPort)
public:
    POutput() = default;
    POutput(PDeviceNode* owner, const char* name) : PPort(owner, name) {}
    POutput(const POutput& other) = default;
};

class PMultiInput : public PInput {
    CM_DECLARE_CLASS(PMultiInput, PInput)
public:
    PMultiInput();
    PMultiInput(PDeviceNode* owner, const char* name);
    PMultiInput(const PMultiInput& other) = default;
};

class PMultiOutput : public POutput {
    CM_DECLARE_CLASS(PMultiOutput, POutput)
public:
    PMultiOutput();
    PMultiOutput(PDeviceNode* owner, const char* name);
    PMultiOutput(const PMultiOutput& other) = default;
};
