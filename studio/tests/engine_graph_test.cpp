#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"

namespace engine_graph_test {

namespace {

// A unit whose sources and destinations are set by the test.
class GraphUnit : public ZykProcessUnit {
public:
    explicit GraphUnit(const char* name) : ZykProcessUnit(name) {}
    int32_t getSourceCount() const override { return static_cast<int32_t>(sources.size()); }
    ZykProcessUnit* getSource(int32_t i) const override { return sources[static_cast<size_t>(i)]; }
    int32_t getDestinationCount() const override { return static_cast<int32_t>(destinations.size()); }
    ZykProcessUnit* getDestination(int32_t i) const override { return destinations[static_cast<size_t>(i)]; }
    bool isIdle() override { return idle; }
    std::vector<ZykProcessUnit*> sources, destinations;
    bool idle = true;
};

void feed(GraphUnit& from, GraphUnit& to)
{
    from.destinations.push_back(&to);
    to.sources.push_back(&from);
}

std::vector<const char*> names(const std::vector<ZykProcessUnit*>& units)
{
    std::vector<const char*> out;
    for (ZykProcessUnit* u : units)
        out.push_back(u->getName());
    return out;
}

} // namespace

TEST(EngineGraph, TheProcessListIsAPostOrderFromTheSinks)
{
    ZykProcessRoot root;
    GraphUnit out("out"), group("group"), a("a"), b("b"), fx("fx"), alone("alone");
    // Children in an order that is not the processing order.
    for (GraphUnit* u : {&out, &group, &fx, &b, &a, &alone})
        root.addChild(u);
    feed(a, group);
    feed(b, group);
    feed(b, fx);
    feed(fx, group);
    feed(group, out);
    root.buildProcessList();
    const std::vector<ZykProcessUnit*>& list = root.getUnitList();
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < list.size(); ++i)
        for (int32_t s = 0; s < list[i]->getSourceCount(); ++s) {
            const auto at = std::find(list.begin(), list.end(), list[i]->getSource(s));
            EXPECT_LT(at - list.begin(), static_cast<std::ptrdiff_t>(i)) << list[i]->getName();
        }
    EXPECT_STREQ(list.back()->getName(), "alone");
    // A disabled unit drops out; its sources stay.
    fx.setEnabled(false);
    root.buildProcessList();
    const auto listed = names(root.getUnitList());
    EXPECT_EQ(listed.size(), 5u);
    EXPECT_EQ(std::count(root.getUnitList().begin(), root.getUnitList().end(), &fx), 0);
    EXPECT_EQ(std::count(root.getUnitList().begin(), root.getUnitList().end(), &b), 1);
}

TEST(EngineGraph, ALoopGivesAFiniteListAndDependsOnEnds)
{
    ZykProcessRoot root;
    GraphUnit a("a"), b("b"), c("c"), sink("sink"), other("other");
    for (GraphUnit* u : {&a, &b, &c, &sink, &other})
        root.addChild(u);
    feed(a, b);
    feed(b, c);
    feed(c, a); // the loop
    feed(c, sink);
    root.buildProcessList();
    EXPECT_EQ(root.getUnitList().size(), 5u);
    EXPECT_EQ(root.getUnitList().back(), &other);
    EXPECT_TRUE(sink.dependsOn(&a));
    EXPECT_TRUE(a.dependsOn(&c));
    EXPECT_FALSE(a.dependsOn(&other));
    EXPECT_FALSE(a.dependsOn(&sink));
    EXPECT_FALSE(a.dependsOn(nullptr));
    std::vector<ZykProcessUnit*> upstream;
    sink.collectUpstream(upstream);
    EXPECT_EQ(upstream.size(), 4u);
}

class EditBracket : public ::testing::Test {
protected:
    static platform::ManualClock* clock;
    static int32_t sleeps;
    static void sleep(int32_t ms)
    {
        ++sleeps;
        clock->advance(int64_t(ms) * 1000000);
    }
    void SetUp() override
    {
        clock = &m_clock;
        sleeps = 0;
        ZykProcessUnit::setEditClock(&m_clock, &EditBracket::sleep);
    }
    void TearDown() override { ZykProcessUnit::setEditClock(nullptr, nullptr); }
    platform::ManualClock m_clock;
};
platform::ManualClock* EditBracket::clock = nullptr;
int32_t EditBracket::sleeps = 0;

TEST_F(EditBracket, ImmediateForAUnitThatNeverRanAndRestartsIt)
{
    ZykProcessRoot root;
    GraphUnit unit("unit");
    root.addChild(&unit);
    unit.start();
    ASSERT_TRUE(unit.beginEdit());
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(unit.isStopped());
    EXPECT_TRUE(unit.isEditRequested());
    unit.endEdit();
    EXPECT_FALSE(unit.isEditRequested());
    EXPECT_FALSE(unit.isStopped());
}

TEST_F(EditBracket, GivesUpAfterOneSecondOnARunningUnitThatIsNotIdle)
{
    ZykProcessRoot root;
    GraphUnit unit("unit");
    root.addChild(&unit);
    unit.start();
    unit.setRunning(true);
    unit.idle = false;
    EXPECT_FALSE(unit.beginEdit());
    EXPECT_FALSE(unit.isEditRequested());
    EXPECT_FALSE(unit.isStopped());
    EXPECT_GE(m_clock.nanoseconds(), int64_t(ZykProcessUnit::kEditWaitMs) * 1000000);
    EXPECT_LE(m_clock.nanoseconds(),
              int64_t(ZykProcessUnit::kEditWaitMs + 2 * ZykProcessUnit::kEditPollMs) * 1000000);
    // Idle between blocks: the bracket opens at once.
    unit.idle = true;
    EXPECT_TRUE(unit.beginEdit());
    unit.endEdit();
}

} // namespace engine_graph_test
