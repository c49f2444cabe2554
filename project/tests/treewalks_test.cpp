// Whole-project walks: stopping and global tracks, the collectors, edit solo set and cleared over
// the tree, and mixer numbering with hidden tracks, track lists and the channels' "mixerIndex".

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/value/uintvalue.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcontext.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "project/mfoldertrack.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"
#include "project/mprojectplayer.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/mtreewalks.h"
#include "studio/devices/pchannel.h"

namespace treewalks_test {
namespace {

using Orvantide::IPtr;

constexpr uint32_t kHidden = 0x64694854;    // "THid"
constexpr uint32_t kTrackList = 0x44494C54; // "TLID"

// A mixer channel offering "mixerIndex" as the mixer's channels do.
class TreeWalksChannel : public PChannel {
public:
    TreeWalksChannel() : PChannel("Ch", "Ch", nullptr), mixerIndex(0, 1000) {}
    bool applyMute(bool on) override { return on; }
    UValue* findValue(const char* name) override
    {
        return std::string(name) == "mixerIndex" ? &mixerIndex : PChannel::findValue(name);
    }
    UIntValue mixerIndex;
};

struct Project {
    Project() : root(IPtr<MRoot>::adopt(new MRoot("Project"))) {}

    MTrackEvent* addTrack(MDataNode* into = nullptr, PDeviceNode* device = nullptr)
    {
        auto content = IPtr<MListNode>::adopt(new MPartNode("Track"));
        auto link = IPtr<MTrack>::adopt(device ? new MTrack(device) : new MTrack);
        auto* track = new MTrackEvent;
        track->attach(content.get());
        track->setTrack(link.get());
        EXPECT_TRUE((into ? into : root->getNode())->insert(track));
        return track;
    }
    MFolderTrack* addFolder()
    {
        auto* folder = new MFolderTrack(root.get(), "Folder");
        EXPECT_TRUE(root->getNode()->insert(folder));
        return folder;
    }

