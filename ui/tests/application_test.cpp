#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "ui/app/uapplication.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uframeplacement.h"

namespace application_test {

namespace {

constexpr int64_t kMs = 1000000;

class Alerts : public IAlertHandler {
public:
    Alerts() : m_previous(getAlertHandler()) { setAlertHandler(this); }
    ~Alerts() override { setAlertHandler(m_previous); }
    void runWarningAlert(const char* message) override { texts.emplace_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { texts.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> texts;

private:
    IAlertHandler* m_previous;
};

class TestApplication : public UApplication {
public:
    TestApplication(platform::Display& display, const Setup& setup, platform::ManualClock* clock = nullptr)
        : UApplication(display, setup)
    {
        m_sleeper = [this, clock](int32_t ms) {
            sleeps.push_back(ms);
            if (clock)
                clock->advance(ms * kMs);
        };
    }
    void showAbout(bool asSplash) override
    {
        if (asSplash)
            setSplashShown(true);
    }
    bool openDocument(const std::string& path, int32_t) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<int32_t> sleeps;
    std::vector<std::string> opened;
};

// Keeps the program-wide identity and environment the tests change.
class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() : savedCompany(FApplicationIdentity::companyName()), savedProduct(FApplicationIdentity::productName())
    {
        char pattern[] = "/tmp/ws-app-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "";
    }
    ~ApplicationTest() override
    {
        FApplicationIdentity::setCompanyName(savedCompany);
        FApplicationIdentity::setProductName(savedProduct);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    UApplication::Setup setupNamed(const char* name)
    {
        UApplication::Setup setup;
        setup.displayName = name;
        return setup;
    }

    std::string savedCompany;
    std::string savedProduct;
    std::string folder;
    platform::ManualClock clock{0};
};

} // namespace

TEST(ApplicationTexts, CommandLinesGiveTheirFirstDocumentWhole)
{
    const std::string longPath = "/" + std::string(300, 'x') + "/song.prj"; // never cut at 259
    struct Case {
        std::vector<std::string> arguments;
        std::string document;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/a/b.prj"}, "/a/b.prj"},
        {{"\"/with blank/b.prj\" -more words"}, "/with blank/b.prj"},
        {{"\"/unterminated"}, "/unterminated"},
        {{"/first.prj", "/second.prj"}, "/first.prj"},
        {{longPath}, longPath},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UApplication::documentOfCommandLine(c.arguments), c.document);
    // A hand-over is absolute.
    const std::string relative = UApplication::handOverText({"some dir/Song ä.prj"});
    EXPECT_EQ(relative, (std::filesystem::current_path() / "some dir/Song ä.prj").string());
}

TEST(ApplicationTexts, UniqueTimeIdsStrictlyIncrease)
{
    uint32_t last = UApplication::makeUniqueTimeId();
    int32_t consecutive = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t id = UApplication::makeUniqueTimeId();
        ASSERT_GT(id, last);
        consecutive += id == last + 1 ? 1 : 0;
        last = id;
    }
    // Calls within one millisecond answer consecutive numbers: most of 2000 quick calls are.
    EXPECT_GT(consecutive, 1000);
}

TEST_F(ApplicationTest, SkinCandidatesAreTriedInOrderEachOnce)
{
    platform::HeadlessDisplay display(clock);
    TestApplication application(display, setupNamed("Skins"));
    Alerts alerts;
    struct Case {
        std::string last;      // stored "LastSkinfile"
        std::string good;      // the one path that reads
        std::vector<std::string> read;
        bool loaded;
    };
    const Case cases[] = {
        {"", "/skins/default.skin", {"/skins/default.skin"}, true},
        {"/skins/last.skin", "/skins/last.skin", {"/skins/last.skin"}, true},
        // A stored path that fails is not tried again as the default.
        {"/skins/default.skin", "/skins/first.skin", {"/skins/default.skin", "/skins/first.skin"}, true},
        {"/skins/last.skin", "", {"/skins/last.skin", "/skins/default.skin", "/skins/first.skin"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> read;
        std::string stored = c.last;
        UApplication::SkinSource source;
        source.exists = [](const std::string&) { return true; };
        source.isSkinFile = [](const std::string& path) { return path.ends_with(".skin"); };
        source.defaultSkinPath = [] { return std::string("/skins/default.skin"); };
        source.firstSkinPath = [] { return std::string("/skins/first.skin"); };
        source.lastSkinFile = [&] { return stored; };
        source.setLastSkinFile = [&](const std::string& path) { stored = path; };
        source.read = [&](const std::string& path, std::string& error, std::string& context) {
            read.push_back(path);
            error = "bad tag";
            context = "line 3";
            return path == c.good;
        };
        EXPECT_EQ(application.loadSkin(source, false), c.loaded) << c.last;
        EXPECT_EQ(read, c.read) << c.last;
        if (c.loaded) {
            EXPECT_EQ(stored, c.good);
        }
    }
    EXPECT_TRUE(alerts.texts.empty()) << "no report asked for";

    UApplication::SkinSource source;
    source.exists = [](const std::string& path) { return path != "/gone.skin"; };
    source.isSkinFile = [](const std::string& path) { return path.ends_with(".skin"); };
    source.read = [](const std::string&, std::string& error, std::string& context) {
        error = "bad tag";
        context = "line 3";
        return false;
    };
    EXPECT_FALSE(application.loadSkinFile(source, "/gone.skin", true));
    EXPECT_FALSE(application.loadSkinFile(source, "/x/notes.txt", true));
    EXPECT_FALSE(application.loadSkinFile(source, "/x/broken.skin", true));
    EXPECT_EQ(alerts.texts, (std::vector<std::string>{"Skin file '/gone.skin' not found!",
                                                      "'notes.txt' is no valid skin file for this application!",
                                                      "Skin parsing failed: bad tag\nContext: line 3"}));
}

TEST_F(ApplicationTest, SplashWaitsUpTo8000msPollingEvery20ms)
{
    platform::HeadlessDisplay display(clock);
    TestApplication application(display, setupNamed("Splash"), &clock);
    application.showAbout(true);
    application.waitForSplash(0);
    EXPECT_EQ(application.sleeps.size(), 401u); // polls at 0, 20, ..., 8000 ms
    EXPECT_EQ(application.sleeps.front(), 20);

    application.sleeps.clear();
    display.setModifiers(platform::kModShift);
    application.waitForSplash(clock.nanoseconds() / kMs);
    EXPECT_TRUE(application.sleeps.empty()) << "a held modifier ends the wait";
    display.setModifiers(0);
    application.closeSplash();
    application.waitForSplash(clock.nanoseconds() / kMs);
    EXPECT_TRUE(application.sleeps.empty());
}

TEST_F(ApplicationTest, DefaultMenusCarryTheirTagsAndShortcuts)
{
    platform::HeadlessDisplay display(clock);
    TestApplication application(display, setupNamed("Menus"));
    application.createMenuBar();
    UMenuBar* bar = application.controller().getMenuBar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->countMenus(), 2);
    EXPECT_EQ(bar->menuAt(0)->title(), "File");
    EXPECT_EQ(bar->menuAt(1)->title(), "Edit");
    EXPECT_EQ(bar->menuAt(1)->flags() & 0x80u, 0x80u);
    struct Case {
        UMenu* menu;
        int32_t tag;
        const char* text;
        int32_t key;
        uint32_t modifiers;
    };
    UMenu* file = application.getFileMenu();
    UMenu* edit = application.getEditMenu();
    const Case cases[] = {
        {file, 1, "New", 'N', 4},        {file, 2, "Open...", 'O', 4},  {file, 3, "Close", 'W', 4},
        {file, 4, "Save", 'S', 4},       {file, 5, "Save As...", 0, 0}, {file, 6, "Revert", 0, 0},
        {file, 7, "Quit", 'Q', 4},       {edit, 8, "Undo", 'Z', 4},     {edit, 9, "Redo", 'Y', 4},
        {edit, 10, "Cut", 'X', 4},       {edit, 11, "Copy", 'C', 4},    {edit, 12, "Paste", 'V', 4},
        {edit, 13, "Delete", UKeyCode::kDelete, 0},                {edit, 14, "Select All", 'A', 4},
        {edit, 15, "Select None", 0, 0},
    };
    for (const auto& c : cases) {
        UMenuItem* item = c.menu->findItemByTag(c.tag);
        ASSERT_TRUE(item) << c.tag;
        EXPECT_EQ(item->getTitle(), c.text);
        UKeyCode key;
        const bool hasKey = item->getKeyCommand(key);
        EXPECT_EQ(hasKey, c.key != 0) << c.text;
        if (hasKey) {
            // Letters are kept as their key index, as key-command tables compare them.
            const UKeyCode expected{0, uint8_t(c.key >= 'A' && c.key <= 'Z' ? c.key + 80 : c.key), uint8_t(c.modifiers)};
            EXPECT_EQ(key, expected) << c.text;
        }
        EXPECT_EQ(item->getTarget(), &application);
    }
    EXPECT_EQ(file->findItemByTag(7)->getName(), "quit item");
    EXPECT_EQ(file->countItems(), 9);  // two separators
    EXPECT_EQ(edit->countItems(), 10); // two separators

    FMessage canSelect("MenuCanSelect");
    for (int32_t tag : {7, 16, 1}) {
        canSelect.setInt64Arg("Tag", tag);
        EXPECT_EQ(application.notify(canSelect), tag == 1 ? 0 : 1) << tag;
    }
}

TEST_F(ApplicationTest, StartedTwiceOpensTheTrimmedDocument)
{
    platform::HeadlessDisplay display(clock);
    TestApplication application(display, setupNamed("Twice"));
    FMessage twice("AppStartedTwice");
    auto* commandLine = new CmString("  \"/songs/My Song ä.prj\"  ");
    twice.setObjectArg("CommandLine", commandLine);
    EXPECT_EQ(application.notify(twice), 1);
    EXPECT_EQ(application.opened, (std::vector<std::string>{"/songs/My Song ä.prj"}));
    twice.setObjectArg("CommandLine", nullptr);
    commandLine->releaseReference();
    twice.setInt64Arg("CommandLine", 5); // not a text: nothing opens
    EXPECT_EQ(application.notify(twice), 1);
    EXPECT_EQ(application.opened.size(), 1u);
}

TEST_F(ApplicationTest, FramePlacementRoundTripsAndBadValuesAreIgnored)
{
    platform::Settings store(folder + "/settings.conf");
    UFramePlacement placement;
    placement.maximized = true;
    placement.rect = {-40, 30, 800, 600};
    ASSERT_TRUE(placement.write(store, "Software\\Orvantide\\Frame"));
    platform::Settings again(folder + "/settings.conf");
    const auto read = UFramePlacement::read(again, "Software\\Orvantide\\Frame");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->maximized);
    EXPECT_EQ(read->rect, placement.rect);

    auto withWidth = [](int64_t width) {
        UFramePlacement p;
        p.rect = {10, 10, static_cast<int32_t>(width), 100};
        return p.encode();
    };
    std::vector<uint8_t> twentyOne = withWidth(300);
    twentyOne.push_back(0);
    std::vector<uint8_t> nineteen = withWidth(300);
    nineteen.pop_back();
    const std::vector<uint8_t> bad[] = {
        nineteen, twentyOne,
        std::vector<uint8_t>(20, 0xff), withWidth(-5), withWidth(int64_t{1} << 31), {}};
    for (const auto& bytes : bad)
        EXPECT_FALSE(UFramePlacement::decode(bytes)) << bytes.size();

    const std::vector<platform::Rect> screens{{0, 0, 1920, 1080}};
    struct Case {
        platform::Rect stored;
        platform::Rect placed;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},
        {{5000, 4000, 800, 600}, {0, 0, 800, 600}},
        {{-850, 100, 900, 600}, {0, 0, 900, 600}}, // ends where the 50-pixel margin begins
        {{-849, 100, 900, 600}, {-849, 100, 900, 600}}, // one pixel inside the margin
    };
    for (const auto& c : cases)
        EXPECT_EQ(UFramePlacement::keptOnScreen(c.stored, screens), c.placed);
}

TEST_F(ApplicationTest, FrameShowsAtItsStoredPlacementAndStoresItAtTheEnd)
{
    platform::Settings store(folder + "/settings.conf");
    const std::string key = "Software\\Orvantide\\Placed";
    std::vector<uint8_t> nineteen(19, 0);
    ASSERT_TRUE(store.setBytes(key, "Framewindow", nineteen));
    platform::HeadlessDisplay display(clock);
    {
        UApplication::Setup setup = setupNamed("Placed");
        setup.store = &store;
        TestApplication application(display, setup);
        const platform::WindowId frame = application.controller().getFrameWindow();
        EXPECT_EQ(display.windowRect(frame), (platform::Rect{0, 0, 1900, 1030})) << "19 bytes: the default";
        EXPECT_EQ(display.showState(frame), platform::ShowState::Normal);
        ASSERT_TRUE(display.setWindowRect(frame, {5000, 5000, 640, 480}));
    }
    {
        UApplication::Setup setup = setupNamed("Placed");
        setup.store = &store;
        TestApplication application(display, setup);
        EXPECT_EQ(display.windowRect(application.controller().getFrameWindow()), (platform::Rect{0, 0, 640, 480}));
    }
}

TEST_F(ApplicationTest, FrameStripShowsTheMenuTitlesOverTheClientColour)
{
    platform::HeadlessDisplay display(clock);
    TestApplication application(display, setupNamed("Strip"));
    UController& controller = application.controller();
    const platform::WindowId frame = controller.getFrameWindow();
    auto darkPixelsInStrip = [&] {
        controller.paintFrame();
        const platform::Surface* shown = display.screenImage(frame);
        int32_t dark = 0;
        for (int32_t y = 0; y < controller.stripHeight(); ++y)
            for (int32_t x = 0; x < 120; ++x)
                dark += (shown->pixel(x, y) & 0xffu) < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(darkPixelsInStrip(), 0);
    application.createMenuBar();
    EXPECT_GT(darkPixelsInStrip(), 20) << "the titles are drawn";
    const platform::Surface* shown = display.screenImage(frame);
    EXPECT_EQ(shown->pixel(10, controller.stripHeight() + 5), UScheme::defaultScheme().mdiClientColor());
    EXPECT_EQ(shown->pixel(shown->width() - 2, 1), UScheme::defaultScheme().brushColor(UScheme::kMenuBarBrush));
}

} // namespace application_test
