// What a loaded skin gives beyond its templates: the application's look, packed skins read from
// memory, translations, animations; view building details (control backgrounds, scroll displays,
// template shapes) and a template dialog that is its own content's controller.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/archive/fresourcearchive.h"
#include "files/image/udibitmap.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/ufilmstrip.h"
#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/tests/programlanguage.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "ui/control/uanimation.h"
#include "ui/control/uscrolldisplay.h"
#include "ui/control/utextdisplay.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiclassregistry.h"
#include "ui/skin/uidescriptionservice.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/view/uframe.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindowshape.h"

namespace skingaps_test {

using Orvantide::IPtr;

class RecordingAlerts : public IAlertHandler {
public:
    RecordingAlerts() : m_previous(getAlertHandler()) { setAlertHandler(this); }
    ~RecordingAlerts() override { setAlertHandler(m_previous); }
    void runWarningAlert(const char* message) override { warnings.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> warnings;

private:
    IAlertHandler* m_previous;
};

// Answers the values of its list by name.
class ValueController : public IController {
public:
    UValue* findValue(const char* name) override
    {
        for (auto& [key, value] : values)
            if (key == name)
                return value.get();
        return nullptr;
    }
    std::vector<std::pair<std::string, IPtr<UValue>>> values;
};

class SkinGaps : public ::testing::Test {
protected:
    SkinGaps() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "SkinGaps";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }
    void SetUp() override
    {
        UIWizard::destroy();
        UISkinLoader::install();
        wizard = &UIWizard::getInstance();
        (void)UScheme::defaultScheme().reset();
    }
    void TearDown() override
    {
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UIWizard::setSkinLoader(nullptr);
        FTagNode::setConditionCheck(nullptr);
        (void)UScheme::defaultScheme().reset();
        controller.onIdle(false);
    }

