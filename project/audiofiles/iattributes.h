#pragma once

#include <cstdint>

#include "foundation/object/attributevariant.h"
#include "foundation/object/funknown.h"

namespace OvMedia {

// A set of named values with a flag word each: the format and descriptive data of a medium, as the
// media database indexes it and the audio file handlers read and write it. Components call it, so
// the slot order is fixed. Results: 0 success, 1 failure.
class IAttributes : public Orvantide::FUnknown {
public:
    // Flag bits the audio file layer gives attributes.
    static constexpr int32_t kFormat = 0x1;    // written by the format handler only
    static constexpr int32_t kFileValue = 0x2; // describes the file itself
    static constexpr int32_t kPartial = 0x8;   // never copied to another file (a path)
    static constexpr int32_t kRemoved = 0x20;  // removed since read; still enumerated

    virtual bool hasAttribute(const char* name) = 0;
    // 0 when present and not removed.
    virtual Orvantide::tresult getAttribute(const char* name, AttributeVariant& value) = 0;
    // A new attribute takes the flags, an existing one keeps its own; an empty variant (or an object
    // variant without object) removes it.
    virtual Orvantide::tresult setAttribute(const char* name, const AttributeVariant& value,
                                            int32_t flags) = 0;
    // The entry stays, flagged removed.
    virtual Orvantide::tresult removeAttribute(const char* name) = 0;
    virtual int32_t count() = 0;
    virtual const char* nameAt(int32_t index) = 0;
    // The name, or null outside the set.
    virtual const char* getAt(int32_t index, int32_t& flags, AttributeVariant& value) = 0;
    virtual Orvantide::tresult getFlags(const char* name, int32_t& flags) = 0;
    virtual Orvantide::tresult setFlags(const char* name, int32_t flags) = 0;

    static const Orvantide::TUID iid;
};

} // namespace OvMedia
