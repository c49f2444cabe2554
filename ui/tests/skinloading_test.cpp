// Skin loading: includes two levels deep, failed loads that keep the current skin, reloading, packed
// resource-file skins, files outside the skin refused; conditions, defined symbols and variables.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/text/fdataresource.h"
#include "foundation/value/icontroller.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/tests/tempfolder.h"
#include "ui/app/uskinstartup.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiskinloader.h"

namespace skinloading_test {

using Orvantide::IPtr;

// Answers the conditions of its list.
class ConditionController : public IController {
public:
    UValue* findValue(const char*) override { return nullptr; }
    bool checkCondition(const char* name) override
    {
        for (const std::string& condition : conditions)
            if (condition == name)
                return true;
        return false;
    }
    std::vector<std::string> conditions;
};

class RecordingAlerts : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override { warnings.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> warnings;
};

class Dependent : public ISkinDependent {
public:
    void skinChanged() override { ++changes; }
    int32_t changes = 0;
};

class SkinLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIWizard::destroy();
        UISkinLoader::install();
        wizard = &UIWizard::getInstance();
    }
    void TearDown() override
    {
        UIWizard::destroy();
        UIWizard::setSkinLoader(nullptr);
        FTagNode::setConditionCheck(nullptr);
    }

    // Writes a file below the temporary folder, making its folders.
    void write(const std::string& name, const std::string& text)
    {
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            ::mkdir(temp.file(name.substr(0, slash)).c_str(), 0755);
        std::ofstream out(temp.file(name), std::ios::binary);
        out << text;
    }
    static std::string skinWith(const std::string& header, const std::string& templates)
    {
        return "<skin><header>" + header + "</header><templates>" + templates + "</templates></skin>";
    }
    static std::string include(const std::string& file) { return "<include file='" + file + "'/>"; }
    static std::string templateNamed(const std::string& name) { return "<template name='" + name + "'/>"; }
    bool hasTemplate(const char* name) const
    {
        UIDescription* document = wizard->findDocument();
        return document && document->findTemplateNode(name) != nullptr;
    }
    // A good skin "skin/skin.xml" with the template "Good", loaded.
    UIDescription* loadGoodSkin()
    {
        write("good/skin.xml", skinWith("<info name='Skin-Name' value='Good'/>", templateNamed("Good")));
        EXPECT_TRUE(wizard->loadSkin(temp.file("good/skin.xml").c_str())) << wizard->getErrorText();
        EXPECT_TRUE(hasTemplate("Good"));
        return wizard->findDocument();
    }

    TempFolder temp;
    UIWizard* wizard = nullptr;
};

TEST_F(SkinLoading, IncludesTwoLevelsDeepAreReadAndThreeFailTheWholeRead)
{
    write("skin/skin.xml", skinWith(include("templates/a.xml"), templateNamed("Top")));
    write("skin/templates/a.xml", skinWith(include("templates/b.xml"), templateNamed("A")));
    write("skin/templates/b.xml", skinWith("", templateNamed("B")));
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin/skin.xml").c_str())) << wizard->getErrorText();
    for (const char* name : {"Top", "A", "B"})
        EXPECT_TRUE(hasTemplate(name)) << name;
    EXPECT_TRUE(wizard->getErrorText().empty());

    UIDescription* good = loadGoodSkin();
    write("skin/templates/b.xml", skinWith(include("templates/c.xml"), templateNamed("B")));
    write("skin/templates/c.xml", skinWith("", templateNamed("C")));
    EXPECT_FALSE(wizard->loadSkin(temp.file("skin/skin.xml").c_str()));
    EXPECT_FALSE(wizard->getErrorText().empty());
    EXPECT_EQ(wizard->findDocument(), good);
    EXPECT_TRUE(hasTemplate("Good"));
    EXPECT_FALSE(hasTemplate("Top"));
}

