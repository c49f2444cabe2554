#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/object/cmarray.h"
#include "project/mcontext.h"
#include "project/mcontextlistaccessor.h"
#include "project/tests/listsfixture.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tlocaltempotrack.h"
#include "transport/time/ttempotab.h"

namespace mergedwalk_test {

namespace {

// Parts of one track, each with notes at the given local positions, and a context per part.
struct MergedTree {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    std::vector<MPartEvent*> parts;
    std::vector<std::vector<ListsNote*>> notes;
    CmArray contexts{0, 10};

    MergedTree() { (void)contexts.setOwnership(CmContainer::kCounted); }

    void addPart(double start, const std::vector<double>& positions, const TTimeDomain* domain = nullptr)
    {
        MPartEvent* part = addListsPart(track->getNode(), start, 100.0);
        if (domain)
            part->getNode()->setDomain(*domain);
        parts.push_back(part);
        notes.emplace_back();
        for (double at : positions)
            notes.back().push_back(addListsNote(part->getNode(), at));
    }

    // After the parts: one context per part, in part order.
    void makeContexts()
    {
        MContext rootContext(root.get());
        MContext trackContext(rootContext, track);
        for (MPartEvent* part : parts) {
            auto* context = new MContext(trackContext, part);
            (void)contexts.add(context);
            context->releaseReference();
        }
    }

