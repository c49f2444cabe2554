#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"

namespace Orvantide {
class IPluginBase;
}

// A running service: its interface, the object the registry made for it and its class identifier.
// Deleting the record terminates the service (whatever it answers) and releases both.
class FServiceEntry : public CmObject {
    CM_DECLARE_CLASS(FServiceEntry, CmObject)
public:
    // Takes over one reference to each of service and instance.
    FServiceEntry(Orvantide::IPluginBase* service, CmObject* instance, const FUID& classId);
    FServiceEntry(const FServiceEntry&) = delete;
    FServiceEntry& operator=(const FServiceEntry&) = delete;
    ~FServiceEntry() override;

    // No reference added; null once released.
    Orvantide::IPluginBase* getService() const { return m_service; }
    CmObject* getInstance() const { return m_instance; }
    const FUID& getClassID() const { return m_classId; }
    // Releases the service without terminating it (it has agreed to stop already).
    void releaseService();

private:
    Orvantide::IPluginBase* m_service = nullptr; // one reference
    CmObject* m_instance = nullptr;              // one reference
    FUID m_classId;
};
