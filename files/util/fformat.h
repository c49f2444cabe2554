#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"

// Texts for the properties of media files: sample rate, channels, bit depth, bit rate, byte sizes,
// durations, decimals, and the names of copies. Unit words pass through the translation table.
// Pure functions; any thread once the translation table is loaded.
class FFormat {
public:
    // The number is the one media descriptions store; any other number shows nothing.
    enum class Type : int32_t {
        kPlain = -1,     // "%lld"
        kSampleRate = 0, // Hz, shown in kHz
        kChannels = 1,
        kBitDepth = 2,
        kBitRate = 3, // bit/s, shown in kBit/s
        kByteSize = 4,
        kDateTime = 5, // seconds as CmTime keeps them: the local date, a blank, the local time
        kDuration = 6, // seconds, in words, seconds dropped when there are hours
    };
    enum class Unit : int32_t { kHours = 0, kMinutes = 1, kSeconds = 2 };
    // What formatDuration puts after the digits: nothing, "h"/"m"/"s", or the unit's word.
    enum class UnitMode : int32_t { kNoUnit = 0, kShortUnit = 1, kWordUnit = 2 };

    // Any other type leaves the output untouched.
    static void formatValue(Orvantide::String& out, int64_t value, Type type);
    // Unchanged when the date or time cannot be shown.
    static void formatDateTime(Orvantide::String& out, int64_t seconds);
    static void formatSampleRate(Orvantide::String& out, int64_t hertz);
    static void formatChannels(Orvantide::String& out, int64_t channels);
    static void formatBitDepth(Orvantide::String& out, int64_t bits);
    static void formatBitRate(Orvantide::String& out, int64_t bitsPerSecond);
    // Divided by 1024 while above 1024, at most three times: "1024 Bytes", "1.00 KB" ... "GB".
    static void formatByteSize(Orvantide::String& out, int64_t size);
    // "h:mm:ss", or "hh:mm:ss" zero-padded.
    static void formatTime(Orvantide::String& out, int64_t seconds, bool padded);
    // The largest non-zero part decides the form: "h:mm:ss", "m:ss" or "s"; unit modes above.
    static void formatDuration(Orvantide::String& out, int64_t seconds, bool padded, UnitMode unitMode);
    static const char* unitName(Unit unit, bool singular);
    // "61 seconds" is "1 minute, 1 second"; up to 60 seconds in seconds alone.
    static void formatDurationWords(Orvantide::String& out, int64_t seconds, bool dropSeconds);
    // Negative decimals: two places, trailing zeros and a bare point dropped. A value that rounds to
    // zero never shows a minus sign.
    static void formatDecimal(Orvantide::String& out, double value, int32_t decimals);
    // "Take" gives "Take Copy", "Take Copy" "Take Copy 2", "Take Copy 2" "Take Copy 3".
    static void makeCopyName(Orvantide::String& name);
};