    // "p.i" for the i-th note of part p.
    std::string nameOf(MEvent* event) const
    {
        for (size_t p = 0; p < notes.size(); ++p)
            for (size_t i = 0; i < notes[p].size(); ++i)
                if (notes[p][i] == event)
                    return std::to_string(p) + "." + std::to_string(i);
        return "?";
    }
};

std::vector<std::string> walkForward(MContextListAccessor& walk, const MergedTree& tree)
{
    std::vector<std::string> names;
    walk.first();
    while (MEvent* event = walk.next())
        names.push_back(tree.nameOf(event));
    return names;
}

std::vector<std::string> walkBackward(MContextListAccessor& walk, const MergedTree& tree)
{
    std::vector<std::string> names;
    walk.last();
    while (MEvent* event = walk.previous())
        names.push_back(tree.nameOf(event));
    return names;
}

std::string runMergedOracle(const std::string& script)
{
    const std::string path = testing::TempDir() + "merged_walk_oracle_" + std::to_string(::getpid()) + ".py";
    std::ofstream(path) << script;
    FILE* pipe = ::popen(("python3 " + path).c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    ::pclose(pipe);
    std::remove(path.c_str());
    return out;
}

} // namespace

TEST(MergedWalk, YieldsTheEventsOfAllContextsInTimeOrderBothWays)
{
    MergedTree tree;
    tree.addPart(0.0, {0.0, 2.0});
    tree.addPart(0.0, {1.0, 3.0});
    tree.makeContexts();
    MContextListAccessor walk(tree.contexts, MLockMode::kRead);
    EXPECT_EQ(walk.count(), 4);
    EXPECT_EQ(walkForward(walk, tree), (std::vector<std::string>{"0.0", "1.0", "0.1", "1.1"}));
    EXPECT_EQ(walkBackward(walk, tree), (std::vector<std::string>{"1.1", "0.1", "1.0", "0.0"}));
    EXPECT_TRUE(walk.isDone());
}

TEST(MergedWalk, EqualStartsGoToTheContextListedFirst)
{
    MergedTree tree;
    tree.addPart(0.0, {0.0, 1.0});
    tree.addPart(0.0, {0.0, 1.0});
    tree.addPart(0.5, {-0.5, 0.5}); // the same instants through another origin
    tree.makeContexts();
    MContextListAccessor walk(tree.contexts, MLockMode::kRead);
    EXPECT_EQ(walkForward(walk, tree), (std::vector<std::string>{"0.0", "1.0", "2.0", "0.1", "1.1", "2.1"}));
    EXPECT_EQ(walkBackward(walk, tree), (std::vector<std::string>{"0.1", "1.1", "2.1", "0.0", "1.0", "2.0"}));
}

TEST(MergedWalk, SeeksByTimeAndByEvent)
{
    MergedTree tree;
    tree.addPart(0.0, {0.0, 2.0});
    tree.addPart(10.0, {-9.0, -7.0}); // at 1 and 3 seconds
    tree.makeContexts();
    MContextListAccessor walk(tree.contexts, MLockMode::kRead);
    EXPECT_EQ(walk.current(), nullptr);
    EXPECT_EQ(walk.currentContext(), nullptr);

    walk.seekTime(1.5);
    EXPECT_EQ(tree.nameOf(walk.current()), "1.0");
    EXPECT_EQ(walk.currentContext(), tree.contexts.at(1));
    std::vector<std::string> rest;
    while (MEvent* event = walk.next())
        rest.push_back(tree.nameOf(event));
    EXPECT_EQ(rest, (std::vector<std::string>{"1.0", "0.1", "1.1"}));

    walk.seekTime(-4.0); // before everything: the earliest
    EXPECT_EQ(tree.nameOf(walk.current()), "0.0");

    walk.seekEvent(tree.notes[0][1], static_cast<MContext*>(tree.contexts.at(0)));
    EXPECT_EQ(tree.nameOf(walk.current()), "0.1");
    EXPECT_EQ(tree.nameOf(walk.next()), "0.1");
    EXPECT_EQ(tree.nameOf(walk.next()), "1.1");
    EXPECT_EQ(walk.next(), nullptr);
}

TEST(MergedWalk, CopiesShareTheirEntriesAndGiveBackTheirReferences)
{
    MergedTree tree;
    tree.addPart(0.0, {0.0, 2.0});
    tree.addPart(0.0, {1.0});
    tree.makeContexts();
    auto* first = static_cast<MContext*>(tree.contexts.at(0));
    const int32_t held = first->getRefCount();
    {
        MContextListAccessor walk(tree.contexts, MLockMode::kRead);
        EXPECT_EQ(first->getRefCount(), held + 1);
        walk.first();
        (void)walk.next();
        MContextListAccessor copy(walk);
        EXPECT_EQ(first->getRefCount(), held + 2);
        EXPECT_EQ(copy.current(), walk.current());
        EXPECT_EQ(copy.entryAt(0)->getElements(), walk.entryAt(0)->getElements());
    }
    EXPECT_EQ(first->getRefCount(), held);
}

TEST(MergedWalk, MusicalContextAcrossATempoChangeFollowsTheExactTimes)
{
    // 120 quarter notes per minute up to tick 1920 (2 s), 60 from there.
    auto tempo = Orvantide::IPtr<TLocalTempoTrack>::adopt(new TLocalTempoTrack);
    tempo->setFixedMode(false);
    ASSERT_TRUE(tempo->addTempoPoint(new TTempoTab(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(tempo->addTempoPoint(new TTempoTab(1920.0, 2.0, 1.0f, TTempoTab::Type::kJump)));
    auto signature = Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(4, 4));
    const TTimeDomain musical(tempo.get(), signature.get());

    const std::vector<double> seconds{0.0, 0.7, 1.75, 1.9, 2.2, 3.1};
    const std::vector<double> ticks{100.0, 960.0, 1440.0, 1900.0, 1920.0, 1950.0, 2400.0, 2500.0};
    MergedTree tree;
    tree.addPart(0.25, seconds);
    tree.addPart(0.0, ticks, &musical);
    tree.makeContexts();

    std::ostringstream script;
    script << "from fractions import Fraction as F\n"
              "def sec(t):\n"
              "    t = F(t)\n"
              "    return t / 960 if t <= 1920 else 2 + (t - 1920) / 480\n"
              "ev = []\n";
    for (size_t i = 0; i < seconds.size(); ++i)
        script << "ev.append((F(1, 4) + F('" << seconds[i] << "'), 0, " << i << "))\n";
    for (size_t i = 0; i < ticks.size(); ++i)
        script << "ev.append((sec('" << ticks[i] << "'), 1, " << i << "))\n";
    script << "for s, p, i in sorted(ev):\n"
              "    print('%d.%d %.12f' % (p, i, s))\n";
    const std::string expected = runMergedOracle(script.str());
    ASSERT_FALSE(expected.empty());

    MContextListAccessor walk(tree.contexts, MLockMode::kRead);
    std::ostringstream got;
    walk.first();
    while (MContext* context = walk.currentContext()) {
        MEvent* event = walk.next();
        if (!event)
            break;
        char line[64];
        std::snprintf(line, sizeof line, " %.12f\n", context->getEventStartSeconds(event));
        got << tree.nameOf(event) << line;
    }
    EXPECT_EQ(got.str(), expected);
}

}  // namespace mergedwalk_test
