#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A plug-in that hands out its whole state as one binary block. Result codes: kResultOk on success.
class IPlugStateChunk : public FUnknown {
public:
    virtual tresult getClassId(TUID classId) = 0;
    // Without a buffer the size receives the block's length; with one, at most *size bytes are
    // written and *size receives the length written.
    virtual tresult getState(void* buffer, int32_t* size) = 0;
    virtual tresult setState(const void* buffer, int32_t size) = 0;

    static const TUID iid; // 7041A824 FC9A488A 8F07DAC0 5061E933
};

// A plug-in's named parameters.
class IPlugParameterList : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    // Into a buffer of 128 bytes, always terminated.
    virtual void getParameterName(int32_t index, char* name) = 0;
    // The parameter object (offering IValue, perhaps IValue2); null when none. No reference added.
    virtual FUnknown* getParameter(int32_t index) = 0;

    static const TUID iid; // 0466B782 A08611D5 BECC00A0 C9A636BC
};

} // namespace Orvantide
