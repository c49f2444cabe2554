// The stored forms of trees: binary archive and attributes, built children, old versions and
// hostile input.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

namespace treestore_test {

using Orvantide::IPtr;
using namespace treetestsupport;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes archiveOf(CmObject* object)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(archive.writeObject(object));
    EXPECT_EQ(archive.getError(), 0);
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<CmObject> readArchive(const Bytes& bytes, const char* className, int32_t* error = nullptr)
{
    Bytes copy = bytes;
    FMemoryStream stream;
    stream.constructOnMemory(copy.data(), static_cast<int32_t>(copy.size()));
    FObjectArchive archive(&stream, false);
    IPtr<CmObject> object = archive.readObject(className);
    if (error)
        *error = archive.getError();
    return object;
}

int32_t readInt32(const Bytes& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

void putInt32(Bytes& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// One line per entry in walk order: depth, ID, flags, title.
std::vector<std::string> describe(GTree& tree)
{
    std::vector<std::string> lines;
    for (GTreeIterator it(&tree, 9); !it.isDone();) {
        const int32_t depth = it.getDepth();
        GTreeEntry* e = it.next();
        lines.push_back(std::to_string(depth) + " " + std::to_string(e->getId()) + " " +
                        std::to_string(e->getFlags() & ~GTreeEntry::kOwnsObject) + " " +
                        tree.getEntryTitle(e).getText());
    }
    return lines;
}

// Root / a (object) / b / c (object, leaf); d under root.
IPtr<GTree> sampleTree(IPtr<Informer>& informer)
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kReferenceObjects));
    informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto a = IPtr<CmString>::adopt(new CmString("a"));
    auto c = IPtr<CmString>::adopt(new CmString("c"));
    informer->children[a.get()] = {};
    GTreeEntry* ea = tree->addEntry(tree->getRoot(), a.get(), nullptr, -1);
    GTreeEntry* eb = tree->addNamedEntry(ea, "b", -1);
    (void)tree->addEntry(eb, c.get(), nullptr, -1);
    (void)tree->addNamedEntry(tree->getRoot(), "d", -1);
    ea->setFlag(GTreeEntry::kExpanded | GTreeEntry::kCurrentFolder, true);
    informer->children.clear();
    return tree;
}

// The child of a stored one-child entry begins after the parent's object, flags and count.
struct ChildLayout {
    Bytes header;      // the parent's class part
    Bytes childClass;  // the child's four-byte class reference
};

ChildLayout entryLayout()
{
    GTree tree(nullptr, nullptr, 0);
    (void)tree.addNamedEntry(tree.getRoot(), nullptr, -1);
    const Bytes bytes = archiveOf(tree.getRoot());
    // Parent body: object 4, flags 2, count 4, child (4 + 4 + 18), name 4, ID 4.
    const size_t parentBody = 4 + 2 + 4 + 26 + 4 + 4;
    const size_t headerSize = bytes.size() - parentBody - 4;
    EXPECT_EQ(readInt32(bytes, headerSize), static_cast<int32_t>(parentBody));
    ChildLayout layout;
    layout.header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerSize));
    const size_t childAt = headerSize + 4 + 10;
    layout.childClass.assign(bytes.begin() + static_cast<std::ptrdiff_t>(childAt),
                             bytes.begin() + static_cast<std::ptrdiff_t>(childAt + 4));
    return layout;
}

// A chain of entries `levels` deep, each the only child of the one above.
Bytes nestedArchive(int32_t levels)
{
    const ChildLayout layout = entryLayout();
    std::vector<int32_t> bodySize(static_cast<size_t>(levels));
    bodySize.back() = 18;
    for (int32_t k = levels - 2; k >= 0; --k)
        bodySize[size_t(k)] = 18 + 8 + bodySize[size_t(k + 1)];
    Bytes out = layout.header;
    auto i32 = [&out](int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    i32(bodySize[0]);
    for (int32_t k = 0; k < levels; ++k) {
        i32(0);                 // no data object
        out.push_back(0x60);    // flags 0x260
        out.push_back(0x02);
        i32(k + 1 < levels ? 1 : 0);
        if (k + 1 < levels) {
            out.insert(out.end(), layout.childClass.begin(), layout.childClass.end());
            i32(bodySize[size_t(k + 1)]);
        }
    }
    for (int32_t k = levels - 1; k >= 0; --k) {
        i32(0); // empty name
        i32(k + 1);
    }
    return out;
}

} // namespace

