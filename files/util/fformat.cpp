#include "files/util/fformat.h"

#include <cinttypes>
#include <cmath>

#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "foundation/text/fdatetimetext.h"
#include "foundation/text/ftranslationtable.h"

void FFormat::formatValue(Orvantide::String& out, int64_t value, Type type)
{
    switch (type) {
    case Type::kPlain:
        out.printf("%" PRId64, value);
        break;
    case Type::kSampleRate:
        formatSampleRate(out, value);
        break;
    case Type::kChannels:
        formatChannels(out, value);
        break;
    case Type::kBitDepth:
        formatBitDepth(out, value);
        break;
    case Type::kBitRate:
        formatBitRate(out, value);
        break;
    case Type::kByteSize:
        formatByteSize(out, value);
        break;
    case Type::kDateTime:
        formatDateTime(out, value);
        break;
    case Type::kDuration:
        formatDurationWords(out, value, true);
        break;
    default:
        break;
    }
}

void FFormat::formatDateTime(Orvantide::String& out, int64_t seconds)
{
    const CmTime time(seconds);
    Orvantide::String date;
    Orvantide::String clock;
    if (!time.date().format(date, CmDate::Style::kShortDate) || !time.formatTime(clock, true))
        return;
    out = date;
    out.appendChars(' ');
    out.appendString(clock);
}

void FFormat::formatSampleRate(Orvantide::String& out, int64_t hertz)
{
    out.printf("%.3f kHz", static_cast<double>(hertz) / 1000.0);
}

void FFormat::formatChannels(Orvantide::String& out, int64_t channels)
{
    if (channels == 1)
        out = translateText("Mono");
    else if (channels == 2)
        out = translateText("Stereo");
    else
        out.printf("%" PRId64 " %s", channels, translateText("Channels"));
}

void FFormat::formatBitDepth(Orvantide::String& out, int64_t bits)
{
    if (bits == 32)
        out = translateText("32 bit float");
    else
        out.printf("%" PRId64 " %s", bits, translateText("bit"));
}

void FFormat::formatBitRate(Orvantide::String& out, int64_t bitsPerSecond)
{
    out.printf("%" PRId64 " %s", bitsPerSecond / 1000, translateText("kBit/s"));
}

void FFormat::formatByteSize(Orvantide::String& out, int64_t size)
{
    static const char* const kUnits[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(size);
    int32_t divisions = 0;
    while (value > 1024.0 && divisions < 3) {
        value /= 1024.0;
        ++divisions;
    }
    if (divisions == 0)
        out.printf("%" PRId64 " %s", size, translateText("Bytes"));
    else
        out.printf("%.2f %s", value, translateText(kUnits[divisions - 1]));
}

void FFormat::formatTime(Orvantide::String& out, int64_t seconds, bool padded)
{
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    out.printf(padded ? "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 : "%" PRId64 ":%.2" PRId64 ":%.2" PRId64, h, m, s);
}

const char* FFormat::unitName(Unit unit, bool singular)
{
    switch (unit) {
    case Unit::kHours:
        return translateText(singular ? "hour" : "hours");
    case Unit::kMinutes:
        return translateText(singular ? "minute" : "minutes");
    default:
        return translateText(singular ? "second" : "seconds");
    }
}

void FFormat::formatDuration(Orvantide::String& out, int64_t seconds, bool padded, UnitMode unitMode)
{
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    Unit unit = Unit::kSeconds;
    int64_t largest = s;
    if (h != 0) {
        unit = Unit::kHours;
        largest = h;
        out.printf(padded ? "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 : "%" PRId64 ":%.2" PRId64 ":%.2" PRId64, h, m,
                   s);
    } else if (m != 0) {
        unit = Unit::kMinutes;
        largest = m;
        out.printf(padded ? "%.2" PRId64 ":%.2" PRId64 : "%" PRId64 ":%.2" PRId64, m, s);
    } else {
        out.printf(padded ? "%.2" PRId64 : "%" PRId64, s);
    }
    if (unitMode == UnitMode::kShortUnit) {
        static const char* const kShort[] = {" h", " m", " s"};
        out.append(kShort[static_cast<int32_t>(unit)]);
    } else if (unitMode == UnitMode::kWordUnit) {
        out.appendChars(' ');
        out.append(unitName(unit, largest == 1));
    }
}

void FFormat::formatDurationWords(Orvantide::String& out, int64_t seconds, bool dropSeconds)
{
    // The foundation's date classes show durations with the same words.
    ::formatDuration(out, seconds, dropSeconds);
}

void FFormat::formatDecimal(Orvantide::String& out, double value, int32_t decimals)
{
    const int32_t places = decimals < 0 ? 2 : decimals;
    if (std::fabs(value) * std::pow(10.0, places) < 0.5)
        value = 0.0; // no "-0.00"
    if (decimals >= 0) {
        Orvantide::String format;
        format.printf("%%.%dlf", decimals);
        out.printf(format.getText(), value);
        return;
    }
    out.printf("%.2lf", value);
    const int32_t point = out.findChar('.');
    if (point < 0)
        return;
    if (out.getText()[point + 2] == '0') {
        out.remove(point + 2);
        if (out.getText()[point + 1] == '0')
            out.remove(point);
    }
}

void FFormat::makeCopyName(Orvantide::String& name)
{
    const char* word = translateText("Copy");
    const int32_t at = name.findLast(word);
    if (at < 0) {
        Orvantide::String result;
        result.printf("%s %s", name.getText(), word);
        name = result;
        return;
    }
    Orvantide::String before = name.substring(0, at);
    before.trimTrailing();
    Orvantide::String after = name.substring(at + static_cast<int32_t>(std::char_traits<char>::length(word)));
    after.trimLeading();
    int64_t next = 2;
    if (!after.isEmpty() && after.getText()[0] >= '0' && after.getText()[0] <= '9') {
        const int64_t number = after.toInt64();
        next = number < INT32_MAX ? number + 1 : number;
    }
    Orvantide::String result;
    if (before.isEmpty())
        result.printf("%s %" PRId64, word, next);
    else
        result.printf("%s %s %" PRId64, before.getText(), word, next);
    name = result;
}
