#include "foundation/text/fdatetimetext.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/localtime.h"

namespace {

constexpr const char* kShortDatePicture = "M/d/yyyy";
constexpr const char* kLongDatePicture = "dddd, MMMM d, yyyy";
constexpr const char* kTimePicture = "h:mm tt";
constexpr const char* kTimeWithSecondsPicture = "h:mm:ss tt";
constexpr const char* kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdayAbbreviations[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kAm = "AM";
constexpr const char* kPm = "PM";

const char* translated(const char* key)
{
    const char* text = translateText(key);
    return text ? text : key;
}

void appendNumber(std::string& out, int64_t value, int32_t width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int32_t>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    if (value < 0)
        out += '-';
    out += digits;
}

// Interprets the picture letters; everything else is copied.
bool formatPicture(Orvantide::String& text, const char* picture, const FDateTimeFields& f)
{
    std::string out;
    for (const char* p = picture; *p;) {
        const char c = *p;
        if (c == '\'') {
            ++p;
            while (*p) {
                if (*p == '\'' && p[1] == '\'') {
                    out += '\'';
                    p += 2;
                } else if (*p == '\'') {
                    ++p;
                    break;
                } else {
                    out += *p++;
                }
            }
            continue;
        }
        if (!std::strchr("dMyhHmst", c)) {
            out += c;
            ++p;
            continue;
        }
        int32_t run = 0;
        while (p[run] == c)
            ++run;
        p += run;
        const int32_t width = run >= 2 ? 2 : 1;
        const int32_t hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        switch (c) {
        case 'd':
            if (run <= 2)
                appendNumber(out, f.day, width);
            else if (f.weekday >= 1 && f.weekday <= 7)
                out += translated(run == 3 ? kWeekdayAbbreviations[f.weekday - 1] : weekdayName(f.weekday));
            break;
        case 'M':
            if (run <= 2)
                appendNumber(out, f.month, width);
            else if (f.month >= 1 && f.month <= 12)
                out += translated(run == 3 ? kMonthAbbreviations[f.month - 1] : monthName(f.month));
            break;
        case 'y':
            if (run <= 2)
                appendNumber(out, f.year % 100, width);
            else
                appendNumber(out, f.year, 4);
            break;
        case 'h':
            appendNumber(out, hour12, width);
            break;
        case 'H':
            appendNumber(out, f.hour, width);
            break;
        case 'm':
            appendNumber(out, f.minute, width);
            break;
        case 's':
            appendNumber(out, f.second, width);
            break;
        case 't': {
            const char* marker = translated(f.hour < 12 ? kAm : kPm);
            if (run == 1 && *marker)
                out += marker[0];
            else
                out += marker;
            break;
        }
        default:
            break;
        }
        if (static_cast<int32_t>(out.size()) > kMaxDateTimeText)
            return false;
    }
    if (static_cast<int32_t>(out.size()) > kMaxDateTimeText)
        return false;
    text.assign(out.c_str());
    return true;
}

// ---- reading

struct Token {
    enum Kind { kNumber, kWord, kColon };
    explicit Token(Kind k) : kind(k) {}
    Kind kind;
    int64_t value = 0;
    int32_t digits = 0;
    std::string text;
};

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '/' || c == '-' || c == '.' || c == ',';
}

bool tokenize(const char* text, std::vector<Token>& tokens)
{
    for (const char* p = text; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= '0' && c <= '9') {
            Token token(Token::kNumber);
            while (*p >= '0' && *p <= '9') {
                if (++token.digits > 9)
                    return false;
                token.value = token.value * 10 + (*p++ - '0');
            }
            tokens.push_back(token);
        } else if (isLetter(c)) {
            Token token(Token::kWord);
            while (isLetter(static_cast<unsigned char>(*p)))
                token.text += *p++;
            tokens.push_back(token);
        } else if (c == ':') {
            tokens.emplace_back(Token::kColon);
            ++p;
        } else if (isSeparator(*p)) {
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

bool sameWord(const std::string& word, const char* name)
{
    return name && *name && strcasecmp(word.c_str(), name) == 0;
}

// A name in the translated or the English form, full or abbreviated; 1-based, 0 when none.
int32_t nameNumber(const std::string& word, const char* (*full)(int32_t), const char* const* abbreviations,
                   int32_t count)
{
    for (int32_t i = 1; i <= count; ++i) {
        const char* english = full(i);
        if (sameWord(word, translated(english)) || sameWord(word, english) ||
            sameWord(word, translated(abbreviations[i - 1])) || sameWord(word, abbreviations[i - 1]))
            return i;
    }
    return 0;
}

// The order of day, month and year in the short date picture, as the letters 'd', 'M', 'y'.
std::string dateOrder()
{
    std::string order;
    bool quoted = false;
    for (const char* p = translated(kShortDatePicture); *p; ++p) {
        if (*p == '\'')
            quoted = !quoted;
        else if (!quoted && (*p == 'd' || *p == 'M' || *p == 'y') && order.find(*p) == std::string::npos)
            order += *p;
    }
    return order.size() == 3 ? order : std::string("Mdy");
}

int32_t currentYear()
{
    platform::CalendarTime now;
    if (!platform::toLocalTime(platform::currentUnixTime(), now))
        return 1970;
    return static_cast<int32_t>(now.year);
}

bool fullYear(const Token& token, int32_t& year)
{
    if (token.digits <= 2) {
        year = static_cast<int32_t>(token.value < 30 ? 2000 + token.value : 1900 + token.value);
        return true;
    }
    // Written out in full: years before 100 would be taken for the 1900s elsewhere, so none here.
    if (token.value < 100 || token.value > 9999)
        return false;
    year = static_cast<int32_t>(token.value);
    return true;
}

bool resolveDate(const std::vector<Token>& numbers, int32_t monthByName, FDateTimeFields& f)
{
    const std::string order = dateOrder();
    if (monthByName) {
        f.month = monthByName;
        if (numbers.size() == 1) {
            f.year = currentYear();
            if (numbers[0].value > 31 || numbers[0].digits > 2) {
                if (!fullYear(numbers[0], f.year))
                    return false;
                f.day = 1;
            } else {
                f.day = static_cast<int32_t>(numbers[0].value);
            }
        } else if (numbers.size() == 2) {
            const bool yearFirst = numbers[0].digits > 2 || numbers[0].value > 31 ||
                                   (numbers[1].digits <= 2 && numbers[1].value <= 31 && order.find('y') < order.find('d'));
            const Token& day = yearFirst ? numbers[1] : numbers[0];
            if (!fullYear(yearFirst ? numbers[0] : numbers[1], f.year))
                return false;
            f.day = static_cast<int32_t>(day.value);
        } else {
            return false;
        }
    } else if (numbers.size() == 3) {
        const std::string layout = numbers[0].digits > 2 ? std::string("yMd") : order;
        for (size_t i = 0; i < 3; ++i) {
            const Token& n = numbers[i];
            if (layout[i] == 'y') {
                if (!fullYear(n, f.year))
                    return false;
            } else if (n.digits > 2) {
                return false;
            } else if (layout[i] == 'd') {
                f.day = static_cast<int32_t>(n.value);
            } else {
                f.month = static_cast<int32_t>(n.value);
            }
        }
    } else if (numbers.size() == 2) {
        std::string layout = order;
        layout.erase(layout.find('y'), 1);
        for (size_t i = 0; i < 2; ++i) {
            if (numbers[i].digits > 2)
                return false;
            (layout[i] == 'd' ? f.day : f.month) = static_cast<int32_t>(numbers[i].value);
        }
        f.year = currentYear();
    } else {
        return false;
    }
    f.hasDate = true;
    return isValidDate(f.day, f.month, f.year);
}

} // namespace

bool formatDateText(Orvantide::String& text, const FDateTimeFields& fields, int32_t style)
{
    return formatPicture(text, translated(style == 0 ? kShortDatePicture : kLongDatePicture), fields);
}

bool formatTimeText(Orvantide::String& text, const FDateTimeFields& fields, bool withSeconds)
{
    return formatPicture(text, translated(withSeconds ? kTimeWithSecondsPicture : kTimePicture), fields);
}

bool parseDateTimeText(const char* text, FDateTimeFields& fields)
{
    std::vector<Token> tokens;
    if (!text || !tokenize(text, tokens) || tokens.empty())
        return false;

    FDateTimeFields f;
    std::vector<Token> dateNumbers;
    int32_t monthByName = 0;
    int32_t timeParts[3] = {0, 0, 0};
    int32_t timeCount = 0;
    int32_t meridiem = 0; // 1 AM, 2 PM

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const bool colonFollows = i + 1 < tokens.size() && tokens[i + 1].kind == Token::kColon;
        if (token.kind == Token::kNumber && (colonFollows || timeCount == 0) &&
            (colonFollows || (i + 1 < tokens.size() && tokens[i + 1].kind == Token::kWord &&
                              (sameWord(tokens[i + 1].text, translated(kAm)) || sameWord(tokens[i + 1].text, kAm) ||
                               sameWord(tokens[i + 1].text, translated(kPm)) || sameWord(tokens[i + 1].text, kPm))))) {
            // A time: h, then ":mm" and ":ss".
            if (timeCount != 0 || token.digits > 2)
                return false;
            timeParts[timeCount++] = static_cast<int32_t>(token.value);
            while (i + 2 < tokens.size() && tokens[i + 1].kind == Token::kColon &&
                   tokens[i + 2].kind == Token::kNumber) {
                if (timeCount == 3 || tokens[i + 2].digits > 2)
                    return false;
                timeParts[timeCount++] = static_cast<int32_t>(tokens[i + 2].value);
                i += 2;
            }
            if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::kColon)
                return false;
            continue;
        }
        switch (token.kind) {
        case Token::kNumber:
            if (dateNumbers.size() == 3)
                return false;
            dateNumbers.push_back(token);
            break;
        case Token::kColon:
            return false;
        case Token::kWord:
            if (sameWord(token.text, translated(kAm)) || sameWord(token.text, kAm)) {
                if (meridiem)
                    return false;
                meridiem = 1;
            } else if (sameWord(token.text, translated(kPm)) || sameWord(token.text, kPm)) {
                if (meridiem)
                    return false;
                meridiem = 2;
            } else if (const int32_t month = nameNumber(token.text, &monthName, kMonthAbbreviations, 12)) {
                if (monthByName)
                    return false;
                monthByName = month;
            } else if (!nameNumber(token.text, &weekdayName, kWeekdayAbbreviations, 7)) {
                return false;
            }
            break;
        }
    }

