// The root's change updater: changed nodes processed once, climbing to the root and refreshing
// tracks; suspension before the first activation; record macros turned into "Record" actions;
// "TestConstraints" after a command and the length that follows the content; tempo edits reaching
// the transport and the tracks in musical time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandtestkit.h"
#include "coretestkit.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "foundation/object/cmclassdictionary.h"
#include "project/marraynode.h"
#include "project/melementcommands.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mrootupdater.h"
#include "project/mtempotrackevent.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace rootupdater_test {

namespace {

using Orvantide::IPtr;

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

// Counts the change notices of one object.
class Watcher : public CmObject {
public:
    explicit Watcher(CmObject* watched) : m_watched(watched) { watched->addDependent(this); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher() override { m_watched->removeDependent(this); }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == m_watched && message != 2)
            ++notices;
    }
    int32_t notices = 0;

private:
    CmObject* m_watched;
};

// A device link that notes what the track asks it to refresh.
class RecordingLink : public MTrack {
public:
    void refresh() override { ++refreshes; }
    void rangeChanged(const TTime& start, const TTime& end) override
    {
        ranges.emplace_back(start.getValue(), end.getValue());
    }
    int32_t refreshes = 0;
    std::vector<std::pair<double, double>> ranges;
};

// A node that notes the messages it hears.
class ListeningNode : public MArrayNode {
public:
    int32_t notify(FMessage& message) override
    {
        heard.emplace_back(message.getName().getText());
        root = message.getObjectArg("Root");
        return 1;
    }
    std::vector<std::string> heard;
    CmObject* root = nullptr;
};

// A root with one track (its link recording) holding one part of one event.
struct Tree {
    IPtr<MRoot> root;
    IPtr<RecordingLink> link = IPtr<RecordingLink>::adopt(new RecordingLink);
    MTrackEvent* track = nullptr;
    MPartEvent* part = nullptr;

    explicit Tree(IPtr<MRoot> made = IPtr<MRoot>::adopt(new MRoot("Project"))) : root(std::move(made))
    {
        auto content = IPtr<MListNode>::adopt(new MPartNode("Bass"));
        track = new MTrackEvent(content.get(), link.get());
        EXPECT_TRUE(root->getNode()->insert(track));
        part = addCorePart(*content, 10.0, 8.0);
        EXPECT_NE(addCoreEvent(*part->getNode(), 1.0), nullptr);
        root->flushUpdater();
        deliver();
    }
    ~Tree() { deliver(); }
};

TEST(RootUpdater, ANodeChangedTwiceIsProcessedOnceAndClimbsToTheRoot)
{
    Tree tree;
    MDataNode* partNode = tree.part->getNode();
    Watcher partWatch(partNode);
    Watcher trackWatch(tree.track->getNode());
    Watcher rootWatch(tree.root.get());
    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    partNode->extendRange(3.0, 4.0, true);
    partNode->commitChanges();
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 1);
    EXPECT_EQ(partWatch.notices, 0) << "deferred";

    deliver();
    EXPECT_EQ(partWatch.notices, 1);
    EXPECT_EQ(trackWatch.notices, 1) << "the track's content heard the part's change";
    EXPECT_GE(rootWatch.notices, 1) << "the root announces the change";
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 0);
    EXPECT_FALSE(partNode->isModified()) << "processed nodes forget their changes";
    EXPECT_FALSE(tree.track->getNode()->isModified());
    // The part starts at 10 s: its changed 1..4 is 11..14 of the track, which reaches the link.
    ASSERT_EQ(tree.link->ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(tree.link->ranges[0].first, 11.0);
    EXPECT_DOUBLE_EQ(tree.link->ranges[0].second, 14.0);
}

