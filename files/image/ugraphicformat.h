#pragma once

#include <cstdint>

#include "files/image/upoint.h"
#include "foundation/object/cmobject.h"

// What a picture file says about its image without its pixels: size, resolution and depth.
// Plain value.
class UGraphicFormat : public CmObject {
    CM_DECLARE_CLASS(UGraphicFormat, CmObject)
public:
    static constexpr int32_t kIndexed = 1;
    static constexpr int32_t kDirectColor = 2;

    UGraphicFormat() = default;
    UGraphicFormat(const UGraphicFormat&) = default;
    UGraphicFormat& operator=(const UGraphicFormat&) = default;

    UPoint size;                       // pixels
    int32_t horizontalResolution = 72; // as the file stores it (BMP: pixels per metre)
    int32_t verticalResolution = 72;
    int32_t depth = 24;                // bits per pixel
    int32_t colorKind = kDirectColor;  // kIndexed below 24 bits
};
