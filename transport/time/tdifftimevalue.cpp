#include "transport/time/tdifftimevalue.h"

#include <cmath>
#include <cstdlib>

#include "foundation/object/cmclassinfo.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/ttimefields.h"

CM_REGISTER_CLASS(TDiffTimeValue, 0)

namespace {

constexpr double kTicksPerSixteenth = 120.0;
// Typed lengths beyond this many units of any field are not a length the program can place.
constexpr int64_t kFieldLimit = int64_t(1) << 40;

// Ticks rounded to the nearest, exact halves toward zero, as positions are split.
double roundedTicks(double ticks)
{
    return ticks < 0 ? ticks - 0.499999 : ticks + 0.499999;
}

struct Signature {
    int64_t numerator = 4;
    int64_t beatTicks = 480;
};

bool signatureAt(Orvantide::ISignatureTrack* track, double ticks, Orvantide::BarPosition& position,
                 Signature& signature)
{
    if (!track->getBarPosition(ticks, &position) || position.numerator <= 0 || position.denominator <= 0)
        return false;
    signature.numerator = position.numerator;
    signature.beatTicks = 1920 / position.denominator;
    return signature.beatTicks > 0;
}

// Bar (signed), beat, sixteenth and tick of a musical position.
bool splitPosition(const TTime& time, int64_t out[4])
{
    TTimeFields fields(TTimeDomain::kMusical);
    if (!fields.split(time))
        return false;
    out[0] = fields.isNegative() ? -fields.getField(0) : fields.getField(0);
    for (int32_t i = 1; i < 4; ++i)
        out[i] = fields.getField(i);
    return true;
}

} // namespace

TDiffTimeValue::TDiffTimeValue()
{
    m_options |= kDuration;
}

TDiffTimeValue::TDiffTimeValue(const TTimeDomain& domain, double start, double end)
    : m_start(domain, start), m_end(domain, end)
{
    m_options |= kDuration;
}

TDiffTimeValue::TDiffTimeValue(const TTime& start, const TTime& end)
    : m_start(start), m_end(start.getDomain(), end)
{
    m_options |= kDuration;
}

TDiffTimeValue::TDiffTimeValue(const TDiffTimeValue& other)
    : TTimeValueBase(other), m_start(other.m_start), m_end(other.m_end)
{
}

void TDiffTimeValue::setTimes(const TTime& start, const TTime& end)
{
    if (m_start == start && m_end == end)
        return;
    m_start.setTime(start);
    m_end.setTime(end);
    changed(kMessageChanged);
}

void TDiffTimeValue::getTimes(TTime& start, TTime& end) const
{
    start.setTime(m_start);
    end.setTime(m_end);
}

void TDiffTimeValue::setValues(double start, double end)
{
    if (start == m_start.getValue() && end == m_end.getValue())
        return;
    m_start.setValue(start);
    m_end.setValue(end);
    changed(kMessageChanged);
}

void TDiffTimeValue::setDomain(const TTimeDomain& domain)
{
    if (domain == m_start.getDomain())
        return;
    m_start.changeDomain(domain);
    m_end.changeDomain(domain);
    changed(kMessageChanged);
}

void TDiffTimeValue::toFields(TTimeFields& out) const
{
    applyOptions(out);
    out.setFlags(out.getFlags() | TTimeFields::kDuration);
    if (m_start.getDomain().isMusical()) {
        musicalToFields(out);
        return;
    }
    const TTime length(m_start.getDomain(), m_end.getValueIn(m_start.getDomain()) - m_start.getValue());
    (void)out.split(length);
}

