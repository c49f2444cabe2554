// Folder tracks: the clusters their parts are made of and the mute majority, time edits of a
// collapsed folder reaching every track inside it (locked ones excepted), collapsing, and the
// expanded state in the attribute form.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mfolderrange.h"
#include "project/mfoldertrack.h"
#include "project/mreplacecommand.h"
#include "project/tests/coretestkit.h"
#include "project/tests/listsfixture.h"

namespace foldertracks_test {
namespace {

using Orvantide::IPtr;
using Span = std::pair<double, double>;
using Spans = std::vector<Span>;

// A folder in the root, with one inner track per list of [start, end] events.
struct FolderProject {
    RootPtr root = makeListsRoot();
    MFolderTrack* folder = nullptr;
    std::vector<MTrackEvent*> tracks;
    MContext rootContext{root.get()};

    explicit FolderProject(const std::vector<Spans>& perTrack)
    {
        folder = new MFolderTrack(root.get(), "Folder");
        EXPECT_TRUE(root->getNode()->insert(folder));
        for (const Spans& spans : perTrack) {
            tracks.push_back(addListsTrack(folder->getNode(), root.get()));
            for (const Span& span : spans)
                addCoreEvent(*tracks.back()->getNode(), span.first, span.second - span.first);
        }
    }
    ~FolderProject() { MReplaceCommand::finishPending(); }

    MContext folderContext() const { return MContext(rootContext, folder); }

    std::vector<IPtr<MFolderRange>> parts(bool* complete = nullptr) const
    {
        std::vector<IPtr<MFolderRange>> ranges;
        MContext context = folderContext();
        const bool done = MFolderRange::gather(context, ranges);
        if (complete)
            *complete = done;
        return ranges;
    }
};

Spans spansOf(const std::vector<IPtr<MFolderRange>>& ranges)
{
    Spans out;
    for (const auto& range : ranges)
        out.emplace_back(range->getStart(), range->getEnd());
    return out;
}

} // namespace

TEST(FolderParts, OneClusterPerGroupOfOverlappingEvents)
{
    struct Case {
        const char* what;
        std::vector<Spans> tracks;
        Spans parts;
    };
    const Case cases[] = {
        {"a slight overlap stays apart", {{{0, 10}}, {{9, 20}}}, {{0, 10}, {9, 20}}},
        {"a large overlap joins", {{{0, 10}}, {{2, 12}}}, {{0, 12}}},
        {"touching stays apart", {{{0, 10}}, {{10, 20}}}, {{0, 10}, {10, 20}}},
        {"contained joins", {{{0, 10}}, {{4, 5}}}, {{0, 10}}},
        {"a bridge merges two clusters", {{{0, 4}, {6, 10}}, {{1, 9}}}, {{0, 10}}},
        {"an empty folder has no parts", {{}, {}}, {}},
    };
    for (const Case& row : cases) {
        FolderProject project(row.tracks);
        bool complete = false;
        const Spans parts = spansOf(project.parts(&complete));
        EXPECT_TRUE(complete) << row.what;
        EXPECT_EQ(parts, row.parts) << row.what;
    }
}

TEST(FolderParts, InnerFoldersCountAndRecordingStopsTheParts)
{
    FolderProject project({{{0, 10}}});
    auto* inner = new MFolderTrack(project.root.get(), "Inner");
    ASSERT_TRUE(project.folder->getNode()->insert(inner));
    MTrackEvent* deep = addListsTrack(inner->getNode(), project.root.get());
    CoreEvent* recording = addCoreEvent(*deep->getNode(), 2.0, 10.0);
    EXPECT_EQ(spansOf(project.parts()), (Spans{{0, 12}}));
    EXPECT_EQ(MFolderTrack::folderDepth(deep), 2);
    EXPECT_EQ(MFolderTrack::folderDepth(project.folder), 0);

    recording->addFlags(MEvent::kRecord);
    bool complete = true;
    (void)project.parts(&complete);
    EXPECT_FALSE(complete) << "no parts while an event is being recorded";
}

TEST(FolderParts, MutedByMajority)
{
    struct Case {
        int muted;
        int open;
        bool expected;
    };
    const Case cases[] = {{3, 2, true}, {2, 2, false}, {0, 1, false}, {1, 0, true}};
    for (const Case& row : cases) {
        std::vector<Spans> tracks;
        for (int i = 0; i < row.muted + row.open; ++i)
            tracks.push_back({{0, 10}});
        FolderProject project(tracks);
        for (int i = 0; i < row.muted; ++i)
            project.tracks[static_cast<size_t>(i)]->getNode()->getAt(0)->addFlags(MEvent::kMuted);
        const auto parts = project.parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->isMutedByMajority(), row.expected) << row.muted << " muted, " << row.open << " not";
    }
}

