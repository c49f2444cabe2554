// The plug-in list: column texts, sorting, clicks on the active flag and on links, the Update
// button, the XML export (escaped, read back by a real XML parser), and the launcher under it,
// which hands only web and mail addresses to the desktop.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/component/fcomponentdescription.h"
#include "files/path/fnpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "platform/file.h"
#include "platform/process.h"
#include "studio/pluginhost/ipluginfoinformer.h"
#include "ui/composite/gpluginsview.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/util/uweblauncher.h"

namespace pluginfo_test {

using Orvantide::IPtr;

std::vector<std::vector<std::string>>& launches()
{
    static std::vector<std::vector<std::string>> calls;
    return calls;
}

bool recordPluginLaunch(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    launches().push_back(argv);
    return true;
}

// Records launches instead of starting the desktop's opener.
class LaunchSpy {
public:
    LaunchSpy()
    {
        launches().clear();
        platform::setDesktopStarter(&recordPluginLaunch);
    }
    ~LaunchSpy() { platform::setDesktopStarter(nullptr); }
};

TEST(WebLauncher, TellsLinksAndMailAddressesApart)
{
    struct Case {
        const char* text;
        bool web;
        bool mail;
    };
    const Case cases[] = {
        {"http://www.example.com", true, false},
        {"ftp://files.example.org/x", true, false}, // another scheme is still drawn as a link
        {"www.example.com", false, false},          // no colon
        {"mailto:", false, false},
        {"someone@example.com", false, true},
        {"mailto:someone@example.com", false, true},
        {"@example.com", false, false},
        {"someone@", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebAddress(c.text), c.web) << c.text;
        EXPECT_EQ(isMailAddress(c.text), c.mail) << c.text;
    }
    EXPECT_FALSE(isWebAddress(nullptr));
    EXPECT_FALSE(isMailAddress(nullptr));
}

TEST(WebLauncher, OpensOnlyHttpAndHttpsAddressesAndMailtoMails)
{
    LaunchSpy spy;
    struct Case {
        const char* text;
        bool opens;
    };
    const Case web[] = {
        {"http://www.example.com/plug", true},
        {"HTTPS://Example.com", true},
        {"javascript:alert(1)//x.y", false},
        {"file:///etc/passwd", false},
        {"ftp://files.example.org/x", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"http://a b.com", false},
        {"http://a.com\n--help", false},
        {"-http://a.com", false},
    };
    for (const Case& c : web) {
        launches().clear();
        EXPECT_EQ(openWebAddress(c.text), c.opens) << c.text;
        if (c.opens)
            EXPECT_EQ(launches(), (std::vector<std::vector<std::string>>{{"xdg-open", c.text}})) << c.text;
        else
            EXPECT_TRUE(launches().empty()) << c.text;
    }

    const Case mails[] = {
        {"someone@example.com", true},
        {"mailto:someone@example.com", true},
        {"someone@example.com?cc=other@example.com", false},
        {"a@b@c.com", false},
        {"some one@example.com", false},
        {"someone@example.com\"", false},
        {"file:/x@y", false},
        {"@example.com", false},
    };
    for (const Case& c : mails) {
        launches().clear();
        EXPECT_EQ(sendMail(c.text, "Subject"), c.opens) << c.text;
        EXPECT_EQ(launches().size(), c.opens ? 1u : 0u) << c.text;
    }

    launches().clear();
    ASSERT_TRUE(sendMail("mailto:dev@example.com", "Big & \"Loud\" EQ?"));
    EXPECT_EQ(launches(), (std::vector<std::vector<std::string>>{
                              {"xdg-open", "mailto:dev@example.com?subject=Big%20%26%20%22Loud%22%20EQ%3F"}}));
}

// A plug-in of a module with every text the list shows.
class TestPlugin : public FComponentDescription {
public:
    struct Texts {
        std::string name, vendor, url, email, file, path, sub, version, sdk, folder;
    };
    TestPlugin(const char* category, const Texts& t, uint32_t id)
        : FComponentDescription(category, t.name.c_str(), kManyInstances, nullptr, nullptr), m_texts(t)
    {
        m_subCategories.assign(t.sub.c_str());
        m_version.assign(t.version.c_str());
        m_sdkVersion.assign(t.sdk.c_str());
        m_description.assign((t.folder.empty() ? t.file : t.folder + "/" + t.file).c_str());
        m_classId = FUID(id, 0x11223344, 0x55667788, 0x99AABBCC);
    }
    Orvantide::String getVendor() const override { return Orvantide::String(m_texts.vendor.c_str()); }
    Orvantide::String getUrl() const override { return Orvantide::String(m_texts.url.c_str()); }
    Orvantide::String getEmail() const override { return Orvantide::String(m_texts.email.c_str()); }
    Orvantide::String getModuleName() const override { return Orvantide::String(m_texts.file.c_str()); }
    Orvantide::String getModulePath() const override { return Orvantide::String(m_texts.path.c_str()); }

private:
    Texts m_texts;
};

class CountingInformer : public IPlugInfoInformer {
public:
    int32_t getInstanceCount(FComponentDescription* entry) override { return counts[entry->getName().getText()]; }
    void collectInstances(FComponentDescription* entry, std::vector<std::string>& names) override
    {
        for (int32_t i = 0; i < counts[entry->getName().getText()]; ++i)
            names.push_back(std::string(entry->getName().getText()) + " " + std::to_string(i + 1));
    }
    void refresh() override { ++refreshes; }
    void addColumns(UColumnList& columns) override { (void)columns.addColumn(40, "Latency"); }
    void drawColumn(UDrawPort&, const URect&, FComponentDescription*, int32_t) override {}
    UView* getExtraView() override { return nullptr; }
    void writeAttributes(std::vector<std::pair<std::string, std::string>>& attributes,
                         FComponentDescription* entry) override
    {
        attributes.emplace_back("instances", std::to_string(counts[entry->getName().getText()]));
        attributes.emplace_back("bad name\" x=\"1", "dropped");
    }
    int32_t compareColumn(FComponentDescription* a, FComponentDescription* b, int32_t, bool descending) override
    {
        const int32_t order = latency[a->getName().getText()] - latency[b->getName().getText()];
        return descending ? -order : order;
    }

