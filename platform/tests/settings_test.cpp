#include "platform/settings.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace settings_test {

using namespace platform;

TEST(Settings, ValuesSurviveAReloadWhateverTheirBytes)
{
    TempFolder dir;
    const std::string key = "Software\\Orvantide\\Kordin Solvenary 4";
    std::string awkward = "a=b]\n\r\\x41 [c]";
    for (int c = 0x80; c < 0x100; ++c)
        awkward += static_cast<char>(c);
    {
        Settings s(dir.file("settings.conf"));
        ASSERT_TRUE(s.setText(key, "Language", "de"));
        ASSERT_TRUE(s.setText(key, "odd=name]", awkward));
        ASSERT_TRUE(s.setNumber(key + "\\Defaults(2)", "Count", 0xFFFFFFFFu));
        ASSERT_TRUE(s.setBytes(key, "Framewindow", {0, 1, 0xFE, 0xFF}));
    }
    Settings s(dir.file("settings.conf"));
    std::string text;
    ASSERT_TRUE(s.getText(key, "Language", text));
    EXPECT_EQ(text, "de");
    ASSERT_TRUE(s.getText(key, "odd=name]", text));
    EXPECT_EQ(text, awkward);
    uint32_t n = 0;
    ASSERT_TRUE(s.getNumber(key + "\\Defaults(2)", "Count", n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(s.getBytes(key, "Framewindow", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
    EXPECT_FALSE(s.getNumber(key, "Language", n)) << "a text is not a number";
}

TEST(Settings, KeysAndNamesIgnoreCaseAndRedundantSeparators)
{
    TempFolder dir;
    Settings s(dir.file("settings.conf"));
    ASSERT_TRUE(s.setText("Software\\Orvantide\\P", "Language", "fr"));
    std::string text;
    EXPECT_TRUE(s.getText("SOFTWARE\\orvantide\\p\\", "language", text));
    EXPECT_EQ(text, "fr");
    EXPECT_TRUE(s.keyExists("software\\\\orvantide\\p"));
}

TEST(Settings, RemovingAKeyRemovesEverythingBelowIt)
{
    TempFolder dir;
    Settings s(dir.file("settings.conf"));
    ASSERT_TRUE(s.setNumber("A\\B", "x", 1));
    ASSERT_TRUE(s.setNumber("A\\B\\C", "y", 2));
    ASSERT_TRUE(s.setNumber("A\\B C", "z", 3));
    ASSERT_TRUE(s.setNumber("A\\BC", "w", 4));
    EXPECT_EQ(s.subKeys("A"), (std::vector<std::string>{"B", "B C", "BC"}));
    EXPECT_EQ(s.subKeys("a\\b"), (std::vector<std::string>{"C"}));
    ASSERT_TRUE(s.removeKey("A\\B"));
    EXPECT_FALSE(s.keyExists("A\\B\\C"));
    EXPECT_TRUE(s.keyExists("A\\B C"));
    EXPECT_TRUE(s.keyExists("A\\BC"));
    EXPECT_FALSE(s.removeKey("A\\B")) << "nothing left to remove";
}

TEST(Settings, DamagedLinesAreSkippedAndTheRestIsRead)
{
    TempFolder dir;
    const std::string text = "[K]\nGood=s:yes\nno equals sign\nBad=q:kind\nHex=b:0G\nNum=d:99999999999\n"
                             "Esc=s:\\x4\n[unterminated\nAfter=s:kept\n[K2]\nN=d:7\n";
    ASSERT_TRUE(writeFileReplacing(dir.file("s.conf"), text.data(), static_cast<int64_t>(text.size())));
    Settings s(dir.file("s.conf"));
    std::string value;
    EXPECT_TRUE(s.getText("K", "Good", value));
    EXPECT_EQ(s.valueNames("K"), (std::vector<std::string>{"After", "Good"}));
    uint32_t n = 0;
    EXPECT_TRUE(s.getNumber("K2", "N", n));
    EXPECT_EQ(n, 7u);
}

}  // namespace settings_test
