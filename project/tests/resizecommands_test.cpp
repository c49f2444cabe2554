// Resizing an object's edges through the preparer: what each of the four edge moves does to start,
// length and offset, how shuffle mode moves what follows, that undo restores everything, and that
// a content measured in another unit keeps its end in place.

#include <gtest/gtest.h>

#include <vector>

#include "project/gactionprocessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mmacrocommand.h"
#include "project/msizecommand.h"
#include "project/tests/listsfixture.h"
#include "transport/time/ttimedomain.h"

namespace resizecommands_test {
namespace {

// Parts b at 20 (length 4, offset 1) and c at 30 on one track, in seconds.
struct ResizeProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* b = addListsPart(track->getNode(), 20.0, 4.0, 1.0);
    MPartEvent* c = addListsPart(track->getNode(), 30.0, 4.0);
    MContext rootContext{root.get()};
    MContext context{rootContext, track};

    std::vector<double> state() const { return {b->getStart(), b->getLength(), b->getOffset(), c->getStart()}; }
};

enum class Edge { kSizeStart, kMoveStart, kSizeEnd, kMoveEnd, kSizeEndFrom };

} // namespace

TEST(ResizeEdges, EachEdgeMoveChangesItsComponentsAndUndoes)
{
    struct Case {
        const char* what;
        Edge edge;
        double position;
        bool shuffle;
        std::vector<double> expected; // b's start, length, offset; c's start
    };
    const Case cases[] = {
        {"size start keeps the content", Edge::kSizeStart, 22.0, false, {22.0, 2.0, 3.0, 30.0}},
        {"move start takes the content", Edge::kMoveStart, 22.0, false, {22.0, 2.0, 1.0, 30.0}},
        {"size start earlier", Edge::kSizeStart, 19.0, false, {19.0, 5.0, 0.0, 30.0}},
        {"size end", Edge::kSizeEnd, 26.0, false, {20.0, 6.0, 1.0, 30.0}},
        {"move end takes the content", Edge::kMoveEnd, 26.0, false, {20.0, 6.0, -1.0, 30.0}},
        {"size end from a given start", Edge::kSizeEndFrom, 26.0, false, {20.0, 8.0, 1.0, 30.0}},
        {"shuffled start stays and pulls what follows", Edge::kSizeStart, 22.0, true, {20.0, 2.0, 3.0, 28.0}},
        {"shuffled move start", Edge::kMoveStart, 21.0, true, {20.0, 3.0, 1.0, 29.0}},
        {"shuffled end pushes what follows", Edge::kSizeEnd, 26.0, true, {20.0, 6.0, 1.0, 32.0}},
        {"shuffled move end", Edge::kMoveEnd, 23.0, true, {20.0, 3.0, 2.0, 29.0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ResizeProject project;
        const std::vector<double> before = project.state();
        {
            MCommandPreparer preparer(project.root.get(), nullptr, test.shuffle);
            const double from = 18.0;
            switch (test.edge) {
            case Edge::kSizeStart: preparer.sizeStart(project.b, &project.context, test.position); break;
            case Edge::kMoveStart: preparer.moveStart(project.b, &project.context, test.position); break;
            case Edge::kSizeEnd: preparer.sizeEnd(project.b, &project.context, test.position, nullptr); break;
            case Edge::kMoveEnd: preparer.moveEnd(project.b, &project.context, test.position); break;
            case Edge::kSizeEndFrom: preparer.sizeEnd(project.b, &project.context, test.position, &from); break;
            }
            ASSERT_TRUE(preparer.perform("Size"));
        }
        EXPECT_EQ(project.state(), test.expected);
        GActionProcessor& history = project.root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), 1);
        history.undo();
        EXPECT_EQ(project.state(), before);
        history.redo();
        EXPECT_EQ(project.state(), test.expected);
    }
}

TEST(ResizeEdges, ResizesRunBeforeTheirShuffles)
{
    ResizeProject project;
    MCommandPreparer preparer(project.root.get(), nullptr, true);
    preparer.sizeEnd(project.b, &project.context, 26.0, nullptr);
    preparer.sizeStart(project.c, &project.context, 31.0);
    MMacroCommand* sub = preparer.getSubMacro(false);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->count(), 2) << "both shuffles wait in the sub-macro";
    ASSERT_TRUE(preparer.perform("Size"));
    // b grows by 2 and pushes c to 32; c's start moved 1 later and its shuffle puts it back on 32.
    EXPECT_EQ(project.c->getStart(), 32.0);
    EXPECT_EQ(project.c->getLength(), 3.0);
    EXPECT_EQ(project.c->getOffset(), 1.0);
}

TEST(ResizeEdges, ContentInAnotherUnitKeepsItsEnd)
{
    ResizeProject project;
    TTimeDomain samples;
    ASSERT_TRUE(samples.setFormat(TTimeDomain::kSamples, 1000.0));
    project.b->getNode()->setDomain(samples);
    project.b->setLength(4000.0);
    project.b->setOffset(1000.0);
    const double end = project.context.getEventEndSeconds(project.b);
    ASSERT_DOUBLE_EQ(end, 24.0);

    auto command = Orvantide::IPtr<MSizeStartCommand>::adopt(new MSizeStartCommand(project.b, &project.context, 22.5));
    command->execute();
    EXPECT_DOUBLE_EQ(project.b->getStart(), 22.5);
    EXPECT_DOUBLE_EQ(project.b->getLength(), 1500.0);
    EXPECT_DOUBLE_EQ(project.b->getOffset(), 3500.0);
    EXPECT_DOUBLE_EQ(project.context.getEventEndSeconds(project.b), end);

    auto end2 = Orvantide::IPtr<MSizeEndCommand>::adopt(new MSizeEndCommand(project.b, &project.context, 25.0));
    end2->execute();
    EXPECT_DOUBLE_EQ(project.b->getLength(), 2500.0);
}

TEST(ResizeEdges, WithoutContextOrEventNothingChanges)
{
    ResizeProject project;
    const std::vector<double> before = project.state();
    for (MContext* context : {static_cast<MContext*>(nullptr), &project.context}) {
        MEvent* event = context ? nullptr : project.b;
        auto start = Orvantide::IPtr<MSizeStartCommand>::adopt(new MSizeStartCommand(event, context, 22.0));
        auto end = Orvantide::IPtr<MMoveEndCommand>::adopt(new MMoveEndCommand(event, context, 26.0));
        start->execute();
        end->execute();
        EXPECT_FALSE(start->hasFlag(MCommand::kUndoable));
        EXPECT_FALSE(end->hasFlag(MCommand::kUndoable));
    }
    EXPECT_EQ(project.state(), before);
}

} // namespace resizecommands_test
