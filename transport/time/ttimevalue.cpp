#include "transport/time/ttimevalue.h"

#include <cmath>
#include <cstring>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "transport/time/itimedisplaysettings.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomainvalue.h"
#include "transport/time/ttimefields.h"
#include "transport/time/ttimeformatvalue.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(TTimeValue, 0)
CM_REGISTER_PERSISTENT(TTimeValue)

// 938CFD58 08664BEB AA5809F3 9B4D4596
const Orvantide::TUID Orvantide::ITimeValue::iid = {0x58, 0xFD, 0x8C, 0x93, 0x66, 0x08, 0xEB, 0x4B,
                                                    0xAA, 0x58, 0x09, 0xF3, 0x9B, 0x4D, 0x45, 0x96};

namespace {

using Orvantide::sameIid;

int32_t truncToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool showsLastSubUnit(TTimeDomain::Format format)
{
    return (format >= TTimeDomain::kFrames24 && format <= TTimeDomain::kFrames30Drop) ||
           format == TTimeDomain::kFilm35mm || format >= TTimeDomain::kUserFrames;
}

bool hasDayField(TTimeDomain::Format format)
{
    return format >= TTimeDomain::kSeconds && format != TTimeDomain::kFilm16mm && format != TTimeDomain::kFilm35mm &&
           format != TTimeDomain::kSamples;
}

TTimeDomain transportDisplayDomain()
{
    const TGTransport* transport = TGTransport::instance();
    return transport ? transport->getDisplayDomain() : TTimeDomain();
}

// The three host classes: a time value through either of its faces, and a time format value.
Orvantide::FUnknown* createTimeValue()
{
    return (new TTimeValue())->getInterface();
}

Orvantide::FUnknown* createTimeValueFace()
{
    return (new TTimeValue())->getTimeValueInterface();
}

Orvantide::FUnknown* createTimeFormatValue()
{
    return (new TTimeFormatValue())->getInterface();
}

void registerTimeValueHostClasses()
{
    (void)registerHostClass(FUID(0x6D1F3A20, 0x5B8C4E11, 0xA7D2903C, 0x41E5F801), &createTimeValue);
    (void)registerHostClass(FUID(0x6D1F3A21, 0x5B8C4E11, 0xA7D2903C, 0x41E5F801), &createTimeValueFace);
    (void)registerHostClass(FUID(0x6D1F3A22, 0x5B8C4E11, 0xA7D2903C, 0x41E5F801), &createTimeFormatValue);
}

[[maybe_unused]] const int32_t s_hostClassesToken = registerStartupFunction(0, &registerTimeValueHostClasses);

} // namespace

TTimeValue::TTimeValue() : TTimeValue(TTimeDomain(), false) {}

TTimeValue::TTimeValue(const TTime& time, bool allowNegative) : m_time(time)
{
    initLimits(allowNegative);
}

TTimeValue::TTimeValue(const TTimeDomain& domain, bool allowNegative) : m_time(domain, 0.0)
{
    initLimits(allowNegative);
}

TTimeValue::TTimeValue(const TTimeValue& other)
    : TTimeValueBase(other), m_time(other.m_time), m_minimum(other.m_minimum), m_maximum(other.m_maximum)
{
}

TTimeValue::~TTimeValue() = default;

void TTimeValue::initLimits(bool allowNegative)
{
    m_maximum = gSecondsDomain.convert(m_time.getDomain(), kMaxSeconds);
    m_minimum = 0.0;
    if (allowNegative) {
        m_options |= kNegativeAllowed;
        m_minimum = -m_maximum;
    }
}

Orvantide::tresult TTimeValue::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::ITimeValue::iid, static_cast<Orvantide::ITimeValue*>(&m_timeInterface)}}))
        return Orvantide::kResultOk;
    return TTimeValueBase::queryInterface(iid, obj);
}

double TTimeValue::clampToLimits(double units) const
{
    if (units < m_minimum)
        units = m_minimum;
    if (units > m_maximum)
        units = m_maximum;
    return units;
}

bool TTimeValue::storeUnits(double units)
{
    if (std::isnan(units))
        return false;
    units = clampToLimits(units);
    if (units != m_time.getValue()) {
        m_time.setValue(units);
        changed(kMessageChanged);
    }
    return true;
}

bool TTimeValue::setTime(const TTime& time)
{
    return storeUnits(time.getValueIn(m_time.getDomain()));
}