    void write(const std::string& name, const std::string& text)
    {
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            ::mkdir(temp.file(name.substr(0, slash)).c_str(), 0755);
        std::ofstream out(temp.file(name), std::ios::binary);
        out << text;
    }
    void writePicture(const std::string& name, int32_t width, int32_t height)
    {
        UDIBitmap picture(UPoint{width, height}, 32, nullptr);
        platform::PixelView view = bitmapPixelsForWriting(picture);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                view.row(y)[x] = x < width / 2 ? 0xff00ff00u : 0xffff00ffu;
        FNPath path(FPath::kFile);
        path.setSystemText(temp.file(name), FPath::kFile);
        ASSERT_TRUE(saveBitmapToPath(picture, path, 0)) << name;
    }
    bool hasTemplate(const char* name) const
    {
        UIDescription* document = wizard->findDocument();
        return document && document->findTemplateNode(name) != nullptr;
    }
    // The packed form of a skin folder, as bytes.
    std::string packFolder(const std::string& folder)
    {
        FResourceArchive::registerFileType();
        const FNPath archivePath(temp.file(folder + ".orf").c_str(), FPath::kFile);
        {
            FResourceArchive archive(&archivePath);
            EXPECT_TRUE(archive.build(FNPath(temp.file(folder).c_str(), FPath::kFolder),
                                      FResourceArchive::kIncludeSubFolders, nullptr, nullptr));
        }
        std::ifstream in(temp.file(folder + ".orf"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    TempFolder temp;
    UIWizard* wizard = nullptr;
};

// --- the look

TEST_F(SkinGaps, TheLoadedSkinsSchemeIsTheApplicationsLookAndAFailedLoadKeepsIt)
{
    write("look/skin.xml", "<skin><scheme><color name='focus' value='#FF0000'/><color name='s57eGlow' value='#00FF00'/>"
                           "<size name='listrowheight' value='21'/><size name='nosuch' value='3'/>"
                           "<font name='list' face='DejaVu Sans, Arial' size='14' style='bold italic'/>"
                           "</scheme><templates><template name='Look'/></templates></skin>");
    const UScheme fresh;
    UScheme& look = UScheme::defaultScheme();
    ASSERT_TRUE(wizard->loadSkin(temp.file("look/skin.xml").c_str())) << wizard->getErrorText();
    const int32_t rowHeight = UScheme::findMetricItem("listrowheight");
    const int32_t listFont = UScheme::findFontItem("list");
    auto checkLook = [&] {
        EXPECT_TRUE(look.isLoadedFromDescription());
        EXPECT_EQ(look.getColor(24), platform::rgb(255, 0, 0));
        UColor glow;
        ASSERT_TRUE(look.findSkinColor("s57eGlow", glow));
        EXPECT_EQ(udraw::toPlatform(glow), platform::rgb(0, 255, 0));
        EXPECT_EQ(look.getMetric(rowHeight), 21);
        EXPECT_EQ(look.getFont(listFont).getSize(), 14);
        EXPECT_EQ(look.getFont(listFont).getStyle(), UFont::kBold | UFont::kItalic);
        EXPECT_STREQ(look.getFont(listFont).getFaceName(), "DejaVu Sans");
    };
    {
        SCOPED_TRACE("loaded");
        checkLook();
    }
    EXPECT_NE(fresh.getColor(24), look.getColor(24));

    write("broken/skin.xml", "<skin><scheme><color name='focus' value='#0000FF'/></scheme><templates>");
    EXPECT_FALSE(wizard->loadSkin(temp.file("broken/skin.xml").c_str()));
    SCOPED_TRACE("after a failed load");
    checkLook();

    // A skin without a scheme gives the default look back.
    write("plain/skin.xml", "<skin><templates><template name='Plain'/></templates></skin>");
    ASSERT_TRUE(wizard->loadSkin(temp.file("plain/skin.xml").c_str()));
    EXPECT_EQ(look.getColor(24), fresh.getColor(24));
    EXPECT_EQ(look.skinColorCount(), 0);
}

// --- packed skins held in memory

TEST_F(SkinGaps, APackedSkinInMemoryLoadsWithItsIncludes)
{
    write("packed/skin.xml", "<skin><header><include file='templates/a.xml'/></header><scheme>"
                             "<color name='focus' value='#FF0000'/></scheme>"
                             "<templates><template name='Packed'/></templates></skin>");
    write("packed/templates/a.xml", "<skin><templates><template name='PackedA'/></templates></skin>");
    const std::string bytes = packFolder("packed");
    ASSERT_GT(bytes.size(), size_t(FResourceArchive::kHeaderSize));
    const FBuiltinResource table[] = {
        {"skin.orf", reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())},
        {nullptr, nullptr, 0},
    };
    FDataResource::addModule(table);
    const bool loaded = wizard->loadFromResourceArchive(table, "SKIN.ORF");
    FDataResource::removeModule(table);
    ASSERT_TRUE(loaded) << wizard->getErrorText() << " / " << wizard->getErrorContext();
    EXPECT_TRUE(hasTemplate("Packed"));
    EXPECT_TRUE(hasTemplate("PackedA"));
    EXPECT_EQ(UScheme::defaultScheme().getColor(24), platform::rgb(255, 0, 0));

    EXPECT_FALSE(wizard->loadFromResourceArchive(table, "skin.orf")) << "the module is gone";
    EXPECT_EQ(wizard->getErrorText(), "Resource not found");
    EXPECT_EQ(wizard->getErrorContext(), "skin.orf");
}

TEST_F(SkinGaps, ACutOrHostilePackedSkinFailsAndKeepsTheCurrentSkin)
{
    write("good/skin.xml", "<skin><templates><template name='Good'/></templates></skin>");
    ASSERT_TRUE(wizard->loadSkin(temp.file("good/skin.xml").c_str()));
    UIDescription* good = wizard->findDocument();
    write("packed/skin.xml", "<skin><templates><template name='Packed'/></templates></skin>");
    const std::string bytes = packFolder("packed");

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(wizard->loadResourceArchiveData(bytes.data(), int64_t(cut), "cut")) << cut;
        EXPECT_FALSE(wizard->getErrorText().empty()) << cut;
    }
    struct Case {
        const char* what;
        size_t offsetFromEnd;
        char byte;
    };
    const Case cases[] = {
        {"unknown footer code", 1, 'X'},
        {"entry count past the directory", 9, '\x7f'},
        {"directory size past the file", 13, '\x7f'},
    };
    for (const Case& c : cases) {
        std::string hostile = bytes;
        hostile[hostile.size() - c.offsetFromEnd] = c.byte;
        EXPECT_FALSE(wizard->loadResourceArchiveData(hostile.data(), int64_t(hostile.size()), c.what)) << c.what;
    }
    std::string noSkin = bytes;
    const size_t name = noSkin.rfind("skin.xml");
    ASSERT_NE(name, std::string::npos);
    noSkin[name] = 'k';
    EXPECT_FALSE(wizard->loadResourceArchiveData(noSkin.data(), int64_t(noSkin.size()), "renamed"));
    EXPECT_FALSE(wizard->loadResourceArchiveData(nullptr, 100, "null"));

    EXPECT_EQ(wizard->findDocument(), good);
    EXPECT_TRUE(hasTemplate("Good"));
    EXPECT_FALSE(hasTemplate("Packed"));
    EXPECT_TRUE(wizard->loadResourceArchiveData(bytes.data(), int64_t(bytes.size()), "whole"));
    EXPECT_TRUE(hasTemplate("Packed"));
}

TEST_F(SkinGaps, TheServiceLoadsAPackageResourceOrAlertsAndKeepsItsSkin)
{
    write("packed/skin.xml", "<skin><templates><template name='Service'/></templates></skin>");
    const std::string bytes = packFolder("packed");
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    const FBuiltinResource table[] = {
        {"skin.orf", reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())},
        {"cut.orf", reinterpret_cast<const uint8_t*>(cut.data()), uint32_t(cut.size())},
        {nullptr, nullptr, 0},
    };
    FDataResource::addModule(table);
    auto service = IPtr<UIDescriptionService>::adopt(new UIDescriptionService);
    RecordingAlerts alerts;
    EXPECT_EQ(service->loadSkinPackageFromResource(table, "skin.orf"), Orvantide::kResultOk);
    UIDescription* loaded = service->getBuilder()->findDocument();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->findTemplateNode("Service"), nullptr);
    EXPECT_TRUE(alerts.warnings.empty());

