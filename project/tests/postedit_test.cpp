// Post-edit commands: overlaps cut back once the edit has run, objects that ask to keep their
// overlaps, overlaps among the edited objects, undo through the post command, and nothing to do.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/meditcontext.h"
#include "project/mremoveoverlapspostcommand.h"
#include "project/mreplacecommand.h"
#include "project/tests/listsfixture.h"

namespace postedit_test {

// Answers 1 to the question whether it keeps its overlaps.
class KeepingNote : public ListsNote {
    CM_DECLARE_CLASS(KeepingNote, ListsNote)
public:
    using ListsNote::ListsNote;
    KeepingNote(const KeepingNote& other) = default;
    int32_t notify(FMessage& message) override
    {
        return message.hasName(MRemoveOverlapsPostCommand::kKeepOverlapsMessage) ? 1 : ListsNote::notify(message);
    }
};

CM_REGISTER_CLASS(KeepingNote, 0)

namespace {

using Spans = std::vector<std::pair<double, double>>;
using Orvantide::IPtr;

struct PostProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    IPtr<MEditContext> rootContext = IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    IPtr<MEditContext> context;

    PostProject() { context = IPtr<MEditContext>::adopt(new MEditContext(rootContext.get(), track)); }
    ~PostProject() { MReplaceCommand::finishPending(); }

    Spans spans() const
    {
        Spans spans;
        if (auto accessor = track->getNode()->newAccessor(MLockMode::kRead)) {
            accessor->first();
            while (!accessor->isDone())
                if (MEvent* event = accessor->next())
                    spans.emplace_back(event->getStart(), event->getStart() + event->getLength());
        }
        return spans;
    }

    bool run(MCommand* post)
    {
        MCommandPreparer preparer(root.get());
        preparer.addCommand(post);
        return preparer.perform("Edit");
    }
};

} // namespace

TEST(RemoveOverlaps, OthersUnderTheEditedObjectsAreCutBackAndUndoRestoresThem)
{
    struct Case {
        const char* what;
        Spans existing;
        Spans edited;
        Spans expected;
    };
    const Case cases[] = {
        {"an event around the edit keeps both ends", {{5, 25}}, {{10, 20}}, {{5, 10}, {10, 20}, {20, 25}}},
        {"an event under the edit goes", {{12, 18}}, {{10, 20}}, {{10, 20}}},
        {"heads and tails are cut", {{5, 12}, {18, 25}}, {{10, 20}}, {{5, 10}, {10, 20}, {20, 25}}},
        {"one event under two edits keeps three pieces",
         {{0, 30}},
         {{5, 10}, {15, 20}},
         {{0, 5}, {5, 10}, {10, 15}, {15, 20}, {20, 30}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PostProject project;
        for (const auto& [a, b] : test.existing)
            addListsNote(project.track->getNode(), a, b - a);
        std::vector<MEvent*> edited;
        for (const auto& [a, b] : test.edited)
            edited.push_back(addListsNote(project.track->getNode(), a, b - a));
        const Spans withEdit = project.spans();
        auto* post = new MRemoveOverlapsPostCommand(project.context.get(), edited.front());
        for (size_t i = 1; i < edited.size(); ++i)
            post->addObject(edited[i]);
        ASSERT_TRUE(project.run(post));
        EXPECT_EQ(project.spans(), test.expected);
        GActionProcessor& history = project.root->getActionProcessor();
        history.undo();
        EXPECT_EQ(project.spans(), withEdit) << "the cuts are children of the post command";
        history.redo();
        EXPECT_EQ(project.spans(), test.expected);
    }
}

TEST(RemoveOverlaps, KeepingObjectsLockedObjectsAndEditedOverlaps)
{
    PostProject project;
    MDataNode* node = project.track->getNode();
    auto* keeping = new KeepingNote(5.0, 20.0);
    ASSERT_TRUE(node->insert(keeping));
    MEvent* locked = addListsNote(node, 12.0, 2.0);
    locked->addFlags(MEvent::kSizeLocked);
    MEvent* first = addListsNote(node, 10.0, 10.0);
    MEvent* second = addListsNote(node, 16.0, 8.0);
    second->addFlags(MEvent::kSelected);
    auto* post = new MRemoveOverlapsPostCommand(project.context.get(), first);
    post->addObject(second);
    post->setAmongEdited(true);
    ASSERT_TRUE(project.run(post));
    // The keeping and the locked note stay whole; the later edited note loses its head to the first.
    EXPECT_EQ(project.spans(), (Spans{{5, 25}, {10, 20}, {12, 14}, {20, 24}}));
}

TEST(RemoveOverlaps, NothingToDoRecordsNothing)
{
    PostProject project;
    addListsNote(project.track->getNode(), 0.0, 5.0); // beside the edit
    MEvent* edited = addListsNote(project.track->getNode(), 10.0, 5.0);
    project.run(new MRemoveOverlapsPostCommand(project.context.get(), edited));
    project.run(new MRemoveOverlapsPostCommand(nullptr, edited));
    project.run(new MRemoveRangePostCommand(nullptr, 0.0, 20.0));
    EXPECT_EQ(project.root->getActionProcessor().countUndo(), 0) << "empty post commands are not recorded";
    EXPECT_EQ(project.spans(), (Spans{{0, 5}, {10, 15}}));
}

TEST(RemoveRange, TheOwnersEditMethodsClearTheRangeOnceAndUndoRestoresIt)
{
    PostProject project;
    for (const double start : {0.0, 10.0, 20.0})
        addListsNote(project.track->getNode(), start, 5.0);
    const Spans before = project.spans();
    ASSERT_TRUE(project.run(new MRemoveRangePostCommand(project.context.get(), 8.0, 10.0)));
    const Spans after = project.spans();
    EXPECT_EQ(after, (Spans{{0, 5}, {20, 25}}));
    GActionProcessor& history = project.root->getActionProcessor();
    history.undo();
    EXPECT_EQ(project.spans(), before);
    history.redo();
    EXPECT_EQ(project.spans(), after) << "redo replays the commands made at the first execution";
}

} // namespace postedit_test
