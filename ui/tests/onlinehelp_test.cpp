#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/tests/tempfolder.h"
#include "ui/dialog/uhelpbutton.h"
#include "ui/dialog/uhelpswitch.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/dialog/uonlinehelp.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace onlinehelp_test {

namespace {

std::vector<std::vector<std::string>>& launched()
{
    static std::vector<std::vector<std::string>> calls;
    return calls;
}

bool recordLaunch(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    launched().push_back(argv);
    return true;
}

class RecordingAlerts : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override { shown.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> shown;
};

const char* const kTwoSections = "// the program's help\n"
                                 "<Manual>\n"
                                 "Mixer: mixer.htm\n"
                                 "Window/Score : score.htm\n"
                                 "<Score>\n"
                                 "Symbols:symbols.htm\n";

class HelpTest : public ::testing::Test {
protected:
    HelpTest()
    {
        launched().clear();
        platform::setDesktopStarter(&recordLaunch);
        previousAlerts = getAlertHandler();
        setAlertHandler(&alerts);
        EXPECT_TRUE(platform::makeFolders(folder.path() + "/Help"));
        EXPECT_TRUE(platform::makeFolders(folder.path() + "/documentation"));
    }
    ~HelpTest() override
    {
        UOnlineHelp::shutdown();
        setAlertHandler(previousAlerts);
        platform::setDesktopStarter(nullptr);
    }
    void writeFile(const std::string& relative, const std::string& text)
    {
        ASSERT_TRUE(platform::writeFileReplacing(folder.path() + "/" + relative, text.data(),
                                                 static_cast<int64_t>(text.size())));
    }
    void makeFolder(const std::string& relative) { ASSERT_TRUE(platform::makeFolders(folder.path() + "/" + relative)); }
    UOnlineHelp& load(const std::string& map, const char* language = "us")
    {
        writeFile("Help/help map.txt", map);
        (void)UOnlineHelp::loadHelpMap(folder.path(), language);
        return *UOnlineHelp::instance();
    }
    std::vector<std::string> opened(const std::string& relative) const
    {
        return {"xdg-open", folder.path() + "/" + relative};
    }

    TempFolder folder;
    RecordingAlerts alerts;
    IAlertHandler* previousAlerts = nullptr;
};

} // namespace

// --- reading the map

TEST(HelpMapParser, SectionsNumberTheirEntries)
{
    const UOnlineHelp::HelpMap map = UOnlineHelp::parseHelpMap(std::string("Intro: intro.htm\n") + kTwoSections);
    EXPECT_TRUE(map.complete);
    EXPECT_EQ(map.sections, (std::vector<std::string>{"Manual", "Score"}));
    EXPECT_EQ(map.topics.at("Intro"), "intro.htm") << "before the first section: no number";
    EXPECT_EQ(map.topics.at("Mixer"), "[0]mixer.htm");
    EXPECT_EQ(map.topics.at("Window/Score"), "[0]score.htm") << "a slash inside the identifier";
    EXPECT_EQ(map.topics.at("Symbols"), "[1]symbols.htm");
}

TEST(HelpMapParser, LinesAndBlanksFollowTheRules)
{
    struct Case {
        const char* text;
        const char* identifier;
        const char* target; // null: no entry
    };
    const Case cases[] = {
        {"  Two  Blanks  Inside  :   page.htm   \r\n", "Two  Blanks  Inside", "page.htm"},
        {"/Slash: slash.htm", "/Slash", "slash.htm"},
        {"// Comment: not.htm\n", "// Comment", nullptr},
        {"NoColon page.htm\nNext: next.htm", "NoColon page.htm", nullptr},
        {"NoColon page.htm\nNext: next.htm", "Next", "next.htm"},
        {"Empty:   \n", "Empty", nullptr},
        {": nameless.htm\n", "", nullptr},
        {"Dos: sub\\page.htm", "Dos", "sub/page.htm"},
        {"Up: ../../etc/passwd\n", "Up", nullptr},
        {"Inner: a/../../b.htm\n", "Inner", nullptr},
        {"Root: /etc/passwd\n", "Root", nullptr},
        {"BackRoot: \\etc\\passwd\n", "BackRoot", nullptr},
        {"Dots: a..b.htm\n", "Dots", "a..b.htm"},
        {"Twice: first.htm\nTwice: second.htm\n", "Twice", "first.htm"},
    };
    for (const Case& c : cases) {
        const UOnlineHelp::HelpMap map = UOnlineHelp::parseHelpMap(c.text);
        const auto found = map.topics.find(c.identifier);
        if (c.target) {
            ASSERT_NE(found, map.topics.end()) << c.text;
            EXPECT_EQ(found->second, c.target) << c.text;
        } else {
            EXPECT_EQ(found, map.topics.end()) << c.text;
        }
    }
    EXPECT_EQ(UOnlineHelp::parseHelpMap("A: ../x\nB: /y\nC: ok.htm\n").refused, 2);
}

