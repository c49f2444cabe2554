// The tree model: IDs, sibling order and sorting, children built by the informer, removing and
// moving, observed objects, the informer's place on the tree, and the row-count cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreecommands.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace treemodel_test {

using Orvantide::IPtr;
using namespace treetestsupport;

namespace {

IPtr<GTree> newTree(uint32_t flags, const char* rootName = "Root")
{
    return IPtr<GTree>::adopt(new GTree(rootName, nullptr, flags));
}

std::vector<std::string> names(GTree& tree, GTreeEntry* parent)
{
    return childTitles(tree, parent);
}

} // namespace

TEST(TreeRecords, ClassesAreRegisteredWithTheirVersionsAndBases)
{
    struct Record {
        const char* name;
        const char* parent;
        int16_t version;
        bool creatable;
    } const records[] = {
        {"GTree", "CmObject", 2, true},
        {"GContainerTree", "GTree", 0, true},
        {"GTreeEntry", "CmIDLink", 3, true},
        {"GTreeCommand", "CmObject", 0, false},
        {"GTreeMacroCommand", "GTreeCommand", 0, true},
        {"GTreeInsertCommand", "GTreeCommand", 0, true},
        {"GTreeRemoveCommand", "GTreeCommand", 0, true},
        {"GTreeMoveCommand", "GTreeCommand", 0, true},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        const CmClassInfo* record = CmClassDictionary::registry().findClass(r.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getClassVersion(), r.version);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), r.parent);
        EXPECT_EQ(record->getCreator() != nullptr, r.creatable);
    }
    IPtr<CmObject> entry = CmClassDictionary::registry().createObject("GTreeEntry");
    auto* e = castTo<GTreeEntry>(entry.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getFlags(), 0x260);
    EXPECT_EQ(e->getId(), 0);
    EXPECT_EQ(e->getRowCount(), -1);
    IPtr<CmObject> tree = CmClassDictionary::registry().createObject("GContainerTree");
    ASSERT_NE(castTo<GTree>(tree.get()), nullptr);
    EXPECT_NE(castTo<GTree>(tree.get())->getRoot(), nullptr);
}

