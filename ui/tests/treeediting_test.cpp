// Editing in tree views: deleting through the history, and drops from elsewhere and from the view
// itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "ui/control/ucontrol.h"
#include "project/gactionprocessor.h"
#include "foundation/util/uclipboard.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtreeview.h"
#include "ui/window/udragpack.h"

namespace treeediting_test {

using Orvantide::IPtr;
using Orvantide::Point;

// A flat list of leaves r0 … r(n-1) under a hidden root, edits through a history.
struct Fixture {
    explicit Fixture(int32_t leaves, uint32_t style = GTreeViewerBase::kHideRoot | GTreeViewerBase::kMultiSelect)
    {
        tree = IPtr<GTree>::adopt(new GTree("root"));
        informer = IPtr<treetestsupport::Informer>::adopt(new treetestsupport::Informer(tree.get()));
        for (int32_t i = 0; i < leaves; ++i) {
            rows.push_back(tree->addNamedEntry(tree->getRoot(), ("r" + std::to_string(i)).c_str(), -1));
            rows.back()->setFlag(GTreeEntry::kFolder, false);
        }
        viewer = IPtr<GTreeViewer>::adopt(new GTreeViewer(URect(0, 0, 300, 300), informer.get(), style));
        viewer->setExecutor(history.get());
    }
    ~Fixture()
    {
        viewer = nullptr;
        FDependencies::instance()->deliverDeferredChanges();
    }

    std::vector<GTreeEntry*> selected()
    {
        std::vector<GTreeEntry*> out;
        for (auto it = viewer->getTreeSelection()->newIterator(); !it->isDone();)
            out.push_back(castTo<GTreeEntry>(it->next()));
        return out;
    }
    int32_t action(const char* kind, const char* name)
    {
        auto act = IPtr<GAction>::adopt(new GAction("Edit", name));
        FMessage message(kind);
        message.setObjectArg("Action", act.get());
        return viewer->notify(message);
    }
    void select(std::initializer_list<int32_t> indices)
    {
        for (int32_t i : indices)
            viewer->setRowSelected(i, true);
    }

    IPtr<GActionProcessor> history = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    IPtr<GTree> tree;
    IPtr<treetestsupport::Informer> informer;
    IPtr<GTreeViewer> viewer;
    std::vector<GTreeEntry*> rows;
};

TEST(TreeEditingDelete, LastRowsGoneSelectsTheNewLastRow)
{
    Fixture f(5);
    f.select({3, 4});
    ASSERT_EQ(f.selected().size(), 2u);
    EXPECT_EQ(f.action("CanInterpret", "Delete"), 1);
    EXPECT_EQ(f.action("Interpret", "Delete"), 1);
    EXPECT_EQ(f.viewer->countRows(), 3);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.rows[2]});
    EXPECT_EQ(f.history->countUndo(), 1) << "one step for both";
    f.history->undo();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.viewer->countRows(), 5);
}

TEST(TreeEditingDelete, EverythingGoneLeavesNoSelectionAndTheRootStays)
{
    Fixture f(2);
    f.informer->setOptions(GTreeInformer::kSelectAcrossParents);
    f.viewer->selectAll(true);
    ASSERT_EQ(f.selected().size(), 2u);
    EXPECT_EQ(f.action("Interpret", "Delete"), 1);
    EXPECT_EQ(f.viewer->countRows(), 0);
    EXPECT_TRUE(f.selected().empty());

    Fixture shown(2, GTreeViewerBase::kMultiSelect);
    shown.informer->setOptions(GTreeInformer::kSelectAcrossParents);
    shown.viewer->selectAll(true);
    ASSERT_EQ(shown.selected().size(), 3u) << "root and two rows";
    EXPECT_EQ(shown.action("Interpret", "Delete"), 1);
    EXPECT_NE(shown.tree->getRoot(), nullptr) << "the root is never deleted";
    EXPECT_EQ(shown.selected(), std::vector<GTreeEntry*>{shown.tree->getRoot()});

    Fixture none(2);
    EXPECT_EQ(none.action("CanInterpret", "Delete"), 0) << "nothing selected";
}

TEST(TreeEditingDelete, RefusedByTheInformer)
{
    struct Refusing : treetestsupport::Informer {
        using Informer::Informer;
        int32_t deleteEntries(CmContainer&) override { return 2; }
    };
    Fixture f(3);
    auto refusing = IPtr<Refusing>::adopt(new Refusing(f.tree.get()));
    f.tree->setInformer(refusing.get());
    auto viewer = IPtr<GTreeViewer>::adopt(new GTreeViewer(URect(0, 0, 300, 300), refusing.get(), GTreeViewerBase::kHideRoot));
    viewer->selectRow(GTreeRowLocator{nullptr, 1, 0}, false);
    auto act = IPtr<GAction>::adopt(new GAction("Edit", "Delete"));
    FMessage message("Interpret");
    message.setObjectArg("Action", act.get());
    EXPECT_EQ(viewer->notify(message), 1);
    EXPECT_EQ(viewer->countRows(), 3);
    f.tree->setInformer(f.informer.get());
}

