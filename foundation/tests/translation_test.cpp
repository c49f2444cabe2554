#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/component/fmodule.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/text/fbytebuffer.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/ftranslationparser.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/text/ulanguageinfo.h"
#include "foundation/tests/programlanguage.h"
#include "platform/file.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"

namespace translation_test {

namespace {

class RecordingAlerts : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override { warnings.emplace_back(message); }
    void showMessageBox(const char* title, const char* message, Icon icon) override
    {
        boxes.push_back({title, message, icon});
    }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    struct Box {
        std::string title, message;
        Icon icon;
    };
    std::vector<std::string> warnings;
    std::vector<Box> boxes;
};

RecordingAlerts* s_alerts = nullptr;

// Every test runs with its own settings folder and records its alerts instead of printing them.
class TranslationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        setAlertHandler(&m_alerts);
        s_alerts = &m_alerts;
    }
    void TearDown() override { setAlertHandler(nullptr); }

private:
    TempFolder m_config;
    RecordingAlerts m_alerts;
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new TranslationEnvironment);

void setSystemLanguage(const char* code)
{
    ULanguageInfo::instance().systemLanguage = ULanguageInfo::findCode(code);
}

// A table loaded as at start-up, from a settings store holding the language (none for null) and a
// program folder holding the document (the built-in one is read when there is none).
class LoadedTable {
public:
    LoadedTable(const char* language, const std::string* document)
        : m_settings(m_folder.file("settings.conf"))
    {
        if (language) {
            EXPECT_TRUE(m_settings.setText(FApplicationIdentity::settingsKey(), "Language", language));
        }
        if (document) {
            EXPECT_TRUE(platform::writeFileReplacing(m_folder.file("translation.xml"), document->data(),
                                                     static_cast<int64_t>(document->size())));
        }
        table.load(m_settings, m_folder.path());
    }
    platform::Settings& settings() { return m_settings; }

    FTranslationTable table;

private:
    TempFolder m_folder;
    platform::Settings m_settings;
};

const std::string kDocument = R"(<?xml version="1.0"?>
<!-- a small document -->
<LanguageTable>
  <language key="us">American English</language>
  <language key="de">German</language>
  <language key="de">Deutsch again</language>
</LanguageTable>
<StringTable>
  <String Key="Sample Rate"><us>=</us><de>Samplerate</de></String>
  <String Key="Album"><de>=</de></String>
  <String Key="Sample Rate"><de>Abtastrate</de></String>
  <String Key="CmdQuit"><us>Quit</us></String>
  <String Key="Spaced"><de>  two  </de></String>
  <String Key="Only Key"/>
</StringTable>
)";

// Whatever a test selects (the program's table, the system language, the locale) ends with it.
// Alerts go to the recorder for the test's length, whatever other tests did with the handler.
class Translation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousAlerts = getAlertHandler();
        setAlertHandler(s_alerts);
    }
    void TearDown() override { setAlertHandler(m_previousAlerts); }

private:
    ProgramLanguageScope m_language;
    IAlertHandler* m_previousAlerts = nullptr;
};

class TranslatedFormat : public ::testing::Test {
    ProgramLanguageScope m_language;
};

std::string reportText(const FByteBuffer& report)
{
    return std::string(reinterpret_cast<const char*>(report.getData()), report.getLength());
}

} // namespace

