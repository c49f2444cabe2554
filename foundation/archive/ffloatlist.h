#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/archive/fattrlist.h"

// A list value of doubles.
class FFloatList : public FAttrList {
    CM_DECLARE_CLASS(FFloatList, FAttrList)
public:
    FFloatList() = default;
    FFloatList(const FFloatList&) = default;

    int32_t getCount() const override { return static_cast<int32_t>(m_values.size()); }
    void append(double value) { m_values.push_back(value); }
    void reserve(int32_t count) { m_values.reserve(count > 0 ? static_cast<std::size_t>(count) : 0u); }
    // The element at the cursor; false (and rewound) at the end.
    bool next(double& value);

    double at(int32_t index) const { return m_values[static_cast<std::size_t>(index)]; }

private:
    std::vector<double> m_values;
};
