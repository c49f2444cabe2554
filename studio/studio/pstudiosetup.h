#pragma once

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class PDevice;

// One device of the studio setup: the registry category it was made from and its registry class
// name. Stored as "Category" and "Name".
// Restored in place only, into an object its owner made: files never create one.
class PStudioSetupItem : public CmObject {
    CM_DECLARE_CLASS(PStudioSetupItem, CmObject)
public:
    PStudioSetupItem() = default;
    PStudioSetupItem(const char* category, const char* name);
    PStudioSetupItem(const PStudioSetupItem& other) = default;

    const FString& getCategory() const { return m_category; }
    const FString& getName() const { return m_name; }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    FString m_category;
    FString m_name;
};

// Which devices the studio holds, kept in the global settings between runs (set "Studio",
// attribute "DeviceList"): one item per device, in device order. Stored as the sub-list "Devices";
// the older binary form (a list of class names) is read only.
// Items the studio could not recreate are carried as well, so that a start that could not make a
// device does not make the next store forget it. User-interface thread only.
// Restored in place only, into an object its owner made: files never create one.
class PStudioSetup : public CmObject {
    CM_DECLARE_CLASS(PStudioSetup, CmObject)
public:
    static constexpr const char* kCategoryDeviceClass = "Device Class";

    PStudioSetup();
    // Copies the items (each cloned).
    PStudioSetup(const PStudioSetup& other);
    PStudioSetup& operator=(const PStudioSetup&) = delete;
    ~PStudioSetup() override;

    // Appends the device's category and registry class name.
    void addDevice(PDevice* device);
    void addItem(const char* category, const char* name);
    int32_t countItems() const;
    PStudioSetupItem* getItem(int32_t index) const;
    void removeAllItems();

    bool storeAttributes(FAttributes& attributes) override;
    // Appends one item per element of "Devices"; true also for an empty list.
    bool restoreAttributes(FAttributes& attributes) override;
    // The older form: a list of objects whose texts become items of category "Device Class".
    bool readObject(FObjectArchiveBase& archive) override;

private:
    CmArray m_items; // owns its items
};
