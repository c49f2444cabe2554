// The marker track's edit methods: markers follow inserted and deleted time (moved, stretched,
// shrunk, removed), locked markers refuse, test-only runs collect nothing, and new or placed markers
// are numbered by kind.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkertrackeditmethods.h"
#include "project/mmarkertrackevent.h"
#include "project/mreplacecommand.h"
#include "project/mroot.h"
#include "project/tests/listsfixture.h"

namespace markeredit_test {
namespace {

using Orvantide::IPtr;

// One marker as [start, end] (end == start for a position marker).
struct Mark {
    double start;
    double end;
    bool range;
};
using Marks = std::vector<Mark>;

struct MarkerProject {
    RootPtr root = makeListsRoot();
    MMarkerTrackEvent* track = nullptr;
    MContext rootContext{root.get()};
    IPtr<MContext> context;

    explicit MarkerProject(const Marks& marks)
    {
        track = new MMarkerTrackEvent;
        track->setRoot(root.get());
        EXPECT_TRUE(root->getNode()->insert(track));
        context = IPtr<MContext>::adopt(new MContext(rootContext, track));
        int32_t id = 1;
        for (const Mark& mark : marks) {
            MEvent* marker = mark.range ? static_cast<MEvent*>(new MRangeMarkerEvent(mark.start, mark.end - mark.start, id))
                                        : new MMarkerEvent(mark.start, id);
            ++id;
            EXPECT_TRUE(track->getNode()->insert(marker));
            markers.push_back(marker);
        }
    }
    ~MarkerProject()
    {
        MReplaceCommand::finishPending();
        track->setRoot(nullptr);
    }

    Marks marks() const
    {
        Marks out;
        auto accessor = track->getNode()->newAccessor(MLockMode::kRead);
        accessor->first();
        while (!accessor->isDone())
            if (auto* marker = dynamic_cast<MMarkerEvent*>(accessor->next()))
                out.push_back({marker->getStart(), marker->getStart() + marker->getLength(), !marker->isZeroLength()});
        return out;
    }

    std::vector<MEvent*> markers;
};

MMarkerTrackEditMethods& methods()
{
    return MMarkerTrackEditMethods::instance();
}

void expectMarks(const Marks& actual, const Marks& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << what << " #" << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-9) << what << " #" << i;
        EXPECT_EQ(actual[i].range, expected[i].range) << what << " #" << i;
    }
}

} // namespace

TEST(MarkerEditTime, MarkersFollowInsertedAndDeletedTime)
{
    struct Case {
        const char* what;
        Marks before;
        bool insert;
        double start;
        double length;
        Marks after;
    };
    const Case cases[] = {
        {"insert 4 s at 10 s", {{5, 5, false}, {10, 10, false}, {12, 12, false}}, true, 10, 4,
         {{5, 5, false}, {14, 14, false}, {16, 16, false}}},
        {"insert inside a range", {{8, 12, true}}, true, 10, 4, {{8, 16, true}}},
        {"delete 2 to 6",
         {{1, 5, true}, {4, 9, true}, {4.5, 4.5, false}, {7, 7, false}}, false, 2, 4,
         {{1, 2, true}, {2, 5, true}, {3, 3, false}}},
        {"delete inside a range", {{1, 9, true}}, false, 2, 4, {{1, 5, true}}},
    };
    for (const Case& row : cases) {
        MarkerProject project(row.before);
        MCommandPreparer preparer(project.root.get());
        const bool answer =
            row.insert ? methods().insertTime(preparer, *project.context, MTimeSpan(0, 0, row.start, row.start + row.length),
                                              false, false, {}, nullptr)
                       : methods().deleteTime(preparer, *project.context, row.start, row.length, false, false, {}, nullptr);
        EXPECT_TRUE(answer) << row.what;
        ASSERT_TRUE(preparer.perform(row.what)) << row.what;
        expectMarks(project.marks(), row.after, row.what);
        project.root->getActionProcessor().undo();
        expectMarks(project.marks(), row.before, row.what);
    }
}