TEST_F(Translation, FirstEntryWinsAndEqualsSignMeansTheKey)
{
    LoadedTable loaded("de", &kDocument);
    FTranslationTable& t = loaded.table;
    EXPECT_STREQ(t.getLanguage(), "de");
    EXPECT_STREQ(t.translate("Sample Rate"), "Samplerate");
    EXPECT_STREQ(t.translate("Album"), "Album");
    EXPECT_STREQ(t.translate("Spaced"), "  two  ") << "a translation is taken exactly";
    EXPECT_STREQ(t.findKey("Samplerate"), "Sample Rate");
    EXPECT_EQ(t.findKey("Abtastrate"), nullptr);
    EXPECT_EQ(t.translate(nullptr), nullptr);

    // A later document cannot override the main one, but adds what is new.
    const char* later = "<StringTable><String Key=\"Sample Rate\"><de>Rate</de></String>"
                        "<String Key=\"New\"><de>Neu</de></String></StringTable>";
    int32_t word = 7;
    EXPECT_EQ(t.loadTranslations(later, static_cast<int32_t>(std::strlen(later)), &word), Orvantide::kResultOk);
    EXPECT_EQ(word, 0);
    EXPECT_STREQ(t.translate("Sample Rate"), "Samplerate");
    EXPECT_STREQ(t.translate("New"), "Neu");

    ASSERT_EQ(t.languageCount(), 2) << "a second declaration of a code is ignored";
    EXPECT_STREQ(t.languageName(1), "German");
    EXPECT_EQ(t.indexOfLanguage(), 1);
    EXPECT_EQ(t.languageCode(2), nullptr);
    EXPECT_TRUE(t.hasTranslations());
    EXPECT_EQ(ULanguageInfo::getLanguage(), ULanguageInfo::findCode("de"));
}

TEST_F(Translation, FallsBackToEnglishThenToTheKey)
{
    LoadedTable loaded("de", &kDocument);
    EXPECT_STREQ(loaded.table.translate("CmdQuit"), "Quit") << "no German text: the English one";
    EXPECT_STREQ(loaded.table.translate("Only Key"), "Only Key");
    EXPECT_STREQ(loaded.table.translate("Unknown"), "Unknown");
}

TEST_F(Translation, AnUndeclaredLanguageFallsBackToEnglish)
{
    LoadedTable loaded("fr", &kDocument);
    FTranslationTable& t = loaded.table;
    EXPECT_STREQ(t.getLanguage(), "us");
    EXPECT_FALSE(t.hasTranslations()) << "the dictionary is dropped";
    EXPECT_STREQ(t.translate("CmdQuit"), "Quit");
    EXPECT_STREQ(t.translate("Sample Rate"), "Sample Rate");
    EXPECT_STREQ(t.findKey("Quit"), "CmdQuit");
    EXPECT_EQ(t.indexOfLanguage(), 0);

    // English texts that arrive later still serve, and "=" never shows as a text.
    const char* later = "<StringTable><String Key=\"CmdNew\"><us>New</us></String>"
                        "<String Key=\"Plain\"><us>=</us></String></StringTable>";
    EXPECT_EQ(t.loadTranslations(later, static_cast<int32_t>(std::strlen(later)), nullptr), Orvantide::kResultOk);
    EXPECT_STREQ(t.translate("CmdNew"), "New");
    EXPECT_STREQ(t.translate("Plain"), "Plain");
}