TEST(RootUpdater, ADetachedUpdaterWaitsAndAFlushDropsTheQueue)
{
    Tree tree;
    MDataNode* partNode = tree.part->getNode();
    Watcher partWatch(partNode);
    tree.root->setUpdaterAttached(false);
    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    deliver();
    EXPECT_EQ(partWatch.notices, 0) << "nothing reaches a detached root";
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 1);
    tree.root->setUpdaterAttached(true);
    deliver();
    EXPECT_EQ(partWatch.notices, 1) << "attaching again delivers what waited";

    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    tree.root->flushUpdater();
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 0);
    EXPECT_FALSE(partNode->getState() & MDataNode::kStateQueued);
    EXPECT_FALSE(partNode->isModified());
    deliver();
    EXPECT_EQ(partWatch.notices, 1) << "a flushed queue is not processed";
}

TEST(RootUpdater, NothingIsQueuedBeforeTheFirstActivation)
{
    Tree tree(MRoot::createForProject(nullptr));
    MDataNode* partNode = tree.part->getNode();
    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 0);
    EXPECT_FALSE(partNode->isModified()) << "the change went in directly";

    ASSERT_TRUE(tree.root->activate());
    EXPECT_FALSE(tree.root->hasFlag(MRoot::kSuspended));
    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    EXPECT_EQ(tree.root->getUpdater()->countQueued(), 1);
    EXPECT_TRUE(tree.root->deactivate());
}

TEST(RootUpdater, RecordMacrosBecomeOneRecordActionUnlessEmpty)
{
    struct Case {
        bool withChild;
        int32_t undoSteps;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.withChild);
        Tree tree;
        std::vector<std::string> log;
        MMacroCommand* macro = tree.root->getRecordCommand(true);
        ASSERT_NE(macro, nullptr);
        MMacroCommand* again = tree.root->getRecordCommand(false);
        EXPECT_EQ(again, macro) << "one record macro, shared";
        if (c.withChild) {
            auto* edit = new LogCommand(&log, 1);
            edit->executeWithoutHistory();
            EXPECT_TRUE(macro->addCommand(edit));
        }
        tree.root->releaseRecordCommand(again);
        EXPECT_EQ(tree.root->getUpdater()->countRecordCommands(), 0) << "still held";
        tree.root->releaseRecordCommand(macro);
        EXPECT_EQ(tree.root->getRecordCommand(false), nullptr) << "given up";
        EXPECT_EQ(tree.root->getUpdater()->countRecordCommands(), c.undoSteps);

        FMessage idle("Idle");
        EXPECT_EQ(tree.root->notify(idle), 1);
        GActionProcessor& history = tree.root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), c.undoSteps);
        EXPECT_EQ(tree.root->getUpdater()->countRecordCommands(), 0);
        if (c.withChild) {
            EXPECT_TRUE(history.topUndo()->getDescription() == "Record");
            history.undo();
            EXPECT_EQ(log, (std::vector<std::string>{"x1", "u1"})) << "recorded as already performed";
        }
    }
}

TEST(RootUpdater, AnExecutedCommandTestsConstraintsAndGrowsTheProject)
{
    Tree tree;
    tree.root->setLength(12.0);
    auto listening = IPtr<ListeningNode>::adopt(new ListeningNode);
    listening->setRoot(tree.root.get());
    listening->extendRange(0.0, 1.0, true);
    listening->commitChanges();
    ASSERT_EQ(tree.root->getUpdater()->countQueued(), 1);

    std::vector<std::string> log;
    auto* command = new LogCommand(&log, 1);
    EXPECT_TRUE(command->perform("Edit", tree.root.get()));
    command->releaseReference();
    EXPECT_EQ(log, (std::vector<std::string>{"x1"}));
    EXPECT_EQ(listening->heard, (std::vector<std::string>{"TestConstraints"}));
    EXPECT_EQ(listening->root, tree.root.get());
    EXPECT_TRUE(tree.root->isUpdaterAttached());
    // The part ends at 18 s.
    EXPECT_DOUBLE_EQ(tree.root->getLength(), 28.0);
    listening->setRoot(nullptr);
}