TEST(TreeIds, CountUpAndAFailedInsertStillDrawsOne)
{
    auto tree = newTree(0);
    GTreeEntry* root = tree->getRoot();
    EXPECT_EQ(tree->addNamedEntry(root, "a", -1)->getId(), 1);
    EXPECT_EQ(tree->addNamedEntry(root, "b", -1)->getId(), 2);
    EXPECT_EQ(tree->addNamedEntry(root, "c", -1)->getId(), 3);
    EXPECT_EQ(tree->addNamedEntry(root, "far", 7), nullptr);
    EXPECT_EQ(tree->addNamedEntry(root, "d", 0)->getId(), 5);
    EXPECT_EQ(names(*tree, root), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_TRUE(tree->hasFlag(GTree::kModified));
}

TEST(TreeSorting, LeavesBeforeFoldersFixedBeforeMovableNamesInDirection)
{
    struct Case {
        int16_t sortKey;
        std::vector<std::string> expected;
    } const cases[] = {
        {1, {"leaf-a", "leaf-b", "fixed-folder", "folder-a", "folder-b"}},
        {-1, {"leaf-b", "leaf-a", "fixed-folder", "folder-b", "folder-a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortKey);
        auto tree = newTree(GTree::kSortNew);
        GTreeEntry* root = tree->getRoot();
        root->setSortKey(c.sortKey);
        for (const char* name : {"folder-b", "leaf-b", "folder-a", "leaf-a", "fixed-folder"}) {
            // Leaves and the fixed entry get their flags before they are placed again below.
            GTreeEntry* e = tree->addNamedEntry(root, name, -1);
            ASSERT_NE(e, nullptr);
            if (std::string(name).starts_with("leaf"))
                e->setFlag(GTreeEntry::kFolder, false);
            if (std::string(name).starts_with("fixed"))
                e->setFlag(GTreeEntry::kMovable, false);
        }
        root->sortSubEntries(tree.get());
        EXPECT_EQ(names(*tree, root), c.expected);
        // An index wins over the sorted place.
        ASSERT_NE(tree->addNamedEntry(root, "aaa", 0), nullptr);
        EXPECT_EQ(names(*tree, root).front(), "aaa");
    }
}

TEST(TreeSorting, ManyChildrenSortStablyAsFewDo)
{
    for (int count : {40, 41, 500}) {
        SCOPED_TRACE(count);
        auto tree = newTree(0);
        GTreeEntry* root = tree->getRoot();
        std::vector<std::pair<std::string, int32_t>> expected;
        for (int i = 0; i < count; ++i) {
            const std::string name = "n" + std::to_string((i * 7919) % 13);
            GTreeEntry* e = tree->addNamedEntry(root, name.c_str(), -1);
            expected.emplace_back(name, e->getId());
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        root->setFlag(GTreeEntry::kSorted, true);
        root->sortSubEntries(tree.get());
        std::vector<std::pair<std::string, int32_t>> got;
        for (GTreeEntry* c = root->getFirstSubEntry(); c; c = c->getNextSibling())
            got.emplace_back(c->getName()->getText(), c->getId());
        EXPECT_EQ(got, expected);

        root->reverseSortOrder();
        EXPECT_EQ(root->getSortKey(), 0);
        EXPECT_EQ(root->getFirstSubEntry()->getId(), expected.back().second);
    }
}

TEST(TreeBuilding, HintsDecideSortingOfBuiltChildren)
{
    struct Case {
        int32_t hints;
        std::vector<std::string> order;
        bool sortedAfter;
    } const cases[] = {
        {0x0, {"F", "a", "b"}, true},  // the informer's order: folders first, then titles
        {0x1, {"b", "F", "a"}, false}, // sort default inverted: delivered order, unsorted
        {0x2, {"b", "F", "a"}, true},  // delivered order kept, sorted from now on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hints);
        auto tree = newTree(GTree::kSortNew);
        auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
        auto top = IPtr<Node>::adopt(new Node("top"));
        auto a = IPtr<Node>::adopt(new Node("a"));
        auto b = IPtr<Node>::adopt(new Node("b"));
        auto folder = IPtr<Node>::adopt(new Node("F"));
        informer->children[top.get()] = {b.get(), folder.get(), a.get()};
        informer->children[folder.get()] = {};
        informer->hints = c.hints;
        GTreeEntry* entry = tree->addEntry(tree->getRoot(), top.get(), nullptr, -1);
        ASSERT_TRUE(tree->buildChildren(entry));
        EXPECT_TRUE(entry->hasFlag(GTreeEntry::kBuilt));
        EXPECT_EQ(names(*tree, entry), c.order);
        EXPECT_EQ(entry->hasFlag(GTreeEntry::kSorted), c.sortedAfter);
        // An object the informer calls childless is no folder.
        EXPECT_FALSE(entry->getSubEntry(c.hints ? 2 : 1)->hasFlag(GTreeEntry::kFolder));
        // Built once: asking again changes nothing.
        EXPECT_FALSE(tree->buildChildren(entry));
        EXPECT_EQ(entry->countSubEntries(false), 3);
    }
}

TEST(TreeBuilding, ExpandingAndHasChildrenBuildOnDemand)
{
    auto tree = newTree(0);
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto top = IPtr<Node>::adopt(new Node("top"));
    auto empty = IPtr<Node>::adopt(new Node("empty"));
    auto child = IPtr<Node>::adopt(new Node("child"));
    informer->children[top.get()] = {child.get()};
    informer->children[empty.get()] = {};
    GTreeEntry* t = tree->addEntry(tree->getRoot(), top.get(), nullptr, -1);
    GTreeEntry* e = tree->addEntry(tree->getRoot(), empty.get(), nullptr, -1);
    EXPECT_FALSE(t->hasChildren());
    EXPECT_TRUE(tree->hasChildren(t, false));
    EXPECT_FALSE(tree->hasChildren(t, true)); // the child is no folder
    EXPECT_FALSE(tree->setExpanded(e, true));  // nothing to show
    EXPECT_TRUE(e->hasFlag(GTreeEntry::kBuilt));
    EXPECT_TRUE(tree->setExpanded(t, true));
    EXPECT_TRUE(t->hasFlag(GTreeEntry::kExpanded));

    tree->discardBuiltChildren();
    EXPECT_FALSE(t->hasChildren());
    EXPECT_FALSE(t->hasFlag(GTreeEntry::kBuilt | GTreeEntry::kExpanded));
    tree->setAllExpanded(true);
    EXPECT_TRUE(t->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(t->countSubEntries(false), 1);
}

TEST(TreeRemoving, EmptiedListGoesFolderStaysRootAndRefusalsChangeNothing)
{
    auto tree = newTree(0);
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    GTreeEntry* b = tree->addNamedEntry(a, "b", -1);
    EXPECT_FALSE(tree->removeEntry(root));
    EXPECT_FALSE(tree->canRemoveEntry(root, false));
    EXPECT_TRUE(tree->removeEntry(b));
    EXPECT_EQ(a->getSubEntries(), nullptr);
    EXPECT_TRUE(a->hasSubEntries());

    GTreeEntry* c = tree->addNamedEntry(root, "c", -1);
    GTreeEntry* d = tree->addNamedEntry(c, "d", -1);
    CmLinkedList mixed;
    (void)mixed.append(a);
    (void)mixed.append(d);
    EXPECT_FALSE(tree->removeEntries(mixed));
    EXPECT_EQ(root->countSubEntries(true), 3);

    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    d->setFlag(GTreeEntry::kMovable, false);
    EXPECT_FALSE(tree->canRemoveEntry(c, false)); // a fixed child holds its parent
    auto parentObject = IPtr<Node>::adopt(new Node("p"));
    auto childObject = IPtr<Node>::adopt(new Node("x"));
    GTreeEntry* p = tree->addEntry(root, parentObject.get(), nullptr, -1);
    GTreeEntry* x = tree->addEntry(p, childObject.get(), nullptr, -1);
    informer->refuse = true;
    EXPECT_FALSE(tree->canRemoveEntry(x, false));
    EXPECT_FALSE(tree->removeEntry(x));
    EXPECT_EQ(p->getFirstSubEntry(), x);
    informer->refuse = false;
    EXPECT_TRUE(tree->removeEntry(x));
    EXPECT_FALSE(p->hasChildren());
}

TEST(TreeMoving, RefusesOwnSubtreeCurrentParentAndRefusingInformer)
{
    auto tree = newTree(0);
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    GTreeEntry* a1 = tree->addNamedEntry(a, "a1", -1);
    GTreeEntry* a11 = tree->addNamedEntry(a1, "a11", -1);
    GTreeEntry* b = tree->addNamedEntry(root, "b", -1);
    EXPECT_FALSE(tree->canMoveEntry(a, a11));
    EXPECT_FALSE(tree->canMoveEntry(a, a));
    EXPECT_FALSE(tree->canMoveEntry(a1, a));
    EXPECT_FALSE(tree->canMoveEntry(root, b));
    EXPECT_FALSE(tree->moveEntry(a, a11));
    b->setFlag(GTreeEntry::kAcceptsChildren, false);
    EXPECT_FALSE(tree->canMoveEntry(a1, b));
    b->setFlag(GTreeEntry::kAcceptsChildren, true);
    EXPECT_TRUE(tree->canMoveEntry(a1, b));
    EXPECT_TRUE(tree->moveEntry(a1, b));
    EXPECT_EQ(a1->getParentEntry(), b);
    EXPECT_EQ(a11->getDepth(), 3);
    EXPECT_FALSE(a->hasChildren());

    auto informer = IPtr<Informer>::adopt(new Informer(tree.get(), GTreeInformer::kNoMoves));
    EXPECT_FALSE(tree->canMoveEntry(a1, a));
    informer->setOptions(0);
    informer->refuse = true;
    EXPECT_FALSE(tree->canMoveEntry(a1, a));

    // Several at once: one shared parent, and never onto one of themselves.
    informer->refuse = false;
    GTreeEntry* c = tree->addNamedEntry(b, "c", -1);
    CmLinkedList both;
    (void)both.append(a1);
    (void)both.append(c);
    CmLinkedList ontoItself;
    (void)ontoItself.append(a1);
    EXPECT_FALSE(tree->moveEntries(ontoItself, a11));
    EXPECT_TRUE(tree->moveEntries(both, a));
    EXPECT_EQ(names(*tree, a), (std::vector<std::string>{"a1", "c"}));
    EXPECT_FALSE(b->hasChildren());
}

TEST(TreeObserving, ADestroyedObjectRemovesItsEntryAndRebuildsTheParent)
{
    auto tree = newTree(GTree::kObserveObjects);
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto viewer = IPtr<Viewer>::adopt(new Viewer);
    informer->attachViewer(viewer.get());
    auto top = IPtr<Node>::adopt(new Node("top"));
    auto* dying = new Node("dying");
    auto stays = IPtr<Node>::adopt(new Node("stays"));
    informer->children[top.get()] = {dying, stays.get()};
    GTreeEntry* t = tree->addEntry(tree->getRoot(), top.get(), nullptr, -1);
    ASSERT_TRUE(tree->setExpanded(t, true));
    ASSERT_EQ(t->countSubEntries(false), 2);
    EXPECT_TRUE(t->getFirstSubEntry()->hasFlag(GTreeEntry::kObserves));
    // Another dependent of the dying object still hears of its end.
    auto other = IPtr<Viewer>::adopt(new Viewer);
    dying->addDependent(other.get());

    informer->children[top.get()] = {stays.get()};
    dying->releaseReference();

    EXPECT_EQ(names(*tree, t), (std::vector<std::string>{"stays"}));
    EXPECT_TRUE(t->hasFlag(GTreeEntry::kBuilt));
    ASSERT_EQ(other->heard.size(), 1u);
    EXPECT_EQ(other->heard[0].second, 2);
    ASSERT_FALSE(viewer->heard.empty());
    EXPECT_EQ(viewer->heard.back(), (std::pair<CmObject*, int32_t>{t, 0x300}));

    // Any other notice of an observed object redraws its entry.
    viewer->heard.clear();
    stays->changed(1);
    ASSERT_FALSE(viewer->heard.empty());
    EXPECT_EQ(viewer->heard.back().first, t->getFirstSubEntry());
    informer->detachViewer(viewer.get());
    informer->children.clear();
}

TEST(TreeInformerPlace, TheTreeReleasesNothingItDidNotTake)
{
    auto tree = newTree(0);
    {
        auto first = IPtr<Informer>::adopt(new Informer(tree.get()));
        EXPECT_EQ(tree->getInformer(), first.get());
        auto second = IPtr<Informer>::adopt(new Informer(tree.get()));
        EXPECT_EQ(tree->getInformer(), first.get());
        second = {};
        EXPECT_EQ(tree->getInformer(), first.get());
        EXPECT_EQ(first->getRefCount(), 1);
    }
    EXPECT_EQ(tree->getInformer(), nullptr);

    // A tree destroyed while an informer is set leaves the informer's count alone.
    auto informer = IPtr<Informer>::adopt(new Informer(nullptr));
    auto other = newTree(0);
    other->setInformer(informer.get());
    other = {};
    EXPECT_EQ(informer->getRefCount(), 1);
}

TEST(TreeRowCounts, HoldLargeCountsAndEveryChangeClearsTheAncestors)
{
    auto tree = newTree(0);
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    GTreeEntry* b = tree->addNamedEntry(root, "b", -1);
    root->setRowCount(70000);
    a->setRowCount(40000);
    b->setRowCount(5);
    EXPECT_EQ(root->getRowCount(), 70000);
    ASSERT_NE(tree->addNamedEntry(a, "a1", -1), nullptr);
    EXPECT_EQ(a->getRowCount(), -1);
    EXPECT_EQ(root->getRowCount(), -1);
    EXPECT_EQ(b->getRowCount(), 5);
}

TEST(TreeEntries, NamesTitlesPathsAndEquality)
{
    auto tree = newTree(0);
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto object = IPtr<Node>::adopt(new Node("obj"));
    GTreeEntry* a = tree->addNamedEntry(tree->getRoot(), "A", -1);
    GTreeEntry* o = tree->addEntry(a, object.get(), nullptr, -1);
    EXPECT_FALSE(o->setName("x"));
    EXPECT_EQ(o->getName(), nullptr);
    EXPECT_TRUE(a->setName("B"));
    Orvantide::String path;
    EXPECT_TRUE(tree->getPath(o, path, '\\', nullptr));
    EXPECT_STREQ(path.getText(), "Root\\B\\obj");
    EXPECT_TRUE(tree->getPath(o, path, '/', tree->getRoot()));
    EXPECT_STREQ(path.getText(), "B/obj");
    EXPECT_TRUE(o->isEqual(object.get()));
    EXPECT_FALSE(a->isEqual(o));
    EXPECT_EQ(o->getTree(), tree.get());

    // Without informer an object has no title, so there is no path.
    informer = {};
    EXPECT_FALSE(tree->getPath(o, path, '\\', nullptr));
}

} // namespace treemodel_test

namespace treemodel_test {

using Orvantide::IPtr;
using namespace treetestsupport;

TEST(TreeInformerUpdates, HandAddedChildrenResortAndUnknownObjectsAreIgnored)
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kSortNew));
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto viewer = IPtr<Viewer>::adopt(new Viewer);
    informer->attachViewer(viewer.get());
    auto a = IPtr<Node>::adopt(new Node("a"));
    auto b = IPtr<Node>::adopt(new Node("b"));
    auto c = IPtr<Node>::adopt(new Node("c"));
    for (Node* n : {c.get(), a.get(), b.get()})
        (void)tree->addEntry(tree->getRoot(), n, nullptr, -1);
    EXPECT_EQ(childTitles(*tree, tree->getRoot()), (std::vector<std::string>{"a", "b", "c"}));

    Node stranger("stranger");
    informer->updateEntry(&stranger, true, true);
    EXPECT_TRUE(viewer->heard.empty());

    a->setName("z");
    informer->updateEntry(a.get(), true, true);
    EXPECT_EQ(childTitles(*tree, tree->getRoot()), (std::vector<std::string>{"b", "c", "z"}));
    GTreeEntry* moved = tree->findEntryOf(a.get());
    ASSERT_EQ(viewer->heard.size(), 1u);
    EXPECT_EQ(viewer->heard[0], (std::pair<CmObject*, int32_t>{moved, 0x300}));
    EXPECT_FALSE(moved->hasFlag(GTreeEntry::kMoved));

    viewer->heard.clear();
    informer->updateEntry(moved, false, false);
    ASSERT_EQ(viewer->heard.size(), 1u);
    EXPECT_EQ(viewer->heard[0].second, 0);
    informer->detachViewer(viewer.get());
    EXPECT_EQ(informer->countViewers(), 0);
}

TEST(TreeInformerDefaults, ComparisonObjectsInformerAndSelectedObjects)
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    GTreeInformer plain(tree.get());
    auto upper = IPtr<Node>::adopt(new Node("apple"));
    auto lower = IPtr<Node>::adopt(new Node("Banana"));
    GTreeEntry* eUpper = tree->addEntry(tree->getRoot(), upper.get(), nullptr, -1);
    GTreeEntry* eLower = tree->addEntry(tree->getRoot(), lower.get(), nullptr, -1);
    EXPECT_LT(plain.compareEntries(eUpper, eLower), 0); // case is ignored
    eLower->setFlag(GTreeEntry::kFolder, true);
    eUpper->setFlag(GTreeEntry::kFolder, false);
    EXPECT_GT(plain.compareEntries(eUpper, eLower), 0); // folders first

    GTreeObjectsInformer objects;
    CmString text("text");
    Orvantide::String title;
    EXPECT_TRUE(objects.getTitle(upper.get(), title));
    EXPECT_STREQ(title.getText(), "apple");
    EXPECT_FALSE(objects.getTitle(&text, title));
    CmLinkedList list;
    int32_t hints = 0;
    EXPECT_FALSE(objects.collectChildren(upper.get(), list, hints));
    EXPECT_EQ(objects.hasChildrenHint(upper.get(), false), 0);
    EXPECT_FALSE(objects.addObjectInfo(nullptr));
    struct Texts : GTreeObjectInfo {
        bool getTitle(CmObject* object, Orvantide::String& out) override
        {
            auto* s = castTo<CmString>(object);
            if (s)
                out = *s;
            return s != nullptr;
        }
    };
    EXPECT_TRUE(objects.addObjectInfo(new Texts));
    EXPECT_TRUE(objects.getTitle(&text, title));
    EXPECT_STREQ(title.getText(), "text");

    // The viewers' selections, reached through the installed access.
    static std::vector<CmObject*> selected;
    selected = {eUpper, &text, tree->getRoot()};
    GTreeInformer::setSelectionAccess([](CmObject*, CmContainer& items) {
        for (CmObject* item : selected)
            (void)items.add(item);
        return true;
    });
    auto viewer = IPtr<Viewer>::adopt(new Viewer);
    plain.attachViewer(viewer.get());
    CmLinkedList mapped;
    EXPECT_TRUE(plain.collectSelectedObjects(mapped, false, nullptr));
    EXPECT_EQ(mapped.count(), 3);
    EXPECT_TRUE(mapped.contains(upper.get()));
    EXPECT_TRUE(mapped.contains(tree->getRoot()));
    EXPECT_FALSE(plain.collectSelectedObjects(mapped, false, nullptr)); // nothing new
    CmLinkedList foreign;
    EXPECT_TRUE(plain.collectSelectedObjects(foreign, true, viewer.get()));
    EXPECT_EQ(foreign.count(), 1);
    EXPECT_TRUE(foreign.contains(&text));
    GTreeInformer::setSelectionAccess(nullptr);
    plain.detachViewer(viewer.get());
}

} // namespace treemodel_test