    EXPECT_EQ(service->loadSkinPackageFromResource(table, "cut.orf"), Orvantide::kResultFalse);
    EXPECT_EQ(service->loadSkinPackageFromResource(table, "gone.orf"), Orvantide::kResultFalse);
    EXPECT_EQ(service->loadSkinPackageFromResource(table, ""), Orvantide::kInvalidArgument);
    FDataResource::removeModule(table);
    ASSERT_EQ(alerts.warnings.size(), 2u);
    EXPECT_EQ(alerts.warnings[0], "Skin validation failed: Invalid Skin File!\ncut.orf");
    EXPECT_EQ(alerts.warnings[1], "Skin validation failed: Resource not found\ngone.orf");
    EXPECT_EQ(service->getBuilder()->findDocument(), loaded);
    EXPECT_NE(UIWizard::instance(), service->getBuilder());
}

// --- translations and animations of a loaded skin

TEST_F(SkinGaps, SkinTranslationsGoThroughTheCheckedFormatLookup)
{
    const ProgramLanguageScope language;
    ::setenv("XDG_CONFIG_HOME", temp.path().c_str(), 1);
    platform::Settings settings(temp.file("settings.conf"));
    ASSERT_TRUE(settings.setText(FApplicationIdentity::settingsKey(), "Language", "de"));
    FTranslationTable::instance().load(settings, temp.path());
    write("skin/texts.xml", "<StringTable>"
                            "<String Key=\"s57e %d files\"><de>s57e %d Dateien</de></String>"
                            "<String Key=\"s57e %d items\"><de>s57e %s Dinge</de></String>"
                            "<String Key=\"s57e Close\"><de>s57e Schliessen</de></String>"
                            "</StringTable>");
    write("outside.xml", "<StringTable><String Key=\"s57e Open\"><de>s57e Offen</de></String></StringTable>");
    write("skin/skin.xml", "<skin><header><translations file='texts.xml'/><translations file='../outside.xml'/>"
                           "</header></skin>");
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin/skin.xml").c_str())) << wizard->getErrorText();
    EXPECT_STREQ(translateText("s57e Close"), "s57e Schliessen");
    EXPECT_STREQ(translateFormatText("s57e %d files"), "s57e %d Dateien");
    EXPECT_STREQ(translateFormatText("s57e %d items"), "s57e %d items") << "a format taking other arguments is refused";
    EXPECT_STREQ(translateText("s57e Open"), "s57e Open") << "files outside the skin are not read";
}