    std::map<std::string, int32_t> counts;
    std::map<std::string, int32_t> latency;
    int32_t refreshes = 0;
};

constexpr const char* kCategory = "Audio Test";

class PluginList : public ::testing::Test {
protected:
    void add(const TestPlugin::Texts& texts, const char* category = kCategory)
    {
        registry.addEntry(new TestPlugin(category, texts, static_cast<uint32_t>(++ids)));
    }
    void SetUp() override
    {
        add({"Vintage EQ", "Orbit Labs", "http://www.orbit.example/eq", "mailto:eq@orbit.example", "veq.so",
             "/opt/plugins/orbit/veq.so", "Fx|EQ", "1.2", "3.0", "orbit"});
        add({"bass Drive", "Cellar", "www.cellar.example", "support", "drive.so", "/opt/plugins/drive.so", "", "",
             "", ""});
        add({"Air Reverb", "Orbit Labs", "javascript:alert(1)//a.b", "a@b.c", "air.so", "/opt/plugins/air.so",
             "Fx|Reverb", "2.0", "", ""});
    }
    std::vector<std::string> namesInRowOrder(GPluginsView& view) const
    {
        std::vector<std::string> names;
        for (int32_t row = 0; row < view.getDefinition()->getRowCount(); ++row)
            names.push_back(GPluginsView::columnText(view.getDefinition()->getEntry(row), 2));
        return names;
    }
    void sortBy(GPluginsView& view, int32_t column, bool descending)
    {
        view.getColumnList()->setSortingColumn(column);
        view.getColumnList()->setDescending(descending);
        view.getColumnList()->announce(0x40);
    }

    FComponentRegistry registry;
    int32_t ids = 0;
};

TEST_F(PluginList, ColumnsRowsAndTheirTexts)
{
    auto small = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 600, 300), kCategory, false, nullptr, &registry));
    EXPECT_EQ(small->getColumnList()->getCount(), 5);
    EXPECT_EQ(small->getUpdateButton(), nullptr) << "no informer, no Update button";
    EXPECT_EQ(small->getTable()->getRowCount(), 3);

    CountingInformer informer;
    auto full = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 900, 300), kCategory, true, &informer, &registry));
    EXPECT_EQ(full->getColumnList()->getCount(), 12);
    EXPECT_NE(full->getUpdateButton(), nullptr);
    UColumn* website = full->getColumnList()->findColumn(9);
    ASSERT_NE(website, nullptr);
    EXPECT_LE(website->width, 300);
    EXPECT_EQ(full->getColumnList()->getSortingColumn(), 2);

    FComponentDescription* eq = registry.findEntry(kCategory, "Vintage EQ");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(GPluginsView::columnText(eq, 5), "/opt/plugins/orbit");
    EXPECT_EQ(GPluginsView::columnText(eq, 6), "Fx|EQ");
    EXPECT_EQ(GPluginsView::columnText(eq, 10), "mailto:eq@orbit.example");
    EXPECT_EQ(GPluginsView::columnText(eq, 42), "");
    EXPECT_EQ(GPluginsView::folderName(eq), "orbit");
    EXPECT_EQ(stripWebScheme("http://www.orbit.example/eq"), "www.orbit.example/eq");
    EXPECT_EQ(stripMailScheme("mailto:eq@orbit.example"), "eq@orbit.example");
}

