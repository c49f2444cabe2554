// The program's start-up on a virtual X server: the application finds the shipped skin by the
// start-up search order, loads it before anything is built (its look goes into the scheme), runs
// its message loop and quits cleanly. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmobject.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/display.h"
#include "platform/file.h"
#include "ui/app/uapplication.h"
#include "ui/app/uskinstartup.h"
#include "ui/description/uielement.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/tests/skinmanifest.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "xvfbharness.h"

namespace xvfb_startup_test {

// No installed data folder and no build tree has a skin under this name: the settings folder's
// copy is the one the search finds.
constexpr const char* kStartupProduct = "xvfb_startup_test product";
constexpr const char* kCopyMarker = "xvfb_startup_test copy";

// Every alert start-up raises, answered at once so that nothing waits for a click.
class StartupAlerts : public IAlertHandler {
public:
    StartupAlerts() : m_previous(getAlertHandler()) { setAlertHandler(this); }
    ~StartupAlerts() override { setAlertHandler(m_previous); }
    StartupAlerts(const StartupAlerts&) = delete;
    StartupAlerts& operator=(const StartupAlerts&) = delete;
    void runWarningAlert(const char* message) override { texts.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char* message, Icon) override
    {
        texts.emplace_back(message ? message : "");
    }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> texts;

private:
    IAlertHandler* m_previous;
};

// Asks the loop to end the first time it runs a message.
class StartupQuitStep : public CmObject {
public:
    UController* controller = nullptr;
    bool ran = false;
    int32_t notify(FMessage&) override
    {
        ran = true;
        if (controller)
            controller->quit();
        return 1;
    }
};

// The program's start-up as app/main.cpp has it: the shipped skin before anything is built.
class StartupProgram : public UApplication {
public:
    StartupProgram(platform::Display& display, const Setup& setup, std::string settingsFolder)
        : UApplication(display, setup), m_settingsFolder(std::move(settingsFolder))
    {
    }
    ~StartupProgram() override { FMessenger::instance()->cancelPosted(&quitStep); }
    bool installSchemes() override
    {
        skinLoaded = loadSkin(makeShippedSkinSource(kStartupProduct, m_settingsFolder), true);
        return true;
    }
    void lateStartup() override
    {
        UApplication::lateStartup();
        quitStep.controller = &controller();
        FMessenger::instance()->post(&quitStep, new FMessage("Step"));
        controller().display().postWakeup();
    }
    bool skinLoaded = false;
    StartupQuitStep quitStep;

private:
    std::string m_settingsFolder;
};

// Puts back what start-up changes program-wide, however the test ends.
class StartupRestore {
public:
    StartupRestore()
        : m_product(FApplicationIdentity::productName()), m_company(FApplicationIdentity::companyName()),
          m_savedLook(UScheme::getTemporaryScheme())
    {
        UIWizard::destroy();
        UScheme::setTemporaryScheme(&m_look);
    }
    ~StartupRestore()
    {
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_savedLook);
        FApplicationIdentity::setProductName(m_product);
        FApplicationIdentity::setCompanyName(m_company);
    }
    StartupRestore(const StartupRestore&) = delete;
    StartupRestore& operator=(const StartupRestore&) = delete;

private:
    std::string m_product;
    std::string m_company;
    UScheme m_look;
    UScheme* m_savedLook;
};

// The colour items the shipped skin pins, with its values.
std::vector<std::pair<int32_t, UColor>> skinColourItems(FSkinNode& root)
{
    std::vector<std::pair<int32_t, UColor>> items;
    FTagNode* scheme = root.getScheme();
    for (int32_t i = 0; scheme && i < scheme->countChildren(); ++i) {
        const FTagNode& entry = *scheme->getChildNode(i);
        const int32_t item = UScheme::findColorItem(entry.getNodeName());
        if (entry.getKind() == UIElement::kColor && item >= 0)
            items.emplace_back(item, static_cast<const FColorNode&>(entry).getColor());
    }
    return items;
}

