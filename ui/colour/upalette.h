#pragma once

#include <array>
#include <cstdint>

#include "foundation/graphics/ucolor.h"

// The program's palette on displays of 256 colours or fewer: 256 entries, each a colour with a use
// count; an entry with no use is free. Entries 10 to 245 are the ones the program may claim. UI thread.
class UPalette {
public:
    static constexpr int32_t kSize = 256;
    static constexpr int32_t kFirstFree = 10;
    static constexpr int32_t kLastFree = 245;

    // -1 when no entry in use holds exactly that colour.
    int32_t indexOf(const UColor& color) const;
    // The exact entry, else a free entry 10..245 set to the colour, else the entry in use nearest by
    // the sum of absolute channel differences.
    int32_t indexFor(const UColor& color);
    void setEntry(const UColor& color, int32_t index, int32_t usage);
    void addUse(int32_t index);
    uint32_t getEntry(int32_t index) const { return inRange(index) ? m_entries[size_t(index)].rgb : 0; }
    int32_t getUsage(int32_t index) const { return inRange(index) ? m_entries[size_t(index)].usage : 0; }

private:
    static bool inRange(int32_t index) { return index >= 0 && index < kSize; }
    struct Entry {
        uint32_t rgb = 0; // 0x00RRGGBB
        int32_t usage = 0;
    };
    std::array<Entry, kSize> m_entries{};
};
