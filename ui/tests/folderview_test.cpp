// Folder views and the explorer: following the tree viewer, the title bar, opening folders from the
// list, cell editing with the keyboard, drops on empty space and rebuilds of the shown folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmstring.h"
#include "platform/draw.h"
#include "project/gactionprocessor.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gfolderview.h"
#include "ui/view/useparatorview.h"
#include "ui/window/udragpack.h"

namespace folderview_test {

using Orvantide::IPtr;
using Orvantide::Point;

class Host : public UViewHost {
public:
    Host() : m_previous(UView::host()) { UView::setHost(this); }
    ~Host() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == window; }
    bool isWindowOpen(const UView* root) const override { return root == window; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    uint32_t modifiers() const override { return 0; }
    bool isDoubleClick() override { return doubleClick; }

    UView* window = nullptr;
    UView* focus = nullptr;
    bool doubleClick = false;

private:
    UViewHost* m_previous;
};

// Three columns (name, size, kind); every cell opens an editor, and the calls are recorded.
class Informer : public treetestsupport::Informer {
public:
    using treetestsupport::Informer::Informer;
    bool columns = false;
    struct Edit {
        GTreeEntry* entry;
        int32_t column;
        int32_t reason;
    };
    std::vector<Edit> edits;
    // Keys by title for rebuilds.
    std::map<std::string, int32_t> keys;

    bool setupColumns(CmObject*, UColumnList* list, bool) override
    {
        if (!columns)
            return false;
        if (list->getCount() == 0) {
            (void)list->addColumn(80, "Name");
            (void)list->addColumn(60, "Size");
            (void)list->addColumn(60, "Kind");
        }
        return true;
    }
    bool editCell(GTreeEntry* entry, const URect& cell, int32_t column, CmObject* viewer, int32_t reason) override
    {
        edits.push_back({entry, column, reason});
        auto* tree = castTo<GTreeViewerBase>(viewer);
        tree->beginEdit(new UTextEdit(cell, 3, nullptr, -1, "x"), nullptr, -1);
        return true;
    }
    std::string title(GTreeEntry* entry) { return getTree()->getEntryTitle(entry).getText(); }
    int32_t getEntryKey(GTreeEntry* entry) override { return keys.count(title(entry)) ? keys[title(entry)] : 0; }
    GTreeEntry* findEntryByKey(GTreeEntry* folder, int32_t key) override
    {
        for (GTreeEntry* c = folder->getFirstSubEntry(); c; c = c->getNextSibling())
            if (getEntryKey(c) == key)
                return c;
        return nullptr;
    }
    void saveSelection(CmObject* selection, CmContainer& saved) override
    {
        for (auto it = castTo<GTreeSelection>(selection)->newObjectIterator(); !it->isDone();)
        {
            auto text = IPtr<CmString>::adopt(new CmString(title(castTo<GTreeEntry>(it->next())).c_str()));
            (void)saved.add(text.get());
        }
    }
    void restoreSelection(GTreeEntry* folder, CmContainer& selected, CmContainer& saved) override
    {
        for (auto it = saved.newIterator(); !it->isDone();) {
            const std::string wanted = castTo<CmString>(it->next())->getText();
            for (GTreeEntry* c = folder->getFirstSubEntry(); c; c = c->getNextSibling())
                if (title(c) == wanted)
                    (void)selected.add(c);
        }
    }
};

// root: Music (Drums (kick), bass, lead), Samples (snare); an explorer of 600 x 300 split at 200.
struct Fixture {
    explicit Fixture(bool columns = false, bool titleBar = true)
    {
        tree = IPtr<GTree>::adopt(new GTree("root"));
        informer = IPtr<Informer>::adopt(new Informer(tree.get()));
        informer->columns = columns;
        informer->setBackgroundBrush(UBrush(UColor::fromRgb8(255, 255, 255)));
        GTreeEntry* root = tree->getRoot();
        music = tree->addNamedEntry(root, "Music", -1);
        drums = tree->addNamedEntry(music, "Drums", -1);
        leaf(drums, "kick");
        leaf(music, "bass");
        leaf(music, "lead");
        samples = tree->addNamedEntry(root, "Samples", -1);
        leaf(samples, "snare");
        window = IPtr<UView>::adopt(new UView(URect(0, 0, 600, 300), nullptr));
        host.window = window.get();
        explorer = new GExplorerView(URect(0, 0, 600, 300), informer.get(), nullptr, titleBar, 200);
        (void)window->addView(explorer);
        treeViewer = castTo<GTreeViewer>(explorer->getTreeView()->getViewer());
        folder = explorer->getFolderView()->getFolderViewer();
    }
    ~Fixture() { FDependencies::instance()->deliverDeferredChanges(); }

