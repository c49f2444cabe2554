// Recent documents: the limit, reading stored paths (gone and foreign ones dropped), reopening
// from the menu; and the open options dialog over an empty list, distinct names and equal names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fstring.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"
#include "ui/control/utextbutton.h"
#include "ui/lists/ustringlist.h"
#include "ui/text/urecentdocuments.h"

namespace recentdocuments_test {

using Orvantide::IPtr;

FNPath pathOf(const std::string& text)
{
    return FNPath(text.c_str(), FPath::kFile);
}

class Opener : public GRecentDocumentPaths::Target {
public:
    bool openRecentDocument(FNPath& path, int32_t option) override
    {
        Orvantide::String text;
        (void)path.getFullPath(text);
        opened.emplace_back(text.getText());
        options.push_back(option);
        return true;
    }
    std::vector<std::string> opened;
    std::vector<int32_t> options;
};

TEST(RecentDocuments, TrimmingKeepsOneBelowTheLimit)
{
    GRecentDocumentPaths paths;
    EXPECT_EQ(paths.getLimit(), 10);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(paths.appendPath(pathOf("/docs/song" + std::to_string(i) + ".prj")));
    paths.trimTo(10);
    EXPECT_EQ(paths.count(), 9);
    EXPECT_EQ(paths.getLimit(), 10);
    EXPECT_STREQ(paths.getPath(8)->getName().getText(), "song8.prj");   // the oldest went
    paths.trimTo(0);
    EXPECT_EQ(paths.count(), 0);
}

TEST(RecentDocuments, StoredPathsWhoseFilesAreGoneAreDropped)
{
    TempFolder temp;
    std::vector<std::string> files;
    for (const char* name : {"a.prj", "b.prj", "c.prj"}) {
        files.push_back(temp.file(name));
        ASSERT_TRUE(platform::writeFileReplacing(files.back(), "x", 1));
    }
    GRecentDocumentPaths stored;
    for (const std::string& file : files)
        ASSERT_TRUE(stored.appendPath(pathOf(file)));
    // Another system's path and a missing one.
    ASSERT_TRUE(stored.appendPath(pathOf("C:\\Songs\\old.prj")));
    ASSERT_TRUE(stored.appendPath(pathOf(temp.file("never.prj"))));
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(stored.storeAttributes(*attributes));
    ASSERT_TRUE(platform::removeFile(files[1]));

    GRecentDocumentPaths restored;
    ASSERT_TRUE(restored.appendPath(pathOf("/stale.prj")));
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    ASSERT_EQ(restored.count(), 2);
    EXPECT_STREQ(restored.getPath(0)->getName().getText(), "a.prj");
    EXPECT_STREQ(restored.getPath(1)->getName().getText(), "c.prj");
}

TEST(RecentDocuments, MenuSelectOpensACopyThroughTheTarget)
{
    GRecentDocumentPaths paths;
    ASSERT_TRUE(paths.appendPath(pathOf("/docs/one.prj")));
    ASSERT_TRUE(paths.appendPath(pathOf("/docs/two.prj")));
    FMessage select("MenuSelect");
    select.setInt64Arg("Tag", 1);
    EXPECT_EQ(paths.notify(select), 1);   // no target yet: nothing opens
    Opener opener;
    paths.setTarget(&opener);
    EXPECT_EQ(paths.notify(select), 1);
    FMessage beyond("MenuSelect");
    beyond.setInt64Arg("Tag", 2);
    EXPECT_EQ(paths.notify(beyond), 1);
    beyond.setInt64Arg("Tag", -1);
    EXPECT_EQ(paths.notify(beyond), 1);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"/docs/two.prj"});
    EXPECT_EQ(opener.options, std::vector<int32_t>{0});
    EXPECT_EQ(paths.count(), 2);
    FMessage canSelect("MenuCanSelect");
    EXPECT_EQ(paths.notify(canSelect), 1);
    FMessage other("Other");
    EXPECT_EQ(paths.notify(other), 0);
}

TEST(OpenDocumentOptions, AnEmptyListOffersANewProject)
{
    GRecentDocumentPaths none;
    GOpenDocumentOptions dialog(none);
    EXPECT_TRUE(GOpenDocumentOptions::wasBuilt());
    ASSERT_NE(dialog.getList(), nullptr);
    EXPECT_EQ(dialog.getList()->getCount(), 0);
    EXPECT_FALSE(dialog.getButton(GOpenDocumentOptions::kOpenSelection)->isEnabled());
    EXPECT_EQ(dialog.getDefaultControl(), dialog.getButton(GOpenDocumentOptions::kNewProject));
    EXPECT_EQ(dialog.getButton(GOpenDocumentOptions::kCancel)->getTitle(), "Cancel");
    EXPECT_EQ(dialog.getSizeLimits().width, 500);
}

TEST(OpenDocumentOptions, RowsShowNamesUnlessTwoAreAlike)
{
    GRecentDocumentPaths distinct;
    ASSERT_TRUE(distinct.appendPath(pathOf("/a/song.prj")));
    ASSERT_TRUE(distinct.appendPath(pathOf("/b/other.prj")));
    GOpenDocumentOptions names(distinct);
    EXPECT_FALSE(names.showsFullPaths());
    ASSERT_EQ(names.getList()->getCount(), 2);
    EXPECT_EQ(names.getList()->getString(0), "song.prj");
    EXPECT_EQ(names.getDefaultControl(), names.getButton(GOpenDocumentOptions::kOpenSelection));
    EXPECT_TRUE(names.getButton(GOpenDocumentOptions::kOpenSelection)->isEnabled());

    GRecentDocumentPaths alike;
    ASSERT_TRUE(alike.appendPath(pathOf("/a/song.prj")));
    ASSERT_TRUE(alike.appendPath(pathOf("/b/other.prj")));
    ASSERT_TRUE(alike.appendPath(pathOf("/c/song.prj")));
    GOpenDocumentOptions paths(alike);
    EXPECT_TRUE(paths.showsFullPaths());
    ASSERT_EQ(paths.getList()->getCount(), 3);
    EXPECT_EQ(paths.getList()->getString(0), "/a/song.prj");
    EXPECT_EQ(paths.getList()->getString(2), "/c/song.prj");
    EXPECT_EQ(paths.getSizeLimits().width, 800);

    GOpenDocumentOptions::setQuitInsteadOfCancel(true);
    GOpenDocumentOptions starting(alike);
    GOpenDocumentOptions::setQuitInsteadOfCancel(false);
    EXPECT_EQ(starting.getButton(GOpenDocumentOptions::kCancel)->getTitle(), "Quit");
}

} // namespace recentdocuments_test
