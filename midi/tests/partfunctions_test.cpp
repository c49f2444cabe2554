#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "midi/setup/pmidisetup.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/parts/mgridquantize.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmidipartfunctions.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"

namespace partfunctions_test {

namespace {

using Orvantide::IPtr;

IPtr<MMidiPartEvent> newPart(double length = 10.0)
{
    auto part = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("Take", TTimeDomain()));
    part->setLength(length);
    return part;
}

template <typename Event> Event* put(MMidiPartEvent& part, Event* event, double start, int32_t channel = 0)
{
    event->setStart(start);
    event->setChannel(channel);
    EXPECT_TRUE(part.getNode()->insert(event));
    return event;
}

// (status, data1, data2) of every event, in order.
std::vector<std::vector<int32_t>> contentOf(MMidiPartEvent& part)
{
    std::vector<std::vector<int32_t>> rows;
    IPtr<MAccessor> walk = part.getNode()->newAccessor(MLockMode::kRead);
    walk->first();
    while (MEvent* event = walk->next())
        if (auto* midi = castTo<MMidiEvent>(event))
            rows.push_back({midi->getMidiStatus(), midi->getChannel(), midi->getData1(), midi->getData2()});
    return rows;
}

std::vector<double> startsOf(MMidiPartEvent& part)
{
    std::vector<double> starts;
    IPtr<MAccessor> walk = part.getNode()->newAccessor(MLockMode::kRead);
    walk->first();
    while (MEvent* event = walk->next())
        starts.push_back(event->getStart());
    return starts;
}

struct SetupScope {
    SetupScope() { PMidiSetup::instance().reset(); }
    ~SetupScope() { PMidiSetup::instance().reset(); }
};

class PairList : public IMidiPairSink {
public:
    bool holds(MEvent* event) const override { return m_held.count(event) != 0; }
    void addPair(MEvent* note, MEvent* event) override
    {
        m_pairs.emplace_back(note, event);
        m_held.insert(event);
    }
    std::vector<std::pair<MEvent*, MEvent*>> m_pairs;

private:
    std::set<MEvent*> m_held;
};

} // namespace

TEST(MidiPartFunctions, RedundantRepeatsGoNotesAndOtherChannelsStay)
{
    auto part = newPart();
    put(*part, new MMidiController(7, 100), 0.0);
    put(*part, new MMidiController(7, 100), 1.0);    // repeats: removed
    put(*part, new MMidiController(7, 100), 2.0, 1); // another channel
    put(*part, new MMidiNote(60, 90), 3.0)->setLength(1.0);
    put(*part, new MMidiNote(60, 90), 4.0)->setLength(1.0);
    put(*part, new MMidiController(7, 101), 5.0);
    ASSERT_TRUE(MMidiPartFunctions::removeRedundantEvents(*part, nullptr, false));
    EXPECT_EQ(startsOf(*part), (std::vector<double>{0.0, 2.0, 3.0, 4.0, 5.0}));

    // Through a macro: undoable.
    put(*part, new MMidiController(7, 101), 6.0);
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(MMidiPartFunctions::removeRedundantEvents(*part, macro.get(), true));
    EXPECT_EQ(startsOf(*part).size(), 5u);
    macro->undo();
    EXPECT_EQ(startsOf(*part).size(), 6u);
}

TEST(MidiPartFunctions, ThinningOneControllerLeavesTheOthers)
{
    auto part = newPart();
    // A window of 35 ms from 0: CC 1 at 0, 10 and 20 ms, CC 7 at 15 ms.
    put(*part, new MMidiController(1, 10), 0.0);
    put(*part, new MMidiController(1, 20), 0.010);
    put(*part, new MMidiController(7, 99), 0.015);
    put(*part, new MMidiController(1, 41), 0.020);
    put(*part, new MMidiController(64, 127), 0.021); // a switch: never thinned
    put(*part, new MMidiController(64, 0), 0.022);
    MContext context(static_cast<MRoot*>(nullptr));
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(MMidiPartFunctions::thinOut(*part, *macro, context));
    const std::vector<std::vector<int32_t>> expected = {
        {176, 0, 1, 30}, // the mean of 20 and 41
        {176, 0, 7, 99},
        {176, 0, 64, 127},
        {176, 0, 64, 0},
    };
    EXPECT_EQ(contentOf(*part), expected);
    macro->undo();
    EXPECT_EQ(contentOf(*part).size(), 6u);
    EXPECT_EQ(contentOf(*part)[0], (std::vector<int32_t>{176, 0, 1, 10}));
}