TEST(HelpMapParser, SyntaxErrorsKeepWhatWasReadAbove)
{
    const UOnlineHelp::HelpMap colon = UOnlineHelp::parseHelpMap("<Manual>\nA: a.htm\nB: c:/x.htm\nC: c.htm\n");
    EXPECT_FALSE(colon.complete);
    EXPECT_EQ(colon.topics.size(), 1u);
    EXPECT_EQ(colon.topics.at("A"), "[0]a.htm");

    const UOnlineHelp::HelpMap unclosed = UOnlineHelp::parseHelpMap("<Manual>\nA: a.htm\n<Score\nB: b.htm\n");
    EXPECT_FALSE(unclosed.complete);
    EXPECT_EQ(unclosed.sections, std::vector<std::string>{"Manual"});
    EXPECT_EQ(unclosed.topics.count("B"), 0u) << "B must not land in the section before";
}

TEST(HelpMapParser, LargeMapsAndLongLines)
{
    std::string many = "<Manual>\n";
    for (int i = 0; i < 100000; ++i)
        many += "Topic" + std::to_string(i) + ": page" + std::to_string(i) + ".htm\n";
    const UOnlineHelp::HelpMap big = UOnlineHelp::parseHelpMap(many);
    EXPECT_TRUE(big.complete);
    EXPECT_EQ(big.topics.size(), 100000u);
    EXPECT_EQ(big.topics.at("Topic99999"), "[0]page99999.htm");

    const std::string longTarget(1 << 20, 'x');
    const UOnlineHelp::HelpMap longLine = UOnlineHelp::parseHelpMap("Long: " + longTarget + "\nNext: n.htm");
    EXPECT_EQ(longLine.topics.at("Long").size(), longTarget.size());
    EXPECT_EQ(longLine.topics.at("Next"), "n.htm");
}

// --- showing topics

