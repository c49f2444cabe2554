#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/archive/fattrlist.h"

// A list value of 64-bit integers.
class FIntList : public FAttrList {
    CM_DECLARE_CLASS(FIntList, FAttrList)
public:
    FIntList() = default;
    FIntList(const FIntList&) = default;

    int32_t getCount() const override { return static_cast<int32_t>(m_values.size()); }
    void append(int64_t value) { m_values.push_back(value); }
    void reserve(int32_t count) { m_values.reserve(count > 0 ? static_cast<std::size_t>(count) : 0u); }
    // The element at the cursor, narrowed to the output's width; false (and rewound) at the end.
    bool next(int64_t& value);
    bool next(int32_t& value);
    bool next(int16_t& value);

    int64_t at(int32_t index) const { return m_values[static_cast<std::size_t>(index)]; }
    const int64_t* data() const { return m_values.data(); }

private:
    std::vector<int64_t> m_values;
};
