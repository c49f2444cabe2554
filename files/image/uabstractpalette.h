#pragma once

#include <cstdint>

#include "files/image/ucolor.h"
#include "foundation/object/cmobject.h"

// The colour table of an indexed picture, as it travels between a file codec and a bitmap.
// Entries are 0x00RRGGBB. A plain value owned by whoever made it; one thread at a time.
class UAbstractPalette : public CmObject {
    CM_DECLARE_CLASS(UAbstractPalette, CmObject)
public:
    virtual int32_t getCount() const = 0;
    // Null when the palette has no entries.
    virtual const uint32_t* getColorTable() const = 0;
    // False for an index outside the table.
    virtual bool getColor(int32_t index, UColor& color) const = 0;
    // 0 outside the table.
    virtual uint32_t getEntry(uint32_t index) const = 0;
    // The first index holding the entry, or -1.
    virtual int32_t indexOf(uint32_t entry) const = 0;
};
