#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/programlanguage.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/fnode.h"
#include "foundation/value/fnodeid.h"
#include "foundation/value/ftree.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"

namespace nodetrees_test {

namespace {

// A node made for a test and released at the end of it (children go with their parent).
struct Root {
    explicit Root(const char* name = "Root") : node(new FNode(name, nullptr)) {}
    ~Root() { node->releaseReference(); }
    FNode* operator->() const { return node; }
    FNode* node;
};

FNode* addNamed(FNode* parent, const char* name)
{
    auto* child = new FNode(name, nullptr);
    EXPECT_TRUE(parent->addChild(child));
    return child;
}

std::string nameOf(const FNode* node)
{
    return node ? node->getName().getText() : "<null>";
}

std::string pathOf(const FNode* node, const FNode* stop = nullptr)
{
    FString path;
    EXPECT_TRUE(node->getPath(path, stop));
    return path.getText();
}

// Every node below the root as "path" lines, depth first, with each node's class.
void describe(const FNode* node, std::string& out)
{
    for (int32_t i = 0; i < node->countChildren(); ++i) {
        const FNode* child = node->getChild(i);
        out += pathOf(child) + " (" + child->getClassName() + ")";
        out += child->getParent() == node ? "\n" : " wrong parent\n";
        describe(child, out);
    }
}

std::string describe(const FNode* root)
{
    std::string out = nameOf(root) + "\n";
    describe(root, out);
    return out;
}

} // namespace

TEST(NodeNames, SiblingNamesAreNumbered)
{
    Root root;
    addNamed(root.node, "Bank");
    addNamed(root.node, "Bank 2");
    struct Case {
        const char* added;
        const char* named;
    };
    const Case cases[] = {
        {"Bank", "Bank 3"},     // the first free number
        {"Bank 2", "Bank 2 2"}, // the counter goes after the whole text
        {"Bank", "Bank 4"},
        {"Other", "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(addNamed(root.node, c.added)), c.named) << c.added;

    // Renaming to a name a sibling has numbers it; to its own name leaves it.
    FNode* other = root->findChild("Other");
    EXPECT_TRUE(other->setUniqueName("Bank"));
    EXPECT_EQ(nameOf(other), "Bank 5");
    EXPECT_TRUE(other->setUniqueName("Bank 5"));
    EXPECT_EQ(nameOf(other), "Bank 5");
    // Its numbered form is already this node's name: nothing changes.
    FNode* third = root->findChild("Bank 3");
    EXPECT_FALSE(third->setUniqueName("Bank"));
    EXPECT_EQ(nameOf(third), "Bank 3");
}

TEST(NodeNames, EmptyNameOnARootAssignsNothing)
{
    Root root("Studio");
    EXPECT_FALSE(root->setUniqueName(""));
    EXPECT_EQ(nameOf(root.node), "Studio");
    EXPECT_TRUE(root->setUniqueName(nullptr));
    EXPECT_EQ(nameOf(root.node), "");
}

TEST(NodeNames, MakingChildNamesUniqueRenumbersRepeats)
{
    Root root;
    addNamed(root.node, "Bank");
    FNode* lower = addNamed(root.node, "bank");
    EXPECT_TRUE(root->makeChildNamesUnique());

    // Under a case-insensitive default the two names repeat each other.
    Orvantide::String::setCaseSensitiveByDefault(false);
    EXPECT_FALSE(root->makeChildNamesUnique());
    EXPECT_EQ(nameOf(lower), "bank 2");
    EXPECT_TRUE(root->makeChildNamesUnique());
    Orvantide::String::setCaseSensitiveByDefault(true);
}

TEST(NodePaths, PathsRunBelowTheRootWithBackslashes)
{
    Root root("R");
    FNode* b = addNamed(root.node, "B");
    FNode* c = addNamed(b, "C");
    addNamed(root.node, "D");

    EXPECT_EQ(pathOf(c), "B\\C");
    EXPECT_EQ(pathOf(b), "B");
    EXPECT_EQ(pathOf(root.node), "");
    EXPECT_EQ(pathOf(c, b), "C");
    EXPECT_EQ(pathOf(c, c), "");

    struct Case {
        const char* path;
        bool selfForEmpty;
        const FNode* found;
    };
    const Case cases[] = {
        {"B\\C", true, c},   {"B", true, b},         {"", true, root.node}, {"", false, nullptr},
        {nullptr, true, root.node}, {"B\\X", true, nullptr}, {"X\\C", true, nullptr}, {"B\\", true, nullptr},
        {"C", true, nullptr}, // not a child of the root
    };
    for (const auto& k : cases)
        EXPECT_EQ(root->findByPath(k.path, k.selfForEmpty), k.found) << (k.path ? k.path : "null");
    EXPECT_EQ(b->findByPath("C"), c);

    EXPECT_TRUE(isNodeBelow(root.node, c));
    EXPECT_TRUE(isNodeBelow(b, c));
    EXPECT_FALSE(isNodeBelow(c, b));
    EXPECT_FALSE(isNodeBelow(c, c));
}

TEST(NodePaths, TranslatedNamesFindTheirChild)
{
    const ProgramLanguageScope language;
    TempFolder config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    platform::Settings settings(config.file("settings.conf"));
    ASSERT_TRUE(settings.setText(FApplicationIdentity::settingsKey(), "Language", "de"));
    FTranslationTable::instance().load(settings, config.path()); // the built-in document
    ASSERT_STREQ(translateText("Paste"), "Einf\xFCgen");

    Root root;
    FNode* paste = addNamed(root.node, "Paste");
    FNode* inner = addNamed(paste, "Cancel");
    EXPECT_EQ(root->findChild("Einf\xFCgen"), paste);
    EXPECT_EQ(root->findByPath("Einf\xFCgen\\Abbrechen"), inner);
    EXPECT_EQ(root->findChild("Ausschneiden"), nullptr);
}

TEST(NodeChildren, ReferencesPassBetweenCallerAndParent)
{
    Root root;
    auto* child = new FNode("Child", nullptr);
    ASSERT_TRUE(root->addChild(child));
    EXPECT_EQ(child->getRefCount(), 1);
    EXPECT_TRUE(root->addChild(child)) << "already a child";
    EXPECT_EQ(root->countChildren(), 1);

    ASSERT_TRUE(root->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getRefCount(), 1) << "the reference went back to the caller";
    ASSERT_TRUE(root->addChild(child));
    EXPECT_EQ(child->getParent(), root.node);
    EXPECT_EQ(child->indexInParent(), 0);
    EXPECT_EQ(root->indexInParent(), -1);

    auto* first = new FNode("First", nullptr);
    ASSERT_TRUE(root->insertChild(first, 0));
    auto* last = new FNode("Last", nullptr);
    ASSERT_TRUE(root->insertChild(last, 99));
    EXPECT_EQ(root->indexOfChild(first), 0);
    EXPECT_EQ(root->indexOfChild(child), 1);
    EXPECT_EQ(root->indexOfChild(last), 2);
    EXPECT_EQ(root->getChild(3), nullptr);
    EXPECT_EQ(root->getChild(-1), nullptr);
}

TEST(NodeChildren, RefusesWhatWouldBreakTheTree)
{
    Root root;
    Root other("Other");
    FNode* a = addNamed(root.node, "A");
    FNode* below = addNamed(a, "Below");

    EXPECT_FALSE(root->addChild(nullptr));
    EXPECT_FALSE(root->insertChild(nullptr, 0));
    EXPECT_FALSE(other->addChild(a)) << "a child of another parent";
    EXPECT_EQ(a->getParent(), root.node);
    EXPECT_FALSE(below->addChild(root.node)) << "an ancestor";
    EXPECT_FALSE(a->addChild(a));
    EXPECT_FALSE(root->insertChild(a, 0)) << "twice in one list";
    EXPECT_EQ(root->countChildren(), 1);

    EXPECT_FALSE(other->removeChild(a));
    EXPECT_EQ(a->getParent(), root.node);
    EXPECT_FALSE(root->removeChild(nullptr));
}

TEST(NodeChildren, CountsLeavesAndCollectsDescendantsFirst)
{
    Root root("R");
    FNode* a = addNamed(root.node, "A");
    addNamed(a, "A1");
    addNamed(a, "A2");
    FNode* b = addNamed(root.node, "B");

    EXPECT_EQ(b->countLeaves(), 1) << "never had a child";
    EXPECT_EQ(root->countLeaves(), 3);
    FNode* gone = addNamed(b, "Gone");
    ASSERT_TRUE(b->removeChild(gone));
    gone->releaseReference();
    EXPECT_EQ(b->countLeaves(), 0) << "its children were all removed";

    auto names = [](const CmArray& list) {
        std::string out;
        for (int32_t i = 0; i < list.count(); ++i)
            out += nameOf(static_cast<FNode*>(list.at(i))) + " ";
        return out;
    };
    CmArray all;
    root->collectNodes(all, true, true);
    EXPECT_EQ(names(all), "R A1 A2 A B ");
    CmArray flat;
    root->collectNodes(flat, false, false);
    EXPECT_EQ(names(flat), "A B ");
}

TEST(NodeChildren, CloningCopiesTheSubtree)
{
    Root root("R");
    FNode* a = addNamed(root.node, "A");
    addNamed(a, "A1");
    auto* copy = static_cast<FNode*>(a->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(describe(copy), "A\nA1 (FNode)\n");
    EXPECT_NE(copy->getChild(0), a->getChild(0));
    copy->releaseReference();
    EXPECT_EQ(describe(root.node), "R\nA (FNode)\nA\\A1 (FNode)\n");
}

TEST(NodeArchive, TreesSurviveTheBinaryAttributeForm)
{
    Root root("Presets");
    FNode* bank = addNamed(root.node, "Bank");
    addNamed(bank, "Piano");
    addNamed(bank, "Strings");
    addNamed(root.node, "Bank");
    addNamed(root.node, "Empty \\ odd % name");
    const std::string expected = describe(root.node);

    auto* stored = new FAttributes;
    ASSERT_TRUE(root->storeAttributes(*stored));
    EXPECT_STREQ(stored->getText("IDString"), "Presets");
    EXPECT_EQ(stored->getListCount("Children"), 3);

    FMemoryStream stream;
    FAttrWrittenSet written;
    ASSERT_TRUE(stored->writeBinary(stream, written));
    stored->releaseReference();

    stream.rewind();
    auto* read = new FAttributes;
    FXmlInstanceTable instances;
    ASSERT_TRUE(read->readBinary(stream, instances));
    Root restored("");
    ASSERT_TRUE(restored->restoreAttributes(*read));
    read->releaseReference();
    EXPECT_EQ(describe(restored.node), expected);

    // Every cut of the stored bytes is refused or gives a partial tree, never a crash.
    for (int64_t cut = 0; cut < stream.getSize(); cut += 7) {
        FMemoryStream part;
        ASSERT_EQ(part.write(stream.getData(), cut), cut);
        part.rewind();
        auto* partial = new FAttributes;
        FXmlInstanceTable table;
        (void)partial->readBinary(part, table);
        Root into("");
        (void)into->restoreAttributes(*partial);
        partial->releaseReference();
    }
}

TEST(NodeArchive, RestoringFromALiveTreeTakesCopies)
{
    Root source("S");
    FNode* child = addNamed(source.node, "Child");
    auto* attributes = new FAttributes;
    ASSERT_TRUE(source->storeAttributes(*attributes));

    Root target("");
    ASSERT_TRUE(target->restoreAttributes(*attributes));
    attributes->releaseReference();
    EXPECT_EQ(describe(target.node), "S\nChild (FNode)\n");
    EXPECT_NE(target->getChild(0), child);
    EXPECT_EQ(child->getParent(), source.node);
    EXPECT_EQ(source->countChildren(), 1);
}

namespace {

// An FNodeID's bytes: "CONT" and a stored name per entry, big-endian or little-endian.
std::vector<uint8_t> nodeIdBytes(const std::vector<std::string>& names, bool bigEndian)
{
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<uint8_t>(v >> shift));
        }
    };
    for (const auto& name : names) {
        put32(0x434F4E54u); // 'C' 'O' 'N' 'T' in big-endian order
        put32(static_cast<uint32_t>(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return out;
}

bool readPath(const std::vector<uint8_t>& bytes, bool takeFirst, std::string& path)
{
    FNodeID id;
    if (!bytes.empty() && id.write(bytes.data(), static_cast<int64_t>(bytes.size())) != int64_t(bytes.size()))
        return false;
    FString text;
    const bool ok = readNodeIDPath(id, text, takeFirst);
    path = text.getText();
    return ok;
}

} // namespace

TEST(NodeID, ReadsPathsInEitherByteOrder)
{
    const std::vector<std::string> names = {"Root", "Bank", "Piano"};
    for (const bool bigEndian : {true, false}) {
        std::string path;
        ASSERT_TRUE(readPath(nodeIdBytes(names, bigEndian), false, path)) << bigEndian;
        EXPECT_EQ(path, "Bank\\Piano");
        ASSERT_TRUE(readPath(nodeIdBytes(names, bigEndian), true, path));
        EXPECT_EQ(path, "Root\\Bank\\Piano");
    }

    std::string path;
    EXPECT_FALSE(readPath({'X', 'O', 'N', 'T', 0, 0, 0, 1, 0}, true, path));
    EXPECT_FALSE(readPath({}, true, path));

    // Cut anywhere: no crash, and what was read before the cut is kept.
    const auto whole = nodeIdBytes(names, true);
    for (size_t cut = 4; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_TRUE(readPath(part, true, path)) << cut;
        EXPECT_EQ(std::string("Root\\Bank\\Piano").rfind(path, 0), 0u) << cut << " gave " << path;
    }
    // A hostile length is refused without allocating it.
    std::vector<uint8_t> hostile = {'C', 'O', 'N', 'T', 0x7F, 0xFF, 0xFF, 0xFF, 'a'};
    EXPECT_TRUE(readPath(hostile, true, path));
    EXPECT_EQ(path, "");
}

TEST(NodeID, EqualBytesMakeEqualIDs)
{
    const auto bytes = nodeIdBytes({"A", "B"}, true);
    FNodeID first;
    FNodeID second;
    FNodeID third;
    ASSERT_EQ(first.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    ASSERT_EQ(second.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    ASSERT_EQ(third.write(bytes.data(), int64_t(bytes.size()) - 1), int64_t(bytes.size()) - 1);
    EXPECT_TRUE(first.isEqual(&second));
    EXPECT_FALSE(first.isEqual(&third));
    EXPECT_TRUE(first.isA("FMemoryStream"));
    EXPECT_TRUE(first.isA("FStream"));
    EXPECT_EQ(first.getSwap(), 1);

    FTree tree;
    EXPECT_EQ(tree.getRoot(), nullptr);
}

}  // namespace nodetrees_test
