#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/cmtarray.h"
#include "studio/ports/iportregistry.h"

class CmContainer;
class FAttributes;
class PAliasPort;
class PConnDesc;
class PPort;
class PPortDescriptor;
class PPortDescriptorList;
class PPortSetup;
class PDeviceNode;
struct PortFilter;

// The one program-wide list of live ports. Devices register their ports when they make them and
// unregister them before they remove them; every port choice asks it for ports through a PortFilter;
// listeners, the studio (a dependent) and port menus learn of every change of the port list.
//
// It also carries ports across time: the settings of system ports (user name, hidden state), ID
// mappings, the project's port descriptors and the alias ports that stand in for missing ports.
//
// One registry exists from static initialisation to exit (instance); components reach it as
// Orvantide::IPortRegistry2. Ports are looked up by ID through an index of the IDs they had when
// registered, so a look-up costs about the same however many ports there are; a port renamed since
// is found by a full scan (the cost of a miss) and indexed again. Of two live ports with one ID the
// first registered is found, unless the earlier one took that ID by a rename.
//
// Threads: UI thread only; nothing here locks. The check of an alias that lost its last connection
// arrives as a posted message, so an alias is never destroyed inside the call that disconnected it.
class PPortRegistry : public CmObject {
    CM_DECLARE_CLASS(PPortRegistry, CmObject)
public:
    // A port choice that follows the registry's changes (a port menu value). It names its own port
    // (the port whose partner it chooses, or null); the registry hands it its choice again and asks
    // it to announce a change.
    class PortMenuValue {
    public:
        virtual PPort* getOwnPort() const = 0;
        // The choice taken again: the own port's first registered partner, or null.
        virtual void takeChoice(PPort* chosen) = 0;
        // Announces a change (code 1) to the value's dependents.
        virtual void announceChange() = 0;

    protected:
        ~PortMenuValue() = default;
    };

    PPortRegistry();
    PPortRegistry(const PPortRegistry&) = delete;
    PPortRegistry& operator=(const PPortRegistry&) = delete;
    // Cancels the messages posted to it first.
    ~PPortRegistry() override;

    // The program's registry; null only once it has been destroyed at exit.
    static PPortRegistry* instance();

    // Never destroyed through its count.
    int32_t addReference() override { return 1; }
    int32_t releaseReference() override { return 1; }
    // Answers Orvantide::IPortRegistry2 and Orvantide::IPortRegistry.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    Orvantide::IPortRegistry2* getInterface() { return &m_interface; }

    // --- registration and look-up
    // Flags the port registered, gives it a serial, takes over the connections of an alias with its
    // ID, restores the settings of a system port; appends it (code 100). Always true.
    bool registerPort(PPort* port);
    // False when the port is not registered. Stores a system port's settings (code 100). Leaves the
    // connections alone.
    bool unregisterPort(PPort* port);
    int32_t getPortCount() const { return m_ports.count(); }
    PPort* getPortAt(int32_t index) const;
    PPort* findPortBySerial(int32_t serial) const;
    // The first registered port (real or alias, registration order) with this ID; null when none.
    PPort* findPortByID(const char* id) const;
    // Appends the accepted registered ports in registration order; true when the container is then
    // not empty.
    bool collectPorts(const PortFilter& filter, CmContainer& out) const;
    // Some registered port that is not an alias has this device name.
    bool hasPortOfDevice(const char* deviceName) const;
    // out becomes the port's address (kind 3: device name, port name); a null port gives empty names
    // and true; false when the port has no device name.
    bool getPortAddress(PPort* port, PConnDesc& out) const;
    // The address of the port's first registered partner.
    bool getConnectedPortAddress(PPort* port, PConnDesc& out) const;

    // --- change notices
    // Port menu values, then the dependents (deferred, with the code), then the listeners in order.
    void portChanged(PPort* port, int32_t code);
    // Appended as given (twice when given twice); removal drops the first entry.
    void addListener(Orvantide::IPortRegistryNotification* listener);
    void removeListener(Orvantide::IPortRegistryNotification* listener);
    void addMenuValue(PortMenuValue* value);
    void removeMenuValue(PortMenuValue* value);