TEST_F(HelpTest, TopicsOpenTheirSectionsPages)
{
    UOnlineHelp& help = load(kTwoSections);
    struct Case {
        const char* identifier;
        bool result;
        const char* page; // null: nothing opened
        int32_t section;
    };
    const Case cases[] = {
        {"Mixer", true, "Help/Manual/mixer.htm", 0},
        {"Symbols", true, "Help/Score/symbols.htm", 1},
        {"Window/Score", true, "Help/Manual/score.htm", 0},
        {"toc", true, "Help/Manual/toc.html", 0},
        {"index", true, "Help/Manual/index.html", 0},
        {"Unknown", false, nullptr, 0},
        {"", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        launched().clear();
        EXPECT_EQ(help.showTopicWithModifiers(c.identifier, 0), c.result) << c.identifier;
        if (c.page)
            EXPECT_EQ(launched(), std::vector<std::vector<std::string>>{opened(c.page)}) << c.identifier;
        else
            EXPECT_TRUE(launched().empty()) << c.identifier;
        EXPECT_EQ(UOnlineHelp::getLastSection(), c.section) << c.identifier;
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(HelpTest, AllThreeModifiersShowTheIdentifierInstead)
{
    UOnlineHelp& help = load(kTwoSections);
    EXPECT_TRUE(help.showTopicWithModifiers("Mixer", platform::kModShift | platform::kModAlt | platform::kModCtrl));
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Mixer"});
    EXPECT_TRUE(launched().empty());
    EXPECT_TRUE(help.showTopicWithModifiers("Mixer", platform::kModShift | platform::kModCtrl));
    EXPECT_EQ(launched().size(), 1u) << "two modifiers open the page as usual";
}

TEST_F(HelpTest, MissingOrBrokenMapsReportTheMissingManual)
{
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(folder.path(), "us")) << "no map file";
    ASSERT_NE(UOnlineHelp::instance(), nullptr) << "the instance stays, empty";
    EXPECT_FALSE(UOnlineHelp::instance()->showTopicWithModifiers("Mixer", 0));
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Could not find the manual !\n"});
    EXPECT_TRUE(launched().empty());

    writeFile("Help/help map.txt", "<Manual>\nA: a.htm\nB: x:y\n");
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(folder.path(), "us"));
    EXPECT_TRUE(UOnlineHelp::instance()->showTopicWithModifiers("A", 0)) << "entries above the error stay";
}

TEST_F(HelpTest, SectionsTakeTheLanguageFolderWhenItExists)
{
    makeFolder("Help/Manual_de");
    UOnlineHelp& help = load(kTwoSections, "de");
    EXPECT_EQ(help.getSections(), (std::vector<std::string>{"Manual_de", "Score"}));
    EXPECT_TRUE(help.showTopicWithModifiers("Mixer", 0));
    EXPECT_TRUE(help.showTopicWithModifiers("Symbols", 0));
    EXPECT_EQ(launched(), (std::vector<std::vector<std::string>>{opened("Help/Manual_de/mixer.htm"),
                                                                 opened("Help/Score/symbols.htm")}));
}

// --- manuals

TEST_F(HelpTest, ManualsPreferTheLanguageAndFallBack)
{
    writeFile("documentation/Guide.pdf", "%PDF");
    writeFile("documentation/Guide_de.pdf", "%PDF");
    writeFile("documentation/Tour.pdf", "%PDF");
    struct Case {
        const char* language;
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"us", "Guide", "documentation/Guide.pdf"},
        {"de", "Guide", "documentation/Guide_de.pdf"},
        {"de", "Tour", "documentation/Tour.pdf"},
        {"fr", "Guide", "documentation/Guide.pdf"},
    };
    for (const Case& c : cases) {
        UOnlineHelp::shutdown();
        UOnlineHelp& help = load(kTwoSections, c.language);
        launched().clear();
        EXPECT_TRUE(help.openManual(c.name)) << c.language << " " << c.name;
        EXPECT_EQ(launched(), std::vector<std::vector<std::string>>{opened(c.file)}) << c.language << " " << c.name;
    }
}

TEST_F(HelpTest, MissingManualsAndForeignNamesOpenNothing)
{
    UOnlineHelp& help = load(kTwoSections, "de");
    EXPECT_FALSE(help.openManual("Absent"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], "Could not find the manual !\n" + folder.path() + "/documentation/Absent.pdf");
    writeFile("secret.pdf", "%PDF");
    for (const char* name : {"../secret", "/etc/passwd", "..", "", "sub/Guide"})
        EXPECT_FALSE(help.openManual(name)) << name;
    EXPECT_TRUE(launched().empty());
}

// --- windows, buttons and dialogs

