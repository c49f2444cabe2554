#include "transport/time/ttimefields.h"

#include <cmath>
#include <limits>

#include "transport/time/isignaturetrack.h"
#include "transport/time/ttime.h"

int32_t gTimeDisplayOptions = 0;

namespace {

struct Row {
    int32_t count;
    int64_t radix[TTimeFields::kMaxFields];
    char separator[TTimeFields::kMaxFields];
    int32_t digits[TTimeFields::kMaxFields];
};

constexpr int64_t U = TTimeFields::kUnbounded;

// One row per code 0..15: field count, radices, separator after each field, zero-padded digits.
constexpr Row kRows[16] = {
    {4, {U, U, U, U}, {'.', '.', '.'}, {5, 2, 2, 3}},
    {5, {99, 24, 60, 60, 1000}, {' ', ':', ':', '.'}, {2, 2, 2, 2, 3}},
    {6, {99, 24, 60, 60, 24, 80}, {' ', ':', ':', ':', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 25, 80}, {' ', ':', ':', ':', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 30, 80}, {' ', ':', ':', ':', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 30, 80}, {' ', ':', ':', ':', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 30, 80}, {' ', ':', ':', ';', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 30, 80}, {' ', ':', ':', ';', '.'}, {2, 2, 2, 2, 2, 2}},
    {2, {U, 40}, {'\''}, {6, 2}},
    {3, {U, 16, 4}, {'+', ':'}, {6, 2, 1}},
    {1, {U}, {}, {10}},
    {6, {99, 24, 60, 60, 60, 80}, {' ', '.', '.', '.', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 24, 80}, {' ', '.', '.', '.', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 25, 80}, {' ', '.', '.', '.', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 60, 80}, {' ', '.', '.', '.', '.'}, {2, 2, 2, 2, 2, 2}},
    {6, {99, 24, 60, 60, 60, 80}, {' ', '.', '.', '.', '.'}, {2, 2, 2, 2, 2, 2}},
};

// Codes outside the table use the seconds row.
// The rows and code ranges below follow the stored numbering.
int32_t codeOf(TTimeDomain::Format format)
{
    return static_cast<int32_t>(format);
}

const Row& rowOf(TTimeDomain::Format format)
{
    const int32_t code = codeOf(format);
    return kRows[code >= 0 && code < TTimeDomain::kFormatCount ? code : 1];
}

bool isClockCode(TTimeDomain::Format format)
{
    const int32_t code = codeOf(format);
    return (code >= 1 && code <= 7) || (code >= 11 && code <= 15);
}

bool isFrameCode(TTimeDomain::Format format)
{
    const int32_t code = codeOf(format);
    return (code >= 2 && code <= 5) || (code >= 11 && code <= 15);
}

// Below 2^62, so that sums of a few fields and the day arithmetic stay in range.
constexpr double kMaxUnits = 4.6e18;

bool truncToInt64(double x, int64_t& out)
{
    if (!(x > -kMaxUnits && x < kMaxUnits))
        return false;
    out = static_cast<int64_t>(x);
    return true;
}

// Real frames to drop-frame labels: 2 labels skipped each minute but every tenth.
int64_t framesToLabels(int64_t f)
{
    int64_t r = f;
    int64_t labels = f;
    if (r > 108000) {
        const int64_t k = (r - 109) / 107892;
        r -= k * 107892;
        labels += k * 108;
    }
    if (r >= 17982) {
        const int64_t k = r / 17982;
        r -= k * 17982;
        labels += k * 18;
    }
    if (r >= 1800) {
        const int64_t k = (r - 1800) / 1798 + 1;
        r -= k * 1798;
        labels += k * 2;
    }
    return labels;
}

int64_t labelsToFrames(int64_t labels)
{
    int64_t r = labels;
    int64_t f = labels;
    if (r > 108000) {
        const int64_t k = (r - 1) / 108000;
        r -= k * 108000;
        f -= k * 108;
    }
    if (r > 18000) {
        const int64_t k = (r - 1) / 18000;
        r -= k * 18000;
        f -= k * 18;
    }
    if (r > 1800) {
        const int64_t k = (r - 1) / 1800;
        r -= k * 1800;
        f -= k * 2;
    }
    return f;
}

// Weight of each field in units of the last one; false when they do not fit.
bool weights(const Row& row, int64_t w[TTimeFields::kMaxFields])
{
    w[row.count - 1] = 1;
    for (int32_t i = row.count - 1; i > 0; --i)
        if (__builtin_mul_overflow(w[i], row.radix[i], &w[i - 1]))
            return false;
    return true;
}

} // namespace

