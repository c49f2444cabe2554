// The default edit methods: the time and range operations over a track's events, what they refuse,
// that a test-only run answers exactly whether the real run prepares something, and that one
// perform and one undo give the edit and take it back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "foundation/object/cmlinkedlist.h"
#include "project/barsoperation.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/meditmethods.h"
#include "project/mmacrocommand.h"
#include "project/mreplacecommand.h"
#include "project/mshufflecommands.h"
#include "project/msignaturetrackeditmethods.h"
#include "project/msignaturetrackevent.h"
#include "project/mtimesignatureevent.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackeditmethods.h"
#include "project/mtempotrackevent.h"
#include "project/mtrackaction.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"
#include "project/tests/coretestkit.h"
#include "project/tests/listsfixture.h"

namespace editmethods_test {
namespace {

using Orvantide::IPtr;
using Span = std::pair<double, double>;
using Spans = std::vector<Span>;

// A track of seconds holding events given as [start, end].
struct EditProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MContext rootContext{root.get()};
    MContext context{rootContext, track};

    explicit EditProject(const Spans& spans)
    {
        for (const Span& span : spans)
            events.push_back(addCoreEvent(*track->getNode(), span.first, span.second - span.first));
    }

    // The root's step after an edit's notices: the running replacements let go.
    ~EditProject() { MReplaceCommand::finishPending(); }

    Spans spans() const
    {
        Spans out;
        auto accessor = track->getNode()->newAccessor(MLockMode::kRead);
        accessor->first();
        while (!accessor->isDone())
            if (MEvent* event = accessor->next())
                out.emplace_back(event->getStart(), event->getStart() + event->getLength());
        return out;
    }

    GActionProcessor& history() { return root->getActionProcessor(); }

    std::vector<MEvent*> events;
};

const Spans kFive{{0, 1}, {1.5, 2.5}, {2.2, 2.8}, {2.5, 4}, {5, 6}};

MEditMethods& methods()
{
    return MEditMethods::defaultMethods();
}

void expectSpans(const Spans& actual, const Spans& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << what << " #" << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << what << " #" << i;
    }
}

} // namespace

TEST(EditMethodsTime, OperationsGiveTheirResultAndUndoTakesItBack)
{
    struct Case {
        const char* what;
        bool (*run)(MCommandPreparer&, MContext&);
        Spans expected;
    };
    const Case cases[] = {
        {"delete time [2, 3]",
         [](MCommandPreparer& p, MContext& c) { return methods().deleteTime(p, c, 2.0, 1.0, false, false, {}, nullptr); },
         {{0, 1}, {1.5, 2}, {2, 3}, {4, 5}}},
        {"delete time [2, 3], shifted in the context",
         [](MCommandPreparer& p, MContext& c) { return methods().deleteTime(p, c, 2.0, 1.0, false, true, {}, nullptr); },
         {{0, 1}, {1.5, 2}, {2, 3}, {4, 5}}},
        {"delete range [2, 3] leaves later events in place",
         [](MCommandPreparer& p, MContext& c) { return methods().deleteRange(p, c, 2.0, 1.0, false, {}, false); },
         {{0, 1}, {1.5, 2}, {3, 4}, {5, 6}}},
        {"insert time at 2 for 1",
         [](MCommandPreparer& p, MContext& c) {
             return methods().insertTime(p, c, MTimeSpan(0, 0, 2.0, 3.0), false, false, {}, nullptr);
         },
         {{0, 1}, {1.5, 2}, {3, 3.5}, {3.2, 3.8}, {3.5, 5}, {6, 7}}},
        {"crop to [2, 3]",
         [](MCommandPreparer& p, MContext& c) { return methods().cropToRange(p, c, 2.0, 1.0, false, {}); },
         {{0, 1}, {2, 2.5}, {2.2, 2.8}, {2.5, 3}, {5, 6}}},
        {"split [2, 3]",
         [](MCommandPreparer& p, MContext& c) { return methods().splitRange(p, c, 2.0, 1.0, false, false, {}); },
         {{0, 1}, {1.5, 2}, {2, 2.5}, {2.2, 2.8}, {2.5, 3}, {3, 4}, {5, 6}}},
    };
    for (const Case& row : cases) {
        EditProject project(kFive);
        MCommandPreparer preparer(project.root.get());
        EXPECT_TRUE(row.run(preparer, project.context)) << row.what;
        ASSERT_TRUE(preparer.perform(row.what)) << row.what;
        expectSpans(project.spans(), row.expected, row.what);
        EXPECT_EQ(project.history().countUndo(), 1) << row.what;
        project.history().undo();
        expectSpans(project.spans(), kFive, row.what);
        project.history().redo();
        expectSpans(project.spans(), row.expected, row.what);
    }
}

TEST(EditMethodsTime, DeleteRangeInShuffleModeClosesTheGapOnce)
{
    EditProject project(kFive);
    MCommandPreparer preparer(project.root.get(), nullptr, true);
    ASSERT_TRUE(methods().deleteRange(preparer, project.context, 2.0, 1.0, false, {}, false));
    MMacroCommand* sub = preparer.getSubMacro(false);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->count(), 1);
    auto* shuffle = dynamic_cast<MShuffleMoveVCommand*>(sub->at(0));
    ASSERT_NE(shuffle, nullptr);
    EXPECT_DOUBLE_EQ(shuffle->getFrom(), 2.0);
    EXPECT_DOUBLE_EQ(shuffle->getDistance(), -1.0);
    for (int32_t i = 0; i < preparer.getMacro()->count(); ++i)
        EXPECT_EQ(dynamic_cast<MShuffleMoveCommand*>(preparer.getMacro()->at(i)), nullptr)
            << "the removals themselves do not shuffle";
    EXPECT_TRUE(preparer.isShuffle()) << "the caller's mode is kept";
}

