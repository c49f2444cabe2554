#pragma once

#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmobject.h"
#include "studio/pluginhost/sdk/zykinterfaces.h"

// Named values a plug-in reads and writes: one value of one kind per name (integer, double, 8-bit
// text, bytes), kept in an FAttributes. No conversion between kinds. One thread at a time.
class ZykAttributeList : public CmObject, public Orvantide::Zyk::IAttributeList {
    CM_DECLARE_CLASS(ZykAttributeList, CmObject)
public:
    ZykAttributeList() = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // Results: 0 when done or found, 1 when the name is missing (getString: empty text and 0).
    Orvantide::tresult setInt(const char* name, int64_t value) override;
    Orvantide::tresult getInt(const char* name, int64_t* value) override;
    Orvantide::tresult setFloat(const char* name, double value) override;
    Orvantide::tresult getFloat(const char* name, double* value) override;
    Orvantide::tresult setString(const char* name, const char16_t* text) override;
    Orvantide::tresult getString(const char* name, char16_t* text, uint32_t size) override;
    Orvantide::tresult setBinary(const char* name, const void* data, uint32_t size) override;
    // The bytes stay the list's, valid until the name is set again or the list goes.
    Orvantide::tresult getBinary(const char* name, const void** data, uint32_t* size) override;

    // A preset's meta attributes, in order: integers, doubles and texts under their names; entries
    // without a name, flagged 0x20, or holding objects are skipped; a later name replaces an earlier.
    void copyFrom(const FAttributes& meta);

    FAttributes& attributes() { return m_attributes; }

private:
    // An empty or missing name is refused.
    static bool zykNameUsable(const char* name) { return name && *name; }

    FAttributes m_attributes;
};