TEST(MidiPartFunctions, PitchBendIsAveragedAsFourteenBits)
{
    auto part = newPart();
    put(*part, new MMidiPitchBend(0, 60), 0.0);     // 7680 starts the window
    put(*part, new MMidiPitchBend(127, 63), 0.005); // 8191
    put(*part, new MMidiPitchBend(0, 64), 0.010);   // the centre: never merged
    put(*part, new MMidiPitchBend(1, 64), 0.015);   // 8193
    MContext context(static_cast<MRoot*>(nullptr));
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(MMidiPartFunctions::thinOut(*part, *macro, context));
    // (8191 + 8193) / 2 = 8192: data1 0, data2 64; byte-wise means would give 64 and 63.
    const std::vector<std::vector<int32_t>> expected = {
        {224, 0, 0, 64},
        {224, 0, 0, 64},
    };
    EXPECT_EQ(contentOf(*part), expected);
    EXPECT_EQ(startsOf(*part), (std::vector<double>{0.0, 0.010}));
}

TEST(MidiPartFunctions, ResetEventsLandAfterTheLastEventAndAtTheEnd)
{
    SetupScope setup;
    auto part = newPart(10.0);
    put(*part, new MMidiController(1, 50), 1.0);
    put(*part, new MMidiController(64, 127), 1.5);
    put(*part, new MMidiPitchBend(0, 80), 2.0);
    put(*part, new MMidiNote(60, 90), 3.0)->setLength(2.0);
    EXPECT_FALSE(MMidiPartFunctions::insertResetEvents(*part, nullptr));

    PMidiSetup::instance().setInsertResetEvents(1);
    ASSERT_TRUE(MMidiPartFunctions::insertResetEvents(*part, nullptr));
    const double epsilon = 0.001;
    double modulation = -1.0;
    double sustain = -1.0;
    double bend = -1.0;
    IPtr<MAccessor> walk = part->getNode()->newAccessor(MLockMode::kRead);
    walk->first();
    while (MEvent* event = walk->next()) {
        auto* midi = castTo<MMidiEvent>(event);
        if (!midi || event->getStart() < 5.0)
            continue;
        if (midi->getMidiStatus() == 176 && midi->getData1() == 1 && midi->getData2() == 0)
            modulation = event->getStart();
        if (midi->getMidiStatus() == 176 && midi->getData1() == 64 && midi->getData2() == 0)
            sustain = event->getStart();
        if (midi->getMidiStatus() == 224 && midi->getValue() == 8192)
            bend = event->getStart();
    }
    EXPECT_DOUBLE_EQ(modulation, 5.0 + epsilon);
    EXPECT_DOUBLE_EQ(sustain, 10.0 - epsilon);
    EXPECT_DOUBLE_EQ(bend, 10.0 - epsilon);

    // A last note reaching the part's end: every reset lands at the end.
    auto full = newPart(10.0);
    put(*full, new MMidiController(1, 50), 1.0);
    put(*full, new MMidiNote(60, 90), 8.0)->setLength(2.0);
    ASSERT_TRUE(MMidiPartFunctions::insertResetEvents(*full, nullptr));
    IPtr<MAccessor> all = full->getNode()->newAccessor(MLockMode::kRead);
    all->first();
    int32_t resets = 0;
    while (MEvent* event = all->next()) {
        auto* midi = castTo<MMidiEvent>(event);
        if (midi && midi->getMidiStatus() == 176 && midi->getData2() == 0) {
            EXPECT_DOUBLE_EQ(event->getStart(), 10.0 - epsilon);
            ++resets;
        }
    }
    EXPECT_EQ(resets, 1);
}