TEST_F(Translation, AThreeCharacterLanguageValueIsIgnored)
{
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ULanguageInfo::instance().systemLanguage = -1;
    platform::Settings& user = platform::Settings::user();
    ASSERT_EQ(user.path().rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << "the test's own settings";
    ASSERT_TRUE(user.setText("Software\\Orvantide\\Kordin Solvenary 4", "Language", "deu"));

    FTranslationTable t;
    t.load(); // the program's folder has no document: the built-in one is read
    EXPECT_STREQ(t.getLanguage(), "de") << "the system's language";
    EXPECT_STREQ(t.translate("Cancel"), "Abbrechen");
    EXPECT_STREQ(t.languageName(0), "American English");
    ::unsetenv("LC_ALL");
    setSystemLanguage("us");
}

TEST_F(Translation, SystemLanguageComesFromTheLocale)
{
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de"}, {"en_US", "us"},   {"en_GB.UTF-8", "us"}, {"C", "us"},
        {"POSIX", "us"},       {"", "us"},        {nullptr, "us"},       {"pt_BR.UTF-8", "pt"},
        {"pt_PT", "pt"},       {"ja_JP.eucJP", "jp"}, {"nb_NO", "no"},   {"fr@euro", "fr"},
        {"german", "us"},      {"xx_YY", "us"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ULanguageInfo::getCode(ULanguageInfo::languageOfLocale(c.locale)), c.code)
            << (c.locale ? c.locale : "null");
}

TEST_F(Translation, DoubleByteLanguagesOnlyOnTheirOwnSystem)
{
    const std::string document = "<LanguageTable><language key=\"us\">English</language>"
                                 "<language key=\"jp\">Japanese</language></LanguageTable>";
    setSystemLanguage("de");
    {
        LoadedTable loaded("jp", &document);
        EXPECT_EQ(loaded.table.languageCount(), 1);
        EXPECT_STREQ(loaded.table.getLanguage(), "us");
    }
    setSystemLanguage("jp");
    {
        LoadedTable loaded("jp", &document);
        EXPECT_EQ(loaded.table.languageCount(), 2);
        EXPECT_STREQ(loaded.table.getLanguage(), "jp");
    }
    setSystemLanguage("us");
}

TEST_F(Translation, EscapesExceptInJapaneseTexts)
{
    setSystemLanguage("jp");
    const std::string document = R"(<LanguageTable><language key="jp">J</language></LanguageTable>
<StringTable>
<String Key="a\"b\\c\<d\ne\tf\qg"><jp>x\"y\\z\q</jp></String>
</StringTable>)";
    LoadedTable loaded("jp", &document);
    EXPECT_STREQ(loaded.table.translate("a\"b\\c<d\ne\tf\\qg"), "x\\\"y\\\\z\\q");
    setSystemLanguage("us");

    const std::string german = R"(<LanguageTable><language key="de">G</language></LanguageTable>
<StringTable><String Key="k"><de>x\"y\\z\<\n\t\q</de></String></StringTable>)";
    LoadedTable de("de", &german);
    EXPECT_STREQ(de.table.translate("k"), "x\"y\\z<\n\t\\q");
}

TEST_F(Translation, ErrorMessages)
{
    struct Case {
        std::string document;
        const char* message;
    };
    const std::string nineAttributes =
        R"(<LanguageTable><language a="1" b="2" c="3" d="4" e="5" f="6" g="7" h="8" i="9">x</language></LanguageTable>)";
    const std::string huge(40000, 'a');
    const Case cases[] = {
        {nineAttributes, "Too many attribute/value pairs"},
        {"<!-- never closed", "Non closed comment"},
        {"<!-- " + huge + " -->", "Too long comment"},
        {"<!DOCTYPE x>", "Non supported '<!' tag"},
        {"<?xml version", "Non closed processing instruction ( '<? ... ?>')"},
        {"<?" + huge + "?>", "Too long processing instruction"},
        {"<-x/>", "Name is not legal"},
        {"<" + huge + "/>", "Name too long"},
        {"<StringTable><String Key=\"" + huge + "\"/></StringTable>", "Attribute value invalid (or too long)"},
        {"<StringTable><String Key=a/></StringTable>", "Attribute value invalid (or too long)"},
        {"<StringTable><String Key=\"open", "Attribute value invalid (or too long)"},
        {"<StringTable><String Key \"a\"/></StringTable>", "Attribute field not valid"},
        {"<StringTable><String Key=\"a\"/></StringTable x>", "syntax error at end tag"},
        {"</StringTable>", "Non expected end tag"},
        {"<StringTable></LanguageTable>", "Non expected end tag"},
        {"<LanguageTable><lang key=\"de\"/></LanguageTable>", "This tag is not supported in that context!"},
        {"<LanguageTable><language>x</language></LanguageTable>", "The language tag requires a single key/value pair!"},
        {"<LanguageTable><language code=\"de\">x</language></LanguageTable>", "This tag doesnt support this attribute name!"},
        {"<LanguageTable>German</LanguageTable>", "The language code is not set! Can't read a language name yet!"},
        {"<StringTable><String Key=\"a\"><String Key=\"b\"/></String></StringTable>", "The string key is already set!"},
        {"<StringTable><String/></StringTable>", "The string tag requires a single 'key' attribute with value!"},
        {"<StringTable><String key=\"a\"/></StringTable>", "The string tag doesn't support this attribute name!"},
        {"<StringTable><String Key=\"a\"><de x=\"1\">t</de></String></StringTable>",
         "Attribute/value pairs are not supported in that context!"},
        {"<StringTable><String Key=\"a\"><de><fr>t</fr></de></String></StringTable>",
         "You haven't finished the previous translation!"},
        {"<StringTable><de>t</de></StringTable>", "You must set the string key first!"},
        {"<StringTable x=\"1\"/>", "This tag doesn't support attributes (or unknown tag)!"},
        {"<Strings/>", "This tag is not supported in that context!"},
        {"hello", "The context is not valid for raw text yet!"},
        {"<StringTable>text</StringTable>", "The key is not set!"},
        {"<StringTable><String Key=\"a\">text</String></StringTable>", "The language is not set!"},
        {"<StringTable><String Key=\"a\"><de>" + huge + "</de></String></StringTable>", "Too long text"},
        {"<StringTable><String Key=\"a\"><de>x", ""},
    };
    for (const Case& c : cases) {
        FTranslationParser parser(nullptr, c.document.data(), c.document.data() + c.document.size(), true);
        EXPECT_FALSE(parser.parse()) << c.message;
        EXPECT_EQ(parser.getErrorMessage(), c.message) << c.document.substr(0, 80);
    }
    for (const char* good : {"", "  \n", "<LanguageTable/>\n<StringTable></StringTable >\n", "<?pi?><!---->"}) {
        FTranslationParser parser(nullptr, good, good + std::strlen(good), true);
        EXPECT_TRUE(parser.parse()) << good << ": " << parser.getErrorMessage();
    }
}

