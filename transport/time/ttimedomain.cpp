#include "transport/time/ttimedomain.h"

#include <cmath>
#include <limits>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"

constinit const TTimeDomain gSecondsDomain;
std::atomic<double> gFilmSpeedFactor{1.0};
int32_t gUserFrameRate = 60;

namespace {

// Units per second of a linear code as numerator / denominator; false for the musical code, codes
// outside the table, and rates that are not finite positive numbers.
bool rateOf(TTimeDomain::Format format, double sampleRate, double& num, double& den)
{
    den = 1.0;
    switch (format) {
    case TTimeDomain::kSeconds: num = 1.0; break;
    case TTimeDomain::kFrames24: num = 24.0; break;
    case TTimeDomain::kFrames25: num = 25.0; break;
    case TTimeDomain::kFrames2997:
    case TTimeDomain::kFrames2997Drop: num = 30000.0; den = 1001.0; break;
    case TTimeDomain::kFrames30:
    case TTimeDomain::kFrames30Drop: num = 30.0; break;
    case TTimeDomain::kFilm16mm: num = 24.0 * gFilmSpeedFactor; break;
    case TTimeDomain::kFilm35mm: num = 96.0 * gFilmSpeedFactor; break;
    case TTimeDomain::kSamples: num = sampleRate; break;
    case TTimeDomain::kUserFrames: num = static_cast<double>(gUserFrameRate); break;
    case TTimeDomain::kFrames23976: num = 24000.0; den = 1001.0; break;
    case TTimeDomain::kFrames24975: num = 25000.0; den = 1001.0; break;
    case TTimeDomain::kFrames5994: num = 60000.0; den = 1001.0; break;
    case TTimeDomain::kFrames60: num = 60.0; break;
    default: return false;
    }
    return std::isfinite(num) && num > 0.0;
}

constexpr const char* kType = "Type";
constexpr const char* kPeriod = "Period";
constexpr const char* kTempoTrack = "Tempo Track";
constexpr const char* kSignatureTrack = "Signature Track";

template <class I>
I* queryTrack(Orvantide::FUnknown* object)
{
    void* p = nullptr;
    if (object && object->queryInterface(I::iid, &p) == Orvantide::kResultOk)
        return static_cast<I*>(p);
    return nullptr;
}

// The track object stored under name in the sub-archive or, failing that, in the enclosing one;
// referenced as its interface.
template <class I>
I* findStoredTrack(FAttributes* sub, FAttributes& outer, const char* name)
{
    for (FAttributes* attributes : {sub, &outer}) {
        if (!attributes)
            continue;
        Orvantide::IPtr<CmObject> object = attributes->getObject(name);
        if (!object)
            continue;
        I* track = queryTrack<I>(object.get());
        return track; // an object of the wrong kind is not looked for elsewhere
    }
    // A track made by the host-class registry stands in for one not stored.
    Orvantide::FUnknown* made = createHostClassObject(I::iid);
    I* track = queryTrack<I>(made);
    if (made)
        made->release();
    return track;
}

template <class I>
I* trackFromArchive(Orvantide::IPtr<CmObject> object)
{
    I* track = queryTrack<I>(object.get());
    if (track)
        return track;
    Orvantide::FUnknown* made = createHostClassObject(I::iid);
    track = queryTrack<I>(made);
    if (made)
        made->release();
    return track;
}

CmObject* asObject(Orvantide::FUnknown* unknown)
{
    void* p = nullptr;
    if (unknown && unknown->queryInterface(CmObject::cmObjectIid, &p) == Orvantide::kResultOk)
        return static_cast<CmObject*>(p); // no reference
    return nullptr;
}

} // namespace

TTimeDomain::TTimeDomain(Format format, double sampleRate)
{
    (void)setFormat(format, sampleRate);
}

TTimeDomain::TTimeDomain(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack)
    : m_format(kMusical), m_period(0.0), m_tempoTrack(tempoTrack), m_signatureTrack(signatureTrack)
{
    if (m_tempoTrack)
        m_tempoTrack->addRef();
    if (m_signatureTrack)
        m_signatureTrack->addRef();
}

TTimeDomain::TTimeDomain(const TTimeDomain& other)
    : m_format(other.m_format),
      m_period(other.m_period),
      m_rateNum(other.m_rateNum),
      m_rateDen(other.m_rateDen),
      m_tempoTrack(other.m_tempoTrack),
      m_signatureTrack(other.m_signatureTrack)
{
    if (m_tempoTrack)
        m_tempoTrack->addRef();
    if (m_signatureTrack)
        m_signatureTrack->addRef();
}