TEST_F(SkinGaps, AnimationsComeFromTheirFilmStripWithTheEntrysMode)
{
    registerBitmapFileHandler();
    write("skin/skin.xml", "<skin><resources><filmstrip name='strip' path='strip.bmp' framecount='4'/>"
                           "<bitmap name='still' path='still.bmp'/>"
                           "<animation name='spin' bitmap='strip' mode='repeat backward'/>"
                           "<animation name='flat' bitmap='still'/><animation name='blind' bitmap='nosuch'/>"
                           "</resources></skin>");
    writePicture("skin/strip.bmp", 32, 8);
    writePicture("skin/still.bmp", 8, 8);
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin/skin.xml").c_str())) << wizard->getErrorText();
    UIDescription* document = wizard->findDocument();
    IPtr<UAnimation> spin = document->getAnimation("spin", nullptr, nullptr);
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->isA("UFilmStripAnimation"));
    EXPECT_EQ(spin->getFlags() & 0x3FF, 0x1 | UAnimation::kBackward);
    EXPECT_TRUE(spin->isStopped()) << "made stopped; the view starts it";
    for (const char* name : {"flat", "blind", "absent"})
        EXPECT_FALSE(document->getAnimation(name, nullptr, nullptr)) << name;
}

// --- view building details

TEST_F(SkinGaps, ScrollDisplaysAndControlsTakeTheirNodesSettings)
{
    uiclassregistry::registerControlClass("s57eFrame", [](FTagNode*, IController*) -> UView* {
        return new UFrame(URect(0, 0, 40, 20), 0);
    });
    ASSERT_TRUE(UISkinLoader::loadFromText(
        *wizard, "<skin><scheme><color name='s57ePanel' value='#102030'/></scheme><templates>"
                 "<template name='T' size='0,0,200,100'>"
                 "<scrolldisplay name='text' modeval='speed' step='3' distance='25' rate='40' size='0,0,80,20'/>"
                 "<control class='s57eFrame' bgcolor='s57ePanel' size='0,30,40,20'/>"
                 "<control class='s57eFrame' bgcolor='#0000FF' size='0,60,40,20'/>"
                 "<control class='s57eFrame' bgcolor='nocolour' size='0,90,40,20'/>"
                 "</template></templates></skin>"));
    ValueController values;
    auto speed = IPtr<UValue>::adopt(new UIntValue(0, 1));
    values.values.emplace_back("speed", speed);
    IPtr<UView> built = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate("T", &values));
    ASSERT_TRUE(built);
    ASSERT_EQ(built->countSubviews(), 4);
    auto* scroll = dynamic_cast<UScrollDisplay*>(built->subviews().at(0));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getStep(), 3);
    EXPECT_EQ(scroll->getGap(), 25);
    EXPECT_EQ(scroll->getInterval(), 40);
    scroll->setSpeed(1);
    EXPECT_EQ(speed->getValue(), 1) << "the node's second value is the display's speed";

    const platform::Color expected[] = {platform::rgb(0x10, 0x20, 0x30), platform::rgb(0, 0, 255)};
    for (int32_t i = 0; i < 2; ++i) {
        auto* frame = dynamic_cast<UFrame*>(built->subviews().at(1 + i));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(udraw::toPlatform(frame->getBrush().getColor()), expected[i]) << i;
    }
    auto* plain = dynamic_cast<UFrame*>(built->subviews().at(3));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getBrush().getColor().getRGB(), UFrame(URect(0, 0, 1, 1), 0).getBrush().getColor().getRGB());
    scroll->setRunning(false);
}

