#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/path/fpath.h"
#include "files/system/fregistry.h"
#include "files/system/fregistrybackup.h"
#include "files/system/fregistryentry.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"

namespace registry_test {

using Orvantide::IPtr;

// The user's root points at a store of the test's own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { FRegistry::setUserStore(&m_store); }
    void TearDown() override { FRegistry::setUserStore(nullptr); }

    static FPath value(const char* text) { return FPath(text, FPath::kFile); }
    static FPath key(const char* text) { return FPath(text, FPath::kFolder); }

    TempFolder m_temp;
    platform::Settings m_store{m_temp.file("settings.conf")};
};

TEST_F(Registry, SplitsPathsIntoKeyAndValue)
{
    struct Case { FPath path; bool ok; const char* key; const char* name; };
    const Case cases[] = {
        {value("Software/Orv/Window"), true, "Software\\Orv", "Window"},
        {value("Software\\Orv\\Window"), true, "Software\\Orv", "Window"},
        {value("Software//Orv/Window"), false, "", ""},     // an empty part inside
        {key("Software/Orv"), true, "Software\\Orv", ""}, // a key's default value
        {key("Software/../Orv"), false, "", ""},
        {value("Software/./Window"), false, "", ""},
        {value("Window"), false, "", ""},                  // no key at all
        {value("Software/.."), false, "", ""},
    };
    for (const auto& c : cases) {
        std::string subKey, name;
        Orvantide::String full;
        (void)c.path.getFullPath(full);
        EXPECT_EQ(FRegistry::splitKeyPath(c.path, subKey, name), c.ok) << full.getText();
        if (c.ok) {
            EXPECT_EQ(subKey, c.key) << full.getText();
            EXPECT_EQ(name, c.name) << full.getText();
        }
    }
    // A folder path deeper than the registry allows names nothing.
    std::string deep = "K";
    for (int32_t i = 0; i < 1000; ++i)
        deep += "/K";
    std::string subKey, name;
    EXPECT_FALSE(FRegistry::splitKeyPath(key(deep.c_str()), subKey, name));
    EXPECT_FALSE(FRegistry::writeString(FRegistry::kUser, value((deep + "/V").c_str()), "x"));
}

TEST_F(Registry, WritesAndReadsEachKind)
{
    const FPath number = value("Software/Orv/Number");
    const FPath text = value("Software/Orv/Text");
    const FPath bytes = value("Software/Orv/Bytes");
    ASSERT_TRUE(FRegistry::writeDword(FRegistry::kUser, number, -7));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, text, "hello"));
    const uint8_t data[20] = {1, 2, 3, 0, 5};
    ASSERT_EQ(FRegistry::writeBinary(FRegistry::kUser, bytes, data, 20), 20);

    int32_t dword = 0;
    EXPECT_TRUE(FRegistry::readDword(FRegistry::kUser, number, dword));
    EXPECT_EQ(dword, -7);
    std::string read;
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, text, read));
    EXPECT_EQ(read, "hello");
    uint8_t back[32] = {};
    EXPECT_EQ(FRegistry::readBinary(FRegistry::kUser, bytes, back, 32), 20);
    EXPECT_EQ(std::memcmp(back, data, 20), 0);
    EXPECT_EQ(FRegistry::readBinary(FRegistry::kUser, bytes, back, 19), 0); // does not fit
    EXPECT_EQ(FRegistry::readValue(FRegistry::kUser, text, back, 32, FRegistry::kAnyKind), 6);
    EXPECT_EQ(FRegistry::getMaxValueSize(FRegistry::kUser, text), 20);

    // A kind mismatch fails and leaves the output alone.
    dword = 99;
    EXPECT_FALSE(FRegistry::readDword(FRegistry::kUser, text, dword));
    EXPECT_EQ(dword, 99);
    EXPECT_FALSE(FRegistry::readString(FRegistry::kUser, number, read));
    EXPECT_EQ(FRegistry::writeValue(FRegistry::kUser, number, data, 3, FRegistry::kDword), 0);
    EXPECT_EQ(FRegistry::writeValue(FRegistry::kUser, number, data, 4, 11), 0);

    // A value path whose folder ends in a separator names the same key.
    const FPath trailing("Text", "Software/Orv//", FPath::kFile);
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, trailing, read));
    EXPECT_EQ(read, "hello");
}

