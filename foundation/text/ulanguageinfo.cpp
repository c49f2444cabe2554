#include "foundation/text/ulanguageinfo.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/codepage.h"

namespace {

struct Row {
    const char* code;
    const char* name;
    int32_t windowsLanguage;
};

constexpr Row kRows[ULanguageInfo::kCount] = {
    {"us", "English", 9},     {"de", "German", 7},      {"fr", "French", 12},     {"jp", "Japanese", 17},
    {"es", "Spanish", 10},    {"it", "Italian", 16},    {"ar", "Arabic", 1},      {"bg", "Bulgarian", 2},
    {"ca", "Catalan", 3},     {"zh", "Chinese", 4},     {"cs", "Czech", 5},       {"da", "Danish", 6},
    {"el", "Greek", 8},       {"fi", "Finnish", 11},    {"he", "Hebrew", 13},     {"hu", "Hungarian", 14},
    {"is", "Icelandic", 15},  {"ko", "Korean", 18},     {"nl", "Dutch", 19},      {"no", "Norwegian", 20},
    {"pl", "Polish", 21},     {"pt", "Portuguese", 22}, {"ro", "Romanian", 24},   {"ru", "Russian", 25},
    {"hr", "Croatian", 26},   {"sr", "Serbian", 26},    {"sk", "Slovak", 27},     {"sq", "Albanian", 28},
    {"sv", "Swedish", 29},    {"th", "Thai", 30},       {"tr", "Turkish", 31},    {"ur", "Urdu", 32},
    {"id", "Indonesian", 33}, {"uk", "Ukrainian", 34},  {"be", "Belarusian", 35}, {"sl", "Slovenian", 36},
    {"et", "Estonian", 37},   {"lv", "Latvian", 38},    {"lt", "Lithuanian", 39}, {"fa", "Farsi", 41},
    {"vi", "Vietnamese", 42}, {"hy", "Armenian", 43},   {"az", "Azeri", 44},      {"eu", "Basque", 45},
    {"mk", "Macedonian", 47}, {"af", "Afrikaans", 54},  {"fo", "Faeroese", 56},   {"hi", "Hindi", 57},
    {"ms", "Malay", 62},      {"bp", "Brazilian Portuguese", 22},
};

bool inTable(int32_t index)
{
    return index >= 0 && index < ULanguageInfo::kCount;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c)
{
    c = lower(c);
    return c >= 'a' && c <= 'z';
}

} // namespace

int32_t ULanguageInfo::findCode(const char* code)
{
    if (!code)
        return 0;
    for (int32_t i = 0; i < kCount; ++i)
        if (std::strcmp(kRows[i].code, code) == 0)
            return i;
    return 0;
}

const char* ULanguageInfo::getCode(int32_t index)
{
    return kRows[inTable(index) ? index : 0].code;
}

const char* ULanguageInfo::getName(int32_t index)
{
    return kRows[inTable(index) ? index : 0].name;
}

int32_t ULanguageInfo::getWindowsLanguage(int32_t index)
{
    return inTable(index) ? kRows[index].windowsLanguage : 0;
}

bool ULanguageInfo::isDoubleByteLanguage(int32_t index)
{
    return index == 3 || index == 9 || index == 17;
}

ULanguageInfo::Record& ULanguageInfo::instance()
{
    static Record s_record;
    return s_record;
}

int32_t ULanguageInfo::getLanguage()
{
    const Record& record = instance();
    return record.userLanguageSet ? record.userLanguage : getSystemLanguage();
}

int32_t ULanguageInfo::getSystemLanguage()
{
    Record& record = instance();
    if (record.systemLanguage < 0) {
        const char* locale = nullptr;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            if (value && value[0]) {
                locale = value;
                break;
            }
        }
        record.systemLanguage = languageOfLocale(locale);
    }
    return record.systemLanguage;
}

void ULanguageInfo::setLanguage(int32_t index)
{
    Record& record = instance();
    record.userLanguage = inTable(index) ? index : 0;
    record.userLanguageSet = true;
}

int32_t ULanguageInfo::findLanguageId(int32_t languageId)
{
    const int32_t primary = languageId & 0x3ff;
    for (int32_t i = 0; i < kCount; ++i)
        if (kRows[i].windowsLanguage == primary)
            return i;
    return -1;
}

bool ULanguageInfo::isLeadByte(int32_t index, uint8_t byte)
{
    switch (index) {
    case 3: return (byte >= 129 && byte <= 159) || (byte >= 224 && byte <= 252);
    case 9: return byte >= 129 && byte <= 252;
    case 17: return byte >= 129 && byte <= 191;
    default: return false;
    }
}

