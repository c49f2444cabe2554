// The commands an edit preparer adds beside the element commands: domain switches of a node, shifts,
// shuffle moves and splits.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "project/mcontext.h"
#include "project/mnodedomaincommand.h"
#include "project/mshufflecommands.h"
#include "project/msplitcommand.h"
#include "project/mtrack.h"
#include "project/tests/listsfixture.h"
#include "studio/devices/pdevicenode.h"

namespace preparedcommands_test {
namespace {

using Orvantide::IPtr;

// A device link that counts the domain changes it hears.
class CountingLink : public MTrack {
public:
    int32_t notify(FMessage& message) override
    {
        if (message.getName() == MNodeDomainCommand::kDomainChangedMessage)
            ++heard;
        return MTrack::notify(message);
    }
    int32_t heard = 0;
};

struct ShuffleProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* a = addListsPart(track->getNode(), 10.0, 4.0);
    MPartEvent* b = addListsPart(track->getNode(), 20.0, 4.0);
    MPartEvent* c = addListsPart(track->getNode(), 20.0, 2.0);

    std::vector<double> starts() const { return {a->getStart(), b->getStart(), c->getStart()}; }
};

} // namespace

TEST(NodeDomainCommand, SwapsBackAndTellsOnlyConnectedLinks)
{
    for (const bool connected : {true, false}) {
        RootPtr root = makeListsRoot();
        MTrackEvent* track = addListsTrack(root->getNode(), root.get());
        auto link = IPtr<CountingLink>::adopt(new CountingLink);
        auto device = IPtr<PDeviceNode>::adopt(new PDeviceNode);
        if (connected)
            link->setDevice(device.get());
        track->setTrack(link.get());
        MDataNode* node = track->getNode();
        const TTimeDomain first = node->getDomain();
        TTimeDomain samples;
        ASSERT_TRUE(samples.setFormat(TTimeDomain::kSamples, 48000.0));

        auto command = IPtr<MNodeDomainCommand>::adopt(new MNodeDomainCommand(node, samples));
        command->execute();
        EXPECT_TRUE(node->getDomain() == samples);
        command->execute();
        EXPECT_TRUE(node->getDomain() == first) << "executing again swaps back";
        EXPECT_EQ(link->heard, connected ? 2 : 0);
        track->setTrack(nullptr);
        link->setDevice(nullptr);
    }
}

TEST(ShuffleCommands, MoveWhatStartsAtOrAfterThePivot)
{
    struct Case {
        const char* what;
        bool includePivot;
        std::vector<double> expected;
    };
    for (const Case& row : {Case{"pivot excluded: an object at its start moves", false, {10.0, 20.0, 25.0}},
                            Case{"pivot included", true, {10.0, 25.0, 25.0}}}) {
        ShuffleProject project;
        auto command = IPtr<MShuffleMoveCommand>::adopt(
            new MShuffleMoveCommand(project.track->getNode(), project.b, 5.0, row.includePivot));
        command->execute();
        EXPECT_EQ(project.starts(), row.expected) << row.what;
        command->undo();
        EXPECT_EQ(project.starts(), (std::vector<double>{10.0, 20.0, 20.0})) << row.what;
    }

    ShuffleProject project;
    auto last = IPtr<MShuffleMoveCommand>::adopt(new MShuffleMoveCommand(project.track->getNode(), project.a, -3.0, false));
    project.b->setStart(5.0); // everything else now starts before the pivot
    project.c->setStart(5.0);
    last->execute();
    EXPECT_EQ(last->count(), 0);
    EXPECT_FALSE(last->hasFlag(MCommand::kUndoable)) << "nothing moved, nothing to record";

    ShuffleProject fromPosition;
    auto fromHere = IPtr<MShuffleMoveVCommand>::adopt(
        new MShuffleMoveVCommand(fromPosition.track->getNode(), 15.0, -2.0, fromPosition.c));
    fromHere->execute();
    EXPECT_EQ(fromPosition.starts(), (std::vector<double>{10.0, 18.0, 20.0})) << "the excluded object stays";
}

TEST(ShiftCommand, ExecutingTwiceRestoresTheStart)
{
    ShuffleProject project;
    auto shift = IPtr<MShiftCommand>::adopt(new MShiftCommand(project.a, project.track->getNode(), 12.5));
    shift->execute();
    EXPECT_EQ(project.a->getStart(), 12.5);
    EXPECT_EQ(shift->getStart(), 10.0);
    shift->undo();
    EXPECT_EQ(project.a->getStart(), 10.0);
}

TEST(SplitCommand, PositionsAscendOnceEachAndTheCutReplacesTheObject)
{
    struct Case {
        std::vector<double> positions;
        bool rightSelected;
    };
    for (const Case& row : {Case{{12.0}, true}, Case{{13.0, 11.0, 13.0}, false}}) {
        ShuffleProject project;
        MContext rootContext(project.root.get());
        MContext context(rootContext, project.track);
        project.a->addFlags(MEvent::kSelected);
        auto split = IPtr<MSplitCommand>::adopt(new MSplitCommand(project.a, &context, row.positions.front()));
        for (size_t i = 1; i < row.positions.size(); ++i)
            split->addPosition(row.positions[i]);
        std::vector<double> ascending = row.positions;
        std::sort(ascending.begin(), ascending.end());
        ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
        EXPECT_EQ(*split->getSplitPositions(), ascending);

        split->execute();
        split->setState(MCommand::kDone);
        ASSERT_TRUE(split->hasFlag(MCommand::kUndoable));
        const auto& pieces = split->getNewObjects();
        ASSERT_EQ(pieces.size(), ascending.size() + 1);
        EXPECT_EQ(pieces.back()->hasFlag(MEvent::kSelected), row.rightSelected);
        EXPECT_EQ(project.track->getNode()->getCount(), static_cast<int32_t>(pieces.size()) + 2);
        split->undo();
        EXPECT_EQ(project.track->getNode()->getCount(), 3);
        EXPECT_EQ(project.a->getStart(), 10.0);
        MReplaceCommand::finishPending(); // the root's step after the edit's notices
    }
}

} // namespace preparedcommands_test