TEST_F(Translation, ErrorReportShowsTheLinesBeforeTheError)
{
    struct Case {
        std::string document;
        std::string report;
    };
    const std::string comment = "<!--" + std::string(392, 'x') + "-->\n";
    const Case cases[] = {
        // The data ends inside an element: an empty message; three lines shown (28 bytes < 30).
        {"<StringTable>\n<String Key=\"a\">\n<de>x</de>\n",
         std::string("\n\n<StringTable>\n<String Key=\"a\">\n<de>x</de>\n  <====== HERE ======  ") + '\0'},
        // Two lines back reach 35 bytes before the error: enough.
        {"<StringTable>\n<String Key=\"k\">\n<de>a</de>\n</Wrong>\n<String Key=\"z\"><de>b</de></String>\n"
         "</StringTable>\n",
         std::string("Non expected end tag\n\n<String Key=\"k\">\n<de>a</de>\n</Wrong  <====== HERE ======  "
                     ">\n<String Key=\"z\"><de>b</de></String>\n</StringTable>\n") +
             '\0'},
        // One line back already lies 300 bytes before the error: no second step.
        {"<StringTable>\n" + comment + "<x>",
         "You must set the string key first!\n\n" + comment + "<x>  <====== HERE ======  " + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        FByteBuffer report;
        const char* at = checkTranslation(c.document.data(), static_cast<uint32_t>(c.document.size()), report);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reportText(report), c.report);
    }

    // At most 200 bytes after the error.
    const std::string longTail = "<Bad/>" + std::string(500, ' ');
    FByteBuffer report;
    ASSERT_NE(checkTranslation(longTail.data(), static_cast<uint32_t>(longTail.size()), report), nullptr);
    const std::string text = reportText(report);
    EXPECT_EQ(text.size(), std::strlen("This tag is not supported in that context!\n\n<Bad/>  <====== HERE ======  ") + 201);

    FByteBuffer none;
    EXPECT_EQ(checkTranslation(kDocument.data(), static_cast<uint32_t>(kDocument.size()), none), nullptr);
    EXPECT_EQ(none.getLength(), 0u);
}