namespace treemodel_test {

using Orvantide::IPtr;
using namespace treetestsupport;

TEST(TreeContents, TakeResetAndClear)
{
    auto from = IPtr<GTree>::adopt(new GTree("From", nullptr, GTree::kSortNew));
    GTreeEntry* a = from->addNamedEntry(from->getRoot(), "a", -1);
    (void)from->addNamedEntry(a, "a1", -1);
    GTreeEntry* fromRoot = from->getRoot();
    auto to = IPtr<GTree>::adopt(new GTree("To", nullptr, 0));
    to->takeContents(*from);
    EXPECT_EQ(from->getRoot(), nullptr);
    EXPECT_EQ(from->countEntries(9), 0);
    EXPECT_EQ(to->getRoot(), fromRoot);
    EXPECT_EQ(a->getTree(), to.get());
    EXPECT_EQ(to->getNextId(), 2);
    EXPECT_TRUE(to->hasFlag(GTree::kSortNew));
    EXPECT_TRUE(fromRoot->hasFlag(GTreeEntry::kExpanded));

    to->removeAllEntries();
    EXPECT_FALSE(to->getRoot()->hasChildren());
    to->resetRoot(nullptr);
    EXPECT_EQ(to->getNextId(), 0);
    EXPECT_EQ(to->getRoot()->getId(), 0);
    EXPECT_EQ(to->addNamedEntry(to->getRoot(), "new", -1)->getId(), 1);
}

} // namespace treemodel_test

