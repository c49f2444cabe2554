#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/startup/fapplicationidentity.h"
#include "foundation/tests/programlanguage.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "project/ukeycode.h"

namespace keycodenames_test {

// The table in German with a few key names; the names are loaded as the start-up step does.
class TranslatedKeyNames : public ::testing::Test {
protected:
    TranslatedKeyNames() : settings(folder.file("settings.conf"))
    {
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        EXPECT_TRUE(settings.setText(FApplicationIdentity::settingsKey(), "Language", "de"));
        FTranslationTable& table = FTranslationTable::instance();
        table.load(settings, folder.path());
        const std::string document = "<StringTable>"
                                     "<String Key=\"Ctrl[Key]\"><de>Strg</de></String>"
                                     "<String Key=\"Shift[Key]\"><de>Umschalt</de></String>"
                                     "<String Key=\"Del[Key]\"><de>Entf[Key] (Taste)</de></String>"
                                     "<String Key=\"Space[Key]\"><de>[Key]Leer</de></String>"
                                     "</StringTable>";
        EXPECT_TRUE(table.loadDocument(document.data(), uint32_t(document.size()), false));
        loadKeyCodeNames();
    }
    ~TranslatedKeyNames() override
    {
        FTranslationTable::instance().clear();
        loadKeyCodeNames();   // English again for the next test of the process
    }

    const ProgramLanguageScope language;
    TempFolder folder;
    platform::Settings settings;
};

TEST_F(TranslatedKeyNames, TextsUseTheTranslatedNamesAndReadThemBack)
{
    struct Case {
        UKeyCode key;
        const char* english;
        const char* translated;
    };
    const Case cases[] = {
        {{0, UKeyCode::kF1 + 4, UKeyCode::kCtrl | UKeyCode::kShift}, "Ctrl+Shift+F5", "Strg+Umschalt+F5"},
        {{0, 22, UKeyCode::kCtrl}, "Ctrl+Del", "Strg+Entf"},   // the marker and what follows cut off
        {{0, 7, 0}, "Space", "[Key]Leer"},                      // a marker at the start stays
        {{'a', 0, UKeyCode::kAlt}, "Alt+A", "Alt+A"},           // no entry: English
        {{'+', 0, UKeyCode::kCtrl}, "Ctrl++", "Strg++"},
    };
    for (const Case& c : cases) {
        std::string text;
        c.key.toText(text, false, false);
        EXPECT_EQ(text, c.english);
        c.key.toText(text, true, false);
        EXPECT_EQ(text, c.translated);
        UKeyCode read;
        ASSERT_TRUE(read.fromText(c.translated, true)) << c.translated;
        EXPECT_EQ(read.packNormalised(), c.key.packNormalised()) << c.translated;
    }
    std::string modifiers;
    (UKeyCode{0, UKeyCode::kF1, UKeyCode::kCtrl | UKeyCode::kShift}).toText(modifiers, true, true);
    EXPECT_EQ(modifiers, "Strg+Umschalt");
}

TEST(KeyCodeTexts, NormalisingAndTheEdgeTexts)
{
    struct Case {
        UKeyCode key;
        const char* text;
    };
    const Case cases[] = {
        {{'a', 0, UKeyCode::kCtrl}, "Ctrl+A"},
        {{'!', 0, UKeyCode::kShift}, "!"},         // the Shift is in the character
        {{'a', 0, UKeyCode::kShift}, "Shift+A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key.toText(), c.text);
    EXPECT_EQ((UKeyCode{'a', 0, UKeyCode::kCtrl}).normalised(), (UKeyCode{0, 145, UKeyCode::kCtrl}));
    EXPECT_FALSE((UKeyCode{0, UKeyCode::kF1, 0}).equals(UKeyCode{0, UKeyCode::kF1 + 1, 0}));
    EXPECT_TRUE((UKeyCode{'a', 0, 0}).equals(UKeyCode{'A', 0, 0}));

    UKeyCode read;
    ASSERT_TRUE(read.fromText("Ctrl++", false));
    EXPECT_EQ(read, (UKeyCode{'+', 0, UKeyCode::kCtrl}));
    ASSERT_TRUE(read.fromText("+", false));
    EXPECT_EQ(read, (UKeyCode{'+', 0, 0}));
    ASSERT_TRUE(read.fromText("Ctrl+Shift+F5", false));
    EXPECT_EQ(read, (UKeyCode{0, 44, UKeyCode::kCtrl | UKeyCode::kShift}));
    for (const char* bad : {"", "Ctrl+"}) {
        EXPECT_FALSE(read.fromText(bad, false)) << bad;
        EXPECT_TRUE(read.isEmpty()) << bad;
    }
}

} // namespace keycodenames_test