TEST_F(Translation, AFailedDocumentIsReportedAndTheBuiltInOneRead)
{
    s_alerts->boxes.clear();
    const std::string broken = "<LanguageTable><language key=\"de\">Kaputt</language></LanguageTable>\n"
                               "<StringTable><String Key=\"Cancel\"><de>Stornieren</de></String>\n<Oops>";
    LoadedTable loaded("de", &broken);
    ASSERT_EQ(s_alerts->boxes.size(), 1u);
    EXPECT_EQ(s_alerts->boxes[0].title, "Translation Error");
    EXPECT_EQ(s_alerts->boxes[0].icon, IAlertHandler::Icon::Warning);
    EXPECT_EQ(s_alerts->boxes[0].message,
              "An error occurred while parsing translation:\nYou must set the string key first!\n\n"
              "<LanguageTable><language key=\"de\">Kaputt</language></LanguageTable>\n"
              "<StringTable><String Key=\"Cancel\"><de>Stornieren</de></String>\n<Oops>  <====== HERE ======  ");
    EXPECT_STREQ(loaded.table.translate("Cancel"), "Stornieren") << "what came before the error stays";
    EXPECT_STREQ(loaded.table.translate("Copy"), "Kopieren") << "the built-in document fills the rest";
    EXPECT_STREQ(loaded.table.languageName(0), "Kaputt");

    s_alerts->boxes.clear();
    const char* bad = "<StringTable><x/>";
    EXPECT_EQ(loaded.table.loadTranslations(bad, static_cast<int32_t>(std::strlen(bad)), nullptr),
              Orvantide::kResultFalse);
    EXPECT_EQ(s_alerts->boxes.size(), 1u);
}

TEST_F(Translation, TruncatedDocumentsNeverReadPastTheirEnd)
{
    const FDataResource builtin("translation.xml");
    ASSERT_TRUE(builtin.exists());
    const std::string whole = kDocument + std::string(reinterpret_cast<const char*>(builtin.getData()), 600);
    s_alerts->boxes.clear();
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        // An exact-size copy, so that the sanitizer sees any read beyond the cut.
        std::unique_ptr<char[]> copy(new char[cut]);
        std::memcpy(copy.get(), whole.data(), cut);
        FByteBuffer report;
        const char* at = checkTranslation(copy.get(), static_cast<uint32_t>(cut), report);
        if (at) {
            EXPECT_GE(at, copy.get()) << cut;
            EXPECT_LE(at, copy.get() + cut) << cut;
            EXPECT_EQ(report.getData()[report.getLength() - 1], 0) << cut;
        }
        FTranslationTable table;
        (void)table.loadTranslations(copy.get(), static_cast<int32_t>(cut), nullptr);
    }
    EXPECT_FALSE(s_alerts->boxes.empty());
}

TEST_F(Translation, BuiltInDocumentIsTheShippedOne)
{
    const FDataResource builtin("TRANSLATION.XML");
    ASSERT_TRUE(builtin.exists());
    std::string shipped;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/translation.xml", shipped, 1 << 20));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(builtin.getData()), builtin.getSize()), shipped);
    FByteBuffer report;
    EXPECT_EQ(checkTranslation(shipped.data(), static_cast<uint32_t>(shipped.size()), report), nullptr)
        << reportText(report);
    EXPECT_FALSE(FDataResource("missing.xml").exists());
}