TEST(RootUpdater, ATempoEditReachesTheTransportAndMusicalTracks)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    transport->setDisplayFormat(TTimeDomain::kMusical);
    Tree tree(MRoot::createForProject(nullptr));
    tree.track->getNode()->setDomain(tree.root->makeMusicalDomain());
    ASSERT_TRUE(tree.root->activate());
    deliver();
    tree.root->clearModified();
    const int32_t refreshes = tree.link->refreshes;
    Watcher transportWatch(transport.get());

    auto* tempo = static_cast<MTempoTrackEvent*>(tree.root->getTempoTrack());
    ASSERT_TRUE(tempo->setTempoAt(0.0, 90.0f, 0));
    deliver();
    EXPECT_GE(transportWatch.notices, 1);
    EXPECT_GT(tree.link->refreshes, refreshes) << "the musical track was refreshed";
    EXPECT_TRUE(tree.root->getState() & MRoot::kStateModified);
    EXPECT_TRUE(tree.root->deactivate());
}

TEST(RootUpdater, InsertedOrRemovedTracksRenumberTheMixerChannelsOfTheActiveProject)
{
    Tree tree;
    auto addTrack = [&tree](int32_t index) {
        auto content = IPtr<MListNode>::adopt(new MPartNode("Track"));
        auto link = IPtr<MTrack>::adopt(new MTrack);
        auto track = IPtr<MTrackEvent>::adopt(new MTrackEvent(content.get(), link.get()));
        auto* command = new MInsertTrackCommand(track.get(), tree.root->getNode(), index);
        EXPECT_TRUE(command->perform("Add Track", tree.root.get()));
        command->releaseReference();
        deliver();
        return track.get();
    };
    auto numbers = [&tree] {
        std::vector<int32_t> got;
        MDataNode* list = tree.root->getNode();
        for (int32_t i = 0; i < list->getCount(); ++i)
            got.push_back(static_cast<MTrackEvent*>(list->getAt(i))->getTrack()->getMixerIndex());
        return got;
    };
    MTrackEvent* second = addTrack(-1);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 0})) << "an inactive project has no mixer channels";
    ASSERT_TRUE(tree.root->activate());
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
    second->getTrack()->setMixerIndex(5);
    (void)addTrack(0);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3})) << "the new first track pushes the others on";

    // Edits inside a track leave the numbers alone.
    tree.track->getTrack()->setMixerIndex(7);
    tree.part->getNode()->extendRange(0.0, 1.0, true);
    tree.part->getNode()->commitChanges();
    deliver();
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 7, 3}));

    auto* remove = new MRemoveTrackCommand(second, tree.root->getNode());
    EXPECT_TRUE(remove->perform("Remove Track", tree.root.get()));
    remove->releaseReference();
    deliver();
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
    tree.root->getActionProcessor().undo();
    deliver();
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3})) << "undoing the removal numbers again";
    EXPECT_TRUE(tree.root->deactivate());
}

TEST(RootUpdater, MadeByClassNameEmptyAndClonedWithBothLists)
{
    auto made = CmClassDictionary::instance()->createObject(MRootUpdater::kClassName);
    auto* updater = castTo<MRootUpdater>(made.get());
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->countQueued(), 0);
    EXPECT_EQ(updater->countRecordCommands(), 0);

    Tree tree;
    MDataNode* partNode = tree.part->getNode();
    tree.root->setUpdaterAttached(false);
    partNode->extendRange(1.0, 2.0, true);
    partNode->commitChanges();
    auto* record = new MMacroCommand;
    tree.root->getUpdater()->addRecordCommand(record);
    {
        auto copy = IPtr<MRootUpdater>::adopt(static_cast<MRootUpdater*>(tree.root->getUpdater()->clone()));
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isQueued(partNode));
        EXPECT_EQ(copy->countRecordCommands(), 1);
        EXPECT_FALSE(copy->queueNode(partNode)) << "each node once";
        EXPECT_EQ(copy->takeQueued().size(), 1u);
        EXPECT_TRUE(partNode->getState() & MDataNode::kStateQueued) << "the bit stays with the root's queue";
        EXPECT_TRUE(copy->queueNode(partNode));
    }
    // The copy went with its references; the root's own lists are whole.
    EXPECT_TRUE(tree.root->getUpdater()->isQueued(partNode));
    auto records = tree.root->getUpdater()->takeRecordCommands();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].get(), record);
    tree.root->setUpdaterAttached(true);
}

} // namespace

} // namespace rootupdater_test