namespace treemodel_test {

using Orvantide::IPtr;
using namespace treetestsupport;

TEST(TreeObserving, WithoutInformerTheEntryForgetsTheObject)
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kObserveObjects));
    auto* dying = new Node("dying");
    GTreeEntry* entry = tree->addEntry(tree->getRoot(), dying, nullptr, -1);
    EXPECT_TRUE(entry->hasFlag(GTreeEntry::kObserves));
    dying->releaseReference();
    EXPECT_EQ(tree->getRoot()->getFirstSubEntry(), entry);
    EXPECT_EQ(entry->getDataObject(), nullptr);
    EXPECT_FALSE(entry->hasFlag(GTreeEntry::kObserves));
    EXPECT_FALSE(tree->containsEqual(entry));
}

} // namespace treemodel_test

namespace treemodel_test {

using Orvantide::IPtr;
using namespace treetestsupport;

class TreeWindowTest : public ::testing::Test {
protected:
    TreeWindowTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Trees";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

namespace {

// Notes whether its window's painting was held back whenever the informer tells it something.
class WindowViewer : public UView {
public:
    WindowViewer() : UView(URect(0, 0, 50, 50), nullptr) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (castTo<GTreeEntry>(sender))
            held.push_back(castTo<UWindow>(getWindow())->isUpdateSuspended());
        UView::update(sender, message);
    }
    std::vector<bool> held;
};

} // namespace

TEST_F(TreeWindowTest, TwoViewersInOneWindowRepaintItOnceAfterBothHeard)
{
    auto window = IPtr<UWindow>::adopt(new UWindow({10, 10, 200, 100}, 0, "Tree"));
    window->setNativeWindow(display.createWindow({}));
    ASSERT_TRUE(window->open());
    window->show();
    window->setUpdateSuspended(false); // a new window starts with its painting held back
    auto first = IPtr<WindowViewer>::adopt(new WindowViewer);
    auto second = IPtr<WindowViewer>::adopt(new WindowViewer);
    window->addSubview(first.get());
    window->addSubview(second.get());
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    informer->attachViewer(first.get());
    informer->attachViewer(second.get());

    window->paint();
    const int32_t before = window->paintCount();
    informer->updateEntry(tree->getRoot(), true, false);
    EXPECT_EQ(first->held, (std::vector<bool>{true}));
    EXPECT_EQ(second->held, (std::vector<bool>{true}));
    EXPECT_FALSE(window->isUpdateSuspended());
    EXPECT_EQ(window->paintCount(), before + 1);

    // Held back by someone else already: it stays so, and nothing is painted.
    window->setUpdateSuspended(true);
    informer->updateEntry(tree->getRoot(), true, false);
    EXPECT_TRUE(window->isUpdateSuspended());
    EXPECT_EQ(window->paintCount(), before + 1);
    window->setUpdateSuspended(false);
    informer->detachViewer(first.get());
    informer->detachViewer(second.get());
}

} // namespace treemodel_test
