#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/component/fhostcontext.h"
#include "foundation/component/iplugview.h"
#include "foundation/object/cminterfaces.h"
#include "ui/draw/uhostcontext.h"

namespace hostservices_test {

namespace {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

struct FakeItem {
    std::string title;
    std::string tag;
};

class FakeMenus : public UHostServices::Menus {
public:
    std::vector<std::pair<std::string, std::vector<FakeItem>>> menus;
    std::vector<std::string> prepared;

    int32_t menuCount() override { return static_cast<int32_t>(menus.size()); }
    int32_t findMenuByTitle(const char* title) override
    {
        for (size_t i = 0; i < menus.size(); ++i)
            if (strcasecmp(menus[i].first.c_str(), title) == 0)
                return static_cast<int32_t>(i);
        return -1;
    }
    int32_t itemCount(int32_t menu) override { return static_cast<int32_t>(items(menu).size()); }
    std::string itemTitle(int32_t menu, int32_t item) override { return items(menu)[size_t(item)].title; }
    std::string itemTagText(int32_t menu, int32_t item) override { return items(menu)[size_t(item)].tag; }
    void setItemTagText(int32_t menu, int32_t item, const std::string& text) override { items(menu)[size_t(item)].tag = text; }
    int32_t insertCommandItem(int32_t menu, const char*, const char*, const char* title, int32_t index) override
    {
        std::vector<FakeItem>& list = items(menu);
        const size_t at = index < 0 ? list.size() : size_t(index);
        list.insert(list.begin() + static_cast<ptrdiff_t>(at), FakeItem{title, ""});
        return static_cast<int32_t>(at);
    }
    void removeItem(int32_t menu, int32_t item) override { items(menu).erase(items(menu).begin() + item); }
    void prepareCommand(const char* category, const char* name) override
    {
        prepared.push_back(std::string(category) + "/" + name);
    }
    Orvantide::tresult queryMenuBar(const Orvantide::TUID, void** obj) override
    {
        *obj = this;
        return kResultOk;
    }

private:
    std::vector<FakeItem>& items(int32_t menu) { return menus[size_t(menu)].second; }
};

class FakeServices : public UHostServices {
public:
    std::string folder = "/opt/studio";
    std::string language = "Deutsch";
    uint64_t frame = 0;
    bool uiThread = true;
    bool quitting = false;
    bool withMenus = true;
    FakeMenus fakeMenus;
    std::vector<std::string> posted;
    std::vector<std::string> calls;

    std::string displayName() override { return "Studio"; }
    std::string versionText() override { return ""; }
    std::string buildText() override { return "b7"; }
    std::string applicationFolder() override { return folder; }
    uint64_t frameWindow() override { return frame; }
    std::string languageName() override { return language; }
    std::string translate(const char* text) override { return std::string(text) == "Cancel" ? "Abbrechen" : text; }
    bool isUIThread() override { return uiThread; }
    Orvantide::tresult executeCommand(const char* category, const char* name) override
    {
        calls.push_back(std::string("run ") + category + "/" + name);
        return kResultOk;
    }
    Orvantide::tresult checkCommand(const char*, const char*) override { return kResultFalse; }
    void postOpenFile(const char* path, const char* folderText) override
    {
        posted.push_back(std::string(path) + "|" + (folderText ? folderText : "-"));
    }
    void postOpenFile(CmObject* path, CmObject* folderObject) override
    {
        posted.push_back(std::string("object ") + path->getClassName() + (folderObject ? " with folder" : ""));
    }
    bool openDocument(CmObject*, CmObject*) override
    {
        calls.push_back("open");
        return true;
    }
    void setSplashStatus(const char* text) override { calls.push_back(std::string("splash ") + text); }
    Menus* menus() override { return withMenus ? &fakeMenus : nullptr; }
    bool isQuitting() override { return quitting; }
};

// Installs fake services for one test and takes them away again.
class HostServices : public ::testing::Test {
protected:
    void SetUp() override { UHostContext::install(&services); }
    void TearDown() override { UHostContext::install(nullptr); }
    UHostContext& host() { return UHostContext::instance(); }
    FakeServices services;
};

// A stand-in for a path object: its class is-a "FPath".
class FakePath : public CmObject {
public:
    bool isA(const char* name) const override { return std::strcmp(name, "FPath") == 0 || CmObject::isA(name); }
    const char* getClassName() const override { return "FPath"; }
};

} // namespace

TEST_F(HostServices, InstalledAsTheHostContextAndAnsweringItsInterfaces)
{
    EXPECT_EQ(FHostContext::get(), host().primary());
    struct Case {
        const uint8_t* iid;
        void* expected;
    };
    const Case cases[] = {
        {Orvantide::FUnknown::iid, host().primary()},
        {Orvantide::IHostApplication::iid, static_cast<Orvantide::IHostApplication*>(&host())},
        {Orvantide::IHostApplication::obsoleteIid, static_cast<Orvantide::IHostApplication*>(&host())},
        {Orvantide::IHostApplication2::iid, static_cast<Orvantide::IHostApplication2*>(&host())},
        {Orvantide::ISplashDisplay::iid, static_cast<Orvantide::ISplashDisplay*>(&host())},
        {Orvantide::IHostClasses::iid, static_cast<Orvantide::IHostClasses*>(&host())},
        {Orvantide::IHostList::iid, nullptr},
    };
    for (const Case& c : cases) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(host().queryInterface(c.iid, &obj), c.expected ? kResultOk : Orvantide::kNoInterface);
        EXPECT_EQ(obj, c.expected);
    }
    EXPECT_EQ(host().addRef(), 1u);
    EXPECT_EQ(host().release(), 1u);
    UHostContext::install(nullptr);
    EXPECT_NE(FHostContext::get(), host().primary());
}

