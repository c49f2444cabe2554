#pragma once

#include <cstdint>
#include <string>

// The program's table of the 50 user-interface languages it knows (index, two-letter code, English
// name, the numeric primary-language identifier), the one record of the system's language and the
// language chosen for this run, and text functions that walk 8-bit texts character by character,
// so that a double-byte character (Japanese, Chinese, Korean) is never split.
//
// The system language comes from the locale of the environment (LC_ALL, else LC_MESSAGES, else
// LANG): its language is turned into its primary-language identifier, and the first row with that
// identifier is the language ("de_DE.UTF-8" German, "en_US" "us", "ja_JP" "jp", "pt_BR" "pt").
// The record is filled on the user-interface thread during start-up and read afterwards.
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
    static int32_t findLanguageCode(const char* code) { return findCode(code); }
    // The code of an index; "us" outside the table.
    static const char* getCode(int32_t index);
    static const char* getLanguageCode(int32_t index) { return getCode(index); }
    static const char* getName(int32_t index);
    // The numeric primary-language identifier; 0 outside the table.
    static int32_t getWindowsLanguage(int32_t index);
    static int32_t getLanguageId(int32_t index) { return getWindowsLanguage(index); }
    // The first row with the identifier (its low 10 bits); -1 when none.
    static int32_t findLanguageId(int32_t languageId);
    static bool isDoubleByteLanguage(int32_t index);
    // Japanese 129-159 and 224-252, Chinese 129-252, Korean 129-191; false for other languages.
    static bool isLeadByte(int32_t index, uint8_t byte);

    // The user-chosen index when one is recorded, else the system language.
    static int32_t getLanguage();
    // The system language, found once from the environment and remembered.
    static int32_t getSystemLanguage();
    // Records the language of this run.
    static void setLanguage(int32_t index);
    static void setUserLanguage(int32_t index) { setLanguage(index); }

    // The index for a locale name ("de_DE.UTF-8", "C", null ...) by its primary-language
    // identifier; 0 (American English) when the name names no language of the table.
    static int32_t languageOfLocale(const char* localeName);

    static Record& instance();

    // Text functions. The first argument is a language index; the twins without one use
    // getLanguage. Null texts count nothing and find nothing. A lead byte at the very end of a
    // text is a character by itself.
    static int32_t mbCharCount(int32_t language, const char* text);
    static int32_t mbCharCount(const char* text) { return mbCharCount(getLanguage(), text); }
    // `count` characters from character `start` (-1: to the end); false, and an empty `out`, when
    // nothing was copied.
    static bool mbSubstring(int32_t language, const char* text, int32_t start, int32_t count, std::string& out);
    static bool mbSubstring(const char* text, int32_t start, int32_t count, std::string& out)
    {
        return mbSubstring(getLanguage(), text, start, count, out);
    }
    // Every single-byte occurrence replaced in place; true when any was.
    static bool mbReplaceChar(int32_t language, char* text, char character, char replacement);
    static bool mbReplaceChar(char* text, char character, char replacement)
    {
        return mbReplaceChar(getLanguage(), text, character, replacement);
    }
    static bool mbCharEquals(int32_t language, const char* text, int32_t index, char character);
    static bool mbSetChar(int32_t language, char* text, int32_t index, char character);
    // The character (one or two bytes) and a terminating 0 into `out`.
    static bool mbGetChar(int32_t language, const char* text, int32_t index, char out[3]);
    static bool mbGetChar(const char* text, int32_t index, char out[3]) { return mbGetChar(getLanguage(), text, index, out); }
    static const char* mbFindChar(int32_t language, const char* text, char character);
    static const char* mbFindLastChar(int32_t language, const char* text, char character);
    static int32_t mbCountChar(int32_t language, const char* text, char character);
    static int32_t mbCountChar(const char* text, char character) { return mbCountChar(getLanguage(), text, character); }
    // Single-byte characters lowered in place by the code page's rules; false for null.
    static bool mbToLower(char* text);
};