    GTreeEntry* leaf(GTreeEntry* parent, const char* name)
    {
        GTreeEntry* e = tree->addNamedEntry(parent, name, -1);
        e->setFlag(GTreeEntry::kFolder, false);
        return e;
    }
    void openInTree(GTreeEntry* entry)
    {
        treeViewer->selectRow(GTreeRowLocator{entry, -1, 0}, false);
        FDependencies::instance()->deliverDeferredChanges();
    }
    std::vector<std::string> titles(const std::vector<GTreeEntry*>& entries)
    {
        std::vector<std::string> out;
        for (GTreeEntry* e : entries)
            out.push_back(tree->getEntryTitle(e).getText());
        return out;
    }
    std::vector<GTreeEntry*> selected()
    {
        std::vector<GTreeEntry*> out;
        for (auto it = folder->getTreeSelection()->newObjectIterator(); !it->isDone();)
            out.push_back(castTo<GTreeEntry>(it->next()));
        return out;
    }
    bool key(uint8_t index, uint8_t mods = 0)
    {
        UKey key;
        key.keyIndex = index;
        key.modifiers = mods;
        return folder->keyDown(key);
    }

    Host host;
    IPtr<GTree> tree;
    IPtr<Informer> informer;
    IPtr<UView> window;
    GExplorerView* explorer = nullptr;
    GTreeViewer* treeViewer = nullptr;
    GFolderViewer* folder = nullptr;
    GTreeEntry *music = nullptr, *drums = nullptr, *samples = nullptr;
};

TEST(Explorer, LayoutTreeLeftFolderListRightBarBetween)
{
    Fixture f;
    const URect& left = f.explorer->getTreeView()->getFrame();
    const URect& bar = f.explorer->getSeparator()->getFrame();
    EXPECT_EQ(left.left, 0);
    EXPECT_LE(left.right, bar.left);
    EXPECT_GE(bar.right, 199);
    EXPECT_EQ(f.explorer->getTitleView()->getFrame().getHeight(), 20);
    EXPECT_EQ(f.explorer->getFolderView()->getFrame().top, 20) << "below the title bar";
    EXPECT_FALSE(f.treeViewer->hasTreeOption(GTreeViewerBase::kShowLeaves)) << "folders only on the left";
    EXPECT_TRUE(f.folder->hasTreeOption(GTreeViewerBase::kMultiSelect));
    EXPECT_TRUE(f.folder->getOptions() & GViewer::kFullRowSelection);

    Fixture plain(false, false);
    EXPECT_EQ(plain.explorer->getTitleView(), nullptr);
    EXPECT_EQ(plain.explorer->getFolderView()->getFrame().top, 0);
}

TEST(Explorer, FolderChosenInTheTreeIsListedAndTitled)
{
    Fixture f;
    EXPECT_EQ(f.folder->countRows(), 0) << "no folder yet";
    f.openInTree(f.music);
    EXPECT_EQ(f.folder->getShownFolder(), f.music);
    ASSERT_EQ(f.folder->countRows(), 3) << "leaves and folders alike";
    EXPECT_EQ(f.folder->rowToY(0), 0) << "rows start at the top edge";
    EXPECT_EQ(f.folder->getFocusEntry(), f.drums) << "the first child takes the focus";
    EXPECT_EQ(std::string(f.explorer->getTitleView()->getTitle().getText()), "root\\Music");

    // The title bar reads "Viewing: " before the path.
    GFolderTitleView& title = *f.explorer->getTitleView();
    platform::Surface surface(title.getFrame().getWidth(), title.getFrame().getHeight());
    UDrawPort port(surface);
    title.draw(port, surface.bounds());
    const uint32_t ground = surface.row(3)[3];
    int32_t inkRight = -1;
    for (int32_t y = 2; y < surface.height() - 2; ++y)
        for (int32_t x = 2; x < surface.width() - 2; ++x)
            if (surface.row(y)[x] != ground)
                inkRight = std::max(inkRight, x);
    const UFont font = title.getScheme().getFont(1);
    const int32_t full = measureTextWidth(font, "Viewing: root\\Music");
    EXPECT_NEAR(inkRight, 6 + full, 4);
    EXPECT_GT(inkRight, 6 + measureTextWidth(font, "root\\Music") + 10);
}

TEST(Explorer, DoubleClickedFolderOpensInTheTree)
{
    Fixture f;
    f.openInTree(f.music);
    (void)f.tree->setExpanded(f.music, false);
    GTreeRowLocator drumsRow{f.drums, -1, 0};
    ASSERT_TRUE(f.folder->locateRow(drumsRow));
    ASSERT_EQ(f.treeViewer->rowOfEntry(f.drums), -1) << "hidden in the collapsed tree";
    // On its icon, a double click.
    f.host.doubleClick = true;
    const Point at{f.folder->getLeftMargin() + 4, f.folder->rowToY(drumsRow.row) + 8};
    EXPECT_TRUE(f.folder->onMouseDown({at.x, at.y}));
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_TRUE(f.music->hasFlag(GTreeEntry::kExpanded)) << "the parent opened in the tree";
    EXPECT_EQ(f.treeViewer->getCurrentFolder(), f.drums);
    EXPECT_EQ(f.folder->getShownFolder(), f.drums) << "the list moved into it";
    EXPECT_EQ(f.titles({f.folder->getFocusEntry()}), std::vector<std::string>{"kick"});
    EXPECT_EQ(std::string(f.explorer->getTitleView()->getTitle().getText()), "root\\Music\\Drums");

    // A single click on a folder only selects it.
    f.openInTree(f.music);
    f.host.doubleClick = false;
    EXPECT_TRUE(f.folder->onMouseDown({at.x + 40, at.y}));
    EXPECT_EQ(f.folder->getShownFolder(), f.music);
}

TEST(Explorer, TabWalksTheCellsAndWraps)
{
    Fixture f(true);
    f.openInTree(f.music);
    ASSERT_NE(f.folder->getColumnList(), nullptr);
    ASSERT_EQ(f.folder->getColumnList()->getVisibleCount(), 3);
    // The last cell of the last row, with its editor open.
    f.folder->selectRow(GTreeRowLocator{nullptr, 2, 0}, false);
    f.folder->setEditColumn(2);
    ASSERT_TRUE(f.folder->editFocus());
    ASSERT_NE(f.folder->getEditControl(), nullptr);

    EXPECT_TRUE(f.key(UKeyCode::kTab));
    ASSERT_FALSE(f.informer->edits.empty());
    const Informer::Edit& next = f.informer->edits.back();
    EXPECT_EQ(next.entry, f.drums) << "to the first row";
    EXPECT_EQ(next.column, 0) << "to the first column";
    EXPECT_EQ(next.reason, 2);
    EXPECT_EQ(f.folder->getFocusEntry(), f.drums);
    EXPECT_NE(f.folder->getEditControl(), nullptr);

    EXPECT_TRUE(f.key(UKeyCode::kTab, UKeyCode::kShift)) << "and back";
    EXPECT_EQ(f.titles({f.informer->edits.back().entry}), std::vector<std::string>{"lead"});
    EXPECT_EQ(f.informer->edits.back().column, 2);
    EXPECT_TRUE(f.key(UKeyCode::kDown));
    EXPECT_EQ(f.informer->edits.back().entry, f.drums) << "row down wraps to the first row";
    EXPECT_EQ(f.informer->edits.back().column, 2) << "in the same column";

    f.folder->setEditControl(nullptr);
    EXPECT_FALSE(f.key(UKeyCode::kTab)) << "no editor: Tab is not ours";
}

TEST(Explorer, DropOnEmptySpaceGoesIntoTheShownFolder)
{
    Fixture f;
    f.openInTree(f.samples);
    ASSERT_EQ(f.folder->countRows(), 1);
    EXPECT_EQ(f.folder->getDropTarget(), f.samples);
    auto object = IPtr<CmString>::adopt(new CmString("hat"));
    auto pack = IPtr<UDragPack>::adopt(new UDragPack(object.get(), nullptr, 0));
    auto history = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    f.folder->setExecutor(history.get());
    const Point below{20, f.folder->rowToY(5)};
    EXPECT_EQ(f.folder->drop(below, pack.get()), UDragPack::kCopied);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.samples->countSubEntries(false), 2);
    EXPECT_EQ(f.folder->countRows(), 2);
    EXPECT_EQ(history->countUndo(), 1);
}