TEST(FolderTimeEdits, ACollapsedFolderEditsEveryUnlockedTrackInside)
{
    struct Case {
        const char* what;
        bool expanded;
        bool lockAll;
        bool expected;
        std::vector<double> starts; // of each track's event afterwards
    };
    const Case cases[] = {
        {"collapsed: every unlocked track, inner folders too", false, false, true, {6, 5, 6}},
        {"expanded: insert time does nothing", true, false, false, {5, 5, 5}},
        {"only locked tracks", false, true, false, {5, 5, 5}},
    };
    for (const Case& row : cases) {
        FolderProject project({{{5, 6}}, {{5, 6}}});
        auto* inner = new MFolderTrack(project.root.get(), "Inner");
        ASSERT_TRUE(project.folder->getNode()->insert(inner));
        project.tracks.push_back(addListsTrack(inner->getNode(), project.root.get()));
        addCoreEvent(*project.tracks.back()->getNode(), 5.0, 1.0);
        project.tracks[1]->addFlags(MEvent::kOtherLocked);
        if (row.lockAll)
            for (MTrackEvent* track : project.tracks)
                track->addFlags(MEvent::kOtherLocked);
        project.folder->setExpanded(row.expanded, true);
        MContext context = project.folderContext();
        MEditMethods* methods = context.getEditMethods();
        ASSERT_EQ(methods, &MFolderEditMethods::instance());
        MCommandPreparer tester(project.root.get());
        EXPECT_EQ(methods->insertTime(tester, context, MTimeSpan(0, 0, 2.0, 3.0), true, false, {}, nullptr),
                  row.expected)
            << row.what;
        EXPECT_TRUE(tester.isEmpty()) << row.what;
        MCommandPreparer preparer(project.root.get());
        EXPECT_EQ(methods->insertTime(preparer, context, MTimeSpan(0, 0, 2.0, 3.0), false, false, {}, nullptr),
                  row.expected)
            << row.what;
        if (row.expected) {
            ASSERT_TRUE(preparer.perform(row.what));
        }
        for (size_t i = 0; i < project.tracks.size(); ++i)
            EXPECT_DOUBLE_EQ(project.tracks[i]->getNode()->getAt(0)->getStart(), row.starts[i]) << row.what << " #" << i;
    }
}

TEST(FolderTimeEdits, DeleteTimeOfAnExpandedFolderOnlyWhenTested)
{
    FolderProject project({{{5, 6}}});
    MContext context = project.folderContext();
    MEditMethods* methods = context.getEditMethods();
    MCommandPreparer preparer(project.root.get());
    EXPECT_FALSE(methods->deleteTime(preparer, context, 2.0, 1.0, false, false, {}, nullptr));
    EXPECT_TRUE(methods->deleteTime(preparer, context, 2.0, 1.0, true, false, {}, nullptr));
    EXPECT_TRUE(preparer.isEmpty());
    project.folder->setExpanded(false, true);
    EXPECT_TRUE(methods->deleteTime(preparer, context, 2.0, 1.0, false, false, {}, nullptr));
    ASSERT_TRUE(preparer.perform("Delete Time"));
    EXPECT_DOUBLE_EQ(project.tracks[0]->getNode()->getAt(0)->getStart(), 4.0);

    MContext trackContext(project.rootContext, project.tracks[0]);
    MCommandPreparer plain(project.root.get());
    EXPECT_FALSE(MFolderEditMethods::instance().deleteTime(plain, trackContext, 2.0, 1.0, false, false, {}, nullptr))
        << "not a folder";
}

TEST(FolderTrack, CollapsingDeselectsInnerTracksAndTheStateIsStored)
{
    FolderProject project({{}, {}});
    EXPECT_TRUE(project.folder->isExpanded()) << "a new folder is expanded";
    project.tracks[0]->addFlags(MEvent::kSelected);
    project.folder->setExpanded(false, false);
    EXPECT_FALSE(project.tracks[0]->hasFlag(MEvent::kSelected));
    project.folder->setExpanded(true, false);
    EXPECT_FALSE(project.tracks[0]->hasFlag(MEvent::kSelected)) << "expanding selects nothing";

    for (bool expanded : {false, true}) {
        project.folder->setExpanded(expanded, true);
        FAttributes stored;
        ASSERT_TRUE(project.folder->storeAttributes(stored));
        int64_t value = -1;
        ASSERT_TRUE(stored.getInt64("Expanded", value));
        EXPECT_EQ(value, expanded ? 1 : 0);
        FAttributes read;
        read.setInt64("Expanded", value);
        auto copy = IPtr<MFolderTrack>::adopt(new MFolderTrack(project.root.get(), "Copy"));
        copy->setExpanded(!expanded, true);
        ASSERT_TRUE(copy->restoreAttributes(read));
        EXPECT_EQ(copy->isExpanded(), expanded);
    }
    FAttributes without;
    auto plain = IPtr<MFolderTrack>::adopt(new MFolderTrack(project.root.get(), "Plain"));
    ASSERT_TRUE(plain->restoreAttributes(without));
    EXPECT_TRUE(plain->isExpanded()) << "a folder stored without the state is expanded";
}

} // namespace foldertracks_test