TTimeFields::TTimeFields(TTimeDomain::Format format)
{
    reset(format);
}

TTimeFields::TTimeFields(const TTime& time)
{
    reset(time.getDomain().getFormat());
    (void)split(time);
}

void TTimeFields::reset(TTimeDomain::Format format)
{
    m_format = format;
    m_flags = 0;
    for (int64_t& field : m_fields)
        field = 0;
}

void TTimeFields::setFormat(TTimeDomain::Format format)
{
    if (format == m_format)
        return;
    m_format = format;
    for (int64_t& field : m_fields)
        field = 0;
}

void TTimeFields::assignFields(const TTimeFields& other)
{
    for (int32_t i = 0; i < kMaxFields; ++i)
        m_fields[i] = other.m_fields[i];
}

void TTimeFields::setNegative(bool negative)
{
    m_flags = static_cast<uint16_t>(negative ? (m_flags | kNegative) : (m_flags & ~kNegative));
}

int32_t TTimeFields::fieldCount() const
{
    return rowOf(m_format).count;
}

int64_t TTimeFields::getField(int32_t index) const
{
    return index >= 0 && index < kMaxFields ? m_fields[index] : 0;
}

void TTimeFields::setField(int32_t index, int64_t value)
{
    if (index >= 0 && index < kMaxFields)
        m_fields[index] = value;
}

int64_t TTimeFields::radix(int32_t index) const
{
    return rowOf(m_format).radix[index];
}

bool TTimeFields::allFieldsZero() const
{
    for (int64_t field : m_fields)
        if (field != 0)
            return false;
    return true;
}

namespace {
bool countsFromOne(TTimeDomain::Format format, uint16_t flags, int32_t index)
{
    return format == TTimeDomain::kMusical && (flags & TTimeFields::kDuration) == 0 && index >= 0 && index <= 2;
}
} // namespace

int64_t TTimeFields::getDisplayField(int32_t index) const
{
    const int64_t field = getField(index);
    return countsFromOne(m_format, m_flags, index) ? field + 1 : field;
}

void TTimeFields::setDisplayField(int32_t index, int64_t value)
{
    setField(index, countsFromOne(m_format, m_flags, index) ? value - 1 : value);
}

bool TTimeFields::showsMinus() const
{
    if (!isNegative())
        return false;
    if (m_format == TTimeDomain::kMusical && !isDuration())
        return m_fields[0] + 1 > 0;
    return !allFieldsZero();
}

int32_t TTimeFields::fieldWidth(int32_t index) const
{
    const Row& row = rowOf(m_format);
    return index >= 0 && index < row.count ? row.digits[index] : 0;
}

bool TTimeFields::isZeroPadded(int32_t index) const
{
    if (m_format == TTimeDomain::kMusical)
        return false;
    return isClockCode(m_format) ? index > 1 : index > 0;
}

char TTimeFields::separatorAfter(int32_t index) const
{
    const Row& row = rowOf(m_format);
    return index >= 0 && index < row.count - 1 ? row.separator[index] : '\0';
}