TEST_F(PluginList, SortsByNameIgnoringCaseByInstancesThenNameAndByInformerColumns)
{
    CountingInformer informer;
    informer.counts = {{"Vintage EQ", 2}, {"bass Drive", 0}, {"Air Reverb", 2}};
    informer.latency = {{"Vintage EQ", 5}, {"bass Drive", 64}, {"Air Reverb", 1}};
    auto view = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 900, 300), kCategory, true, &informer, &registry));
    EXPECT_EQ(namesInRowOrder(*view), (std::vector<std::string>{"Air Reverb", "bass Drive", "Vintage EQ"}));

    sortBy(*view, 2, true);
    EXPECT_EQ(namesInRowOrder(*view), (std::vector<std::string>{"Vintage EQ", "bass Drive", "Air Reverb"}));

    // Equal counts fall back to the names; descending reverses both.
    sortBy(*view, 1, false);
    EXPECT_EQ(namesInRowOrder(*view), (std::vector<std::string>{"bass Drive", "Air Reverb", "Vintage EQ"}));
    sortBy(*view, 1, true);
    EXPECT_EQ(namesInRowOrder(*view), (std::vector<std::string>{"Vintage EQ", "Air Reverb", "bass Drive"}));

    sortBy(*view, 11, false);
    EXPECT_EQ(namesInRowOrder(*view), (std::vector<std::string>{"Air Reverb", "Vintage EQ", "bass Drive"}));
}

TEST_F(PluginList, ClicksSwitchUnusedPluginsAndOpenOnlySafeLinks)
{
    LaunchSpy spy;
    CountingInformer informer;
    informer.counts = {{"Vintage EQ", 1}};
    auto view = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 900, 300), kCategory, true, &informer, &registry));
    GPluginsDef* def = view->getDefinition();
    auto rowOf = [&](const char* name) {
        for (int32_t row = 0; row < def->getRowCount(); ++row)
            if (GPluginsView::columnText(def->getEntry(row), 2) == name)
                return row;
        return -1;
    };
    const URect cell(0, 0, 17, 16);

    FComponentDescription* air = def->getEntry(rowOf("Air Reverb"));
    ASSERT_TRUE(air->isAvailable());
    EXPECT_FALSE(def->onCellClick(cell, 0, rowOf("Air Reverb"), false));
    EXPECT_FALSE(air->isAvailable());
    (void)def->onCellClick(cell, 0, rowOf("Air Reverb"), false);
    EXPECT_TRUE(air->isAvailable());
    FComponentDescription* eq = def->getEntry(rowOf("Vintage EQ"));
    (void)def->onCellClick(cell, 0, rowOf("Vintage EQ"), false);
    EXPECT_TRUE(eq->isAvailable()) << "a plug-in with instances stays on";

    (void)def->onCellClick(cell, 9, rowOf("Air Reverb"), false);    // javascript: drawn as link, never opened
    (void)def->onCellClick(cell, 9, rowOf("bass Drive"), false);    // no colon: no link
    (void)def->onCellClick(cell, 10, rowOf("bass Drive"), false);   // no mail address
    EXPECT_TRUE(launches().empty());
    (void)def->onCellClick(cell, 9, rowOf("Vintage EQ"), false);
    (void)def->onCellClick(cell, 10, rowOf("Vintage EQ"), false);
    EXPECT_EQ(launches(), (std::vector<std::vector<std::string>>{
                              {"xdg-open", "http://www.orbit.example/eq"},
                              {"xdg-open", "mailto:eq@orbit.example?subject=Vintage%20EQ"}}));

    EXPECT_FALSE(def->mouseOverCell(9, rowOf("Vintage EQ")));
    EXPECT_EQ(def->getCursorShown(), 4);
    (void)def->mouseOverCell(9, rowOf("bass Drive"));
    EXPECT_EQ(def->getCursorShown(), 0);
}