TEST_F(SkinLoading, BadIncludesFailTheReadAndKeepTheCurrentSkin)
{
    write("outside.xml", skinWith("", templateNamed("Outside")));
    struct Case {
        const char* what;
        std::string include;
    };
    const Case cases[] = {
        {"itself", include("skin.xml")},
        {"missing", include("templates/gone.xml")},
        {"climbing out", include("../outside.xml")},
        {"absolute", include(temp.file("outside.xml"))},
        {"a drive", include("c:/outside.xml")},
    };
    UIDescription* good = loadGoodSkin();
    for (const Case& c : cases) {
        write("skin/skin.xml", skinWith(c.include, templateNamed("Top")));
        EXPECT_FALSE(wizard->loadSkin(temp.file("skin/skin.xml").c_str())) << c.what;
        EXPECT_EQ(wizard->findDocument(), good) << c.what;
        EXPECT_FALSE(hasTemplate("Outside")) << c.what;
        EXPECT_FALSE(wizard->getErrorText().empty()) << c.what;
    }
}

TEST_F(SkinLoading, FailedLoadKeepsTheSkinAndTheAlertNamesErrorAndContext)
{
    UIDescription* good = loadGoodSkin();
    write("bad/skin.xml", "<skin><templates><template name='T'>\n<unknown/></template></templates></skin>");
    EXPECT_FALSE(wizard->loadSkin(temp.file("bad/skin.xml").c_str()));
    EXPECT_EQ(wizard->findDocument(), good);
    const std::string error = wizard->getErrorText();
    const std::string context = wizard->getErrorContext();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(context, "skin.xml");

    RecordingAlerts alerts;
    IAlertHandler* previous = getAlertHandler();
    setAlertHandler(&alerts);
    wizard->reportValidationError();
    setAlertHandler(previous);
    ASSERT_EQ(alerts.warnings.size(), 1u);
    EXPECT_EQ(alerts.warnings[0], "Skin validation failed: " + error + "\n" + context);
}

TEST_F(SkinLoading, PathsOfNeitherTypeAreRefused)
{
    UIDescription* good = loadGoodSkin();
    write("notes.txt", "<skin/>");
    for (const std::string& path : {temp.file("notes.txt"), temp.file("gone.xml"), std::string()}) {
        EXPECT_FALSE(wizard->loadSkin(path.c_str())) << path;
        EXPECT_EQ(wizard->getErrorText(), "Invalid Skin File!") << path;
        EXPECT_EQ(wizard->findDocument(), good);
    }
    EXPECT_FALSE(wizard->loadSkin(nullptr));
}

TEST_F(SkinLoading, SkinCutAtEveryOffsetFailsOrLoadsButNeverLosesTheSkin)
{
    const std::string whole = skinWith(include("templates/a.xml") + "<info name='Skin-Name' value='Cut'/>",
                                       "<template name='T' size='0,0,100,20'><view name='v' size='0,0,10,10'/></template>");
    write("cut/templates/a.xml", skinWith("", templateNamed("A")));
    for (size_t length = 0; length < whole.size(); ++length) {
        UIDescription* before = loadGoodSkin();
        write("cut/skin.xml", whole.substr(0, length));
        if (!wizard->loadSkin(temp.file("cut/skin.xml").c_str())) {
            EXPECT_EQ(wizard->findDocument(), before) << length;
        }
    }
    write("cut/skin.xml", whole);
    EXPECT_TRUE(wizard->loadSkin(temp.file("cut/skin.xml").c_str())) << wizard->getErrorText();
    EXPECT_TRUE(hasTemplate("A"));
}

TEST_F(SkinLoading, SkinWithoutHeaderOrSchemeLoads)
{
    write("plain/skin.xml", "<skin><templates><template name='Only'/></templates></skin>");
    ASSERT_TRUE(wizard->loadSkin(temp.file("plain/skin.xml").c_str())) << wizard->getErrorText();
    EXPECT_TRUE(hasTemplate("Only"));
    EXPECT_FALSE(wizard->findDocument()->hasScheme());
}