void TTimeFields::visibleRange(bool all, int32_t& first, int32_t& last) const
{
    first = 0;
    last = fieldCount() - 1;
    const int32_t code = codeOf(m_format);
    const bool hasSubUnit = (code >= 2 && code <= 7) || code == 9 || (code >= 11 && code <= 15);
    if (hasSubUnit && ((m_flags & kHideLastField) != 0 || (gTimeDisplayOptions & kShowSubframes) == 0))
        --last;
    if (m_format == TTimeDomain::kMusical && m_fields[0] >= 99999)
        --last;
    if (all)
        return;
    if (isClockCode(m_format) && m_fields[0] == 0)
        first = 1;
    if ((m_flags & kHideLeadingZeros) != 0)
        while (last - first > 1 && getDisplayField(first) == 0)
            ++first;
}

void TTimeFields::stepField(int32_t index, int64_t delta)
{
    if (index < 0 || index >= fieldCount() || delta == std::numeric_limits<int64_t>::min())
        return;
    if (m_format == TTimeDomain::kSamples) {
        if (isNegative())
            delta = -delta;
        int64_t v = 0;
        if (__builtin_add_overflow(m_fields[0], delta, &v) || v == std::numeric_limits<int64_t>::min())
            return;
        if (v == 0)
            setNegative(false);
        else if (v < 0) {
            setNegative(!isNegative());
            v = -v;
        }
        m_fields[0] = v;
        return;
    }
    if (isNegative() && (index == 0 || isDuration()))
        delta = -delta;
    int64_t v = 0;
    if (__builtin_add_overflow(getDisplayField(index), delta, &v) || v == std::numeric_limits<int64_t>::min())
        return;
    if (index == 0 && v < 0) {
        setNegative(!isNegative());
        v = -v;
    }
    setDisplayField(index, v);
}

bool TTimeFields::toUnits(double value, int64_t& units) const
{
    if (m_format == TTimeDomain::kSeconds)
        return truncToInt64(value * 1000.0 + 0.0001, units);
    if (isFrameCode(m_format))
        return truncToInt64(value * 80.0 + 0.05, units);
    if (TTimeDomain::isDropFrame(m_format)) {
        int64_t sub = 0;
        int64_t frames = 0;
        if (!truncToInt64(std::fmod(value, 1.0) * 80.0 + 0.05, sub) || !truncToInt64(std::floor(value), frames) ||
            frames > static_cast<int64_t>(kMaxUnits / 160.0) || frames < -static_cast<int64_t>(kMaxUnits / 160.0))
            return false;
        if (sub == 80) {
            sub = 0;
            ++frames;
        }
        units = framesToLabels(frames) * 80 + sub;
        return true;
    }
    return truncToInt64(value + 0.0001, units);
}

double TTimeFields::fromUnits(int64_t units) const
{
    if (m_format == TTimeDomain::kSeconds)
        return static_cast<double>(units) / 1000.0;
    if (isFrameCode(m_format))
        return static_cast<double>(units) / 80.0;
    if (TTimeDomain::isDropFrame(m_format)) {
        const int64_t labels = units / 80;
        const int64_t sub = units % 80;
        return static_cast<double>(labelsToFrames(labels)) + static_cast<double>(sub) / 80.0;
    }
    return static_cast<double>(units);
}

// A day of drop-frame labels is shorter than one of real time (by 2.6 frames at 29.97 frames a
// second, by 86.4 s at 30), so those codes count days of labels: every label of a day is then used
// once and a split always joins back, where real days would show the last frames of a day twice.
double TTimeFields::dayLength(const TTimeDomain& domain) const
{
    if (TTimeDomain::isDropFrame(m_format))
        return static_cast<double>(labelsToFrames(24 * 108000));
    return unitsPerDay(m_format, domain);
}

double TTimeFields::unitsPerDay(TTimeDomain::Format format, const TTimeDomain& domain)
{
    if (format == TTimeDomain::kSeconds)
        return 86400.0;
    return gSecondsDomain.convert(domain, 86400.0);
}