    // --- alias ports
    // A new alias from the descriptor, registered and kept (code 100); null for a null descriptor.
    PAliasPort* createAliasPort(PPortDescriptor* descriptor);
    // The alias whose descriptor's ID equals; null when none.
    PAliasPort* findAliasByID(const char* id) const;
    // Only for an alias of this registry without connections: removed (and released), code 100, true.
    bool removeAliasIfUnused(PPort* port);
    // Posts "CheckAliasPort" with the alias as "Port" to the registry.
    void postCheckAliasPort(PAliasPort* alias);
    int32_t getAliasCount() const { return m_aliases.count(); }
    PAliasPort* getAliasAt(int32_t index) const;
    // "CheckAliasPort": removes the alias named "Port" when it is still unused; 1. Others: 0.
    int32_t notify(FMessage& message) override;

    // --- settings of system ports: "ID" and what the port writes ("UserName", "Hidden")
    FAttributes* findPortSettings(const char* id) const;
    // The entry of the ID, appended empty when there is none; null for an empty ID.
    FAttributes* portSettingsFor(const char* id);
    // Writes the port's settings into its entry; nothing for a port without ID.
    void storePortSettings(PPort* port);
    CmArray& getPortSettings() { return m_portSettings; }
    CmArray& getMappings() { return m_mappings; }

    // --- port setup, mappings and missing ports: carried out by the registry's own PPortSetup
    // (made on first use), which documents each operation.
    PPortSetup& setup();
    PPort* findPortByID(const char* id, bool create);
    [[nodiscard]] bool connectToAddress(PPort* port, const PConnDesc& address, bool create);
    PAliasPort* aliasForPort(PPort* port, bool takeConnections);
    void removeAliasesOfDevice(const PDeviceNode* device);
    void reconnectMissing(bool showDialog, const char* mediaType);
    [[nodiscard]] bool loadSetup();
    [[nodiscard]] bool saveSetup();
    bool setMapping(const char* sourceID, const char* destinationID);
    void writeDescriptors(FAttributes& attributes);
    void readDescriptors(FAttributes& attributes);
    void clearDescriptors();
    void storePortList(const CmContainer& ports, const char* setName, const char* key);
    bool collectStoredPorts(CmContainer& out, const char* setName, const char* key);
    // The open project's descriptors, or null.
    PPortDescriptorList* getDescriptors();

private:
    struct Index;

    // The view components see; its reference counting counts nothing.
    class Interface : public Orvantide::IPortRegistry2 {
    public:
        explicit Interface(PPortRegistry& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }
        int32_t getPortCount() override;
        Orvantide::IPort* getPort(int32_t index) override;
        Orvantide::IPort* findPort(const char* id) override;
        Orvantide::tresult removePort(Orvantide::FUnknown* port) override;
        Orvantide::tresult makePortID(Orvantide::ITextReceiver* out, const char* deviceName,
                                      const char* portName, bool isInput) override;
        void addListener(Orvantide::IPortRegistryNotification* listener) override;
        void removeListener(Orvantide::IPortRegistryNotification* listener) override;

    private:
        PPortRegistry& m_owner;
    };

    void appendPort(PPort* port);
    void removeFromPorts(PPort* port);

    CmArray m_ports{20, 20};       // plain pointers, registration order
    CmArray m_aliases{10, 10};     // owned
    CmArray m_mappings{0, 10};     // owned PPortIDMapping
    CmArray m_portSettings{0, 10}; // owned FAttributes
    CmTArray<Orvantide::IPortRegistryNotification*> m_listeners{0, 10};
    std::unique_ptr<PPortSetup> m_setup;
    CmTArray<PortMenuValue*> m_menuValues{0, 10};
    std::unique_ptr<Index> m_index;
    Interface m_interface{*this};
};