TEST(TreeEditingSelectActions, SelectAllNeedsMultiSelect)
{
    Fixture multi(3);
    multi.informer->setOptions(GTreeInformer::kSelectAcrossParents);
    EXPECT_EQ(multi.action("CanInterpret", "Select All"), 1);
    EXPECT_EQ(multi.action("Interpret", "Select All"), 2);
    EXPECT_EQ(multi.selected().size(), 3u);
    EXPECT_EQ(multi.action("CanInterpret", "Select None"), 1);
    EXPECT_EQ(multi.action("Interpret", "Select None"), 1);
    EXPECT_TRUE(multi.selected().empty());
    EXPECT_EQ(multi.action("CanInterpret", "Select None"), 0);
    Fixture single(3, GTreeViewerBase::kHideRoot);
    EXPECT_EQ(single.action("CanInterpret", "Select All"), 0);
}

TEST(TreeEditingDrop, BelowTheRowsTargetsTheRoot)
{
    Fixture f(3);
    auto object = IPtr<CmString>::adopt(new CmString("dropped"));
    auto pack = IPtr<UDragPack>::adopt(new UDragPack(object.get(), nullptr, 0));
    const Point below{20, f.viewer->rowToY(10)};
    EXPECT_TRUE(f.viewer->dropData(pack.get(), below));
    EXPECT_EQ(f.informer->getDropTarget(), f.tree->getRoot());
    EXPECT_EQ(f.viewer->drop(below, pack.get()), 2);
    EXPECT_EQ(f.informer->getDropTarget(), nullptr);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.tree->getRoot()->countSubEntries(false), 4);
    EXPECT_NE(f.tree->findEntryOf(object.get()), nullptr);
}

TEST(TreeEditingDrop, TargetIsLookedForAboveThePointedRowUnlessRowOnly)
{
    for (bool rowOnly : {false, true}) {
        Fixture f(0, GTreeViewerBase::kHideRoot | (rowOnly ? GTreeViewerBase::kDropOnRowOnly : 0u));
        GTreeEntry* folder = f.tree->addNamedEntry(f.tree->getRoot(), "F", -1);
        GTreeEntry* leaf = f.tree->addNamedEntry(folder, "leaf", -1);
        leaf->setFlag(GTreeEntry::kFolder, false); // no children, no folder, no object: takes nothing
        f.viewer->expandAll(true);
        auto object = IPtr<CmString>::adopt(new CmString("x"));
        auto pack = IPtr<UDragPack>::adopt(new UDragPack(object.get(), nullptr, 0));
        const Point onLeaf{40, f.viewer->rowToY(f.viewer->rowOfEntry(leaf)) + 4};
        EXPECT_EQ(f.viewer->dropData(pack.get(), onLeaf), !rowOnly);
        EXPECT_EQ(f.informer->getDropTarget(), rowOnly ? nullptr : folder);
        f.viewer->dragLeave(onLeaf, pack.get());
        EXPECT_EQ(f.informer->getDropTarget(), nullptr);
    }
}

TEST(TreeEditingDrop, OntoOwnDescendantIsRefused)
{
    Fixture f(2, GTreeViewerBase::kHideRoot);
    GTreeEntry* folder = f.tree->addNamedEntry(f.tree->getRoot(), "F", -1);
    GTreeEntry* inner = f.tree->addNamedEntry(folder, "inner", -1);
    f.viewer->expandAll(true);
    f.viewer->selectRow(GTreeRowLocator{folder, -1, 0}, false);
    auto pack = IPtr<UDragPack>::adopt(new UDragPack(nullptr, f.viewer.get(), 0));
    GTreeRowLocator located{inner, -1, 0};
    ASSERT_TRUE(f.viewer->locateRow(located));
    const Point onInner{40, f.viewer->rowToY(located.row) + 4};
    EXPECT_EQ(f.viewer->drop(onInner, pack.get()), 0);
    EXPECT_EQ(folder->getParentEntry(), f.tree->getRoot());
    EXPECT_EQ(f.history->countUndo(), 0);

    // Onto a sibling it moves, undoably.
    f.viewer->selectRow(GTreeRowLocator{f.rows[0], -1, 0}, false);
    const Point onFolder{40, f.viewer->rowToY(f.viewer->rowOfEntry(folder)) + 4};
    EXPECT_EQ(f.viewer->drop(onFolder, pack.get()), 1);
    EXPECT_EQ(f.rows[0]->getParentEntry(), folder);
    EXPECT_EQ(f.history->countUndo(), 1);
}

TEST(TreeEditingDrop, TenThousandObjectsRefusedOrInsertedAsOneStep)
{
    std::vector<IPtr<CmString>> objects;
    auto pack = IPtr<UDragPack>::adopt(new UDragPack(nullptr, nullptr, 0));
    for (int i = 0; i < 10000; ++i) {
        objects.push_back(IPtr<CmString>::adopt(new CmString(std::to_string(i).c_str())));
        (void)pack->add(objects.back().get());
    }
    Fixture f(2);
    const Point below{20, f.viewer->rowToY(50)};
    f.informer->refuse = true;
    EXPECT_FALSE(f.viewer->dropData(pack.get(), below));
    EXPECT_EQ(f.viewer->drop(below, pack.get()), 0);
    EXPECT_EQ(f.tree->getRoot()->countSubEntries(false), 2);

    f.informer->refuse = false;
    EXPECT_EQ(f.viewer->drop(below, pack.get()), 2);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.tree->getRoot()->countSubEntries(false), 10002);
    EXPECT_EQ(f.history->countUndo(), 1);
    f.history->undo();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.tree->getRoot()->countSubEntries(false), 2);
}