    IPtr<MRoot> root;
};

int32_t indexOf(MTrackEvent* track)
{
    return track->getChannelLink()->getMixerIndex();
}

class CountingTask : public MTraversalTask {
public:
    explicit CountingTask(int32_t stopAt = -1) : m_stopAt(stopAt) {}
    int32_t visit(MEvent* event, MContext& context) override
    {
        (void)event;
        (void)context;
        // Only the top level: every visit is one track of the project or a global track.
        return ++visits == m_stopAt ? kStop : kSkip;
    }
    int32_t visits = 0;

private:
    int32_t m_stopAt;
};

TEST(TreeWalks, StopsAndReachesTheGlobalTracks)
{
    Project project;
    for (int32_t i = 0; i < 3; ++i)
        project.addTrack();
    CountingTask plain;
    EXPECT_TRUE(project.root->walkTree(plain, true, false));
    EXPECT_EQ(plain.visits, 3);
    CountingTask globals;
    EXPECT_TRUE(project.root->walkTree(globals, false, true));
    std::vector<CmObject*> listed;
    project.root->collectGlobalTracks(listed);
    EXPECT_EQ(globals.visits, 3 + static_cast<int32_t>(listed.size()));
    CountingTask stopped(2);
    EXPECT_FALSE(project.root->walkTree(stopped, true, true));
    EXPECT_EQ(stopped.visits, 2) << "nothing after the stop";
}

TEST(TreeWalks, CollectorsPickTheirTracks)
{
    Project project;
    MTrackEvent* plain = project.addTrack();
    MFolderTrack* folder = project.addFolder();
    MTrackEvent* inner = project.addTrack(folder->getNode());
    const TTimeDomain musical = project.root->makeMusicalDomain();
    ASSERT_TRUE(musical.isMusical());
    inner->getNode()->setDomain(musical);
    TTimeDomain seconds;
    ASSERT_TRUE(seconds.setFormat(TTimeDomain::kSeconds));
    plain->getNode()->setDomain(seconds);

    MGlobalTrackCollector global;
    ASSERT_TRUE(project.root->walkTree(global, true, false));
    std::vector<MTrackEvent*> collected;
    for (const auto& context : global.contexts)
        collected.push_back(context->getTrack());
    EXPECT_EQ(collected, (std::vector<MTrackEvent*>{plain, inner})) << "the folder is passed through";

    MFolderTrackAndPPQTrackCollector split;
    ASSERT_TRUE(project.root->walkTree(split, false, false));
    EXPECT_EQ(split.folders, std::vector<MTrackEvent*>{folder});
    EXPECT_EQ(split.musicalTracks, std::vector<MTrackEvent*>{inner});
}

TEST(TreeWalks, EditSoloMarksTheContextsAndIsClearedEverywhere)
{
    Project project;
    MTrackEvent* a = project.addTrack();
    MTrackEvent* b = project.addTrack();
    b->getNode()->setStateBits(MPlayer::kNodeEditSoloed); // left over from an earlier solo
    MContext rootContext(project.root.get());
    MContext context(rootContext, a);
    project.root->setEditSolo(true, {&context});
    EXPECT_TRUE(project.root->getState() & MRoot::kStateEditSolo);
    EXPECT_TRUE(a->getNode()->getState() & MPlayer::kNodeEditSoloed);
    EXPECT_FALSE(b->getNode()->getState() & MPlayer::kNodeEditSoloed);

    project.root->setEditSolo(false, {&context});
    EXPECT_FALSE(project.root->getState() & MRoot::kStateEditSolo);
    EXPECT_FALSE(a->getNode()->getState() & MPlayer::kNodeEditSoloed) << "off ignores the contexts";
}

TEST(MixerNumbering, HiddenTracksAndTrackLists)
{
    struct Row {
        const char* name;
        // Per track: "THid" (or -1 for none), "TLID" (or -1), track flag 0x1.
        std::vector<std::array<int32_t, 3>> tracks;
        std::vector<int32_t> expected; // 0: not numbered
        int32_t next;
    };
    const Row rows[] = {
        {"plain order", {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}}, {1, 2, 3}, 4},
        {"hidden closes the gap", {{-1, -1, 0}, {1, -1, 0}, {0, -1, 0}}, {1, 0, 2}, 3},
        {"flagged", {{-1, -1, 1}, {-1, -1, 0}}, {0, 1}, 2},
        {"list 9 first", {{-1, 0, 0}, {-1, 9, 0}, {-1, 3, 0}, {-1, 12, 0}}, {3, 1, 2, 4}, 5},
    };
    for (const Row& row : rows) {
        Project project;
        std::vector<MTrackEvent*> tracks;
        for (const auto& [hidden, list, flag] : row.tracks) {
            MTrackEvent* track = project.addTrack();
            if (hidden >= 0)
                track->attributes().setInt64(kHidden, hidden);
            if (list >= 0)
                track->attributes().setInt64(kTrackList, list);
            track->setTrackFlags(track->getTrackFlags() | static_cast<uint32_t>(flag));
            tracks.push_back(track);
        }
        EXPECT_EQ(project.root->renumberMixerChannels(), row.next) << row.name;
        std::vector<int32_t> got;
        for (MTrackEvent* track : tracks)
            got.push_back(indexOf(track));
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

TEST(MixerNumbering, FoldersLendTheirListAndChannelsGetMixerIndex)
{
    Project project;
    auto first = IPtr<TreeWalksChannel>::adopt(new TreeWalksChannel);
    auto second = IPtr<TreeWalksChannel>::adopt(new TreeWalksChannel);
    MTrackEvent* outside = project.addTrack(nullptr, first.get());
    MFolderTrack* folder = project.addFolder();
    folder->attributes().setInt64(kTrackList, 5);
    MTrackEvent* inside = project.addTrack(folder->getNode(), second.get());
    EXPECT_EQ(project.root->renumberMixerChannels(), 4);
    EXPECT_EQ(indexOf(folder), 1);
    EXPECT_EQ(indexOf(inside), 2) << "list 5 through its folder, before list 0";
    EXPECT_EQ(indexOf(outside), 3);
    EXPECT_EQ(second->mixerIndex.getValue(), 1) << "channels counted among channels only";
    EXPECT_EQ(first->mixerIndex.getValue(), 2);
}

TEST(MixerNumbering, ActivationNumbersTheChannels)
{
    Project project;
    MTrackEvent* first = project.addTrack();
    MTrackEvent* second = project.addTrack();
    ASSERT_TRUE(project.root->activate());
    EXPECT_EQ(indexOf(first), 1);
    EXPECT_EQ(indexOf(second), 2);

    EXPECT_TRUE(project.root->deactivate());
}

TEST(TrackRemoval, DropsTheTracksHistoryAndKeepsTheRest)
{
    Project project;
    MTrackEvent* a = project.addTrack();
    MTrackEvent* b = project.addTrack();
    MDataNode* list = project.root->getNode();
    b->setName("B");
    GActionProcessor& history = project.root->getActionProcessor();
    auto muteA = IPtr<MMuteCommand>::adopt(new MMuteCommand(a, list, true));
    ASSERT_TRUE(muteA->perform("Mute A", project.root.get()));
    auto both = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(both->addCommand(new MMuteCommand(a, list, false)));
    ASSERT_TRUE(both->addCommand(new MMuteCommand(b, list, true)));
    ASSERT_TRUE(both->performUnlessEmpty("Both", project.root.get()));
    auto rename = IPtr<MRenameCommand>::adopt(new MRenameCommand(b, list, "B2"));
    ASSERT_TRUE(rename->perform("Rename B", project.root.get()));
    ASSERT_EQ(history.countUndo(), 3);

    ASSERT_TRUE(project.root->removeTracks({a}));
    EXPECT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getAt(0), b);
    ASSERT_EQ(history.countUndo(), 2) << "the entry that only touched the track is gone";
    EXPECT_STREQ(history.undoAt(0)->getDescription().getText(), "Both");
    EXPECT_EQ(both->count(), 1) << "the shared entry keeps only the other track's command";
    history.undo();
    EXPECT_STREQ(b->getName(), "B");
    history.undo();
    EXPECT_FALSE(b->hasFlag(MEvent::kMuted));
    history.redo();
    EXPECT_TRUE(b->hasFlag(MEvent::kMuted));
    EXPECT_EQ(list->getCount(), 1) << "undo never brings the removed track back";
}

} // namespace
} // namespace treewalks_test