bool TTimeFields::split(const TTime& time)
{
    m_format = time.getDomain().getFormat();
    setNegative(false);
    if (m_format == TTimeDomain::kMusical)
        return splitMusical(time);
    const double value = time.getValue();
    bool ok = false;
    if (!std::isfinite(value))
        ok = false;
    else if (m_format == TTimeDomain::kSamples) {
        int64_t n = 0;
        ok = truncToInt64(std::fabs(value) + 0.5, n);
        if (ok) {
            for (int64_t& field : m_fields)
                field = 0;
            m_fields[0] = n;
            setNegative(value < 0.0);
        }
    } else if (isClockCode(m_format))
        ok = splitLinear(time);
    else
        ok = splitFilm(value);
    if (!ok) {
        for (int64_t& field : m_fields)
            field = 0;
        setNegative(false);
    }
    return ok;
}

bool TTimeFields::splitMusical(const TTime& time)
{
    Orvantide::ISignatureTrack* signature = time.getDomain().getSignatureTrack();
    if (!signature)
        return false;
    const double value = time.getValue();
    if (!std::isfinite(value))
        return false;
    // Ticks round to the nearest; exact halves go toward zero.
    const double t = value < 0.0 ? value - 0.499999 : value + 0.499999;
    Orvantide::BarPosition position;
    if (!signature->getBarPosition(t, &position) || !std::isfinite(position.tick) ||
        position.bar == std::numeric_limits<int64_t>::min())
        return false;
    int64_t ticks = 0;
    int64_t sixteenths = 0;
    if (!truncToInt64(std::fmod(position.tick, 120.0), ticks) ||
        !truncToInt64(std::floor(position.tick) / 120.0, sixteenths))
        return false;
    for (int64_t& field : m_fields)
        field = 0;
    m_fields[3] = ticks;
    m_fields[2] = sixteenths;
    m_fields[1] = position.beat;
    m_fields[0] = position.bar < 0 ? -position.bar : position.bar;
    setNegative(position.bar < 0);
    return true;
}

bool TTimeFields::splitLinear(const TTime& time)
{
    double value = time.getValue();
    const double perDay = dayLength(time.getDomain());
    if (!(perDay > 0.0) || !std::isfinite(perDay))
        return false;
    const double dayCount = value / perDay;
    // The day count is a 32-bit integer.
    if (!(std::fabs(dayCount) < 2147483647.0))
        return false;
    // Days as a signed count; a length keeps its days in the units and gets them from the carry below.
    int64_t d = 0;
    if (isDuration()) {
        if (value < 0.0) {
            setNegative(true);
            value = -value;
        }
    } else {
        d = (value >= 0.0 && value < perDay) ? 0 : static_cast<int32_t>(dayCount);
        if (value < 0.0) {
            if (!(std::fabs(std::fmod(-value, perDay)) < 0.001))
                d -= 1;
            // A negative position shows as a time of day on the day before, with the day count negative.
            setNegative(true);
        }
        value -= static_cast<double>(d) * perDay;
        // Within the tolerance of a day's start the remainder may lie just below it.
        if (value < 0.0)
            value = 0.0;
    }
    int64_t n = 0;
    if (!toUnits(value, n))
        return false;
    for (int64_t& field : m_fields)
        field = 0;
    for (int32_t i = lastField(); i >= 1; --i) {
        m_fields[i] = n % radix(i);
        n /= radix(i);
    }
    // Whole days left over: those of a length, or a time of day rounded up to midnight.
    d += n;
    m_fields[0] = d < 0 ? -d : d;
    if (allFieldsZero())
        setNegative(false);
    return true;
}

bool TTimeFields::splitFilm(double value)
{
    if (value < 0.0) {
        setNegative(true);
        value = -value;
    }
    int64_t n = 0;
    if (!toUnits(value, n))
        return false;
    for (int64_t& field : m_fields)
        field = 0;
    for (int32_t i = lastField(); i >= 0; --i) {
        m_fields[i] = n % radix(i);
        n /= radix(i);
    }
    if (allFieldsZero())
        setNegative(false);
    return true;
}