    if (meridiem && timeCount == 0)
        return false;
    if (timeCount > 0) {
        int32_t hour = timeParts[0];
        if (meridiem) {
            if (hour < 1 || hour > 12)
                return false;
            hour = hour % 12 + (meridiem == 2 ? 12 : 0);
        }
        if (hour > 23 || timeParts[1] > 59 || timeParts[2] > 59)
            return false;
        f.hour = hour;
        f.minute = timeParts[1];
        f.second = timeParts[2];
        f.hasTime = true;
    }
    if ((!dateNumbers.empty() || monthByName) && !resolveDate(dateNumbers, monthByName, f))
        return false;
    if (!f.hasDate && !f.hasTime)
        return false;
    fields = f;
    return true;
}

void formatDuration(Orvantide::String& text, int64_t seconds, bool withoutSeconds)
{
    const auto part = [](int64_t count, const char* one, const char* many) {
        return std::to_string(count) + " " + translated(count == 1 ? one : many);
    };
    if (seconds <= 60) {
        text.assign(part(seconds, "second", "seconds").c_str());
        return;
    }
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    const int64_t rest = seconds % 60;
    std::string out;
    const auto join = [&out](const std::string& piece) {
        if (!out.empty())
            out += ", ";
        out += piece;
    };
    if (hours)
        join(part(hours, "hour", "hours"));
    if (minutes)
        join(part(minutes, "minute", "minutes"));
    if (rest && !(withoutSeconds && hours))
        join(part(rest, "second", "seconds"));
    text.assign(out.c_str());
}
