#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"

// How lines and outlines are stroked: draw mode (0 copy, 1 merge, 2 not-xor), line style (0 solid,
// any other dotted), width in device pixels, colour, and a factor and flag that pens only carry,
// copy and store. Draw routines build pens on the stack; a drawing device copies what it is given.
// One thread at a time.
class UPen : public CmObject {
    CM_DECLARE_CLASS(UPen, CmObject)
public:
    static constexpr int16_t kCopy = 0;
    static constexpr int16_t kMerge = 1;
    static constexpr int16_t kNotXor = 2;

    int16_t drawMode = kCopy;
    int16_t lineStyle = 0;
    int32_t width = 1;
    UColor color = UColor::UColorFromTable(0);
    float factor = 1.0f;
    uint8_t flag = 0;

    UPen() = default;
    explicit UPen(int32_t tableEntry) : color(UColor::UColorFromTable(tableEntry)) {}
    explicit UPen(const UColor& c) : color(c) {}
    UPen(const UPen& other);
    UPen& operator=(const UPen& other);
    ~UPen() override = default;

    bool isDotted() const { return lineStyle != 0; }
    // Every field; colours compare with UColor::equals.
    bool equals(const UPen& other) const;

    // The colour in its own form, draw mode and line style (16-bit), width (32-bit), factor (32-bit
    // float), flag (16-bit 0 or 1). Reading changes nothing unless the whole record came.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
};