TEST_F(SkinLoading, ReloadReadsTheSourceAgainAndTellsDependents)
{
    write("skin/skin.xml", skinWith("", templateNamed("First")));
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin/skin.xml").c_str()));
    Dependent dependent;
    wizard->addSkinDependent(&dependent);
    write("skin/skin.xml", skinWith("", templateNamed("Second")));
    FMessage message("ReloadDescription");
    EXPECT_EQ(wizard->notify(message), 1);
    EXPECT_TRUE(hasTemplate("Second"));
    EXPECT_FALSE(hasTemplate("First"));
    EXPECT_EQ(dependent.changes, 1);

    // A failed reload keeps what is there.
    UIDescription* current = wizard->findDocument();
    write("skin/skin.xml", "<skin><templates>");
    EXPECT_FALSE(wizard->reload());
    EXPECT_EQ(wizard->findDocument(), current);
    EXPECT_EQ(dependent.changes, 1);
    FMessage other("Other");
    EXPECT_EQ(wizard->notify(other), 0);
    wizard->removeSkinDependent(&dependent);
}

TEST_F(SkinLoading, DocumentWithoutSourceDoesNotReload)
{
    ASSERT_TRUE(UISkinLoader::loadFromText(*wizard, skinWith("", templateNamed("Text"))));
    UIDescription* current = wizard->findDocument();
    EXPECT_FALSE(wizard->reload());
    EXPECT_EQ(wizard->findDocument(), current);
    EXPECT_TRUE(hasTemplate("Text"));
}

TEST_F(SkinLoading, PackedResourceFileSkinLoads)
{
    write("packed/skin.xml", skinWith(include("templates/a.xml"), templateNamed("Packed")));
    write("packed/templates/a.xml", skinWith("", templateNamed("PackedA")));
    FResourceArchive::registerFileType();
    const FNPath archivePath(temp.file("skin.orf").c_str(), FPath::kFile);
    {
        FResourceArchive archive(&archivePath);
        ASSERT_TRUE(archive.build(FNPath(temp.file("packed").c_str(), FPath::kFolder), FResourceArchive::kIncludeSubFolders,
                                  nullptr, nullptr));
    }
    ASSERT_TRUE(wizard->loadSkin(temp.file("skin.orf").c_str())) << wizard->getErrorText();
    EXPECT_TRUE(hasTemplate("Packed"));
    EXPECT_TRUE(hasTemplate("PackedA"));
}

