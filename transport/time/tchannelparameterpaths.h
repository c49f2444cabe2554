#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"

// The path names of a mixer channel's parameters ("volume", "eqs/band2:gain", "sends/slot3:on"),
// reached from a numeric parameter tag or from a list index. The generic remote control uses them to
// name channel parameters that its entries know only by tag, and to list them by index.
//
// A fixed table and pure functions: any thread.
class TChannelParameterPaths {
public:
    static constexpr int32_t kNoTag = 0x7FFFFFFF; // rows reached by index only
    static constexpr int32_t kRowCount = 98;
    // Insert plug-in parameters: tag = 6000 + 256 x (slot - 1) + k, up to slot 17 with k = 0.
    static constexpr int32_t kFirstInsertTag = 6000;
    static constexpr int32_t kLastInsertTag = 10096;

    // The computed insert path for 6000..10096, otherwise the first row carrying the tag; false (out
    // untouched) when none does.
    [[nodiscard]] static bool pathForTag(int32_t tag, Orvantide::String& out);
    // Rows 0..97, then the computed insert paths of tags 6000..10095 from index 98 to 4193; false (out
    // untouched) for any other index.
    [[nodiscard]] static bool pathForIndex(int32_t index, Orvantide::String& out);
};
