#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

// The "fmt " description of compressed WAVE data, kept as the file's "Codec Attributes" so that a
// codec plug-in can decode the samples and the header can be written again unchanged. A value
// object; one thread at a time.
class CodecAttributes : public CmObject {
    CM_DECLARE_CLASS(CodecAttributes, CmObject)
public:
    CodecAttributes() = default;
    CodecAttributes(const CodecAttributes& other) = default;

    uint32_t formatTag = 0;
    uint32_t blockAlign = 1;
    uint32_t avgBytesPerSecond = 0;
    // The format extension, as many bytes as its size says.
    std::vector<uint8_t> extraData;
};
