#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/ports/pstudioportdata.h"

class CmArray;
class CmContainer;
class FAttributes;
class PAliasPort;
class PConnDesc;
class PDeviceNode;
class PPort;
class PPortDescriptorList;
class PPortRegistry;

// The missing-ports dialog, which the window system supplies. It runs modally on the aliases that
// still hold connections (in alias order) and may map them to live ports, remembering a mapping with
// PPortSetup::setMapping.
class IMissingPortsDialog {
public:
    virtual void runMissingPorts(const CmArray& aliases) = 0;

protected:
    ~IMissingPortsDialog() = default;
};

// The port registry's memory across time: the port setup document ("Port Setup", root "PortSetup":
// the settings of system ports under "Settings", the remembered ID mappings under "Mappings"), the
// port descriptors the open project carries, the restoring of stored connections by ID or address
// (with alias ports standing in for ports that are missing), and the hand-over of the aliases'
// connections once live ports turn up.
//
// A mapping remembered later for the same missing port replaces the earlier one: the user's newest
// choice is the one that counts.
//
// One instance works on the program's registry (instance); tests may bind one to a registry of
// their own. Start-up calls initialize, which reads the document, makes this the studio's project
// port handler, and saves the document again before the global defaults are written at exit.
//
// Threads: UI thread only; nothing here locks.
class PPortSetup : public IProjectPortData {
public:
    static constexpr const char* kDocumentName = "Port Setup";
    static constexpr const char* kRootName = "PortSetup";
    static constexpr const char* kSettingsList = "Settings";
    static constexpr const char* kMappingsList = "Mappings";
    static constexpr const char* kDescriptorsList = "PortDescriptors";
    static constexpr const char* kPortsList = "Ports";

    explicit PPortSetup(PPortRegistry& registry);
    PPortSetup(const PPortSetup&) = delete;
    PPortSetup& operator=(const PPortSetup&) = delete;
    virtual ~PPortSetup();

    // The program's registry's own (PPortRegistry::setup); null once that is gone at exit.
    static PPortSetup* instance();
    // Reads the port setup, installs the project port handler and the defaults saver. Once.
    static void initialize();
    // Installs the dialog (null: none) and answers the previous one. Not owned.
    static IMissingPortsDialog* setMissingPortsDialog(IMissingPortsDialog* dialog);

    PPortRegistry& getRegistry() const { return m_registry; }

    // --- restoring connections
    // The registered port with this ID. With create, when there is none: the destination of the
    // newest mapping of the ID (when it is live), else the live port the project's descriptor of
    // the ID matches best (fewest connections, then first registered), else a new alias from that
    // descriptor. Null for an empty ID and when the project carries no descriptor of it.
    PPort* findPortByID(const char* id, bool create);
    // Connects the port to the partner the address names (kind 3: device and port name): by ID, by
    // the studio's devices, and with create by a new alias made from the address. True without a
    // partner to find (another kind, or no names) and when the two are connected already; false for
    // a null port, when no partner results, or when the connection is refused.
    [[nodiscard]] bool connectToAddress(PPort* port, const PConnDesc& address, bool create);

    // --- alias ports
    // The alias of the port's ID (made from the port when there is none); with takeConnections it
    // takes over all of the port's connections. Null for a port without ID.
    PAliasPort* aliasForPort(PPort* port, bool takeConnections);
    // Disconnects and removes every alias of the device (by the device name in its ID).
    void removeAliasesOfDevice(const PDeviceNode* device);
    // The aliases that hold connections (shown ones only with showDialog; of the media type when one
    // is given). With showDialog they go to the missing-ports dialog; without it each hands its
    // connections to the first live port its descriptor matches by name (never by role).
    void reconnectMissing(bool showDialog, const char* mediaType);

    // --- the port setup document
    // False (settings and mappings left as they were) when the document cannot be read.
    [[nodiscard]] bool loadSetup();
    // Stores the settings of the registered system ports first. An empty setup deletes the document.
    [[nodiscard]] bool saveSetup();
    // The document's content, as loadSetup and saveSetup read and write it. restoreSetup empties
    // the settings and mappings and refills them, skipping entries that are not usable.
    void restoreSetup(FAttributes& document);
    void storeSetup(FAttributes& document) const;
    // Remembers that the source ID is to be replaced by the destination ID; an earlier mapping of the
    // same source is dropped. False for an empty ID.
    bool setMapping(const char* sourceID, const char* destinationID);
    // The destination the newest mapping of the source names; null when none.
    const char* findMapping(const char* sourceID) const;

    // --- the project's port descriptors (IProjectPortData)
    // A descriptor of every registered port that holds a connection (neither merged nor alias).
    void writeDescriptors(FAttributes& attributes) override;
    // Replaces the descriptor list by the entries read; the first unreadable entry ends the reading.
    void readDescriptors(FAttributes& attributes) override;
    void clearDescriptors() override;
    // The open project's descriptors, or null.
    PPortDescriptorList* getDescriptors() const { return m_descriptors.get(); }

    // --- lists of chosen ports in the global settings (version 0)
    // The IDs of the container's ports, as the text list "Ports".
    void storePortList(const CmContainer& ports, const char* setName, const char* key);
    // Appends the stored ports that are registered and shown; true when the container is then not
    // empty. Reads the older form (device and port name pairs of outputs) as well.
    bool collectStoredPorts(CmContainer& out, const char* setName, const char* key);

private:
    PPortRegistry& m_registry;
    Orvantide::IPtr<PPortDescriptorList> m_descriptors;
};