TEST_F(PluginList, UpdateButtonRescansRefreshesAndRefills)
{
    CountingInformer informer;
    auto view = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 900, 300), kCategory, true, &informer, &registry));
    add({"Zeta Comp", "Z", "", "", "z.so", "/z.so", "", "", "", ""});
    UIntValue button(0, 1);
    button.setTag(GPluginsView::kUpdateTag);
    button.setValue(0);
    view->update(&button, 1);
    EXPECT_EQ(informer.refreshes, 0) << "a released button does nothing";
    button.setValue(1);
    view->update(&button, 1);
    EXPECT_EQ(informer.refreshes, 1);
    EXPECT_EQ(view->getTable()->getRowCount(), 4);
    EXPECT_EQ(view->getDefinition()->getRowCount(), 4);
}

std::string readFileText(const std::string& path)
{
    std::string text;
    return platform::readWholeFile(path, text, 1 << 20) ? text : std::string("<unreadable>");
}

TEST_F(PluginList, ExportMatchesTheGoldenFile)
{
    CountingInformer informer;
    informer.counts = {{"Vintage EQ", 2}};
    auto view = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 900, 300), kCategory, true, &informer, &registry));
    view->setTitle("Effects");
    const std::string golden = readFileText(std::string(WS_SOURCE_DIR) + "/ui/tests/data/pluginfo_export.xml");
    EXPECT_EQ(view->exportText("Friday, December 18, 2026"), golden);

    FComponentRegistry empty;
    auto none = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 600, 300), "Nothing", false, nullptr, &empty));
    const std::string text = none->exportText("today");
    EXPECT_NE(text.find("<PlugList category=\"Nothing\">\r\n</PlugList>\r\n"), std::string::npos) << text;
}

// Answers the save dialog with a fixed path and remembers what it was asked.
class ExportLocation : public FFileSystem::DialogHook {
public:
    explicit ExportLocation(std::string path) : target(std::move(path)) { FFileSystem::setDialogHook(this); }
    ~ExportLocation() override { FFileSystem::setDialogHook(nullptr); }
    IPtr<FPath> openFileDialog(const char*, const CmContainer*) override { return {}; }
    IPtr<FPath> saveFileDialog(const char* title, const FFileType* type, const char* proposed) override
    {
        asked = std::string(proposed ? proposed : "") + "|" + (title ? title : "");
        typeDescription = type && type->getDescription() ? type->getDescription() : "";
        return IPtr<FPath>::adopt(new FNPath(target.c_str(), FPath::kFile));
    }
    std::string target;
    std::string asked;
    std::string typeDescription;
};