TEST(TreeEditingRename, ReturnOpensTheEditorAndASortedTreeMovesTheEntry)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Fixture f(3, GTreeViewerBase::kHideRoot);
    f.tree->setFlag(GTree::kSortNew, true);
    f.tree->getRoot()->setFlag(GTreeEntry::kSorted, true);
    f.viewer->selectRow(GTreeRowLocator{f.rows[0], -1, 0}, false);
    UKey key;
    key.keyIndex = UKeyCode::kReturn;
    EXPECT_TRUE(f.viewer->keyDown(key));
    UControl* editor = f.viewer->getEditControl();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getValueObject(), nullptr);
    editor->getValueObject()->setString("zz");
    EXPECT_EQ(std::string(f.tree->getEntryTitle(f.rows[0]).getText()), "zz");
    EXPECT_EQ(f.tree->getRoot()->getLastSubEntry(), f.rows[0]) << "moved to its sorted place";
    editor->changed(1); // the editor ends
    EXPECT_EQ(f.viewer->getEditControl(), editor) << "not inside its own notice";
    messenger->dispatchPosted();
    EXPECT_EQ(f.viewer->getEditControl(), nullptr);
}

TEST(TreeEditingRename, EndingUnchangedOrWithAnotherTagKeepsTheTitle)
{
    FMessenger* messenger = FMessenger::instance();
    Fixture f(2, GTreeViewerBase::kHideRoot);
    GTreeRowLocator locator{f.rows[1], -1, 0};
    URect rect;
    ASSERT_TRUE(f.viewer->getEntryRowRect(locator, rect));
    ASSERT_TRUE(f.viewer->beginRename(f.rows[1], rect));
    FMessage stale("ResetEditControl");
    stale.setInt64Arg("Tag", 12345);
    (void)f.viewer->notify(stale);
    EXPECT_NE(f.viewer->getEditControl(), nullptr) << "a reset for another editor is ignored";
    f.viewer->getEditControl()->changed(1);
    messenger->dispatchPosted();
    EXPECT_EQ(f.viewer->getEditControl(), nullptr);
    EXPECT_EQ(std::string(f.tree->getEntryTitle(f.rows[1]).getText()), "r1");

    f.rows[0]->setFlag(GTreeEntry::kMovable, false);
    GTreeRowLocator fixed{f.rows[0], -1, 0};
    ASSERT_TRUE(f.viewer->getEntryRowRect(fixed, rect));
    EXPECT_FALSE(f.viewer->beginRename(f.rows[0], rect)) << "only movable entries are renamed";
}

TEST(TreeEditingClipboard, CopyAndPasteNeedInformerOption8)
{
    Fixture f(0, GTreeViewerBase::kHideRoot | GTreeViewerBase::kMultiSelect);
    auto first = IPtr<CmString>::adopt(new CmString("one"));
    auto second = IPtr<CmString>::adopt(new CmString("two"));
    GTreeEntry* folder = f.tree->addNamedEntry(f.tree->getRoot(), "F", -1);
    GTreeEntry* one = f.tree->addEntry(f.tree->getRoot(), first.get(), nullptr, -1);
    GTreeEntry* two = f.tree->addEntry(f.tree->getRoot(), second.get(), nullptr, -1);
    f.viewer->expandAll(true);
    f.viewer->selectRow(GTreeRowLocator{one, -1, 0}, false);
    f.viewer->setRowSelected(f.viewer->rowOfEntry(two), true);
    ASSERT_EQ(f.selected().size(), 2u);
    EXPECT_EQ(f.action("CanInterpret", "Copy"), -1) << "refused without option 8";
    EXPECT_EQ(f.action("Interpret", "Paste"), -1);

    f.informer->setOptions(GTreeInformer::kCopyPaste);
    EXPECT_EQ(f.action("Interpret", "Copy"), 1);
    ASSERT_EQ(UClipboard::instance().count(), 2);
    EXPECT_EQ(UClipboard::instance().getAt(0, "CmObject"), first.get());

    f.viewer->selectRow(GTreeRowLocator{folder, -1, 0}, false);
    EXPECT_EQ(f.action("CanInterpret", "Paste"), 1);
    EXPECT_EQ(f.action("Interpret", "Paste"), 1);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(folder->countSubEntries(false), 2);
    EXPECT_EQ(f.history->countUndo(), 1) << "one \"Insert\" step";
    f.informer->refuse = true;
    EXPECT_EQ(f.action("CanInterpret", "Paste"), 0) << "nothing the tree accepts";
    UClipboard::instance().clear();
}

} // namespace treeediting_test
