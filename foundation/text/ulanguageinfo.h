#pragma once

#include <cstdint>

// The program's table of the 50 user-interface languages it knows (index, two-letter code, English
// name, the numeric primary-language identifier that date and time formatting uses), and the one
// record of the system's language and the language chosen for this run.
//
// The system language comes from the locale of the environment (LC_ALL, else LC_MESSAGES, else
// LANG): "de_DE.UTF-8" is German, "en_US" American English ("us"), "pt_BR" Brazilian Portuguese
// ("bp"). The record is filled on the user-interface thread during start-up and read afterwards.
class ULanguageInfo {
public:
    static constexpr int32_t kCount = 50;

    struct Record {
        int32_t systemLanguage = -1; // found on first use; -1 until then
        int32_t userLanguage = 0;
        bool userLanguageSet = false;
    };

    // The index of the first row whose code equals the text byte for byte; 0 when none.
    static int32_t findCode(const char* code);
    // The code of an index; "us" outside the table.
    static const char* getCode(int32_t index);
    static const char* getName(int32_t index);
    // The numeric primary-language identifier; 0 outside the table.
    static int32_t getWindowsLanguage(int32_t index);
    static bool isDoubleByteLanguage(int32_t index);

    // The user-chosen index when one is recorded, else the system language.
    static int32_t getLanguage();
    // The system language, found once from the environment and remembered.
    static int32_t getSystemLanguage();
    // Records the language of this run.
    static void setLanguage(int32_t index);

    // The index for a locale name ("de_DE.UTF-8", "C", null ...); 0 (American English) when the
    // name names no language of the table.
    static int32_t languageOfLocale(const char* localeName);

    static Record& instance();
};