bool TTimeValue::commitTime(const TTime& time)
{
    if (!setTime(time))
        return false;
    sendChange();
    return true;
}

bool TTimeValue::setValueInUnits(double units)
{
    return storeUnits(units);
}

void TTimeValue::assignMirrored(const TTime& time, double minimum, double maximum)
{
    m_time.setTime(time);
    m_minimum = minimum;
    m_maximum = maximum;
}

void TTimeValue::getMinimum(TTime& out) const
{
    out.setValue(m_time.getDomain().convert(out.getDomain(), m_minimum));
}

void TTimeValue::getMaximum(TTime& out) const
{
    out.setValue(m_time.getDomain().convert(out.getDomain(), m_maximum));
}

void TTimeValue::setMinimum(const TTime& minimum)
{
    setMinimumValue(minimum.getValueIn(m_time.getDomain()));
}

void TTimeValue::setMaximum(const TTime& maximum)
{
    setMaximumValue(maximum.getValueIn(m_time.getDomain()));
}

void TTimeValue::setMinimumValue(double minimum)
{
    if (std::isnan(minimum) || minimum == m_minimum)
        return;
    m_minimum = minimum;
    if (m_maximum < minimum)
        m_maximum = minimum;
    if (m_time.getValue() < minimum)
        (void)storeUnits(minimum);
    else
        changed(kMessageChanged);
}

void TTimeValue::setMaximumValue(double maximum)
{
    if (std::isnan(maximum) || maximum == m_maximum)
        return;
    m_maximum = maximum;
    if (m_time.getValue() > maximum)
        (void)storeUnits(maximum);
    else
        changed(kMessageChanged);
}

void TTimeValue::setDomain(const TTimeDomain& domain)
{
    if (followsDisplayFormat() || domain == m_time.getDomain())
        return;
    const TTimeDomain old = m_time.getDomain();
    m_time.changeDomain(domain);
    convertLimits(old);
    changed(kMessageChanged);
}

void TTimeValue::convertLimits(const TTimeDomain& from)
{
    m_minimum = from.convert(m_time.getDomain(), m_minimum);
    m_maximum = from.convert(m_time.getDomain(), m_maximum);
}

TTimeDomain TTimeValue::getDomain() const
{
    return followsDisplayFormat() ? transportDisplayDomain() : m_time.getDomain();
}

void TTimeValue::toFields(TTimeFields& out) const
{
    if (followsDisplayFormat()) {
        TTimeValue shown(transportDisplayDomain(), false);
        shown.m_time.setTime(m_time);
        shown.copyDisplayOptionsFrom(*this);
        shown.toFields(out);
        return;
    }
    ITimeDisplaySettings* settings = ITimeDisplaySettings::installed();
    const bool offsets = settings && !(m_options & (kRaw | kDuration));
    TTime time(m_time);
    if (offsets && !time.getDomain().isMusical()) {
        TTime offset;
        settings->getDisplayOffset(offset);
        time.add(offset);
    }
    applyOptions(out);
    (void)out.split(time);
    const TTimeDomain::Format format = out.getFormat();
    if (showsLastSubUnit(format) && !(gTimeDisplayOptions & kShowSubframes))
        out.setField(out.lastField(), 0);
    if (format == TTimeDomain::kMusical && offsets)
        out.stepField(0, settings->getBarOffset());
}

void TTimeValue::fromFields(const TTimeFields& fields, bool sendChange)
{
    if (followsDisplayFormat()) {
        TTimeValue shown(transportDisplayDomain(), false);
        shown.copyDisplayOptionsFrom(*this);
        shown.fromFields(fields, false);
        if (sendChange)
            (void)commitTime(shown.m_time);
        else
            (void)setTime(shown.m_time);
        return;
    }
    ITimeDisplaySettings* settings = ITimeDisplaySettings::installed();
    const bool offsets = settings && !(m_options & (kRaw | kDuration));
    TTimeFields record(fields.getFormat());
    record.assignFields(fields);
    record.setFlags(fields.getFlags());
    applyOptions(record);
    // A position split by the program carries its sign on the days (-1 23:59:55.000 is -5 s); a
    // typed minus in front of a time without days means that much before zero, not after it.
    if (record.isNegative() && !record.isDuration() && record.getField(0) == 0 && hasDayField(record.getFormat()))
        record.setFlags(record.getFlags() | TTimeFields::kDuration);
    if (record.getFormat() == TTimeDomain::kMusical && offsets)
        record.stepField(0, -static_cast<int64_t>(settings->getBarOffset()));
    TTime time(m_time.getDomain(), 0.0);
    // Fields that give no time (a musical domain without signature, an overflow) change nothing.
    if (!record.join(time))
        return;
    if (offsets && !time.getDomain().isMusical()) {
        TTime offset;
        settings->getDisplayOffset(offset);
        time.subtract(offset);
    }
    if (sendChange)
        (void)commitTime(time);
    else
        (void)setTime(time);
}