TEST(EditMethodsTime, LockedEventsRefuseInsertTime)
{
    struct Case {
        const char* what;
        int index;
        uint16_t flag;
        bool testAnswer; // the walk meets a movable event before the refusing one
    };
    const Case cases[] = {
        {"locked event across the insertion point", 1, MEvent::kOtherLocked, false},
        {"position-locked event after it", 4, MEvent::kPositionLocked, true},
    };
    for (const Case& row : cases) {
        EditProject project(kFive);
        project.events[static_cast<size_t>(row.index)]->addFlags(row.flag);
        MCommandPreparer preparer(project.root.get());
        EXPECT_FALSE(methods().insertTime(preparer, project.context, MTimeSpan(0, 0, 2.0, 3.0), false, false, {}, nullptr))
            << row.what;
        MCommandPreparer tester(project.root.get());
        EXPECT_EQ(methods().insertTime(tester, project.context, MTimeSpan(0, 0, 2.0, 3.0), true, false, {}, nullptr),
                  row.testAnswer)
            << row.what;
        EXPECT_TRUE(tester.isEmpty()) << row.what;
    }
}

TEST(EditMethodsTime, TestOnlyAnswersWhetherTheRealRunPreparesSomething)
{
    using Op = bool (*)(MCommandPreparer&, MContext&, bool test, double start, double length);
    const std::pair<const char*, Op> operations[] = {
        {"insertTime", [](MCommandPreparer& p, MContext& c, bool t, double s, double l) {
             return methods().insertTime(p, c, MTimeSpan(0, 0, s, s + l), t, false, {}, nullptr);
         }},
        {"deleteTime", [](MCommandPreparer& p, MContext& c, bool t, double s, double l) {
             return methods().deleteTime(p, c, s, l, t, false, {}, nullptr);
         }},
        {"deleteRange", [](MCommandPreparer& p, MContext& c, bool t, double s, double l) {
             return methods().deleteRange(p, c, s, l, t, {}, false);
         }},
        {"splitRange", [](MCommandPreparer& p, MContext& c, bool t, double s, double l) {
             return methods().splitRange(p, c, s, l, t, false, {});
         }},
    };
    const Span ranges[] = {{2.0, 1.0}, {7.0, 1.0}, {4.2, 0.5}, {0.0, 2.0}, {2.0, 0.0}, {6.5, 0.2}};
    for (const auto& [name, op] : operations)
        for (const Span& range : ranges) {
            EditProject project({{1, 2}, {3, 4}, {5, 6}});
            MCommandPreparer tester(project.root.get());
            const bool answer = op(tester, project.context, true, range.first, range.second);
            EXPECT_TRUE(tester.isEmpty()) << name;
            MCommandPreparer real(project.root.get());
            (void)op(real, project.context, false, range.first, range.second);
            EXPECT_EQ(answer, !real.isEmpty()) << name << " at " << range.first << " for " << range.second;
        }
}

TEST(EditMethodsTime, EmptyOrInvalidSpansPrepareNothing)
{
    EditProject project(kFive);
    MCommandPreparer preparer(project.root.get());
    MContext& c = project.context;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double length : {0.0, -1.0, nan, inf}) {
        EXPECT_FALSE(methods().insertTime(preparer, c, MTimeSpan(0, 0, 2.0, 2.0 + length), false, false, {}, nullptr));
        EXPECT_FALSE(methods().deleteTime(preparer, c, 2.0, length, false, false, {}, nullptr));
        EXPECT_FALSE(methods().deleteRange(preparer, c, 2.0, length, false, {}, false));
        EXPECT_FALSE(methods().cropToRange(preparer, c, 2.0, length, false, {}));
    }
    EXPECT_FALSE(methods().splitRange(preparer, c, 2.0, -1.0, false, false, {}));
    EXPECT_FALSE(methods().splitRange(preparer, c, 2.0, nan, false, false, {}));
    EXPECT_FALSE(methods().splitRange(preparer, c, nan, 0.0, false, false, {}));
    EXPECT_FALSE(methods().deleteTime(preparer, c, -inf, 1.0, false, false, {}, nullptr));
    EXPECT_TRUE(preparer.isEmpty());
}

TEST(EditMethodsSplit, ZeroLengthSplitsEverySpanningEventOnce)
{
    EditProject project({{0, 4}, {1, 3}, {2.5, 5}, {3, 6}});
    MCommandPreparer preparer(project.root.get());
    ASSERT_TRUE(methods().splitRange(preparer, project.context, 2.0, 0.0, false, false, {}));
    EXPECT_EQ(preparer.getMacro()->count(), 2);
    ASSERT_TRUE(preparer.perform("Split"));
    expectSpans(project.spans(), {{0, 2}, {1, 2}, {2, 4}, {2, 3}, {2.5, 5}, {3, 6}}, "split at 2");
}

TEST(EditMethodsSplit, SelectedOnlyAndLockedEventsStayWhole)
{
    EditProject project({{0, 4}, {1, 3}, {1.5, 2.5}});
    project.events[0]->addFlags(MEvent::kSelected);
    project.events[2]->addFlags(MEvent::kOtherLocked | MEvent::kSelected);
    MCommandPreparer preparer(project.root.get());
    ASSERT_TRUE(methods().splitRange(preparer, project.context, 2.0, 0.0, false, true, {}));
    ASSERT_TRUE(preparer.perform("Split"));
    expectSpans(project.spans(), {{0, 2}, {1, 3}, {1.5, 2.5}, {2, 4}}, "only the selected, unlocked one");
}