TEST_F(HostServices, TextsAreWrittenOnlyWhenTheyFit)
{
    EXPECT_STREQ(host().getApplicationName(), "Studio");
    EXPECT_STREQ(host().getVersionText(), "");
    EXPECT_STREQ(host().getBuildText(), "b7");

    struct Case {
        uint32_t size;
        Orvantide::tresult result;
        const char* text;
    };
    // "/opt/studio" is 11 bytes.
    const Case cases[] = {{12, kResultOk, "/opt/studio"}, {11, kInvalidArgument, ""}, {1, kInvalidArgument, ""},
                          {0, kInvalidArgument, "untouched"}};
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(host().getApplicationFolder(buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
    char language[8];
    EXPECT_EQ(host().getLanguage(language, 8), kResultOk);
    EXPECT_STREQ(language, "Deutsch");
    EXPECT_EQ(host().getLanguage(language, 7), kInvalidArgument);
    EXPECT_STREQ(language, "");
    EXPECT_EQ(host().getApplicationFolder(nullptr, 5), kResultOk);

    char out[10];
    EXPECT_EQ(host().translate("Cancel", out, 10), kResultOk);
    EXPECT_STREQ(out, "Abbrechen");
    EXPECT_EQ(host().translate("Cancel", out, 9), kResultOk);
    EXPECT_STREQ(out, "") << "a size equal to the translation's length";
    EXPECT_EQ(host().translate(nullptr, out, 9), kInvalidArgument);
    EXPECT_EQ(host().translate("Cancel", nullptr, 9), kInvalidArgument);
    EXPECT_EQ(host().translate("Cancel", out, 0), kInvalidArgument);

    char stored[4] = "abc";
    EXPECT_EQ(host().getStoredPath(stored, 4), kResultFalse);
    EXPECT_STREQ(stored, "abc");
}

TEST_F(HostServices, FrameCommandsDocumentsAndSplash)
{
    uint64_t window = 99;
    EXPECT_EQ(host().getFrameWindow(&window), kResultOk);
    EXPECT_EQ(window, 0u) << "no frame outside the MDI start mode";
    services.frame = 0x1234;
    EXPECT_EQ(host().getFrameWindow(&window), kResultOk);
    EXPECT_EQ(window, 0x1234u);

    EXPECT_EQ(host().command("File", "Save", true), kResultOk);
    EXPECT_EQ(host().command("File", "Save", false), kResultFalse);
    EXPECT_EQ(services.calls, std::vector<std::string>{"run File/Save"});

    EXPECT_EQ(host().openDocument("/a/song", nullptr), kResultOk);
    EXPECT_EQ(host().openDocument("/a/song", "/a"), kResultOk);

    auto path = Orvantide::IPtr<FakePath>::adopt(new FakePath);
    auto plain = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    EXPECT_EQ(host().openDocumentPath(nullptr, nullptr), kResultFalse);
    EXPECT_EQ(host().openDocumentPath(plain.get(), nullptr), kResultFalse) << "not a path";
    EXPECT_EQ(host().openDocumentPath(path.get(), plain.get()), kResultOk);
    services.uiThread = false;
    EXPECT_EQ(host().openDocumentPath(path.get(), path.get()), kResultOk);
    EXPECT_EQ(services.posted, (std::vector<std::string>{"/a/song|-", "/a/song|/a", "object FPath with folder"}));

    EXPECT_EQ(host().displayText("Loading"), kResultOk);
    EXPECT_EQ(services.calls.back(), "splash Loading");
}

TEST_F(HostServices, HostClassesMakeTheirObjects)
{
    runStartupFunctions(); // the registrations the application's start runs
    Orvantide::FUnknown* made = nullptr;
    ASSERT_EQ(host().createInstance(Orvantide::IHostList::iid, &made), kResultOk);
    ASSERT_NE(made, nullptr);
    Orvantide::IHostList* list = nullptr;
    EXPECT_EQ(made->queryInterface(Orvantide::IHostList::iid, reinterpret_cast<void**>(&list)), kResultOk);
    EXPECT_EQ(list->count(), 0);
    list->release();
    made->release();

    Orvantide::FUnknown* comparer = nullptr;
    ASSERT_EQ(host().createInstance(Orvantide::IObjectComparer::iid, &comparer), kResultOk);
    EXPECT_EQ(comparer, &UObjectComparer::instance());

    Orvantide::FUnknown* menuBar = nullptr;
    ASSERT_EQ(host().createInstance(Orvantide::IHostMenuBar::iid, &menuBar), kResultOk);
    void* own = nullptr;
    EXPECT_EQ(menuBar->queryInterface(Orvantide::IHostMenuBar::menuBarIid, &own), kResultOk);
    EXPECT_EQ(own, &services.fakeMenus) << "passed on to the application's menu bar";
    services.withMenus = false;
    EXPECT_EQ(menuBar->queryInterface(Orvantide::IHostMenuBar::menuBarIid, &own), Orvantide::kNoInterface);
    EXPECT_EQ(own, nullptr);
    menuBar->release();

    Orvantide::FUnknown* none = menuBar;
    const Orvantide::TUID unknown = {1, 2, 3};
    EXPECT_EQ(host().createInstance(unknown, &none), kResultFalse);
    EXPECT_EQ(none, nullptr);
}

TEST_F(HostServices, MenuItemsInsertAtSeparatorsAndGoByTag)
{
    services.fakeMenus.menus = {{"Edit", {{"Undo", ""}, {"~-~", ""}, {"Cut", ""}, {"~-~", ""}, {"Paste", ""}}},
                                {"Tools", {{"Other", "18446744073709551615"}}}};
    UHostMenuBar bar;
    EXPECT_EQ(bar.insertItem(-1, "edit", "Mine", 1, "Plug", "Go"), kResultOk);
    EXPECT_EQ(services.fakeMenus.menus[0].second[3].title, "Mine") << "at the second separator";
    EXPECT_EQ(services.fakeMenus.menus[0].second[3].tag, "18446744073709551615");
    EXPECT_EQ(bar.insertItem(7, "Edit", "Last", 5, "Plug", "Go"), kResultOk);
    EXPECT_EQ(services.fakeMenus.menus[0].second.back().title, "Last") << "too few separators: the end";
    EXPECT_EQ(services.fakeMenus.menus[0].second.back().tag, "7");
    EXPECT_EQ(services.fakeMenus.prepared, (std::vector<std::string>{"Plug/Go", "Plug/Go"}));
    EXPECT_EQ(bar.insertItem(1, "Window", "X", 0, "Plug", "Go"), kInvalidArgument);

    EXPECT_EQ(bar.removeItems(-1), kResultOk);
    EXPECT_EQ(services.fakeMenus.menus[0].second.size(), 6u);
    EXPECT_TRUE(services.fakeMenus.menus[1].second.empty()) << "every menu";
    EXPECT_EQ(UHostMenuBar::tagText(-1).size(), 20u);

    services.quitting = true;
    EXPECT_EQ(bar.removeItems(7), kResultOk);
    EXPECT_EQ(services.fakeMenus.menus[0].second.size(), 6u) << "nothing while quitting";
    services.quitting = false;
    services.withMenus = false;
    EXPECT_EQ(bar.insertItem(1, "Edit", "X", 0, "Plug", "Go"), kResultFailed);
    EXPECT_EQ(bar.removeItems(7), kResultFailed);
}

TEST(HostList, HoldsOneReferencePerElement)
{
    auto a = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    auto b = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    auto stranger = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    {
        UHostList list;
        list.add(a.get());
        list.add(nullptr);
        list.add(b.get());
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(a->getRefCount(), 2);
        EXPECT_EQ(list.at(2), nullptr);
        EXPECT_EQ(list.at(-1), nullptr);
        list.remove(stranger.get());
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(stranger->getRefCount(), 1);

        UHostList copy(static_cast<Orvantide::IHostList*>(&list));
        EXPECT_EQ(copy.count(), 2);
        EXPECT_EQ(copy.at(1), b.get());
        EXPECT_EQ(b->getRefCount(), 3);
        list.remove(a.get());
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(a->getRefCount(), 2);
    }
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
}

TEST(ObjectComparer, SameObjectsAndComparison)
{
    UObjectComparer& comparer = UObjectComparer::instance();
    auto list = Orvantide::IPtr<UHostList>::adopt(new UHostList);
    auto other = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    Orvantide::FUnknown* asList = static_cast<Orvantide::IHostList*>(list.get());
    Orvantide::FUnknown* asObject = static_cast<CmObject*>(list.get());
    EXPECT_EQ(comparer.isSameObject(asList, asObject), 0) << "two interfaces of one object";
    EXPECT_EQ(comparer.isSameObject(asList, other.get()), 1);
    EXPECT_EQ(comparer.isSameObject(&comparer, &comparer), 0) << "no CmObject: by FUnknown";
    EXPECT_EQ(comparer.isSameObject(&comparer, nullptr), 1);

    int32_t result = 5;
    EXPECT_EQ(comparer.compareObjects(asList, asObject, &result), kResultOk);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(comparer.compareObjects(asList, other.get(), nullptr), kInvalidArgument);
    EXPECT_EQ(comparer.compareObjects(&comparer, other.get(), &result), kInvalidArgument);
}

} // namespace hostservices_test