TEST_F(Translation, TheInterfaceForComponents)
{
    LoadedTable loaded("de", nullptr);
    FTranslationTable& t = loaded.table;
    void* obj = nullptr;
    EXPECT_EQ(t.queryInterface(Orvantide::ITranslationTable::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, static_cast<Orvantide::ITranslationTable*>(&t));
    EXPECT_EQ(t.queryInterface(Orvantide::ITranslationTable::secondIid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(t.queryInterface(Orvantide::FUnknown::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(t.queryInterface(Orvantide::IHostClasses::iid, &obj), Orvantide::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(FUID(Orvantide::ITranslationTable::iid), FUID(0xBAA3B8AD, 0x4C64430A, 0x96965596, 0xF49206ED));
    EXPECT_EQ(FUID(Orvantide::ITranslationTable::secondIid), FUID(0x739A30DB, 0x22644812, 0x8FE9297A, 0x89EEF4FC));
    EXPECT_EQ(t.addRef(), 1u);
    EXPECT_EQ(t.release(), 1u);
    EXPECT_EQ(t.reserved(nullptr, nullptr), Orvantide::kNotImplemented);

    char buffer[16];
    ASSERT_EQ(t.translate("Cancel", buffer, 1), Orvantide::kResultOk);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(t.translate("Cancel", buffer, 5), Orvantide::kResultOk);
    EXPECT_STREQ(buffer, "Abbr");
    ASSERT_EQ(t.translate("Cancel", buffer, sizeof buffer), Orvantide::kResultOk);
    EXPECT_STREQ(buffer, "Abbrechen");
    EXPECT_EQ(t.translate(nullptr, buffer, 4), Orvantide::kInvalidArgument);
    EXPECT_EQ(t.translate("x", nullptr, 4), Orvantide::kInvalidArgument);
    EXPECT_EQ(t.translate("x", buffer, 0), Orvantide::kInvalidArgument);
    ASSERT_EQ(t.getLanguage(buffer), Orvantide::kResultOk);
    EXPECT_STREQ(buffer, "de");
    EXPECT_EQ(t.getLanguage(static_cast<char*>(nullptr)), Orvantide::kResultOk);
    EXPECT_EQ(t.touch("Cancel"), Orvantide::kResultOk);

    // A document added under a name is read once: the second call does not even look for it.
    EXPECT_EQ(t.loadTranslationResource(nullptr, "translation.xml", "main"), Orvantide::kResultOk);
    EXPECT_EQ(t.loadTranslationResource(nullptr, "missing.xml", "main"), Orvantide::kResultOk);
    EXPECT_EQ(t.loadTranslationResource(nullptr, "missing.xml", "other"), Orvantide::kResultFalse);
    EXPECT_EQ(t.loadTranslationResource(nullptr, "missing.xml", "other"), Orvantide::kResultFalse);
    int module = 0;
    EXPECT_EQ(t.loadTranslationResource(&module, "translation.xml", "module"), Orvantide::kResultFalse);
}

TEST_F(Translation, ClearingForgetsTheLoadButKeepsHandedOutTexts)
{
    LoadedTable loaded("de", &kDocument);
    FTranslationTable& t = loaded.table;
    const char* early = t.translate("Sample Rate");
    ASSERT_STREQ(early, "Samplerate");
    ASSERT_EQ(t.loadTranslationResource(nullptr, "translation.xml", "main"), Orvantide::kResultOk);
    t.clear();
    EXPECT_EQ(t.languageCount(), 0);
    EXPECT_FALSE(t.hasTranslations());
    EXPECT_STREQ(t.getLanguage(), ULanguageInfo::getCode(ULanguageInfo::getSystemLanguage()));
    EXPECT_STREQ(t.translate("Sample Rate"), "Sample Rate");
    EXPECT_STREQ(early, "Samplerate") << "a text handed out stays valid";

    EXPECT_EQ(t.loadTranslationResource(nullptr, "missing.xml", "main"), Orvantide::kResultFalse)
        << "the names of documents added before are forgotten too";

    // A load after it chooses afresh.
    t.load(loaded.settings(), "/nonexistent");
    EXPECT_STREQ(t.getLanguage(), "de");
    EXPECT_STREQ(t.translate("Cancel"), "Abbrechen");
}

TEST_F(Translation, AModuleCarriesItsOwnTranslations)
{
    LoadedTable loaded("de", &kDocument);
    FTranslationTable& t = loaded.table;
    const std::string path = std::string(WS_TEST_MODULES) + "/translated.so";
    auto module = Orvantide::IPtr<FModule>::adopt(new FModule(path));
    ASSERT_TRUE(module->load()) << module->errorText();
    const FBuiltinResource* table = module->getResources();
    ASSERT_NE(table, nullptr);
    void* handle = const_cast<FBuiltinResource*>(table);
    const FDataResource own("Translation.xml", handle);
    ASSERT_TRUE(own.exists());
    EXPECT_NE(own.getData(), FDataResource("translation.xml").getData()) << "the module's, not the program's";

    // The module's code hands the table its own handle.
    using LoadProc = Orvantide::tresult (*)(Orvantide::ITranslationTable*);
    const auto loadOwn = reinterpret_cast<LoadProc>(module->getProcAddress("LoadOwnTranslations"));
    ASSERT_NE(loadOwn, nullptr);
    EXPECT_EQ(loadOwn(&t), Orvantide::kResultOk);
    EXPECT_STREQ(t.translate("Module Greeting"), "Gruss vom Modul");
    EXPECT_STREQ(t.translate("Sample Rate"), "Samplerate") << "the program's document came first";
    EXPECT_EQ(t.loadTranslationResource(handle, "missing.xml", "other"), Orvantide::kResultFalse);

    // A second loader of the same library shares its table; the handle reads nothing once the last
    // one has unloaded it, and the texts already taken stay.
    auto second = Orvantide::IPtr<FModule>::adopt(new FModule(path));
    ASSERT_TRUE(second->load());
    EXPECT_EQ(second->getResources(), table);
    module->unload();
    EXPECT_EQ(module->getResources(), nullptr);
    EXPECT_TRUE(FDataResource("translation.xml", handle).exists());
    second->unload();
    EXPECT_FALSE(FDataResource("translation.xml", handle).exists());
    EXPECT_EQ(t.loadTranslationResource(handle, "translation.xml", "after unload"), Orvantide::kResultFalse);
    EXPECT_STREQ(t.translate("Module Greeting"), "Gruss vom Modul");

    // A module without a table has no handle; a plain address is none.
    auto plain = Orvantide::IPtr<FModule>::adopt(new FModule(std::string(WS_TEST_MODULES) + "/plain.so"));
    ASSERT_TRUE(plain->load());
    EXPECT_EQ(plain->getResources(), nullptr);
    const FBuiltinResource stranger[] = {{"translation.xml", reinterpret_cast<const uint8_t*>("x"), 1},
                                         {nullptr, nullptr, 0}};
    EXPECT_FALSE(FDataResource("translation.xml", stranger).exists());
}

TEST_F(Translation, TheProgramTableIsAHostClassAndTranslatesGlobals)
{
    runStartupFunctions();
    Orvantide::FUnknown* first = createHostClassObject(Orvantide::ITranslationTable::iid);
    Orvantide::FUnknown* second = createHostClassObject(Orvantide::ITranslationTable::secondIid);
    EXPECT_EQ(first, static_cast<Orvantide::FUnknown*>(&FTranslationTable::instance()));
    EXPECT_EQ(second, first);

    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    ASSERT_TRUE(settings.setText(FApplicationIdentity::settingsKey(), "Language", "de"));
    FTranslationTable::instance().load(settings, folder.path());
    EXPECT_STREQ(translateText("Paste"), "Einf\xFCgen");
    EXPECT_STREQ(findKey("Einf\xFCgen"), "Paste");
    EXPECT_EQ(translateText(nullptr), nullptr);

    TranslatedText title{"Undo"};
    const char* once = getTranslatedText(title);
    EXPECT_STREQ(once, "R\xFC" "ckg\xE4ngig");
    EXPECT_EQ(getTranslatedText(title), once);
    TranslatedText empty{""};
    TranslatedText null{nullptr};
    EXPECT_STREQ(getTranslatedText(empty), "");
    EXPECT_STREQ(getTranslatedText(null), "");
}

TEST_F(Translation, ChoosingALanguageTakesEffectAtTheNextStart)
{
    LoadedTable loaded("de", &kDocument);
    s_alerts->warnings.clear();
    ASSERT_TRUE(loaded.table.setLanguage(1, loaded.settings()));
    EXPECT_TRUE(s_alerts->warnings.empty()) << "the language of this run was chosen";

    ASSERT_TRUE(loaded.table.setLanguage(0, loaded.settings()));
    std::string stored;
    ASSERT_TRUE(loaded.settings().getText("Software\\Orvantide\\Kordin Solvenary 4", "Language", stored));
    EXPECT_EQ(stored, "us");
    ASSERT_EQ(s_alerts->warnings.size(), 1u);
    EXPECT_EQ(s_alerts->warnings[0], "You must restart the application for the language switch to take effect.");
    EXPECT_STREQ(loaded.table.getLanguage(), "de") << "this run keeps its language";
    EXPECT_FALSE(loaded.table.setLanguage(2, loaded.settings()));
}

TEST_F(Translation, HashAndTextStorage)
{
    // The bucket rule, against Python: bytes taken as signed, at most 30 of them.
    const char* keys[] = {"", "a", "Sample Rate", "\xE9t\xE9", "0123456789012345678901234567890123456789"};
    std::string script = "for k in [b\"\", b\"a\", b\"Sample Rate\", b\"\\xe9t\\xe9\", b\"0123456789\"*4]:\n"
                         " h=0\n for c in k[:30]: h=(h*63+(c-256 if c>127 else c))%2048\n print(h)";
    FILE* pipe = ::popen(("python3 -c '" + script + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (const char* key : keys) {
        unsigned expected = 99999;
        ASSERT_EQ(std::fscanf(pipe, "%u", &expected), 1);
        EXPECT_EQ(FTranslationTable::bucketOf(key), expected) << key;
    }
    ::pclose(pipe);
    EXPECT_EQ(FTranslationTable::bucketOf(nullptr), 0u);

    // Texts handed out stay put while the storage grows block by block.
    LoadedTable loaded("de", &kDocument);
    const char* early = loaded.table.translate("Sample Rate");
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "key " + std::to_string(i) + std::string(20, 'k');
        loaded.table.addTranslation(key.c_str(), "de", ("text " + std::to_string(i)).c_str());
    }
    EXPECT_STREQ(early, "Samplerate");
    EXPECT_STREQ(loaded.table.translate(("key 2999" + std::string(20, 'k')).c_str()), "text 2999");
}

// ---- translated texts used as printf formats ----

TEST_F(TranslatedFormat, ConversionsMustTakeTheSameArguments)
{
    struct Case { const char* original; const char* candidate; bool same; };
    const Case cases[] = {
        {"%d files", "%d Dateien", true},
        {"%5.2f dB at %s", "%s: %g dB", false},     // the order of the arguments changed
        {"%5.2f dB at %s", "%g dB bei %s", true},   // width, precision and style are free
        {"%d", "%s", false},
        {"%d", "%ld", false},                       // a different size reads a different argument
        {"%.*f", "%.*f", true},
        {"%.*f", "%.2f", false},                    // one int fewer
        {"%s", "%s %s", false},
        {"%d", "%n", false},                        // writes through its argument
        {"%1$s", "%1$s", false},                    // numbered arguments are refused outright
        {"100%%", "100 %% von %d", false},
        {"100%%", "100 %%", true},
        {"%d", "%", false},                         // a conversion cut off
        {"%d", "%hd", true},                        // promoted to int all the same
        {"%d", "%q", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameFormatConversions(c.original, c.candidate), c.same) << c.original << " / " << c.candidate;
    EXPECT_FALSE(sameFormatConversions(nullptr, "%d"));
}

TEST_F(TranslatedFormat, ATranslationWithOtherConversionsGivesTheEnglishText)
{
    const std::string document = R"(<?xml version="1.0"?>
<LanguageTable><language key="us">English</language><language key="de">German</language></LanguageTable>
<StringTable>
  <String Key="%d files"><de>%d Dateien</de></String>
  <String Key="%d of %s"><de>%s von %d</de></String>
  <String Key="CountLeft"><us>%d left</us><de>%s übrig</de></String>
  <String Key="CountDone"><us>%d done</us><de>%d fertig</de></String>
</StringTable>
)";
    LoadedTable loaded("de", &document);
    const FTranslationTable& t = loaded.table;
    EXPECT_STREQ(t.translateFormat("%d files"), "%d Dateien");
    EXPECT_STREQ(t.translateFormat("%d of %s"), "%d of %s");
    EXPECT_STREQ(t.translateFormat("CountLeft"), "%d left") << "the English text of an identifier key";
    EXPECT_STREQ(t.translateFormat("CountDone"), "%d fertig");
    EXPECT_STREQ(t.translateFormat("%u untranslated"), "%u untranslated");
    EXPECT_EQ(t.translateFormat(nullptr), nullptr);
}

}  // namespace translation_test
