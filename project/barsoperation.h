#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

// What a bar operation (insert, delete, replace or reinterpret bars) asks of the tracks: handed
// through the time actions as their extra object, so that the signature track writes the new bars'
// signature while the other tracks move by the same time. Other tracks' edit methods may leave
// objects in it; they go with the record. Made on the stack or held for one edit; user-interface
// thread.
class BarsOperation : public CmObject {
    CM_DECLARE_CLASS(BarsOperation, CmObject)
public:
    enum Mode : int32_t { kInsert = 0, kDelete = 1, kReplace = 2, kReinterpret = 3 };

    BarsOperation() = default;
    BarsOperation(int32_t firstBar, int32_t endBar, int32_t numerator, int32_t denominator, Mode mode)
        : firstBar(firstBar), endBar(endBar), numerator(numerator), denominator(denominator), mode(mode)
    {
    }
    BarsOperation(const BarsOperation& other) = default;

    int32_t firstBar = 0;
    int32_t endBar = 0; // after the last bar concerned
    int32_t numerator = 4;
    int32_t denominator = 4;
    Mode mode = kInsert;
    int32_t extra = 0;
    std::vector<Orvantide::IPtr<CmObject>> objects;
};
