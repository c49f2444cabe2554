#pragma once

#include <cstdint>
#include <vector>

#include "files/image/uabstractpalette.h"

// The palette of device-independent bitmaps and BMP files: a table of a fixed number of entries,
// all 0 at first. One thread at a time.
class UDibPalette : public UAbstractPalette {
    CM_DECLARE_CLASS(UDibPalette, UAbstractPalette)
public:
    // A count of 0 or less gives an empty palette.
    explicit UDibPalette(int32_t count = 0);
    UDibPalette(const UDibPalette& other) = default;
    ~UDibPalette() override = default;

    int32_t getCount() const override { return static_cast<int32_t>(m_table.size()); }
    const uint32_t* getColorTable() const override { return m_table.empty() ? nullptr : m_table.data(); }
    bool getColor(int32_t index, UColor& color) const override;
    uint32_t getEntry(uint32_t index) const override;
    int32_t indexOf(uint32_t entry) const override;

    // Ignored past the end of the table.
    void setEntry(uint32_t index, uint32_t entry);

private:
    std::vector<uint32_t> m_table;
};