TEST(TreeStoreBinary, RoundTripKeepsShapeIdsAndObjects)
{
    IPtr<Informer> informer;
    auto tree = sampleTree(informer);
    tree->setFlag(GTree::kModified, true);
    const std::vector<std::string> before = describe(*tree);
    const Bytes bytes = archiveOf(tree.get());
    EXPECT_FALSE(tree->hasFlag(GTree::kModified));

    auto read = castTo<GTree>(readArchive(bytes, "GTree"));
    ASSERT_NE(read, nullptr);
    auto readInformer = IPtr<Informer>::adopt(new Informer(read.get()));
    std::vector<std::string> after = describe(*read);
    // The current-folder mark is not stored.
    std::vector<std::string> expected = before;
    expected[1] = "1 1 " + std::to_string(0x260 | GTreeEntry::kExpanded) + " a";
    EXPECT_EQ(after, expected);
    EXPECT_EQ(read->getFlags(), uint32_t(GTree::kReferenceObjects));
    EXPECT_EQ(read->getNextId(), 4);
    EXPECT_EQ(read->addNamedEntry(read->getRoot(), "e", -1)->getId(), 5);
}

TEST(TreeStoreBinary, BuiltChildrenComeBackUnbuiltUnlessStored)
{
    for (bool storeBuilt : {false, true}) {
        SCOPED_TRACE(storeBuilt);
        auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, storeBuilt ? GTree::kStoreBuiltChildren : 0u));
        auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
        auto top = IPtr<CmString>::adopt(new CmString("top"));
        auto kid = IPtr<CmString>::adopt(new CmString("kid"));
        informer->children[top.get()] = {kid.get()};
        GTreeEntry* t = tree->addEntry(tree->getRoot(), top.get(), nullptr, -1);
        ASSERT_TRUE(tree->setExpanded(t, true));
        informer->children.clear();

        auto read = castTo<GTree>(readArchive(archiveOf(tree.get()), "GTree"));
        ASSERT_NE(read, nullptr);
        GTreeEntry* rt = read->getRoot()->getFirstSubEntry();
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->hasChildren(), storeBuilt);
        EXPECT_EQ(rt->hasFlag(GTreeEntry::kBuilt), storeBuilt);
        EXPECT_EQ(rt->hasFlag(GTreeEntry::kExpanded), storeBuilt);
        if (storeBuilt) {
            EXPECT_EQ(rt->getFirstSubEntry()->getParentEntry(), rt);
        }
    }
}

TEST(TreeStoreBinary, ABuiltRootIsStoredAsNoneAndReadsAsAnEmptyTree)
{
    GTree tree("Root", nullptr, 0);
    (void)tree.addNamedEntry(tree.getRoot(), "a", -1);
    tree.getRoot()->setFlag(GTreeEntry::kBuilt, true);
    auto read = castTo<GTree>(readArchive(archiveOf(&tree), "GTree"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRoot(), nullptr);
    EXPECT_EQ(read->countEntries(9), 0);
    EXPECT_EQ(read->findEntryByPath("Root", '\\', nullptr, false), nullptr);
    EXPECT_EQ(read->getNextId(), 0);
    read->removeAllEntries();
    read->discardBuiltChildren();
    read->setAllExpanded(true);
    read->applySortKeyToAll();
    EXPECT_TRUE(read->storeAttributes(*IPtr<FAttributes>::adopt(new FAttributes)));
    const Bytes again = archiveOf(read.get());
    EXPECT_FALSE(again.empty());
}

TEST(TreeStoreBinary, OldVersions)
{
    GTree tree(nullptr, nullptr, 0);
    tree.getRoot()->setId(7);
    Bytes bytes = archiveOf(tree.getRoot());
    // The entry's record: class name, then its 16-bit version.
    const char name[] = "GTreeEntry";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + sizeof(name));
    ASSERT_NE(at, bytes.end());
    const size_t versionAt = size_t(at - bytes.begin()) + sizeof(name);
    ASSERT_EQ(bytes[versionAt], 3);

    Bytes v0 = bytes;
    v0[versionAt] = 0;
    int32_t error = 0;
    EXPECT_EQ(readArchive(v0, "GTreeEntry", &error), nullptr);
    EXPECT_NE(error, 0);

    // Version 2 carries no ID: the body is four bytes shorter.
    Bytes v2 = bytes;
    v2[versionAt] = 2;
    v2.resize(v2.size() - 4);
    const size_t sizeAt = v2.size() - 14 - 4;
    ASSERT_EQ(readInt32(v2, sizeAt), 18);
    putInt32(v2, sizeAt, 14);
    auto entry = castTo<GTreeEntry>(readArchive(v2, "GTreeEntry", &error));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(entry->getId(), 0);
}