TEST(EditMethodsEvents, MoveOrSizeAndShorten)
{
    struct Case {
        const char* what;
        int32_t flags;
        double seconds;
        bool prepared;
        Span expected;
    };
    const Case cases[] = {
        {"move start to the current start", 0, 2.0, false, {2, 4}},
        {"move start", 0, 3.0, true, {3, 5}},
        {"move end", MEditMethods::kAtEnd, 5.0, true, {3, 5}},
        {"size start", MEditMethods::kSize, 2.5, true, {2.5, 4}},
        {"size end", MEditMethods::kSize | MEditMethods::kAtEnd, 6.0, true, {2, 6}},
        {"size end to the current end", MEditMethods::kSize | MEditMethods::kAtEnd, 4.0, false, {2, 4}},
        {"stretch: the base does not stretch", MEditMethods::kStretch, 3.0, false, {2, 4}},
    };
    for (const Case& row : cases) {
        EditProject project({{2, 4}});
        MCommandPreparer preparer(project.root.get());
        EXPECT_EQ(methods().moveOrSize(row.flags, project.events[0], project.context, preparer, row.seconds),
                  row.prepared)
            << row.what;
        EXPECT_EQ(preparer.isEmpty(), !row.prepared) << row.what;
        (void)preparer.perform(row.what);
        expectSpans(project.spans(), {row.expected}, row.what);
    }

    EditProject project({{2, 4}});
    MCommandPreparer preparer(project.root.get());
    MEvent* event = project.events[0];
    EXPECT_FALSE(methods().shortenTo(preparer, true, event, project.context, 1.0, false)) << "would lengthen";
    EXPECT_FALSE(methods().shortenTo(preparer, false, event, project.context, 5.0, false)) << "would lengthen";
    EXPECT_TRUE(methods().shortenTo(preparer, true, event, project.context, 2.5, true));
    EXPECT_TRUE(preparer.isEmpty()) << "test only";
    EXPECT_TRUE(methods().shortenTo(preparer, false, event, project.context, 3.5, false));
    ASSERT_TRUE(preparer.perform("Shorten"));
    expectSpans(project.spans(), {{2, 3.5}}, "shortened at the end");
}

TEST(EditMethodsEvents, MuteDeleteAndTheBaseAnswers)
{
    EditProject project({{0, 1}, {2, 3}});
    MEvent* free = project.events[0];
    MEvent* locked = project.events[1];
    locked->addFlags(MEvent::kOtherLocked);
    MCommandPreparer preparer(project.root.get());
    EXPECT_FALSE(methods().setMuted(preparer, project.context, locked, true));
    EXPECT_FALSE(methods().deleteEvent(preparer, project.context, locked));
    EXPECT_TRUE(preparer.isEmpty());
    EXPECT_TRUE(methods().setMuted(preparer, project.context, free, true));
    ASSERT_TRUE(preparer.perform("Mute"));
    EXPECT_TRUE(free->hasFlag(MEvent::kMuted));

    EXPECT_EQ(free->editMethods(), &MEditMethods::defaultMethods()) << "plain events answer the default table";
    EXPECT_FALSE(methods().canSplit(locked));
    EXPECT_TRUE(methods().canSplit(free));
    EXPECT_FALSE(methods().canMakeUnique(free)) << "no content";
    EXPECT_FALSE(methods().makeUnique(preparer, project.context, free));
    CmLinkedList one;
    one.add(free);
    EXPECT_FALSE(methods().glueEvents(preparer, one, &project.context));
    EXPECT_FALSE(methods().deleteOverlaps()) << "no preference installed";
    EXPECT_EQ(methods().moveTo(project.context, &one, 3.0), nullptr) << "not an event";
    EXPECT_EQ(methods().moveTo(project.context, free, 3.0), free);
    EXPECT_DOUBLE_EQ(free->getStart(), 3.0);
}

TEST(EditMethodsPreferences, ReadThroughTheInstalledBytes)
{
    uint8_t overlaps = 1;
    uint8_t partName = 0;
    uint8_t follows = 0;
    MEditMethods::installPreferences(&overlaps, &partName, &follows);
    EXPECT_TRUE(MEditMethods::defaultMethods().deleteOverlaps());
    EXPECT_FALSE(MEditMethods::partNameToTrack());
    MEditMethods::setAutomationFollowsEvents(true);
    EXPECT_EQ(follows, 1);
    EXPECT_TRUE(MEditMethods::automationFollowsEvents());
    MEditMethods::installPreferences(nullptr, nullptr, nullptr);
    EXPECT_FALSE(MEditMethods::defaultMethods().deleteOverlaps());
    MEditMethods::setAutomationFollowsEvents(true); // nothing to write through
    EXPECT_FALSE(MEditMethods::automationFollowsEvents());
}

TEST(EditMethodsClone, ClonesIntoACountingOrOwningListAndRefusesAPlainOne)
{
    EditProject project({{0, 1}, {2, 3}});
    CmLinkedList source;
    for (MEvent* event : project.events)
        source.add(event);
    CmLinkedList counted;
    ASSERT_TRUE(counted.setOwnership(CmContainer::kCounted));
    ASSERT_TRUE(methods().cloneEvents(project.root.get(), source, counted, 0));
    ASSERT_EQ(counted.count(), 2);
    EXPECT_NE(counted.at(0), project.events[0]);
    EXPECT_DOUBLE_EQ(dynamic_cast<MEvent*>(counted.at(1))->getStart(), 2.0);
    CmLinkedList plain;
    EXPECT_FALSE(methods().cloneEvents(project.root.get(), source, plain, 0));
    EXPECT_EQ(plain.count(), 0);
}