int32_t ULanguageInfo::languageOfLocale(const char* localeName)
{
    // language[_territory][.codeset][@modifier]; two- and three-letter languages.
    if (!localeName || !isLetter(localeName[0]) || !isLetter(localeName[1]))
        return 0;
    char language[4] = {lower(localeName[0]), lower(localeName[1]), 0, 0};
    size_t next = 2;
    if (isLetter(localeName[2])) {
        language[2] = lower(localeName[2]);
        next = 3;
    }
    if (isLetter(localeName[next]))
        return 0;

    struct Alias {
        const char* locale;
        const char* code;
    };
    // Locale languages whose row carries another code; the rest match a row's code.
    static constexpr Alias kAliases[] = {
        {"en", "us"}, {"ja", "jp"}, {"nb", "no"}, {"nn", "no"}, {"iw", "he"}, {"in", "id"},
    };
    const char* code = language;
    for (const Alias& alias : kAliases)
        if (std::strcmp(language, alias.locale) == 0)
            code = alias.code;
    // "bp" is no locale language: Brazilian Portuguese is Portuguese by identifier.
    if (std::strcmp(code, "bp") == 0)
        return 0;
    for (int32_t i = 0; i < kCount; ++i)
        if (std::strcmp(kRows[i].code, code) == 0) {
            const int32_t found = findLanguageId(kRows[i].windowsLanguage);
            return found < 0 ? 0 : found;
        }
    return 0;
}

namespace {

// Walks a text character by character: the byte length of the character at `at`.
size_t languageCharLength(int32_t language, const char* at)
{
    if (at[0] == 0)
        return 0;
    if (ULanguageInfo::isLeadByte(language, static_cast<uint8_t>(at[0])) && at[1] != 0)
        return 2;
    return 1;
}

// The byte position of character `index`; null when the text ends first.
const char* languageCharAt(int32_t language, const char* text, int32_t index)
{
    if (!text || index < 0)
        return nullptr;
    const char* at = text;
    for (int32_t i = 0; i < index; ++i) {
        const size_t n = languageCharLength(language, at);
        if (n == 0)
            return nullptr;
        at += n;
    }
    return *at ? at : nullptr;
}

} // namespace

int32_t ULanguageInfo::mbCharCount(int32_t language, const char* text)
{
    if (!text)
        return 0;
    int32_t count = 0;
    for (size_t n = languageCharLength(language, text); n; n = languageCharLength(language, text)) {
        text += n;
        ++count;
    }
    return count;
}

bool ULanguageInfo::mbSubstring(int32_t language, const char* text, int32_t start, int32_t count, std::string& out)
{
    out.clear();
    if (count == 0 || count < -1)
        return false;
    const char* from = languageCharAt(language, text, start);
    if (!from)
        return false;
    const char* to = from;
    for (int32_t i = 0; count == -1 || i < count; ++i) {
        const size_t n = languageCharLength(language, to);
        if (n == 0)
            break;
        to += n;
    }
    out.assign(from, static_cast<size_t>(to - from));
    return !out.empty();
}

bool ULanguageInfo::mbReplaceChar(int32_t language, char* text, char character, char replacement)
{
    if (!text)
        return false;
    bool replaced = false;
    for (size_t n = languageCharLength(language, text); n; text += n, n = languageCharLength(language, text))
        if (n == 1 && *text == character) {
            *text = replacement;
            replaced = true;
        }
    return replaced;
}

bool ULanguageInfo::mbCharEquals(int32_t language, const char* text, int32_t index, char character)
{
    const char* at = languageCharAt(language, text, index);
    return at && languageCharLength(language, at) == 1 && *at == character;
}

bool ULanguageInfo::mbSetChar(int32_t language, char* text, int32_t index, char character)
{
    char* at = const_cast<char*>(languageCharAt(language, text, index));
    if (!at || languageCharLength(language, at) != 1)
        return false;
    *at = character;
    return true;
}

bool ULanguageInfo::mbGetChar(int32_t language, const char* text, int32_t index, char out[3])
{
    const char* at = languageCharAt(language, text, index);
    if (!at || !out)
        return false;
    const size_t n = languageCharLength(language, at);
    out[0] = at[0];
    out[1] = n == 2 ? at[1] : 0;
    out[2] = 0;
    return true;
}

const char* ULanguageInfo::mbFindChar(int32_t language, const char* text, char character)
{
    if (!text)
        return nullptr;
    for (size_t n = languageCharLength(language, text); n; text += n, n = languageCharLength(language, text))
        if (n == 1 && *text == character)
            return text;
    return nullptr;
}

const char* ULanguageInfo::mbFindLastChar(int32_t language, const char* text, char character)
{
    const char* found = nullptr;
    if (!text)
        return nullptr;
    for (size_t n = languageCharLength(language, text); n; text += n, n = languageCharLength(language, text))
        if (n == 1 && *text == character)
            found = text;
    return found;
}

int32_t ULanguageInfo::mbCountChar(int32_t language, const char* text, char character)
{
    int32_t count = 0;
    if (!text)
        return 0;
    for (size_t n = languageCharLength(language, text); n; text += n, n = languageCharLength(language, text))
        if (n == 1 && *text == character)
            ++count;
    return count;
}

bool ULanguageInfo::mbToLower(char* text)
{
    if (!text)
        return false;
    const int32_t language = getLanguage();
    for (size_t n = languageCharLength(language, text); n; text += n, n = languageCharLength(language, text))
        if (n == 1)
            *text = platform::ansiToLower(*text);
    return true;
}
