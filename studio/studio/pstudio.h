#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/gmodel.h"
#include "studio/devices/pdevicelist.h"
#include "studio/studio/idevicelist.h"
#include "studio/studio/pstudiosetup.h"

class FComponentRegistry;
class FDefaultPool;
class FNode;
class IDeviceMenuBuilder;
class PDevice;
class PDeviceNode;
class PDeviceTree;
class PMissingDeviceData;

// The program's one list of devices. It owns the device tree whose top-level nodes are the devices,
// finds devices by ID, name and class for every subsystem, keeps device IDs and display names unique,
// drives the devices' life (restore from the global settings, activate, deactivate, release), and
// stores the settings of project devices with each project. Offered to components as
// Orvantide::IDeviceList2.
//
// Start-up: construct, then (late initialisation step "Devices") the application becomes a
// dependent, restoreDevices, activate. Shutdown: storeDevices, the application stops being a
// dependent, deactivate, the global settings are saved, releaseAll, release.
//
// The studio reaches the application shell and the window system only through IStudioHost.
// User-interface thread only; no locks.
class PStudio : public GModel, public Orvantide::IDeviceList2, public PDeviceList {
    CM_DECLARE_CLASS(PStudio, GModel)
public:
    // State word.
    static constexpr int32_t kStateActive = 4;
    static constexpr int32_t kStateProjectChange = 8;

    // Change codes, as numbers in change notices: kDeviceList the studio announces to its
    // dependents; kPortsChanged the port registry announces when its ports changed.
    enum class Change : int32_t { kPortsChanged = 100, kDeviceList = 102 };

    static constexpr const char* kCategoryDeviceClass = PStudioSetup::kCategoryDeviceClass;
    static constexpr const char* kCategoryDetection = "Device Detection";
    static constexpr const char* kSettingsSet = "Studio";
    static constexpr const char* kSettingsDeviceList = "DeviceList";
    static constexpr const char* kStoredDevices = "StoredDevices";
    // Where the bytes of a device read from a project's binary form are kept in the attribute form.
    static constexpr const char* kBinaryDeviceData = "BinaryDeviceData";
    // Beside those bytes, present and 1 when they were written big-endian.
    static constexpr const char* kBinaryDeviceSwap = "BinaryDeviceSwap";
    static constexpr int32_t kPanelMenuFirst = 0x12000;
    static constexpr int32_t kPanelMenuLast = 0x12FFF;

    // registry null: the program's component registry. Sets the global studio pointer.
    explicit PStudio(FComponentRegistry* registry = nullptr);
    PStudio(const PStudio&) = delete;
    PStudio& operator=(const PStudio&) = delete;
    ~PStudio() override;

    // The one studio, or null before construction and after destruction.
    static PStudio* getStudio();

    PDeviceTree& getDeviceTree() const { return *m_tree; }
    int32_t getState() const { return m_state; }
    bool isActive() const { return (m_state & kStateActive) != 0; }

    // ---- lookup (null when nothing matches)
    PDevice* findDeviceByID(const char* id) const override;
    PDeviceNode* findNodeByID(const char* id) const;
    // Null for a name holding a backslash; else the first device's child of that name.
    PDeviceNode* findNodeInDevices(const char* name) const;
    PDevice* findDeviceByName(const char* displayName) const;
    PDevice* findDeviceOfClass(const char* className) const;
    int32_t countDevices() const override;
    PDevice* getDeviceAt(int32_t index) const override;
    bool isTopLevelDevice(const PDeviceNode* device) const;