TEST(TrackActions, EveryUnlockedTrackDoesItsShare)
{
    struct Case {
        const char* what;
        bool lockAll;
        bool blockFirst; // the first track refuses: a position-locked event after the insertion point
        bool testOnly;
        bool expected;
        std::vector<double> firstStarts; // per track, the start of its one event afterwards
    };
    const Case cases[] = {
        {"insert: the locked track stays", false, false, false, true, {6, 5, 6}},
        {"test only: possible, nothing prepared", false, false, true, true, {5, 5, 5}},
        {"every track locked: nothing applies", true, false, false, false, {5, 5, 5}},
        {"every track locked, tested", true, false, true, false, {5, 5, 5}},
        {"a refusing track stops the walk", false, true, false, false, {5, 5, 5}},
    };
    for (const Case& row : cases) {
        RootPtr root = makeListsRoot();
        std::vector<MTrackEvent*> tracks;
        for (int i = 0; i < 3; ++i) {
            tracks.push_back(addListsTrack(root->getNode(), root.get()));
            addCoreEvent(*tracks.back()->getNode(), 5.0, 1.0);
        }
        tracks[1]->addFlags(MEvent::kOtherLocked);
        if (row.lockAll)
            for (MTrackEvent* track : tracks)
                track->addFlags(MEvent::kOtherLocked);
        if (row.blockFirst)
            tracks[0]->getNode()->getAt(0)->addFlags(MEvent::kPositionLocked);
        MContext rootContext(root.get());
        MCommandPreparer preparer(root.get());
        MInsertTimeAction action(&preparer, 2.0, 1.0, row.testOnly);
        EXPECT_EQ(action.run(root->getNode(), rootContext), row.expected) << row.what;
        if (row.testOnly) {
            EXPECT_TRUE(preparer.isEmpty()) << row.what;
        }
        if (row.expected && !row.testOnly) {
            ASSERT_TRUE(preparer.perform(row.what)) << row.what;
        }
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_DOUBLE_EQ(tracks[i]->getNode()->getAt(0)->getStart(), row.firstStarts[i]) << row.what << " #" << i;
        MReplaceCommand::finishPending();
    }
}

TEST(TrackActions, EachKindCallsItsEditMethod)
{
    struct Case {
        const char* what;
        int kind;
        Spans expected;
    };
    const Case cases[] = {
        {"delete time", 0, {{0, 1}, {1.5, 2}, {2, 3}, {4, 5}}},
        {"delete range", 1, {{0, 1}, {1.5, 2}, {3, 4}, {5, 6}}},
        {"split range", 2, {{0, 1}, {1.5, 2}, {2, 2.5}, {2.2, 2.8}, {2.5, 3}, {3, 4}, {5, 6}}},
    };
    for (const Case& row : cases) {
        EditProject project(kFive);
        MCommandPreparer preparer(project.root.get());
        bool result = false;
        if (row.kind == 0) {
            MDeleteTimeAction action(&preparer, 2.0, 1.0, false);
            result = action.run(project.root->getNode(), project.rootContext);
        } else if (row.kind == 1) {
            MDeleteRangeAction action(&preparer, 2.0, 1.0, false);
            result = action.run(project.root->getNode(), project.rootContext);
        } else {
            MSplitRangeAction action(&preparer, 2.0, 1.0, false);
            result = action.run(project.root->getNode(), project.rootContext);
        }
        EXPECT_TRUE(result) << row.what;
        ASSERT_TRUE(preparer.perform(row.what)) << row.what;
        expectSpans(project.spans(), row.expected, row.what);
    }
}

namespace {

struct Tempo {
    double ticks;
    float bpm;
    int32_t type;
    bool operator==(const Tempo& other) const
    {
        return std::fabs(ticks - other.ticks) < 1e-6 && std::fabs(bpm - other.bpm) < 1e-3f && type == other.type;
    }
};
using Tempi = std::vector<Tempo>;

std::ostream& operator<<(std::ostream& out, const Tempo& tempo)
{
    return out << "{" << tempo.ticks << ", " << tempo.bpm << ", " << tempo.type << "}";
}

// A tempo track in a project, its node over the tempo track and a 4/4 signature track.
struct TempoProject {
    RootPtr root = makeListsRoot();
    IPtr<MTempoTrackEvent> tempo = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
    IPtr<MSignatureTrackEvent> signature = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));

    explicit TempoProject(const Tempi& changes)
    {
        for (const Tempo& change : changes)
            EXPECT_TRUE(tempo->setTempoAt(change.ticks, change.bpm, change.type));
        tempo->setRoot(root.get());
        tempo->getNode()->setDomain(TTimeDomain(static_cast<Orvantide::ITempoTrack*>(tempo.get()),
                                                static_cast<Orvantide::ISignatureTrack*>(signature.get())));
    }
    ~TempoProject()
    {
        MReplaceCommand::finishPending();
        tempo->getNode()->setDomain(TTimeDomain());
        tempo->setRoot(nullptr);
    }

    MContext context() const { return MContext(root.get(), tempo->getNode()); }

    Tempi events() const
    {
        Tempi out;
        MDataNode* node = tempo->getNode();
        for (int32_t i = 0; i < node->getCount(); ++i)
            if (auto* event = dynamic_cast<MTempoEvent*>(node->getAt(i)))
                out.push_back({event->getStart(), event->getTempo(), event->getType()});
        return out;
    }
};

} // namespace

