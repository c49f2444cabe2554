#include <gtest/gtest.h>

#include "ui/draw/utransform2d.h"

namespace transform2d_test {

TEST(Transform2D, TransformsDivideThenTakeTheOffsetAway)
{
    struct Case {
        const char* what;
        platform::Point offset;
        platform::Point scale;
        platform::Point in;
        platform::Point out;
    };
    const Case cases[] = {
        {"negative offset", {-10, -20}, {1, 1}, {5, 5}, {15, 25}},
        {"halved", {0, 0}, {2, 2}, {5, 5}, {2, 2}},
        {"truncates towards zero", {0, 0}, {2, 3}, {-5, -7}, {-2, -2}},
        {"divided before the offset", {1, 1}, {4, 1}, {9, 9}, {1, 8}},
    };
    for (const Case& c : cases) {
        UTransform2D transform(c.offset);
        transform.multiplyScale(c.scale);
        platform::Point p = c.in;
        transform.transformPoint(p);
        EXPECT_EQ(p, c.out) << c.what;
    }
    UTransform2D halving;
    halving.multiplyScale({2, 2});
    platform::Rect r{1, 1, 4, 4};   // (1, 1, 5, 5) as corners
    halving.transformRect(r);
    EXPECT_EQ(r, (platform::Rect{0, 0, 2, 2}));
}

TEST(Transform2D, AZeroFactorLeavesTheScaleAndResetGivesTheIdentity)
{
    UTransform2D transform({3, 4});
    transform.multiplyScale({2, 3});
    transform.multiplyScale({0, 0});
    EXPECT_EQ(transform.getScale(), (platform::Point{2, 3}));
    transform.multiplyScale({0, 2});
    EXPECT_EQ(transform.getScale(), (platform::Point{2, 6}));
    platform::Point p{12, 12};
    transform.transformPoint(p);   // never a division by zero
    EXPECT_EQ(p, (platform::Point{3, -2}));
    transform.addOffset({1, 1});
    EXPECT_EQ(transform.offset(), (platform::Point{4, 5}));
    transform.reset();
    EXPECT_EQ(transform.getScale(), (platform::Point{1, 1}));
    EXPECT_EQ(transform.offset(), (platform::Point{}));
    platform::Point q{7, -7};
    transform.transformPoint(q);
    EXPECT_EQ(q, (platform::Point{7, -7}));
}

TEST(Transform2D, InverseRectMultipliesThenAddsTheOffsetEdgeByEdge)
{
    struct Case {
        const char* what;
        platform::Point offset;
        platform::Point scale;
        Orvantide::Rect in;
        Orvantide::Rect out;
    };
    const Case cases[] = {
        {"offset only", {10, 20}, {1, 1}, {1, 2, 3, 4}, {11, 22, 13, 24}},
        {"negative offset", {-5, -5}, {1, 1}, {0, 0, 10, 10}, {-5, -5, 5, 5}},
        {"scaled, then moved", {1, 1}, {2, 3}, {1, 1, 5, 5}, {3, 4, 11, 16}},
        {"negative edges", {0, 0}, {2, 2}, {-3, -2, 1, 1}, {-6, -4, 2, 2}},
    };
    for (const Case& c : cases) {
        UTransform2D transform(c.offset);
        transform.multiplyScale(c.scale);
        Orvantide::Rect r = c.in;
        transform.inverseTransformRect(r);
        EXPECT_EQ(r, c.out) << c.what;
        // transformRect undoes it where only one of scale and offset acts (it divides before it
        // takes the offset away, so the two are not inverses when both do).
        if (c.scale != platform::Point{1, 1} && c.offset != platform::Point{})
            continue;
        platform::Rect back{r.left, r.top, r.getWidth(), r.getHeight()};
        transform.transformRect(back);
        EXPECT_EQ(back, (platform::Rect{c.in.left, c.in.top, c.in.getWidth(), c.in.getHeight()})) << c.what;
    }
}

} // namespace transform2d_test