bool TTimeFields::join(TTime& time) const
{
    if (m_format != time.getDomain().getFormat())
        return false;
    if (m_format == TTimeDomain::kMusical)
        return joinMusical(time);
    if (m_format == TTimeDomain::kSamples) {
        const double n = static_cast<double>(m_fields[0]);
        time.setValue(isNegative() ? -n : n);
        return true;
    }
    if (isClockCode(m_format))
        return joinLinear(time);
    if (codeOf(m_format) < 0 || codeOf(m_format) >= TTimeDomain::kFormatCount)
        return false;
    const Row& row = rowOf(m_format);
    int64_t w[kMaxFields];
    if (!weights(row, w))
        return false;
    int64_t n = 0;
    for (int32_t i = 0; i < row.count; ++i) {
        int64_t term = 0;
        if (__builtin_mul_overflow(m_fields[i], w[i], &term) || __builtin_add_overflow(n, term, &n))
            return false;
    }
    if (isNegative())
        n = -n; // |n| < 2^63 - 1 here, as the sum did not overflow in either sign
    time.setValue(fromUnits(n));
    return true;
}

bool TTimeFields::joinMusical(TTime& time) const
{
    Orvantide::ISignatureTrack* signature = time.getDomain().getSignatureTrack();
    if (!signature)
        return false;
    int64_t beat = m_fields[1];
    int64_t sixteenth = m_fields[2];
    // Beat and sixteenth both shown as 0 mean the first of each; one alone reaches back.
    if (beat == -1 && sixteenth == -1) {
        beat = 0;
        sixteenth = 0;
    }
    if (beat < std::numeric_limits<int32_t>::min() || beat > std::numeric_limits<int32_t>::max() ||
        m_fields[0] == std::numeric_limits<int64_t>::min())
        return false;
    const double ticks = static_cast<double>(sixteenth) * 120.0 + static_cast<double>(m_fields[3]);
    const int64_t bar = isNegative() ? -m_fields[0] : m_fields[0];
    const double value = signature->barsToTicks(bar, static_cast<int32_t>(beat), ticks);
    if (!std::isfinite(value))
        return false;
    time.setValue(value);
    return true;
}

bool TTimeFields::joinLinear(TTime& time) const
{
    const Row& row = rowOf(m_format);
    if (m_fields[0] == std::numeric_limits<int64_t>::min())
        return false;
    int64_t d = isNegative() ? -m_fields[0] : m_fields[0];
    int64_t w[kMaxFields];
    if (!weights(row, w))
        return false;
    int64_t n = 0;
    for (int32_t i = 1; i < row.count; ++i) {
        int64_t term = 0;
        if (__builtin_mul_overflow(m_fields[i], w[i], &term) || __builtin_add_overflow(n, term, &n))
            return false;
    }
    const int64_t perDayLabels = w[1] * 24;
    if (n == std::numeric_limits<int64_t>::min())
        return false;
    double value = 0.0;
    if (isDuration()) {
        // The split took a length's days from its units: they go back the same way.
        int64_t days = 0;
        if (__builtin_mul_overflow(m_fields[0], perDayLabels, &days) || __builtin_add_overflow(n, days, &n) ||
            n == std::numeric_limits<int64_t>::min())
            return false;
        value = n < 0 ? -fromUnits(-n) : fromUnits(n);
        if (isNegative())
            value = -value;
    } else {
        if (n < 0) {
            d -= 1;
            n += perDayLabels;
        } else if (n >= perDayLabels) {
            n -= perDayLabels;
            d += 1;
        }
        value = fromUnits(n);
        if (d != 0)
            value += static_cast<double>(d) * dayLength(time.getDomain());
    }
    if (!std::isfinite(value))
        return false;
    time.setValue(value);
    return true;
}