    // ---- changing the list
    // Takes over the caller's reference on success. Renames the device when its display name is
    // taken ("MIDI", "MIDI 2", ...). False (the caller keeps its reference): null, already added,
    // or no free name.
    [[nodiscard]] bool addDevice(PDevice* device, uint32_t flags) override;
    // For devices made on a component's behalf: index > 0 numbers ID and display name (index + 1).
    [[nodiscard]] bool addDeviceInstance(PDevice* device, int32_t index, bool fixedFlag);
    // Deactivates, removes and releases the device. A fixed device is refused with an alert.
    [[nodiscard]] bool removeDevice(PDevice* device);
    // Renames a device for the user; the name is numbered while another device has it as its ID.
    void makeDeviceNameUnique(PDevice* device, const char* name);
    void registerCategory(const char* name);
    int32_t countCategories() const;
    const char* getCategory(int32_t index) const;
    // The device chosen in the add-device list (tag: category | class index << 8), added; or null.
    PDevice* createDeviceFromMenu(int32_t tag);
    // A new device of the class of that name in any device category, added (the studio holds it);
    // null when no class has the name or a single-instance class has its device already.
    PDevice* makeDeviceByName(const char* name);
    // Lists the creatable classes of every category, a separator between categories.
    void buildAddDeviceMenu(IDeviceMenuBuilder& menu) const;

    // ---- life cycle
    void activate();
    void deactivate();
    void restartAll();
    void beginProjectChange();
    void finishProjectChange();
    void projectActivated();
    // From the global settings ("Studio" / "DeviceList"); nothing while the modifiers are exactly
    // Shift. Stored items that could not be made are kept and stored again by storeDevices.
    void restoreDevices();
    [[nodiscard]] bool storeDevices();
    void releaseAll();
    // Items of the stored setup that were not made into devices in this run.
    const PStudioSetup& getUnrestoredItems() const { return m_unrestored; }

    // ---- project devices (the project's "Devices" entry)
    [[nodiscard]] bool writeProjectDevices(FAttributes& attributes);
    [[nodiscard]] bool readProjectDevices(FAttributes& attributes);
    [[nodiscard]] bool readProjectDevicesBinary(FObjectArchiveBase& archive);
    void resetProjectDevices();
    int32_t countMissingDevices() const;
    PMissingDeviceData* getMissingDeviceAt(int32_t index) const;

    // ---- modified state (devices flagged 0x100 or 0x800)
    bool isModified() const override;
    void clearModified() override;

    // ---- settings of devices, on the global settings pool, version 0
    static bool storeObject(const char* set, const char* attribute, CmObject* object);
    // The stored object (no reference added), or null.
    static CmObject* restoreObject(const char* set, const char* attribute);
    static bool storeInt(const char* set, const char* attribute, int32_t value);
    [[nodiscard]] static bool restoreInt(const char* set, const char* attribute, int32_t& value);

    // Runs the "Device Detection" components whose category matches (and sub-category, when given).
    void detectDevices(const char* category, const char* subCategory);

    int32_t notify(FMessage& message) override;
    void update(CmObject* sender, int32_t change) override;

    // ---- Orvantide::FUnknown and IDeviceList2
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t getDeviceCount() override { return countDevices(); }
    Orvantide::IDevice2* getDevice(int32_t index) override;
    int32_t countDevicesOfClass(const char* className) override;
    Orvantide::IDevice2* getDeviceOfClass(const char* className, int32_t index) override;
    Orvantide::IDevice2* createDevice(const Orvantide::TUID classId, int32_t index, bool fixedFlag) override;
    Orvantide::IDevice2* createDeviceByName(const char* category, const char* className, int32_t index,
                                            bool fixedFlag) override;
    Orvantide::tresult removeDevice(Orvantide::FUnknown* device) override;

private:
    FComponentRegistry& registry() const;
    void applyMissingData(PDevice* device);
    void announceListChanged();
    Orvantide::IDevice2* addCreated(Orvantide::IPtr<CmObject> instance, int32_t index, bool fixedFlag);

    PDeviceTree* m_tree = nullptr; // one reference
    CmArray m_missing;             // PMissingDeviceData, owned
    CmArray m_categories;          // CmString, owned
    PStudioSetup m_unrestored;     // stored items no device was made from
    FComponentRegistry* m_registry = nullptr;
    int32_t m_state = 0;

    static PStudio* s_studio;
};