class HelpWindowTest : public HelpTest {
protected:
    HelpWindowTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Help";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        // The window system installed its alerts; the recorder comes back on top.
        setAlertHandler(&alerts);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(HelpWindowTest, F1OpensTheWindowsTopicOnlyWhileTheHelpExists)
{
    auto window = Orvantide::IPtr<UWindow>::adopt(new UWindow({10, 10, 200, 100}, 0, "Mixer"));
    window->setHelpTopic("Mixer");
    const UKey f1{0, UKeyCode::kF1, 0};
    EXPECT_FALSE(window->keyDown(f1)) << "no help system yet";

    (void)load(kTwoSections);
    struct Case {
        uint8_t modifiers;
        bool opens;
    };
    const Case cases[] = {
        {0, true},
        {UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl, true},
        {UKeyCode::kShift, false},
        {UKeyCode::kCtrl, false},
    };
    for (const Case& c : cases) {
        launched().clear();
        EXPECT_EQ(window->keyDown(UKey{0, UKeyCode::kF1, c.modifiers}), c.opens) << int(c.modifiers);
        EXPECT_EQ(launched().size(), c.opens ? 1u : 0u) << int(c.modifiers);
    }
    window->setHelpTopic("");
    launched().clear();
    EXPECT_FALSE(window->keyDown(f1)) << "an empty topic leaves F1 alone";
    EXPECT_TRUE(launched().empty());
}

TEST_F(HelpWindowTest, StandardDialogsGetAHelpButtonWithTheHelpSystem)
{
    auto content = [] { return new UTextView(URect(0, 0, 200, 80), "content", 1, nullptr); };
    {
        auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
            new UStandardDialog(content(), 0, true, "Settings", "Mixer", nullptr));
        std::vector<UView*> found;
        dialog->collectViews("UHelpButton", found, true);
        EXPECT_TRUE(found.empty()) << "no help system: no help button";
    }
    (void)load(kTwoSections);
    auto dialog =
        Orvantide::IPtr<UStandardDialog>::adopt(new UStandardDialog(content(), 0, true, "Settings", "Symbols", nullptr));
    std::vector<UView*> found;
    dialog->collectViews("UHelpButton", found, true);
    ASSERT_EQ(found.size(), 1u);
    auto* button = static_cast<UHelpButton*>(found[0]);
    EXPECT_EQ(button->getTopic(), "Symbols");
    EXPECT_EQ(button->getFrame().left, UModalDialog::dialogScheme().getMetric(0)) << "at the bottom left";
    UValue* value = button->getValueObject();
    value->setValueAndSend(value->getMax());
    EXPECT_EQ(launched(), std::vector<std::vector<std::string>>{opened("Help/Score/symbols.htm")});
}

TEST_F(HelpWindowTest, ButtonsWithoutTopicUseTheWindowsSwitchesDoNot)
{
    (void)load(kTwoSections);
    auto window = Orvantide::IPtr<UWindow>::adopt(new UWindow({10, 10, 300, 200}, 0, "Mixer"));
    window->setVisible(true); // views hear of their window only in a shown tree
    window->setHelpTopic("Mixer");
    auto* button = new UHelpButton(URect(0, 0, 80, 20), 0, nullptr, nullptr);
    auto* helpSwitch = new UHelpSwitch(URect(0, 30, 80, 50), nullptr, nullptr, nullptr);
    ASSERT_TRUE(window->addView(button));
    EXPECT_EQ(window->getHelpTopic(), "Mixer") << "an empty button topic is not handed on";
    UValue* buttonValue = button->getValueObject();
    buttonValue->setValueAndSend(buttonValue->getMax());
    EXPECT_EQ(launched(), std::vector<std::vector<std::string>>{opened("Help/Manual/mixer.htm")});

    ASSERT_TRUE(window->addView(helpSwitch));
    EXPECT_EQ(window->getHelpTopic(), "") << "a switch hands on even an empty topic";
    launched().clear();
    UValue* switchValue = helpSwitch->getValueObject();
    switchValue->setValueAndSend(switchValue->getMax());
    EXPECT_TRUE(launched().empty()) << "the empty identifier is not in the map";

    helpSwitch->setTopic("Symbols");
    EXPECT_EQ(window->getHelpTopic(), "Symbols");
    switchValue->setValueAndSend(switchValue->getMax());
    EXPECT_EQ(launched(), std::vector<std::vector<std::string>>{opened("Help/Score/symbols.htm")});
    EXPECT_TRUE(helpSwitch->isA("UTextSwitch"));
    EXPECT_TRUE(button->isA("UTextButton"));
    EXPECT_STREQ(button->getClassName(), "UHelpButton");
}

TEST_F(HelpWindowTest, HelpButtonsDoNothingBeforeTheHelpSystem)
{
    auto window = Orvantide::IPtr<UWindow>::adopt(new UWindow({10, 10, 300, 200}, 0, "Mixer"));
    window->setVisible(true); // views hear of their window only in a shown tree
    auto* button = new UHelpButton(URect(0, 0, 80, 20), 0, nullptr, "Mixer");
    ASSERT_TRUE(window->addView(button));
    EXPECT_EQ(window->getHelpTopic(), "Mixer");
    EXPECT_EQ(button->getTitle(), "Help");
    UValue* value = button->getValueObject();
    value->setValueAndSend(value->getMax());
    EXPECT_TRUE(launched().empty());
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace onlinehelp_test