TEST(MidiPartFunctions, ContinuousDataPairsWithTheNoteItFollows)
{
    auto part = newPart();
    MEvent* first = put(*part, new MMidiNote(60, 90), 1.0);
    first->setLength(1.0);
    MEvent* during = put(*part, new MMidiController(1, 5), 1.5);
    MEvent* between = put(*part, new MMidiPitchBend(0, 70), 2.5);
    put(*part, new MMidiController(1, 6), 1.6, 4); // another channel
    MEvent* second = put(*part, new MMidiNote(62, 90), 3.0);
    second->setLength(1.0);
    MEvent* late = put(*part, new MMidiController(1, 7), 3.5);
    PairList pairs;
    ASSERT_TRUE(MMidiPartFunctions::pairContinuousData(*part, pairs, false));
    const std::vector<std::pair<MEvent*, MEvent*>> expected = {
        {first, during}, {second, late}, {first, between}};
    EXPECT_EQ(pairs.m_pairs, expected);
}

TEST(MidiPartFunctions, ARecordedPartStartsUntransposedWithAClearedPreset)
{
    SetupScope setup;
    PMidiSetup::instance().setSwitch(PMidiSetup::kAutoQuantize, true);
    auto part = newPart();
    part->setTransposeValue(5);
    part->getQuantize()->setSwing(0.5);
    part->getQuantize()->setMaxDiff(0.25);
    MMidiPartFunctions::initRecordedPart(*part);
    EXPECT_EQ(part->getTranspose(), 0);
    EXPECT_EQ(part->getQuantize()->getSwing(), 0.0);
    EXPECT_EQ(part->getQuantize()->getMaxDiff(), 0.0);
    EXPECT_EQ(part->getQuantize()->getGrid(), 4);
}

// 4/4 at the root's tempo: a bar is 1920 ticks; two bars of silence are 3840 ticks.
class DissolveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = IPtr<MRoot>::adopt(new MRoot("Project"));
        ASSERT_NE(root->getSignatureTrack(), nullptr);
        ASSERT_NE(root->getTempoTrack(), nullptr);
        track = IPtr<MListNode>::adopt(new MListNode("Track"));
        part = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("Take", TTimeDomain()));
        part->addReference();
        ASSERT_TRUE(track->insert(part.get()));
    }
    double seconds(double ticks) const { return root->getTempoTrack()->ticksToSeconds(ticks); }
    void note(double ticks, double lengthTicks)
    {
        auto* n = put(*part, new MMidiNote(60, 90), seconds(ticks));
        n->setLength(seconds(ticks + lengthTicks) - seconds(ticks));
    }
    IPtr<MRoot> root;
    IPtr<MListNode> track;
    IPtr<MMidiPartEvent> part;
};

TEST_F(DissolveFixture, ASilenceLongerThanTheThresholdStartsANewPart)
{
    part->setLength(seconds(8 * 1920.0));
    note(0.0, 480.0);        // sounds into bar 0; the silence starts at bar 1
    note(6 * 1920.0, 480.0); // bar 6: five bars later
    note(6 * 1920.0 + 960.0, 480.0);
    MContext context(root.get(), track.get());
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(MMidiPartFunctions::dissolveAtSilences(*part, context, *macro, 2));
    macro->execute();
    ASSERT_EQ(track->getCount(), 3); // the source and two new parts
    std::vector<std::pair<double, int32_t>> made;
    IPtr<MAccessor> walk = track->newAccessor(MLockMode::kRead);
    walk->first();
    while (MEvent* event = walk->next())
        if (event != part.get())
            made.emplace_back(event->getStart(), event->getNode()->getCount());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(made[0].first, 0.0, 1e-9);
    EXPECT_EQ(made[0].second, 1);
    EXPECT_NEAR(made[1].first, seconds(6 * 1920.0), 1e-9);
    EXPECT_EQ(made[1].second, 2);
}

TEST_F(DissolveFixture, ASilenceOfExactlyTheThresholdKeepsOnePart)
{
    part->setLength(seconds(4 * 1920.0));
    note(0.0, 480.0);
    note(3 * 1920.0, 480.0); // from bar 1 to bar 3: exactly two bars
    MContext context(root.get(), track.get());
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    EXPECT_FALSE(MMidiPartFunctions::dissolveAtSilences(*part, context, *macro, 2));
    EXPECT_EQ(macro->count(), 0);

    auto empty = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("Empty", TTimeDomain()));
    empty->addReference();
    ASSERT_TRUE(track->insert(empty.get()));
    EXPECT_FALSE(MMidiPartFunctions::dissolveAtSilences(*empty, context, *macro, 2));
    EXPECT_EQ(macro->count(), 0);
}

} // namespace partfunctions_test