TEST_F(SkinLoading, TextsMergeIntoTheCurrentDocumentAndTemplatesComeOut)
{
    UIDescription* good = loadGoodSkin();
    EXPECT_TRUE(UISkinLoader::loadFromText(*wizard, skinWith("", templateNamed("Good"))));
    EXPECT_EQ(wizard->findDocument(), good);
    FTagNode* dialog = UISkinLoader::loadTemplateText(*wizard, "<skin><templates>" + templateNamed("OneOff") + "</templates></skin>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(hasTemplate("OneOff"));
    IPtr<FTagNode> removed = UISkinLoader::removeTemplate(*wizard, dialog);
    EXPECT_EQ(removed.get(), dialog);
    EXPECT_FALSE(hasTemplate("OneOff"));
    EXPECT_EQ(UISkinLoader::loadTemplateText(*wizard, "<skin><header/></skin>"), nullptr);
    EXPECT_FALSE(UISkinLoader::loadFromText(*wizard, "<skin><templates>"));
    EXPECT_TRUE(hasTemplate("Good"));
}

TEST_F(SkinLoading, CodeFilledDescriptionsFallBackOnTheLoadedSkin)
{
    write("colours/skin.xml", "<skin><scheme><color name='accent' value='#102030'/></scheme></skin>");
    USkinDescription code;
    UColor fallback;
    fallback.red = 0xffff;
    EXPECT_EQ(code.getColor("accent", fallback).getRGB(), fallback.getRGB());
    ASSERT_TRUE(wizard->loadSkin(temp.file("colours/skin.xml").c_str())) << wizard->getErrorText();
    UColor expected;
    ASSERT_TRUE(wizard->findDocument()->getColor("accent", expected));
    EXPECT_EQ(code.getColor("accent", fallback).getRGB(), expected.getRGB());
    EXPECT_NE(expected.getRGB(), fallback.getRGB());
    EXPECT_EQ(code.getColor("absent", fallback).getRGB(), fallback.getRGB());
    EXPECT_EQ(code.getBitmap("absent", false), nullptr);
    EXPECT_EQ(code.getBitmapCollection("absent"), nullptr);
}

TEST_F(SkinLoading, ModuleResourcesMergeOrReplaceTheDocument)
{
    static const char kAddition[] = "<skin><templates><template name='FromModule'/></templates></skin>";
    static const char kBroken[] = "<skin><templates>";
    static const FBuiltinResource kTable[] = {
        {"addition.xml", reinterpret_cast<const uint8_t*>(kAddition), uint32_t(sizeof(kAddition) - 1)},
        {"broken.xml", reinterpret_cast<const uint8_t*>(kBroken), uint32_t(sizeof(kBroken) - 1)},
        {nullptr, nullptr, 0},
    };
    FDataResource::addModule(kTable);
    UIDescription* good = loadGoodSkin();
    EXPECT_FALSE(UISkinLoader::loadFromStream(*wizard, kTable, "gone.xml", true));
    EXPECT_FALSE(UISkinLoader::loadFromStream(*wizard, kTable, "broken.xml", false));
    EXPECT_FALSE(UISkinLoader::loadFromStream(*wizard, kTable, nullptr, false));
    EXPECT_EQ(wizard->findDocument(), good);
    EXPECT_TRUE(UISkinLoader::loadFromStream(*wizard, kTable, "addition.xml", true));
    EXPECT_EQ(wizard->findDocument(), good);
    EXPECT_TRUE(hasTemplate("Good"));
    EXPECT_TRUE(hasTemplate("FromModule"));
    EXPECT_TRUE(UISkinLoader::loadFromStream(*wizard, kTable, "ADDITION.XML", false));
    EXPECT_NE(wizard->findDocument(), good);
    EXPECT_FALSE(hasTemplate("Good"));
    EXPECT_TRUE(hasTemplate("FromModule"));
    FDataResource::removeModule(kTable);
    EXPECT_FALSE(UISkinLoader::loadFromStream(*wizard, kTable, "addition.xml", true));
}

// --- conditions, symbols, variables

TEST_F(SkinLoading, ConditionsReadLeftToRightWithoutPrecedence)
{
    wizard->define("x");
    wizard->define("z");
    ConditionController controller;
    controller.conditions = {"fromController"};
    struct Case {
        const char* condition;
        bool expected;
    };
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"WINDOWS", true},
        {"x", true},
        {"y", false},
        {"NOT x OR y", false},   // (not x) or y
        {"NOT y OR x", true},
        {"x AND y OR z", true},  // (x and y) or z
        {"x AND y OR y", false},
        {"z OR y AND y", false}, // (z or y) and y
        {"x y", false},          // the second one alone
        {"y x", true},
        {"NOT NOT x", true},
        {"x XOR z", false},
        {"x XOR y", true},
        {"fromController", true},
        {"NOT fromController", false},
        {"  x\tAND\nz  ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wizard->evaluateCondition(c.condition, &controller), c.expected) << "'" << c.condition << "'";
    EXPECT_FALSE(wizard->evaluateCondition("fromController", nullptr));
    EXPECT_FALSE(wizard->evaluateCondition(nullptr, nullptr));
}

TEST_F(SkinLoading, SymbolsAreDefinedOnceAndUndefinedByFirstEntry)
{
    EXPECT_TRUE(wizard->isDefined("WINDOWS"));
    EXPECT_FALSE(wizard->isDefined("Language:Asia"));
    wizard->define("Language:Asia");
    wizard->define("Language:Asia");
    EXPECT_TRUE(wizard->isDefined("Language:Asia"));
    wizard->undefine("Language:Asia");
    EXPECT_FALSE(wizard->isDefined("Language:Asia"));
    wizard->define("");
    EXPECT_FALSE(wizard->isDefined(""));
    // Symbols in conditions pass through the variables first.
    const char name[] = "$side";
    wizard->define("left");
    wizard->pushVariable(name, CmVariant("left"));
    EXPECT_TRUE(wizard->evaluateCondition("$side", nullptr));
    wizard->popVariable();
    EXPECT_FALSE(wizard->evaluateCondition("$side", nullptr));
}

TEST_F(SkinLoading, VariablesAreSubstitutedInnermostFirstAndOncePerOccurrence)
{
    // Names are borrowed from the declaring nodes: they must outlive the stack entries.
    static const char kI[] = "$i";
    static const char kSelf[] = "$a";
    static const char kOuter[] = "$x";
    static const char kInner[] = "$y";
    static const char kEmpty[] = "";
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, CmVariant>> stack;   // outermost first
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"no variables", {}, "row$i", "row$i"},
        {"an integer", {{kI, CmVariant(int64_t(3))}}, "row$i col$i", "row3 col3"},
        {"side by side", {{kI, CmVariant(int64_t(12))}}, "$i$i", "1212"},
        {"its own name", {{kSelf, CmVariant("$a$a")}}, "x$ay", "x$a$ay"},
        {"inner first", {{kOuter, CmVariant("1")}, {kInner, CmVariant("$x")}}, "$y", "1"},
        {"same name inner wins", {{kOuter, CmVariant("outer")}, {kOuter, CmVariant("inner")}}, "$x", "inner"},
        {"an empty name", {{kEmpty, CmVariant("v")}}, "abc", "abc"},
        {"no name", {{nullptr, CmVariant("v")}}, "abc", "abc"},
        {"an empty value", {{kI, CmVariant("")}}, "a$ib$i", "ab"},
        {"a double", {{kI, CmVariant(2.5)}}, "$i", "2.50"},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : c.stack)
            wizard->pushVariable(name, value);
        EXPECT_EQ(wizard->substituteVariables(c.text), c.expected) << c.what;
        EXPECT_EQ(wizard->countVariables(), int32_t(c.stack.size()));
        for (size_t i = 0; i < c.stack.size(); ++i)
            wizard->popVariable();
    }
    wizard->popVariable();   // an empty stack stays empty
    EXPECT_EQ(wizard->countVariables(), 0);
}

