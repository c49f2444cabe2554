#include "transport/time/ttimedisplayformats.h"

#include <cstdio>

#include "foundation/text/ftranslationtable.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttimefields.h"

namespace {

TranslatedText s_names[TTimeDomain::kFormatCount] = {
    {"Bars+Beats"},       {"Seconds"},          {"24 fps"},     {"25 fps"},        {"29.97 fps"},
    {"30 fps"},           {"29.97 dfps"},       {"30 dfps"},    {"Feet+Frames 16mm"}, {"Feet+Frames 35mm"},
    {"Samples"},          {"%d fps (User)"},    {"23.9 fps"},   {"24.9 fps"},      {"59.9 fps"},
    {"60 fps"},
};

constexpr const char* kUserRateFormat = "%d fps (User)";

char s_userRateName[64] = {};
int32_t s_userRateNameRate = 0;
bool s_userRateNameBuilt = false;
TRedrawTimeDisplaysHook s_redrawHook = nullptr;

// A translation may be printed with an integer only when its one conversion is that integer's.
bool hasOneIntegerConversion(const char* text)
{
    int32_t conversions = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 'd')
            return false;
        ++conversions;
        ++p;
    }
    return conversions == 1;
}

} // namespace

const char* getTimeFormatName(TTimeDomain::Format format)
{
    const int32_t code = static_cast<int32_t>(format);
    if (code < 0 || code >= TTimeDomain::kFormatCount)
        return "";
    if (format != TTimeDomain::kUserFrames)
        return getTranslatedText(s_names[code]);
    if (!s_userRateNameBuilt || s_userRateNameRate != gUserFrameRate) {
        const char* pattern = getTranslatedText(s_names[code]);
        if (!hasOneIntegerConversion(pattern))
            pattern = kUserRateFormat;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(s_userRateName, sizeof(s_userRateName), pattern, static_cast<int>(gUserFrameRate));
#pragma GCC diagnostic pop
        s_userRateNameRate = gUserFrameRate;
        s_userRateNameBuilt = true;
    }
    return s_userRateName;
}

bool isTimecodeFormat(TTimeDomain::Format format)
{
    return (format >= TTimeDomain::kFrames24 && format <= TTimeDomain::kFrames30Drop) ||
           (format >= TTimeDomain::kFrames23976 && format <= TTimeDomain::kFrames60);
}

int32_t getTimeDisplayOptions()
{
    return gTimeDisplayOptions;
}

void setTimeDisplayOptions(int32_t options)
{
    gTimeDisplayOptions = options;
}

bool getShowTimecodeSubframes()
{
    return (gTimeDisplayOptions & kShowSubframes) != 0;
}

void setShowTimecodeSubframes(bool show)
{
    const int32_t old = gTimeDisplayOptions;
    const int32_t now = show ? (old | kShowSubframes) : (old & ~kShowSubframes);
    gTimeDisplayOptions = now;
    if (now != old && s_redrawHook)
        s_redrawHook();
}

void setRedrawTimeDisplaysHook(TRedrawTimeDisplaysHook hook)
{
    s_redrawHook = hook;
}
