#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IHostPath;

// Lists a folder of the disk for components. Counts references through the iterator object.
// Slot order is part of the contract.
class IHostFileIterator : public FUnknown {
public:
    // Starts over the folder (a native path's interface); kInvalidArgument for anything else.
    virtual tresult init(FUnknown* folder, int32_t flags) = 0;
    // The next entry, or null at the end (and ever after). The entry belongs to the iterator (no
    // reference for the caller) and stays valid until the next call.
    virtual IHostPath* next() = 0;
    virtual tresult reset() = 0;

    static const TUID iid; // 0E02C7B9 ED1D4612 AEFCDB68 382D04ED
};

} // namespace Orvantide