TEST(XvfbStartup, TheProgramStartsWithTheShippedSkinItFindsAndQuitsCleanly)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    // The name the skin's "Application" gives: the product's, before start-up sets its own.
    const std::string product = FApplicationIdentity::productName();

    // The built skin in the settings folder, the last place start-up looks; the copy is marked so
    // that the test knows which one loaded.
    const xvfbharness::TemporaryFolder settings("ws-xvfbstartup");
    ASSERT_FALSE(settings.path().empty());
    const std::filesystem::path copy = std::filesystem::path(settings.path()) / "Skins" / "skin";
    std::error_code error;
    std::filesystem::create_directories(copy, error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy(skinmanifest::builtSkinFolder(), copy, std::filesystem::copy_options::recursive,
                          error);
    ASSERT_FALSE(error) << error.message();
    const std::string skinFile = (copy / "skin.xml").string();
    std::string text;
    ASSERT_TRUE(platform::readWholeFile(skinFile, text, 16 << 20));
    const std::string standardName = "name=\"Skin-Name\" value=\"Standard\"";
    const size_t at = text.find(standardName);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, standardName.size(), std::string("name=\"Skin-Name\" value=\"") + kCopyMarker + "\"");
    // The shipped look equals the built-in one: one colour of the copy differs, to tell them apart.
    const std::string face = "<color name=\"buttonface\" value=\"#D4D0C8\"/>";
    const size_t faceAt = text.find(face);
    ASSERT_NE(faceAt, std::string::npos);
    text.replace(faceAt, face.size(), "<color name=\"buttonface\" value=\"#2A5C8E\"/>");
    ASSERT_TRUE(platform::writeFileReplacing(skinFile, text.data(), int64_t(text.size())));

    // The search order: the installed data folder, the build tree beside the program, the settings.
    const std::vector<std::string> candidates = shippedSkinCandidates(kStartupProduct, settings.path());
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_FALSE(platform::fileExists(candidates[0])) << candidates[0];
    EXPECT_FALSE(platform::fileExists(candidates[1])) << candidates[1];
    EXPECT_EQ(candidates[2], skinFile);

    // What the skin holds, read apart from the program.
    auto expected = Orvantide::IPtr<FSkinNode>::adopt(new FSkinNode);
    std::string readError;
    ASSERT_TRUE(skinmanifest::readSkinTree(skinmanifest::builtSkinFolder(), *expected, readError))
        << readError;
    std::vector<std::pair<int32_t, UColor>> colours = skinColourItems(*expected);
    ASSERT_FALSE(colours.empty());
    const int32_t faceItem = UScheme::findColorItem("buttonface");
    ASSERT_GE(faceItem, 0);
    const UColor marked = UColor::UColorWithRGB(0x2A5C8E);
    ASSERT_NE(UScheme().getColor(faceItem), udraw::toPlatform(marked));
    for (auto& [item, colour] : colours)
        if (item == faceItem)
            colour = marked;

    xvfbharness::Screen screen(231, 236, 1024, 768);
    ASSERT_TRUE(screen.start());
    const xvfbharness::DisplayVariable variable(screen.name());
    const StartupRestore restore;
    StartupAlerts alerts;
    {
        std::string openError;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(openError);
        ASSERT_TRUE(display) << openError;
        UApplication::Setup setup;
        setup.displayName = "XvfbStartup";
        {
            StartupProgram program(*display, setup, settings.path());
            ASSERT_FALSE(program.isAborted()) << program.controller().abortReason();
            program.run();
            EXPECT_FALSE(program.isAborted());
            EXPECT_TRUE(program.skinLoaded);
            EXPECT_TRUE(program.quitStep.ran) << "the message loop ran";
            EXPECT_TRUE(program.controller().isQuitRequested());

            UIWizard* wizard = UIWizard::instance();
            ASSERT_NE(wizard, nullptr);
            UIDescription* document = wizard->findDocument();
            ASSERT_NE(document, nullptr);
            std::string name;
            EXPECT_TRUE(document->getInfo("Skin-Name", name));
            EXPECT_EQ(name, kCopyMarker) << "the settings folder's skin loaded";
            std::string application;
            EXPECT_TRUE(document->getInfo("Application", application));
            EXPECT_EQ(application, product);
            for (const auto& [item, colour] : colours)
                EXPECT_EQ(UScheme::currentScheme().getColor(item), udraw::toPlatform(colour))
                    << UScheme::colorName(item);
        }
        EXPECT_EQ(UApplication::instance(), nullptr);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace xvfb_startup_test
