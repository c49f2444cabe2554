#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "ui/colour/upalette.h"

// The display's colour depth and, on displays of 256 colours or fewer, the program's palette with
// the mapping of 8-bit images onto it. The display the program runs on is true colour: no palette,
// colour count 2^bits, or -1 from 32 bits on. One instance for the program, reachable through
// instance() while it lives. UI thread.
class UColorSpace : public CmObject {
    CM_DECLARE_CLASS(UColorSpace, CmObject)
public:
    // A palette display of paletteSize colours when paletteSize > 0, else a display of that depth.
    // A palette display maps the standard colour table onto its palette.
    explicit UColorSpace(int32_t bitsPerPixel = 32, int32_t paletteSize = 0);
    UColorSpace(const UColorSpace&) = delete;
    UColorSpace& operator=(const UColorSpace&) = delete;
    ~UColorSpace() override;
    static UColorSpace* instance();

    int32_t getColorCount() const { return m_colorCount; }
    int32_t getBitsPerPixel() const { return m_bitsPerPixel; }
    UPalette* getPalette() const { return m_palette.get(); }
    // The palette's index for the colour; 0 without a palette.
    int32_t paletteIndexFor(const UColor& color);
    // An 8-bit image (40-byte header, colour table, rows of 4-byte multiples; little-endian) turned
    // into one whose table holds 16-bit palette indices and whose pixels are those indices. Pixel
    // values beyond the image's table count as entry 0. Empty for a malformed image or without a
    // palette.
    std::vector<uint8_t> mapDibToPalette(const std::vector<uint8_t>& dib);

private:
    std::unique_ptr<UPalette> m_palette;
    int32_t m_colorCount = 0;
    int32_t m_bitsPerPixel = 0;
};