TTimeDomain::TTimeDomain(TTimeDomain&& other) noexcept
    : m_format(other.m_format),
      m_period(other.m_period),
      m_rateNum(other.m_rateNum),
      m_rateDen(other.m_rateDen),
      m_tempoTrack(other.m_tempoTrack),
      m_signatureTrack(other.m_signatureTrack)
{
    other.m_tempoTrack = nullptr;
    other.m_signatureTrack = nullptr;
    other.setLinear(kSeconds, 1.0, 1.0);
}

TTimeDomain& TTimeDomain::operator=(const TTimeDomain& other)
{
    // References are taken before the old ones go, so assigning a domain over the same tracks (or
    // to itself) never lets a track reach a count of 0.
    Orvantide::ITempoTrack* tempo = other.m_tempoTrack;
    Orvantide::ISignatureTrack* signature = other.m_signatureTrack;
    if (tempo)
        tempo->addRef();
    if (signature)
        signature->addRef();
    releaseTracks();
    m_format = other.m_format;
    m_period = other.m_period;
    m_rateNum = other.m_rateNum;
    m_rateDen = other.m_rateDen;
    m_tempoTrack = tempo;
    m_signatureTrack = signature;
    return *this;
}

TTimeDomain& TTimeDomain::operator=(TTimeDomain&& other) noexcept
{
    if (this != &other) {
        releaseTracks();
        m_format = other.m_format;
        m_period = other.m_period;
        m_rateNum = other.m_rateNum;
        m_rateDen = other.m_rateDen;
        m_tempoTrack = other.m_tempoTrack;
        m_signatureTrack = other.m_signatureTrack;
        other.m_tempoTrack = nullptr;
        other.m_signatureTrack = nullptr;
        other.setLinear(kSeconds, 1.0, 1.0);
    }
    return *this;
}

TTimeDomain::~TTimeDomain()
{
    releaseTracks();
}

void TTimeDomain::releaseTracks()
{
    Orvantide::ITempoTrack* tempo = m_tempoTrack;
    Orvantide::ISignatureTrack* signature = m_signatureTrack;
    m_tempoTrack = nullptr;
    m_signatureTrack = nullptr;
    if (tempo)
        tempo->release();
    if (signature)
        signature->release();
}

void TTimeDomain::setLinear(Format format, double rateNum, double rateDen)
{
    m_format = format;
    m_rateNum = rateNum;
    m_rateDen = rateDen;
    m_period = rateDen / rateNum;
}

bool TTimeDomain::setFormat(Format format, double sampleRate)
{
    if (format == kMusical)
        format = kSeconds;
    double num = 0.0;
    double den = 1.0;
    if (!rateOf(format, sampleRate, num, den))
        return false;
    releaseTracks();
    setLinear(format, num, den);
    return true;
}

bool TTimeDomain::setMusical(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack)
{
    if (!tempoTrack || !signatureTrack)
        return false;
    tempoTrack->addRef();
    signatureTrack->addRef();
    releaseTracks();
    m_format = kMusical;
    m_period = 0.0;
    m_rateNum = 1.0;
    m_rateDen = 1.0;
    m_tempoTrack = tempoTrack;
    m_signatureTrack = signatureTrack;
    return true;
}

bool TTimeDomain::operator==(const TTimeDomain& other) const
{
    if (m_format != other.m_format)
        return false;
    if (isMusical())
        return m_tempoTrack == other.m_tempoTrack && m_signatureTrack == other.m_signatureTrack;
    return m_period == other.m_period;
}

double TTimeDomain::convertSlow(const TTimeDomain& target, double value) const
{
    if (*this == target)
        return value;
    double seconds = 0.0;
    if (isMusical())
        seconds = m_tempoTrack ? m_tempoTrack->ticksToSeconds(value) : std::numeric_limits<double>::quiet_NaN();
    else
        seconds = value * m_rateDen / m_rateNum;
    if (target.isMusical()) {
        if (seconds == 0.0)
            return 0.0;
        return target.m_tempoTrack ? target.m_tempoTrack->secondsToTicks(seconds)
                                   : std::numeric_limits<double>::quiet_NaN();
    }
    return seconds * target.m_rateNum / target.m_rateDen;
}

double TTimeDomain::toSeconds(double value) const
{
    return convert(gSecondsDomain, value);
}

double TTimeDomain::fromSeconds(double seconds) const
{
    return gSecondsDomain.convert(*this, seconds);
}

double TTimeDomain::framesPerSecond(Format format)
{
    if (format < kFrames24 || format > kFrames60 || format == kSamples)
        return 1.0;
    double num = 1.0;
    double den = 1.0;
    return rateOf(format, 1.0, num, den) ? num / den : 1.0;
}