TEST(TempoEditMethods, InsertedTimeInsideARampRunsAtTheTempoItHadThere)
{
    TempoProject project({{1920, 180.0f, MTempoEvent::kRamp}});
    const Tempi before = project.events();
    MContext context = project.context();
    const double s = context.toSeconds(960.0);
    const float tempoThere = project.tempo->getTempoAtTicks(960.0);
    const float earlier = project.tempo->getTempoAtTicks(480.0);
    const double inserted = context.fromSeconds(s + 1.0) - 960.0;
    MCommandPreparer preparer(project.root.get());
    ASSERT_TRUE(MTempoTrackEditMethods::instance().insertTime(preparer, context, MTimeSpan(0, 0, s, s + 1.0), false,
                                                              false, {}, nullptr));
    ASSERT_TRUE(preparer.perform("Insert Time"));
    const Tempi expected{{0, 120.0f, MTempoEvent::kJump},
                         {960, tempoThere, MTempoEvent::kRamp},
                         {960 + inserted, tempoThere, MTempoEvent::kJump},
                         {1920 + inserted, 180.0f, MTempoEvent::kRamp}};
    EXPECT_EQ(project.events(), expected);
    EXPECT_NEAR(project.tempo->getTempoAtTicks(480.0), earlier, 1e-3) << "the ramp keeps its shape before";
    EXPECT_NEAR(project.tempo->getTempoAtTicks(960.0 + inserted / 2), tempoThere, 1e-3) << "constant inside";
    project.root->getActionProcessor().undo();
    EXPECT_EQ(project.events(), before);
}

TEST(TempoEditMethods, DeletedTimeHandsOnTheTempoAtItsEnd)
{
    struct Case {
        const char* what;
        double from;
        double to;
        Tempi expected;
    };
    const Case cases[] = {
        {"from 0: the first event takes the tempo", 0, 1440,
         {{0, 90.0f, MTempoEvent::kJump}, {480, 150.0f, MTempoEvent::kJump}}},
        {"across a jump: a jump at the start", 480, 1440,
         {{0, 120.0f, MTempoEvent::kJump}, {480, 90.0f, MTempoEvent::kJump}, {960, 150.0f, MTempoEvent::kJump}}},
    };
    for (const Case& row : cases) {
        TempoProject project({{960, 90.0f, MTempoEvent::kJump}, {1920, 150.0f, MTempoEvent::kJump}});
        const Tempi before = project.events();
        MContext context = project.context();
        const double s = context.toSeconds(row.from);
        const double length = context.toSeconds(row.to) - s;
        MCommandPreparer tester(project.root.get());
        EXPECT_TRUE(MTempoTrackEditMethods::instance().deleteTime(tester, context, s, length, true, false, {}, nullptr));
        EXPECT_TRUE(tester.isEmpty());
        MCommandPreparer preparer(project.root.get());
        ASSERT_TRUE(MTempoTrackEditMethods::instance().deleteTime(preparer, context, s, length, false, false, {}, nullptr));
        ASSERT_TRUE(preparer.perform(row.what));
        EXPECT_EQ(project.events(), row.expected) << row.what;
        project.root->getActionProcessor().undo();
        EXPECT_EQ(project.events(), before) << row.what;
    }
}

TEST(TempoEditMethods, TheFirstEventStaysAndEmptySpansDoNothing)
{
    TempoProject project({});
    MContext context = project.context();
    MTempoTrackEditMethods& methods = MTempoTrackEditMethods::instance();
    MCommandPreparer preparer(project.root.get());
    EXPECT_FALSE(methods.insertTime(preparer, context, MTimeSpan(0, 0, 0.0, 1.0), true, false, {}, nullptr))
        << "only the first event: nothing would move";
    EXPECT_FALSE(methods.deleteTime(preparer, context, 0.0, 1.0, true, false, {}, nullptr));
    EXPECT_FALSE(methods.insertTime(preparer, context, MTimeSpan(0, 0, 1.0, 1.0), false, false, {}, nullptr));
    EXPECT_FALSE(methods.deleteTime(preparer, context, 1.0, 0.0, false, false, {}, nullptr));
    EXPECT_TRUE(preparer.isEmpty());
    EXPECT_EQ(project.tempo->editMethods(), &methods);
    GAction process("Edit", "Process Tempo");
    GAction other("Edit", "Other");
    EXPECT_EQ(methods.interpretAction(nullptr, &process, 0), MTempoTrackEditMethods::kProcessTempoAnswer);
    EXPECT_EQ(methods.interpretAction(nullptr, &other, 0), 0);
    EXPECT_FALSE(methods.deleteOverlaps());
}

namespace {

struct Signature {
    int64_t ticks;
    int16_t numerator;
    int16_t denominator;
    bool operator==(const Signature&) const = default;
};
using Signatures = std::vector<Signature>;

std::ostream& operator<<(std::ostream& out, const Signature& signature)
{
    return out << "{" << signature.ticks << ", " << signature.numerator << "/" << signature.denominator << "}";
}

// 4/4 from 0, 3/4 from bar 4 (7680), 4/4 again from bar 8 (13440), at 120 BPM: 960 ticks a second.
struct SignatureProject {
    RootPtr root = makeListsRoot();
    IPtr<MTempoTrackEvent> tempo = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
    IPtr<MSignatureTrackEvent> signature = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));

    SignatureProject()
    {
        signature->setSignatureAt(7680, 3, 4);
        signature->setSignatureAt(13440, 4, 4);
        signature->setRoot(root.get());
        signature->getNode()->setDomain(TTimeDomain(static_cast<Orvantide::ITempoTrack*>(tempo.get()),
                                                    static_cast<Orvantide::ISignatureTrack*>(signature.get())));
    }
    ~SignatureProject()
    {
        MReplaceCommand::finishPending();
        signature->getNode()->setDomain(TTimeDomain());
        signature->setRoot(nullptr);
    }

    MContext context() const { return MContext(root.get(), signature->getNode()); }

    Signatures events() const
    {
        Signatures out;
        MDataNode* node = signature->getNode();
        for (int32_t i = 0; i < node->getCount(); ++i)
            if (auto* event = dynamic_cast<MTimeSignatureEvent*>(node->getAt(i)))
                out.push_back({event->getPosition(), event->getNumerator(), event->getDenominator()});
        return out;
    }
};

constexpr double kTicksPerSecond = 960.0;

} // namespace