void TTimeValue::setValue(int32_t value)
{
    (void)storeUnits(static_cast<double>(value));
}

int32_t TTimeValue::getValue() const
{
    return truncToInt32(m_time.getValue());
}

int32_t TTimeValue::getMin() const
{
    return truncToInt32(m_minimum);
}

void TTimeValue::setMin(int32_t minimum)
{
    setMinimumValue(static_cast<double>(minimum));
}

int32_t TTimeValue::getMax() const
{
    return truncToInt32(m_maximum);
}

void TTimeValue::setMax(int32_t maximum)
{
    setMaximumValue(static_cast<double>(maximum));
}

void TTimeValue::moveBy(int32_t direction)
{
    TTime time(m_time);
    time.setValue(time.getValue() + direction * (time.getDomain().isMusical() ? 480.0 : 1.0));
    (void)commitTime(time);
}

void TTimeValue::decrement()
{
    moveBy(-1);
}

void TTimeValue::increment()
{
    moveBy(1);
}

bool TTimeValue::writeObject(FObjectArchiveBase& archive)
{
    return m_time.writeObject(archive);
}

bool TTimeValue::readObject(FObjectArchiveBase& archive)
{
    const TTime before(m_time);
    if (!m_time.readObject(archive) || archive.getError() != FObjectArchiveBase::kNoError ||
        !std::isfinite(m_time.getValue())) {
        m_time = before;
        return false;
    }
    if (before.getDomain() != m_time.getDomain())
        convertLimits(before.getDomain());
    changed(kMessageChanged);
    return true;
}

bool TTimeValue::storeAttributes(FAttributes& attributes)
{
    return m_time.storeAttributes(attributes);
}

bool TTimeValue::restoreAttributes(FAttributes& attributes)
{
    const TTime before(m_time);
    if (!m_time.restoreAttributes(attributes) || !std::isfinite(m_time.getValue())) {
        m_time = before;
        return false;
    }
    if (before.getDomain() != m_time.getDomain())
        convertLimits(before.getDomain());
    changed(kMessageChanged);
    return true;
}

// --- the component face

Orvantide::tresult TTimeValue::TimeInterface::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_owner->queryInterface(iid, obj);
}

uint32_t TTimeValue::TimeInterface::addRef()
{
    return m_owner->addRef();
}

uint32_t TTimeValue::TimeInterface::release()
{
    return m_owner->release();
}

void TTimeValue::TimeInterface::setSeconds(double seconds, bool sendChange)
{
    (void)m_owner->setTime(TTime(gSecondsDomain, seconds));
    if (sendChange)
        m_owner->sendChange();
}

double TTimeValue::TimeInterface::getSeconds()
{
    return m_owner->m_time.getSeconds();
}

void TTimeValue::TimeInterface::setFollowsDisplayFormat(bool follows)
{
    m_owner->TTimeValueBase::setFollowsDisplayFormat(follows);
}

bool TTimeValue::TimeInterface::followsDisplayFormat()
{
    return m_owner->TTimeValueBase::followsDisplayFormat();
}

void TTimeValue::TimeInterface::setCompact(bool compact)
{
    m_owner->setCompact(compact);
}

bool TTimeValue::TimeInterface::isCompact()
{
    return m_owner->isCompact();
}

bool TTimeValue::TimeInterface::takeDomainFrom(Orvantide::FUnknown* domainValue)
{
    if (!domainValue)
        return false;
    void* object = nullptr;
    if (domainValue->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk || !object)
        return false;
    TTimeDomainValue* value = castTo<TTimeDomainValue>(static_cast<CmObject*>(object));
    if (!value)
        return false;
    m_owner->setDomain(value->getDomain());
    return true;
}