TEST_F(SkinGaps, ATemplateKeepsItsWindowShapeForTheDialogs)
{
    registerBitmapFileHandler();
    write("skin/skin.xml", "<skin><resources><bitmap name='outline' path='outline.bmp' mask='#FF00FF'/>"
                           "<shape name='round'><area bitmap='outline'/></shape></resources><templates>"
                           "<template name='Shaped' shape='round' size='0,0,16,8'/>"
                           "<template name='Masked' background='outline'/>"
                           "<template name='Plain' size='0,0,10,10'/></templates></skin>");
    writePicture("skin/outline.bmp", 16, 8);
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin/skin.xml").c_str())) << wizard->getErrorText();
    UIViewBuilder::install();
    IDialogTemplates* templates = dialogTemplates();
    ASSERT_NE(templates, nullptr);
    ValueController values;
    for (const char* name : {"Shaped", "Masked", "Plain"}) {
        IPtr<UView> view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(name, &values));
        ASSERT_TRUE(view) << name;
    }
    UIDescription* document = wizard->findDocument();
    auto* shaped = dynamic_cast<UTemplateShape*>(templates->findWindowObject("Shaped"));
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(shaped->getShape(), static_cast<IWindowShape*>(document->getShape("round")));
    auto* masked = dynamic_cast<UTemplateShape*>(templates->findWindowObject("Masked"));
    ASSERT_NE(masked, nullptr) << "the background's pixels apart from its mask colour";
    EXPECT_NE(masked->getShape(), nullptr);
    EXPECT_EQ(templates->findWindowObject("Plain"), nullptr);
    EXPECT_EQ(templates->findWindowObject("absent"), nullptr);
    setDialogTemplates(nullptr);
    UIWizard::setTemplateBuildHook(nullptr);
}

// --- a template dialog that is its content's controller

// A content view holding its controller as a built template does; on its way out it asks the
// controller for a value, which only a whole dialog can answer.
class ControllerHoldingView : public UView {
public:
    ControllerHoldingView(IController* controller, bool* answered)
        : UView(URect(0, 0, 300, 80), nullptr), m_controller(controller), m_answered(answered)
    {
        m_controller->retain();
    }
    ~ControllerHoldingView() override
    {
        *m_answered = m_controller->findValue("progress") != nullptr;
        m_controller->releaseController();
    }

private:
    IController* m_controller;
    bool* m_answered;
};

class HoldingTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char*, TemplateInfo&) override { return true; }
    UView* createView(const char*, IController* controller) override
    {
        return new ControllerHoldingView(controller, &answered);
    }
    bool answered = false;
};

TEST_F(SkinGaps, AProgressDialogOutlivesTheContentThatHoldsIt)
{
    HoldingTemplates templates;
    setDialogTemplates(&templates);
    auto* dialog = new UProgressDialog("Work", nullptr, 0);
    dialog->closeWindow();
    controller.onIdle(false);
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    setDialogTemplates(nullptr);
    EXPECT_TRUE(templates.answered) << "the content went while the dialog was whole";
}

} // namespace skingaps_test