TEST(SignatureEditMethods, TimeGoesInAndOutInWholeBars)
{
    const Signatures original{{0, 4, 4}, {7680, 3, 4}, {13440, 4, 4}};
    struct Case {
        const char* what;
        int kind; // 0 insert time, 1 delete time, 2 delete range
        double from;
        double to; // ticks
        bool answer;
        Signatures expected;
    };
    const Case cases[] = {
        {"insert one 4/4 bar at bar 1", 0, 1920, 3840, true, {{0, 4, 4}, {9600, 3, 4}, {15360, 4, 4}}},
        {"insert inside one bar", 0, 2000, 2096, false, original},
        {"delete bar 1", 1, 1920, 3840, true, {{0, 4, 4}, {5760, 3, 4}, {11520, 4, 4}}},
        {"delete bar 3 and the first 3/4 bar: 3/4 continues", 1, 5760, 9120, true,
         {{0, 4, 4}, {5760, 3, 4}, {10080, 4, 4}}},
        {"erase the 3/4: the later bars keep their count", 2, 5760, 9120, true, {{0, 4, 4}, {15360, 4, 4}}},
    };
    MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
    for (const Case& row : cases) {
        SignatureProject project;
        ASSERT_EQ(project.events(), original);
        MContext context = project.context();
        const double s = row.from / kTicksPerSecond;
        const double length = (row.to - row.from) / kTicksPerSecond;
        const auto* published = &project.signature->getPublisher().current();
        MCommandPreparer preparer(project.root.get());
        bool answer = false;
        if (row.kind == 0)
            answer = methods.insertTime(preparer, context, MTimeSpan(0, 0, s, s + length), false, false, {}, nullptr);
        else if (row.kind == 1)
            answer = methods.deleteTime(preparer, context, s, length, false, false, {}, nullptr);
        else
            answer = methods.deleteRange(preparer, context, s, length, false, {}, false);
        EXPECT_EQ(answer, row.answer) << row.what;
        EXPECT_EQ(&project.signature->getPublisher().current(), published)
            << row.what << ": measuring publishes nothing";
        EXPECT_EQ(project.events(), original) << row.what << ": nothing changes before the perform";
        if (preparer.isEmpty())
            continue;
        ASSERT_TRUE(preparer.perform(row.what));
        EXPECT_EQ(project.events(), row.expected) << row.what;
        project.root->getActionProcessor().undo();
        EXPECT_EQ(project.events(), original) << row.what << ": undone";
    }
}

TEST(SignatureEditMethods, TestOnlyAndBadSpans)
{
    SignatureProject project;
    MContext context = project.context();
    MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
    MCommandPreparer preparer(project.root.get());
    EXPECT_TRUE(methods.deleteTime(preparer, context, 1.0, 1.0, true, false, {}, nullptr));
    EXPECT_FALSE(methods.deleteTime(preparer, context, 20.0, 1.0, true, false, {}, nullptr)) << "nothing after";
    EXPECT_TRUE(methods.insertTime(preparer, context, MTimeSpan(0, 0, 2.0, 4.0), true, false, {}, nullptr));
    EXPECT_TRUE(methods.deleteRange(preparer, context, 6.0, 3.5, true, {}, false));
    EXPECT_FALSE(methods.deleteRange(preparer, context, 0.0, 1.0, true, {}, false)) << "the first stays";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double length : {0.0, -1.0, nan}) {
        EXPECT_FALSE(methods.deleteTime(preparer, context, 1.0, length, false, false, {}, nullptr));
        EXPECT_FALSE(methods.deleteRange(preparer, context, 1.0, length, false, {}, false));
        EXPECT_FALSE(methods.insertTime(preparer, context, MTimeSpan(0, 0, 1.0, 1.0 + length), false, false, {}, nullptr));
    }
    EXPECT_TRUE(preparer.isEmpty());
    EXPECT_EQ(project.signature->editMethods(), &methods);
    EXPECT_FALSE(methods.deleteOverlaps());
}

TEST(SignatureEditMethods, BarOperationsWriteTheNewBarsSignature)
{
    const Signatures original{{0, 4, 4}, {7680, 3, 4}, {13440, 4, 4}};
    struct Case {
        const char* what;
        bool viaDelete; // replace mode reaches insertTime through deleteTime
        BarsOperation::Mode mode;
        int32_t firstBar;
        int32_t endBar;
        double from;
        double to; // ticks of the span handed over
        Signatures expected;
    };
    const Case cases[] = {
        {"two bars of 3/4 inserted at bar 2", false, BarsOperation::kInsert, 2, 4, 3840, 6720,
         {{0, 4, 4}, {3840, 3, 4}, {6720, 4, 4}, {10560, 3, 4}, {16320, 4, 4}}},
        {"bars 1 and 2 replaced by 3/4", false, BarsOperation::kReplace, 1, 3, 1920, 960,
         {{0, 4, 4}, {1920, 3, 4}, {4800, 4, 4}, {6720, 3, 4}, {12480, 4, 4}}},
        {"the same through delete time", true, BarsOperation::kReplace, 1, 3, 1920, 960,
         {{0, 4, 4}, {1920, 3, 4}, {4800, 4, 4}, {6720, 3, 4}, {12480, 4, 4}}},
    };
    for (const Case& row : cases) {
        SignatureProject project;
        MContext context = project.context();
        BarsOperation bars(row.firstBar, row.endBar, 3, 4, row.mode);
        const double s = row.from / kTicksPerSecond;
        const double e = row.to / kTicksPerSecond;
        MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
        MCommandPreparer tester(project.root.get());
        EXPECT_TRUE(methods.insertTime(tester, context, MTimeSpan(0, 0, s, e), true, false, {}, &bars)) << row.what;
        EXPECT_TRUE(tester.isEmpty()) << row.what;
        MCommandPreparer preparer(project.root.get());
        const bool answer = row.viaDelete ? methods.deleteTime(preparer, context, s, s - e, false, false, {}, &bars)
                                          : methods.insertTime(preparer, context, MTimeSpan(0, 0, s, e), false, false,
                                                               {}, &bars);
        EXPECT_TRUE(answer) << row.what;
        ASSERT_TRUE(preparer.perform(row.what));
        EXPECT_EQ(project.events(), row.expected) << row.what;
        project.root->getActionProcessor().undo();
        EXPECT_EQ(project.events(), original) << row.what << ": undone";
    }
    SignatureProject project;
    MContext context = project.context();
    BarsOperation refused(2, 1, 3, 4, BarsOperation::kInsert);
    MCommandPreparer preparer(project.root.get());
    EXPECT_FALSE(MSignatureTrackEditMethods::instance().insertTime(preparer, context, MTimeSpan(0, 0, 1.0, 2.0), false,
                                                                   false, {}, &refused))
        << "an end bar before the first";
    BarsOperation noBar(1, 2, 0, 4, BarsOperation::kInsert);
    EXPECT_FALSE(MSignatureTrackEditMethods::instance().insertTime(preparer, context, MTimeSpan(0, 0, 1.0, 2.0), false,
                                                                   false, {}, &noBar))
        << "a signature that gives no bar";
    EXPECT_TRUE(preparer.isEmpty());
}


