#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/fnlaunchpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/folders.h"
#include "studio/devices/plaunchdevice.h"
#include "studio/studio/pstudio.h"

namespace launch_test {

namespace fs = std::filesystem;

namespace {

// A fresh folder below the temporary folder, removed with everything in it.
struct TempFolder {
    TempFolder()
    {
        std::string pattern = platform::tempFolder() + "/launchitems-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// An item file as the program writes one: name and path under the root element "launcher".
void writeItem(const fs::path& file, const char* name, const char* path)
{
    PLaunchDevice device;
    if (name)
        device.setItemName(name);
    device.setItemPath(path);
    FAttributes attributes;
    ASSERT_TRUE(device.storeAttributes(attributes));
    if (!name) {
        ASSERT_TRUE(attributes.remove("name"));
    }
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FAttributesXmlArchive archive(stream.get(), true);
        ASSERT_TRUE(archive.writeAttributes(PLaunchDevice::kRootElement, attributes));
    }
    writeText(file, std::string(reinterpret_cast<const char*>(stream->getData()),
                                static_cast<size_t>(stream->getSize())));
}

void writeProgram(const fs::path& file, const std::string& body)
{
    writeText(file, "#!/bin/sh\n" + body + "\n");
    fs::permissions(file, fs::perms::owner_all);
}

std::vector<std::string> menuEntries;

bool recordEntry(const char* text, PLaunchDevice* device)
{
    EXPECT_NE(device, nullptr);
    menuEntries.emplace_back(text);
    return true;
}

std::vector<std::string> listedItems(const PStudio& studio)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < studio.countDevices(); ++i) {
        if (auto* device = castTo<PLaunchDevice>(studio.getDeviceAt(i))) {
            names.emplace_back(device->getItemName().getText());
            EXPECT_TRUE(device->hasFlag(PDeviceNode::kFixed | PDeviceNode::kHidden));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int countLines(const fs::path& file)
{
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

} // namespace

TEST(LaunchDevice, NewDevicesCarryTheDefaultTexts)
{
    PLaunchDevice device;
    EXPECT_STREQ(static_cast<const FNode&>(device).getName().getText(), "Launcher");
    EXPECT_STREQ(device.getItemName().getText(),
                 "enter name here of launch item as it should appear in the device menu");
    EXPECT_STREQ(device.getItemPath().getText(), PLaunchDevice::kDefaultPath);
}

TEST(LaunchDevice, RelativePathsResolveAgainstTheProgramFolder)
{
    struct Case {
        const char* text;
        const char* resolved; // null: names no file
    };
    const Case cases[] = {
        {"../tools/prog", "/opt/app/tools/prog"},
        {"./prog", "/opt/app/bin/prog"},
        {".\\sub\\prog", "/opt/app/bin/sub/prog"},
        {"./a/./b//prog", "/opt/app/bin/a/b/prog"},
        {"../../../../../prog", "/prog"},
        {"/usr/local/bin/prog", "/usr/local/bin/prog"},
        {"..", nullptr},
        {"./sub/..", nullptr},
    };
    for (const Case& c : cases) {
        PLaunchDevice device;
        device.setItemPath(c.text);
        EXPECT_FALSE(device.resolvePath("/opt/app/bin/")) << c.text << ": no such file here";
        if (c.resolved) {
            EXPECT_EQ(device.getProgram().program().getSystemText(), c.resolved) << c.text;
        }
    }
}

TEST(LaunchDevice, ResolvingAnswersWhetherTheProgramExists)
{
    TempFolder temp;
    writeProgram(temp.path / "tools" / "prog", "exit 0");
    fs::create_directories(temp.path / "app");
    const std::string app = (temp.path / "app").string();
    const struct {
        const char* text;
        bool exists;
    } cases[] = {{"../tools/prog", true}, {"../tools/none", false}, {"../tools", false}};
    for (const auto& c : cases) {
        PLaunchDevice device;
        device.setItemPath(c.text);
        EXPECT_EQ(device.resolvePath(app.c_str()), c.exists) << c.text;
    }
}

TEST(LaunchDevice, LoadingKeepsTextsTheItemLacks)
{
    TempFolder temp;
    writeItem(temp.path / "noname.xml", nullptr, "/bin/true");
    writeText(temp.path / "broken.xml", "<launcher><name");
    writeText(temp.path / "other.xml", "<something/>");

    PLaunchDevice device;
    ASSERT_TRUE(PLaunchDevice::loadItem(FNPath((temp.path / "noname.xml").c_str(), FPath::kFile), device,
                                        PLaunchDevice::kRootElement));
    EXPECT_STREQ(device.getItemName().getText(), PLaunchDevice::kDefaultName);
    EXPECT_STREQ(device.getItemPath().getText(), "/bin/true");

    for (const char* bad : {"broken.xml", "other.xml", "absent.xml"}) {
        PLaunchDevice fresh;
        EXPECT_FALSE(PLaunchDevice::loadItem(FNPath((temp.path / bad).c_str(), FPath::kFile), fresh,
                                             PLaunchDevice::kRootElement))
            << bad;
        EXPECT_STREQ(fresh.getItemPath().getText(), PLaunchDevice::kDefaultPath) << bad;
    }
}

TEST(LaunchItems, FoundOnlyInTheProgramAndSettingsFolders)
{
    TempFolder temp;
    writeProgram(temp.path / "tools" / "prog", "exit 0");
    const fs::path app = temp.path / "base" / "app";
    const fs::path settings = temp.path / "settings";
    const std::string program = (temp.path / "tools" / "prog").string();
    writeItem(app / "Launch Items" / "beside.xml", "Beside", "../../tools/prog");
    writeItem(app / "Launch Items" / "missing.xml", "Missing", "../../tools/none");
    writeItem(app / "Launch Items" / "unnamed.xml", nullptr, program.c_str());
    writeText(app / "Launch Items" / "junk.xml", "not xml at all");
    fs::create_directories(app / "Launch Items" / "folder.xml");
    writeItem(settings / "Launch Items" / "user.xml", "User", program.c_str());
    // Planted above the program folder: must never be listed.
    writeItem(temp.path / "base" / "Launch Items" / "planted.xml", "Planted", program.c_str());
    writeItem(temp.path / "Launch Items" / "planted.xml", "Planted too", program.c_str());

    FComponentRegistry registry;
    PStudio studio(&registry);
    menuEntries.clear();
    PLaunchDevice::setMenuRegistrar(&recordEntry);
    const int32_t added = PLaunchDevice::installLaunchItems(studio, app.c_str(), settings.c_str());
    PLaunchDevice::setMenuRegistrar(nullptr);

    EXPECT_EQ(added, 3);
    const std::vector<std::string> expected = {"Beside", "User", PLaunchDevice::kDefaultName};
    EXPECT_EQ(listedItems(studio), expected);
    std::sort(menuEntries.begin(), menuEntries.end());
    EXPECT_EQ(menuEntries, expected);
}

TEST(LaunchItems, NoFoldersMeansNoDevices)
{
    TempFolder temp;
    FComponentRegistry registry;
    PStudio studio(&registry);
    EXPECT_EQ(PLaunchDevice::installLaunchItems(studio, temp.path.c_str(), nullptr), 0);
    EXPECT_EQ(PLaunchDevice::installLaunchItems(studio, temp.path.c_str(), temp.path.c_str()), 0);
    EXPECT_EQ(studio.countDevices(), 0);
}

TEST(LaunchItems, TheSameFolderTwiceListsItsItemsOnce)
{
    TempFolder temp;
    writeItem(temp.path / "Launch Items" / "one.xml", "One", "/bin/sh");
    FComponentRegistry registry;
    PStudio studio(&registry);
    const std::string withSlash = temp.path.string() + "/";
    EXPECT_EQ(PLaunchDevice::installLaunchItems(studio, temp.path.c_str(), withSlash.c_str()), 1);
}

TEST(LaunchDevice, ChoosingTheEntryAgainDoesNotStartASecondCopy)
{
    TempFolder temp;
    const fs::path log = temp.path / "starts.log";
    writeProgram(temp.path / "prog", "echo started >> '" + log.string() + "'\nexec sleep 30");
    PLaunchDevice device;
    device.setItemPath((temp.path / "prog").c_str());
    ASSERT_TRUE(device.resolvePath(nullptr));

    EXPECT_EQ(device.createNodeView(100), nullptr); // the editor kind starts nothing
    EXPECT_FALSE(device.getProgram().isRunning());
    EXPECT_EQ(device.createNodeView(0), nullptr);
    EXPECT_TRUE(device.getProgram().isRunning());
    for (int i = 0; i < 500 && countLines(log) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(countLines(log), 1);

    EXPECT_TRUE(device.openProgram());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(countLines(log), 1);
    EXPECT_TRUE(device.getProgram().terminate());
}

}  // namespace launch_test
