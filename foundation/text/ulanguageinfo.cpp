#include "foundation/text/ulanguageinfo.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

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
    const char* territory = localeName[next] == '_' ? localeName + next + 1 : "";

    struct Alias {
        const char* locale;
        const char* code;
    };
    // Where the program's codes differ from the locale's language codes.
    static constexpr Alias kAliases[] = {
        {"en", "us"}, {"ja", "jp"}, {"nb", "no"}, {"nn", "no"}, {"iw", "he"}, {"in", "id"},
    };
    if (std::strcmp(language, "pt") == 0 && std::strncmp(territory, "BR", 2) == 0)
        return findCode("bp");
    for (const Alias& alias : kAliases)
        if (std::strcmp(language, alias.locale) == 0)
            return findCode(alias.code);
    return findCode(language);
}