namespace {

// Copies ticks [from, to) of the tempo track; null when the copy is refused.
IPtr<MTransferTrack> copyTempi(TempoProject& project, double from, double to)
{
    MContext context = project.context();
    const double s = context.toSeconds(from);
    return MTempoTrackEditMethods::instance().copyRange(context, s, context.toSeconds(to) - s, 0, 0);
}

Tempi tempiOf(const MTransferTrack& row)
{
    Tempi out;
    for (const auto& event : row.getEvents())
        if (auto* tempo = dynamic_cast<MTempoEvent*>(event.get()))
            out.push_back({tempo->getStart(), tempo->getTempo(), tempo->getType()});
    return out;
}

} // namespace

TEST(TempoEditMethods, ACopiedRangeOpensWithTheTempoInForceAtItsStart)
{
    TempoProject project({{960, 90.0f, MTempoEvent::kJump}, {1920, 150.0f, MTempoEvent::kRamp}});
    IPtr<MTransferTrack> between = copyTempi(project, 480, 1920);
    ASSERT_TRUE(between);
    EXPECT_EQ(tempiOf(*between), (Tempi{{0, 120.0f, MTempoEvent::kJump}, {480, 90.0f, MTempoEvent::kJump}}))
        << "the event at the end stays out";
    IPtr<MTransferTrack> onEvent = copyTempi(project, 960, 2880);
    ASSERT_TRUE(onEvent);
    EXPECT_EQ(tempiOf(*onEvent), (Tempi{{0, 90.0f, MTempoEvent::kJump}, {960, 150.0f, MTempoEvent::kRamp}}));
    IPtr<MTransferTrack> fromZero = copyTempi(project, 0, 480);
    ASSERT_TRUE(fromZero);
    ASSERT_EQ(fromZero->getEvents().size(), 1u);
    EXPECT_FALSE(fromZero->getEvents().front()->hasFlag(MEvent::kPermanent)) << "a copied first event pastes freely";
}

TEST(TempoEditMethods, PastedTempiReplaceOrPushLaterOnesAndTheOldTempoResumes)
{
    const Tempi original{{0, 120.0f, MTempoEvent::kJump}, {960, 90.0f, MTempoEvent::kJump},
                         {1920, 150.0f, MTempoEvent::kJump}};
    struct Case {
        const char* what;
        int32_t flags;
        double from;
        double to;
        Tempi expected;
    };
    // The row pasted: 120 BPM, then 90 BPM after 480 ticks (ticks 480 to 1440 of the original).
    const Case cases[] = {
        {"replace after the last change: 150 resumes at the end", 0, 2880, 3840,
         {{0, 120.0f, MTempoEvent::kJump}, {960, 90.0f, MTempoEvent::kJump}, {1920, 150.0f, MTempoEvent::kJump},
          {2880, 120.0f, MTempoEvent::kJump}, {3360, 90.0f, MTempoEvent::kJump}, {3840, 150.0f, MTempoEvent::kJump}}},
        {"replace over a change: it goes, the tempo at the end resumes", 0, 480, 1440,
         {{0, 120.0f, MTempoEvent::kJump}, {480, 120.0f, MTempoEvent::kJump}, {960, 90.0f, MTempoEvent::kJump},
          {1440, 90.0f, MTempoEvent::kJump}, {1920, 150.0f, MTempoEvent::kJump}}},
        {"insert at 0: the first event takes the pasted tempo, the old one resumes", 0x1, 0, 960,
         {{0, 120.0f, MTempoEvent::kJump}, {480, 90.0f, MTempoEvent::kJump}, {960, 120.0f, MTempoEvent::kJump},
          {1920, 90.0f, MTempoEvent::kJump}, {2880, 150.0f, MTempoEvent::kJump}}},
        {"insert on a change: it moves to the end and resumes itself", 0x1, 960, 1920,
         {{0, 120.0f, MTempoEvent::kJump}, {960, 120.0f, MTempoEvent::kJump}, {1440, 90.0f, MTempoEvent::kJump},
          {1920, 90.0f, MTempoEvent::kJump}, {2880, 150.0f, MTempoEvent::kJump}}},
    };
    for (const Case& row : cases) {
        TempoProject project({{960, 90.0f, MTempoEvent::kJump}, {1920, 150.0f, MTempoEvent::kJump}});
        ASSERT_EQ(project.events(), original);
        IPtr<MTransferTrack> copied = copyTempi(project, 480, 1440);
        ASSERT_TRUE(copied);
        MContext context = project.context();
        MRangePair span;
        span.ticks.set(row.from, row.to);
        MCommandPreparer preparer(project.root.get());
        ASSERT_TRUE(MTempoTrackEditMethods::instance().pasteTransfer(preparer, context, copied.get(), span, row.flags, 0))
            << row.what;
        EXPECT_EQ(project.events(), original) << row.what << ": nothing before the perform";
        ASSERT_TRUE(preparer.perform(row.what));
        EXPECT_EQ(project.events(), row.expected) << row.what;
        project.root->getActionProcessor().undo();
        EXPECT_EQ(project.events(), original) << row.what << ": undone";
    }
    TempoProject project({});
    IPtr<MTransferTrack> copied = copyTempi(project, 0, 960);
    ASSERT_TRUE(copied);
    MContext context = project.context();
    MRangePair span;
    span.ticks.set(0, 960);
    MCommandPreparer preparer(project.root.get());
    MTempoTrackEditMethods& methods = MTempoTrackEditMethods::instance();
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, copied.get(), span, 0x800, 0)) << "events skipped";
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, nullptr, span, 0, 0));
    span.ticks.set(-std::numeric_limits<double>::infinity(), 960);
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, copied.get(), span, 0, 0));
    EXPECT_TRUE(preparer.isEmpty());
}

