// Ranges and the merged range list.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "project/mrangelist.h"

namespace rangelist_test {
namespace {

using Spans = std::vector<std::pair<double, double>>;

Spans spansOf(const MRangeList& list)
{
    Spans spans;
    double start = 0.0;
    double end = 0.0;
    for (int32_t i = 0; list.getRange(i, start, end); ++i)
        spans.emplace_back(start, end);
    return spans;
}

} // namespace

TEST(RangeList, AddedSpansStaySortedAndMerged)
{
    struct Case {
        const char* what;
        Spans added;
        Spans expected;
    };
    const Case cases[] = {
        {"a span over the gap joins both", {{1, 2}, {5, 6}, {1.5, 5.5}}, {{1, 6}}},
        {"a span between stays between", {{1, 2}, {5, 6}, {3, 4}}, {{1, 2}, {3, 4}, {5, 6}}},
        {"touching spans merge", {{1, 2}, {2, 3}}, {{1, 3}}},
        {"a span before all goes first", {{5, 6}, {1, 2}}, {{1, 2}, {5, 6}}},
        {"a wide span swallows several and merges the next", {{1, 2}, {3, 4}, {5, 6}, {8, 9}, {0, 8}}, {{0, 9}}},
        {"a span inside one changes nothing", {{1, 6}, {2, 3}}, {{1, 6}}},
        {"a span after all goes last", {{1, 2}, {7, 8}}, {{1, 2}, {7, 8}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        MRangeList list;
        for (const auto& [a, b] : test.added)
            list.addRange(a, b);
        EXPECT_EQ(spansOf(list), test.expected);
    }
    MRangeList list;
    double start = 0.0;
    double end = 0.0;
    EXPECT_FALSE(list.getRange(0, start, end));
    EXPECT_FALSE(list.getRange(-1, start, end));
}

TEST(RangeList, RangeOperations)
{
    MRange range(4, 8);
    range.set(5, 3);
    EXPECT_EQ(range.getStart(), 5.0);
    EXPECT_EQ(range.getEnd(), 5.0);
    EXPECT_TRUE(range.isEmpty());
    range.include(7, 9);
    EXPECT_EQ(std::make_pair(range.getStart(), range.getEnd()), std::make_pair(7.0, 9.0)) << "empty: set";
    range.include(2, 3);
    EXPECT_EQ(std::make_pair(range.getStart(), range.getEnd()), std::make_pair(2.0, 9.0)) << "extend";
    range.moveTo(10);
    EXPECT_EQ(std::make_pair(range.getStart(), range.getEnd()), std::make_pair(10.0, 17.0));
}

} // namespace rangelist_test
