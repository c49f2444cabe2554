// What the plug-in host registers at start-up, and where it looks for modules.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "files/path/ffiletyperegistry.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/ffiletype.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "studio/pluginhost/zykhostregistrations.h"

namespace pluginhostregistrations_test {

TEST(PluginHostRegistrations, FileTypesAreRegisteredOnce)
{
    const struct {
        const FFileType& type;
        const char* description;
        const char* extension;
        uint32_t code;
        const char* mime;
    } cases[] = {
        {getPlugInFileType(), "ZYK3 Plug-In", "zyk3", 0x5A594B33u, nullptr},
        {getPresetFileType(), "ZYK3 Preset", "zykpreset", 0x5A594B50u, "application/x-zyk3-preset"},
        {getParameterXmlFileType(), "ZYK Parameter XML", "zykxml", 0u, nullptr},
        {getXmlFileType(), "ZYK XML File", "xml", 0x786D6C20u, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.type.getDescription(), c.description);
        EXPECT_STREQ(c.type.getUnixExtension(), c.extension);
        EXPECT_EQ(c.type.getMacType(), c.code) << c.description;
        if (c.mime) {
            EXPECT_STREQ(c.type.getMimeType(), c.mime);
            EXPECT_EQ(findFileType(c.mime), &c.type);
        } else {
            EXPECT_EQ(c.type.getMimeType(), nullptr);
        }
    }
    // Our own extensions find our records (plain "xml" may belong to an earlier registration).
    EXPECT_EQ(findFileType("zyk3"), &getPlugInFileType());
    EXPECT_EQ(findFileType("ZYKPRESET"), &getPresetFileType());
    EXPECT_EQ(findFileType("zykxml"), &getParameterXmlFileType());
}

TEST(PluginHostRegistrations, TheParameterValueClassIsKnownByName)
{
    const CmClassInfo* info = CmClassDictionary::registry().findClass("ZykParamValue");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getParent()->getName(), "UFloatDefValue");
}

TEST(PluginHostRegistrations, ThereIsNoOlderInterfaceManager)
{
    EXPECT_EQ(findHostService(), nullptr);
}

TEST(PluginHostModuleFolders, OnlyExistingFoldersAreListedAndNothingIsMade)
{
    const std::string scratch = platform::tempFolder() + "/pluginhostfolders_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    ASSERT_TRUE(platform::makeFolders(scratch + "/mine"));
    const std::string missing = scratch + "/missing";
    const std::string programZyk = platform::programFolder() + "/ZYK3";
    const bool programHad = platform::folderExists(programZyk);

    std::vector<std::string> list;
    const int32_t added = collectModuleFolders(list, {scratch + "/mine", missing, "relative/folder", ""});
    EXPECT_EQ(added, static_cast<int32_t>(list.size()));
    EXPECT_EQ(added, programHad ? 2 : 1);
    EXPECT_EQ(list.back(), scratch + "/mine");
    EXPECT_FALSE(platform::folderExists(missing));
    EXPECT_EQ(platform::folderExists(programZyk), programHad);

    std::vector<std::string> xml;
    const bool xmlHad = platform::folderExists(platform::programFolder() + "/ZYK XMLs");
    collectXmlFolders(xml);
    EXPECT_EQ(platform::folderExists(platform::programFolder() + "/ZYK XMLs"), xmlHad);

    EXPECT_TRUE(platform::removeFolder(scratch + "/mine"));
    EXPECT_TRUE(platform::removeFolder(scratch));
}

} // namespace pluginhostregistrations_test