namespace {

Signatures signaturesOf(const MTransferTrack& row)
{
    Signatures out;
    for (const auto& event : row.getEvents())
        if (auto* signature = dynamic_cast<MTimeSignatureEvent*>(event.get()))
            out.push_back({signature->getPosition(), signature->getNumerator(), signature->getDenominator()});
    return out;
}

} // namespace

TEST(SignatureEditMethods, CopiedBarsOpenWithTheSignatureInForce)
{
    SignatureProject project;
    MContext context = project.context();
    MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
    IPtr<MTransferTrack> across = methods.copyRange(context, 5760 / kTicksPerSecond, 3360 / kTicksPerSecond, 0, 0);
    ASSERT_TRUE(across);
    EXPECT_EQ(signaturesOf(*across), (Signatures{{0, 4, 4}, {1920, 3, 4}}));
    IPtr<MTransferTrack> threeFour = methods.copyRange(context, 7680 / kTicksPerSecond, 5760 / kTicksPerSecond, 0, 0);
    ASSERT_TRUE(threeFour);
    EXPECT_EQ(signaturesOf(*threeFour), (Signatures{{0, 3, 4}})) << "the signature at the end stays out";
    EXPECT_FALSE(methods.copyRange(context, 1.0, -1.0, 0, 0));
}

TEST(SignatureEditMethods, PastedBarsLandOnBarLinesAndTheOldSignatureResumes)
{
    const Signatures original{{0, 4, 4}, {7680, 3, 4}, {13440, 4, 4}};
    struct Case {
        const char* what;
        int32_t flags;
        double from;
        double to;
        Signatures expected;
    };
    // The row pasted: four bars of 3/4 (ticks 7680 to 13440 of the original).
    const Case cases[] = {
        {"insert near bars 1 to 4: snapped, later bars pushed back, 4/4 resumes", 0x1, 2000, 7600,
         {{0, 4, 4}, {1920, 3, 4}, {7680, 4, 4}, {13440, 3, 4}, {19200, 4, 4}}},
        {"replace bars 1 to 4: the 3/4 already there continues", 0, 1920, 7680,
         {{0, 4, 4}, {1920, 3, 4}, {13440, 4, 4}}},
        {"replace from 0: the first signature changes, 4/4 resumes", 0, 0, 5760,
         {{0, 3, 4}, {5760, 4, 4}, {7680, 3, 4}, {13440, 4, 4}}},
    };
    MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
    for (const Case& row : cases) {
        SignatureProject project;
        ASSERT_EQ(project.events(), original);
        MContext context = project.context();
        IPtr<MTransferTrack> copied = methods.copyRange(context, 7680 / kTicksPerSecond, 5760 / kTicksPerSecond, 0, 0);
        ASSERT_TRUE(copied);
        MRangePair span;
        span.ticks.set(row.from, row.to);
        MCommandPreparer preparer(project.root.get());
        ASSERT_TRUE(methods.pasteTransfer(preparer, context, copied.get(), span, row.flags, 0)) << row.what;
        EXPECT_EQ(project.events(), original) << row.what << ": nothing before the perform";
        ASSERT_TRUE(preparer.perform(row.what));
        EXPECT_EQ(project.events(), row.expected) << row.what;
        project.root->getActionProcessor().undo();
        EXPECT_EQ(project.events(), original) << row.what << ": undone";
    }
    SignatureProject project;
    MContext context = project.context();
    IPtr<MTransferTrack> copied = methods.copyRange(context, 0.0, 2.0, 0, 0);
    ASSERT_TRUE(copied);
    MRangePair span;
    span.ticks.set(1920, 3840);
    MCommandPreparer preparer(project.root.get());
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, copied.get(), span, 0x800, 0));
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, nullptr, span, 0, 0));
    span.ticks.set(std::numeric_limits<double>::quiet_NaN(), 3840);
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, copied.get(), span, 0, 0));
    MTransferTrack foreign;
    auto tempo = IPtr<MTempoEvent>::adopt(new MTempoEvent(0.0, 90.0f, MTempoEvent::kJump));
    foreign.addEvent(tempo.get());
    span.ticks.set(1920, 3840);
    EXPECT_FALSE(methods.pasteTransfer(preparer, context, &foreign, span, 0, 0)) << "no signature in the row";
    EXPECT_TRUE(preparer.isEmpty());
}

} // namespace editmethods_test
