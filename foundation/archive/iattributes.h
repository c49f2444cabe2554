#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class AttributeVariant;

namespace Orvantide {

// The attribute archive as components and plug-ins see it. Results: kResultOk or kResultFalse.
// Texts handed out stay the archive's unless the variant's owned bit says otherwise.
class IAttributes : public FUnknown {
public:
    virtual tresult set(const char* name, AttributeVariant& value) = 0;
    virtual tresult queue(const char* name, AttributeVariant& value) = 0;
    virtual tresult setBinaryData(const char* name, const void* data, int32_t size, bool copy) = 0;
    virtual tresult get(const char* name, AttributeVariant& value) = 0;
    virtual tresult unqueue(const char* name, AttributeVariant& value) = 0;
    virtual int32_t getQueueItemCount(const char* name) = 0;
    virtual tresult resetQueue(const char* name) = 0;
    virtual tresult resetAllQueues() = 0;
    virtual tresult getBinaryData(const char* name, void* data, int32_t size) = 0;
    virtual int32_t getBinaryDataSize(const char* name) = 0;

    static const TUID iid; // FA1E32F9 CA6D46F5 A982F956 B1191B58
};

} // namespace Orvantide