TEST_F(SkinLoading, IncludeConditionsAskTheDefinedSymbols)
{
    write("cond/skin.xml", skinWith("<include file='a.xml' condition='Wide'/><include file='b.xml' condition='NOT Wide'/>", ""));
    write("cond/a.xml", skinWith("", templateNamed("WideOne")));
    write("cond/b.xml", skinWith("", templateNamed("NarrowOne")));
    ASSERT_TRUE(wizard->loadSkin(temp.file("cond/skin.xml").c_str())) << wizard->getErrorText();
    EXPECT_FALSE(hasTemplate("WideOne"));
    EXPECT_TRUE(hasTemplate("NarrowOne"));
    wizard->define("Wide");
    ASSERT_TRUE(wizard->reload());
    EXPECT_TRUE(hasTemplate("WideOne"));
    EXPECT_FALSE(hasTemplate("NarrowOne"));
}

// --- start-up

TEST_F(SkinLoading, StartUpLooksInTheDataFolderThenBesideTheProgramThenTheSettings)
{
    const std::vector<std::string> expected = {
        platform::joinPath(platform::dataFolder("Product"), "Skins/skin/skin.xml"),
        platform::joinPath(platform::programFolder(), "resources/Skins/skin/skin.xml"),
        temp.file("settings/Skins/skin/skin.xml"),
    };
    EXPECT_EQ(shippedSkinCandidates("Product", temp.file("settings")), expected);

    // Only the settings folder holds a skin here: it is the one loaded, prepared and told.
    write("settings/Skins/skin/skin.xml", skinWith("<info name='Skin-Name' value='Settings'/>", templateNamed("Started")));
    UApplication::SkinSource source = makeShippedSkinSource("Product-not-installed", temp.file("settings"));
    ASSERT_TRUE(source.defaultSkinPath && source.read);
    EXPECT_EQ(source.defaultSkinPath(), temp.file("settings/Skins/skin/skin.xml"));
    Dependent dependent;
    wizard->addSkinDependent(&dependent);
    std::string error;
    std::string context;
    EXPECT_TRUE(source.read(source.defaultSkinPath(), error, context)) << error;
    EXPECT_TRUE(hasTemplate("Started"));
    EXPECT_EQ(dependent.changes, 1);
    write("settings/Skins/skin/skin.xml", "<skin><templates>");
    EXPECT_FALSE(source.read(source.defaultSkinPath(), error, context));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(context, "skin.xml");
    EXPECT_TRUE(hasTemplate("Started"));
    wizard->removeSkinDependent(&dependent);
}

} // namespace skinloading_test