TEST(TreeStoreBadInput, CutArchivesFailCleanly)
{
    IPtr<Informer> informer;
    auto tree = sampleTree(informer);
    const Bytes bytes = archiveOf(tree.get());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        int32_t error = 0;
        IPtr<CmObject> read = readArchive(part, "GTree", &error);
        EXPECT_TRUE(read == nullptr || error != 0);
    }
}

TEST(TreeStoreBadInput, HugeChildCountsDeepNestingAndRepeatedIds)
{
    GTree tree(nullptr, nullptr, 0);
    (void)tree.addNamedEntry(tree.getRoot(), nullptr, -1);
    Bytes bytes = archiveOf(tree.getRoot());
    const ChildLayout layout = entryLayout();
    const size_t countAt = layout.header.size() + 4 + 4 + 2;
    ASSERT_EQ(readInt32(bytes, countAt), 1);
    for (int32_t count : {-1, 0x7fffffff, 2}) {
        SCOPED_TRACE(count);
        Bytes patched = bytes;
        putInt32(patched, countAt, count);
        int32_t error = 0;
        EXPECT_EQ(readArchive(patched, "GTreeEntry", &error), nullptr);
        EXPECT_NE(error, 0);
    }

    // Nesting within the bound reads; far beyond it is refused without exhausting the stack.
    int32_t error = 0;
    auto shallow = castTo<GTreeEntry>(readArchive(nestedArchive(100), "GTreeEntry", &error));
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->countSubEntries(true), 99);
    EXPECT_NE(readArchive(nestedArchive(GTree::kMaxStoredDepth), "GTreeEntry", &error), nullptr);
    EXPECT_EQ(readArchive(nestedArchive(GTree::kMaxStoredDepth + 1), "GTreeEntry", &error), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(readArchive(nestedArchive(100000), "GTreeEntry", &error), nullptr);
    EXPECT_NE(error, 0);

    // Repeated IDs read as stored; new entries continue after the largest.
    GTree twins("Root", nullptr, 0);
    (void)twins.addNamedEntry(twins.getRoot(), "x", -1);
    (void)twins.addNamedEntry(twins.getRoot(), "y", -1);
    twins.getRoot()->getFirstSubEntry()->setId(9);
    twins.getRoot()->getLastSubEntry()->setId(9);
    auto read = castTo<GTree>(readArchive(archiveOf(&twins), "GTree"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getNextId(), 9);
    EXPECT_EQ(read->findEntryById(9), read->getRoot()->getFirstSubEntry());
}

TEST(TreeStoreAttributes, RoundTripThroughTheBinaryAttributeForm)
{
    IPtr<Informer> informer;
    auto tree = sampleTree(informer);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(tree->storeAttributes(*attributes));
    FAttributes unnamed;
    ASSERT_TRUE(tree->getRoot()->getLastSubEntry()->storeAttributes(unnamed));
    EXPECT_TRUE(unnamed.contains("Name"));
    ASSERT_TRUE(tree->getRoot()->getLastSubEntry()->setName(""));
    unnamed.removeAll();
    ASSERT_TRUE(tree->getRoot()->getLastSubEntry()->storeAttributes(unnamed));
    EXPECT_FALSE(unnamed.contains("Name"));
    ASSERT_TRUE(tree->getRoot()->getLastSubEntry()->setName("d"));
    auto stored = castTo<FAttributes>(readArchive(archiveOf(attributes.get()), "FAttributes"));
    ASSERT_NE(stored, nullptr);

    auto read = IPtr<GTree>::adopt(new GTree(nullptr, nullptr, 0));
    auto readInformer = IPtr<Informer>::adopt(new Informer(read.get()));
    ASSERT_TRUE(read->restoreAttributes(*stored));
    std::vector<std::string> expected = describe(*tree);
    expected[1] = "1 1 " + std::to_string(0x260 | GTreeEntry::kExpanded) + " a";
    EXPECT_EQ(describe(*read), expected);
    EXPECT_EQ(read->getNextId(), 4);
}

TEST(TreeStoreAttributes, ARootOfAnotherClassChangesNothing)
{
    GTree tree("Keep", nullptr, 0);
    (void)tree.addNamedEntry(tree.getRoot(), "child", -1);
    const uint32_t flags = tree.getFlags();
    FAttributes wrong;
    (void)wrong.setObject("Root", IPtr<CmObject>::adopt(new CmString("not an entry")));
    (void)wrong.setInt64("Flags", 0x1f);
    EXPECT_FALSE(tree.restoreAttributes(wrong));
    FAttributes missing;
    EXPECT_FALSE(tree.restoreAttributes(missing));
    EXPECT_EQ(walkTitles(tree, 9), (std::vector<std::string>{"Keep", "child"}));
    EXPECT_EQ(tree.getFlags(), flags);
}

} // namespace treestore_test
