#pragma once

#include <cstdint>

namespace Orvantide {
class String;
}

// Date and time texts in the user-interface language. The pictures and the names come from the
// translation table, keyed by their American English forms, so a translation document sets a
// language's conventions: the short date "M/d/yyyy", the long date "dddd, MMMM d, yyyy", the times
// "h:mm tt" and "h:mm:ss tt", the month and weekday names and their abbreviations ("Jan", "Mon"),
// and "AM" and "PM".
//
// Picture letters: d dd (day), ddd dddd (weekday), M MM (month), MMM MMMM (month name), y yy (two-digit
// year), yyyy (year), h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (AM/PM); text in single quotes
// and every other character is copied. A picture is outside text and only ever read by this code.
//
// Reading is lenient: numbers separated by "/", "-", "." or blanks in the short date's order (a first
// number of three or more digits starts year-month-day), month names in full or abbreviated, English
// or translated, weekday names (skipped), a time "h:mm[:ss]" with an optional AM/PM. Two-digit years
// 0 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999; a date without a year is in the current year.
//
// Reads the translation table, so user-interface thread, as the table says.

struct FDateTimeFields {
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    int32_t weekday = 0; // 1 (Monday) to 7; used only for formatting
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    bool hasDate = false;
    bool hasTime = false;
};

// The longest text formatting produces; a longer result is refused.
constexpr int32_t kMaxDateTimeText = 99;

// Style 0 short, any other long. False when the picture makes a text over kMaxDateTimeText.
[[nodiscard]] bool formatDateText(Orvantide::String& text, const FDateTimeFields& fields, int32_t style);
[[nodiscard]] bool formatTimeText(Orvantide::String& text, const FDateTimeFields& fields, bool withSeconds);
// False when the text holds neither a valid date nor a valid time, or anything else besides them.
[[nodiscard]] bool parseDateTimeText(const char* text, FDateTimeFields& fields);

// A duration in words: up to 60 seconds "%d seconds"; longer ones hours, minutes and seconds (days
// counted as hours), each part that is not zero, joined by ", "; singular words for 1. With
// withoutSeconds, seconds are left out when hours are shown. Words translated.
void formatDuration(Orvantide::String& text, int64_t seconds, bool withoutSeconds);
