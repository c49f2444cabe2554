#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// Placeholder of an archived object, read from an attribute archive (binary or XML form) before the
// object itself is made. Placeholders are matched by their stored 64-bit ID; an ID means nothing
// beyond matching references to instances. One thread at a time.
class FXmlObject : public CmObject {
    CM_DECLARE_CLASS(FXmlObject, CmObject)
public:
    explicit FXmlObject(int64_t id = 0) : m_id(id) {}
    FXmlObject(const FXmlObject&) = default;

    int64_t getId() const { return m_id; }

    // The object this placeholder stands for, made on first access; null when it cannot be made.
    // No reference added.
    virtual CmObject* getObject() = 0;
    // The stored attributes, as long as the object was not made from them; no reference added.
    virtual FAttributes* getAttributes() = 0;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    int32_t hashCode(int32_t n) const override;

    // The ID under which a live object is written: its address.
    static int64_t idOf(const CmObject* object);

private:
    int64_t m_id = 0;
};

// The object behind a placeholder (made on demand), or the object itself when it is none.
CmObject* unwrapXmlObject(CmObject* object);