TEST(MarkerEditTime, RefusalsAndTestOnlyRunsCollectNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MarkerProject project({{5, 5, false}, {8, 12, true}});
    MContext& context = *project.context;
    for (double length : {0.0, -2.0, nan}) {
        MCommandPreparer preparer(project.root.get());
        EXPECT_FALSE(methods().insertTime(preparer, context, MTimeSpan(0, 0, 10, 10 + length), false, false, {}, nullptr));
        EXPECT_FALSE(methods().deleteTime(preparer, context, 2, length, false, false, {}, nullptr));
        EXPECT_TRUE(preparer.isEmpty());
    }
    struct Case {
        const char* what;
        double start;
        bool insert;
        bool expected;
    };
    const Case cases[] = {
        {"insert before everything", 1, true, true},
        {"insert after everything", 20, true, false},
        {"delete after everything", 20, false, false},
        {"delete over the position marker", 4, false, true},
    };
    for (const Case& row : cases) {
        MCommandPreparer tester(project.root.get());
        const bool answer = row.insert ? methods().insertTime(tester, context, MTimeSpan(0, 0, row.start, row.start + 2),
                                                              true, false, {}, nullptr)
                                       : methods().deleteTime(tester, context, row.start, 2, true, false, {}, nullptr);
        EXPECT_EQ(answer, row.expected) << row.what;
        EXPECT_TRUE(tester.isEmpty()) << row.what;
    }

    project.markers[0]->addFlags(MEvent::kPositionLocked);
    MCommandPreparer moved(project.root.get());
    EXPECT_FALSE(methods().insertTime(moved, context, MTimeSpan(0, 0, 1, 3), false, false, {}, nullptr))
        << "a position-locked marker would have to move";
    project.markers[0]->clearFlags(MEvent::kPositionLocked);
    project.markers[1]->addFlags(MEvent::kOtherLocked);
    MCommandPreparer stretched(project.root.get());
    EXPECT_FALSE(methods().insertTime(stretched, context, MTimeSpan(0, 0, 10, 12), false, false, {}, nullptr))
        << "a locked range would have to stretch";
}

TEST(MarkerEditNumbers, NewAndPlacedMarkersAreNumberedByKind)
{
    MarkerProject project({{5, 5, false}, {8, 12, true}}); // numbers 1 and 2
    MContext& context = *project.context;
    IPtr<MEvent> point = methods().createPart(context, 0);
    IPtr<MEvent> range = methods().createPart(context, 1);
    ASSERT_TRUE(point && range);
    EXPECT_EQ(dynamic_cast<MMarkerEvent*>(point.get())->getMarkerId(), 2) << "1 is taken by a position marker";
    EXPECT_EQ(dynamic_cast<MRangeMarkerEvent*>(range.get())->getMarkerId(), 1) << "range numbers are their own";

    auto copy = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(0.0, 0));
    EXPECT_EQ(methods().moveTo(context, copy.get(), 3.0), copy.get());
    EXPECT_DOUBLE_EQ(copy->getStart(), 3.0);
    EXPECT_EQ(copy->getMarkerId(), 2);
    auto kept = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(0.0, 7));
    EXPECT_TRUE(methods().prepareNewEvent(context, kept.get()));
    EXPECT_EQ(kept->getMarkerId(), 7);

    auto note = IPtr<MEvent>::adopt(new ListsNote(1.0, 1.0));
    EXPECT_FALSE(methods().acceptsEvent(note.get(), context));
    EXPECT_TRUE(methods().acceptsEvent(copy.get(), context));
    EXPECT_FALSE(methods().prepareNewEvent(context, note.get()));
    EXPECT_EQ(methods().moveTo(context, note.get(), 1.0), nullptr);
    EXPECT_FALSE(methods().canSplit(copy.get()));
    EXPECT_FALSE(methods().deleteOverlaps());
    EXPECT_EQ(project.track->editMethods(), &MMarkerTrackEditMethods::instance());
    MContext atRoot(project.root.get());
    EXPECT_FALSE(methods().createPart(atRoot, 0)) << "only a marker track makes markers";
}

} // namespace markeredit_test