// Hostile texts go out escaped: a real XML parser reads every value back unchanged.
TEST_F(PluginList, ExportOfHostileTextsReadsBackUnchanged)
{
    FComponentRegistry hostile;
    const TestPlugin::Texts texts{"Quote \"&\" <Tag> -- end-", "A&B <c>", "javascript:alert('x')", "file:/etc/passwd",
                                  "e&v.so", "/p/e&v.so", "Fx--\"<>", "1\"2", "<&>", "dir & co"};
    hostile.addEntry(new TestPlugin("Hostile \"--\" & <c>", texts, 7));
    auto view = IPtr<GPluginsView>::adopt(
        new GPluginsView(URect(0, 0, 900, 300), "Hostile \"--\" & <c>", true, nullptr, &hostile));

    const std::string folder = ::testing::TempDir() + "pluginfo_export";
    (void)platform::makeFolders(folder);
    ExportLocation location(folder + "/list.xml");
    ASSERT_TRUE(platform::writeFileReplacing(location.target, "old", 3));
    FMessage select("MenuSelect");
    select.setInt64Arg("Tag", GPluginsView::kExportTag);
    EXPECT_EQ(view->notify(select), 1);
    EXPECT_EQ(location.asked, "-Info.txt|Choose Location") << "an empty title proposes \"-Info.txt\"";
    EXPECT_EQ(location.typeDescription, "Orvantide XML File");
    const std::string written = readFileText(location.target);
    const size_t open = written.find("<!-- Plugins Information : ");
    ASSERT_NE(open, std::string::npos) << written;
    const size_t inside = open + 5;
    const std::string comment = written.substr(inside, written.find(" -->\r\n", inside) - inside);
    EXPECT_EQ(comment.find("--"), std::string::npos) << comment;

    const std::string out = folder + "/values.txt";
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "lines = ['category=' + root.get('category').encode().hex()]\n"
        "for p in root.findall('PlugInfo'):\n"
        "    for k in sorted(p.keys()):\n"
        "        lines.append(k + '=' + p.get(k).encode().hex())\n"
        "open(sys.argv[2], 'w').write('\\n'.join(lines) + '\\n')\n";
    int32_t exitCode = -1;
    if (!platform::runProgram("python3", {"-c", script, location.target, out}, exitCode))
        GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(exitCode, 0) << written;
    auto hex = [](const std::string& text) {
        static const char* digits = "0123456789abcdef";
        std::string h;
        for (const unsigned char c : text) {
            h += digits[c >> 4];
            h += digits[c & 15];
        }
        return h;
    };
    const std::map<std::string, std::string> expected{
        {"SDKVersion", texts.sdk},        {"classID", "00000007112233445566778899AABBCC"},
        {"filename", texts.file},         {"folderName", texts.folder},
        {"name", texts.name},             {"subCategories", texts.sub},
        {"vendor", texts.vendor},         {"vendorContact", texts.email},
        {"vendorUrl", texts.url},         {"version", texts.version},
    };
    std::string want = "category=" + hex("Hostile \"--\" & <c>") + "\n";
    for (const auto& [key, value] : expected)
        want += key + "=" + hex(value) + "\n";
    EXPECT_EQ(readFileText(out), want);
}

TEST_F(PluginList, ContextMenuGainsExport)
{
    auto view = IPtr<GPluginsView>::adopt(new GPluginsView(URect(0, 0, 600, 300), kCategory, false, nullptr, &registry));
    auto menu = IPtr<UContextMenu>::adopt(new UContextMenu("Context", view.get()));
    FMessage message("ContextMenu");
    message.setObjectArg("ContextMenu", menu.get());
    EXPECT_EQ(view->notify(message), 1);
    EXPECT_EQ(menu->getItemCount(), 1);
}

TEST_F(PluginList, DialogOffersMorePluginsOnlyWhileAnAddressIsSetAndOpensOnlyWebAddresses)
{
    LaunchSpy spy;
    GPluginsDialog::setMorePluginsAddress(nullptr);
    auto plain = IPtr<GPluginsDialog>::adopt(new GPluginsDialog(URect(0, 0, 600, 400), kCategory, &registry));
    EXPECT_EQ(plain->getLinkButton(), nullptr);
    ASSERT_NE(plain->getList(), nullptr);
    EXPECT_EQ(plain->getList()->getColumnList()->getCount(), 11) << "every column";

    struct Case {
        const char* address;
        bool opens;
    };
    for (const Case c : {Case{"https://plugins.example/more", true}, Case{"javascript:alert(1)//x.y", false}}) {
        launches().clear();
        GPluginsDialog::setMorePluginsAddress(c.address);
        auto dialog = IPtr<GPluginsDialog>::adopt(new GPluginsDialog(URect(0, 0, 600, 400), kCategory, &registry));
        ASSERT_NE(dialog->getLinkButton(), nullptr);
        EXPECT_EQ(dialog->getLinkButton()->getTitle(), "Get more Plug-Ins!");
        EXPECT_LE(dialog->getList()->getFrame().bottom, dialog->getLinkButton()->getFrame().top);
        UIntValue press(0, 1);
        press.setTag(GPluginsDialog::kMorePluginsTag);
        press.setValue(1);
        dialog->update(&press, 1);
        EXPECT_EQ(launches().size(), c.opens ? 1u : 0u) << c.address;
    }
    GPluginsDialog::setMorePluginsAddress(nullptr);
}

TEST(PluginPreference, ViewIsAtLeast300WideAndForgottenWhenClosed)
{
    GPluginsPreference page("Plug-Ins", "pluginfo_test empty category");
    auto view = IPtr<UView>::adopt(page.createView(URect(0, 0, 120, 200)));
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->getFrame().getWidth(), 300);
    EXPECT_EQ(page.getView(), view.get());
    EXPECT_EQ(page.getView()->getColumnList()->getCount(), 11);
    page.closeView();
    EXPECT_EQ(page.getView(), nullptr);
}

} // namespace pluginfo_test
