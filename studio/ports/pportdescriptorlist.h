#pragma once

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"

class PPortDescriptor;

// The port descriptors a project carries, owned, in the order read. A copy copies the descriptors.
// UI thread.
class PPortDescriptorList : public CmObject {
    CM_DECLARE_CLASS(PPortDescriptorList, CmObject)
public:
    PPortDescriptorList();
    PPortDescriptorList(const PPortDescriptorList& other);
    PPortDescriptorList& operator=(const PPortDescriptorList&) = delete;
    ~PPortDescriptorList() override;

    // Takes over the caller's reference; false for null.
    bool add(PPortDescriptor* descriptor);
    int32_t count() const { return m_descriptors.count(); }
    PPortDescriptor* at(int32_t index) const;
    // The first descriptor whose ID equals (default text rule); null when none. No reference added.
    PPortDescriptor* findByID(const char* id) const;

private:
    CmArray m_descriptors{0, 10}; // owned
};