TEST_F(Registry, OnlyTheUsersRootIsWritten)
{
    const FPath path = value("Software/Orv/Setting");
    for (int32_t root : {int32_t{FRegistry::kMachine}, int32_t{FRegistry::kClasses}, 3, -1}) {
        EXPECT_FALSE(FRegistry::writeString(root, path, "x")) << root;
        EXPECT_FALSE(FRegistry::writeDword(root, path, 1)) << root;
        std::string text;
        EXPECT_FALSE(FRegistry::readString(root, path, text)) << root;
        EXPECT_TRUE(FRegistry::isKeyEmpty(root, key("Software/Orv"))) << root;
        EXPECT_FALSE(FRegistry::deleteKey(root, key("Software"))) << root;
    }
    EXPECT_TRUE(m_store.subKeys("").empty());
}

TEST_F(Registry, ReadsNumbersAsText)
{
    const FPath path = value("Software/Orv/N");
    struct Case { const char* stored; bool ok; int32_t value; };
    const Case cases[] = {
        {"42", true, 42},
        {"  -17 apples", true, -17},
        {"+8", true, 8},
        {"none", true, 5},              // no number: unchanged
        {"2147483647", true, 2147483647},
        {"2147483648", false, 5},       // does not fit 32 bits: refused, not cut
        {"-4294967296", false, 5},
        {"99999999999999999999", false, 5},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, path, c.stored));
        int32_t n = 5;
        EXPECT_EQ(FRegistry::readInt(FRegistry::kUser, path, n), c.ok) << c.stored;
        EXPECT_EQ(n, c.value) << c.stored;
    }
    ASSERT_TRUE(FRegistry::writeInt(FRegistry::kUser, path, -2147483647 - 1));
    int32_t n = 0;
    EXPECT_TRUE(FRegistry::readInt(FRegistry::kUser, path, n));
    EXPECT_EQ(n, -2147483647 - 1);

    ASSERT_TRUE(FRegistry::writeFloat(FRegistry::kUser, path, 2.5));
    std::string text;
    ASSERT_TRUE(FRegistry::readString(FRegistry::kUser, path, text));
    EXPECT_EQ(text, "2.500000");
    double d = 0.0;
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, path, "1.25e2xyz"));
    EXPECT_TRUE(FRegistry::readFloat(FRegistry::kUser, path, d));
    EXPECT_EQ(d, 125.0);
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, path, "abc"));
    d = 3.0;
    EXPECT_TRUE(FRegistry::readFloat(FRegistry::kUser, path, d));
    EXPECT_EQ(d, 0.0);
}

TEST_F(Registry, DeletesKeyTreesWhole)
{
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, value("Software/Orv/A/B/C/Deep"), "1"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, value("Software/Orv/A/Top"), "2"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, value("Software/Orv/Keep"), "3"));
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kUser, key("Software/Orv"), false), 1);
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kUser, key("Software/Orv"), true), 1);
    EXPECT_FALSE(FRegistry::isKeyEmpty(FRegistry::kUser, key("Software/Orv/A")));

    FPath entry;
    ASSERT_TRUE(FRegistry::getEntryPath(entry, FRegistry::kUser, key("Software/Orv"), 0, false));
    EXPECT_TRUE(entry.isFolder());
    EXPECT_STREQ(entry.getName().getText(), "A");
    ASSERT_TRUE(FRegistry::getEntryPath(entry, FRegistry::kUser, key("Software/Orv"), 0, true));
    std::string text;
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, entry, text));
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(FRegistry::getEntryPath(entry, FRegistry::kUser, key("Software/Orv"), 1, true));

    EXPECT_TRUE(FRegistry::deleteKey(FRegistry::kUser, key("Software/Orv/A")));
    EXPECT_FALSE(FRegistry::readString(FRegistry::kUser, value("Software/Orv/A/B/C/Deep"), text));
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kUser, key("Software/Orv"), false), 0);
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, value("Software/Orv/Keep"), text));
    EXPECT_FALSE(FRegistry::deleteKey(FRegistry::kUser, key("Software/Orv/A")));

    // A key holding only its default value counts as empty.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, key("Software/Lone"), "default"));
    EXPECT_TRUE(FRegistry::isKeyEmpty(FRegistry::kUser, key("Software/Lone")));
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, key("Software/Lone"), text));
    EXPECT_EQ(text, "default");
}