TEST(Explorer, RebuildOfTheShownFolderKeepsTheSelectionThroughKeys)
{
    Fixture f;
    // A folder whose children the informer builds from objects.
    auto top = IPtr<treetestsupport::Node>::adopt(new treetestsupport::Node("Pool"));
    std::vector<IPtr<treetestsupport::Node>> items;
    for (const char* name : {"a", "b", "c"})
        items.push_back(IPtr<treetestsupport::Node>::adopt(new treetestsupport::Node(name)));
    f.informer->children[top.get()] = {items[0].get(), items[1].get(), items[2].get()};
    f.informer->keys = {{"a", 1}, {"b", 2}, {"c", 3}};
    GTreeEntry* pool = f.tree->addEntry(f.tree->getRoot(), top.get(), nullptr, -1);
    pool->setFlag(GTreeEntry::kFolder, true);
    f.openInTree(pool);
    ASSERT_EQ(f.folder->countRows(), 3);
    f.folder->selectRow(GTreeRowLocator{nullptr, 1, 0}, false);
    f.folder->setRowSelected(2, true);
    ASSERT_EQ(f.titles(f.selected()), (std::vector<std::string>{"b", "c"}));

    // The rebuilt children come in another order and as new entries.
    f.informer->children[top.get()] = {items[2].get(), items[0].get(), items[1].get()};
    f.informer->updateEntry(pool, true, true);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.folder->getShownFolder(), pool);
    EXPECT_EQ(f.titles(f.selected()), (std::vector<std::string>{"b", "c"}));
    ASSERT_NE(f.folder->getFocusEntry(), nullptr);
    EXPECT_EQ(f.titles({f.folder->getFocusEntry()}), std::vector<std::string>{"b"});

    // Without keys the focus comes back by row, the selection by the informer alone.
    f.informer->keys.clear();
    f.folder->selectRow(GTreeRowLocator{nullptr, 0, 0}, false);
    f.informer->updateEntry(pool, true, true);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.folder->rowOfEntry(f.folder->getFocusEntry()), 0);
}

TEST(Explorer, SortingColumnOrdersTheShownFolder)
{
    Fixture f(true);
    f.openInTree(f.music);
    UColumnList* list = f.folder->getColumnList();
    ASSERT_NE(list, nullptr);
    list->setFlags(list->getFlags() | UColumnList::kSortable);
    f.music->setFlag(GTreeEntry::kSorted, true);
    list->setSortingColumn(0);
    list->setDescending(true);
    f.folder->update(list, UColumnList::kSortingChanged);
    EXPECT_EQ(f.music->getSortKey(), -1);
    auto order = [&] { return f.titles({f.music->getSubEntry(0), f.music->getSubEntry(1), f.music->getSubEntry(2)}); };
    const std::vector<std::string> descending = order();
    f.folder->update(list, UColumnList::kSortingChanged | UColumnList::kDirectionToggled);
    std::vector<std::string> reversed = descending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(order(), reversed) << "only the direction toggled";
}

} // namespace folderview_test