// Bars, beats, sixteenths and ticks subtracted field by field, borrowing in the signature of the
// earlier time's bar: a beat holds 1920 / denominator ticks, so 4 sixteenths in x/4, 2 in x/8 and 8
// in x/2 (and in x/32 and x/64, a beat shorter than a sixteenth, ticks borrow from the beat).
void TDiffTimeValue::musicalToFields(TTimeFields& out) const
{
    const uint16_t flags = out.getFlags();
    out.reset(TTimeDomain::kMusical);
    out.setFlags(flags & ~TTimeFields::kNegative);
    Orvantide::ISignatureTrack* track = m_start.getDomain().getSignatureTrack();
    if (!track)
        return;
    const TTime end(m_start.getDomain(), m_end.getValueIn(m_start.getDomain()));
    const bool negative = end < m_start;
    const TTime& a = negative ? end : m_start;
    const TTime& b = negative ? m_start : end;
    int64_t fa[4];
    int64_t fb[4];
    Orvantide::BarPosition position;
    Signature signature;
    if (!splitPosition(a, fa) || !splitPosition(b, fb) ||
        !signatureAt(track, roundedTicks(a.getValue()), position, signature))
        return;
    int64_t bars = fb[0] - fa[0];
    int64_t beats = fb[1] - fa[1];
    int64_t sixteenths = fb[2] - fa[2];
    int64_t ticks = fb[3] - fa[3];
    const int64_t sixteenthsPerBeat = signature.beatTicks / static_cast<int64_t>(kTicksPerSixteenth);
    if (sixteenthsPerBeat >= 1) {
        if (ticks < 0) {
            ticks += static_cast<int64_t>(kTicksPerSixteenth);
            --sixteenths;
        }
        if (sixteenths < 0) {
            sixteenths += sixteenthsPerBeat;
            --beats;
        }
    } else if (ticks < 0) {
        ticks += signature.beatTicks;
        --beats;
    }
    if (beats < 0) {
        beats += signature.numerator;
        --bars;
    }
    out.setField(0, bars);
    out.setField(1, beats);
    out.setField(2, sixteenths);
    out.setField(3, ticks);
    if (negative && (bars != 0 || beats != 0 || sixteenths != 0 || ticks != 0))
        out.setNegative(true);
}

void TDiffTimeValue::fromFields(const TTimeFields& fields, bool sendChange)
{
    if (m_start.getDomain().isMusical()) {
        if (fields.getFormat() != TTimeDomain::kMusical)
            return;
        if (!musicalFromFields(fields))
            return;
    } else {
        TTimeFields record(fields.getFormat());
        record.assignFields(fields);
        record.setFlags(fields.getFlags() | TTimeFields::kDuration);
        TTime length(m_start.getDomain(), 0.0);
        if (!record.join(length))
            return;
        const double end = m_start.plus(length);
        if (!std::isfinite(end))
            return;
        m_end = TTime(m_start.getDomain(), end);
    }
    if (sendChange && getTarget())
        this->sendChange();
    changed(kMessageChanged);
}

// The end is the start moved by the fields in the start bar's signature, carrying ticks into beats
// and beats into bars; a negative length moves it back.
bool TDiffTimeValue::musicalFromFields(const TTimeFields& fields)
{
    Orvantide::ISignatureTrack* track = m_start.getDomain().getSignatureTrack();
    if (!track)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        if (std::llabs(fields.getField(i)) > kFieldLimit)
            return false;
    }
    Orvantide::BarPosition position;
    Signature signature;
    if (!signatureAt(track, std::trunc(m_start.getValue()), position, signature))
        return false;
    const double lengthTicks =
        static_cast<double>(fields.getField(2)) * kTicksPerSixteenth + static_cast<double>(fields.getField(3));
    const double beatTicks = static_cast<double>(signature.beatTicks);
    const int64_t sign = fields.isNegative() ? -1 : 1;
    int64_t bar = position.bar + sign * fields.getField(0);
    int64_t beat = position.beat + sign * fields.getField(1);
    double tick = position.tick + static_cast<double>(sign) * lengthTicks;
    const int64_t carriedBeats = static_cast<int64_t>(std::floor(tick / beatTicks));
    tick -= static_cast<double>(carriedBeats) * beatTicks;
    beat += carriedBeats;
    int64_t carriedBars = beat / signature.numerator;
    beat %= signature.numerator;
    if (beat < 0) {
        beat += signature.numerator;
        --carriedBars;
    }
    bar += carriedBars;
    const double end = track->barsToTicks(bar, static_cast<int32_t>(beat), tick);
    if (!std::isfinite(end))
        return false;
    m_end = TTime(m_start.getDomain(), end);
    return true;
}

void TDiffTimeValue::moveEnd(int32_t direction)
{
    const TTimeDomain& domain = m_end.getDomain();
    const double step = domain.isMusical() ? 480.0 : (domain.getFormat() == TTimeDomain::kSeconds ? 0.001 : 1.0);
    m_end.setValue(m_end.getValue() + direction * step);
    sendChange();
    changed(kMessageChanged);
}

void TDiffTimeValue::decrement()
{
    moveEnd(-1);
}

void TDiffTimeValue::increment()
{
    moveEnd(1);
}
