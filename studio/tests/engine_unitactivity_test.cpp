// A unit's activity follows its sources: active only while all of them are, and deactivating one
// deactivates everything downstream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/engine/zykoperator.h"
#include "studio/engine/zykprocessunit.h"

namespace engine_unitactivity_test {

// A unit wired to others by hand.
class WiredUnit : public ZykProcessUnit {
public:
    explicit WiredUnit(const char* name) : ZykProcessUnit(name) {}
    int32_t getSourceCount() const override { return int32_t(sources.size()); }
    ZykProcessUnit* getSource(int32_t index) const override { return sources[size_t(index)]; }
    int32_t getDestinationCount() const override { return int32_t(destinations.size()); }
    ZykProcessUnit* getDestination(int32_t index) const override { return destinations[size_t(index)]; }
    std::vector<ZykProcessUnit*> sources;
    std::vector<ZykProcessUnit*> destinations;
};

class ReadyOperator : public ZykOperator {
public:
    bool childrenReady() override { return ready; }
    bool ready = true;
};

void wireUnits(WiredUnit& from, WiredUnit& to)
{
    from.destinations.push_back(&to);
    to.sources.push_back(&from);
}

std::string activity(const std::vector<WiredUnit*>& units)
{
    std::string out;
    for (const WiredUnit* unit : units)
        out += unit->isActive() ? '1' : '0';
    return out;
}

// a feeds b and c; b and c feed d.
struct Diamond {
    WiredUnit a{"a"}, b{"b"}, c{"c"}, d{"d"};
    std::vector<WiredUnit*> all{&a, &b, &c, &d};
    Diamond()
    {
        wireUnits(a, b);
        wireUnits(a, c);
        wireUnits(b, d);
        wireUnits(c, d);
    }
};

TEST(EngineUnitActivity, ActivityFollowsTheSources)
{
    struct Step {
        char unit; // 'a' to 'd'
        bool active;
        bool propagate;
        bool answer;
        const char* after; // a b c d
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a source that is inactive refuses", {{'b', true, false, false, "0000"}}},
        {"activating from the top reaches all", {{'a', true, true, true, "1111"}}},
        {"one at a time, each after its sources",
         {{'a', true, false, true, "1000"},
          {'d', true, false, false, "1000"},
          {'b', true, false, true, "1100"},
          {'d', true, false, false, "1100"},
          {'c', true, false, true, "1110"},
          {'d', true, false, true, "1111"}}},
        {"deactivating goes downstream only",
         {{'a', true, true, true, "1111"}, {'b', false, true, true, "1010"}}},
        {"without propagation only the unit", {{'a', true, true, true, "1111"}, {'a', false, false, true, "0111"}}},
        {"the same state again answers true", {{'a', false, true, true, "0000"}}},
    };
    for (const auto& c : cases) {
        Diamond g;
        for (const Step& s : c.steps) {
            WiredUnit* unit = g.all[size_t(s.unit - 'a')];
            EXPECT_EQ(unit->setActive(s.active, s.propagate), s.answer) << c.what << ": " << s.unit;
            EXPECT_EQ(activity(g.all), s.after) << c.what << ": " << s.unit;
        }
    }
}

TEST(EngineUnitActivity, AnOperatorNotReadyKeepsTheUnitInactive)
{
    WiredUnit unit{"unit"};
    ReadyOperator op;
    unit.addChild(&op);
    op.ready = false;
    EXPECT_FALSE(unit.setActive(true, false));
    EXPECT_FALSE(unit.isActive());
    op.ready = true;
    EXPECT_TRUE(unit.setActive(true, false));
    EXPECT_TRUE(unit.isActive());
    unit.removeChild(&op);
}

TEST(EngineUnitActivity, ALoopOfUnitsEnds)
{
    WiredUnit a{"a"}, b{"b"};
    wireUnits(a, b);
    wireUnits(b, a);
    EXPECT_FALSE(a.setActive(true, true)) << "each waits for the other";
    EXPECT_EQ(activity({&a, &b}), "00");
    // Forced in through a third unit's view of the world: a deactivation walk must still end.
    WiredUnit c{"c"}, d{"d"};
    c.destinations.push_back(&d);
    d.destinations.push_back(&c);
    EXPECT_TRUE(c.setActive(true, true));
    EXPECT_EQ(activity({&c, &d}), "11");
    EXPECT_TRUE(c.setActive(false, true));
    EXPECT_EQ(activity({&c, &d}), "00");
}

} // namespace engine_unitactivity_test
