#include "transport/time/tfixedsignaturetrack.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TFixedSignatureTrack, 0)
CM_REGISTER_PERSISTENT(TFixedSignatureTrack)

namespace {

bool isValidSignature(int32_t numerator, int32_t denominator)
{
    return numerator >= 1 && numerator <= 64 && denominator >= 1 && denominator <= 64 &&
           (denominator & (denominator - 1)) == 0;
}

bool fitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

constexpr int64_t kNoNextSignature = std::numeric_limits<int64_t>::max();
// Whole ticks beyond this cannot be told apart in a double; positions beyond it are refused.
constexpr double kMaxTicks = 4.0e18;

} // namespace

TFixedSignatureTrack::TFixedSignatureTrack(int32_t numerator, int32_t denominator)
{
    (void)setSignature(numerator, denominator);
}

TFixedSignatureTrack::TFixedSignatureTrack(const TFixedSignatureTrack& other)
    : CmObject(other), m_numerator(other.m_numerator), m_denominator(other.m_denominator)
{
}

bool TFixedSignatureTrack::setSignature(int32_t numerator, int32_t denominator)
{
    if (!isValidSignature(numerator, denominator))
        return false;
    if (numerator == m_numerator && denominator == m_denominator)
        return true;
    m_numerator = numerator;
    m_denominator = denominator;
    changed(1);
    return true;
}

Orvantide::tresult TFixedSignatureTrack::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (iid && obj &&
        (std::memcmp(iid, Orvantide::ISignatureTrack::iid, sizeof(Orvantide::TUID)) == 0 ||
         std::memcmp(iid, Orvantide::ISignatureTrack::obsoleteIid, sizeof(Orvantide::TUID)) == 0)) {
        addRef();
        *obj = static_cast<Orvantide::ISignatureTrack*>(this);
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool TFixedSignatureTrack::getBarPosition(double ticks, Orvantide::BarPosition* out)
{
    if (!out || !std::isfinite(ticks) || std::fabs(ticks) > kMaxTicks)
        return false;
    // A position within 1e-7 below a whole tick counts as that tick, with a slightly negative fraction.
    const double whole = std::floor(ticks + 0.0000001);
    const double fraction = ticks - whole;
    const int64_t u = static_cast<int64_t>(whole);
    const int64_t barLength = barTicks();
    const int64_t beatLength = beatTicks();
    int64_t bar = u / barLength;
    int64_t r = u % barLength;
    if (r < 0) {
        r += barLength;
        bar -= 1;
    }
    out->barStart = bar * barLength;
    out->nextBarStart = out->barStart + barLength;
    out->bar = bar;
    out->beat = static_cast<int32_t>(r / beatLength);
    out->reserved = 0;
    out->tick = static_cast<double>(r % beatLength) + fraction;
    out->signaturePosition = 0;
    out->nextSignaturePosition = kNoNextSignature;
    if (bar < 0) {
        // Before the start, bars are measured back from 0.
        if (out->nextBarStart > 0)
            out->nextBarStart = 0;
        out->nextSignaturePosition = 0;
    }
    out->numerator = static_cast<int16_t>(m_numerator);
    out->denominator = static_cast<int16_t>(m_denominator);
    return true;
}

double TFixedSignatureTrack::barsToTicks(int64_t bar, int32_t beat, double tick)
{
    return static_cast<double>(bar) * static_cast<double>(barTicks()) +
           static_cast<double>(beat) * static_cast<double>(beatTicks()) + tick;
}

void TFixedSignatureTrack::setSignatureAt(int64_t position, int32_t numerator, int32_t denominator)
{
    if (position == 0)
        (void)setSignature(numerator, denominator);
}

int64_t TFixedSignatureTrack::snapToBar(int64_t position, int32_t mode, int32_t threshold)
{
    (void)mode;
    (void)threshold;
    if (position <= 0)
        return 0;
    const int64_t barLength = barTicks();
    const int64_t below = position - position % barLength;
    if (position - below > barLength / 2 && below <= std::numeric_limits<int64_t>::max() - barLength)
        return below + barLength;
    return below;
}

bool TFixedSignatureTrack::ticksToBars32(double ticks, Orvantide::BarPosition32* out)
{
    Orvantide::BarPosition wide;
    if (!out || !getBarPosition(ticks, &wide))
        return false;
    if (!fitsInt32(wide.barStart) || !fitsInt32(wide.nextBarStart) || !fitsInt32(wide.bar))
        return false;
    out->barStart = static_cast<int32_t>(wide.barStart);
    out->nextBarStart = static_cast<int32_t>(wide.nextBarStart);
    out->bar = static_cast<int32_t>(wide.bar);
    out->beat = wide.beat;
    out->tick = wide.tick;
    out->signaturePosition = 0;
    out->nextSignaturePosition = wide.nextSignaturePosition == kNoNextSignature
                                     ? std::numeric_limits<int32_t>::max()
                                     : static_cast<int32_t>(wide.nextSignaturePosition);
    out->numerator = wide.numerator;
    out->denominator = wide.denominator;
    return true;
}

double TFixedSignatureTrack::barsToTicks32(int32_t bar, int32_t beat, double tick)
{
    return barsToTicks(bar, beat, tick);
}

void TFixedSignatureTrack::setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator)
{
    setSignatureAt(position, numerator, denominator);
}

int32_t TFixedSignatureTrack::snapToBar32(int32_t position, int32_t mode, int32_t threshold)
{
    const int64_t snapped = snapToBar(position, mode, threshold);
    return fitsInt32(snapped) ? static_cast<int32_t>(snapped) : position;
}