bool TTimeDomain::isFractionalRate(Format format)
{
    return format == kFrames2997 || format == kFrames2997Drop || format == kFrames23976 ||
           format == kFrames24975 || format == kFrames5994;
}

void TTimeDomain::fallBackToSeconds()
{
    releaseTracks();
    setLinear(kSeconds, 1.0, 1.0);
}

bool TTimeDomain::formatOf(int32_t number, Format& format)
{
    if (number < 0 || number >= kFormatCount)
        return false;
    format = static_cast<Format>(number);
    return true;
}

bool TTimeDomain::adoptStoredPeriod(Format format, double period)
{
    if (format == kMusical || !std::isfinite(period) || period <= 0.0)
        return false;
    const double rate = 1.0 / period;
    if (!std::isfinite(rate))
        return false;
    // The code's own ratio when the stored period is the one it gives (a period written by an
    // older build may differ in the last digits); otherwise the period exactly as stored.
    double num = 0.0;
    double den = 1.0;
    const double sampleRate = std::nearbyint(rate);
    const bool known = rateOf(format, format == kSamples ? sampleRate : 1.0, num, den);
    releaseTracks();
    if (known && std::fabs(den / num - period) <= period * 1e-12)
        setLinear(format, num, den);
    else {
        m_format = format;
        m_rateNum = 1.0;
        m_rateDen = period;
        m_period = period;
    }
    return true;
}

bool TTimeDomain::storeAttributes(FAttributes& attributes, const char* name) const
{
    auto sub = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)sub->setInt64(kType, static_cast<int32_t>(m_format));
    if (!isMusical())
        (void)sub->setDouble(kPeriod, m_period);
    else {
        if (CmObject* tempo = asObject(m_tempoTrack))
            (void)sub->setObject(kTempoTrack, Orvantide::IPtr<CmObject>::share(tempo));
        if (CmObject* signature = asObject(m_signatureTrack))
            (void)sub->setObject(kSignatureTrack, Orvantide::IPtr<CmObject>::share(signature));
    }
    return attributes.setObject(name, std::move(sub));
}

bool TTimeDomain::restoreAttributes(FAttributes& attributes, const char* name)
{
    FAttributes* sub = attributes.getAttributes(name);
    int32_t number = 0;
    Format format = kSeconds;
    if (!sub || !sub->getInt32(kType, number) || !formatOf(number, format))
        return false;
    if (format != kMusical) {
        double period = 0.0;
        return sub->getDouble(kPeriod, period) && adoptStoredPeriod(format, period);
    }
    Orvantide::ITempoTrack* tempo = findStoredTrack<Orvantide::ITempoTrack>(sub, attributes, kTempoTrack);
    Orvantide::ISignatureTrack* signature =
        findStoredTrack<Orvantide::ISignatureTrack>(sub, attributes, kSignatureTrack);
    const bool ok = setMusical(tempo, signature);
    if (!ok)
        fallBackToSeconds();
    if (tempo)
        tempo->release();
    if (signature)
        signature->release();
    return ok;
}

bool TTimeDomain::writeObject(FObjectArchiveBase& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(static_cast<int32_t>(m_format)))
        return false;
    if (!isMusical())
        return stream->writeDouble(m_period);
    const bool tempoWritten = archive.writeObject(asObject(m_tempoTrack));
    const bool signatureWritten = archive.writeObject(asObject(m_signatureTrack));
    return tempoWritten && signatureWritten && asObject(m_tempoTrack) && asObject(m_signatureTrack);
}

bool TTimeDomain::readObject(FObjectArchiveBase& archive, bool* fellBack)
{
    if (fellBack)
        *fellBack = false;
    FStream* stream = archive.getStream();
    int32_t number = 0;
    Format format = kSeconds;
    if (!stream || !stream->readInt32(number) || !formatOf(number, format))
        return false;
    if (format != kMusical) {
        double period = 0.0;
        return stream->readDouble(period) && adoptStoredPeriod(format, period);
    }
    // Both objects are read in any case, so that the archive stays in step.
    Orvantide::ITempoTrack* tempo = trackFromArchive<Orvantide::ITempoTrack>(archive.readObject(nullptr));
    Orvantide::ISignatureTrack* signature =
        trackFromArchive<Orvantide::ISignatureTrack>(archive.readObject(nullptr));
    const bool ok = setMusical(tempo, signature);
    if (!ok) {
        fallBackToSeconds();
        if (fellBack)
            *fellBack = true;
    }
    if (tempo)
        tempo->release();
    if (signature)
        signature->release();
    return ok;
}