TEST_F(Registry, BackupsUndoChanges)
{
    const FRegistryBackup backup("Test.bak");
    const FPath path = value("Software/Orv/Folder");
    const auto backupPath = backup.makeBackupPath(path);
    std::string text;

    // A value that did not exist: "~~~" is saved, and restoring deletes the value again.
    ASSERT_TRUE(backup.writeWithBackup(FRegistry::kUser, path, "first"));
    ASSERT_TRUE(FRegistry::readString(FRegistry::kUser, *backupPath, text));
    EXPECT_EQ(text, "~~~");
    EXPECT_TRUE(FRegistry::readString(FRegistry::kUser, value("Software/Orv/Test.bak.Folder"), text));
    EXPECT_TRUE(backup.restore(FRegistry::kUser, path));
    EXPECT_FALSE(FRegistry::readString(FRegistry::kUser, path, text));
    EXPECT_FALSE(FRegistry::readString(FRegistry::kUser, *backupPath, text));
    EXPECT_FALSE(backup.restore(FRegistry::kUser, path)); // no backup left

    // Two changes: the backup holds what the first one wrote.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kUser, path, "original"));
    ASSERT_TRUE(backup.writeWithBackup(FRegistry::kUser, path, "one"));
    ASSERT_TRUE(backup.writeWithBackup(FRegistry::kUser, path, "two"));
    ASSERT_TRUE(backup.writeWithBackup(FRegistry::kUser, path, "two")); // already there: no change
    ASSERT_TRUE(FRegistry::readString(FRegistry::kUser, *backupPath, text));
    EXPECT_EQ(text, "one");
    EXPECT_TRUE(backup.restore(FRegistry::kUser, path));
    ASSERT_TRUE(FRegistry::readString(FRegistry::kUser, path, text));
    EXPECT_EQ(text, "one");

    // A key's default value is backed up in the suffix's subkey.
    const auto keyBackup = backup.makeBackupPath(key("Software/Orv"));
    Orvantide::String full;
    ASSERT_TRUE(keyBackup->getFullPath(full));
    EXPECT_TRUE(keyBackup->isFolder());
    EXPECT_STREQ(full.getText(), "Software/Orv/Test.bak");

    FRegistryBackup::setApplicationName("App");
    EXPECT_EQ(FRegistryBackup().getSuffix(), "App.bak");
    FRegistryBackup::setApplicationName(nullptr);
}

TEST_F(Registry, EntriesApplyAndRevert)
{
    auto path = IPtr<FPath>::adopt(new FPath("Software/Orv/Entry", FPath::kFile));
    const FRegistryBackup backup("Test.bak");
    FRegistryEntry entry(FRegistry::kUser, path.get(), "on");
    EXPECT_FALSE(entry.isApplied());
    EXPECT_TRUE(entry.apply(&backup));
    EXPECT_TRUE(entry.isApplied());

    auto copy = IPtr<CmObject>::adopt(entry.clone());
    auto* cloned = castTo<FRegistryEntry>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getPath(), path.get()); // shared, with a reference of its own
    EXPECT_EQ(path->getRefCount(), 3);
    EXPECT_TRUE(cloned->isApplied());
    copy = nullptr;
    EXPECT_EQ(path->getRefCount(), 2);

    EXPECT_FALSE(entry.revert(nullptr));
    EXPECT_TRUE(entry.revert(&backup));
    EXPECT_FALSE(entry.isApplied());
    EXPECT_TRUE(entry.apply(nullptr));
    EXPECT_TRUE(entry.isApplied());

    FRegistryEntry empty;
    EXPECT_EQ(empty.getRoot(), 0);
    EXPECT_FALSE(empty.apply(nullptr));
    EXPECT_FALSE(empty.isApplied());
    // Machine-wide entries are refused, backup or not.
    FRegistryEntry machine(FRegistry::kMachine, path.get(), "x");
    EXPECT_FALSE(machine.apply(&backup));
    EXPECT_FALSE(machine.apply(nullptr));
}

TEST(RegistryClasses, AreCreatedByName)
{
    for (const CmClassInfo* info : {FRegistryEntry::ownClassInfo(), FRegistryBackup::ownClassInfo()}) {
        auto made = info->createInstance();
        ASSERT_TRUE(made) << info->getName();
        EXPECT_TRUE(made->isA("CmObject"));
        EXPECT_STREQ(made->getClassName(), info->getName());
    }
}

} // namespace registry_test
