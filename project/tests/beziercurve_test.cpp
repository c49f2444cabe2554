#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/object/cmclassdictionary.h"
#include "project/mbeziercurve.h"
#include "project/tests/coretestkit.h"

namespace beziercurve_test {

UPoint start(const MBezierCurveAbstract& c) { UPoint p; return c.getStartPoint(p); }
UPoint control1(const MBezierCurveAbstract& c) { UPoint p; return c.getControlPoint1(p); }
UPoint control2(const MBezierCurveAbstract& c) { UPoint p; return c.getControlPoint2(p); }
UPoint end(const MBezierCurveAbstract& c) { UPoint p; return c.getEndPoint(p); }

void place(MBezierCurve& c, UPoint p0, UPoint p1, UPoint p2, UPoint p3)
{
    c.setStartPoint(p0);
    c.setControlPoint1(p1);
    c.setControlPoint2(p2);
    c.setEndPoint(p3);
}

// Two segments joined at (100, 0), smooth: a's P2 and b's P1 mirrored about the joint.
class BezierChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        place(a, {0, 0}, {30, 40}, {70, 40}, {100, 0});
        place(b, {100, 0}, {130, -40}, {170, -40}, {200, 0});
        a.setNext(&b);
        b.setPrevious(&a);
    }
    MBezierCurve a;
    MBezierCurve b;
};

TEST_F(BezierChain, MovingTheEndCarriesTheJointAndBothNeighbouringControls)
{
    a.moveEnd({110, 5});
    EXPECT_EQ(end(a), UPoint(110, 5));
    EXPECT_EQ(start(b), UPoint(110, 5));
    EXPECT_EQ(control2(a), UPoint(80, 45));
    EXPECT_EQ(control1(b), UPoint(140, -35));
    EXPECT_EQ(start(a), UPoint(0, 0));
    EXPECT_EQ(end(b), UPoint(200, 0));

    b.moveStart({100, 0});
    EXPECT_EQ(end(a), UPoint(100, 0));
    EXPECT_EQ(control2(a), UPoint(70, 40));
    EXPECT_EQ(control1(b), UPoint(130, -40));
}

TEST_F(BezierChain, ControlPointsStayMirroredAboutTheJoint)
{
    a.moveControl2({60, 10});
    EXPECT_EQ(control1(b), UPoint(140, -10));
    b.moveControl1({120, 30});
    EXPECT_EQ(control2(a), UPoint(80, -30));
    EXPECT_EQ(control1(a), UPoint(30, 40)) << "the far control stays";
}

TEST_F(BezierChain, FarCoordinatesDoNotOverflowTheMirror)
{
    a.moveEnd({2147483000, 0});
    a.moveControl2({-2147483000, 0});
    EXPECT_EQ(control1(b).x, 2147483647);
}

TEST(BezierCurve, TiedControlsMoveTogether)
{
    MBezierCurve c(UPoint(5, 5));
    c.setTieControls(true);
    c.moveControl1({20, 30});
    EXPECT_EQ(control2(c), UPoint(20, 30));
    c.moveControl2({-4, 8});
    EXPECT_EQ(control1(c), UPoint(-4, 8));
    EXPECT_EQ(start(c), UPoint(5, 5));
}

TEST(BezierCurve, SetNextJoinsDisconnectedSegmentsSmoothly)
{
    MBezierCurve a;
    MBezierCurve b;
    place(a, {0, 0}, {10, 10}, {20, 10}, {30, 0});
    place(b, {50, 50}, {60, 60}, {70, 60}, {80, 50});
    a.setNext(&b);
    EXPECT_EQ(start(b), UPoint(30, 0));
    EXPECT_EQ(control1(b), UPoint(40, -10));
    EXPECT_EQ(end(b), UPoint(80, 50));

    MBezierCurve c;
    place(c, {90, 90}, {90, 90}, {90, 90}, {90, 90});
    c.setPrevious(&b);
    EXPECT_EQ(end(b), UPoint(90, 90));
}

TEST(BezierCurve, HitTestOnTheCurveAndOutsideTheTolerance)
{
    MBezierCurve c;
    place(c, {0, 0}, {0, 100}, {100, 100}, {100, 0});
    // The curve's top at t = 0.5: (50, 75).
    EXPECT_TRUE(c.hitTest({50, 75}, 0));
    EXPECT_TRUE(c.hitTest({0, 0}, 0));
    EXPECT_TRUE(c.hitTest({100, 0}, 0));
    EXPECT_FALSE(c.hitTest({50, 40}, 3)) << "inside the hull, far from the curve";
    URect bounds;
    c.getBounds(bounds);
    EXPECT_EQ(bounds, URect(0, 0, 100, 100));
    EXPECT_FALSE(c.hitTest({105, 50}, 4));
    EXPECT_FALSE(c.hitTest({-10, -10}, 9));
    EXPECT_TRUE(c.hitTest({50, 78}, 3));

    MBezierCurve line;
    place(line, {0, 0}, {10, 0}, {20, 0}, {30, 0});
    EXPECT_TRUE(line.hitTest({15, 0}, 0));
    EXPECT_FALSE(line.hitTest({15, 2}, 1));
    EXPECT_TRUE(line.hitTest({15, 2}, 2));
}

TEST(BezierCurve, StoresPointsAndTieFlagAndRefusesShortRecords)
{
    MBezierCurve c;
    place(c, {1, -2}, {3, 4}, {-5, 6}, {7, 2147483647});
    c.setTieControls(true);
    const std::vector<uint8_t> bytes = archiveBytes(&c);
    ASSERT_FALSE(bytes.empty());
    auto back = castTo<MBezierCurve>(readArchived(bytes, "MBezierCurve"));
    ASSERT_TRUE(back);
    EXPECT_EQ(start(*back), UPoint(1, -2));
    EXPECT_EQ(control1(*back), UPoint(3, 4));
    EXPECT_EQ(control2(*back), UPoint(-5, 6));
    EXPECT_EQ(end(*back), UPoint(7, 2147483647));
    EXPECT_TRUE(back->getTieControls());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(shorter, "MBezierCurve")) << "cut at " << cut;
    }
    EXPECT_STREQ(CmClassDictionary::instance()->createObject("MBezierCurve")->getClassName(), "MBezierCurve");
}

} // namespace beziercurve_test
