#include "transport/time/tfixedsignaturetrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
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
    auto* track = static_cast<Orvantide::ISignatureTrack*>(this);
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::ISignatureTrack::iid, track}, {Orvantide::ISignatureTrack::obsoleteIid, track}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

bool TFixedSignatureTrack::getBarPosition(double ticks, Orvantide::BarPosition* out)
{
    if (!out || !std::isfinite(ticks) || std::fabs(ticks) > kMaxTicks)
        return false;
    // The signature tracks' rule: whole ticks are counted on the magnitude (a position within 1e-7
    // below a whole tick counts as that tick), and the fraction is added within the beat on either
    // side of 0. Callers round before they ask, so that the fraction is what they expect.
    const double magnitude = std::fabs(ticks);
    const double whole = std::floor(magnitude + 0.0000001);
    const double fraction = magnitude - whole;
    int64_t u = static_cast<int64_t>(whole + 0.5);
    if (u == 2147483647)
        u = 2147483646;
    const int64_t barLength = barTicks();
    const int64_t beatLength = beatTicks();
    out->reserved = 0;
    out->signaturePosition = 0;
    out->numerator = static_cast<int16_t>(m_numerator);
    out->denominator = static_cast<int16_t>(m_denominator);
    if (ticks >= 0.0) {
        const int64_t r = u % barLength;
        out->barStart = u - r;
        out->nextBarStart = out->barStart + barLength;
        out->bar = u / barLength;
        out->beat = static_cast<int32_t>(r / beatLength);
        out->tick = static_cast<double>(r % beatLength) + fraction;
        out->nextSignaturePosition = kNoNextSignature;
        return true;
    }
    // Before the start, bars are measured back from 0.
    const int64_t q = u / barLength;
    const int64_t r = u % barLength;
    const int64_t m = r != 0 ? barLength - r : 0;
    out->barStart = -(u + m);
    out->nextBarStart = std::min<int64_t>(out->barStart + barLength, 0);
    out->bar = -q - (m != 0 ? 1 : 0);
    out->beat = static_cast<int32_t>(m / beatLength);
    out->tick = static_cast<double>(m % beatLength) + fraction;
    out->nextSignaturePosition = 0;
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

bool TFixedSignatureTrack::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt16(static_cast<int16_t>(m_numerator)) &&
           stream->writeInt16(static_cast<int16_t>(m_denominator));
}

bool TFixedSignatureTrack::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int16_t numerator = 0;
    int16_t denominator = 0;
    if (!stream || !stream->readInt16(numerator) || !stream->readInt16(denominator) ||
        !isValidSignature(numerator, denominator))
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    return true;
}

bool TFixedSignatureTrack::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("Numerator", m_numerator) && attributes.setInt64("Denominator", m_denominator);
}

bool TFixedSignatureTrack::restoreAttributes(FAttributes& attributes)
{
    int32_t numerator = 0;
    int32_t denominator = 0;
    if (!attributes.getInt32("Numerator", numerator) || !attributes.getInt32("Denominator", denominator) ||
        !isValidSignature(numerator, denominator))
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    return true;
}
